// The scenario runner beside the game machine: its calls and traps, free
// running and the timer (both on the machine clock), starting from a card or
// a built program, the end of a scenario and the restart key.
#include "RunnerFixture.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

using namespace scenariotest;

namespace {

// "3000=414243 FFFE=F0FF": bytes (hex) at addresses (hex).
QList<QPair<uint16_t, QByteArray>> ParseBytes(const QString &Text) {
    // Collects (address, bytes) pairs in the order they appear in the text, so pokes built from it
    // are applied in that order and a later pair for the same address is kept as its own entry.
    QList<QPair<uint16_t, QByteArray>> list;
    for (const QString &item : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('='));
        // The address is read as hex and narrowed to 16 bits, and the bytes come from fromHex;
        // "FFFE=F0FF" gives address 0xFFFE with the two bytes F0 and FF.
        list.append({uint16_t(parts.at(0).toUInt(nullptr, 16)),
                     QByteArray::fromHex(parts.at(1).toLatin1())});
    }
    return list;
}

// Every scenario that finishes prints this line last, so expected console output is written as the
// scenario's own lines followed by this list.
const QStringList Ended{QStringLiteral("Scenario ended.")};

} // namespace

// Each slot runs against a fresh RunnerFixture: init enters it and cleanup leaves it, so files
// written and memory poked in one test are gone before the next.
class TstScenarioRunner : public QObject {
    Q_OBJECT

private slots:
    void init() { F.Enter(); }
    // The test fails when leaving the fixture reports false, with the message that the scenario
    // ran away.
    void cleanup() { QVERIFY2(F.Leave(), "the scenario ran away"); }

    void creationTakesTheScenarioCore();

    void scenarioCalls_data();
    void scenarioCalls();
    void printAndTitle();
    void gameCallsAreForwarded();
    void failedCallIsReportedAndScenarioGoesOn();
    void watchWriteTrapsTheGameCore();
    void vectorsAreMirroredAndResetUsesThem();
    void gameCoreRunsBesideTheScenario();

    void brkEndsTheScenario();
    void gameSpeedMovesToTimer_data();
    void gameSpeedMovesToTimer();
    void gameSpeedZeroStopsForGood();
    void cpuWaitUnderTheLoopStaysStopped();
    void cpuWaitUnderTheTimerResumes();
    void newStartReplacesRunningScenario_data();
    void newStartReplacesRunningScenario();

    void restartKey();
    void restartKeyBeforeAnyScenario();
    void startCardWithoutScenarioBlock();
    void startCardWithInvalidCard();

    void startProgramStoresAndRuns();
    void startProgramSizeLimit_data();
    void startProgramSizeLimit();
    void startProgramReplacesScenarioBlock();
    void startProgramRefusesFullCard();

private:
    RunnerFixture F;
};

// Right after creation the runner owns the scenario core while the game keeps its own core, the
// binding holds two cores with core 1 disabled, nothing runs, the console has been cleared once,
// and the design-time card is open with 4096-byte blocks.
void TstScenarioRunner::creationTakesTheScenarioCore() {
    QCOMPARE(F.Scenario().Core(), quint8(csScenario));
    QCOMPARE(F.Game().Core(), quint8(csGame));
    QCOMPARE(F.Game().Binding()->CoreCount(), quint8(2));
    QVERIFY(!F.Game().Binding()->Enabled(1));
    QVERIFY(!F.Scenario().Running());
    QVERIFY(!F.Runner->Active());
    QCOMPARE(F.Console->Clears, 1);
    QCOMPARE(F.Runner->Memcard().Filename(), QStringLiteral("SCTest.smc"));
    QCOMPARE(F.Runner->Memcard().Blocksize(), quint16(4096));
    QCOMPARE(F.Clock().ScenarioDrive(), sdOff);
}

// Each row: one scenario call with its arguments, then STA $0200 (the byte in
// A) and the end call.
void TstScenarioRunner::scenarioCalls_data() {
    // code is the call number; x and y load the X and Y registers; memAddr and argPointer go into
    // the interface words; before and after are ParseBytes texts for memory poked first and
    // checked last; lines are the console lines ahead of the end line; updates is the expected
    // fixture Updates count.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("memAddr");
    QTest::addColumn<int>("argPointer");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("updates");

    const QStringList none;
    QTest::newRow("SetByte") << 0x30 << 0x5A << 0 << 0x4000 << 0 << "4000=00"
                             << "4000=5A" << none << 0;
    QTest::newRow("GetByte") << 0x31 << 0 << 0 << 0x3000 << 0 << "3000=77"
                             << "0200=77" << none << 0;
    // CopyMem takes its length from Y: 4 bytes go from $3000 to $4000, and the fifth byte at $4004
    // stays 00, so no more than Y bytes are written.
    QTest::newRow("CopyMem") << 0x35 << 0 << 4 << 0x4000 << 0x3000 << "3000=41424344"
                             << "4000=4142434400" << none << 1;
    // Copying $3000..$3003 to $3002 must read each byte before it is overwritten: 41 42 43 44 45
    // 46 becomes 41 42 41 42 43 44, whereas a forward byte-by-byte copy would give 41 42 41 42 41
    // 42.
    QTest::newRow("CopyMem overlap upward")
        << 0x35 << 0 << 4 << 0x3002 << 0x3000 << "3000=414243444546"
        << "3000=414241424344" << none << 1;
    // Copying downward, 4 bytes from $3002 to $3000 give 43 44 45 46, and $3004 and $3005 keep 45
    // 46.
    QTest::newRow("CopyMem overlap downward")
        << 0x35 << 0 << 4 << 0x3000 << 0x3002 << "3000=414243444546"
        << "3000=434445464546" << none << 1;
    // With Y = 0 nothing is written, so $4000 keeps 99, yet the Updates count still rises once.
    QTest::newRow("CopyMem 0 bytes") << 0x35 << 0 << 0 << 0x4000 << 0x3000 << "3000=41 4000=99"
                                     << "4000=99" << none << 1;
    // Of 4 bytes written at $FFFE, only two fit before the end of memory; $0000 and $0001 stay 00,
    // so the copy does not wrap around.
    QTest::newRow("CopyMem target past FFFF")
        << 0x35 << 0 << 4 << 0xFFFE << 0x3000 << "3000=F0FF1122"
        << "FFFE=F0FF 0000=0000" << none << 1;
    // Of 4 bytes read from $FFFE, only the two at $FFFE and $FFFF arrive; $4002 and $4003 keep 99.
    QTest::newRow("CopyMem source past FFFF")
        << 0x35 << 0 << 4 << 0x4000 << 0xFFFE << "4000=99999999"
        << "4000=F0FF9999" << none << 1;
    // game.prg holds 00 40 11 22 33: its first two bytes, low byte first, give load address $4000,
    // and the rest land there, leaving $4003 at 00.
    QTest::newRow("LoadPRG") << 0x20 << 0 << 0 << 0 << 0x3000 << "3000=67616D652E70726700"
                             << "4000=11223300" << none << 1;
    // The expected 44 55 at $4000 are the contents of sub/game.prg, so a name written with a
    // backslash reaches the file in the sub directory.
    QTest::newRow("LoadPRG backslash path")
        << 0x20 << 0 << 0 << 0 << 0x3000 << "3000=7375625C67616D652E70726700"
        << "4000=445500" << none << 1;
    QTest::newRow("LoadPRG missing file")
        << 0x20 << 0 << 0 << 0 << 0x3000 << "3000=6E6F6E652E70726700"
        << "4000=00" << QStringList{"Could not load: none.prg"} << 0;
    // short.prg holds a single byte, too few for a load address, so the load is refused with a
    // message and $0000 is left at 00.
    QTest::newRow("LoadPRG too short")
        << 0x20 << 0 << 0 << 0 << 0x3000 << "3000=73686F72742E70726700"
        << "0000=00" << QStringList{"Could not load: short.prg"} << 0;
    // The block data 00 40 AA BB gives load address $4000. LoadBlock fills $4000..$4FFD, which is
    // 4094 bytes (the 4096-byte block minus its two address bytes), so the 77 poked at $4FFD
    // becomes 00.
    QTest::newRow("LoadBlock") << 0x21 << 0 << 0 << 0 << 0x3000 << "3000=4C4556454C3100 4FFD=77"
                               << "4000=AABB00 4FFD=00" << none << 1;
    QTest::newRow("LoadBlock missing") << 0x21 << 0 << 0 << 0 << 0x3000 << "3000=6E6F706500 4000=99"
                                       << "4000=99" << QStringList{"Could not find: nope"} << 0;
    // LoadBlockInto copies the block's stored bytes, load address included, to MemAddr $5000. It
    // copies only the four data bytes, so $5004 keeps EE.
    QTest::newRow("LoadBlockInto")
        << 0x22 << 0 << 0 << 0x5000 << 0x3000 << "3000=6C6576656C3100 5004=EE"
        << "5000=0040AABBEE" << none << 1;
    // Into $FFFE only the first two bytes fit, and $0000 and $0001 stay zero.
    QTest::newRow("LoadBlockInto past FFFF")
        << 0x22 << 0 << 0 << 0xFFFE << 0x3000 << "3000=6C6576656C3100"
        << "FFFE=0040 0000=0000" << none << 1;
    QTest::newRow("LoadBlockInto missing")
        << 0x22 << 0 << 0 << 0x5000 << 0x3000 << "3000=4E6F7065324100 5000=99"
        << "5000=99" << QStringList{"Could not find: Nope2A"} << 0;
    // The unknown code is reported in decimal: 0x99 is 153.
    QTest::newRow("invalid code") << 0x99 << 0 << 0 << 0 << 0 << ""
                                  << "" << QStringList{"Invalid API Call: 153"} << 0;
    QTest::newRow("invalid code 0") << 0x00 << 0 << 0 << 0 << 0 << ""
                                    << "" << QStringList{"Invalid API Call: 0"} << 0;
}

void TstScenarioRunner::scenarioCalls() {
    QFETCH(int, code);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, memAddr);
    QFETCH(int, argPointer);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, lines);
    QFETCH(int, updates);

    // Files for the LoadPRG rows; every row writes them, whichever call it makes.
    QVERIFY(QDir().mkpath(QStringLiteral("sub")));
    QVERIFY(WriteAll(QStringLiteral("game.prg"), QByteArray::fromHex("0040112233")));
    QVERIFY(WriteAll(QStringLiteral("sub/game.prg"), QByteArray::fromHex("00404455")));
    QVERIFY(WriteAll(QStringLiteral("short.prg"), QByteArray::fromHex("00")));
    for (const auto &[at, bytes] : ParseBytes(before))
        F.Poke(at, bytes);

    Asm program;
    // The calls read their pointer arguments from the interface words ArgPointer and MemAddr.
    program.Word(ArgPointer, argPointer).Word(MemAddr, memAddr);
    // STA $0200 after the call records A, which is how the GetByte row checks its result; the
    // scenario then ends through the end call.
    program.Ldx(x).Ldy(y).Call(code).Sta(0x0200).End();
    // A program block numbered 2 on the scenario card, which the LoadBlock rows look up.
    const CardBlock level{2,         QStringLiteral("Level1"),        btProgram,
                          atVantrel, QByteArray::fromHex("0040AABB"), -1};
    F.Run(program, QStringLiteral("Scenarios/test.smc"), {level});

    QVERIFY(!F.Runner->Active());
    // Error messages come before the end line, so the scenario goes on past a failed call.
    QCOMPARE(F.Console->Lines, lines + Ended);
    for (const auto &[at, bytes] : ParseBytes(after))
        QCOMPARE(F.Peek(at, int(bytes.size())).toHex(), bytes.toHex());
    QCOMPARE(F.Updates, updates);
}

void TstScenarioRunner::printAndTitle() {
    F.Text(0x3000, "Hello, player");
    F.Text(0x3100, "My Scenario");
    Asm program;
    // TitleCall takes the string at ArgPointer as the window caption; the second Print shows the
    // same text on the console.
    program.Print(0x3000).Word(ArgPointer, 0x3100).Jsr(TitleCall).Print(0x3100).End();
    F.Run(program);
    QCOMPARE(F.Console->Lines, QStringList({"Hello, player", "My Scenario"}) + Ended);
    QCOMPARE(F.Console->Caption, QStringLiteral("My Scenario"));
    // The console is shown three times: once at the start and once for each of the two prints.
    QCOMPARE(F.Console->Shown, 3); // the start and each print
}

// Every code reaches the main window's handler with the program going on
// after each call.
void TstScenarioRunner::gameCallsAreForwarded() {
    QList<int> seen;
    // OnGameAPI receives each code that a game call passes on.
    F.Runner->OnGameAPI = [&](uint8_t Code) { seen.append(Code); };
    const QList<int> codes{0x10, 0x70, 0x80, 0xA0, 0xA1, 0xA2, 0xD0, 0xD1, 0x55};
    Asm program;
    // The Inc after each call shows control came back to the scenario: $0200 ends at 9, one for
    // each of the nine codes.
    for (int code : codes)
        program.Game(code).Inc(0x0200);
    F.Run(program.End());
    QCOMPARE(seen, codes);
    QCOMPARE(F.Mem()[0x0200], uint8_t(codes.size()));
    QCOMPARE(F.Console->Lines, Ended);
}

// A game call that fails (here a card file that is no card) is shown on the
// scenario's console, and the scenario goes on after the call.
void TstScenarioRunner::failedCallIsReportedAndScenarioGoesOn() {
    // 600 bytes of 'x' are not a memory card, so game call 0x80 on "bad.kmc", looked up under
    // Cards/, fails with the message checked below.
    QVERIFY(WriteAll(QStringLiteral("Cards/bad.kmc"), QByteArray(600, 'x')));
    F.Text(0x3000, "bad.kmc");
    F.Text(0x3100, "after");
    Asm program;
    program.Word(ArgPointer, 0x3000).Game(0x80).Print(0x3100).End();
    F.Run(program);
    QCOMPARE(F.Console->Lines,
             QStringList({"Invalid Memory Card selected! \"Cards/bad.kmc\" is not a memory card.",
                          "after"}) +
                 Ended);
}

void TstScenarioRunner::watchWriteTrapsTheGameCore() {
    QList<int> trapped;
    Asm program;
    // Call 0x40 with MemAddr $4000 sets a watch. The scenario then ends, yet the watch stays on
    // the game core.
    program.Word(MemAddr, 0x4000).Call(0x40).End();
    F.Run(program);
    // The handler records each trapped address, does the store itself and returns the byte.
    F.Game().SetOnWrite([&](TM6502 *, uint16_t addr, uint8_t data) {
        trapped.append(addr);
        F.Mem()[addr] = data;
        return int32_t(data);
    });
    // STA $4001; STA $4000
    F.Poke(0x0400, QByteArray::fromHex("8D01408D0040"));
    F.Game().Registers()->PC = 0x0400;
    F.Game().SetRunning(true);
    // The two steps run both stores; only the store to the watched $4000 reaches the handler, and
    // $4001 is written without a call.
    F.Game().Step();
    F.Game().Step();
    QCOMPARE(trapped, QList<int>{0x4000});
}

// The start leaves the scenario core at the load address and the game's reset
// vector reading it too; the vector words of the interface are mirrored to
// the hardware vectors, and CPUReset starts the game core from there.
void TstScenarioRunner::vectorsAreMirroredAndResetUsesThem() {
    uint16_t pcAtStart = 0, gameResetAtStart = 0;
    // OnShow fires when the start shows the console, before the program runs, so these two values
    // are read at the start.
    F.Console->OnShow = [&] {
        pcAtStart = F.Scenario().RegPC();
        gameResetAtStart = F.Game().VectorRST();
    };
    Asm program;
    // VectorNMI, VectorRST and VectorIRQ are set to $1234, $0400 and $5678; call 0x60 then resets
    // the game core.
    program.Word(VectorNMI, 0x1234).Word(VectorRST, 0x0400).Word(VectorIRQ, 0x5678);
    program.Call(0x60).End();
    F.Run(program);
    QCOMPARE(pcAtStart, ProgramStart);
    QCOMPARE(gameResetAtStart, ProgramStart);
    // Six bytes stored low byte first (34 12, 00 04, 78 56) appear both at $FFCA and at the
    // hardware vectors at $FFFA.
    QCOMPARE(F.Peek(0xFFCA, 6).toHex(), QByteArray("341200047856"));
    QCOMPARE(F.Peek(0xFFFA, 6).toHex(), QByteArray("341200047856"));
    // The reset took the new RST vector, $0400.
    QCOMPARE(F.Game().RegPC(), uint16_t(0x0400));
    QCOMPARE(F.Console->Lines, Ended);
}

// CPUStart lets the game core run beside the scenario, in real time (the
// start sets it); the scenario polls a byte the game writes, stops the game
// and ends.
void TstScenarioRunner::gameCoreRunsBesideTheScenario() {
    // $0400: LDA #42; STA $3000; JMP $0405
    F.Poke(0x0400, QByteArray::fromHex("A92A8D00304C0504"));
    F.Game().Registers()->PC = 0x0400;
    F.Game().SetRunning(true); // the start stops it
    // The start sets the clock to real time, which the check below sees in place of spSlow.
    F.Clock().SetSpeed(spSlow);
    Asm program;
    // 0xA0 starts the game core; GetByte in the poll loop then reads MemAddr $3000.
    program.Game(0xA0).Word(MemAddr, 0x3000);
    const int poll = program.Here();
    program.Call(0x31).Op({0xC9, 42});                        // CMP #42
    // BNE counts its offset from the address after its two bytes. For example, with BNE at $F010
    // and poll at $F008 the offset is $F008 − $F012 = −10, the byte $F6.
    program.Op({0xD0, (poll - (program.Here() + 2)) & 0xFF}); // BNE poll
    // 0xA1 stops the game core before the scenario ends.
    program.Game(0xA1).End();
    F.Run(program);
    QCOMPARE(F.Mem()[0x3000], uint8_t(42));
    QCOMPARE(F.Clock().Speed(), spRealtime);
    // The runner's speed stays at 25 when the program never writes GameSpeed.
    QCOMPARE(F.Runner->Speed(), quint16(25));
    QVERIFY(!F.Game().Running());
    // The game core stopped in its spin at $0405.
    QCOMPARE(F.Game().RegPC(), uint16_t(0x0405));
    QCOMPARE(F.Console->Lines, Ended);
    QCOMPARE(F.Clock().ScenarioDrive(), sdOff);
}

// BRK goes to $FFF0: the end call removes the three bytes BRK pushed, closes
// the card and leaves the game core alone.
void TstScenarioRunner::brkEndsTheScenario() {
    // The game PC is set to a known value so the test can show that the end leaves the game core
    // alone.
    F.Game().Registers()->PC = 0x1234;
    Asm program;
    // S is set to $80 first. BRK pushes three bytes, taking S down to $7D, and the end call pulls
    // them, so S reads $80 again.
    program.Ldx(0x80).Txs().Brk();
    F.Run(program);
    QVERIFY(!F.Runner->Active());
    QVERIFY(!F.Scenario().Running());
    QCOMPARE(F.Scenario().RegS(), quint8(0x80));
    QCOMPARE(F.Console->Lines, Ended);
    // The end of the scenario closed its card.
    QVERIFY(!F.Runner->Memcard().Active());
    QCOMPARE(F.Game().RegPC(), uint16_t(0x1234));
}

void TstScenarioRunner::gameSpeedMovesToTimer_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("1 ms") << 1 << 1;
    QTest::newRow("3 ms, then 2 ms") << 3 << 2;
}

// The low byte alone changes nothing; the high byte ends free running and
// the clock steps the rest, one instruction a tick.
void TstScenarioRunner::gameSpeedMovesToTimer() {
    QFETCH(int, first);
    QFETCH(int, second);
    F.Text(0x3000, "loop");
    F.Text(0x3010, "tick");
    Asm program;
    // Writing only the low byte of GameSpeed leaves free running on, so the "loop" print still
    // runs. The write of the high byte (0) switches to the timer, and the core stops at ticked.
    program.Lda(first).Sta(GameSpeed).Print(0x3000).Lda(0).Sta(GameSpeed + 1);
    const int ticked = program.Here();
    program.Speed(second).Print(0x3010).Brk();
    // The Speed macro takes 4 instructions, Print takes 5 and BRK takes 1; each costs one clock
    // tick.
    const int instructions = 4 + 5 + 1; // Speed, Print, BRK
    F.Run(program);

    QVERIFY(F.Runner->Active());
    QCOMPARE(F.Runner->Speed(), quint16(first));
    QCOMPARE(F.Clock().ScenarioDrive(), sdTimer);
    QCOMPARE(F.Console->Lines, QStringList{"loop"});
    QCOMPARE(F.Scenario().RegPC(), uint16_t(ticked));

    // Frames is reset so that only the ticks run by Finish are counted, one per instruction, 10 in
    // all.
    F.Frames = 0;
    F.Finish();
    QVERIFY(!F.Runner->Active());
    QCOMPARE(F.Console->Lines, QStringList({"loop", "tick"}) + Ended);
    QCOMPARE(F.Runner->Speed(), quint16(second));
    QCOMPARE(F.Frames, instructions);
    QCOMPARE(F.Clock().ScenarioDrive(), sdOff);
}

void TstScenarioRunner::gameSpeedZeroStopsForGood() {
    F.Text(0x3000, "never");
    Asm program;
    // Speed(0) stops the scenario core. Neither Finish nor another frame starts it again, so the
    // Print after it never runs.
    program.Speed(0);
    const int stopped = program.Here();
    program.Print(0x3000).End();
    F.Run(program);
    F.Finish();
    F.Clock().Frame();
    // A stopped scenario still counts as active, since it has not ended.
    QVERIFY(F.Runner->Active());
    QCOMPARE(F.Runner->Speed(), quint16(0));
    QVERIFY(!F.Scenario().Running());
    QCOMPARE(F.Scenario().RegPC(), uint16_t(stopped));
    QVERIFY(F.Console->Lines.isEmpty());
}

void TstScenarioRunner::cpuWaitUnderTheLoopStaysStopped() {
    F.Text(0x3000, "after");
    Asm program;
    // 0xA2 is CPUWait. While the scenario runs free, it stops the core and sets the waiting
    // status.
    program.Game(0xA2);
    const int waiting = program.Here();
    program.Print(0x3000).End();
    F.Run(program);
    QCOMPARE(F.Host->Status, QStringLiteral("Scenario Waiting..."));
    // Neither Finish nor another frame resumes a wait under free running.
    F.Finish();
    F.Clock().Frame();
    QVERIFY(F.Runner->Active());
    QVERIFY(!F.Scenario().Running());
    QCOMPARE(F.Scenario().RegPC(), uint16_t(waiting));
    QVERIFY(F.Console->Lines.isEmpty());
}

// Each CPUWait stops the scenario core; the next tick starts it again.
void TstScenarioRunner::cpuWaitUnderTheTimerResumes() {
    F.Text(0x3000, "after");
    Asm program;
    // With the timer at 1 ms, each CPUWait stops the core and the next tick starts it again, so
    // both waits and the print run and the scenario ends.
    program.Speed(1).Game(0xA2).Game(0xA2).Print(0x3000).End();
    F.Run(program);
    QVERIFY(F.Runner->Active());
    F.Finish();
    QVERIFY(!F.Runner->Active());
    // GameCalls lists both waits, in order.
    QCOMPARE(F.GameCalls, (QList<uint8_t>{0xA2, 0xA2}));
    QCOMPARE(F.Console->Lines, QStringList{"after"} + Ended);
}

void TstScenarioRunner::newStartReplacesRunningScenario_data() {
    QTest::addColumn<int>("framesBefore");
    QTest::newRow("start before the first has run") << 0;
    QTest::newRow("start while the first runs") << 2;
}

// A start while a scenario runs (a menu command) stops it; nothing runs the
// old scenario again.
void TstScenarioRunner::newStartReplacesRunningScenario() {
    QFETCH(int, framesBefore);
    F.Text(0x3000, "second");
    Asm second;
    // The second scenario prints once, sets the timer and loops forever, so it stays active.
    second.Print(0x3000).Speed(1).Forever();
    MakeCard(QStringLiteral("Scenarios/second.smc"), {ScenarioBlock(second)});
    Asm first;
    // The first scenario increments $3100 and jumps back to its start forever, so $3100 shows
    // whether it ran.
    first.Inc(0x3100).Jmp(ProgramStart);
    MakeCard(QStringLiteral("Scenarios/first.smc"), {ScenarioBlock(first)});

    F.Runner->StartCard(QStringLiteral("Scenarios/first.smc"));
    for (int i = 0; i < framesBefore; ++i)
        F.Clock().Frame();
    const uint8_t counted = F.Mem()[0x3100];
    // StartCard alone runs nothing, since only frames do: the counter is 0 with no frames and
    // nonzero after two.
    QCOMPARE(counted != 0, framesBefore > 0);
    // The new one takes over: nobody is told that a scenario ended.
    QSignalSpy active(F.Runner, &TScenarioRunner::ActiveChanged);
    F.Runner->StartCard(QStringLiteral("Scenarios/second.smc"));
    // Any ActiveChanged emitted during the replacement must carry true.
    for (const QList<QVariant> &change : active)
        QVERIFY(change.at(0).toBool());
    F.Settle();
    for (int i = 0; i < 5; ++i)
        F.Clock().Frame();

    QVERIFY(F.Runner->Active());
    QCOMPARE(F.Runner->Memcard().Filename(), QStringLiteral("Scenarios/second.smc"));
    QCOMPARE(F.Console->Lines, QStringList{"second"});
    QCOMPARE(F.Runner->Speed(), quint16(1));
    QCOMPARE(F.Clock().ScenarioDrive(), sdTimer);
    // The counter is unchanged, so the first scenario got no further frames.
    QCOMPARE(F.Mem()[0x3100], counted);
}

// "r" runs the last card again once the scenario has ended; other keys and
// keys during a scenario do nothing. Every key is swallowed.
void TstScenarioRunner::restartKey() {
    Asm program;
    // This scenario increments $3000 and stops at Speed(0), so it stays active.
    program.Inc(0x3000).Speed(0);
    MakeCard(QStringLiteral("Scenarios/waits.smc"), {ScenarioBlock(program)});
    Asm ends;
    ends.Inc(0x3000).End();
    F.Run(ends);
    QCOMPARE(F.Mem()[0x3000], uint8_t(1));

    char key = 'x';
    // Each key is set to '\0', whether or not it does anything.
    F.Runner->KonsoleCharacter(key);
    QCOMPARE(key, '\0');
    // Uppercase 'R' restarts nothing, so $3000 stays 1.
    key = 'R';
    F.Runner->KonsoleCharacter(key);
    QCOMPARE(F.Mem()[0x3000], uint8_t(1));
    QCOMPARE(F.Console->Lines, Ended);

    // Lowercase 'r' after the end runs the last card again, the Scenarios/test.smc written by
    // F.Run, which increments $3000 to 2.
    key = 'r';
    F.Runner->KonsoleCharacter(key);
    QCOMPARE(key, '\0');
    F.Settle();
    QCOMPARE(F.Mem()[0x3000], uint8_t(2));
    // There is one end line, not two: the earlier output is gone after the rerun.
    QCOMPARE(F.Console->Lines, Ended);
    QCOMPARE(F.Runner->Memcard().Filename(), QStringLiteral("Scenarios/test.smc"));

    // While a scenario is active, "r" does nothing.
    F.Runner->StartCard(QStringLiteral("Scenarios/waits.smc"));
    F.Settle();
    QVERIFY(F.Runner->Active());
    QCOMPARE(F.Mem()[0x3000], uint8_t(3));
    key = 'r';
    F.Runner->KonsoleCharacter(key);
    // With a scenario active, 'r' leaves the counter at 3.
    QCOMPARE(F.Mem()[0x3000], uint8_t(3));
}

// Before any scenario the design-time card is used: created empty, so
// nothing starts.
void TstScenarioRunner::restartKeyBeforeAnyScenario() {
    // Clears is recorded so the test can show that the key started nothing.
    const int clears = F.Console->Clears;
    char key = 'r';
    F.Runner->KonsoleCharacter(key);
    QVERIFY(!F.Runner->Active());
    QCOMPARE(F.Console->Clears, clears);
    QCOMPARE(F.Clock().ScenarioDrive(), sdOff);
    // The design-time card exists on disk as 16 blocks of 4096 bytes, which is 65536 bytes.
    QCOMPARE(ReadAll(QStringLiteral("SCTest.smc")).size(), 16 * 4096);
}

// Nothing starts; a scenario that ran is over, and that is told.
void TstScenarioRunner::startCardWithoutScenarioBlock() {
    // A card whose block 1 holds only a program and which has no scenario block.
    MakeCard(
        QStringLiteral("Scenarios/none.smc"),
        {{1, QStringLiteral("prog"), btProgram, atVantrel, QByteArray::fromHex("00F000"), -1}});
    Asm endless;
    endless.Forever();
    MakeCard(QStringLiteral("Scenarios/forever.smc"), {ScenarioBlock(endless)});
    F.Runner->StartCard(QStringLiteral("Scenarios/forever.smc"));
    QVERIFY(F.Runner->Active());
    // Shown is reset to show that the failed start does not show the console.
    F.Console->Shown = 0;
    QSignalSpy active(F.Runner, &TScenarioRunner::ActiveChanged);
    const int clears = F.Console->Clears;
    const QByteArray loaded = F.Peek(ProgramStart, 3);
    F.Runner->StartCard(QStringLiteral("Scenarios/none.smc"));
    // Exactly one ActiveChanged is emitted, carrying false: the running scenario was stopped, and
    // its end is told.
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.at(0).at(0).toBool(), false);
    QVERIFY(!F.Runner->Active());
    QCOMPARE(F.Console->Clears, clears);
    QCOMPARE(F.Console->Shown, 0);
    QCOMPARE(F.Clock().ScenarioDrive(), sdOff);
    // Nothing from none.smc was loaded at ProgramStart.
    QCOMPARE(F.Peek(ProgramStart, 3), loaded);
}

void TstScenarioRunner::startCardWithInvalidCard() {
    // 5000 bytes of 'j' are not a card. StartCard throws EInvalidMemcard and leaves the runner,
    // the card and the clock drive off.
    QVERIFY(WriteAll(QStringLiteral("Scenarios/junk.smc"), QByteArray(5000, 'j')));
    QVERIFY_THROWS_EXCEPTION(EInvalidMemcard,
                             F.Runner->StartCard(QStringLiteral("Scenarios/junk.smc")));
    QVERIFY(!F.Runner->Active());
    QVERIFY(!F.Runner->Memcard().Active());
    QCOMPARE(F.Clock().ScenarioDrive(), sdOff);
}

// The program becomes the scenario block of "Scenarios/<name>.smc" (title cut
// to 20 characters) and runs from $F000.
void TstScenarioRunner::startProgramStoresAndRuns() {
    QVERIFY(QDir().mkpath(QStringLiteral("Sources/Scenarios")));
    // The dots in the name are kept: only .bin is replaced, so the card becomes
    // Scenarios/a_rather.long.scenario_name.smc.
    const QString file = QStringLiteral("Sources/Scenarios/a_rather.long.scenario_name.bin");
    F.Text(0x3000, "built");
    Asm program;
    program.Print(0x3000).End();
    QVERIFY(WriteAll(file, program.Code));
    F.Runner->StartProgram(file);
    F.Settle();

    QCOMPARE(F.Console->Lines, QStringList{"built"} + Ended);
    // The code is loaded at ProgramStart.
    QCOMPARE(F.Peek(ProgramStart, int(program.Code.size())), program.Code);
    TMemCard card(QStringLiteral("Scenarios/a_rather.long.scenario_name.smc"), 4096);
    TBlockHeader header;
    QCOMPARE(card.FindBlockType(btScenario, header), 1);
    // The title is the first 20 characters of the file name: "a_rather.long.scenar".
    QCOMPARE(header.Title, QStringLiteral("a_rather.long.scenar"));
    QCOMPARE(header.AppType, atVantrel);
    QCOMPARE(int(header.DataSize), int(program.Code.size()));
    // Block 1 starts with the load address 00 F0 (that is $F000, low byte first), followed by the
    // code.
    QCOMPARE(card.ReadBlock(1).left(2 + program.Code.size()),
             QByteArray::fromHex("00F0") + program.Code);
}

void TstScenarioRunner::startProgramSizeLimit_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("fits");
    // 4094 bytes plus the two address bytes fill a 4096-byte block exactly; one more byte does not
    // fit.
    QTest::newRow("block size - 2") << 4094 << true;
    QTest::newRow("block size - 1") << 4095 << false;
}

// A BRK-only program of the given size: it fits (and ends at once) or
// nothing is stored and nothing starts.
void TstScenarioRunner::startProgramSizeLimit() {
    QFETCH(int, size);
    QFETCH(bool, fits);
    // Zero bytes are BRK, so a program that fits ends at its first instruction.
    QVERIFY(WriteAll(QStringLiteral("big.bin"), QByteArray(size, '\0')));
    if (!fits) {
        try {
            F.Runner->StartProgram(QStringLiteral("big.bin"));
            QFAIL("no exception");
        } catch (const ECardBlockError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Not enough space in block!"));
        }
        QVERIFY(!F.Runner->Active());
        QVERIFY(F.Runner->Memcard().Active()); // open and unchanged
        // Clears stays at 1 from creation, so the refused start did not clear the console.
        QCOMPARE(F.Console->Clears, 1);
        QCOMPARE(F.Clock().ScenarioDrive(), sdOff);
        QCOMPARE(F.Runner->Memcard().FindBlock(btScenario), 0);
        // The runner's card is closed before a second TMemCard opens the same file.
        F.Runner->Memcard().SetActive(false);
        TMemCard card(QStringLiteral("Scenarios/big.smc"), 4096);
        TBlockHeader header;
        QCOMPARE(card.FindBlockType(btScenario, header), 0);
        return;
    }
    F.Runner->StartProgram(QStringLiteral("big.bin"));
    F.Settle();
    QCOMPARE(F.Console->Lines, Ended);
    TMemCard card(QStringLiteral("Scenarios/big.smc"), 4096);
    TBlockHeader header;
    // A card with no scenario block stores the program in block 1, with the full size as DataSize.
    QCOMPARE(card.FindBlockType(btScenario, header), 1);
    QCOMPARE(int(header.DataSize), size);
}

void TstScenarioRunner::startProgramReplacesScenarioBlock() {
    Asm old;
    old.Inc(0x3000).End();
    // The old scenario sits in block 3, leaving block 1 free.
    MakeCard(QStringLiteral("Scenarios/again.smc"), {ScenarioBlock(old, 3)});
    Asm program;
    program.Inc(0x3001).End();
    QVERIFY(WriteAll(QStringLiteral("again.bin"), program.Code));
    F.Runner->StartProgram(QStringLiteral("again.bin"));
    F.Settle();
    // $3000 is 00 and $3001 is 01, so the new program ran and the old one did not.
    QCOMPARE(F.Peek(0x3000, 2).toHex(), QByteArray("0001"));
    TMemCard card(QStringLiteral("Scenarios/again.smc"), 4096);
    TBlockHeader header;
    // The program replaces the scenario in its old block 3, with the file name as title, and block
    // 1 stays free.
    QCOMPARE(card.FindBlockType(btScenario, header), 3);
    QCOMPARE(header.Title, QStringLiteral("again.bin"));
    QCOMPARE(card.FindFreeBlock(), 1);
}

// Neither a scenario block nor a free one: refused, and block 0 (the
// directory) is left alone.
void TstScenarioRunner::startProgramRefusesFullCard() {
    QList<CardBlock> blocks;
    // Blocks 1 to 15 hold programs; with block 0 as the directory, none of the 16 blocks is free.
    for (int i = 1; i <= 15; ++i)
        blocks.append({i, QStringLiteral("data%1").arg(i), btProgram, atVantrel, "x", -1});
    MakeCard(QStringLiteral("Scenarios/full.smc"), blocks);
    // The whole file is kept so its bytes can be compared after the refused start.
    const QByteArray before = ReadAll(QStringLiteral("Scenarios/full.smc"));
    Asm program;
    program.End();
    QVERIFY(WriteAll(QStringLiteral("full.bin"), program.Code));
    QVERIFY_THROWS_EXCEPTION(EScenarioError, F.Runner->StartProgram(QStringLiteral("full.bin")));
    QVERIFY(!F.Runner->Active());
    QCOMPARE(F.Clock().ScenarioDrive(), sdOff);
    // The runner's card is closed before the file is read back byte for byte.
    F.Runner->Memcard().SetActive(false);
    QCOMPARE(ReadAll(QStringLiteral("Scenarios/full.smc")), before);
}

// Runs under a core application without widgets, since these runner tests open no windows.
QTEST_GUILESS_MAIN(TstScenarioRunner)
#include "tst_scenariorunner.moc"
