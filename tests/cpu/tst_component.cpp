// The CPU component: properties, slot binding, stepping and the run loop.
#include "Cpu6502.h"

#include <QMetaProperty>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

// Qt Test cases for the T6502 component. Components share the object returned by GetM6502
// (freshComponent checks that Binding() equals it), so the slot a component gets depends on the
// components made before it in the same test.
class TestComponent : public QObject {
    Q_OBJECT

private:
    // Writes the bytes one after another from `at` upward into the component's memory, then points
    // PC at the first byte, so the next Step begins with this code.
    static void Put(T6502 &c, uint16_t at, std::initializer_list<int> code) {
        int a = at;
        for (int v : code)
            c.Memory()[a++] = uint8_t(v);
        c.SetRegPC(at);
    }

private slots:
    // FreeM6502 runs before and after every test, so each test can expect its first component on
    // slot 0, as freshComponent does.
    void init() { FreeM6502(); }
    void cleanup() { FreeM6502(); }

    // A component made on an empty binding sits on slot 0 of a one-core binding and is not
    // running.
    void freshComponent() {
        T6502 c;
        QCOMPARE(c.Core(), quint8(0));
        QCOMPARE(c.Cores(), quint8(1));
        QCOMPARE(c.Running(), false);
        QVERIFY(!c.Binding()->Enabled(c.Core())); // the binding does not run it either
        QVERIFY(c.Binding() == GetM6502());
    }

    void publishedPropertiesInOrder() {
        const QMetaObject &mo = T6502::staticMetaObject;
        QStringList names;
        // Counting from propertyOffset skips the properties inherited from QObject, so only
        // T6502's own ones are listed, in declaration order.
        for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i)
            names << mo.property(i).name();
        QCOMPARE(names, QStringList({"Cores", "Core", "Running", "RegA", "RegX", "RegY", "RegP",
                                     "RegS", "RegPC", "VectorNMI", "VectorRST", "VectorIRQ"}));
        // RegP is published as a flag type. Its keys run from bit 0 to bit 7, as
        // registersAndVectors confirms: flagC | flagN reads as 0x81 and 0x24 reads as flagI |
        // flagX.
        const QMetaProperty p = mo.property(mo.indexOfProperty("RegP"));
        QVERIFY(p.isFlagType());
        QStringList keys;
        for (int i = 0; i < p.enumerator().keyCount(); ++i)
            keys << p.enumerator().key(i);
        QCOMPARE(keys, QStringList({"flagC", "flagZ", "flagI", "flagD", "flagB", "flagX", "flagV",
                                    "flagN"}));
    }

    // Core selection is bounded by Cores(). With two cores, slot 5 is refused and the previous
    // slot is kept, while setProperty reaches the same property and succeeds for slot 0.
    void coreSelection() {
        T6502 c;
        c.SetCores(2);
        c.SetCore(1);
        QCOMPARE(c.Core(), quint8(1));
        c.SetCore(5);
        QCOMPARE(c.Core(), quint8(1));
        QVERIFY(c.setProperty("Core", 0));
        QCOMPARE(c.Core(), quint8(0));
    }

    // Two windows load one after the other and end on slots 0 and 1.
    void twoWindowsEndOnTwoSlots() {
        T6502 game;
        game.SetCores(2);
        game.SetCore(0);
        game.SetRunning(false);
        T6502 runner;
        // Made while game holds the binding, runner starts on slot 2. Only after SetCores(2) and
        // SetCore(1) does it sit on slot 1.
        QCOMPARE(runner.Core(), quint8(2));
        runner.SetCores(2);
        runner.SetCore(1);
        runner.SetRunning(false);
        // The core count is shared: game reads back the 2 that runner set. Both slots are taken,
        // but neither is enabled, since each component was set not running.
        QCOMPARE(game.Cores(), quint8(2));
        QVERIFY(game.Binding()->Occupied(0) && game.Binding()->Occupied(1));
        QVERIFY(!game.Binding()->Enabled(0) && !game.Binding()->Enabled(1));
    }

    void registersAndVectors() {
        T6502 c0;
        c0.SetCores(2);
        T6502 c1;
        c1.SetCores(2);
        c1.SetCore(1);
        // P bits follow the flag values: flagC | flagN gives 0x81.
        c0.SetRegP(TCPUFlags(flagC | flagN));
        QCOMPARE(c0.Registers()->P, uint8_t(0x81));
        // A direct write to the register block is seen both through RegP and through the Qt
        // property.
        c0.Registers()->P = 0x24;
        QCOMPARE(c0.RegP(), TCPUFlags(flagI | flagX));
        QCOMPARE(c0.property("RegP").value<TCPUFlags>(), TCPUFlags(flagI | flagX));
        // A vector set through the slot-1 component reads back through slot 0, so vectors are
        // common to both slots, unlike registers.
        c1.SetVectorRST(0xE000);
        QCOMPARE(c0.VectorRST(), quint16(0xE000));
        c1.SetRegA(0x12);
        QCOMPARE(c0.RegA(), quint8(0)); // registers are per slot
        c0.SetVectorIRQ(0x1234);
        // The IRQ vector lands in memory low byte first: 0x1234 puts 0x34 at $FFFE.
        QCOMPARE(c0.Memory()[0xFFFE], uint8_t(0x34));
    }

    void writeTrapThroughOnWrite() {
        T6502 c;
        std::vector<int> seen;
        // The handler records each trapped write as an address, data pair and returns the data.
        c.SetOnWrite([&](TM6502 *, uint16_t addr, uint8_t d) {
            seen.insert(seen.end(), {addr, d});
            return int(d);
        });
        // Only $FFD0 is trapped for writes; $FFD1 stays plain memory.
        c.SetCallback(ckWrite, 0xFFD0);
        // Loads A with 0x41 and stores it to $FFD0 and then to $FFD1; three steps run the three
        // instructions.
        Put(c, 0x0200, {0xA9, 0x41, 0x8D, 0xD0, 0xFF, 0x8D, 0xD1, 0xFF});
        // Step only advances running cores, so the component must be set running first.
        c.SetRunning(true);
        for (int i = 0; i < 3; ++i)
            c.Step();
        QCOMPARE(seen, (std::vector<int>{0xFFD0, 0x41}));
        QCOMPARE(c.Memory()[0xFFD1], uint8_t(0x41));
        // The trapped store reached the handler and not memory, so $FFD0 keeps its zero while
        // $FFD1 holds 0x41.
        QCOMPARE(c.Memory()[0xFFD0], uint8_t(0));
    }

    void stepAdvancesEveryRunningCore() {
        T6502 c0;
        c0.SetCores(2);
        T6502 c1;
        c1.SetCore(1);
        std::vector<int> order;
        // Builds one write handler per slot. Each captures its slot number by value and the log by
        // reference.
        auto log = [&](int slot) {
            return [&order, slot](TM6502 *, uint16_t, uint8_t d) {
                order.push_back(slot);
                return int(d);
            };
        };
        c0.SetOnWrite(log(0));
        c1.SetOnWrite(log(1));
        c0.SetCallback(ckWrite, 0x3000);
        c1.SetCallback(ckWrite, 0x3000);
        Put(c0, 0x0200, {0x8D, 0x00, 0x30});
        Put(c1, 0x0300, {0x8D, 0x00, 0x30});
        c0.SetRunning(true);
        c1.SetRunning(true);
        // One Step on c0 ran both running cores, slot 0 before slot 1, each through its own trap.
        c0.Step();
        QCOMPARE(order, (std::vector<int>{0, 1}));

        // A stopped core 0 does not stop core 1 from stepping.
        c0.SetRunning(false);
        // Puts a single INX at c1's PC, so the next step shows whether c1 still runs.
        Put(c1, 0x0300, {0xE8});
        c0.Step();
        QCOMPARE(c1.RegX(), quint8(1));
        // Core 0's PC is where its first store left it, so Step skipped the stopped core.
        QCOMPARE(c0.RegPC(), quint16(0x0203));
    }

    void runEndsWhenAHandlerStopsIt() {
        T6502 c;
        Put(c, 0x0200, {0xE8, 0x8D, 0xF0, 0xFF, 0x4C, 0x00, 0x02}); // INX; STA $FFF0; JMP $0200
        c.SetOnWrite([&](TM6502 *, uint16_t, uint8_t d) {
            // The handler stops the run from inside the store, on the pass where X reaches 3. The
            // store completes, and Run ends before the JMP that would follow.
            if (c.RegX() == 3) c.SetRunning(false);
            return int(d);
        });
        c.SetCallback(ckWrite, 0xFFF0);
        int cycles = 0;
        // Counts only the calls whose sender is this component.
        c.SetOnCycle([&](T6502 *sender) { cycles += sender == &c; });
        c.Run();
        QCOMPARE(c.RegX(), quint8(3));
        QCOMPARE(cycles, 8); // three passes of three instructions, less the last JMP
        QVERIFY(!c.Running());
    }

    // In the third row the step count is never reached, so only the 5 ms interval can make Run
    // process events.
    void runProcessesEvents_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("ms");
        QTest::newRow("every step") << 1 << 0;
        QTest::newRow("every 1000 steps") << 1000 << 0;
        QTest::newRow("every 5 ms") << 1000000000 << 5;
    }
    void runProcessesEvents() {
        QFETCH(int, steps);
        QFETCH(int, ms);
        T6502 c;
        c.SetEventPolicy(steps, ms);
        Put(c, 0x0200, {0x4C, 0x00, 0x02}); // JMP $0200
        // The single-shot timer is the only thing that clears Running in this endless JMP loop.
        // Under each policy, Run must process Qt events or the test would never end.
        QTimer::singleShot(20, this, [&] { c.SetRunning(false); });
        c.Run();
        QVERIFY(!c.Running());
        // A nonzero cycle count for slot 0 shows the core executed before the timer fired.
        QVERIFY(c.Binding()->CycleCount(0) > 0);
    }

    // ClearMemory has no effect while the component is running and zeroes memory once it is
    // stopped.
    void clearMemoryOnlyWhenStopped() {
        T6502 c;
        c.Memory()[0x4000] = 0x99;
        c.SetRunning(true);
        c.ClearMemory();
        QCOMPARE(c.Memory()[0x4000], uint8_t(0x99));
        c.SetRunning(false);
        c.ClearMemory();
        QCOMPARE(c.Memory()[0x4000], uint8_t(0));
    }

    void componentWithoutSlot() {
        // After the binding is given 31 cores and one more is added, a new component gets no slot
        // and reports Core() 255.
        GetM6502()->SetCoreCount(31);
        GetM6502()->AddCore();
        T6502 c;
        QCOMPARE(c.Core(), quint8(255));
        // Without a slot, Reset and SetRunning(true) throw std::out_of_range, and Running stays
        // false.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, c.Reset());
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, c.SetRunning(true));
        QCOMPARE(c.Running(), false);
    }
};

// The GUI-less main still creates a QCoreApplication, which the QTimer in runProcessesEvents
// needs.
QTEST_GUILESS_MAIN(TestComponent)
#include "tst_component.moc"
