// The opcode table against what the core does: every opcode is run and its
// length, cycles, addressing mode and changed flags are compared with its entry.
#include "CoreFixture.h"
#include "OpcodeTable.h"

#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

namespace {

constexpr uint16_t kOrg = 0x0300;
// Operand bytes $40 $12: zero page $40, absolute $1240. The index registers
// and pointers give every mode its own effective address.
constexpr uint8_t kLo = 0x40, kHi = 0x12;
constexpr uint8_t kX = 0x05, kY = 0x0A;

struct ModeAddress {
    TAddressMode mode;
    uint16_t ea;
};
constexpr ModeAddress kModeAddresses[] = {
    {TAddressMode::ZeroPage, 0x0040},        {TAddressMode::ZeroPageX, 0x0045},
    {TAddressMode::ZeroPageY, 0x004A},       {TAddressMode::Absolute, 0x1240},
    {TAddressMode::AbsoluteX, 0x1245},       {TAddressMode::AbsoluteY, 0x124A},
    {TAddressMode::IndexedIndirect, 0x2000}, // pointer at $45
    {TAddressMode::IndirectIndexed, 0x300A}, // pointer at $40, + Y
};

// Data accesses seen by the traps, by address.
std::set<uint16_t> gAccessed;

int onRead(TCoreRecord *core, uint16_t addr, uint8_t) {
    gAccessed.insert(addr);
    return core->memory[addr];
}

int onWrite(TCoreRecord *core, uint16_t addr, uint8_t data) {
    gAccessed.insert(addr);
    core->memory[addr] = data;
    return data;
}

bool isFlow(const TOpcodeInfo &info) {
    const std::string m = info.Mnemonic;
    return m == "JMP" || m == "JSR" || m == "RTS" || m == "RTI" || m == "BRK" ||
           info.Status == TOpcodeStatus::Jam;
}

QString name(int op) {
    return QString::asprintf("$%02X %s", op, OpcodeInfo(uint8_t(op)).Mnemonic);
}

class Bench {
public:
    Bench() {
        for (const ModeAddress &m : kModeAddresses) {
            cpu.traps().read[m.ea] = onRead;
            cpu.traps().write[m.ea] = onWrite;
        }
    }

    // Runs op once from fresh memory; returns its cycles.
    int run(int op, uint8_t b1, uint8_t b2, uint8_t x, uint8_t y, uint8_t p) {
        std::fill(cpu.mem(), cpu.mem() + 0x10000, 0);
        cpu.setWord(0x0040, 0x3000); // (zp),Y base
        cpu.setWord(0x0045, 0x2000); // (zp,X) pointer at $40 + X
        cpu.setWord(0x00F0, 0x30F0); // the same for the page-crossing run
        cpu.setWord(0x1240, 0x4567); // JMP ($1240)
        cpu.setWord(0xFFFE, 0x8000);
        cpu.load(0x01FB, {0x20, 0x34, 0x12, 0x00}); // RTS and RTI find something
        cpu.load(kOrg, {op, b1, b2});
        TCPURegisters &r = cpu.regs();
        r = TCPURegisters{0x5A, x, y, p, 0xFA, 0, kOrg};
        gAccessed.clear();
        return cpu.step();
    }
    int run(int op, uint8_t p = flag::U) { return run(op, kLo, kHi, kX, kY, p); }

    CoreFixture cpu;
};

} // namespace

class TestOpcodeTable : public QObject {
    Q_OBJECT

private slots:
    void consistent();
    void lengthAndCycles();
    void pageCrossing();
    void branches();
    void modes();
    void flags();
};

// The table's own rules: lengths follow the modes, documented opcodes have no
// effect text and undocumented ones have one, the known documented set.
void TestOpcodeTable::consistent() {
    int documented = 0;
    std::set<std::string> mnemonics;
    for (int op = 0; op < 256; ++op) {
        const TOpcodeInfo &info = OpcodeInfo(uint8_t(op));
        QCOMPARE(int(info.Length), ModeLength(info.Mode));
        QCOMPARE(QByteArray(info.Mnemonic).size(), 3);
        QCOMPARE(*info.Effect == 0, info.Documented());
        if (info.PageCross)
            QVERIFY(info.Mode == TAddressMode::AbsoluteX || info.Mode == TAddressMode::AbsoluteY ||
                    info.Mode == TAddressMode::IndirectIndexed);
        if (info.Documented()) {
            ++documented;
            mnemonics.insert(info.Mnemonic);
        }
    }
    QCOMPARE(documented, 151);
    QCOMPARE(int(mnemonics.size()), 56);
}

// PC advance and cycles of every opcode that goes on to the next instruction;
// for the others, what decides where they go.
void TestOpcodeTable::lengthAndCycles() {
    Bench b;
    QStringList wrong;
    for (int op = 0; op < 256; ++op) {
        const TOpcodeInfo &info = OpcodeInfo(uint8_t(op));
        // Branches: flags chosen so that the branch is not taken.
        uint8_t p = flag::U;
        if (info.Mode == TAddressMode::Relative && !(op & 0x20)) p = 0xFF;
        const int cycles = b.run(op, p);
        const TCPURegisters &r = b.cpu.regs();
        if (cycles != info.Cycles)
            wrong << QStringLiteral("%1: %2 cycles, table %3")
                         .arg(name(op))
                         .arg(cycles)
                         .arg(info.Cycles);
        const std::string m = info.Mnemonic;
        uint16_t pc = uint16_t(kOrg + info.Length);
        if (info.Status == TOpcodeStatus::Jam)
            pc = kOrg;
        else if (m == "JMP" && info.Mode == TAddressMode::Absolute)
            pc = 0x1240;
        else if (m == "JMP")
            pc = 0x4567;
        else if (m == "JSR")
            pc = 0x1240;
        else if (m == "RTS")
            pc = 0x3421;
        else if (m == "RTI")
            pc = 0x1234;
        else if (m == "BRK")
            pc = 0x8000;
        if (r.PC != pc)
            wrong << QStringLiteral("%1: PC $%2, expected $%3")
                         .arg(name(op))
                         .arg(r.PC, 4, 16, QLatin1Char('0'))
                         .arg(pc, 4, 16, QLatin1Char('0'));
        // JSR pushes the address of its last byte: three bytes long.
        if (m == "JSR" && b.cpu.word(0x01F9) != kOrg + info.Length - 1)
            wrong << QStringLiteral("%1: pushed $%2")
                         .arg(name(op))
                         .arg(b.cpu.word(0x01F9), 4, 16, QLatin1Char('0'));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Index $20 on base $12F0 (or pointer $30F0) reaches the next page: one cycle
// more exactly where the table says so.
void TestOpcodeTable::pageCrossing() {
    Bench b;
    QStringList wrong;
    for (int op = 0; op < 256; ++op) {
        const TOpcodeInfo &info = OpcodeInfo(uint8_t(op));
        if (isFlow(info) || info.Mode == TAddressMode::Relative) continue;
        const int same = b.run(op, 0xF0, 0x12, 0x01, 0x01, flag::U);
        const int crossed = b.run(op, 0xF0, 0x12, 0x20, 0x20, flag::U);
        if (crossed - same != (info.PageCross ? 1 : 0))
            wrong << QStringLiteral("%1: %2 then %3 cycles").arg(name(op)).arg(same).arg(crossed);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Taken branches: to the same page and to another one.
void TestOpcodeTable::branches() {
    Bench b;
    for (int op = 0; op < 256; ++op) {
        const TOpcodeInfo &info = OpcodeInfo(uint8_t(op));
        if (info.Mode != TAddressMode::Relative) continue;
        const uint8_t taken = (op & 0x20) ? 0xFF : flag::U;
        QCOMPARE(b.run(op, 0x10, 0, 0, 0, taken), BranchTakenCycles);
        QCOMPARE(b.cpu.regs().PC, uint16_t(kOrg + 2 + 0x10));
        QCOMPARE(b.run(op, 0xF0, 0, 0, 0, taken), BranchPageCycles);
        QCOMPARE(b.cpu.regs().PC, uint16_t(kOrg + 2 - 0x10));
    }
}

// The data address an opcode touches tells its mode; modes without a data
// access are told apart by length and by what the operand does.
void TestOpcodeTable::modes() {
    Bench b;
    QStringList wrong;
    for (int op = 0; op < 256; ++op) {
        const TOpcodeInfo &info = OpcodeInfo(uint8_t(op));
        const TAddressMode mode = info.Mode;
        b.run(op);
        std::set<uint16_t> expected;
        for (const ModeAddress &m : kModeAddresses)
            if (m.mode == mode) expected = {m.ea};
        // JMP and JSR name an address but do not access data there.
        const std::string mnemonic = info.Mnemonic;
        if (mnemonic == "JMP" || mnemonic == "JSR") expected.clear();
        if (gAccessed != expected) {
            wrong << QStringLiteral("%1: accessed %2 addresses, first $%3")
                         .arg(name(op))
                         .arg(gAccessed.size())
                         .arg(gAccessed.empty() ? 0 : *gAccessed.begin(), 4, 16, QLatin1Char('0'));
            continue;
        }
        switch (mode) {
        case TAddressMode::Relative: {
            // One of the two flag settings takes the branch, by the operand.
            b.run(op, flag::U);
            const uint16_t clear = b.cpu.regs().PC;
            b.run(op, 0xFF);
            const uint16_t set = b.cpu.regs().PC;
            const uint16_t target = kOrg + 2 + kLo;
            if (std::min(clear, set) != kOrg + 2 || std::max(clear, set) != target)
                wrong << name(op) + QStringLiteral(": not a branch");
            break;
        }
        case TAddressMode::Accumulator:
            if (b.cpu.regs().A == 0x5A) wrong << name(op) + QStringLiteral(": A unchanged");
            break;
        case TAddressMode::Immediate: {
            // The operand byte is the value: a different one changes the result
            // (for the immediate NOPs, nothing changes at all).
            b.run(op, 0x00, kHi, kX, kY, flag::U);
            const TCPURegisters zero = b.cpu.regs();
            b.run(op, 0xFF, kHi, kX, kY, flag::U);
            const TCPURegisters ones = b.cpu.regs();
            const bool same = zero.A == ones.A && zero.X == ones.X && zero.P == ones.P;
            if (same != (mnemonic == "NOP"))
                wrong << name(op) + QStringLiteral(": operand byte not used as a value");
            break;
        }
        case TAddressMode::Indirect:
            if (b.cpu.regs().PC != 0x4567) wrong << name(op) + QStringLiteral(": not indirect");
            break;
        default: break;
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// The flags each opcode changes over many random inputs are the table's.
void TestOpcodeTable::flags() {
    constexpr uint8_t statusFlags = 0xCF; // N V D I Z C
    CoreFixture cpu;
    std::mt19937 rnd(6502);
    for (int i = 0; i < 0x10000; ++i)
        cpu.mem()[i] = uint8_t(rnd());
    QStringList wrong;
    for (int op = 0; op < 256; ++op) {
        uint8_t changed = 0;
        for (int trial = 0; trial < 2048; ++trial) {
            for (int i = 0; i < 0x200; ++i) // zero page and stack
                cpu.mem()[i] = uint8_t(rnd());
            cpu.load(kOrg, {op, int(rnd() & 0xFF), int(rnd() & 0xFF)});
            const uint8_t p = uint8_t(rnd()) | flag::U;
            cpu.regs() = TCPURegisters{
                uint8_t(rnd()), uint8_t(rnd()), uint8_t(rnd()), p, uint8_t(rnd()), 0, kOrg};
            cpu.step();
            changed |= (cpu.regs().P ^ p) & statusFlags;
        }
        if (changed != OpcodeInfo(uint8_t(op)).Flags)
            wrong << QStringLiteral("%1: flags $%2, table $%3")
                         .arg(name(op))
                         .arg(changed, 2, 16, QLatin1Char('0'))
                         .arg(OpcodeInfo(uint8_t(op)).Flags, 2, 16, QLatin1Char('0'));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

QTEST_APPLESS_MAIN(TestOpcodeTable)
#include "tst_opcodetable.moc"
