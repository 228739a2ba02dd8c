// The scenario calls with which a scenario checks a game program: the game
// core's registers in and out, a run until it halts or for so many cycles,
// scripted keys and the output kept, an IRQ, texts from the card, the
// scenario's own keys and sleep, and the progress file.
#include "CardTestUtil.h"
#include "RunnerFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace scenariotest;

namespace {

constexpr uint16_t GameCode = 0x0400;
constexpr uint16_t Record = 0x3000; // the scenario's register record
constexpr uint16_t Result = 0x0200; // where the scenario puts what it got

const QString Ended = QStringLiteral("Scenario ended.");

// A register record: A, X, Y, P, S, PC.
QByteArray Regs(int A, int X, int Y, int P, int S, int PC) {
    const char record[] = {char(A), char(X), char(Y), char(P), char(S), char(PC), char(PC >> 8)};
    return QByteArray(record, sizeof record);
}

// The scenario's part of every run: the record at Record to the game core,
// RunGame with the limit, A and MemAddr to Result..Result+2.
Asm &RunFromRecord(Asm &P, int Limit) {
    P.Word(ArgPointer, Record).Call(scSetGameRegs);
    P.Word(MemAddr, Limit).Call(scRunGame).Sta(Result);
    return P.Op({0xAD, MemAddr, MemAddr >> 8})
        .Sta(Result + 1)
        .Op({0xAD, MemAddr + 1, MemAddr >> 8})
        .Sta(Result + 2);
}

QStringList ProgressNames(const QString &Path) {
    QStringList names;
    for (const QJsonValue &v :
         QJsonDocument::fromJson(ReadAll(Path)).object().value(QStringLiteral("done")).toArray())
        names << v.toString();
    return names;
}

} // namespace

class TstScenarioChecks : public QObject {
    Q_OBJECT

private slots:
    void init() { F.Enter(); }
    void cleanup() { QVERIFY2(F.Leave(), "the scenario ran away"); }

    void runGame_data();
    void runGame();
    void registersInAndOut();
    void scriptedKeysAndOutput_data();
    void scriptedKeysAndOutput();
    void irqOnTheGameCore();
    void printText_data();
    void printText();
    void keysAndSleep_data();
    void keysAndSleep();
    void progressCalls();
    void damagedProgressIsReset_data();
    void damagedProgressIsReset();
    void failedProgressWriteKeepsTheFile();
    void includeFileMatchesTheContract_data();
    void includeFileMatchesTheContract();
    void libraryFromC();

private:
    RunnerFixture F;
};

// A game program at $0400 run from a record, and what the scenario got.
void TstScenarioChecks::runGame_data() {
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("minCycles");
    QTest::addColumn<int>("maxCycles");
    QTest::addColumn<int>("storedAt");
    QTest::addColumn<int>("stored");

    // LDA #$42, STA $0300, BRK: 2 + 4 + 7 cycles, the BRK through $FFF0.
    QTest::newRow("halts") << QByteArray::fromHex("A9428D000300") << 1000 << int(rgHalted) << 13
                           << 13 << 0x0300 << 0x42;
    // JMP $0400 forever: stopped at the limit, within one instruction.
    QTest::newRow("limit") << QByteArray::fromHex("4C0004") << 100 << int(rgTimeout) << 100 << 102
                           << 0x0300 << 0x00;
    // A limit of 0 is 65536 cycles; the word reports at most 65535.
    QTest::newRow("limit 0") << QByteArray::fromHex("4C0004") << 0 << int(rgTimeout) << 0xFFFF
                             << 0xFFFF << 0x0300 << 0x00;
    // A store into the scenario's stack half and one into its program area
    // are undone.
    QTest::newRow("runaway stack") << QByteArray::fromHex("A9998D500100") << 1000 << int(rgRunaway)
                                   << 13 << 13 << 0x0150 << 0x00;
    QTest::newRow("runaway area") << QByteArray::fromHex("A9998D00FE00") << 1000 << int(rgRunaway)
                                  << 13 << 13 << 0xFE00 << 0x00;
}

void TstScenarioChecks::runGame() {
    QFETCH(QByteArray, code);
    QFETCH(int, limit);
    QFETCH(int, result);
    QFETCH(int, minCycles);
    QFETCH(int, maxCycles);
    QFETCH(int, storedAt);
    QFETCH(int, stored);
    F.Poke(GameCode, code);
    F.Poke(Record, Regs(0, 0, 0, 0x24, 0xFF, GameCode));
    Asm program;
    RunFromRecord(program, limit).End();
    F.Run(program);

    QCOMPARE(F.Console->Lines, QStringList{Ended});
    QCOMPARE(int(F.Mem()[Result]), result);
    const int cycles = F.Mem()[Result + 1] | F.Mem()[Result + 2] << 8;
    QVERIFY2(cycles >= minCycles && cycles <= maxCycles, qPrintable(QString::number(cycles)));
    QCOMPARE(int(F.Mem()[storedAt]), stored);
    QVERIFY(!F.Game().Running()); // stopped afterwards, however it ended
    QCOMPARE(F.Updates, 1);
}

// The record sets every register; the program stores them; a second
// record comes back with the registers as the run left them.
void TstScenarioChecks::registersInAndOut() {
    // STA $0300, STX $0301, STY $0302, PHP, PLA, STA $0303, TSX, STX $0304,
    // LDA #$5A, BRK
    F.Poke(GameCode, QByteArray::fromHex("8D00038E01038C0203"
                                         "08688D0303BA8E0403A95A00"));
    F.Poke(Record, Regs(0x11, 0x22, 0x33, 0xE3, 0xF0, GameCode));
    Asm program;
    RunFromRecord(program, 1000);
    program.Word(ArgPointer, Record + 0x10).Call(scGetGameRegs).End();
    F.Run(program);

    QCOMPARE(F.Mem()[Result], uint8_t(rgHalted));
    // PHP pushes B and the unused bit set.
    QCOMPARE(F.Peek(0x0300, 5).toHex(), QByteArray("112233f3f0"));
    const QByteArray after = F.Peek(Record + 0x10, 7);
    QCOMPARE(uint8_t(after[0]), uint8_t(0x5A));
    QCOMPARE(uint8_t(after[4]), uint8_t(0xF0)); // the halt pulled what BRK pushed
    QCOMPARE(F.Game().RegA(), quint8(0x5A));
}

// An echo program reads scripted keys and prints them; the scenario gets
// what was printed, cut to the room it gives.
void TstScenarioChecks::scriptedKeysAndOutput_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("got");

    QTest::newRow("to Enter") << QByteArray("hi\n") << 16 << int(rgHalted) << QByteArray("hi\n");
    QTest::newRow("room for one") << QByteArray("hi\n") << 2 << int(rgHalted) << QByteArray("h");
    QTest::newRow("no room") << QByteArray("hi\n") << 0 << int(rgHalted) << QByteArray();
    // After the last key no other comes: the program waits to the limit.
    QTest::newRow("keys run out") << QByteArray("ab") << 16 << int(rgTimeout) << QByteArray("ab");
}

void TstScenarioChecks::scriptedKeysAndOutput() {
    QFETCH(QByteArray, keys);
    QFETCH(int, room);
    QFETCH(int, result);
    QFETCH(QByteArray, got);
    // loop: LDA $FFE0, BPL loop, LDA $FFE1, STA $FFD0, CMP #$0A, BNE loop, BRK
    F.Poke(GameCode, QByteArray::fromHex("ADE0FF10FBADE1FF8DD0FFC90AD0F100"));
    F.Poke(Record, Regs(0, 0, 0, 0x24, 0xFF, GameCode));
    F.Text(0x3100, keys);
    F.Poke(0x3200, QByteArray(20, char(0xEE)));
    // A key typed into the game console beforehand stays for the game.
    char typed = 'z';
    F.Machine->KonsoleCharacter(typed);
    Asm program;
    program.Word(ArgPointer, 0x3100).Call(scGameKeys);
    RunFromRecord(program, 5000);
    program.Word(ArgPointer, 0x3200).Ldy(room).Call(scGameOutput).Sta(0x0210).End();
    F.Run(program);

    QCOMPARE(int(F.Mem()[Result]), result);
    QCOMPARE(int(F.Mem()[0x0210]), got.size());
    if (room > 0)
        QCOMPARE(F.Peek(0x3200, int(got.size()) + 1), got + '\0');
    else
        QCOMPARE(uint8_t(F.Mem()[0x3200]), uint8_t(0xEE));
    QVERIFY(F.Host->Konsole.Text().contains(QString::fromLatin1(keys.left(2))));

    // The machine's own key handling is back: the typed key is read now.
    F.Game().SetRegPC(GameCode);
    F.Clock().SetRunning(true);
    F.Clock().RunHeadless(2000);
    QVERIFY(F.Host->Konsole.Text().endsWith(QLatin1Char('z')));
}

// An IRQ is taken when the game's I flag is clear and refused when set.
void TstScenarioChecks::irqOnTheGameCore() {
    F.Poke(GameCode, QByteArray::fromHex("4C0004")); // JMP $0400
    F.Poke(0x0500, QByteArray::fromHex("EE000340")); // INC $0300, RTI
    F.Poke(Record, Regs(0, 0, 0, 0x20, 0xFF, GameCode));
    F.Poke(Record + 0x08, Regs(0, 0, 0, 0x24, 0xFF, GameCode));
    Asm program;
    program.Word(VectorIRQ, 0x0500); // the game's vector; the scenario has no BRK
    program.Word(ArgPointer, Record).Call(scSetGameRegs).Call(scGameIRQ).Sta(0x0210);
    program.Word(MemAddr, 200).Call(scRunGame);
    program.Word(ArgPointer, Record + 0x08).Call(scSetGameRegs).Call(scGameIRQ).Sta(0x0211);
    program.Word(MemAddr, 200).Call(scRunGame).Sta(0x0212).End();
    F.Run(program);

    QCOMPARE(F.Mem()[0x0210], uint8_t(1));
    QCOMPARE(F.Mem()[0x0211], uint8_t(0));
    QCOMPARE(F.Mem()[0x0300], uint8_t(1)); // one tick, and back in the loop
    QCOMPARE(F.Mem()[0x0212], uint8_t(rgTimeout));
    QCOMPARE(F.Game().RegPC(), quint16(GameCode));
}

void TstScenarioChecks::printText_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("found");

    QTest::newRow("section") << QByteArray("intro") << QStringList{"Hello", "", "World"} << 1;
    QTest::newRow("last section") << QByteArray("next") << QStringList{"Bye"} << 1;
    QTest::newRow("section of the second block") << QByteArray("more") << QStringList{"Again"} << 1;
    QTest::newRow("block by title")
        << QByteArray("Example.S") << QStringList{"; a program", "@x: LDA #1"} << 1;
    QTest::newRow("program block")
        << QByteArray("prog") << QStringList{"Could not find: prog"} << 0;
    QTest::newRow("missing") << QByteArray("nope") << QStringList{"Could not find: nope"} << 0;
}

// Sections of text blocks, whole text blocks by title; other blocks are
// not texts.
void TstScenarioChecks::printText() {
    QFETCH(QByteArray, name);
    QFETCH(QStringList, lines);
    QFETCH(int, found);
    F.Text(0x3000, name);
    Asm program;
    program.Word(ArgPointer, 0x3000).Call(scPrintText).Sta(Result).End();
    const QList<CardBlock> texts{
        {2, QStringLiteral("text"), btAnsiString, atVantrel,
         "@intro\r\nHello\r\n\r\nWorld\r\n@next\r\nBye\r\n", -1},
        {3, QStringLiteral("example.s"), btAnsiString, atVantrel, "; a program\n@x: LDA #1\n", -1},
        {4, QStringLiteral("prog"), btProgram, atVantrel, QByteArray::fromHex("00204C0020"), -1},
        {5, QStringLiteral("extra"), btAnsiString, atVantrel, "@more\nAgain\n@intro\nNot this", -1},
    };
    F.Run(program, QStringLiteral("Scenarios/test.smc"), texts);
    QCOMPARE(F.Console->Lines, lines + QStringList{Ended});
    QCOMPARE(int(F.Mem()[Result]), found);
}

// The scenario sleeps until a key or the start of the game core, and takes
// the keys in the order typed.
void TstScenarioChecks::keysAndSleep_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("woken by a key") << true;
    QTest::newRow("woken by the game core") << false;
}

void TstScenarioChecks::keysAndSleep() {
    QFETCH(bool, byKey);
    F.Poke(GameCode, QByteArray::fromHex("4C0004"));
    F.Game().SetRegPC(GameCode);
    Asm program;
    program.Call(scSleep).Inc(0x0210);
    program.Call(scGetKey)
        .Sta(Result)
        .Call(scGetKey)
        .Sta(Result + 1)
        .Call(scGetKey)
        .Sta(Result + 2);
    program.Game(gcCPUStop).End();
    MakeCard(QStringLiteral("Scenarios/test.smc"), {ScenarioBlock(program)});
    F.Runner->StartCard(QStringLiteral("Scenarios/test.smc"));
    F.Settle();
    QVERIFY(F.Runner->Active());
    QVERIFY(F.Runner->Sleeping());
    QVERIFY(!F.Scenario().Running());
    QCOMPARE(F.Mem()[0x0210], uint8_t(0));
    for (int i = 0; i < 100; ++i)
        F.Clock().Frame(); // nothing moves it
    QCOMPARE(F.Mem()[0x0210], uint8_t(0));

    if (byKey) {
        for (char key : {'a', 'B'}) {
            char k = key;
            F.Runner->KonsoleCharacter(k);
            QCOMPARE(k, '\0'); // swallowed
        }
    } else {
        F.Clock().SetRunning(true); // Play, or Test in the editor
    }
    QVERIFY(!F.Runner->Sleeping());
    F.Finish();
    QVERIFY(!F.Runner->Active());
    QCOMPARE(F.Mem()[0x0210], uint8_t(1));
    const QByteArray keys = byKey ? QByteArray("aB\0", 3) : QByteArray(3, '\0');
    QCOMPARE(F.Peek(Result, 3), keys);
}

// IsDone before and after MarkDone; a name is kept once.
void TstScenarioChecks::progressCalls() {
    F.Text(0x3000, "Course 3");
    Asm program;
    program.Word(ArgPointer, 0x3000).Call(scIsDone).Sta(Result);
    program.Call(scMarkDone).Call(scMarkDone).Call(scIsDone).Sta(Result + 1).End();
    F.Run(program);
    QCOMPARE(F.Console->Lines, QStringList{Ended});
    QCOMPARE(F.Peek(Result, 2), QByteArray::fromHex("0001"));
    QCOMPARE(ProgressNames(F.Runner->Progress().Path()), QStringList{"Course 3"});
}

void TstScenarioChecks::damagedProgressIsReset_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("{\"done\": [\"Course 1\"");
    QTest::newRow("an array") << QByteArray("[\"Course 1\"]");
    QTest::newRow("no list") << QByteArray("{\"done\": \"Course 1\"}");
    QTest::newRow("not names") << QByteArray("{\"done\": [1, 2]}");
}

// The scenario hears of it on its console and goes on with an empty list.
void TstScenarioChecks::damagedProgressIsReset() {
    QFETCH(QByteArray, content);
    QVERIFY(WriteAll(TScenarioProgress::DefaultFile, content));
    F.Text(0x3000, "Course 1");
    Asm program;
    program.Word(ArgPointer, 0x3000).Call(scIsDone).Sta(Result).Inc(Result + 1).End();
    F.Run(program);
    QCOMPARE(
        F.Console->Lines,
        QStringList({"The progress file Progress.json was damaged and has been reset.", Ended}));
    QCOMPARE(F.Peek(Result, 2), QByteArray::fromHex("0001"));
    QString report;
    QCOMPARE(F.Runner->Progress().Done(report), QStringList());
    QVERIFY(report.isEmpty()); // a sound file again
}

// The file is replaced whole or not at all.
void TstScenarioChecks::failedProgressWriteKeepsTheFile() {
    const TScenarioProgress progress(QStringLiteral("Progress.json"));
    QString report;
    progress.MarkDone(QStringLiteral("Course 1"), report);
    QVERIFY(report.isEmpty());
    const QByteArray before = ReadAll(progress.Path());
    {
        const cardtest::FileSizeLimit limit(8);
        progress.MarkDone(QStringLiteral("Course 2"), report);
    }
    QVERIFY2(report.startsWith(QStringLiteral("Cannot save the progress in Progress.json: ")),
             qPrintable(report));
    QCOMPARE(ReadAll(progress.Path()), before);
    QCOMPARE(progress.Done(report), QStringList{"Course 1"});
    QCOMPARE(cardtest::DirEntries(QStringLiteral(".")),
             QStringList({"Cards", "Progress.json", "Scenarios"})); // no temporary file left
}

// scenario.inc names the codes of the contract header.
void TstScenarioChecks::includeFileMatchesTheContract_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    const QList<QPair<const char *, int>> codes = {
        {"SC_LOADPRG", scLoadPRG},
        {"SC_LOADBLOCK", scLoadBlock},
        {"SC_LOADBLOCKTO", scLoadBlockInto},
        {"SC_SETBYTE", scSetByte},
        {"SC_GETBYTE", scGetByte},
        {"SC_COPYMEM", scCopyMem},
        {"SC_PRINTTEXT", scPrintText},
        {"SC_GETKEY", scGetKey},
        {"SC_SLEEP", scSleep},
        {"SC_CPURESET", scCPUReset},
        {"SC_SETREGS", scSetGameRegs},
        {"SC_GETREGS", scGetGameRegs},
        {"SC_RUNGAME", scRunGame},
        {"SC_GAMEIRQ", scGameIRQ},
        {"SC_GAMEKEYS", scGameKeys},
        {"SC_GAMEOUTPUT", scGameOutput},
        {"SC_MARKDONE", scMarkDone},
        {"SC_ISDONE", scIsDone},
        {"GC_UPDATEVIEWER", gcUpdateViewer},
        {"GC_LOADBASIC", gcLoadBasic},
        {"GC_SETMEMCARD", gcSetMemcard},
        {"GC_CPUSTART", gcCPUStart},
        {"GC_CPUSTOP", gcCPUStop},
        {"GC_CPUWAIT", gcCPUWait},
        {"GC_LOADCFFA1", gcLoadCFFA1},
        {"GC_SEGDEVICE", gcEnableSegDevice},
    };
    for (const auto &[name, code] : codes)
        QTest::newRow(name) << QString::fromLatin1(name) << code;
}

void TstScenarioChecks::includeFileMatchesTheContract() {
    QFETCH(QString, name);
    QFETCH(int, code);
    const QString inc = QString::fromLatin1(
        ReadAll(QStringLiteral(VANTREL_SOURCE_DIR "/guest/clib/scenario/scenario.inc")));
    const QRegularExpression line(QStringLiteral("^%1\\s*=\\s*\\$([0-9A-Fa-f]+)").arg(name),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(inc);
    QVERIFY2(m.hasMatch(), qPrintable(name));
    QCOMPARE(m.captured(1).toInt(nullptr, 16), code);
}

// The library's functions and scenario.h as a C program uses them.
void TstScenarioChecks::libraryFromC() {
    // loop: LDA $FFE0, BPL loop, LDA $FFE1, STA $FFD0, CMP #$0A, BNE loop,
    // LDA #$AB, STA $0300, LDA #$5A, BRK
    F.Poke(GameCode, QByteArray::fromHex("ADE0FF10FBADE1FF8DD0FFC90AD0F1A9AB8D0003A95A00"));
    const QByteArray program = ReadAll(QStringLiteral(CHECKCALLS_BIN));
    QVERIFY(!program.isEmpty());
    Asm image;
    image.Code = program;
    char key = 'k';
    MakeCard(QStringLiteral("Scenarios/calls.smc"),
             {ScenarioBlock(image),
              {2, QStringLiteral("text"), btAnsiString, atVantrel, "@greeting\nHello\n", -1}});
    F.Runner->StartCard(QStringLiteral("Scenarios/calls.smc"));
    F.Runner->KonsoleCharacter(key);
    F.Finish();

    QCOMPARE(F.Console->Lines, QStringList({"Hello", Ended}));
    QCOMPARE(F.Peek(Result, 11).toHex(' '), QByteArray("00 5a 22 03 6f ab 00 00 01 01 6b"));
}

QTEST_MAIN(TstScenarioChecks)
#include "tst_scenariochecks.moc"
