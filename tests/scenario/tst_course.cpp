// The course's eight lessons played headless as a learner plays them: the
// lesson's pages (Space in the scenario console), its example, then
// programs "tested" as the code editor's Test does it (stored on the card,
// booted at $2000, started). A typical wrong answer gets a hint that names
// the failing case; a right one passes and is remembered.
#include "Debugger.h"
#include "RunProcess.h"
#include "RunnerFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace scenariotest;

namespace {

const QString Ended = QStringLiteral("Scenario ended.");
const QString Waiting = QStringLiteral("program. Keys here: E the example, X the exercise.");
constexpr int KeysToTheExercise = 6; // up to four pages and the example's two
constexpr int LessonCount = 8;

// Whether Lines holds Part as consecutive lines.
bool HoldsRun(const QStringList &Lines, const QStringList &Part) {
    for (qsizetype i = 0; i + Part.size() <= Lines.size(); ++i)
        if (Lines.mid(i, Part.size()) == Part) return true;
    return false;
}

QString Solution(int Lesson, const char *Kind) {
    return QStringLiteral(COURSE_SOLUTIONS_DIR "/lesson%1-%2.bin").arg(Lesson).arg(Kind);
}

} // namespace

class TstCourse : public QObject {
    Q_OBJECT

private slots:
    void init() { F.Enter(); }
    void cleanup() { QVERIFY2(F.Leave(), "the scenario ran away"); }

    void lessons_data();
    void lessons();
    void progressOnTheFirstScreen();
    void damagedProgressIsReportedAndTheLessonGoesOn();
    void breakpointHoldsTheCheck();
    void lessonsThroughTheRunner_data();
    void lessonsThroughTheRunner();

private:
    // Starts the lesson from its card with the Space keys typed ahead, and
    // runs it until it waits for a program.
    void Start(int Lesson);
    // What Test in the code editor does with a built program: onto the
    // game's card, booted at $2000 and started; then until the lesson waits
    // again or has ended.
    void Test(const QString &Binary);
    void Idle();
    QStringList Done() const;

    RunnerFixture F;
};

void TstCourse::Start(int Lesson) {
    QVERIFY(QDir().mkpath(QStringLiteral("Scenarios/Course")));
    const QString card = QStringLiteral("Scenarios/Course/Lesson%1.smc").arg(Lesson);
    if (!QFileInfo::exists(card)) {
        QVERIFY(QFile::copy(QStringLiteral(COURSE_CARDS_DIR "/Lesson%1.smc").arg(Lesson), card));
        QFile(card).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    F.Runner->StartCard(card);
    for (int i = 0; i < KeysToTheExercise; ++i) {
        char key = ' ';
        F.Runner->KonsoleCharacter(key);
    }
    Idle();
    QVERIFY(F.Runner->Active());
    QVERIFY(F.Runner->Sleeping());
}

void TstCourse::Test(const QString &Binary) {
    QVERIFY2(QFileInfo::exists(Binary), qPrintable(Binary));
    F.Console->Lines.clear();
    F.Machine->WriteProgramToCard(Binary, MemoryMap::ProgramLoad);
    F.Game().SetVectorIRQ(MemoryMap::Halt);
    F.Machine->BootFromCard();
    F.Clock().SetRunning(true);
    Idle();
}

void TstCourse::Idle() {
    F.RunWhile(
        [this] { return F.Runner->Active() && (F.Scenario().Running() || F.Game().Running()); });
}

QStringList TstCourse::Done() const {
    QString report;
    return F.Runner->Progress().Done(report);
}

void TstCourse::lessons_data() {
    QTest::addColumn<int>("lesson");
    QTest::addColumn<QString>("exampleOutput");
    QTest::addColumn<QStringList>("wrong");
    QTest::addColumn<int>("cases");

    QTest::newRow("1 registers") << 1 << "2B"
                                 << QStringList{"Case 1: $10 = $05 - wrong",
                                                "  $0200 should be $05, is $10.",
                                                "  LDA #$10 loads the number $10. To load the"}
                                 << 3;
    QTest::newRow("2 addressing") << 2 << "4242"
                                  << QStringList{"Case 1: pointer $0400, $22 = $05 - wrong",
                                                 "  $0200 should be $1F, is $C3.",
                                                 "  That is the byte at $0023: LDA $20,Y adds Y to"}
                                  << 3;
    QTest::newRow("3 branches") << 3 << "20"
                                << QStringList{"Case 3: $10 = $07, $11 = $07 - right",
                                               "Case 4: $10 = $F0, $11 = $10 - wrong",
                                               "  $0200 should be $F0, is $10.",
                                               "  BMI and BPL look at bit 7 of A minus the byte,"}
                                << 4;
    QTest::newRow("4 loops") << 4 << "0123456789"
                             << QStringList{"Case 1: N = 1, $0300 = 03 - wrong",
                                            "  $0400 should be $03, is $EE.",
                                            "  Your loop ran with X from N down to 1: it never"}
                             << 3;
    QTest::newRow("5 subroutines") << 5 << "052A"
                                   << QStringList{"Case 1: X = 1, $0300 = 11 - wrong",
                                                  "  Your subroutine ended at a BRK and never came"}
                                   << 3;
    QTest::newRow("6 arithmetic") << 6 << "1047"
                                  << QStringList{"Case 1: $1234 + $0101, decimal $19 + $28 - wrong",
                                                 "  $0014 should be $35, is $36.",
                                                 "  That is one too much: the carry was set when"}
                                  << 3;
    QTest::newRow("7 console") << 7 << "Type: hello 6502"
                               << QStringList{"Case 3: keys \"az`{<Enter>\" - wrong",
                                              "  printed \"Az`{\", should be \"AZ`{\".",
                                              "  a is $61 and z is $7A, both included: CMP #'a'"}
                               << 3;
    QTest::newRow("8 interrupts") << 8 << "***"
                                  << QStringList{"Case 3: one IRQ with $10/$11 = $FF $00 - right",
                                                 "Case 4: a BRK at $0380 - wrong",
                                                 "  A BRK went through your handler as if it were"}
                                  << 4;
}

// The first screen, the example on the game console, a wrong answer with
// its hint, then a right one that passes and is remembered.
void TstCourse::lessons() {
    QFETCH(int, lesson);
    QFETCH(QString, exampleOutput);
    QFETCH(QStringList, wrong);
    QFETCH(int, cases);

    Start(lesson);
    const QStringList first = F.Console->Lines;
    QVERIFY(first.value(0).startsWith(QStringLiteral("Lesson %1 of 8: ").arg(lesson)));
    QCOMPARE(first.filter(QStringLiteral("Passed so far:")),
             QStringList{"Passed so far: - - - - - - - -"});
    QVERIFY2(!first.join(QLatin1Char('\n')).contains(QStringLiteral("Could not find")),
             qPrintable(first.join(QLatin1Char('\n'))));
    QVERIFY2(F.Host->Konsole.Text().contains(exampleOutput), qPrintable(F.Host->Konsole.Text()));
    QCOMPARE(first.filter(QRegularExpression(QStringLiteral("^Exercise %1: ").arg(lesson))).size(),
             1);
    QCOMPARE(first.last(), Waiting);

    Test(Solution(lesson, "wrong"));
    const QStringList tried = F.Console->Lines;
    QVERIFY2(HoldsRun(tried, wrong), qPrintable(tried.join(QLatin1Char('\n'))));
    QCOMPARE(tried.last(), Waiting);
    QVERIFY(F.Runner->Active());
    QVERIFY(F.Runner->Sleeping());
    QVERIFY(!F.Game().Running());
    QCOMPARE(Done(), QStringList());

    Test(Solution(lesson, "right"));
    const QStringList passed = F.Console->Lines;
    QCOMPARE(passed.filter(QStringLiteral(" - right")).size(), cases);
    QVERIFY(passed.filter(QStringLiteral(" - wrong")).isEmpty());
    QCOMPARE(passed.filter(QStringLiteral("Well done: lesson %1 passed").arg(lesson)).size(), 1);
    QCOMPARE(passed.last(), Ended);
    QVERIFY(!F.Runner->Active());
    QCOMPARE(Done(), QStringList{QStringLiteral("Course %1").arg(lesson)});
    // BRK ends programs again, whatever the lesson's programs did to the vector.
    QCOMPARE(F.Game().VectorIRQ(), quint16(MemoryMap::Halt));
}

// Lessons passed show on every first screen, and the lesson passed says so.
void TstCourse::progressOnTheFirstScreen() {
    QString report;
    for (const char *name : {"Course 2", "Course 5"})
        F.Runner->Progress().MarkDone(QString::fromLatin1(name), report);
    // Under the first page, before its key.
    const auto firstScreen = [this] {
        const QStringList lines = F.Console->Lines;
        return lines.mid(
            0, lines.indexOf(QStringLiteral("            -- press Space here to go on --")));
    };
    Start(5);
    QStringList screen = firstScreen();
    QCOMPARE(screen.mid(screen.size() - 4),
             QStringList({QString(), "Passed so far: - 2 - - 5 - - -",
                          "You passed this lesson before: do it again, or", "open the next one."}));
    Start(1);
    screen = firstScreen();
    QCOMPARE(screen.mid(screen.size() - 2),
             QStringList({QString(), "Passed so far: - 2 - - 5 - - -"}));
}

// The lesson reports the damage, starts from an empty list and records
// its pass in a sound file.
void TstCourse::damagedProgressIsReportedAndTheLessonGoesOn() {
    QVERIFY(WriteAll(TScenarioProgress::DefaultFile, QByteArray("{\"done\": [\"Course 1\",")));
    Start(1);
    const QStringList first = F.Console->Lines;
    const qsizetype progress = first.indexOf(QStringLiteral("Passed so far: - - - - - - - -"));
    QVERIFY(progress > 0);
    QCOMPARE(first.at(progress - 1),
             QStringLiteral("The progress file Progress.json was damaged and has been reset."));
    Test(Solution(1, "right"));
    QVERIFY(!F.Runner->Active());
    QCOMPARE(Done(), QStringList{"Course 1"});
    QVERIFY(QJsonDocument::fromJson(ReadAll(TScenarioProgress::DefaultFile)).isObject());
}

// A breakpoint in the learner's program stops it inside the check: the
// lesson waits, with its time limit paused, and leaves the program alone;
// the cases come out as without the debugger once the program is let go.
void TstCourse::breakpointHoldsTheCheck() {
    Start(4);
    TDebugger debugger(F.Clock());
    // Each time the check stops: the program is whole and where it stopped,
    // and however long the user looks, the lesson neither goes on nor times out.
    const auto release = [&](const QString &Binary, uint16_t At) {
        const QByteArray program = ReadAll(Binary);
        int holds = 0;
        Test(Binary);
        while (F.Runner->Active() && F.Runner->WaitsForDebugger() && holds < 10) {
            ++holds;
            [&] {
                QCOMPARE(F.Game().Registers()->PC, At);
                QCOMPARE(F.Peek(MemoryMap::ProgramLoad, int(program.size())), program);
                QVERIFY(!F.Scenario().Running());
                const QStringList before = F.Console->Lines;
                for (int i = 0; i < 50; ++i)
                    F.Clock().Frame();
                QCOMPARE(F.Console->Lines, before);
                QVERIFY(F.Runner->WaitsForDebugger());
            }();
            debugger.Continue();
            Idle();
        }
        return holds;
    };

    // STA $0400,X in the loop, in the round with X = 1: once a case.
    const uint16_t store = MemoryMap::ProgramLoad + 7;
    QCOMPARE(uint8_t(ReadAll(Solution(4, "wrong")).at(7)), uint8_t(0x9D));
    const int storeStop = debugger.AddBreakpoint(csGame, store, QStringLiteral("X=1"));
    QVERIFY(storeStop > 0);
    QCOMPARE(release(Solution(4, "wrong"), store), 1); // the first case is wrong: the end
    const QStringList tried = F.Console->Lines;
    QVERIFY2(HoldsRun(tried, {"Case 1: N = 1, $0300 = 03 - wrong", "  $0400 should be $03, is $EE.",
                              "  Your loop ran with X from N down to 1: it never"}),
             qPrintable(tried.join(QLatin1Char('\n'))));
    QVERIFY(tried.filter(QStringLiteral("did not stop")).isEmpty());
    QCOMPARE(tried.last(), Waiting);
    QVERIFY(F.Runner->Sleeping());

    // At the program's first instruction: every case stops there, and the
    // program passes.
    debugger.RemoveBreakpoint(storeStop);
    QVERIFY(debugger.AddBreakpoint(csGame, MemoryMap::ProgramLoad) > 0);
    QCOMPARE(release(Solution(4, "right"), MemoryMap::ProgramLoad), 3);
    QCOMPARE(F.Console->Lines.filter(QStringLiteral(" - right")).size(), 3);
    QCOMPARE(Done(), QStringList{"Course 4"});
}

// vantrel-run plays a lesson card with an answer delivered as Test delivers
// it: the pages' keys from its input, the verdict in its exit code.
void TstCourse::lessonsThroughTheRunner_data() {
    QTest::addColumn<int>("lesson");
    QTest::addColumn<bool>("right");
    for (int lesson = 1; lesson <= LessonCount; ++lesson)
        for (const bool right : {true, false})
            QTest::addRow("%d %s", lesson, right ? "right" : "wrong") << lesson << right;
}

void TstCourse::lessonsThroughTheRunner() {
    QFETCH(int, lesson);
    QFETCH(bool, right);
    const QString card = QStringLiteral("Lesson%1.smc").arg(lesson);
    QVERIFY(QFile::copy(QStringLiteral(COURSE_CARDS_DIR "/") + card, card));
    QFile(card).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const RunResult r =
        RunProcess(QStringLiteral(VANTREL_RUN),
                   {card, QStringLiteral("--game"), Solution(lesson, right ? "right" : "wrong")},
                   QByteArray(KeysToTheExercise, ' '), QDir::currentPath());
    QVERIFY(r.finished);
    const QString out = QString::fromLatin1(r.out);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    QCOMPARE(r.code, right ? 0 : 4);
    QVERIFY2(out.startsWith(QStringLiteral("Lesson %1 of 8: ").arg(lesson)), qPrintable(out));
    // The example ran on the game console, marked apart.
    QVERIFY2(out.contains(QStringLiteral("\ngame| ")), qPrintable(out));
    QCOMPARE(out.contains(QStringLiteral("Well done: lesson %1 passed").arg(lesson)), right);
    QCOMPARE(out.contains(QStringLiteral(" - wrong\n")), !right);
    QCOMPARE(Done(), right ? QStringList{QStringLiteral("Course %1").arg(lesson)} : QStringList());
}

QTEST_MAIN(TstCourse)
#include "tst_course.moc"
