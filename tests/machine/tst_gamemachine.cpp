// The game core's traps and ports, console input, the halt and kernel calls,
// the game API and what InitMachine leaves behind.
#include "MachineFixture.h"

#include <QFile>
#include <QTest>

using namespace machinetest;
using namespace MemoryMap;

// Exercises the game machine through a fixture: console input and command lines, the memory-mapped
// ports from $FFD0 to $FFE3, the halt and kernel call traps, the game API codes and InitMachine.
// Most tests load a few opcodes at $0200 with F.Program and run a fixed number of instructions
// with F.Steps. They then compare registers, memory and the fake host's recorded state (lines,
// mode, status, refresh counts). init() and cleanup() run F.SetUp() and F.TearDown() around every
// test row, so no row sees another's machine state. The stack checks use $F0, the level S holds
// before these programs push anything.
class TstGameMachine : public QObject {
    Q_OBJECT

private slots:
    // The scratch work directory is entered once for the whole class, while the fixture is rebuilt
    // around each row by init() and cleanup().
    void initTestCase() { FWork.Enter(); }
    void cleanupTestCase() { FWork.Leave(); }
    void init() { F.SetUp(); }
    void cleanup() { F.TearDown(); }

    void writePorts_data();
    void writePorts();
    void keyPollReportsOneKeyOnce();
    void typedKeyIsStored_data();
    void typedKeyIsStored();
    void pollingAsksTheHostForKeys();
    void commandLineLandsInBuffer_data();
    void commandLineLandsInBuffer();
    void stroutPrintsAndContinuesAfterJsr();

    void brkHaltsTheCore_data();
    void brkHaltsTheCore();
    void jsrHaltContinuesAfterJsr();
    void irqEndsProgramThroughHalt_data();
    void irqEndsProgramThroughHalt();

    void parseNumber_data();
    void parseNumber();
    void unknownCallTrapContinuesAtIrqVector();

    void gameApiShowMemory();
    void gameApiSetMemcard();
    void gameApiRunningFlag();
    void gameApiScenarioWait();
    void gameApiDevicesInstallOnce();
    void gameApiInvalidCode_data();
    void gameApiInvalidCode();

    void initMachineResetsTheGame();
    void segmentDigitsAfterEnabling();

private:
    ScratchWorkDir FWork;
    MachineFixture F;
};

// Each row writes one byte to one port while the console starts as the single line "ab". For
// example, char 65 appends 'A' to give "abA", $FF clears the line, and CR opens a new empty line.
// Hex 10 prints the two digits "0A". Mode 3 leaves mode 1 in place, and mode $FF leaves mode 0 in
// place. Both 1 and $80 turn caps on.
void TstGameMachine::writePorts_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("startMode");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("startCaps");
    QTest::addColumn<bool>("caps");

    // Shared by the rows whose port writes must leave the console text unchanged.
    const QStringList ab{"ab"};
    QTest::newRow("char 65") << 0xFFD0 << 65 << QStringList{"abA"} << 1 << 1 << false << false;
    QTest::newRow("char $FF clears")
        << 0xFFD0 << 0xFF << QStringList{""} << 1 << 1 << false << false;
    QTest::newRow("char CR") << 0xFFD0 << 13 << QStringList{"ab", ""} << 1 << 1 << false << false;
    QTest::newRow("decimal 200") << 0xFFD1 << 200 << QStringList{"ab200"} << 1 << 1 << false
                                 << false;
    QTest::newRow("decimal 0") << 0xFFD1 << 0 << QStringList{"ab0"} << 1 << 1 << false << false;
    QTest::newRow("decimal 7") << 0xFFD1 << 7 << QStringList{"ab7"} << 1 << 1 << false << false;
    QTest::newRow("hex 10") << 0xFFD2 << 10 << QStringList{"ab0A"} << 1 << 1 << false << false;
    QTest::newRow("hex 0") << 0xFFD2 << 0 << QStringList{"ab00"} << 1 << 1 << false << false;
    QTest::newRow("hex $FF") << 0xFFD2 << 0xFF << QStringList{"abFF"} << 1 << 1 << false << false;
    QTest::newRow("mode 0") << 0xFFE2 << 0 << ab << 1 << 0 << false << false;
    QTest::newRow("mode 1") << 0xFFE2 << 1 << ab << 0 << 1 << false << false;
    QTest::newRow("mode 2") << 0xFFE2 << 2 << ab << 1 << 2 << false << false;
    QTest::newRow("mode 3 ignored") << 0xFFE2 << 3 << ab << 1 << 1 << false << false;
    QTest::newRow("mode $FF ignored") << 0xFFE2 << 0xFF << ab << 0 << 0 << false << false;
    QTest::newRow("caps 1") << 0xFFE3 << 1 << ab << 1 << 1 << false << true;
    QTest::newRow("caps $80") << 0xFFE3 << 0x80 << ab << 1 << 1 << false << true;
    QTest::newRow("caps 0") << 0xFFE3 << 0 << ab << 1 << 1 << true << false;
}

void TstGameMachine::writePorts() {
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(QStringList, lines);
    QFETCH(int, startMode);
    QFETCH(int, mode);
    QFETCH(bool, startCaps);
    QFETCH(bool, caps);

    F.Host->SetLines(QStringList{"ab"});
    F.Host->Konsole.SetMode(TKonsoleMode(startMode));
    F.Host->Konsole.SetEnforceCaps(startCaps);
    // LDA #value; STA address; LDA #$5A
    F.Program(0x0200, {0xA9, value, 0x8D, address & 0xFF, address >> 8, 0xA9, 0x5A});
    // Two steps run LDA and STA. PC $0205 then shows that the trapped store fell through to the
    // next instruction, and the third step proves that LDA #$5A still runs normally.
    F.Steps(2);

    QCOMPARE(F.Host->Lines(), lines);
    QCOMPARE(int(F.Host->Konsole.Mode()), mode);
    QCOMPARE(F.Host->Konsole.EnforceCaps(), caps);
    QCOMPARE(int(F.Mem()[address]), value); // the trap stores the byte too
    QCOMPARE(F.Regs().PC, uint16_t(0x0205));
    F.Steps(1);
    QCOMPARE(F.Regs().A, uint8_t(0x5A));
}

void TstGameMachine::keyPollReportsOneKeyOnce() {
    F.Mem()[KeyReady] = 0x5A;
    char key = 'k';
    const int refreshes = F.Host->Refreshes;
    // Hands over a key the way the terminal does: the machine marks a key as waiting and asks the
    // host for one refresh.
    F.Machine->KonsoleCharacter(key);
    QCOMPARE(F.Host->Refreshes, refreshes + 1);
    QVERIFY(F.Machine->KeyWaiting());

    // LDA $FFE0; STA $10; LDA $FFE0; STA $11; LDA $FFE1; STA $12
    F.Program(0x0200, {0xAD, 0xE0, 0xFF, 0x85, 0x10, 0xAD, 0xE0, 0xFF, 0x85, 0x11, 0xAD, 0xE1, 0xFF,
                       0x85, 0x12});
    // The first $FFE0 read reports $FF and the second reports $00, so the ready flag is used up by
    // being reported. Reading $FFE1 then yields the key and leaves KeyWaiting false. The flag
    // comes from machine state, not from the KeyReady byte in memory.
    F.Steps(6);
    QCOMPARE(F.Mem()[0x10], uint8_t(0xFF));
    QCOMPARE(F.Mem()[0x11], uint8_t(0x00));
    QCOMPARE(F.Mem()[0x12], uint8_t('k'));
    QCOMPARE(F.Mem()[KeyReady], uint8_t(0x5A)); // the poll leaves the stored byte alone
    QCOMPARE(F.Mem()[KeyIn], uint8_t('k'));
    QVERIFY(!F.Machine->KeyWaiting());
}

void TstGameMachine::typedKeyIsStored_data() {
    QTest::addColumn<char>("typed");
    QTest::addColumn<char>("stored");
    QTest::newRow("letter") << 'a' << 'a';
    // CR is the only translation tested. The handler rewrites the caller's key in place, so the
    // echoed character is LF too.
    QTest::newRow("CR becomes LF") << '\r' << '\n';
    QTest::newRow("LF") << '\n' << '\n';
    QTest::newRow("backspace") << '\b' << '\b';
}

void TstGameMachine::typedKeyIsStored() {
    QFETCH(char, typed);
    QFETCH(char, stored);
    // Echo and raw mode must store the key identically, so both are checked within one row.
    for (TKonsoleMode mode : {kmEcho, kmRaw}) {
        F.Host->Konsole.SetMode(mode);
        F.Mem()[KeyIn] = 0;
        char key = typed;
        F.Machine->KonsoleCharacter(key);
        QCOMPARE(key, stored); // the terminal echoes what the handler left
        QCOMPARE(F.Mem()[KeyIn], uint8_t(stored));
        QVERIFY(F.Machine->KeyWaiting());
    }
}

void TstGameMachine::pollingAsksTheHostForKeys() {
    // No key is handed over through KonsoleCharacter here. The $FFE0 poll itself must pull the
    // queued key from the host.
    F.Host->PendingKeys.enqueue('x');
    // poll: LDA $FFE0; BPL poll; LDA $FFE1; STA $10
    F.Program(0x0200, {0xAD, 0xE0, 0xFF, 0x10, 0xFB, 0xAD, 0xE1, 0xFF, 0x85, 0x10});
    // The four steps are LDA, BPL (not taken, because $FF sets N), LDA $FFE1 and STA. BPL's offset
    // $FB is -5, which leads from $0205 back to $0200. KeysWanted of 1 shows that the host was
    // asked exactly once.
    F.Steps(4);
    QCOMPARE(F.Mem()[0x10], uint8_t('x'));
    QCOMPARE(F.Host->KeysWanted, 1);
    QVERIFY(F.Host->PendingKeys.isEmpty());
}

void TstGameMachine::commandLineLandsInBuffer_data() {
    QTest::addColumn<int>("buffer");
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QByteArray>("expected");

    // The layout is the command, one space, the parameters, then a zero byte. The space is written
    // even when the parameters are empty, as in "RUN \0".
    QTest::newRow("RUN") << 0x0200 << "RUN"
                         << "" << QByteArray("RUN \0", 5);
    QTest::newRow("with parameters") << 0x0300 << "LOAD"
                                     << "GAME 2" << QByteArray("LOAD GAME 2\0", 12);
    // Only the bytes up to $FFFF are written.
    QTest::newRow("near $FFFF") << 0xFFFA << "ABCDEFGH"
                                << "" << QByteArray("ABCDEF");
    // From $FFFB the five bytes "ABC \0" end exactly at $FFFF.
    QTest::newRow("zero at $FFFF") << 0xFFFB << "ABC"
                                   << "" << QByteArray("ABC \0", 5);
}

void TstGameMachine::commandLineLandsInBuffer() {
    QFETCH(int, buffer);
    QFETCH(QString, cmd);
    QFETCH(QString, params);
    QFETCH(QByteArray, expected);

    F.Host->Konsole.SetMode(kmCommand);
    // The machine reads the destination address from the word at CommandBuffer.
    F.PokeWord(CommandBuffer, uint16_t(buffer));
    // The $EE fill makes any write past the expected bytes visible. qMin keeps the fill inside
    // 64K: from $FFFA it is six bytes.
    F.Poke(uint16_t(buffer), QByteArray(qMin(64, 0x10000 - buffer), char(0xEE)));
    // $0000-$0007 are filled as well, so a write that wrapped past $FFFF would show up there.
    F.Poke(0x0000, QByteArray(8, char(0xEE)));
    const int refreshes = F.Host->Refreshes;

    F.Machine->KonsoleCommand(cmd, params);

    QCOMPARE(F.Peek(uint16_t(buffer), int(expected.size())), expected);
    // When the expected bytes end at $FFFF, no following byte exists to check.
    if (buffer + expected.size() < 0x10000)
        QCOMPARE(F.Mem()[buffer + expected.size()], uint8_t(0xEE));
    QCOMPARE(F.Peek(0x0000, 8), QByteArray(8, char(0xEE))); // nothing wrapped around
    QVERIFY(F.Machine->KeyWaiting());
    QCOMPARE(F.Host->Refreshes, refreshes + 1);
}

void TstGameMachine::stroutPrintsAndContinuesAfterJsr() {
    // The zero byte ends the string, so "WORLD" must never be printed.
    F.Poke(0x3000, QByteArray("HELLO\0WORLD", 11));
    F.Host->SetLines(QStringList{">"});
    // LDA #$00; LDX #$30; JSR $FFD4; LDY #$42
    F.Program(0x0200, {0xA9, 0x00, 0xA2, 0x30, 0x20, 0xD4, 0xFF, 0xA0, 0x42});
    // After the JSR, PC is already $0207 and S is back at $F0, so the trap prints and performs the
    // return itself. The text is appended to the existing ">" line.
    F.Steps(3);
    QCOMPARE(F.Host->Lines(), QStringList{">HELLO"});
    QCOMPARE(F.Regs().PC, uint16_t(0x0207));
    QCOMPARE(F.Regs().S, uint8_t(0xF0));
    F.Steps(1);
    QCOMPARE(F.Regs().Y, uint8_t(0x42));
}

void TstGameMachine::brkHaltsTheCore_data() {
    // The status text after a halt depends only on whether the host reports a running scenario.
    QTest::addColumn<bool>("scenario");
    QTest::addColumn<QString>("status");
    QTest::newRow("no scenario") << false << "CPU Stopped.";
    QTest::newRow("scenario active") << true << "Scenario running...";
}

void TstGameMachine::brkHaltsTheCore() {
    QFETCH(bool, scenario);
    QFETCH(QString, status);

    F.Host->Scenario = scenario;
    // Pointing the IRQ vector at Halt sends BRK straight into the halt trap.
    F.Cpu().SetVectorIRQ(Halt);
    // NOP; BRK; padding
    F.Program(0x0200, {0xEA, 0x00, 0xEA, 0xEA});
    F.Steps(1);
    QCOMPARE(F.Regs().S, uint8_t(0xF0));
    // The second step executes BRK. The halt must stop the core, disable binding slot 0 and stop
    // the clock.
    F.Steps(1);

    QVERIFY(!F.Cpu().Running());
    QVERIFY(!F.Cpu().Binding()->Enabled(0));
    QVERIFY(!F.Machine->Clock().Running());
    QCOMPARE(F.Regs().S, uint8_t(0xF0)); // the three bytes BRK pushed are gone
    QCOMPARE(F.Host->Status, status);

    const uint16_t pc = F.Regs().PC;
    F.Steps(3); // a stopped core does not move
    QCOMPARE(F.Regs().PC, pc);
}

// JSR $FFF0 enters the halt trap directly. The JSR takes S from $F0 to $EE, and the halt leaves it
// at $F1, three above $EE. This matches the three bytes dropped after BRK.
void TstGameMachine::jsrHaltContinuesAfterJsr() {
    // JSR $FFF0; NOP
    F.Program(0x0200, {0x20, 0xF0, 0xFF, 0xEA});
    F.Steps(1);
    QVERIFY(!F.Cpu().Running());
    QVERIFY(!F.Machine->Clock().Running());
    QCOMPARE(F.Regs().PC, uint16_t(0x0203));
    QCOMPARE(F.Regs().S, uint8_t(0xF1)); // one byte more than the JSR pushed
    QCOMPARE(F.Host->Status, QString("CPU Stopped."));
}

void TstGameMachine::irqEndsProgramThroughHalt_data() {
    QTest::addColumn<bool>("interruptsEnabled");
    QTest::newRow("accepted") << true;
    QTest::newRow("masked") << false;
}

void TstGameMachine::irqEndsProgramThroughHalt() {
    QFETCH(bool, interruptsEnabled);

    F.Cpu().SetVectorIRQ(Halt);
    F.Program(0x0200, {0xEA, 0xEA});
    // Bit $04 of P is the 6502 interrupt-disable flag. With $20 the IRQ is accepted and halts the
    // core. With $24 it is masked, so the core keeps running, no status is set, and PC stays at
    // $0200.
    F.Regs().P = interruptsEnabled ? 0x20 : 0x24;
    F.Cpu().IRQ();

    QCOMPARE(F.Cpu().Running(), !interruptsEnabled);
    QCOMPARE(F.Machine->Clock().Running(), !interruptsEnabled);
    QCOMPARE(F.Regs().S, uint8_t(0xF0));
    QCOMPARE(F.Host->Status, interruptsEnabled ? QString("CPU Stopped.") : QString());
    if (!interruptsEnabled) QCOMPARE(F.Regs().PC, uint16_t(0x0200));
}

void TstGameMachine::parseNumber_data() {
    // The JSR $FFF1 call with Y=$30 parses the zero-terminated text whose address is in A (low)
    // and X (high). It returns the 16-bit result as A low and X high, so "1234" = $04D2 gives A
    // $D2, X $04.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("x");

    // A and X start as $80 and $03 (the text's address).
    QTest::newRow("decimal") << QByteArray("1234") << 0x30 << true << 0xD2 << 0x04;
    QTest::newRow("dollar hex") << QByteArray("$1234") << 0x30 << true << 0x34 << 0x12;
    QTest::newRow("0x hex") << QByteArray("0xBEEF") << 0x30 << true << 0xEF << 0xBE;
    QTest::newRow("minus one") << QByteArray("-1") << 0x30 << true << 0xFF << 0xFF;
    QTest::newRow("zero") << QByteArray("0") << 0x30 << true << 0x00 << 0x00;
    // 65537 is $10001, and only its low 16 bits survive: A $01, X $00.
    QTest::newRow("beyond 16 bits") << QByteArray("65537") << 0x30 << true << 0x01 << 0x00;
    QTest::newRow("letters") << QByteArray("abc") << 0x30 << false << 0x80 << 0x03;
    QTest::newRow("empty") << QByteArray("") << 0x30 << false << 0x80 << 0x03;
    QTest::newRow("trailing letter") << QByteArray("12a") << 0x30 << false << 0x80 << 0x03;
    // A different Y leaves A and X untouched and reports no error, so the valid column is true.
    QTest::newRow("other Y does nothing") << QByteArray("1234") << 0x31 << true << 0x80 << 0x03;
}

void TstGameMachine::parseNumber() {
    QFETCH(QByteArray, text);
    QFETCH(int, y);
    QFETCH(bool, valid);
    QFETCH(int, a);
    QFETCH(int, x);

    F.Poke(0x0380, text + '\0');
    // LDA #$80; LDX #$03; LDY #y; SEC; JSR $FFF1; LDY #$42
    F.Program(0x0200, {0xA9, 0x80, 0xA2, 0x03, 0xA0, y, 0x38, 0x20, 0xF1, 0xFF, 0xA0, 0x42});
    // These four steps run LDA, LDX, LDY and SEC. P is sampled here so that the JSR can be shown
    // to leave every flag, carry included, as it found it.
    F.Steps(4);
    const uint8_t flags = F.Regs().P;
    F.Steps(1);

    QCOMPARE(F.Regs().A, uint8_t(a));
    QCOMPARE(F.Regs().X, uint8_t(x));
    QCOMPARE(F.Regs().P, flags);
    // PC $020A is the instruction after the JSR, so the call trap returns like an RTS whether or
    // not parsing succeeded.
    QCOMPARE(F.Regs().PC, uint16_t(0x020A));
    QCOMPARE(F.Regs().S, uint8_t(0xF0));
    if (valid)
        QCOMPARE(F.Host->Errors, QStringList());
    else
        QCOMPARE(
            F.Host->Errors,
            QStringList{
                QString("\"%1\" is not a valid integer value.").arg(QString::fromLatin1(text))});
    QVERIFY(F.Cpu().Running());
    F.Steps(1);
    QCOMPARE(F.Regs().Y, uint8_t(0x42));
}

void TstGameMachine::unknownCallTrapContinuesAtIrqVector() {
    // A call trap registered at $4000 with no handler behind it. The machine pops the return
    // address and continues at the IRQ vector, where a NOP is placed.
    F.Cpu().SetCallback(ckCall, 0x4000);
    F.Cpu().SetVectorIRQ(0x1234);
    F.Mem()[0x1234] = 0xEA;
    // JSR $4000
    F.Program(0x0200, {0x20, 0x00, 0x40});
    F.Steps(1);
    QCOMPARE(F.Regs().PC, uint16_t(0x1234));
    QCOMPARE(F.Regs().S, uint8_t(0xF0)); // the return address stays popped
    QVERIFY(F.Cpu().Running());
}

void TstGameMachine::gameApiShowMemory() {
    // Code $10 reads the word at MonitorAddress and asks the host to show memory from there,
    // refreshing once.
    F.PokeWord(ScenarioMap::MonitorAddress, 0x1234);
    const int refreshes = F.Host->Refreshes;
    F.Machine->GameAPICall(0x10);
    QCOMPARE(F.Host->View, uint16_t(0x1234));
    QCOMPARE(F.Host->Refreshes, refreshes + 1);
}

void TstGameMachine::gameApiSetMemcard() {
    F.Machine->Memcard().SetActive(true); // the default card, open
    QVERIFY(QFile::exists("Cards/CFFA1.kmc"));
    // Only the file name is kept from the path, and it is placed under Cards/, so
    // "C:\Games\Sub\Quest.kmc" becomes "Cards/Quest.kmc". The card stays active and the new file
    // exists.
    F.Poke(0xF100, QByteArray("C:\\Games\\Sub\\Quest.kmc\0", 23));
    F.PokeWord(ScenarioMap::ArgPointer, 0xF100);

    F.Machine->GameAPICall(0x80);

    QCOMPARE(F.Machine->Memcard().Filename(), QString("Cards/Quest.kmc"));
    QCOMPARE(F.Host->CardName, QString("Cards/Quest.kmc"));
    QVERIFY(F.Machine->Memcard().Active());
    QVERIFY(QFile::exists("Cards/Quest.kmc"));
}

void TstGameMachine::gameApiRunningFlag() {
    // Code $A0 starts the core and enables binding slot 0, and $A1 reverses both.
    F.Machine->GameAPICall(0xA0);
    QVERIFY(F.Cpu().Running());
    QVERIFY(F.Cpu().Binding()->Enabled(0));
    F.Machine->GameAPICall(0xA1);
    QVERIFY(!F.Cpu().Running());
    QVERIFY(!F.Cpu().Binding()->Enabled(0));
}

void TstGameMachine::gameApiScenarioWait() {
    // Code $A2 asks the host for one scenario wait and sets the waiting status.
    F.Machine->GameAPICall(0xA2);
    QCOMPARE(F.Host->ScenarioWaits, 1);
    QCOMPARE(F.Host->Status, QString("Scenario Waiting..."));
}

void TstGameMachine::gameApiDevicesInstallOnce() {
    F.Machine->Memcard().SetFilename("Cards/api.kmc");
    // Code $D0 installs the CFFA1 device, activates the memcard and leaves the bytes $CF $FA at
    // $AFDC.
    F.Machine->GameAPICall(0xD0);
    QVERIFY(F.Machine->CFFA1Installed());
    QVERIFY(F.Machine->Memcard().Active());
    QCOMPARE(F.Peek(0xAFDC, 2), Bytes({0xCF, 0xFA}));
    // A second click on the disabled item does nothing.
    F.Mem()[0xAFDC] = 0;
    F.Machine->GameAPICall(0xD0);
    QCOMPARE(F.Mem()[0xAFDC], uint8_t(0));

    // Code $D1 enables the segment display. The host shows it once even when $D1 arrives twice.
    F.Machine->GameAPICall(0xD1);
    QVERIFY(F.Machine->SegDisplayEnabled());
    QCOMPARE(F.Host->SegmentShown, 1);
    F.Machine->GameAPICall(0xD1);
    QCOMPARE(F.Host->SegmentShown, 1);
    // An empty ScenarioLines shows that neither repeated code was logged as an invalid call.
    QVERIFY(F.Host->ScenarioLines.isEmpty());
}

void TstGameMachine::gameApiInvalidCode_data() {
    // These codes fall outside the API: below $10, between listed codes, and at the top of the
    // byte range.
    QTest::addColumn<int>("code");
    QTest::newRow("0") << 0;
    QTest::newRow("17") << 17;
    QTest::newRow("$A3") << 0xA3;
    QTest::newRow("255") << 255;
}

void TstGameMachine::gameApiInvalidCode() {
    QFETCH(int, code);
    const QStringList lines = F.Host->Lines();
    // An invalid code is reported only on the scenario output. The console lines stay as they
    // were, and the core stays stopped.
    F.Machine->GameAPICall(uint8_t(code));
    QCOMPARE(F.Host->ScenarioLines, QStringList{QString("Invalid GameAPI Call: %1").arg(code)});
    QCOMPARE(F.Host->Lines(), lines);
    QVERIFY(!F.Cpu().Running());
}

void TstGameMachine::initMachineResetsTheGame() {
    // The machine's core is the game core slot; the scenario slot is the runner's.
    QCOMPARE(F.Machine->MOS6502().Core(), quint8(csGame));
    QVERIFY(!F.Machine->MOS6502().Binding()->Occupied(csScenario));
    // Everything changed from here to TerminalMode is state that InitMachine must undo.
    F.Machine->Memcard().SetFilename("Cards/other.kmc");
    F.Machine->EnableCFFA1();
    QVERIFY(F.Machine->Memcard().Active());
    char key = 'q';
    F.Machine->KonsoleCharacter(key);
    F.Host->SetLines(QStringList{"old", "text"});
    F.Host->Konsole.SetMode(kmCommand);
    F.Host->Konsole.SetEnforceCaps(true);
    F.Host->CardName = "Cards/other.kmc";
    F.Mem()[TerminalMode] = 0;

    // InitMachine must clear the console and set raw mode with caps off. It sets TerminalMode to 2
    // and returns the memcard to the inactive default. It also clears the waiting key, stops the
    // clock and uninstalls CFFA1.
    F.Machine->InitMachine();

    QCOMPARE(F.Host->Konsole.Text(), QString());
    QCOMPARE(F.Host->Konsole.Mode(), kmRaw);
    QVERIFY(!F.Host->Konsole.EnforceCaps());
    QCOMPARE(F.Mem()[TerminalMode], uint8_t(2));
    QCOMPARE(F.Machine->Memcard().Filename(), QString("Cards/CFFA1.kmc"));
    QVERIFY(!F.Machine->Memcard().Active());
    QCOMPARE(F.Host->CardName, QString("Cards/CFFA1.kmc"));
    QVERIFY(!F.Machine->KeyWaiting());
    QVERIFY(!F.Machine->Clock().Running());
    QVERIFY(!F.Machine->CFFA1Installed());
    QVERIFY(QFile::exists("Cards/other.kmc")); // written back on deactivation

    // The traps work after a second InitMachine, the device's call traps
    // included: an unknown device command still sets carry.
    F.Mem()[KeyReady] = 0x77;
    F.Mem()[0x9100] = 0x30;
    // CLC; LDA $FFE0; JSR $9012; LDA #$41; STA $FFD0
    F.Program(0x0200, {0x18, 0xAD, 0xE0, 0xFF, 0x20, 0x12, 0x90, 0xA9, 0x41, 0x8D, 0xD0, 0xFF});
    // $FFE0 reads 0 even though KeyReady holds $77, so the port is still trapped after
    // re-initialization.
    F.Steps(2);
    QCOMPARE(F.Regs().A, uint8_t(0)); // not the stored $77
    // JSR $9012 returns straight to $0207. It sets carry even though CLC cleared it, for the
    // command byte $30 placed at $9100.
    F.Steps(1);
    QCOMPARE(F.Regs().PC, uint16_t(0x0207));
    QVERIFY(F.Regs().P & flagC);
    // The output port also still works, printing "A" onto the console that InitMachine cleared.
    F.Steps(2);
    QCOMPARE(F.Host->Lines(), QStringList{"A"});
}

void TstGameMachine::segmentDigitsAfterEnabling() {
    // LDA #7; STA $FFDB
    F.Program(0x0200, {0xA9, 0x07, 0x8D, 0xDB, 0xFF});
    // Before EnableSegDisplay, $FFDB is ordinary memory, so the store only changes the byte.
    F.Steps(2);
    QVERIFY(F.Host->Digits.isEmpty()); // no display yet: plain memory
    QCOMPARE(F.Mem()[0xFFDB], uint8_t(7));

    F.Machine->EnableSegDisplay();
    QVERIFY(F.Machine->SegDisplayEnabled());
    QCOMPARE(F.Host->SegmentShown, 1);
    // LDA #1; STA $FFDA; LDA #7; STA $FFDB; LDA #$42; STA $FFDC; LDA #$FF; STA $FFDD
    F.Program(0x0200, {0xA9, 0x01, 0x8D, 0xDA, 0xFF, 0xA9, 0x07, 0x8D, 0xDB, 0xFF,
                       0xA9, 0x42, 0x8D, 0xDC, 0xFF, 0xA9, 0xFF, 0x8D, 0xDD, 0xFF});
    // Once enabled, stores to $FFDA-$FFDD reach the host as digits 1 to 4 and are also kept in
    // memory.
    F.Steps(8);
    const QMap<int, uint8_t> expected{{1, 1}, {2, 7}, {3, 0x42}, {4, 0xFF}};
    QCOMPARE(F.Host->Digits, expected);
    QCOMPARE(F.Peek(0xFFDA, 4), Bytes({1, 7, 0x42, 0xFF}));
}

QTEST_GUILESS_MAIN(TstGameMachine)
#include "tst_gamemachine.moc"
