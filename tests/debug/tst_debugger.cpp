// The debugger model on the game machine: breakpoints in every way the
// clock runs the cores, conditions and hit counts, watchpoints, the step
// commands, and exact rewinding of a BASIC session.
#include "Debugger.h"
#include "MachineDebugDevices.h"
#include "MachineFixture.h"
#include "Resources.h"
#include "SaveState.h"
#include "StepRecorder.h"

#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

using namespace machinetest;

namespace {

// LDX #0; loop: INX; STX $3000; CPX #$40; BNE loop; JMP *
const QByteArray CountingLoop =
    Bytes({0xA2, 0x00, 0xE8, 0x8E, 0x00, 0x30, 0xE0, 0x40, 0xD0, 0xF8, 0x4C, 0x0A, 0x20});
constexpr uint16_t LoopStore = 0x2003; // the STX

// A recursive routine: main calls it with A=3; each level subtracts one and
// calls itself from $2015 until A is 0.
//   $2000 LDA #3; JSR $2010; STA $3000; JMP $2008
//   $2010 BEQ $2018; SEC; SBC #1; JSR $2010; RTS ($2018)
const QByteArray Recursion =
    Bytes({0xA9, 0x03, 0x20, 0x10, 0x20, 0x8D, 0x00, 0x30, 0x4C, 0x08, 0x20, 0xEA, 0xEA,
           0xEA, 0xEA, 0xEA, 0xF0, 0x06, 0x38, 0xE9, 0x01, 0x20, 0x10, 0x20, 0x60});

// The whole machine as the debugger must put it back.
struct MachineState {
    QByteArray Memory;
    TCPURegisters Registers{};
    uint64_t Cycles = 0;
    uint64_t Instructions = 0;
    bool KeyWaiting = false;

    bool operator==(const MachineState &O) const {
        const TCPURegisters &a = Registers, &b = O.Registers;
        return Memory == O.Memory && a.A == b.A && a.X == b.X && a.Y == b.Y && a.P == b.P &&
               a.S == b.S && a.PC == b.PC && Cycles == O.Cycles && Instructions == O.Instructions &&
               KeyWaiting == O.KeyWaiting;
    }
};

// Where two states differ first, for a failure message.
QString Difference(const MachineState &A, const MachineState &B) {
    for (int i = 0; i < A.Memory.size(); ++i)
        if (A.Memory[i] != B.Memory[i])
            return QStringLiteral("memory $%1: %2 / %3")
                .arg(i, 4, 16, QLatin1Char('0'))
                .arg(uint8_t(A.Memory[i]), 2, 16)
                .arg(uint8_t(B.Memory[i]), 2, 16);
    return QStringLiteral("PC %1/%2 A %3/%4 S %5/%6 cycles %7/%8 instructions %9/%10")
        .arg(A.Registers.PC, 0, 16)
        .arg(B.Registers.PC, 0, 16)
        .arg(A.Registers.A)
        .arg(B.Registers.A)
        .arg(A.Registers.S)
        .arg(B.Registers.S)
        .arg(A.Cycles)
        .arg(B.Cycles)
        .arg(A.Instructions)
        .arg(B.Instructions);
}

} // namespace

class TestDebugger : public QObject {
    Q_OBJECT
    MachineFixture F;
    std::unique_ptr<TGameDebugDevices> Devices;
    std::unique_ptr<TDebugger> D;
    std::unique_ptr<T6502> Scenario;

    TMachineClock &Clock() const { return F.Machine->Clock(); }
    TM6502 &Binding() const { return *F.Cpu().Binding(); }

    MachineState State() const {
        MachineState s;
        s.Memory = F.Peek(0, 0x10000);
        s.Registers = F.Regs();
        s.Cycles = Binding().CycleCount(csGame);
        s.Instructions = Binding().InstructionCount(csGame);
        s.KeyWaiting = F.Machine->KeyWaiting();
        return s;
    }

    // Places code at $2000 with S = $F0, ready to run.
    void Load(const QByteArray &Code) {
        F.Poke(0x2000, Code);
        F.Regs().PC = 0x2000;
        F.Regs().S = 0xF0;
    }

    // Frames of the unpaced clock until the game core stops (or Max frames).
    void Frames(int Max = 200) {
        for (int i = 0; i < Max && (Clock().Running() || Clock().ScenarioDrive() != sdOff); ++i) {
            Clock().Frame();
            if (!Clock().Running() && Clock().StopReason() != srNone) break;
        }
    }

    // A scenario core that loops beside the game core.
    void StartScenario(TScenarioDrive Drive) {
        Scenario = std::make_unique<T6502>(Binding(), csScenario);
        F.Poke(0xF000, Bytes({0xC8, 0x4C, 0x00, 0xF0})); // INY; JMP $F000
        Scenario->Registers()->PC = 0xF000;
        Clock().SetScenarioCore(Scenario.get());
        Clock().DriveScenario(Drive, Drive == sdTimer ? 5 : 0);
        Scenario->SetRunning(true);
    }

private slots:
    void init() {
        F.SetUp();
        F.Machine->SetBasicImage(Resource(QStringLiteral("BASIC")));
        Clock().SetPaced(false);
        Devices = std::make_unique<TGameDebugDevices>(*F.Machine);
        D = std::make_unique<TDebugger>(Clock());
        D->SetDevices(csGame, Devices.get());
    }
    void cleanup() {
        D.reset();
        Devices.reset();
        if (Scenario) {
            Clock().SetScenarioCore(nullptr);
            Scenario.reset();
        }
        F.TearDown();
    }

    // A breakpoint stops the game core before its instruction, a watchpoint
    // right after the access, in every way the clock runs the core; the run
    // state is the clock's.
    void stopsInEveryRunMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("watch");
        const char *modes[] = {"timed speed",
                               "real time",
                               "scenario core running freely beside it",
                               "scenario ticks driving it",
                               "headless",
                               "history on"};
        for (int m = 0; m < 6; ++m)
            for (bool watch : {false, true})
                QTest::addRow("%s, %s", modes[m], watch ? "watchpoint" : "breakpoint")
                    << m << watch;
    }
    void stopsInEveryRunMode() {
        QFETCH(int, mode);
        QFETCH(bool, watch);
        Load(CountingLoop);
        if (watch)
            D->AddWatchpoint(csGame, 0x3000, 0x3000, wkWrite);
        else
            QVERIFY(D->AddBreakpoint(csGame, LoopStore, QStringLiteral("X=5")) > 0);
        Clock().SetSpeed(mode == 0 ? spUltra : spRealtime);
        if (mode == 2) StartScenario(sdLoop);
        if (mode == 3) StartScenario(sdTimer);
        if (mode == 5) D->SetHistoryOn(true);
        QSignalSpy stopped(D.get(), &TDebugger::Stopped);
        Clock().SetRunning(true);
        if (mode == 4)
            Clock().RunHeadless(1'000'000);
        else
            Frames(mode == 0 || mode == 3 ? 100 : 20);
        QVERIFY(!Clock().Running());
        QCOMPARE(stopped.count(), 1);
        if (watch) {
            QCOMPARE(Clock().StopReason(), srWatchpoint);
            QCOMPARE(F.Regs().PC, uint16_t(0x2006)); // right after the first STX
            QCOMPARE(F.Mem()[0x3000], uint8_t(1));
            QCOMPARE(D->StopInfo().Text, QStringLiteral("Watchpoint $3000 (write): STX $3000 at "
                                                        "$2003 wrote $01 to $3000"));
            if (mode == 5) QCOMPARE(D->History().Last().Address, LoopStore);
        } else {
            QCOMPARE(Clock().StopReason(), srBreakpoint);
            QCOMPARE(F.Regs().PC, LoopStore);
            QCOMPARE(F.Regs().X, uint8_t(5));
            QCOMPARE(F.Mem()[0x3000], uint8_t(4)); // the STX of 5 has not run
            QCOMPARE(D->StopInfo().Text, QStringLiteral("Breakpoint at $2003 when X=5"));
            if (mode == 5) QCOMPARE(D->History().Last().Address, uint16_t(0x2002));
        }
        QCOMPARE(D->StopInfo().Reason, Clock().StopReason());

        // Play goes on from there; without them the loop runs out.
        D->RemoveBreakpoint(D->Breakpoints().isEmpty() ? 0 : D->Breakpoints().first().Id);
        if (!D->Watchpoints().isEmpty()) D->RemoveWatchpoint(D->Watchpoints().first().Id);
        Clock().SetRunning(true);
        if (mode == 4)
            Clock().RunHeadless(1'000'000, true);
        else
            Frames(mode == 0 || mode == 3 ? 300 : 2);
        QCOMPARE(F.Mem()[0x3000], uint8_t(0x40));
    }

    // What the recorder takes for the bytes a step changed is exactly what
    // changed, for every opcode, and undoing the step restores everything;
    // the data access it names is the one watchpoints see.
    void recorderSeesEveryWrite() {
        TStepRecorder recorder;
        TM6502 &b = Binding();
        QList<QPair<int, uint16_t>> watched; // what the watches heard of in one step
        b.SetWatchHandler([&watched](uint8_t, int Kind, uint16_t Address, uint8_t) {
            watched.append({Kind, Address});
        });
        for (int a = 0; a < 0x10000; ++a)
            b.SetWatch(csGame, uint16_t(a), true, true);
        uint32_t seed = 12345;
        const auto random = [&] {
            seed = seed * 1103515245u + 12345u;
            return uint8_t(seed >> 16);
        };
        std::vector<uint8_t> pool(0x20000);
        for (uint8_t &v : pool)
            v = random();
        for (int op = 0; op < 256; ++op) {
            for (int round = 0; round < 16; ++round) {
                std::memcpy(F.Mem(), pool.data() + (random() | random() << 8), 0x10000);
                TCPURegisters &r = F.Regs();
                r = {random(),
                     random(),
                     random(),
                     random(),
                     random(),
                     0,
                     uint16_t(round < 4 ? 0x01F0 + round : random() | random() << 8)};
                F.Mem()[r.PC] = uint8_t(op);
                const MachineState before = State();
                TExecutedInstruction step;
                watched.clear();
                recorder.Begin(b, csGame, TCoreEvent::Instruction, step);
                b.StepCore(csGame);
                recorder.End(b, int(b.CycleCount(csGame) - before.Cycles));
                const MachineState after = State();
                QList<QPair<int, uint16_t>> named;
                if (step.DataAccess & daRead) named.append({ckRead, step.DataAddress});
                if (step.DataAccess & daWrite) named.append({ckWrite, step.DataAddress});
                QVERIFY2(watched == named,
                         qPrintable(QStringLiteral("opcode $%1: the watches heard of %2 accesses, "
                                                   "the record names %3")
                                        .arg(op, 2, 16, QLatin1Char('0'))
                                        .arg(watched.size())
                                        .arg(named.size())));
                int changed = 0;
                for (int a = 0; a < 0x10000; ++a) {
                    if (before.Memory[a] == after.Memory[a]) continue;
                    ++changed;
                    const TMemoryChange *c = step.ChangeAt(uint16_t(a));
                    QVERIFY2(c && c->Old == uint8_t(before.Memory[a]) &&
                                 c->New == uint8_t(after.Memory[a]),
                             qPrintable(QStringLiteral("opcode $%1: $%2 changed unseen")
                                            .arg(op, 2, 16, QLatin1Char('0'))
                                            .arg(a, 4, 16, QLatin1Char('0'))));
                }
                QCOMPARE(int(step.Changes.size()), changed);
                UndoStep(step, b, nullptr);
                QVERIFY2(State() == before, qPrintable(Difference(State(), before)));
            }
        }
        b.ClearWatches(csGame);
    }

    // A store of the value already there is a write: going forward, Run
    // Back and replaying after it stop at every one of them alike.
    void unchangedStoresAreWrites() {
        // $2000 LDA #$12; LDX #$34; STA $0304; STX $0305; NOP; STA $0304; JMP *
        Load(Bytes({0xA9, 0x12, 0xA2, 0x34, 0x8D, 0x04, 0x03, 0x8E, 0x05, 0x03, 0xEA, 0x8D, 0x04,
                    0x03, 0x4C, 0x0E, 0x20}));
        F.Mem()[0x0304] = 0x12;
        F.Mem()[0x0305] = 0x34;
        D->SetHistoryOn(true);
        D->AddBreakpoint(csGame, 0x2002);
        D->AddWatchpoint(csGame, 0x0304, 0x0305, wkWrite);
        Clock().SetSpeed(spRealtime);
        Clock().SetRunning(true);
        Frames();
        QCOMPARE(F.Regs().PC, uint16_t(0x2002));
        const QList<uint16_t> stores{0x2004, 0x2007, 0x200B}; // each followed by a stop
        const QList<uint16_t> after{0x2007, 0x200A, 0x200E};
        for (uint16_t pc : after) {
            D->Continue();
            Frames();
            QCOMPARE(D->StopInfo().Reason, srWatchpoint);
            QCOMPARE(F.Regs().PC, pc);
        }
        for (qsizetype i = stores.size() - 1; i >= 0; --i) {
            D->RunBack();
            QCOMPARE(F.Regs().PC, stores[i]);
            QCOMPARE(D->StopInfo().Text,
                     QStringLiteral("Back before the write to watchpoint $0304-$0305 at ") +
                         HexWord(stores[i]));
        }
        D->RunBack();
        QCOMPARE(D->StopInfo().Reason, srBreakpoint);
        QCOMPARE(F.Regs().PC, uint16_t(0x2002));
        for (qsizetype i = 0; i < stores.size(); ++i) {
            D->Continue(); // replayed from the history
            QCOMPARE(D->StopInfo().Reason, srWatchpoint);
            QCOMPARE(F.Regs().PC, after[i]);
            QCOMPARE(D->StopInfo().Address, stores[i]);
        }
        QVERIFY(!D->Rewound());
    }

    // Conditions on registers, flags and memory, and hit counts.
    void conditionsAndHitCounts_data() {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("hitCount");
        QTest::addColumn<int>("x"); // X when it stops, -1: never
        QTest::newRow("every time") << QString() << 1 << 1;
        QTest::newRow("third hit") << QString() << 3 << 3;
        QTest::newRow("X>=10") << QStringLiteral("X>=10") << 1 << 10;
        QTest::newRow("hex and hits") << QStringLiteral("x > $10") << 2 << 0x12;
        QTest::newRow("memory") << QStringLiteral("($3000)=7") << 1 << 8;
        QTest::newRow("flag") << QStringLiteral("Z=1") << 1 << -1; // INX of a non-zero X
        QTest::newRow("or, and") << QStringLiteral("X=3 && A=1 || X == 0x21") << 1 << 0x21;
        QTest::newRow("and binds tighter") << QStringLiteral("X=2 or X>5 and X<3") << 1 << 2;
        QTest::newRow("not equal, PC") << QStringLiteral("X<>1 and PC=$2003") << 1 << 2;
        QTest::newRow("never") << QStringLiteral("X=$41") << 1 << -1;
    }
    void conditionsAndHitCounts() {
        QFETCH(QString, condition);
        QFETCH(int, hitCount);
        QFETCH(int, x);
        Load(CountingLoop);
        const int id = D->AddBreakpoint(csGame, LoopStore, condition, hitCount);
        QVERIFY(id > 0);
        Clock().SetRunning(true);
        Clock().RunHeadless(10'000);
        if (x < 0) {
            QCOMPARE(F.Regs().PC, uint16_t(0x200A)); // the loop ended
            return;
        }
        QCOMPARE(Clock().StopReason(), srBreakpoint);
        QCOMPARE(F.Regs().X, uint8_t(x));
        QCOMPARE(D->Breakpoints().first().Hits, hitCount);
    }

    void conditionErrors_data() {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("error");
        QTest::newRow("no operator")
            << QStringLiteral("A") << QStringLiteral("expected a comparison at the end");
        QTest::newRow("unknown name")
            << QStringLiteral("Q=1")
            << QStringLiteral("\"Q\" is not a register, flag or number from 0 to 65535");
        QTest::newRow("open memory")
            << QStringLiteral("($1000=1") << QStringLiteral("a memory address ends with \")\"");
        QTest::newRow("too big")
            << QStringLiteral("A=$10000")
            << QStringLiteral("\"$10000\" is not a register, flag or number from 0 to 65535");
        QTest::newRow("left over") << QStringLiteral("A=1 B") << QStringLiteral("unexpected \"B\"");
    }
    void conditionErrors() {
        QFETCH(QString, condition);
        QFETCH(QString, error);
        QString message;
        QCOMPARE(D->AddBreakpoint(csGame, 0x2000, condition, 1, &message), 0);
        QCOMPARE(message, error);
        QVERIFY(D->Breakpoints().isEmpty());
    }

    // A watchpoint on the console port stops right after the store that
    // prints a character, and tells the instruction and the value.
    void watchpointCatchesPrintedCharacter() {
        // LDX #0; loop: LDA text,X; BEQ end; STA $FFD0; INX; BNE loop; end: JMP end; text: "HI"
        Load(Bytes({0xA2, 0x00, 0xBD, 0x10, 0x20, 0xF0, 0x06, 0x8D, 0xD0, 0xFF, 0xE8, 0xD0, 0xF5,
                    0x4C, 0x0D, 0x20, 'H', 'I', 0}));
        D->AddWatchpoint(csGame, 0xFFD0, 0xFFD0, wkWrite);
        Clock().SetSpeed(spRealtime);
        Clock().SetRunning(true);
        Frames();
        QCOMPARE(Clock().StopReason(), srWatchpoint);
        QCOMPARE(F.Regs().PC, uint16_t(0x200A)); // right after the STA
        QCOMPARE(F.Host->Konsole.Text(), QStringLiteral("H"));
        QCOMPARE(D->StopInfo().Address, uint16_t(0x2007));
        QCOMPARE(D->StopInfo().Text,
                 QStringLiteral("Watchpoint $FFD0 (write): STA $FFD0 at $2007 wrote $48 to $FFD0"));
        D->Continue();
        Frames();
        QCOMPARE(F.Host->Konsole.Text(), QStringLiteral("HI"));
        QCOMPARE(D->StopInfo().Reason, srWatchpoint);
        // A read watch on the text; a read-modify-write reports both accesses.
        D->RemoveWatchpoint(D->Watchpoints().first().Id);
        D->AddWatchpoint(csGame, 0x3000, 0x300F, wkReadWrite);
        Load(Bytes({0xA2, 0x05, 0xFE, 0x00, 0x30, 0x4C, 0x05, 0x20})); // LDX #5; INC $3000,X
        F.Mem()[0x3005] = 0x41;
        D->Continue();
        Frames();
        QCOMPARE(F.Regs().PC, uint16_t(0x2005));
        QCOMPARE(D->StopInfo().Text, QStringLiteral("Watchpoint $3000-$300F (read/write): INC "
                                                    "$3000,X at $2002 read $41 from $3005, "
                                                    "wrote $42 to $3005"));
    }

    // Step over a JSR whose routine recurses through that very JSR; step out
    // of a routine that recurses; run to cursor.
    void stepOverStepOutRunToCursor() {
        Load(Recursion);
        D->SetHistoryOn(true);
        D->RunToCursor(0x2015);
        Frames();
        QCOMPARE(Clock().StopReason(), srStep);
        QCOMPARE(F.Regs().PC, uint16_t(0x2015));
        QCOMPARE(F.Regs().A, uint8_t(2));
        const uint8_t level = F.Regs().S;
        D->StepOver();
        Frames();
        QCOMPARE(F.Regs().PC, uint16_t(0x2018));
        QCOMPARE(F.Regs().S, level); // back on its own level, the deeper returns passed
        QCOMPARE(F.Regs().A, uint8_t(0));
        QCOMPARE(D->StopInfo().Text, QStringLiteral("Stepped over the JSR at $2015 to $2018"));

        // Again from the start, out of the outer call.
        Load(Recursion);
        D->RunToCursor(0x2012);
        Frames();
        QCOMPARE(F.Regs().A, uint8_t(3));
        D->StepOut();
        Frames();
        QCOMPARE(F.Regs().PC, uint16_t(0x2005));
        QCOMPARE(F.Regs().S, uint8_t(0xF0));
        QCOMPARE(D->StopInfo().Text, QStringLiteral("Stepped out to $2005"));

        // Step over something else than a JSR is one step; a breakpoint inside
        // the routine stops a step over.
        D->StepOver();
        QCOMPARE(F.Regs().PC, uint16_t(0x2008));
        Load(Recursion);
        D->StepInto();
        QCOMPARE(D->Explanation(), QStringLiteral("LDA #$03: A=$03, Z=0, N=0, 2 cycles"));
        D->AddBreakpoint(csGame, 0x2012);
        D->StepOver();
        Frames();
        QCOMPARE(Clock().StopReason(), srBreakpoint);
        QCOMPARE(F.Regs().PC, uint16_t(0x2012));
    }

    // Run N instructions of a BASIC session, step back K and forward K: the
    // machine is byte for byte what it was.
    void rewindBasicSession_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("k");
        QTest::newRow("one back") << 30000 << 1;
        QTest::newRow("through typing and printing") << 40000 << 25000;
        QTest::newRow("a full history") << 160000 << 100000;
        QTest::newRow("part of a full one") << 130000 << 777;
    }
    void rewindBasicSession() {
        QFETCH(int, n);
        QFETCH(int, k);
        F.Machine->ApplyState(TSaveState::Decode(Resource(QStringLiteral("SANDBOX"))));
        for (char c : QByteArray("10 FOR I=1 TO 30:PRINT I*I;CHR$(32+I);:NEXT\nRUN\n"))
            F.Host->PendingKeys.enqueue(c);
        D->SetHistoryOn(true);
        MachineState atTurn;
        for (int i = 0; i < n; ++i) {
            if (i == n - k) atTurn = State();
            Binding().StepCore(csGame);
        }
        const MachineState atEnd = State();
        QVERIFY(F.Host->Konsole.Text().contains(QLatin1String("RUN")));
        QCOMPARE(D->History().Size(), std::min(n, THistory::DefaultCapacity));
        for (int i = 0; i < k; ++i)
            D->StepBack();
        QVERIFY2(State() == atTurn, qPrintable(Difference(State(), atTurn)));
        QCOMPARE(D->History().RedoSize(), k);
        if (k > 1000) QVERIFY(D->NotRewound().contains(QLatin1String("console output")));
        for (int i = 0; i < k; ++i)
            D->StepInto();
        QVERIFY2(State() == atEnd, qPrintable(Difference(State(), atEnd)));
        QVERIFY(!D->Rewound());
    }

    // Back across an interrupt and a trap: the key-ready flag comes back,
    // the printed character stays printed and is named.
    void rewindAcrossInterruptAndTrap() {
        // $2000: LDA $FFE0; LDA $FFE1; STA $FFD0; CLI; NOP; NOP   IRQ handler at $2100: RTI
        Load(Bytes({0xAD, 0xE0, 0xFF, 0xAD, 0xE1, 0xFF, 0x8D, 0xD0, 0xFF, 0x58, 0xEA, 0xEA}));
        F.Poke(0x2100, Bytes({0x40}));
        F.PokeWord(0xFFFE, 0x2100);
        F.Regs().P = 0x24;
        char key = 'Q';
        F.Machine->KonsoleCharacter(key);
        D->SetHistoryOn(true);
        const MachineState start = State();
        for (int i = 0; i < 4; ++i)
            D->StepInto();
        QVERIFY(!F.Machine->KeyWaiting());
        F.Cpu().IRQ(); // the main window's Brk / IRQ
        QCOMPARE(F.Regs().PC, uint16_t(0x2100));
        D->StepInto(); // RTI
        QCOMPARE(F.Regs().PC, uint16_t(0x200A));
        QCOMPARE(D->History().Size(), 6);
        QCOMPARE(D->History().At(4).Kind, TStepKind::Irq);
        QVERIFY(TraceLine(D->History().At(4)).startsWith(QLatin1String("200A ")));
        QVERIFY(TraceLine(D->History().At(4)).contains(QLatin1String(" IRQ ")));
        const MachineState end = State();
        D->RunBack();
        QVERIFY2(State() == start, qPrintable(Difference(State(), start)));
        QVERIFY(F.Machine->KeyWaiting());
        QCOMPARE(D->NotRewound(), QStringLiteral("Not rewound: console output (1 step)"));
        QCOMPARE(F.Host->Konsole.Text(), QStringLiteral("Q")); // printed, and stays
        for (int i = 0; i < 6; ++i)
            D->StepInto();
        QVERIFY2(State() == end, qPrintable(Difference(State(), end)));
        D->RunBack();
        D->Continue(); // replays to the present, then runs on
        QVERIFY(Clock().Running());
        QVERIFY(!D->Rewound());
        D->Pause();
        QCOMPARE(F.Regs().PC, uint16_t(0x200A));
    }

    // Edits are steps; a machine changed behind the debugger's back starts a
    // new history instead of being rewound into nonsense.
    void editsAndOutsideChanges() {
        Load(CountingLoop);
        D->SetHistoryOn(true);
        D->StepInto();
        TCPURegisters r = F.Regs();
        r.A = 0x55;
        D->SetRegisters(r);
        D->SetMemory(0x3000, 0x99);
        D->StepBack();
        QCOMPARE(F.Mem()[0x3000], uint8_t(0));
        D->StepBack();
        QCOMPARE(F.Regs().A, uint8_t(0));
        QCOMPARE(F.Regs().PC, uint16_t(0x2002));
        D->StepInto();
        D->StepInto();
        QCOMPARE(F.Regs().A, uint8_t(0x55));
        QCOMPARE(F.Mem()[0x3000], uint8_t(0x99));

        F.Machine->ApplyState(TSaveState::Decode(Resource(QStringLiteral("SANDBOX"))));
        D->StepBack();
        QVERIFY(D->StopInfo().Text.startsWith(QLatin1String("The machine was changed outside")));
        QVERIFY(D->History().IsEmpty());
    }

    // Breakpoints of the scenario core stop it (paused) while the game core
    // goes on; continuing resumes it.
    void scenarioCoreBreakpoint() {
        Load(CountingLoop);
        StartScenario(sdLoop);
        D->AddBreakpoint(csScenario, 0xF001);
        Clock().SetSpeed(spRealtime);
        Clock().SetRunning(true);
        for (int i = 0; i < 5; ++i)
            Clock().Frame();
        QVERIFY(Clock().ScenarioPaused());
        QCOMPARE(Scenario->RegPC(), uint16_t(0xF001));
        QCOMPARE(Scenario->RegY(), uint8_t(1));
        QCOMPARE(Clock().StopReason(csScenario), srBreakpoint);
        D->SetCore(csScenario);
        D->RemoveBreakpoint(D->Breakpoints().first().Id);
        D->StepInto();
        QCOMPARE(Scenario->RegPC(), uint16_t(0xF000));
        D->Continue();
        Clock().Frame();
        QVERIFY(Scenario->RegY() > 1);
    }
};

QTEST_GUILESS_MAIN(TestDebugger)
#include "tst_debugger.moc"
