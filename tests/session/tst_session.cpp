// The game flows on a session without windows: what starting a game, opening
// each kind of file, a built program and the command line do to the machine,
// what the screen is told and which controls the game gets.
#include "DebugBuild.h"
#include "RunnerFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace scenariotest;

namespace {

// A card whose only block is a bootable program at Load.
void BootCard(const QString &Path, const QByteArray &Code, int Load = 0x3000) {
    QByteArray data;
    data.append(char(Load & 0xFF)).append(char(Load >> 8)).append(Code);
    MakeCard(Path, {{1, QStringLiteral("boot"), btBootable, atVantrel, data, int(Code.size())}});
}

// A scenario card that runs until something ends it.
QString ScenarioCard() {
    const QString card = QStringLiteral("Scenarios/wait.smc");
    MakeCard(card, {ScenarioBlock(Asm().Forever())});
    return card;
}

const QByteArray Nop("\xEA\x00", 2); // NOP; BRK

} // namespace

class TstSession : public QObject {
    Q_OBJECT

private slots:
    void init() {
        F.Enter();
        QVERIFY(QDir().mkpath(QStringLiteral("States")));
    }
    void cleanup() { QVERIFY(F.Leave()); }

    void openFileByKind_data();
    void openFileByKind();
    void missingFileIsNotOpened();
    void anotherGameEndsTheScenario_data();
    void anotherGameEndsTheScenario();
    void newGameControls_data();
    void newGameControls();
    void builtProgramGoesToItsCard_data();
    void builtProgramGoesToItsCard();
    void scenarioCodeTooLargeIsRefused();
    void builtProgramTakesLineBreakpoints_data();
    void builtProgramTakesLineBreakpoints();
    void commandLine_data();
    void commandLine();

private:
    TGameSession &S() { return *F.Session; }
    // A file of each kind: a save state with PC $4444, a program at $3000,
    // a raw binary, a card booting at $3000, one with no program, a scenario.
    void WriteFiles() {
        F.Game().SetRegPC(0x4444);
        S().SaveGame(QStringLiteral("States/s.sav"));
        F.Game().SetRegPC(0);
        QVERIFY(WriteAll(QStringLiteral("p.prg"), QByteArray("\x00\x30", 2) + Nop));
        QVERIFY(WriteAll(QStringLiteral("p.bin"), Nop));
        BootCard(QStringLiteral("Cards/boot.kmc"), QByteArray("\x4C\x00\x30", 3)); // JMP $3000
        MakeCard(QStringLiteral("Cards/empty.kmc"), {});
        ScenarioCard();
    }
    // The last controls the session asked for.
    static TGameType LastControls(const QSignalSpy &Spy) {
        return Spy.isEmpty() ? gtNone : Spy.last().at(0).value<TGameType>();
    }

    RunnerFixture F;
};

void TstSession::openFileByKind_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("controls");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("pc"); // -1: not checked
    QTest::newRow("save state") << "States/s.sav" << int(gtAdvanced) << "State loaded." << 0x4444;
    QTest::newRow("program") << "p.prg" << int(gtAdvanced)
                             << "\"p.prg\" loaded at $3000: press Play." << 0x3000;
    QTest::newRow("raw binary at $2000")
        << "p.bin" << int(gtAdvanced) << "\"p.bin\" loaded at $2000: press Play." << 0x2000;
    QTest::newRow("card boots") << "Cards/boot.kmc" << int(gtAdvanced)
                                << "\"boot.kmc\" loaded at $3000: press Play." << 0x3000;
    QTest::newRow("card without a program")
        << "Cards/empty.kmc" << int(gtAdvanced) << "empty.kmc holds no program to start." << -1;
    QTest::newRow("scenario card")
        << "Scenarios/wait.smc" << int(gtScenario) << "Scenario running..." << -1;
}

void TstSession::openFileByKind() {
    QFETCH(QString, file);
    QFETCH(int, controls);
    QFETCH(QString, status);
    QFETCH(int, pc);
    WriteFiles();

    QSignalSpy used(&S(), &TGameSession::FileUsed);
    QSignalSpy controlled(&S(), &TGameSession::ControlsChanged);
    QVERIFY(S().OpenFile(file));
    QCOMPARE(int(LastControls(controlled)), controls);
    QCOMPARE(F.Host->Status, status);
    QCOMPARE(used.size(), 1);
    QCOMPARE(used[0][0].toString(), file);
    if (pc >= 0) QCOMPARE(int(F.Game().RegPC()), pc);
    QCOMPARE(F.Runner->Active(), controls == gtScenario);
    QVERIFY(F.Host->Errors.isEmpty());
}

void TstSession::missingFileIsNotOpened() {
    QSignalSpy used(&S(), &TGameSession::FileUsed);
    QSignalSpy started(&S(), &TGameSession::GameStarted);
    QVERIFY(!S().OpenFile(QStringLiteral("States/none.sav")));
    QCOMPARE(F.Host->Errors,
             QStringList{"Cannot open \"States/none.sav\": there is no such file."});
    QVERIFY(used.isEmpty() && started.isEmpty());
}

// Another game, or a file opened, ends a running scenario and stops its core.
void TstSession::anotherGameEndsTheScenario_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("advanced sandbox") << "advanced";
    QTest::newRow("sandbox") << "sandbox";
    QTest::newRow("saved game opened") << "open";
    QTest::newRow("program opened") << "program";
}

void TstSession::anotherGameEndsTheScenario() {
    QFETCH(QString, how);
    S().SaveGame(QStringLiteral("States/plain.sav"));
    QVERIFY(WriteAll(QStringLiteral("p.bin"), Nop));
    S().StartNewGame(gtScenario, ScenarioCard());
    QVERIFY(F.Runner->Active());
    QVERIFY(F.Scenario().Running());
    if (how == QLatin1String("open"))
        QVERIFY(S().OpenFile(QStringLiteral("States/plain.sav")));
    else if (how == QLatin1String("program"))
        QVERIFY(S().OpenFile(QStringLiteral("p.bin")));
    else
        S().StartNewGame(how == QLatin1String("sandbox") ? gtSandbox : gtAdvanced);
    QVERIFY(F.Host->Errors.isEmpty());
    QVERIFY(!F.Runner->Active());
    QVERIFY(!F.Scenario().Running());
    // Play: the game runs, the old scenario does not wake.
    const uint64_t before = F.Game().Binding()->CycleCount(csGame);
    S().Play();
    for (int i = 0; i < 5; ++i)
        F.Clock().Frame();
    QVERIFY(F.Game().Binding()->CycleCount(csGame) > before);
    QVERIFY(!F.Runner->Active());
    QVERIFY(!F.Scenario().Running());
}

// A new game sets the machine up anew: nothing usable until its kind gives
// the controls; a sandbox runs BASIC at once, a scenario game its card.
void TstSession::newGameControls_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withCard");
    QTest::addColumn<QList<int>>("controls");
    QTest::addColumn<bool>("running");
    QTest::newRow("advanced") << int(gtAdvanced) << false << QList<int>{gtNone, gtAdvanced}
                              << false;
    QTest::newRow("sandbox") << int(gtSandbox) << false << QList<int>{gtNone, gtSandbox} << true;
    QTest::newRow("scenario") << int(gtScenario) << true << QList<int>{gtNone, gtScenario} << false;
    QTest::newRow("scenario, none chosen")
        << int(gtScenario) << false << QList<int>{gtNone} << false;
}

void TstSession::newGameControls() {
    QFETCH(int, type);
    QFETCH(bool, withCard);
    QFETCH(QList<int>, controls);
    QFETCH(bool, running);
    F.Host->Konsole.Write(QStringLiteral("last game"));
    F.Game().SetRegA(0x55);
    QSignalSpy controlled(&S(), &TGameSession::ControlsChanged);
    QSignalSpy started(&S(), &TGameSession::GameStarted);
    S().StartNewGame(TGameType(type), withCard ? ScenarioCard() : QString());
    QList<int> seen;
    for (const QList<QVariant> &call : controlled)
        seen << int(call.at(0).value<TGameType>());
    QCOMPARE(seen, controls);
    QCOMPARE(started.size(), 1);
    QCOMPARE(F.Clock().Running(), running);
    QCOMPARE(F.Runner->Active(), withCard);
    if (type == gtSandbox) {
        QVERIFY(QFileInfo::exists(QStringLiteral("States/sandbox.sav")));
        QVERIFY2(F.Host->Konsole.Text().trimmed().endsWith(QLatin1String("\nReady")),
                 qPrintable(F.Host->Konsole.Text()));
    } else {
        QVERIFY(!F.Host->Konsole.Text().contains(QStringLiteral("last game")));
        QCOMPARE(F.Game().RegA(), uint8_t(0));
    }
}

// Test in the editor: game code onto the program's own card or the main
// card, booted at $2000 and started; scenario code into the runner.
void TstSession::builtProgramGoesToItsCard_data() {
    QTest::addColumn<bool>("ownCard");
    QTest::addColumn<bool>("scenario");
    QTest::addColumn<QString>("card");
    QTest::newRow("own card") << true << false << "Cards/prog.kmc";
    QTest::newRow("main card") << false << false << "Cards/CFFA1.kmc";
    QTest::newRow("scenario code") << true << true << "Scenarios/prog.smc";
}

void TstSession::builtProgramGoesToItsCard() {
    QFETCH(bool, ownCard);
    QFETCH(bool, scenario);
    QFETCH(QString, card);
    QVERIFY(WriteAll(QStringLiteral("prog.bin"), Nop));
    S().SetOwnCard(ownCard);
    QSignalSpy starting(&S(), &TGameSession::ProgramStarting);
    QVERIFY(S().RunBuiltProgram(QStringLiteral("prog.bin"), scenario));
    if (scenario) {
        QVERIFY(F.Runner->Active());
        QCOMPARE(F.Runner->Memcard().Filename(), card);
        QVERIFY(starting.isEmpty());
        return;
    }
    QCOMPARE(starting.size(), 1);
    QCOMPARE(F.Machine->Memcard().Filename(), card);
    QCOMPARE(F.Game().VectorRST(), uint16_t(MemoryMap::ProgramLoad));
    QCOMPARE(F.Game().VectorIRQ(), uint16_t(MemoryMap::Halt));
    QVERIFY(F.Clock().Running());
    F.Clock().SetRunning(false);
    QVERIFY(F.Machine->Memcard().FindBlock(btBootable) > 0);
    F.Machine->Memcard().SetActive(false);
    QVERIFY(QFileInfo::exists(card)); // written
}

// Scenario code that does not fit the scenario area is refused with the
// reason; nothing runs.
void TstSession::scenarioCodeTooLargeIsRefused() {
    QVERIFY(WriteAll(QStringLiteral("big.bin"), QByteArray(8192, '\xEA')));
    QVERIFY(!S().RunBuiltProgram(QStringLiteral("big.bin"), true));
    QCOMPARE(F.Host->Errors.size(), 1);
    QVERIFY(!F.Runner->Active());
    QVERIFY(!F.Scenario().Running());
}

// The command line: a card or a save state starts at once; a FILE or a
// scenario card waits for the window's first activation.
void TstSession::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("startsNow");
    QTest::addColumn<bool>("pendingStarts");
    QTest::addColumn<int>("pc"); // after it all
    QTest::newRow("--card") << QStringList{"--card", "Cards/boot.kmc"} << true << false << 0x3000;
    QTest::newRow("--state") << QStringList{"--state", "States/s.sav"} << true << false << 0x4444;
    QTest::newRow("FILE") << QStringList{"p.prg"} << false << true << 0x3000;
    QTest::newRow("--run") << QStringList{"--run", "Scenarios/wait.smc"} << false << true << -1;
    QTest::newRow("nothing") << QStringList() << false << false << -1;
}

void TstSession::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(bool, startsNow);
    QFETCH(bool, pendingStarts);
    QFETCH(int, pc);
    WriteFiles();
    QString error;
    QCOMPARE(S().ApplyCommandLine(args, &error), startsNow);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(S().StartIsPending(), !startsNow);
    if (!startsNow) QCOMPARE(S().StartPending(), pendingStarts);
    QVERIFY(!S().StartIsPending());
    QCOMPARE(F.Runner->Active(), args.contains(QStringLiteral("--run")));
    if (pc >= 0) QCOMPARE(int(F.Game().RegPC()), pc);
    QVERIFY(F.Host->Errors.isEmpty());
}

// The line breakpoints handed to the session reach the debug session when a
// program built with debug information starts, however the editor is shown.
void TstSession::builtProgramTakesLineBreakpoints_data() {
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QString>("stop");
    QTest::newRow("in the loop") << QList<int>{26} << "counter.c:26, main";
    QTest::newRow("none") << QList<int>{} << "";
}

void TstSession::builtProgramTakesLineBreakpoints() {
    QFETCH(QList<int>, lines);
    QFETCH(QString, stop);
    const TDebugBuild build = BuildWithDebugInfo(
        QDir::currentPath(), {QStringLiteral("counter.c"), QStringLiteral("addone.s")});
    QVERIFY2(build.Ok, qPrintable(build.Log));
    const QString source = QDir::current().absoluteFilePath(QStringLiteral("counter.c"));
    S().SetLineBreakpoints(source, {30});
    S().SetLineBreakpoints(source, lines); // the margin changed: the last ones count
    F.Clock().SetSpeed(spRealtime);
    // Run twice: the second run replaces the program the first one loaded.
    for (int run = 0; run < 2; ++run) {
        QVERIFY(S().RunBuiltProgram(build.Path(".bin")));
        QVERIFY(S().Debug().Source().IsLoaded());
        QCOMPARE(S().Debug().Source().LineBreakpoints(source), lines);
        for (int i = 0; i < 200 && F.Clock().Running(); ++i)
            F.Clock().Frame();
        QVERIFY(!F.Clock().Running());
        const QString text = S().Debug().StopText();
        if (stop.isEmpty())
            QVERIFY2(F.Machine->ProgramEnded(), qPrintable(text));
        else
            QVERIFY2(text.startsWith(QStringLiteral("Breakpoint")) && text.contains(stop),
                     qPrintable(text));
    }
    QVERIFY(F.Host->Errors.isEmpty());
}

QTEST_MAIN(TstSession)
#include "tst_session.moc"
