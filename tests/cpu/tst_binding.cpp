// The binding: slots, run flags, trap dispatch, stack and memory helpers.
#include "M6502.h"

#include <QBuffer>
#include <QTest>

#include <stdexcept>
#include <vector>

namespace {
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}
} // namespace

class TestBinding : public QObject {
    Q_OBJECT

private:
    TM6502 *b = nullptr;
    uint8_t *mem = nullptr;

    // Places code at $0200 and points the slot there.
    void Program(uint8_t slot, std::initializer_list<int> code, uint16_t at = 0x0200) {
        int a = at;
        for (int v : code)
            mem[a++] = uint8_t(v);
        b->CoreRegisters(slot)->PC = at;
    }

private slots:
    void init() {
        FreeM6502();
        b = GetM6502();
        mem = b->Memory();
    }
    void cleanup() { FreeM6502(); }

    void singleInstance() {
        QCOMPARE(GetM6502(), b);
        try {
            TM6502 second;
            QFAIL("a second binding was created");
        } catch (const std::logic_error &e) {
            QCOMPARE(QString(e.what()), QString("Only a single instance of TM6502 can exist!"));
        }
        QCOMPARE(GetM6502(), b);
        // Traps still reach the first binding.
        QCOMPARE(b->AddCore(), uint8_t(0));
        int calls = 0;
        b->SetWriteHandler(0, [&](TM6502 *sender, uint16_t, uint8_t d) {
            calls += sender == b;
            return int(d);
        });
        b->SetCallback(0, ckWrite, 0x0300);
        Program(0, {0x8D, 0x00, 0x03}); // STA $0300
        b->Step();
        QCOMPARE(calls, 1);
    }

    void freshBinding() {
        QCOMPARE(b->CoreCount(), uint8_t(0));
        for (int i = 0; i < TM6502::MemorySize; ++i)
            if (mem[i] != 0) QFAIL("memory not zero after creation");
        QCOMPARE(b->MemoryStream().size(), qint64(65536));
    }

    void slotManagement() {
        QCOMPARE(b->AddCore(), uint8_t(0));
        QCOMPARE(b->AddCore(), uint8_t(1));
        b->DeleteCore(0);
        QCOMPARE(b->CoreCount(), uint8_t(1));
        QCOMPARE(b->AddCore(), uint8_t(0));
        b->DeleteCore(5); // empty: left alone
        QCOMPARE(b->CoreCount(), uint8_t(2));

        b->AddCore();
        b->SetCoreCount(2);
        QVERIFY(b->Occupied(0) && b->Occupied(1) && !b->Occupied(2));
        b->SetCoreCount(32);
        QCOMPARE(b->CoreCount(), uint8_t(2));
        b->SetCoreCount(31);
        QCOMPARE(b->CoreCount(), uint8_t(31));
        QCOMPARE(b->AddCore(), uint8_t(31));
        QCOMPARE(b->AddCore(), TM6502::NoCore);
        QCOMPARE(b->CoreCount(), uint8_t(32));
        b->SetCoreCount(1);
        QCOMPARE(b->CoreCount(), uint8_t(1));
        QVERIFY(b->Occupied(0));
    }

    void badSlotsAreRejected() {
        b->AddCore();
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, b->SetEnabled(32, false));
        QVERIFY(b->Enabled(0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, b->DeleteCore(255));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, b->Reset(1)); // empty slot
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, b->SetCallback(40, ckRead, 0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, b->WriteWord(32, 0x10, 0x1234));
        QCOMPARE(mem[0x10], uint8_t(0));
        QCOMPARE(b->CoreCount(), uint8_t(1));
    }

    void unknownCallbackKindInstallsNothing() {
        b->AddCore();
        int calls = 0;
        auto count = [&](TM6502 *, uint16_t, uint8_t d) {
            ++calls;
            return int(d);
        };
        b->SetReadHandler(0, count);
        b->SetWriteHandler(0, count);
        b->SetCallHandler(0, count);
        b->SetCallback(0, 3, 0x0300);
        b->SetCallback(0, -1, 0x0300);
        mem[0x0300] = 0xEA; // NOP
        Program(0, {0xAD, 0x00, 0x03, 0x8D, 0x00, 0x03, 0x4C, 0x00, 0x03});
        for (int i = 0; i < 4; ++i)
            b->Step();
        QCOMPARE(calls, 0);
        QCOMPARE(b->CoreRegisters(0)->PC, uint16_t(0x0301));
    }

    void trapsReachTheirSlotsHandler() {
        b->SetCoreCount(2);
        std::vector<int> seen;
        b->SetWriteHandler(0, [&](TM6502 *, uint16_t, uint8_t d) {
            seen.push_back(-1);
            return int(d);
        });
        b->SetWriteHandler(1, [&](TM6502 *sender, uint16_t addr, uint8_t d) {
            if (sender == b) seen.insert(seen.end(), {1, addr, d});
            return int(d);
        });
        b->SetReadHandler(1,
                          [](TM6502 *, uint16_t addr, uint8_t) { return 0x100 + (addr & 0xFF); });
        b->SetCallback(1, ckWrite, 0xFFD0);
        b->SetCallback(1, ckRead, 0x0342);
        b->SetEnabled(0, false);
        Program(1,
                {0xA9, 0x5A, 0x8D, 0xD0, 0xFF, 0xAD, 0x42, 0x03}); // LDA #$5A; STA $FFD0; LDA $0342
        for (int i = 0; i < 3; ++i)
            b->Step();
        QCOMPARE(seen, (std::vector<int>{1, 0xFFD0, 0x5A}));
        QCOMPARE(mem[0xFFD0], uint8_t(0));               // the handler did not store it
        QCOMPARE(b->CoreRegisters(1)->A, uint8_t(0x42)); // low 8 bits of the read result
    }

    void coresShareMemory() {
        b->SetCoreCount(2);
        Program(0, {0xA9, 0x77, 0x8D, 0x00, 0x30}, 0x0200); // LDA #$77; STA $3000
        Program(1, {0xAE, 0x00, 0x30}, 0x0400);             // LDX $3000
        b->SetEnabled(1, false);
        b->Step();
        b->Step();
        b->SetEnabled(0, false);
        b->SetEnabled(1, true);
        b->Step();
        QCOMPARE(b->CoreRegisters(1)->X, uint8_t(0x77));
    }

    void stepHonoursRunFlags() {
        b->SetCoreCount(3);
        for (uint8_t s = 0; s < 3; ++s)
            Program(s, {0xE8}, uint16_t(0x0200 + s * 0x10)); // INX
        b->SetEnabled(0, false);
        b->Step();
        QCOMPARE(b->CoreRegisters(0)->X, uint8_t(0));
        QCOMPARE(b->CoreRegisters(1)->X, uint8_t(1));
        QCOMPARE(b->CoreRegisters(2)->X, uint8_t(1));
        QCOMPARE(b->CycleCount(1), uint64_t(2));
    }

    void runFlagClearedByTrapTakesEffectInTheSamePass() {
        b->SetCoreCount(3);
        b->SetWriteHandler(0, [&](TM6502 *sender, uint16_t, uint8_t d) {
            sender->SetEnabled(2, false);
            sender->SetEnabled(1, true);
            return int(d);
        });
        b->SetCallback(0, ckWrite, 0x3000);
        Program(0, {0x8D, 0x00, 0x30}, 0x0200);
        Program(1, {0xE8}, 0x0300);
        Program(2, {0xE8}, 0x0400);
        b->SetEnabled(1, false);
        b->Step();
        QCOMPARE(b->CoreRegisters(1)->X, uint8_t(1)); // enabled before its turn
        QCOMPARE(b->CoreRegisters(2)->X, uint8_t(0)); // stopped before its turn
    }

    void runForStopsAtBudgetFlagOrLoop() {
        b->SetCoreCount(2);
        b->SetEnabled(1, false);
        // INX; STX $3000; JMP $0200
        Program(0, {0xE8, 0x8E, 0x00, 0x30, 0x4C, 0x00, 0x02});
        QCOMPARE(b->RunFor(0, 27), uint64_t(9)); // three passes of 2 + 4 + 3 cycles
        QCOMPARE(b->CycleCount(0), uint64_t(27));
        // A loop over several instructions is no jump to itself.
        QCOMPARE(b->RunFor(0, 27, true), uint64_t(9));
        QCOMPARE(b->CycleCount(0), uint64_t(54));

        // A handler that clears the run flag ends the run after that instruction.
        b->SetWriteHandler(0, [&](TM6502 *sender, uint16_t, uint8_t d) {
            if (d == 5) sender->SetEnabled(0, false);
            return int(d);
        });
        b->SetCallback(0, ckWrite, 0x3000);
        b->RunFor(0, 1000000);
        QCOMPARE(b->CoreRegisters(0)->X, uint8_t(5));
        QCOMPARE(b->CoreRegisters(0)->PC, uint16_t(0x0204));

        // An instruction that jumps to itself.
        b->SetEnabled(0, true);
        Program(0, {0xEA, 0x4C, 0x01, 0x03}, 0x0300); // NOP; JMP $0301
        QCOMPARE(b->RunFor(0, 1000000, true), uint64_t(2));
        QCOMPARE(b->CoreRegisters(0)->PC, uint16_t(0x0301));

        // With a second core running, both advance and the budget counts core 0.
        b->SetEnabled(1, true);
        Program(0, {0xE8, 0x4C, 0x00, 0x04}, 0x0400); // INX; JMP $0400
        Program(1, {0xC8, 0x4C, 0x00, 0x05}, 0x0500); // INY; JMP $0500
        b->CoreRegisters(0)->X = 0;
        QCOMPARE(b->RunFor(0, 50), uint64_t(20));
        QCOMPARE(b->CoreRegisters(0)->X, uint8_t(10));
        QCOMPARE(b->CoreRegisters(1)->Y, uint8_t(10));
    }

    // Every way a slot runs stops before the instruction at a marked address
    // when the handler says so, and runs it the next time.
    void breakpointsStopBeforeTheInstruction_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("RunFor, batched") << 0;
        QTest::newRow("RunFor beside another core") << 1;
        QTest::newRow("Step") << 2;
        QTest::newRow("RunFor with a monitor") << 3;
    }
    void breakpointsStopBeforeTheInstruction() {
        QFETCH(int, way);
        struct NullMonitor : ICoreMonitor {
            void BeforeStep(uint8_t, TCoreEvent) override {}
            void AfterStep(uint8_t, TCoreEvent, int) override {}
        } monitor;
        b->SetCoreCount(2);
        b->SetEnabled(1, way == 1);
        Program(1, {0x4C, 0x00, 0x05}, 0x0500); // JMP $0500
        // INX; STX $3000; JMP $0200
        Program(0, {0xE8, 0x8E, 0x00, 0x30, 0x4C, 0x00, 0x02});
        if (way == 3) b->SetMonitor(0, &monitor);
        std::vector<uint8_t> map(0x10000);
        map[0x0201] = 1;
        b->SetBreakMap(0, map.data());
        int asked = 0;
        bool stop = true;
        b->SetBreakHandler([&](uint8_t index) {
            ++asked;
            if (stop) b->SetEnabled(index, false);
            return stop;
        });
        const auto run = [&] {
            if (way == 2)
                for (int i = 0; i < 100 && b->Enabled(0); ++i)
                    b->Step();
            else
                b->RunFor(0, 1000);
        };
        run();
        QCOMPARE(asked, 1);
        QCOMPARE(b->CoreRegisters(0)->PC, uint16_t(0x0201));
        QCOMPARE(b->CoreRegisters(0)->X, uint8_t(1));
        QCOMPARE(mem[0x3000], uint8_t(0)); // the STX has not run
        QCOMPARE(b->InstructionCount(0), uint64_t(1));
        QCOMPARE(b->CycleCount(0), uint64_t(2));

        // Resumed, the STX runs without asking; the next pass stops again.
        b->SetEnabled(0, true);
        run();
        QCOMPARE(asked, 2);
        QCOMPARE(mem[0x3000], uint8_t(1));
        QCOMPARE(b->CoreRegisters(0)->X, uint8_t(2));
        QCOMPARE(b->CoreRegisters(0)->PC, uint16_t(0x0201));

        // A handler that lets it go is asked at every pass.
        stop = false;
        b->SetEnabled(0, true);
        if (way == 2)
            for (int i = 0; i < 30; ++i)
                b->Step();
        else
            b->RunFor(0, 90); // ten passes of 9 cycles
        QCOMPARE(asked, 11); // arrivals after 9, 18, ... 81 cycles
        b->SetBreakHandler({});
        b->SetBreakMap(0, nullptr);
        b->SetMonitor(0, nullptr);
    }

    // A resume address left behind does not skip a later visit, and the
    // debugger's single step ignores the map.
    void breakResumeLastsOneInstruction() {
        b->AddCore();
        Program(0, {0xE8, 0xE8, 0x4C, 0x00, 0x02}); // INX; INX; JMP $0200
        std::vector<uint8_t> map(0x10000);
        map[0x0200] = 1;
        b->SetBreakMap(0, map.data());
        int asked = 0;
        b->SetBreakHandler([&](uint8_t) {
            ++asked;
            b->SetEnabled(0, false);
            return true;
        });
        b->SetBreakResume(0, 0x0200);
        b->CoreRegisters(0)->PC = 0x0201; // moved away before it was used
        b->RunFor(0, 1000);
        QCOMPARE(asked, 1);
        QCOMPARE(b->CoreRegisters(0)->PC, uint16_t(0x0200));
        QCOMPARE(b->StepCore(0), 2); // not asked
        QCOMPARE(asked, 1);
        QCOMPARE(b->CoreRegisters(0)->X, uint8_t(2));
        b->SetBreakHandler({});
        b->SetBreakMap(0, nullptr);
    }

    // A watch hears of operand reads and writes after they happened; traps
    // installed before or after it still answer, and stay when it goes.
    void watchesStandInFrontOfTraps() {
        b->AddCore();
        struct Hit {
            int kind;
            uint16_t addr;
            uint8_t value;
        };
        std::vector<Hit> hits;
        b->SetWatchHandler([&](uint8_t, int kind, uint16_t addr, uint8_t value) {
            hits.push_back({kind, addr, value});
            QCOMPARE(mem[0x3000], uint8_t(0x42)); // the trap has answered
        });
        int trapped = 0;
        b->SetWriteHandler(0, [&](TM6502 *, uint16_t a, uint8_t d) {
            ++trapped;
            mem[a] = d;
            return int(d);
        });
        b->SetCallback(0, ckWrite, 0x3000);
        b->SetWatch(0, 0x3000, false, true);
        b->SetWatch(0, 0x3001, true, false);
        b->SetCallback(0, ckRead, 0x3001); // behind the watch
        b->SetReadHandler(0, [&](TM6502 *, uint16_t, uint8_t) { return 0x99; });
        // LDA #$42; STA $3000; LDX $3001; PHA (the stack is not watched)
        Program(0, {0xA9, 0x42, 0x8D, 0x00, 0x30, 0xAE, 0x01, 0x30, 0x48});
        for (int i = 0; i < 4; ++i)
            b->Step();
        QCOMPARE(trapped, 1);
        QCOMPARE(int(hits.size()), 2);
        QCOMPARE(hits[0].kind, int(ckWrite));
        QCOMPARE(hits[0].addr, uint16_t(0x3000));
        QCOMPARE(hits[0].value, uint8_t(0x42));
        QCOMPARE(hits[1].kind, int(ckRead));
        QCOMPARE(hits[1].value, uint8_t(0x99)); // what the read trap answered
        QCOMPARE(b->CoreRegisters(0)->X, uint8_t(0x99));

        b->ClearWatches(0);
        Program(0, {0x8D, 0x00, 0x30, 0xAE, 0x01, 0x30});
        b->Step();
        b->Step();
        QCOMPARE(int(hits.size()), 2);
        QCOMPARE(trapped, 2);
        QCOMPARE(b->CoreRegisters(0)->X, uint8_t(0x99));
        b->SetWatchHandler({});
    }

    // The monitor hears of every instruction, interrupt and reset, in order.
    void monitorHearsEverything() {
        b->AddCore();
        struct Log : ICoreMonitor {
            QStringList events;
            void BeforeStep(uint8_t, TCoreEvent e) override { events << QString("b%1").arg(int(e)); }
            void AfterStep(uint8_t, TCoreEvent e, int c) override {
                events << QString("a%1:%2").arg(int(e)).arg(c);
            }
        } log;
        b->SetMonitor(0, &log);
        mem[0xFFFE] = 0x00;
        mem[0xFFFF] = 0x04;
        Program(0, {0xEA, 0xEA}); // NOP; NOP
        b->RunFor(0, 4);
        b->IRQ(0);
        b->NMI(0);
        b->Reset(0);
        QCOMPARE(log.events, QStringList({"b0", "a0:2", "b0", "a0:2", "b1", "a1:0", "b2", "a2:0",
                                          "b3", "a3:0"}));
        QCOMPARE(b->InstructionCount(0), uint64_t(2));
        b->SetCounts(0, 100, 7);
        QCOMPARE(b->CycleCount(0), uint64_t(100));
        QCOMPARE(b->InstructionCount(0), uint64_t(7));
        b->SetMonitor(0, nullptr);
    }

    void stackHelpers() {
        b->AddCore();
        TCPURegisters *r = b->CoreRegisters(0);
        r->S = 0xFF;
        mem[0x0100] = 0xAB;
        QCOMPARE(b->PopByte(0), uint8_t(0xAB));
        QCOMPARE(r->S, uint8_t(0x00));
        r->S = 0xF0;
        mem[0x01F1] = 0x12;
        mem[0x01F2] = 0x34;
        QCOMPARE(b->PopReturnAddress(0), uint16_t(0x3413));
        QCOMPARE(r->S, uint8_t(0xF2));
    }

    void words() {
        b->AddCore();
        b->WriteWord(0, 0xFFFC, 0x5000);
        QCOMPARE(mem[0xFFFC], uint8_t(0x00));
        QCOMPARE(mem[0xFFFD], uint8_t(0x50));
        QCOMPARE(b->ReadWord(0, 0xFFFC), uint16_t(0x5000));
        b->WriteWord(0, 0xFFFF, 0xBEEF); // high byte wraps to $0000
        QCOMPARE(mem[0xFFFF], uint8_t(0xEF));
        QCOMPARE(mem[0x0000], uint8_t(0xBE));
        QCOMPARE(b->ReadWord(0, 0xFFFF), uint16_t(0xBEEF));
    }

    void strings() {
        mem[0x0300] = 0x41;
        mem[0x0301] = 0x42;
        QCOMPARE(b->ReadString(0x0300), QByteArray("AB"));
        QCOMPARE(b->ReadString(0x0310), QByteArray());
        mem[0x0203] = 0x99;
        b->WriteString("XYZ", 0x0200);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(mem) + 0x0200, 4), QByteArray("XYZ\x99"));
        // Nothing goes past the end of memory, and reading stops there.
        b->WriteString("12345", 0xFFFD);
        QCOMPARE(mem[0xFFFF], uint8_t('3'));
        QCOMPARE(mem[0x0000], uint8_t(0));
        QCOMPARE(b->ReadString(0xFFFD), QByteArray("123"));
    }

    void loaders_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("at");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("loaded");
        QTest::newRow("prg") << Bytes({0x00, 0xC0, 0xA9, 0x01}) << 0xC000 << Bytes({0xA9, 0x01})
                             << 2;
        QTest::newRow("prg header only") << Bytes({0x00, 0xC0}) << 0xC000 << Bytes({0x00}) << 0;
        QTest::newRow("prg past the end")
            << Bytes({0xFE, 0xFF, 1, 2, 3, 4}) << 0xFFFE << Bytes({1, 2}) << 2;
    }
    void loaders() {
        QFETCH(QByteArray, data);
        QFETCH(int, at);
        QFETCH(QByteArray, expected);
        QFETCH(int, loaded);
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        QCOMPARE(int(b->LoadPRG(stream)), loaded);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(mem) + at, expected.size()), expected);
        QCOMPARE(mem[0x0000], uint8_t(0)); // nothing wrapped round
    }

    void loadPrgNeedsAnAddress() {
        QByteArray one = Bytes({0x00});
        QBuffer stream(&one);
        stream.open(QIODevice::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, b->LoadPRG(stream));
        for (int i = 0; i < TM6502::MemorySize; ++i)
            if (mem[i] != 0) QFAIL("memory touched");
    }

    void loadAtAndLoadBytes() {
        QByteArray data = Bytes({1, 2, 3, 4, 5});
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        stream.seek(1);
        QCOMPARE(int(b->LoadAt(stream, 0x2000)), 4);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(mem) + 0x2000, 5), Bytes({2, 3, 4, 5, 0}));
        stream.seek(0);
        QCOMPARE(int(b->LoadBytes(stream, 0x3000, 2)), 2);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(mem) + 0x3000, 3), Bytes({1, 2, 0}));
        stream.seek(0);
        QCOMPARE(int(b->LoadBytes(stream, 0xFFFF, 5)), 1);
        QCOMPARE(mem[0xFFFF], uint8_t(1));
        QCOMPARE(mem[0x0000], uint8_t(0));
    }

    void clearMemoryAndStream() {
        mem[0x1234] = 0x56;
        QIODevice &s = b->MemoryStream();
        s.seek(0x1234);
        char c = 0;
        QVERIFY(s.getChar(&c));
        QCOMPARE(uint8_t(c), uint8_t(0x56)); // the stream shows live memory
        QVERIFY(!s.isWritable());
        b->ClearMemory();
        QCOMPARE(mem[0x1234], uint8_t(0));
    }
};

QTEST_GUILESS_MAIN(TestBinding)
#include "tst_binding.moc"
