// Tests of the 6502 core: instructions and cycles, decimal arithmetic, interrupts, traps.
#include "CoreFixture.h"

#include <QFile>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <cstring>

using namespace flag;

// Table rows name only the fields they set; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// The default inputs are A, X and Y zero, P with only U set, and S at 0xFD. prepare copies them
// into the core unchanged, so a row that sets p without U starts with bit 5 clear.
struct Regs {
    int a = 0, x = 0, y = 0, p = U, s = 0xFD;
};

// -1 means "as before the step"; for pc, the address after the instruction.
struct Expect {
    int a = -1, x = -1, y = -1, p = -1, s = -1, pc = -1;
};

// One instruction placed at org, run for one step.
struct OpCase {
    std::vector<uint8_t> code;
    Regs in;
    // prepare pokes these before it loads the code, so the code bytes win where the two overlap.
    Pokes mem;
    Expect out;
    Pokes changed;   // the only bytes that may change, with their new values
    int cycles = -1; // -1: not checked
    // PC starts here. verify expects the PC at org plus the code length unless out.pc says
    // otherwise.
    uint16_t org = 0x0300;
};

// A single-step case run with traps installed: read traps at `reads`, write traps at `writes`, and
// readTrap answering with readValue. The handlers' log is compared with `events` in order.
struct TrapCase {
    OpCase op;
    std::vector<uint16_t> reads, writes;
    int readValue = 0;
    QStringList events;
};

} // namespace

// Registered so both case types can be QTest data columns.
Q_DECLARE_METATYPE(OpCase)
Q_DECLARE_METATYPE(TrapCase)

namespace {

// Formats as "$" plus upper-case hex padded to width digits; for example, hex(0x1F, 4) gives
// "$001F". Comparisons use it so that failures print readable values.
QString hex(int v, int width = 2) {
    return QStringLiteral("$%1").arg(v, width, 16, QLatin1Char('0')).toUpper();
}

// Prints P from bit 7 down. Each set bit shows as its letter from "CZIDBUVN" (indexed by bit
// number) and each clear bit as '.', so 0x81 gives "N......C".
QString flagString(int p) {
    QString s;
    for (int bit = 7; bit >= 0; --bit)
        s += (p >> bit & 1) ? QLatin1Char("CZIDBUVN"[bit]) : QLatin1Char('.');
    return s;
}

// The first byte where memory differs from what is expected, or an empty string.
QString memoryDiff(const uint8_t *mem, const std::vector<uint8_t> &expected) {
    // Scans all 64 KiB, so expected must hold at least 0x10000 bytes.
    for (int a = 0; a < 0x10000; ++a) {
        if (mem[a] != expected[a])
            return QStringLiteral("memory %1 is %2, expected %3")
                .arg(hex(a, 4), hex(mem[a]), hex(expected[a]));
    }
    return {};
}

// Sets up a core for one OpCase: first the pokes, then the code at org, then every register from
// c.in, with PC at org.
void prepare(CoreFixture &cpu, const OpCase &c) {
    cpu.poke(c.mem);
    cpu.load(c.org, c.code);
    TCPURegisters &r = cpu.regs();
    r.A = uint8_t(c.in.a);
    r.X = uint8_t(c.in.x);
    r.Y = uint8_t(c.in.y);
    r.P = uint8_t(c.in.p);
    r.S = uint8_t(c.in.s);
    r.PC = c.org;
}

// Registers as expected, and memory equal to `before` apart from c.changed.
void verify(const CoreFixture &cpu, const OpCase &c, std::vector<uint8_t> before, int cycles) {
    const TCPURegisters &r = cpu.regs();
    auto want = [](int expected, int in) { return expected < 0 ? in : expected; };
    QCOMPARE(hex(r.A), hex(want(c.out.a, c.in.a)));
    QCOMPARE(hex(r.X), hex(want(c.out.x, c.in.x)));
    QCOMPARE(hex(r.Y), hex(want(c.out.y, c.in.y)));
    QCOMPARE(flagString(r.P), flagString(want(c.out.p, c.in.p)));
    QCOMPARE(hex(r.S), hex(want(c.out.s, c.in.s)));
    // With no out.pc, the PC must sit just past the code: org 0x0300 with a 3-byte instruction
    // expects 0x0303.
    QCOMPARE(hex(r.PC, 4), hex(want(c.out.pc, c.org + int(c.code.size())), 4));
    for (const Poke &p : c.changed)
        before[p.addr] = p.value;
    // Any byte the instruction wrote outside c.changed, or wrote with another value, shows up as
    // the first difference.
    const QString diff = memoryDiff(cpu.mem(), before);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // Cycles are compared only when the row gives a count.
    if (c.cycles >= 0) QCOMPARE(cycles, c.cycles);
}

void runCase(const OpCase &c) {
    CoreFixture cpu;
    prepare(cpu, c);
    // The snapshot is taken after setup and before the step, so verify sees only what the
    // instruction itself wrote.
    const std::vector<uint8_t> before = cpu.snapshot();
    const int cycles = cpu.step();
    verify(cpu, c, before, cycles);
}

// Adds a row named name with c as its single column.
void row(const char *name, const OpCase &c) {
    QTest::newRow(name) << c;
}

// Addressing modes with their operand, index registers and pointers. Each mode puts its
// operand at ea; a decoy byte sits where a wrongly computed address would point.
enum Mode { Imm, Zp, ZpX, ZpY, Abs, AbsX, AbsXc, AbsY, AbsYc, IzX, IzY, IzYc };

// How one addressing mode is set up: the operand bytes after the opcode, X and Y values (-1 keeps
// the row's), pokes for pointers and decoys, and the effective address ea (-1 for immediate).
struct ModeSetup {
    const char *name;
    std::vector<uint8_t> operand;
    int x = -1, y = -1;
    Pokes setup;
    int ea = -1;
};

// Differs from every operand value the rows put at ea, so a read from a decoy address gives a
// wrong result.
constexpr uint8_t kDecoy = 0x5A;

ModeSetup modeSetup(Mode m) {
    switch (m) {
    case Imm: return {"#imm", {}, -1, -1, {}, -1};
    case Zp: return {"zp", {0x10}, -1, -1, {}, 0x0010};
    // Zero page 0x10 plus X 5 gives ea 0x15. The decoy at the unindexed address catches an index
    // that was left out.
    case ZpX: return {"zp,X", {0x10}, 0x05, -1, {{0x0010, kDecoy}}, 0x0015};
    case ZpY: return {"zp,Y", {0x10}, -1, 0x05, {{0x0010, kDecoy}}, 0x0015};
    case Abs: return {"abs", {0x34, 0x12}, -1, -1, {}, 0x1234};
    case AbsX: return {"abs,X", {0x00, 0x12}, 0x10, -1, {{0x1200, kDecoy}}, 0x1210};
    // 0x12F0 plus X 0x20 carries into page 0x13, giving ea 0x1310. The decoy at 0x1210 catches a
    // sum whose carry into the high byte was dropped.
    case AbsXc: return {"abs,X cross", {0xF0, 0x12}, 0x20, -1, {{0x1210, kDecoy}}, 0x1310};
    case AbsY: return {"abs,Y", {0x00, 0x12}, -1, 0x10, {{0x1200, kDecoy}}, 0x1210};
    case AbsYc: return {"abs,Y cross", {0xF0, 0x12}, -1, 0x20, {{0x1210, kDecoy}}, 0x1310};
    case IzX:
        // Pointer operand 0x20 plus X 4 selects the pointer at 0x24, which holds 0x1234. The
        // unindexed pointer at 0x20 leads to the decoy at 0x1200.
        return {"(zp,X)",
                {0x20},
                0x04,
                -1,
                {{0x20, 0x00}, {0x21, 0x12}, {0x1200, kDecoy}, {0x24, 0x34}, {0x25, 0x12}},
                0x1234};
    case IzY:
        // The pointer at 0x30 holds 0x1200, and Y 5 gives ea 0x1205. The decoy sits at the
        // pointer's own target and catches a missing Y.
        return {"(zp),Y", {0x30}, -1, 0x05, {{0x30, 0x00}, {0x31, 0x12}, {0x1200, kDecoy}}, 0x1205};
    case IzYc:
        // The pointer holds 0x12FF, and Y 2 carries it to 0x1301. The decoy at 0x1201 catches a
        // lost carry into the high byte.
        return {"(zp),Y cross", {0x30}, -1, 0x02, {{0x30, 0xFF}, {0x31, 0x12}, {0x1201, kDecoy}},
                0x1301};
    }
    // Reached only for a value outside Mode.
    return {};
}

// One opcode of a family: its addressing mode and the cycle count expected for its row.
struct ModeOp {
    Mode mode;
    int opcode;
    int cycles;
};
using ModeOps = std::vector<ModeOp>;

// ORA AND EOR ADC LDA CMP SBC; b is the (zp,X) opcode of the group.
ModeOps readGroup(int b) {
    // Opcodes are offsets from b; for example, b 0xA1 gives #imm 0xA9, zp 0xA5 and abs 0xAD. The
    // crossing rows of abs,X, abs,Y and (zp),Y cost one cycle more than their plain rows.
    return {{Imm, b + 0x08, 2},  {Zp, b + 0x04, 3},    {ZpX, b + 0x14, 4},  {Abs, b + 0x0C, 4},
            {AbsX, b + 0x1C, 4}, {AbsXc, b + 0x1C, 5}, {AbsY, b + 0x18, 4}, {AbsYc, b + 0x18, 5},
            {IzX, b, 6},         {IzY, b + 0x10, 5},   {IzYc, b + 0x10, 6}};
}

// STA: no page-crossing penalty.
ModeOps storeGroup(int b) {
    // abs,X and abs,Y take 5 cycles and (zp),Y takes 6, whether or not the index crosses a page.
    return {{Zp, b + 0x04, 3},    {ZpX, b + 0x14, 4},  {Abs, b + 0x0C, 4},   {AbsX, b + 0x1C, 5},
            {AbsXc, b + 0x1C, 5}, {AbsY, b + 0x18, 5}, {AbsYc, b + 0x18, 5}, {IzX, b, 6},
            {IzY, b + 0x10, 6},   {IzYc, b + 0x10, 6}};
}

// ASL ROL LSR ROR DEC INC; z is the zp opcode.
ModeOps shiftGroup(int z) {
    // z 0xE6 gives zp,X 0xF6, abs 0xEE and abs,X 0xFE. abs,X takes 7 cycles with or without a page
    // crossing.
    return {{Zp, z, 5},
            {ZpX, z + 0x10, 6},
            {Abs, z + 0x08, 6},
            {AbsX, z + 0x18, 7},
            {AbsXc, z + 0x18, 7}};
}

// SLO RLA SRE RRA DCP ISC; z is the zp opcode.
ModeOps undocumentedRmw(int z) {
    // Besides the shift-group modes, these have abs,Y at z+0x14, (zp,X) at z-4 and (zp),Y at
    // z+0x0C; for z 0xC7 that is 0xDB, 0xC3 and 0xD3. No mode here has a crossing penalty.
    return {{Zp, z, 5},           {ZpX, z + 0x10, 6},  {Abs, z + 0x08, 6},   {AbsX, z + 0x18, 7},
            {AbsXc, z + 0x18, 7}, {AbsY, z + 0x14, 7}, {AbsYc, z + 0x14, 7}, {IzX, z - 0x04, 8},
            {IzY, z + 0x0C, 8},   {IzYc, z + 0x0C, 8}};
}

// One row for each mode: the operand memIn at the effective address (or as the immediate),
// registers `in` (index registers set by the mode), expecting `out` and memOut at ea.
void addFamily(const char *mnemonic, const ModeOps &ops, Regs in, int memIn, Expect out,
               int memOut = -1) {
    // Each mode in ops becomes one row named after the mnemonic and the mode, such as "LDA zp,X".
    for (const ModeOp &op : ops) {
        const ModeSetup m = modeSetup(op.mode);
        OpCase c;
        c.code = {uint8_t(op.opcode)};
        // An immediate operand follows the opcode directly. For Imm, m.operand is empty, so the
        // insert adds nothing.
        if (op.mode == Imm) c.code.push_back(uint8_t(memIn));
        c.code.insert(c.code.end(), m.operand.begin(), m.operand.end());
        c.in = in;
        // The mode's index values replace the row's. An index the mode does not use keeps the
        // row's value, which the expectation may also check.
        if (m.x >= 0) c.in.x = m.x;
        if (m.y >= 0) c.in.y = m.y;
        c.mem = m.setup;
        // The operand goes in after the mode's pokes at ea, so memIn is what the instruction
        // should find there.
        if (m.ea >= 0) c.mem.push_back({uint16_t(m.ea), uint8_t(memIn)});
        c.out = out;
        // With memOut given, ea is the one byte that may change, and it must change to memOut.
        // Otherwise no memory may change.
        if (memOut >= 0) c.changed = {{uint16_t(m.ea), uint8_t(memOut)}};
        c.cycles = op.cycles;
        QTest::addRow("%s %s", mnemonic, m.name) << c;
    }
}

// Encoded length and base cycles of every opcode (0: JAM).
constexpr uint8_t kLength[256] = {
    2, 2, 0, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3, // 0x
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3, // 1x
    3, 2, 0, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3, // 2x
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3, // 3x
    1, 2, 0, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3, // 4x
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3, // 5x
    1, 2, 0, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3, // 6x
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3, // 7x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3, // 8x
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3, // 9x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3, // Ax
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3, // Bx
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3, // Cx
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3, // Dx
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3, // Ex
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3, // Fx
};

// Indexed by opcode like kLength. opcodeSweep adds a cycle for opcodes in hasCrossPenalty when the
// index crosses a page, and does not check the opcodes in isUnstable.
constexpr uint8_t kCycles[256] = {
    7, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6, // 0x
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // 1x
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6, // 2x
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // 3x
    6, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6, // 4x
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // 5x
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6, // 6x
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // 7x
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4, // 8x
    2, 6, 0, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5, // 9x
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4, // Ax
    2, 5, 0, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4, // Bx
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6, // Cx
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // Dx
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6, // Ex
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // Fx
};

bool changesFlow(int op) {
    // Opcodes whose next PC is not simply past the instruction (BRK, JSR, RTI, JMP, RTS and JMP
    // (ind)), so opcodeSweep skips their length check. Branches stay untaken there and need no
    // entry.
    return op == 0x00 || op == 0x20 || op == 0x40 || op == 0x4C || op == 0x60 || op == 0x6C;
}

bool isUnstable(int op) {
    // Opcodes whose cycle count opcodeSweep does not check; their length is still checked.
    for (int u : {0x8B, 0xAB, 0x93, 0x9F, 0x9E, 0x9C, 0x9B, 0xBB})
        if (op == u) return true;
    return false;
}

// Indexed reads that take a cycle more when the index carries into the next page.
bool hasCrossPenalty(int op) {
    // opcodeSweep expects one cycle more for these when X and Y are 1, since its operand $12FF
    // plus 1 reaches $1300.
    for (int p : {0x11, 0x19, 0x1D, 0x31, 0x39, 0x3D, 0x51, 0x59, 0x5D, 0x71, 0x79,
                  0x7D, 0xB1, 0xB9, 0xBD, 0xD1, 0xD9, 0xDD, 0xF1, 0xF9, 0xFD, 0xBC,
                  0xBE, 0xB3, 0xBF, 0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC})
        if (op == p) return true;
    return false;
}

// Reference arithmetic of the NMOS part; nvzc holds the N, V, Z and C bits of P.
struct AluResult {
    // The 8-bit accumulator result.
    int a;
    // Holds only N, V, Z and C; the caller ORs in the mode bits to get the full expected P.
    int nvzc;
};

int nz(int r) {
    // N is bit 7 of the result, and Z is set for zero: nz(0x80) is N and nz(0) is Z.
    return (r & N) | (r == 0 ? Z : 0);
}

// 0x7F + 0x01 with no carry gives 0x80. Both operands are positive and the result is negative, so
// N and V are set, and C is clear since the sum fits in a byte.
AluResult adcBinary(int a, int m, int c) {
    const int sum = a + m + c;
    const int r = sum & 0xFF;
    // Overflow occurs when a and m share a sign bit and the result's sign differs from it.
    const bool overflow = ~(a ^ m) & (a ^ r) & 0x80;
    return {r, nz(r) | (sum > 0xFF ? C : 0) | (overflow ? V : 0)};
}

// The borrow is 1 - c, and C means no borrow. 0x50 - 0xB0 with C set gives 0xA0 with N and V set
// and C clear.
AluResult sbcBinary(int a, int m, int c) {
    const int diff = a - m - (1 - c);
    const int r = diff & 0xFF;
    // Overflow occurs when a and m differ in sign and the result's sign differs from a.
    const bool overflow = (a ^ m) & (a ^ r) & 0x80;
    return {r, nz(r) | (diff >= 0 ? C : 0) | (overflow ? V : 0)};
}

// Digit by digit. Z comes from the binary sum; N and V from the result with the low digit
// adjusted but the high digit not yet; C from the adjusted high digit.
AluResult adcDecimal(int a, int m, int c) {
    // Take 0x15 + 0x27 with no carry. The low digits give 12, which is adjusted to 2 with a carry
    // into the high digit; the high digit is 1 + 2 + 1 = 4, so A is 0x42.
    int lo = (a & 0x0F) + (m & 0x0F) + c;
    int hi = (a >> 4) + (m >> 4);
    if (lo > 9) {
        lo = (lo + 6) & 0x0F;
        ++hi;
    }
    const int mid = (hi << 4 | lo) & 0xFF;
    // Take 0x99 + 0x01. The binary sum 0x9A is not zero, so Z stays clear; mid is 0xA0, so N is
    // set; the high digit 10 then gives C and A 0x00.
    int f = (mid & N) | (((a + m + c) & 0xFF) == 0 ? Z : 0);
    // The same overflow rule as binary, applied to mid rather than to the final result.
    if (~(a ^ m) & (a ^ mid) & 0x80) f |= V;
    if (hi > 9) {
        hi += 6;
        f |= C;
    }
    return {(hi << 4 | lo) & 0xFF, f};
}

// Flags exactly as in binary; the accumulator adjusted digit by digit.
AluResult sbcDecimal(int a, int m, int c) {
    // Take 0x10 - 0x01 with C set. The low digit goes to -1 and is adjusted by 6 to 9, borrowing
    // from the high digit, which gives 0x09.
    int lo = (a & 0x0F) - (m & 0x0F) - (1 - c);
    int hi = (a >> 4) - (m >> 4);
    if (lo < 0) {
        lo = (lo - 6) & 0x0F;
        --hi;
    }
    // A high digit below zero is adjusted by 6 as well. 0x00 - 0x01 gives lo 9 and hi -1, which
    // becomes 9, so A is 0x99.
    if (hi < 0) hi -= 6;
    return {(hi & 0x0F) << 4 | lo, sbcBinary(a, m, c).nvzc};
}

// Trap handlers are plain functions: they log into this state.
struct TrapState {
    // The core the test expects; note flags any handler call that receives another core.
    TCoreRecord *core = nullptr;
    bool wrongCore = false;
    // The byte readTrap reports as read.
    int readValue = 0;
    // The address fixedCallTrap returns.
    int callResult = 0;
    QStringList events;
    // S at the entry of the last call trap; -1 while none has run.
    int stackSeen = -1;
    // The bytes pulled by pull, in the order pulled.
    QList<int> pulled;
};
// A single global because the handlers are plain function pointers; init resets it before every
// test.
TrapState gTraps;

void note(TCoreRecord *core, char kind, uint16_t addr, uint8_t data) {
    if (core != gTraps.core) gTraps.wrongCore = true;
    // Logs kind, address and data in the form "R 1234 00", which the trap rows expect.
    gTraps.events << QString::asprintf("%c %04X %02X", kind, addr, data);
}

int pull(TCoreRecord *core) {
    // Increments S before reading from the stack page, as a 6502 pull does.
    ++core->registers->S;
    const int v = core->memory[0x100 | core->registers->S];
    gTraps.pulled << v;
    return v;
}

int readTrap(TCoreRecord *core, uint16_t addr, uint8_t data) {
    // The rows expect data 00 here even where memory holds 0x11, so the core does not pass the
    // memory byte to a read trap.
    note(core, 'R', addr, data);
    // readValue 0x80 gives 0x7F80, and LDA abs still loads 0x80.
    return 0x7F00 | gTraps.readValue; // only the low byte counts
}

int writeTrap(TCoreRecord *core, uint16_t addr, uint8_t data) {
    // Returns the data, yet the STA abs row expects memory to keep 0x11: the core leaves a trapped
    // write to the handler.
    note(core, 'W', addr, data);
    return data;
}

int fixedCallTrap(TCoreRecord *core, uint16_t addr, uint8_t data) {
    note(core, 'C', addr, data);
    gTraps.stackSeen = core->registers->S;
    // Pulls nothing, so callTrapResult sees S as the jumping instruction left it.
    return gTraps.callResult;
}

// A host-side subroutine: pulls the return address, leaves results in A and X.
int subroutineTrap(TCoreRecord *core, uint16_t addr, uint8_t data) {
    note(core, 'C', addr, data);
    gTraps.stackSeen = core->registers->S;
    // Pulls the low byte first. A JSR at 0x0300 pushed 0x0302, so 0x02 and then 0x03 come off.
    const int lo = pull(core);
    const int hi = pull(core);
    core->registers->A = 0x77;
    core->registers->X = 0x88;
    // Adds one like RTS, so 0x0302 becomes 0x0303, the byte after the JSR.
    return ((hi << 8 | lo) + 1) & 0xFFFF;
}

// A host-side interrupt handler: pulls P and the return address, like RTI.
int interruptTrap(TCoreRecord *core, uint16_t addr, uint8_t data) {
    note(core, 'C', addr, data);
    gTraps.stackSeen = core->registers->S;
    const int p = pull(core);
    const int lo = pull(core);
    const int hi = pull(core);
    core->registers->P = uint8_t(p);
    // Unlike subroutineTrap, adds nothing, as RTI does: the pushed address is the resume address.
    return hi << 8 | lo;
}

enum Trigger { Step, Irq, Nmi };

// Step executes one instruction (a BRK in the tests that use it); Irq and Nmi call the core's
// interrupt entries without stepping.
void trigger(CoreFixture &cpu, int how) {
    switch (how) {
    case Step: cpu.step(); break;
    case Irq: M6502_irq(cpu.core()); break;
    case Nmi: M6502_nmi(cpu.core()); break;
    }
}

} // namespace

// Tests of the core through the M6502_ functions, mostly on a CoreFixture. Each data-driven slot
// pairs with a _data slot that builds its rows.
class TestCore6502 : public QObject {
    Q_OBJECT

private slots:
    void init();

    void creation();
    void sharedMemory();

    void instructions_data();
    void instructions();
    void opcodeSweep_data();
    void opcodeSweep();
    void jam_data();
    void jam();

    void arithmetic_data();
    void arithmetic();

    void interrupts_data();
    void interrupts();
    void reset_data();
    void reset();
    void brk_data();
    void brk();
    void returnFromInterrupt_data();
    void returnFromInterrupt();

    void jmpIndirect_data();
    void jmpIndirect();
    void zeroPageWrap_data();
    void zeroPageWrap();

    void dataTraps_data();
    void dataTraps();
    void callTrapFromJsr();
    void callTrapThroughJmpStub();
    void callTrapResult_data();
    void callTrapResult();
    void callTrapInterrupt_data();
    void callTrapInterrupt();

    void batchedRun();
    void batchedRunUntilLoop_data();
    void batchedRunUntilLoop();
    void functionalTest_data();
    void functionalTest();
};

void TestCore6502::init() {
    // The trap state is global, so it is reset before each test and each data row.
    gTraps = TrapState{};
}

// ---------------------------------------------------------------- creation and memory

void TestCore6502::creation() {
    // The caller's buffer holds LDA #$42 at 0x0300 for the second block.
    std::vector<uint8_t> buffer(0x10000);
    buffer[0x0300] = 0xA9; // LDA #$42
    buffer[0x0301] = 0x42;
    {
        // Given only memory, the core uses that buffer as is and supplies registers and a trap
        // table of its own.
        CorePtr core(M6502_new(nullptr, buffer.data(), nullptr));
        QVERIFY(core);
        QCOMPARE(core->memory, buffer.data());
        QVERIFY(core->registers);
        const TCPURegisters &r = *core->registers;
        // ORing the registers gives zero only if every register starts at zero.
        QCOMPARE(r.A | r.X | r.Y | r.P | r.S | r.PC, 0);
        QVERIFY(core->callbacks);
        const TCallbackTable &t = *core->callbacks;
        // The core's own trap table starts empty, with no read, write or call entry set.
        for (int a = 0; a < 0x10000; ++a) {
            if (t.read[a] || t.write[a] || t.call[a])
                QFAIL(qPrintable(QStringLiteral("trap set at %1").arg(hex(a, 4))));
        }
    }
    {
        TCPURegisters regs{};
        auto table = std::make_unique<TCallbackTable>();
        // Given registers and a table, the core works on the caller's objects: stepping the LDA
        // writes A in regs.
        CorePtr core(M6502_new(&regs, buffer.data(), table.get()));
        QCOMPARE(core->registers, &regs);
        QCOMPARE(core->callbacks, table.get());
        regs.PC = 0x0300;
        M6502_step(core.get());
        QCOMPARE(regs.A, uint8_t(0x42));
    }
    {
        // Given no memory, the core provides 64 KiB of zeroes.
        CorePtr core(M6502_new(nullptr, nullptr, nullptr));
        QVERIFY(core->memory);
        QVERIFY(std::all_of(core->memory, core->memory + 0x10000, [](uint8_t b) { return !b; }));
    }
}

void TestCore6502::sharedMemory() {
    std::vector<uint8_t> buffer(0x10000);
    // Both fixtures run on one buffer but have their own registers and trap tables.
    CoreFixture one(buffer.data());
    CoreFixture two(buffer.data());
    QCOMPARE(one.core()->memory, buffer.data());
    QCOMPARE(two.core()->memory, buffer.data());
    QVERIFY(one.core()->registers != two.core()->registers);
    QVERIFY(one.core()->callbacks != two.core()->callbacks);

    gTraps.core = one.core();
    one.traps().write[0x2001] = &writeTrap;                 // core one only
    one.load(0x0300, {0xA9, 0x42, 0x8D, 0x00, 0x20});       // LDA #$42; STA $2000
    two.load(0x0400, {0xAD, 0x00, 0x20, 0x8D, 0x01, 0x20}); // LDA $2000; STA $2001
    one.regs().PC = 0x0300;
    two.regs().PC = 0x0400;

    // One runs the LDA and the STA, writing 0x42 to 0x2000 in the shared buffer. Two then loads it
    // there and stores it to 0x2001.
    one.step();
    one.step();
    QCOMPARE(buffer[0x2000], uint8_t(0x42));
    two.step();
    QCOMPARE(two.regs().A, uint8_t(0x42));
    two.step();
    QCOMPARE(buffer[0x2001], uint8_t(0x42));
    // No event is logged: the trap installed on one does not fire for two's store.
    QVERIFY(gTraps.events.isEmpty());
}

// ---------------------------------------------------------------- instructions

void TestCore6502::instructions_data() {
    // Each row is one OpCase run by runCase.
    QTest::addColumn<OpCase>("c");

    // Loads and stores, every addressing mode.
    addFamily("LDA", readGroup(0xA1), {.a = 0x00, .p = U | Z}, 0x80, {.a = 0x80, .p = U | N});
    // LDX of zero clears N and sets Z; its indexed modes use Y.
    addFamily("LDX",
              {{Imm, 0xA2, 2},
               {Zp, 0xA6, 3},
               {ZpY, 0xB6, 4},
               {Abs, 0xAE, 4},
               {AbsY, 0xBE, 4},
               {AbsYc, 0xBE, 5}},
              {.x = 0x55, .p = U | N}, 0x00, {.x = 0x00, .p = U | Z});
    // LDY of 0x80 sets N; its indexed modes use X.
    addFamily("LDY",
              {{Imm, 0xA0, 2},
               {Zp, 0xA4, 3},
               {ZpX, 0xB4, 4},
               {Abs, 0xAC, 4},
               {AbsX, 0xBC, 4},
               {AbsXc, 0xBC, 5}},
              {.y = 0x01}, 0x80, {.y = 0x80, .p = U | N});
    // Stores write the register at ea and leave P as it was. The 0x99 there is replaced by A's
    // 0x00 without setting Z.
    addFamily("STA", storeGroup(0x81), {.a = 0x00}, 0x99, {}, 0x00);
    // X 0x80 is stored without setting N.
    addFamily("STX", {{Zp, 0x86, 3}, {ZpY, 0x96, 4}, {Abs, 0x8E, 4}}, {.x = 0x80}, 0x99, {}, 0x80);
    addFamily("STY", {{Zp, 0x84, 3}, {ZpX, 0x94, 4}, {Abs, 0x8C, 4}}, {.y = 0x80}, 0x99, {}, 0x80);

    // Arithmetic and logic.
    addFamily("ADC", readGroup(0x61), {.a = 0x7F, .p = U | C}, 0x80, {.a = 0x00, .p = U | Z | C});
    // 0x50 - 0xB0 with no borrow in gives 0xA0 with N and V set and C cleared.
    addFamily("SBC", readGroup(0xE1), {.a = 0x50, .p = U | C}, 0xB0, {.a = 0xA0, .p = U | N | V});
    // 0xF0 & 0x8F is 0x80.
    addFamily("AND", readGroup(0x21), {.a = 0xF0}, 0x8F, {.a = 0x80, .p = U | N});
    // 0 | 0 is zero, so Z is set and the N from the input is cleared.
    addFamily("ORA", readGroup(0x01), {.a = 0x00, .p = U | N}, 0x00, {.p = U | Z});
    // 0xFF ^ 0x7F is 0x80.
    addFamily("EOR", readGroup(0x41), {.a = 0xFF}, 0x7F, {.a = 0x80, .p = U | N});
    // With equal values, Z and C are set, N is cleared and A is unchanged.
    addFamily("CMP", readGroup(0xC1), {.a = 0x40, .p = U | N}, 0x40, {.p = U | Z | C});
    // 0x40 against 0x41 borrows: C is cleared and N comes from the difference 0xFF.
    addFamily("CPX", {{Imm, 0xE0, 2}, {Zp, 0xE4, 3}, {Abs, 0xEC, 4}}, {.x = 0x40, .p = U | C}, 0x41,
              {.p = U | N});
    // 0x41 against 0x40 sets only C.
    addFamily("CPY", {{Imm, 0xC0, 2}, {Zp, 0xC4, 3}, {Abs, 0xCC, 4}}, {.y = 0x41}, 0x40,
              {.p = U | C});
    // N and V come from bits 7 and 6 of the operand, and Z from A & operand, here 0x01 & 0xC0 = 0.
    addFamily("BIT", {{Zp, 0x24, 3}, {Abs, 0x2C, 4}}, {.a = 0x01}, 0xC0, {.p = U | N | V | Z});
    row("ADC #imm signed overflow",
        {.code = {0x69, 0x01}, .in = {.a = 0x7F}, .out = {.a = 0x80, .p = U | N | V}, .cycles = 2});
    // 0x80 + 0x80 is 0x100. Two negatives give a non-negative result, so Z, V and C are set
    // together.
    row("ADC #imm negative overflow", {.code = {0x69, 0x80},
                                       .in = {.a = 0x80},
                                       .out = {.a = 0x00, .p = U | Z | V | C},
                                       .cycles = 2});
    // 0x20 + 0x10 + carry is 0x31, and C is cleared.
    row("ADC #imm carry in", {.code = {0x69, 0x10},
                              .in = {.a = 0x20, .p = U | C},
                              .out = {.a = 0x31, .p = U},
                              .cycles = 2});
    // 0 - 1 borrows, giving A 0xFF with N set and C cleared.
    row("SBC #imm borrow out", {.code = {0xE9, 0x01},
                                .in = {.a = 0x00, .p = U | C},
                                .out = {.a = 0xFF, .p = U | N},
                                .cycles = 2});
    // C clear in P means a borrow in. 3 - 1 - 1 is 1, and C is set since nothing borrows out.
    row("SBC #imm borrow in",
        {.code = {0xE9, 0x01}, .in = {.a = 0x03}, .out = {.a = 0x01, .p = U | C}, .cycles = 2});
    // 0x80 - 1 is 0x7F. A negative minus a positive gives a positive, so V is set.
    row("SBC #imm overflow", {.code = {0xE9, 0x01},
                              .in = {.a = 0x80, .p = U | C},
                              .out = {.a = 0x7F, .p = U | V | C},
                              .cycles = 2});
    // Z and C from the input are cleared; N comes from 0x40 - 0x41 = 0xFF.
    row("CMP #imm less", {.code = {0xC9, 0x41},
                          .in = {.a = 0x40, .p = U | Z | C},
                          .out = {.p = U | N},
                          .cycles = 2});
    row("CMP #imm greater",
        {.code = {0xC9, 0x40}, .in = {.a = 0x41}, .out = {.p = U | C}, .cycles = 2});
    // The compare is unsigned: 0x80 is above 0x01, so C is set. N stays clear since 0x80 - 0x01 is
    // 0x7F.
    row("CMP #imm unsigned",
        {.code = {0xC9, 0x01}, .in = {.a = 0x80}, .out = {.p = U | C}, .cycles = 2});
    // 0xFF & 0x3F is not zero, and bits 7 and 6 of the operand are clear, so N, V and Z are all
    // cleared.
    row("BIT abs clears N V Z", {.code = {0x2C, 0x34, 0x12},
                                 .in = {.a = 0xFF, .p = U | N | V | Z},
                                 .mem = {{0x1234, 0x3F}},
                                 .out = {.p = U},
                                 .cycles = 4});

    // Read-modify-write.
    addFamily("INC", shiftGroup(0xE6), {}, 0x7F, {.p = U | N}, 0x80);
    addFamily("DEC", shiftGroup(0xC6), {}, 0x01, {.p = U | Z}, 0x00);
    // Bit 7 of 0x81 goes to C, and the result 0x02 has no N.
    addFamily("ASL", shiftGroup(0x06), {}, 0x81, {.p = U | C}, 0x02);
    // The N from the input is cleared. 0x01 shifts out to C, leaving zero.
    addFamily("LSR", shiftGroup(0x46), {.p = U | N}, 0x01, {.p = U | Z | C}, 0x00);
    // The carry enters bit 0 and bit 7 leaves to C, so 0x80 becomes 0x01 with C set.
    addFamily("ROL", shiftGroup(0x26), {.p = U | C}, 0x80, {.p = U | C}, 0x01);
    // The carry enters bit 7 and bit 0 leaves to C, so 0x01 becomes 0x80 with N and C set.
    addFamily("ROR", shiftGroup(0x66), {.p = U | C}, 0x01, {.p = U | N | C}, 0x80);
    row("ASL A", {.code = {0x0A}, .in = {.a = 0x81}, .out = {.a = 0x02, .p = U | C}, .cycles = 2});
    row("LSR A", {.code = {0x4A},
                  .in = {.a = 0x01, .p = U | N},
                  .out = {.a = 0x00, .p = U | Z | C},
                  .cycles = 2});
    row("ROL A", {.code = {0x2A},
                  .in = {.a = 0x80, .p = U | C},
                  .out = {.a = 0x01, .p = U | C},
                  .cycles = 2});
    row("ROR A", {.code = {0x6A},
                  .in = {.a = 0x01, .p = U | C},
                  .out = {.a = 0x80, .p = U | N | C},
                  .cycles = 2});
    // X wraps from 0xFF to 0x00 with Z set.
    row("INX", {.code = {0xE8}, .in = {.x = 0xFF}, .out = {.x = 0x00, .p = U | Z}, .cycles = 2});
    row("INY", {.code = {0xC8}, .in = {.y = 0x7F}, .out = {.y = 0x80, .p = U | N}, .cycles = 2});
    // X wraps from 0x00 to 0xFF with N set.
    row("DEX", {.code = {0xCA}, .in = {.x = 0x00}, .out = {.x = 0xFF, .p = U | N}, .cycles = 2});
    row("DEY", {.code = {0x88}, .in = {.y = 0x01}, .out = {.y = 0x00, .p = U | Z}, .cycles = 2});

    // Transfers.
    row("TAX", {.code = {0xAA},
                .in = {.a = 0x00, .x = 0x05, .p = U | N},
                .out = {.x = 0x00, .p = U | Z},
                .cycles = 2});
    row("TAY", {.code = {0xA8}, .in = {.a = 0x80}, .out = {.y = 0x80, .p = U | N}, .cycles = 2});
    row("TXA", {.code = {0x8A}, .in = {.x = 0x80}, .out = {.a = 0x80, .p = U | N}, .cycles = 2});
    row("TYA", {.code = {0x98},
                .in = {.a = 0x05, .p = U | N},
                .out = {.a = 0x00, .p = U | Z},
                .cycles = 2});
    row("TSX", {.code = {0xBA}, .in = {.s = 0x80}, .out = {.x = 0x80, .p = U | N}, .cycles = 2});
    // X is zero, yet Z stays clear: TXS does not touch P.
    row("TXS leaves flags", {.code = {0x9A}, .in = {.x = 0x00}, .out = {.s = 0x00}, .cycles = 2});

    // Stack.
    row("PHA", {.code = {0x48},
                .in = {.a = 0x42},
                .out = {.s = 0xFC},
                .changed = {{0x01FD, 0x42}},
                .cycles = 3});
    // S 0x00 writes to 0x0100 and wraps to 0xFF.
    row("PHA wraps S", {.code = {0x48},
                        .in = {.a = 0x42, .s = 0x00},
                        .out = {.s = 0xFF},
                        .changed = {{0x0100, 0x42}},
                        .cycles = 3});
    // S rises first, then 0x01FD is read. A zero sets Z and clears N.
    row("PLA", {.code = {0x68},
                .in = {.a = 0x55, .p = U | N, .s = 0xFC},
                .mem = {{0x01FD, 0x00}},
                .out = {.a = 0x00, .p = U | Z, .s = 0xFD},
                .cycles = 4});
    // S 0xFF wraps to 0x00, and the byte comes from 0x0100, not from the decoy at 0x0200.
    row("PLA wraps S", {.code = {0x68},
                        .in = {.s = 0xFF},
                        .mem = {{0x0100, 0x80}, {0x0200, kDecoy}},
                        .out = {.a = 0x80, .p = U | N, .s = 0x00},
                        .cycles = 4});
    // P 0xA1 is pushed with B (0x10) added, as 0xB1; P itself is unchanged.
    row("PHP pushes B and bit 5", {.code = {0x08},
                                   .in = {.p = U | N | C},
                                   .out = {.s = 0xFC},
                                   .changed = {{0x01FD, 0xB1}},
                                   .cycles = 3});
    row("PLP zero", {.code = {0x28},
                     .in = {.p = U | N | Z | C, .s = 0xFC},
                     .mem = {{0x01FD, 0x00}},
                     .out = {.p = U, .s = 0xFD},
                     .cycles = 4});
    // Every bit pulled is kept, B and bit 5 included.
    row("PLP all ones", {.code = {0x28},
                         .in = {.s = 0xFC},
                         .mem = {{0x01FD, 0xFF}},
                         .out = {.p = 0xFF, .s = 0xFD},
                         .cycles = 4});
    // Bit 5 is set on the pulled 0xCB, giving 0xEB; B is left as pulled.
    row("PLP forces bit 5", {.code = {0x28},
                             .in = {.s = 0xFC},
                             .mem = {{0x01FD, 0xCB}},
                             .out = {.p = 0xEB, .s = 0xFD},
                             .cycles = 4});

    // Jumps and returns.
    row("JMP abs", {.code = {0x4C, 0x00, 0x40}, .out = {.pc = 0x4000}, .cycles = 3});
    // The pointer at 0x1220 holds 0x5000, low byte first.
    row("JMP (ind)", {.code = {0x6C, 0x20, 0x12},
                      .mem = {{0x1220, 0x00}, {0x1221, 0x50}},
                      .out = {.pc = 0x5000},
                      .cycles = 5});
    // JSR pushes the address of its own last byte, 0x0302: high byte 0x03 at 0x01FD, then low byte
    // 0x02 at 0x01FC.
    row("JSR", {.code = {0x20, 0x00, 0x40},
                .out = {.s = 0xFB, .pc = 0x4000},
                .changed = {{0x01FD, 0x03}, {0x01FC, 0x02}},
                .cycles = 6});
    // JSR fetches the target's high byte after its pushes: on the stack page
    // the pushed return address can replace it.
    row("JSR on the stack page, PCH pushed over the high byte",
        {.code = {0x20, 0x34, 0x12},
         .in = {.s = 0xF2},
         .out = {.s = 0xF0, .pc = 0x0134},
         .changed = {{0x01F2, 0x01}, {0x01F1, 0xF2}},
         .cycles = 6,
         .org = 0x01F0});
    // With S 0xF3, PCH 0x01 goes to 0x01F3 and PCL 0xF2 to 0x01F2, the target's high byte, so the
    // jump goes to 0xF234. In the row above, S 0xF2 puts PCH in that byte instead, giving 0x0134.
    row("JSR on the stack page, PCL pushed over the high byte",
        {.code = {0x20, 0x34, 0x12},
         .in = {.s = 0xF3},
         .out = {.s = 0xF1, .pc = 0xF234},
         .changed = {{0x01F3, 0x01}, {0x01F2, 0xF2}},
         .cycles = 6,
         .org = 0x01F0});
    // With S at 0xFD the pushes miss the code, and the operand 0x1234 is used as written.
    row("JSR on the stack page, pushes elsewhere", {.code = {0x20, 0x34, 0x12},
                                                    .out = {.s = 0xFB, .pc = 0x1234},
                                                    .changed = {{0x01FD, 0x01}, {0x01FC, 0xF2}},
                                                    .cycles = 6,
                                                    .org = 0x01F0});
    // Pulls 0x02 and then 0x03 and adds one, so 0x0302 becomes 0x0303.
    row("RTS", {.code = {0x60},
                .in = {.s = 0xFB},
                .mem = {{0x01FC, 0x02}, {0x01FD, 0x03}},
                .out = {.s = 0xFD, .pc = 0x0303},
                .cycles = 6});
    // P 0xC3 is pulled with bit 5 set, giving 0xE3, and PC 0x1234 is pulled with nothing added.
    row("RTI", {.code = {0x40},
                .in = {.s = 0xFA},
                .mem = {{0x01FB, 0xC3}, {0x01FC, 0x34}, {0x01FD, 0x12}},
                .out = {.p = 0xE3, .s = 0xFD, .pc = 0x1234},
                .cycles = 6});

    // Branches: taken and not, page crossing measured from the next instruction.
    struct Branch {
        const char *name;
        // flag is the P bit the branch tests, and onSet is whether it branches when that bit is
        // set.
        int opcode, flag;
        bool onSet;
    };
    for (const Branch &b : {Branch{"BPL", 0x10, N, false}, Branch{"BMI", 0x30, N, true},
                            Branch{"BVC", 0x50, V, false}, Branch{"BVS", 0x70, V, true},
                            Branch{"BCC", 0x90, C, false}, Branch{"BCS", 0xB0, C, true},
                            Branch{"BNE", 0xD0, Z, false}, Branch{"BEQ", 0xF0, Z, true}}) {
        // takenP holds the bit for a branch-on-set and leaves it clear for a branch-on-clear;
        // notTakenP is the opposite.
        const int takenP = U | (b.onSet ? b.flag : 0);
        const int notTakenP = U | (b.onSet ? 0 : b.flag);
        // The offset counts from the next instruction: 0x0302 + 0x10 is 0x0312, on the same page,
        // so 3 cycles.
        QTest::addRow("%s taken", b.name) << OpCase{.code = {uint8_t(b.opcode), 0x10},
                                                    .in = {.p = takenP},
                                                    .out = {.pc = 0x0312},
                                                    .cycles = 3};
        // An untaken branch ends past its two bytes, at 0x0302, in 2 cycles.
        QTest::addRow("%s not taken", b.name)
            << OpCase{.code = {uint8_t(b.opcode), 0x10}, .in = {.p = notTakenP}, .cycles = 2};
    }
    // Offset 0xF0 is -16, so 0x0382 - 16 is 0x0372, on the same page.
    row("BNE backward", {.code = {0xD0, 0xF0}, .out = {.pc = 0x0372}, .cycles = 3, .org = 0x0380});
    // 0x02F2 + 0x20 is 0x0312, on a different page from 0x02F2, so 4 cycles.
    row("BNE forward across a page",
        {.code = {0xD0, 0x20}, .out = {.pc = 0x0312}, .cycles = 4, .org = 0x02F0});
    // 0x0302 - 16 is 0x02F2, back across a page, so 4 cycles.
    row("BNE backward across a page",
        {.code = {0xD0, 0xF0}, .out = {.pc = 0x02F2}, .cycles = 4, .org = 0x0300});
    // The branch itself is on page 0x02, but 0x0300 + 1 stays on the next instruction's page, so 3
    // cycles.
    row("BNE within the next instruction's page",
        {.code = {0xD0, 0x01}, .out = {.pc = 0x0301}, .cycles = 3, .org = 0x02FE});
    // 0x0300 - 2 is 0x02FE, the branch itself, on the page before the next instruction, so 4
    // cycles.
    row("BNE to itself from the next instruction's page",
        {.code = {0xD0, 0xFE}, .out = {.pc = 0x02FE}, .cycles = 4, .org = 0x02FE});

    // Flags.
    row("CLC", {.code = {0x18}, .in = {.p = U | C}, .out = {.p = U}, .cycles = 2});
    row("SEC", {.code = {0x38}, .out = {.p = U | C}, .cycles = 2});
    row("CLI", {.code = {0x58}, .in = {.p = U | I}, .out = {.p = U}, .cycles = 2});
    row("SEI", {.code = {0x78}, .out = {.p = U | I}, .cycles = 2});
    row("CLV", {.code = {0xB8}, .in = {.p = U | V}, .out = {.p = U}, .cycles = 2});
    row("CLD", {.code = {0xD8}, .in = {.p = U | D}, .out = {.p = U}, .cycles = 2});
    row("SED", {.code = {0xF8}, .out = {.p = U | D}, .cycles = 2});
    // NOP changes nothing but PC, which is checked with flags and A set.
    row("NOP", {.code = {0xEA}, .in = {.a = 0x12, .p = U | N | Z}, .cycles = 2});

    // Stable undocumented opcodes.
    addFamily("LAX",
              {{Zp, 0xA7, 3},
               {ZpY, 0xB7, 4},
               {Abs, 0xAF, 4},
               {AbsY, 0xBF, 4},
               {AbsYc, 0xBF, 5},
               {IzX, 0xA3, 6},
               {IzY, 0xB3, 5},
               {IzYc, 0xB3, 6}},
              {.a = 0x01, .x = 0x01, .p = U | Z}, 0x80, {.a = 0x80, .x = 0x80, .p = U | N});
    // Stores A & X, here 0xF3 & 0x3F = 0x33, leaving P alone.
    addFamily("SAX", {{Zp, 0x87, 3}, {ZpY, 0x97, 4}, {Abs, 0x8F, 4}}, {.a = 0xF3, .x = 0x3F}, 0x99,
              {}, 0x33);
    // X 4 selects the pointer at 0x24, which holds 0x1234; 0xFF & 0x04 is stored there.
    row("SAX (zp,X)", {.code = {0x83, 0x20},
                       .in = {.a = 0xFF, .x = 0x04},
                       .mem = {{0x24, 0x34}, {0x25, 0x12}},
                       .changed = {{0x1234, 0x04}},
                       .cycles = 6});
    // A zero result sets no Z, and the input N stays.
    row("SAX zero leaves flags", {.code = {0x87, 0x10},
                                  .in = {.a = 0xF0, .x = 0x0F, .p = U | N},
                                  .mem = {{0x10, 0x99}},
                                  .changed = {{0x10, 0x00}},
                                  .cycles = 3});
    // 0x41 is decremented to 0x40 and compared with A 0x40, setting Z and C.
    addFamily("DCP", undocumentedRmw(0xC7), {.a = 0x40}, 0x41, {.p = U | Z | C}, 0x40);
    // 0x0F is incremented to 0x10, which SBC takes from 0x20, giving A 0x10 with C set.
    addFamily("ISC", undocumentedRmw(0xE7), {.a = 0x20, .p = U | C}, 0x0F, {.a = 0x10, .p = U | C},
              0x10);
    // 0x81 shifted left is 0x02 with C set, then ORed into A to give 0x42.
    addFamily("SLO", undocumentedRmw(0x07), {.a = 0x40}, 0x81, {.a = 0x42, .p = U | C}, 0x02);
    // 0x80 rotated left with the carry is 0x01, with C from bit 7, then ANDed into A 0xFF to give
    // 0x01.
    addFamily("RLA", undocumentedRmw(0x27), {.a = 0xFF, .p = U | C}, 0x80, {.a = 0x01, .p = U | C},
              0x01);
    // 0x03 shifted right is 0x01 with C set, then EORed into A 0x01 to give zero, so Z is set.
    addFamily("SRE", undocumentedRmw(0x47), {.a = 0x01}, 0x03, {.a = 0x00, .p = U | Z | C}, 0x01);
    // 0x02 rotated right with the carry is 0x81 with C clear, then added to A 0x01 to give 0x82
    // with N set.
    addFamily("RRA", undocumentedRmw(0x67), {.a = 0x01, .p = U | C}, 0x02, {.a = 0x82, .p = U | N},
              0x81);
    // 0x00 decrements to 0xFF. 0x10 against 0xFF borrows, so C is clear, and the difference 0x11
    // sets neither N nor Z.
    row("DCP borrow", {.code = {0xC7, 0x10},
                       .in = {.a = 0x10},
                       .mem = {{0x10, 0x00}},
                       .changed = {{0x10, 0xFF}},
                       .cycles = 5});
    // 0x7F increments to 0x80. 0x7F - 0x80 with no borrow in is 0xFF, a borrow with signed
    // overflow, so N and V are set and C is cleared.
    row("ISC overflow", {.code = {0xE7, 0x10},
                         .in = {.a = 0x7F, .p = U | C},
                         .mem = {{0x10, 0x7F}},
                         .out = {.a = 0xFF, .p = U | N | V},
                         .changed = {{0x10, 0x80}},
                         .cycles = 5});
    // 0x01 rotated right with C clear is 0x00, and its bit 0 goes to C, which the add takes: 0x10
    // + 0x00 + 1 is 0x11.
    row("RRA carry from the rotate", {.code = {0x67, 0x10},
                                      .in = {.a = 0x10},
                                      .mem = {{0x10, 0x01}},
                                      .out = {.a = 0x11, .p = U},
                                      .changed = {{0x10, 0x00}},
                                      .cycles = 5});
    // A & 0x80 is 0x80, and C copies N.
    row("ANC $0B",
        {.code = {0x0B, 0x80}, .in = {.a = 0xFF}, .out = {.a = 0x80, .p = U | N | C}, .cycles = 2});
    // The second ANC opcode: 0x7F & 0xFF is 0x7F, so N is clear and C with it.
    row("ANC $2B", {.code = {0x2B, 0xFF},
                    .in = {.a = 0x7F, .p = U | C},
                    .out = {.a = 0x7F, .p = U},
                    .cycles = 2});
    row("ANC zero", {.code = {0x0B, 0x00},
                     .in = {.a = 0xFF, .p = U | N | C},
                     .out = {.a = 0x00, .p = U | Z},
                     .cycles = 2});
    // A & 0x03 is 0x03, shifted right to 0x01 with C set.
    row("ALR",
        {.code = {0x4B, 0x03}, .in = {.a = 0xFF}, .out = {.a = 0x01, .p = U | C}, .cycles = 2});
    // 0x80 shifts to 0x40, and the input N is cleared.
    row("ALR clears N", {.code = {0x4B, 0xFF},
                         .in = {.a = 0x80, .p = U | N},
                         .out = {.a = 0x40, .p = U},
                         .cycles = 2});
    // A & 0xFF rotated right with C in is 0xFF. C is bit 6 of the result, and V is bit 6 XOR bit
    // 5, here 1 ^ 1, so V is clear.
    row("ARR C from bit 6", {.code = {0x6B, 0xFF},
                             .in = {.a = 0xFF, .p = U | C},
                             .out = {.a = 0xFF, .p = U | N | C},
                             .cycles = 2});
    // 0x60 rotates to 0x30. Bit 6 is clear, so C is clear; bits 6 and 5 differ, so V is set.
    row("ARR V from bits 6 and 5",
        {.code = {0x6B, 0xFF}, .in = {.a = 0x60}, .out = {.a = 0x30, .p = U | V}, .cycles = 2});
    // 0x80 rotates to 0x40. Bit 6 gives C, and since it differs from bit 5, V is set too.
    row("ARR C and V",
        {.code = {0x6B, 0xFF}, .in = {.a = 0x80}, .out = {.a = 0x40, .p = U | V | C}, .cycles = 2});
    row("ARR zero",
        {.code = {0x6B, 0x01}, .in = {.a = 0x01}, .out = {.a = 0x00, .p = U | Z}, .cycles = 2});
    // X becomes (A & X) minus the operand: 0xF0 & 0x3C is 0x30, and 0x30 less 0x10 is 0x20 with no
    // borrow, so C is set.
    row("SBX", {.code = {0xCB, 0x10},
                .in = {.a = 0xF0, .x = 0x3C},
                .out = {.x = 0x20, .p = U | C},
                .cycles = 2});
    // 0x30 - 0x40 borrows to 0xF0, so N is set, and C is cleared even though it was set on input.
    row("SBX borrow", {.code = {0xCB, 0x40},
                       .in = {.a = 0xF0, .x = 0x3C, .p = U | C},
                       .out = {.x = 0xF0, .p = U | N},
                       .cycles = 2});
    // With C clear on input, nothing extra is subtracted: 0x05 - 0x05 is zero, with Z and C set.
    row("SBX ignores carry in", {.code = {0xCB, 0x05},
                                 .in = {.a = 0xFF, .x = 0x05},
                                 .out = {.x = 0x00, .p = U | Z | C},
                                 .cycles = 2});
    // 0x80 - 1 is 0x7F in binary despite D, and V stays clear even though the signed value
    // overflows.
    row("SBX ignores D and leaves V", {.code = {0xCB, 0x01},
                                       .in = {.a = 0xFF, .x = 0x80, .p = U | D},
                                       .out = {.x = 0x7F, .p = U | D | C},
                                       .cycles = 2});
    // Behaves as SBC #imm: 0x00 - 0x01 is 0xFF with N set and C cleared.
    row("SBC $EB", {.code = {0xEB, 0x01},
                    .in = {.a = 0x00, .p = U | C},
                    .out = {.a = 0xFF, .p = U | N},
                    .cycles = 2});

    // Undocumented NOPs: length and cycles, nothing else changes.
    const Regs busy{.a = 0x11, .x = 0x20, .y = 0x33, .p = U | N | V | Z | C};
    // One-byte NOPs take 2 cycles.
    for (int op : {0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA})
        QTest::addRow("NOP $%02X", op) << OpCase{.code = {uint8_t(op)}, .in = busy, .cycles = 2};
    // Immediate NOPs take 2 bytes and 2 cycles.
    for (int op : {0x80, 0x82, 0x89, 0xC2, 0xE2})
        QTest::addRow("NOP $%02X #imm", op)
            << OpCase{.code = {uint8_t(op), 0x10}, .in = busy, .cycles = 2};
    // Zero-page NOPs take 3 cycles.
    for (int op : {0x04, 0x44, 0x64})
        QTest::addRow("NOP $%02X zp", op)
            << OpCase{.code = {uint8_t(op), 0x10}, .in = busy, .cycles = 3};
    // Zero-page indexed NOPs take 4 cycles, with X at 0x20 here.
    for (int op : {0x14, 0x34, 0x54, 0x74, 0xD4, 0xF4})
        QTest::addRow("NOP $%02X zp,X", op)
            << OpCase{.code = {uint8_t(op), 0x10}, .in = busy, .cycles = 4};
    QTest::newRow("NOP $0C abs") << OpCase{.code = {0x0C, 0x34, 0x12}, .in = busy, .cycles = 4};
    // With X 0x20, 0x1200 + X stays in page 0x12 and takes 4 cycles, while 0x12F0 + X reaches
    // 0x1310 and takes 5.
    for (int op : {0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC}) {
        QTest::addRow("NOP $%02X abs,X", op)
            << OpCase{.code = {uint8_t(op), 0x00, 0x12}, .in = busy, .cycles = 4};
        QTest::addRow("NOP $%02X abs,X cross", op)
            << OpCase{.code = {uint8_t(op), 0xF0, 0x12}, .in = busy, .cycles = 5};
    }
}

void TestCore6502::instructions() {
    QFETCH(OpCase, c);
    runCase(c);
}

void TestCore6502::opcodeSweep_data() {
    // The sweep runs once with index registers 0 and once with 1.
    QTest::addColumn<bool>("cross");
    QTest::newRow("no page crossing") << false;
    QTest::newRow("page crossing") << true;
}

// Length and cycles of every opcode. Index registers 0 (or 1 to carry into the next page),
// operands at $12FF, pointer at $10 holding $12FF, branches not taken.
void TestCore6502::opcodeSweep() {
    QFETCH(bool, cross);
    CoreFixture cpu;
    TCPURegisters &r = cpu.regs();
    QStringList wrong;
    for (int op = 0; op < 256; ++op) {
        // Opcodes with length 0 are JAMs, which the jam test covers.
        if (kLength[op] == 0) continue; // JAM
        // Memory is cleared for each opcode, so stores from the previous opcode cannot change this
        // one's operands.
        std::fill(cpu.mem(), cpu.mem() + 0x10000, 0);
        cpu.setWord(0x0010, 0x12FF);
        // A 3-byte instruction gets operand $12FF; a 2-byte one gets $10, the pointer to $12FF.
        // The third byte is written either way.
        cpu.load(0x0300, {op, kLength[op] == 3 ? 0xFF : 0x10, 0x12});
        int p = U;
        // 0x10, 0x50, 0x90 and 0xD0 are the branches on a clear flag; op >> 6 maps them to N, V, C
        // and Z, and setting that flag keeps them untaken. The other opcodes with (op & 0x1F) ==
        // 0x10 branch on a set flag, which P with only U leaves clear.
        if ((op & 0x1F) == 0x10 && !(op & 0x20)) {
            constexpr int branchFlag[4] = {N, V, C, Z};
            p |= branchFlag[op >> 6];
        }
        // All registers start from zero for each opcode.
        r = TCPURegisters{};
        r.X = r.Y = cross ? 1 : 0;
        r.P = uint8_t(p);
        r.S = 0xFD;
        r.PC = 0x0300;
        // step returns the cycles the instruction took.
        const int cycles = cpu.step();
        if (!changesFlow(op) && r.PC != 0x0300 + kLength[op])
            wrong << QString::asprintf("$%02X: length %d, expected %d", op, r.PC - 0x0300,
                                       kLength[op]);
        // A page crossing adds a cycle only for opcodes in hasCrossPenalty.
        const int expected = kCycles[op] + (cross && hasCrossPenalty(op) ? 1 : 0);
        if (!isUnstable(op) && cycles != expected)
            wrong << QString::asprintf("$%02X: %d cycles, expected %d", op, cycles, expected);
    }
    // All mismatches are collected first, so one failure lists every wrong opcode.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestCore6502::jam_data() {
    QTest::addColumn<int>("opcode");
    for (int op : {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2})
        QTest::addRow("$%02X", op) << op;
}

void TestCore6502::jam() {
    QFETCH(int, opcode);
    CoreFixture cpu;
    cpu.load(0x0300, {opcode, 0xE8, 0xE8, 0xE8}); // INX after it must never run
    cpu.regs().PC = 0x0300;
    for (int i = 0; i < 3; ++i) {
        // After each of the three steps, PC is still on the JAM.
        cpu.step();
        QCOMPARE(hex(cpu.regs().PC, 4), hex(0x0300, 4));
    }
    QCOMPARE(cpu.regs().X, uint8_t(0));
}

// ---------------------------------------------------------------- exhaustive ADC and SBC

namespace {
// Selects which reference function the result is checked against.
enum Alu { Add, Sub };
// How the operand reaches the ALU: as an immediate, through ISC's increment, or through RRA's
// rotate.
enum Operand { Immediate, IncrementedZp, RotatedZp };
} // namespace

void TestCore6502::arithmetic_data() {
    QTest::addColumn<int>("opcode");
    QTest::addColumn<int>("alu");
    QTest::addColumn<int>("operand");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<bool>("batched");
    struct Op {
        const char *name;
        int opcode, alu, operand;
    };
    // 2 run modes × 2 decimal settings × 5 instructions gives 20 rows.
    for (bool batched : {false, true}) {
        for (bool decimal : {false, true}) {
            for (const Op &op :
                 {Op{"ADC #imm", 0x69, Add, Immediate}, Op{"SBC #imm", 0xE9, Sub, Immediate},
                  Op{"SBC #imm $EB", 0xEB, Sub, Immediate}, Op{"ISC zp", 0xE7, Sub, IncrementedZp},
                  Op{"RRA zp", 0x67, Add, RotatedZp}})
                QTest::addRow("%s %s%s", op.name, decimal ? "decimal" : "binary",
                              batched ? ", batched run" : "")
                    << op.opcode << op.alu << op.operand << decimal << batched;
        }
    }
}

// Every A, operand and carry, against the reference model. ISC and RRA get their operand
// through the increment or the rotate (which also supplies the carry).
void TestCore6502::arithmetic() {
    QFETCH(int, opcode);
    QFETCH(int, alu);
    QFETCH(int, operand);
    QFETCH(bool, decimal);
    QFETCH(bool, batched);

    CoreFixture cpu;
    TCPURegisters &r = cpu.regs();
    uint8_t *mem = cpu.mem();
    // U is always set; D selects decimal mode for the whole sweep.
    const int mode = U | (decimal ? D : 0);
    int failures = 0;
    QStringList first;
    for (int a = 0; a < 256; ++a) {
        for (int m = 0; m < 256; ++m) {
            for (int c = 0; c < 2; ++c) {
                // The C flag set before the instruction. It equals c except for RRA, whose rotate
                // takes it into bit 7 and hands c to the add.
                int carryIn = c;
                switch (operand) {
                case Immediate: cpu.load(0x0300, {opcode, m}); break;
                case IncrementedZp:
                    cpu.load(0x0300, {opcode, 0x10});
                    // ISC increments the byte before subtracting, so m - 1 is stored; for m 0, the
                    // stored 0xFF wraps back to 0.
                    mem[0x10] = uint8_t(m - 1);
                    break;
                case RotatedZp:
                    cpu.load(0x0300, {opcode, 0x10});
                    // ROR of (m << 1 | c) with carry in m >> 7 gives back m and shifts c out to C
                    // for the add. For m 0x81 and c 1, it stores 0x03 and rotates it to 0x81 with
                    // C set.
                    mem[0x10] = uint8_t(m << 1 | c);
                    carryIn = m >> 7;
                    break;
                }
                r.A = uint8_t(a);
                r.P = uint8_t(mode | carryIn);
                r.PC = 0x0300;
                if (batched) {
                    volatile uint64_t budget = 1; // one instruction
                    M6502_run(cpu.core(), &budget, nullptr, nullptr);
                } else {
                    cpu.step();
                }

                // The reference model gets c, the carry the ALU actually sees.
                const AluResult want = alu == Add
                                           ? (decimal ? adcDecimal(a, m, c) : adcBinary(a, m, c))
                                           : (decimal ? sbcDecimal(a, m, c) : sbcBinary(a, m, c));
                const int wantP = mode | want.nvzc;
                // Both forms are two bytes, so PC must be 0x0302. For ISC and RRA, the byte at
                // 0x10 must hold m after the modify.
                const bool ok = r.A == want.a && r.P == wantP && r.PC == 0x0302 &&
                                (operand == Immediate || mem[0x10] == m);
                // Every failure is counted, but only the first 8 are kept for the message.
                if (!ok && ++failures <= 8)
                    first << QString::asprintf("A=$%02X M=$%02X C=%d: got A=$%02X P=%s, expected "
                                               "A=$%02X P=%s",
                                               a, m, c, r.A, qPrintable(flagString(r.P)), want.a,
                                               qPrintable(flagString(wantP)));
            }
        }
    }
    QVERIFY2(failures == 0, qPrintable(QStringLiteral("%1 mismatches, first:\n%2")
                                           .arg(failures)
                                           .arg(first.join(QLatin1Char('\n')))));
}

// ---------------------------------------------------------------- interrupts, reset, BRK, RTI

void TestCore6502::interrupts_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("p");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("pushed");
    // U | N | C, which is 0xA1, is pushed with B clear.
    QTest::newRow("IRQ") << int(Irq) << (U | N | C) << true << 0xA1;
    // B set in P is not pushed, so 0x22 goes on the stack.
    QTest::newRow("IRQ pushes B clear") << int(Irq) << (U | B | Z) << true << 0x22;
    // P without bit 5 is pushed with it set: 0x21.
    QTest::newRow("IRQ pushes bit 5 set") << int(Irq) << C << true << 0x21;
    QTest::newRow("IRQ masked by I") << int(Irq) << (U | I | C) << false << 0;
    QTest::newRow("NMI") << int(Nmi) << (U | Z) << true << 0x22;
    QTest::newRow("NMI ignores I") << int(Nmi) << (U | I | D) << true << 0x2C;
    QTest::newRow("NMI pushes B clear") << int(Nmi) << (U | B | N) << true << 0xA0;
}

void TestCore6502::interrupts() {
    QFETCH(int, how);
    QFETCH(int, p);
    QFETCH(bool, taken);
    QFETCH(int, pushed);

    CoreFixture cpu;
    // The three vectors differ, so a jump through the wrong one shows in PC; RESET at 0x7000 must
    // not be taken.
    cpu.setWord(0xFFFA, 0x5000);
    cpu.setWord(0xFFFC, 0x7000);
    cpu.setWord(0xFFFE, 0x6000);
    // There is no code at org, so the interrupt is raised with PC 0x1234. That PC must be pushed
    // as is: high byte 0x12 at 0x01FD and low byte 0x34 at 0x01FC.
    OpCase c{.in = {.a = 0x11, .x = 0x22, .y = 0x33, .p = p, .s = 0xFD}, .org = 0x1234};
    if (taken) {
        c.out = {.s = 0xFA, .pc = how == Nmi ? 0x5000 : 0x6000};
        c.changed = {{0x01FD, 0x12}, {0x01FC, 0x34}, {0x01FB, uint8_t(pushed)}};
    } else {
        c.out.pc = 0x1234;
    }
    prepare(cpu, c);
    const std::vector<uint8_t> before = cpu.snapshot();
    // The trigger is called directly, so cycles are not checked (verify gets -1).
    trigger(cpu, how);

    const int after = cpu.regs().P;
    if (taken) {
        QVERIFY2(after & I, qPrintable(flagString(after)));
        // Only N, V, D, Z and C are compared with the input; B and bit 5 in P after the interrupt
        // are not checked.
        QCOMPARE(flagString(after & (N | V | D | Z | C)), flagString(p & (N | V | D | Z | C)));
        c.out.p = after; // checked above
    }
    verify(cpu, c, before, -1);
}

void TestCore6502::reset_data() {
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("p");
    QTest::newRow("S $FD") << 0xFD << U;
    // S 0x02 minus 3 wraps to 0xFF.
    QTest::newRow("S $02 wraps") << 0x02 << (U | C);
    // S 0x00 minus 3 wraps to 0xFD.
    QTest::newRow("S $00 wraps") << 0x00 << (U | I);
}

// RESET: PC from $FFFC, I set, S three lower, and nothing written.
void TestCore6502::reset() {
    QFETCH(int, s);
    QFETCH(int, p);
    CoreFixture cpu;
    // The stack page gets a pattern, i XOR 0xA5, so any push during reset would show as a memory
    // difference.
    for (int i = 0; i < 0x100; ++i)
        cpu.mem()[0x100 + i] = uint8_t(i ^ 0xA5);
    cpu.setWord(0xFFFC, 0x8000);
    cpu.setWord(0xFFFE, 0x6000);
    // The IRQ and NMI vectors differ from RESET, so only a jump through $FFFC gives 0x8000.
    cpu.setWord(0xFFFA, 0x5000);
    TCPURegisters &r = cpu.regs();
    r.PC = 0x1234;
    r.S = uint8_t(s);
    r.P = uint8_t(p);
    const std::vector<uint8_t> before = cpu.snapshot();

    M6502_reset(cpu.core());

    QCOMPARE(hex(r.PC, 4), hex(0x8000, 4));
    QCOMPARE(hex(r.S), hex((s - 3) & 0xFF));
    QVERIFY2(r.P & I, qPrintable(flagString(r.P)));
    const QString diff = memoryDiff(cpu.mem(), before);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestCore6502::brk_data() {
    QTest::addColumn<OpCase>("c");
    // The IRQ vector is 0x4000 and the NMI vector 0x5000; BRK must use the first.
    const Pokes vector{{0xFFFE, 0x00}, {0xFFFF, 0x40}, {0xFFFA, 0x00}, {0xFFFB, 0x50}};
    // BRK at 0x0300 pushes 0x0302, skipping the byte after it, then pushes P 0x21 with B as 0x31,
    // and sets I.
    row("I clear", {.code = {0x00, 0xEA},
                    .in = {.p = U | C},
                    .mem = vector,
                    .out = {.p = U | I | C, .s = 0xFA, .pc = 0x4000},
                    .changed = {{0x01FD, 0x03}, {0x01FC, 0x02}, {0x01FB, 0x31}},
                    .cycles = 7});
    row("I set, D kept", {.code = {0x00, 0xEA},
                          .in = {.p = U | I | D, .s = 0x01},
                          .mem = vector,
                          .out = {.s = 0xFE, .pc = 0x4000},
                          .changed = {{0x0101, 0x03}, {0x0100, 0x02}, {0x01FF, 0x3C}},
                          .cycles = 7});
}

// BRK pushes PC+2 and P with B and bit 5, sets I, jumps through $FFFE.
void TestCore6502::brk() {
    QFETCH(OpCase, c);
    runCase(c);
}

void TestCore6502::returnFromInterrupt_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("pc");
    QTest::addColumn<int>("p");
    // BRK resumes past its padding byte with B in the restored P; IRQ and NMI resume at the
    // interrupted 0x0300 with B clear.
    QTest::newRow("BRK") << int(Step) << 0x0302 << 0xB1; // B as pushed
    QTest::newRow("IRQ") << int(Irq) << 0x0300 << 0xA1;
    QTest::newRow("NMI") << int(Nmi) << 0x0300 << 0xA1;
}

// Interrupt, then RTI from the handler: back where it was, with P as pushed.
void TestCore6502::returnFromInterrupt() {
    QFETCH(int, how);
    QFETCH(int, pc);
    QFETCH(int, p);
    CoreFixture cpu;
    cpu.load(0x0300, {0x00, 0xEA});
    // One RTI serves as the handler for both vectors.
    cpu.mem()[0x4000] = 0x40; // RTI
    cpu.setWord(0xFFFE, 0x4000);
    cpu.setWord(0xFFFA, 0x4000);
    TCPURegisters &r = cpu.regs();
    r.PC = 0x0300;
    r.S = 0xFD;
    r.P = U | N | C;

    trigger(cpu, how);
    QCOMPARE(hex(r.PC, 4), hex(0x4000, 4));
    // The RTI takes 6 cycles.
    QCOMPARE(cpu.step(), 6);
    QCOMPARE(hex(r.PC, 4), hex(pc, 4));
    // S is back where it started, with the three pushed bytes pulled.
    QCOMPARE(hex(r.S), hex(0xFD));
    QCOMPARE(flagString(r.P), flagString(p));
}

// ---------------------------------------------------------------- page wraps

void TestCore6502::jmpIndirect_data() {
    QTest::addColumn<OpCase>("c");
    row("pointer inside a page", {.code = {0x6C, 0x80, 0x10},
                                  .mem = {{0x1080, 0x34}, {0x1081, 0x12}},
                                  .out = {.pc = 0x1234},
                                  .cycles = 5});
    // The pointer's high byte is read from the start of the same page, 0x1000, not from 0x1100,
    // whose 0x56 would give 0x5634.
    row("pointer at $10FF: high byte from $1000",
        {.code = {0x6C, 0xFF, 0x10},
         .mem = {{0x10FF, 0x34}, {0x1000, 0x12}, {0x1100, 0x56}},
         .out = {.pc = 0x1234},
         .cycles = 5});
    // The same wrap on page zero: the high byte comes from 0x0000.
    row("pointer at $00FF: high byte from $0000",
        {.code = {0x6C, 0xFF, 0x00},
         .mem = {{0x00FF, 0x34}, {0x0000, 0x12}, {0x0100, 0x56}},
         .out = {.pc = 0x1234},
         .cycles = 5});
}

void TestCore6502::jmpIndirect() {
    QFETCH(OpCase, c);
    runCase(c);
}

void TestCore6502::zeroPageWrap_data() {
    QTest::addColumn<OpCase>("c");
    // 0xF0 + X 0x20 wraps within page zero to 0x10; the decoy sits at 0x0110.
    row("LDA zp,X", {.code = {0xB5, 0xF0},
                     .in = {.x = 0x20},
                     .mem = {{0x0010, 0x42}, {0x0110, kDecoy}},
                     .out = {.a = 0x42},
                     .cycles = 4});
    // The store wraps the same way, to 0x0010.
    row("STA zp,X", {.code = {0x95, 0xF0},
                     .in = {.a = 0x42, .x = 0x20},
                     .changed = {{0x0010, 0x42}},
                     .cycles = 4});
    // 0xFF + Y 2 wraps to 0x01.
    row("LDX zp,Y", {.code = {0xB6, 0xFF},
                     .in = {.y = 0x02},
                     .mem = {{0x0001, 0x42}, {0x0101, kDecoy}},
                     .out = {.x = 0x42},
                     .cycles = 4});
    row("LAX zp,Y", {.code = {0xB7, 0xF0},
                     .in = {.y = 0x20},
                     .mem = {{0x0010, 0x42}, {0x0110, kDecoy}},
                     .out = {.a = 0x42, .x = 0x42},
                     .cycles = 4});
    // 0xFF + X 1 wraps to 0x00, and the result 0x42 is written back there.
    row("INC zp,X", {.code = {0xF6, 0xFF},
                     .in = {.x = 0x01},
                     .mem = {{0x0000, 0x41}, {0x0100, kDecoy}},
                     .changed = {{0x0000, 0x42}},
                     .cycles = 6});
    // 0xF0 + 0x10 wraps to the pointer at 0x00, which holds 0x1234. A pointer taken from 0x0100
    // would lead to the decoy at 0x2000.
    row("LDA (zp,X) pointer at $00", {.code = {0xA1, 0xF0},
                                      .in = {.x = 0x10},
                                      .mem = {{0x0000, 0x34},
                                              {0x0001, 0x12},
                                              {0x0100, 0x00},
                                              {0x0101, 0x20},
                                              {0x1234, 0x42},
                                              {0x2000, kDecoy}},
                                      .out = {.a = 0x42},
                                      .cycles = 6});
    // The pointer's low byte is at 0xFF, and its high byte must come from 0x00, giving 0x1234;
    // taken from 0x0100 it would give 0x5634, the decoy.
    const Pokes pointerAtFF{
        {0x00FF, 0x34}, {0x0000, 0x12}, {0x0100, 0x56}, {0x1234, 0x42}, {0x5634, kDecoy}};
    row("LDA ($FF,X) high byte from $00",
        {.code = {0xA1, 0xFF}, .mem = pointerAtFF, .out = {.a = 0x42}, .cycles = 6});
    // Y is 0, so no page is crossed and the load takes 5 cycles.
    row("LDA ($FF),Y high byte from $00",
        {.code = {0xB1, 0xFF}, .mem = pointerAtFF, .out = {.a = 0x42}, .cycles = 5});
    row("STA ($FF),Y high byte from $00", {.code = {0x91, 0xFF},
                                           .in = {.a = 0x77},
                                           .mem = pointerAtFF,
                                           .changed = {{0x1234, 0x77}},
                                           .cycles = 6});
    // Pointer 0xFFF0 + Y 0x20 wraps to 0x0010 and counts as a page crossing: 6 cycles.
    row("LDA (zp),Y past $FFFF", {.code = {0xB1, 0x30},
                                  .in = {.y = 0x20},
                                  .mem = {{0x30, 0xF0}, {0x31, 0xFF}, {0x0010, 0x42}},
                                  .out = {.a = 0x42},
                                  .cycles = 6});
    // 0xFFF0 + X 0x20 wraps to 0x0010, taking 5 cycles with the crossing.
    row("LDA abs,X past $FFFF", {.code = {0xBD, 0xF0, 0xFF},
                                 .in = {.x = 0x20},
                                 .mem = {{0x0010, 0x42}},
                                 .out = {.a = 0x42},
                                 .cycles = 5});
}

void TestCore6502::zeroPageWrap() {
    QFETCH(OpCase, c);
    runCase(c);
}

// ---------------------------------------------------------------- traps

void TestCore6502::dataTraps_data() {
    QTest::addColumn<TrapCase>("t");
    auto add = [](const char *name, TrapCase t) { QTest::newRow(name) << t; };
    // Memory holds 0x11, but the trap answers 0x80, which A gets; memory is unchanged.
    add("LDA abs", {.op = {.code = {0xAD, 0x34, 0x12},
                           .mem = {{0x1234, 0x11}},
                           .out = {.a = 0x80, .p = U | N}},
                    .reads = {0x1234},
                    .readValue = 0x80,
                    .events = {"R 1234 00"}});
    // The trap answers zero, which sets Z.
    add("LDA zp", {.op = {.code = {0xA5, 0x40},
                          .in = {.a = 0x55},
                          .mem = {{0x40, 0x11}},
                          .out = {.a = 0x00, .p = U | Z}},
                   .reads = {0x40},
                   .readValue = 0x00,
                   .events = {"R 0040 00"}});
    // 0x30 and 0x31 are trapped too, but only the read at 0x1234 is logged: the pointer bytes are
    // fetched from memory without going through the traps.
    add("LDA (zp),Y: pointer read directly",
        {.op = {.code = {0xB1, 0x30},
                .in = {.y = 0x34},
                .mem = {{0x30, 0x00}, {0x31, 0x12}, {0x1234, 0x11}},
                .out = {.a = 0x42}},
         .reads = {0x30, 0x31, 0x1234},
         .readValue = 0x42,
         .events = {"R 1234 00"}});
    // 0x2E + X 2 selects the pointer at 0x30.
    add("LDA (zp,X): pointer read directly",
        {.op = {.code = {0xA1, 0x2E},
                .in = {.x = 0x02},
                .mem = {{0x30, 0x34}, {0x31, 0x12}, {0x1234, 0x11}},
                .out = {.a = 0x42}},
         .reads = {0x30, 0x31, 0x1234},
         .readValue = 0x42,
         .events = {"R 1234 00"}});
    // 0x1200 + Y 0x34 is 0x1234, and A 0x01 plus the trap's 0x41 is 0x42.
    add("ADC abs,Y",
        {.op = {.code = {0x79, 0x00, 0x12}, .in = {.a = 0x01, .y = 0x34}, .out = {.a = 0x42}},
         .reads = {0x1234},
         .readValue = 0x41,
         .events = {"R 1234 00"}});
    // N and V come from the trap's 0xC0, and A & 0xC0 is not zero.
    add("BIT abs", {.op = {.code = {0x2C, 0x34, 0x12}, .in = {.a = 0xFF}, .out = {.p = U | N | V}},
                    .reads = {0x1234},
                    .readValue = 0xC0,
                    .events = {"R 1234 00"}});
    // Traps on the instruction's own bytes do not fire, and A gets memory's 0x42 rather than 0x99.
    add("instruction fetch not trapped",
        {.op = {.code = {0xAD, 0x34, 0x12}, .mem = {{0x1234, 0x42}}, .out = {.a = 0x42}},
         .reads = {0x0300, 0x0301, 0x0302},
         .readValue = 0x99});
    // The trap sees A 0x5A, and memory keeps 0x11.
    add("STA abs", {.op = {.code = {0x8D, 0x34, 0x12}, .in = {.a = 0x5A}, .mem = {{0x1234, 0x11}}},
                    .writes = {0x1234},
                    .events = {"W 1234 5A"}});
    // 0x10 + Y 5 is 0x15, and X 0x77 is passed to the trap.
    add("STX zp,Y", {.op = {.code = {0x96, 0x10}, .in = {.x = 0x77, .y = 0x05}},
                     .writes = {0x15},
                     .events = {"W 0015 77"}});
    // Pointer reads skip the read traps, leaving only the store's write event.
    add("STA (zp),Y: pointer read directly", {.op = {.code = {0x91, 0x30},
                                                     .in = {.a = 0x5A, .y = 0x34},
                                                     .mem = {{0x30, 0x00}, {0x31, 0x12}}},
                                              .reads = {0x30, 0x31},
                                              .writes = {0x1234},
                                              .readValue = 0x99,
                                              .events = {"W 1234 5A"}});
    // The trap gets A & X, which is 0x33.
    add("SAX abs", {.op = {.code = {0x8F, 0x34, 0x12}, .in = {.a = 0xF3, .x = 0x3F}},
                    .writes = {0x1234},
                    .events = {"W 1234 33"}});
    // The read trap supplies 0x41 and the write trap gets 0x42; memory keeps 0x11.
    add("INC abs", {.op = {.code = {0xEE, 0x34, 0x12}, .mem = {{0x1234, 0x11}}},
                    .reads = {0x1234},
                    .writes = {0x1234},
                    .readValue = 0x41,
                    .events = {"R 1234 00", "W 1234 42"}});
    // 0x81 from the trap shifts to 0x02 with C set.
    add("ASL zp", {.op = {.code = {0x06, 0x40}, .mem = {{0x40, 0x11}}, .out = {.p = U | C}},
                   .reads = {0x40},
                   .writes = {0x40},
                   .readValue = 0x81,
                   .events = {"R 0040 00", "W 0040 02"}});
    // 0x1200 + X 0x34 is 0x1234. 0x02 rotated right with C is 0x81, so C is cleared and N set.
    add("ROR abs,X",
        {.op = {.code = {0x7E, 0x00, 0x12}, .in = {.x = 0x34, .p = U | C}, .out = {.p = U | N}},
         .reads = {0x1234},
         .writes = {0x1234},
         .readValue = 0x02,
         .events = {"R 1234 00", "W 1234 81"}});
    // 0x42 decrements to 0x41, equal to A, so Z and C are set.
    add("DCP abs", {.op = {.code = {0xCF, 0x34, 0x12}, .in = {.a = 0x41}, .out = {.p = U | Z | C}},
                    .reads = {0x1234},
                    .writes = {0x1234},
                    .readValue = 0x42,
                    .events = {"R 1234 00", "W 1234 41"}});
    // 0x40 shifts to 0x80, which ORed with A 0x01 gives 0x81.
    add("SLO zp", {.op = {.code = {0x07, 0x40}, .in = {.a = 0x01}, .out = {.a = 0x81, .p = U | N}},
                   .reads = {0x40},
                   .writes = {0x40},
                   .readValue = 0x40,
                   .events = {"R 0040 00", "W 0040 80"}});
    // The push writes memory directly even though 0x01FD has a write trap.
    add("PHA not trapped",
        {.op = {.code = {0x48}, .in = {.a = 0x5A}, .out = {.s = 0xFC}, .changed = {{0x01FD, 0x5A}}},
         .writes = {0x01FD}});
    // The pull reads 0x42 from memory, not the trap's 0x99.
    add("PLA not trapped", {.op = {.code = {0x68},
                                   .in = {.s = 0xFC},
                                   .mem = {{0x01FD, 0x42}},
                                   .out = {.a = 0x42, .s = 0xFD}},
                            .reads = {0x01FD},
                            .readValue = 0x99});
    // JSR's pushes bypass the write traps.
    add("JSR pushes not trapped", {.op = {.code = {0x20, 0x00, 0x40},
                                          .out = {.s = 0xFB, .pc = 0x4000},
                                          .changed = {{0x01FD, 0x03}, {0x01FC, 0x02}}},
                                   .writes = {0x01FD, 0x01FC}});
    // RTS's pulls bypass the read traps.
    add("RTS pulls not trapped", {.op = {.code = {0x60},
                                         .in = {.s = 0xFB},
                                         .mem = {{0x01FC, 0x02}, {0x01FD, 0x03}},
                                         .out = {.s = 0xFD, .pc = 0x0303}},
                                  .reads = {0x01FC, 0x01FD},
                                  .readValue = 0x99});
    // The pushes and the vector fetch bypass both kinds of trap. P, with only U set, is pushed
    // with B as 0x30.
    add("BRK pushes and vector not trapped",
        {.op = {.code = {0x00, 0xEA},
                .mem = {{0xFFFE, 0x00}, {0xFFFF, 0x40}},
                .out = {.p = U | I, .s = 0xFA, .pc = 0x4000},
                .changed = {{0x01FD, 0x03}, {0x01FC, 0x02}, {0x01FB, 0x30}}},
         .reads = {0xFFFE, 0xFFFF},
         .writes = {0x01FD, 0x01FC, 0x01FB},
         .readValue = 0x99});
}

// Read and write traps: which accesses fire them, with what, and what the core makes of it.
void TestCore6502::dataTraps() {
    QFETCH(TrapCase, t);
    CoreFixture cpu;
    // Lets note flag a handler that is called with some other core.
    gTraps.core = cpu.core();
    gTraps.readValue = t.readValue;
    for (uint16_t a : t.reads)
        cpu.traps().read[a] = &readTrap;
    for (uint16_t a : t.writes)
        cpu.traps().write[a] = &writeTrap;
    prepare(cpu, t.op);
    const std::vector<uint8_t> before = cpu.snapshot();
    const int cycles = cpu.step();
    // The exact log, in order.
    QCOMPARE(gTraps.events, t.events);
    QVERIFY(!gTraps.wrongCore);
    // The rows give no cycle count, so verify skips that check.
    verify(cpu, t.op, before, cycles);
}

// JSR to a trapped address: the handler sees the return address on the stack, pulls it,
// and the program continues after the JSR with the handler's registers.
void TestCore6502::callTrapFromJsr() {
    CoreFixture cpu;
    gTraps.core = cpu.core();
    cpu.load(0x0300, {0x20, 0x00, 0x90, 0xE8}); // JSR $9000; INX
    cpu.load(0x9000, {0xA9, 0x01, 0x60});       // never runs
    cpu.traps().call[0x9000] = &subroutineTrap;
    TCPURegisters &r = cpu.regs();
    r.PC = 0x0300;
    r.S = 0xFD;
    r.A = 0x11;
    r.X = 0x22;

    // One step runs the JSR and the trap it reaches.
    cpu.step();
    QCOMPARE(gTraps.events, QStringList{"C 9000 00"});
    QVERIFY(!gTraps.wrongCore);
    // The JSR's two pushes have already happened when the handler runs, so S is 0xFB.
    QCOMPARE(hex(gTraps.stackSeen), hex(0xFB));
    QCOMPARE(gTraps.pulled, (QList<int>{0x02, 0x03}));
    // The PC is the handler's return value, and S is back after its two pulls.
    QCOMPARE(hex(r.PC, 4), hex(0x0303, 4));
    QCOMPARE(hex(r.S), hex(0xFD));
    QCOMPARE(hex(r.A), hex(0x77));

    cpu.step();
    // The handler's X 0x88 survived into the INX, giving 0x89.
    QCOMPARE(hex(r.X), hex(0x89));
    QCOMPARE(hex(r.PC, 4), hex(0x0304, 4));
}

// JSR to a stub that jumps to the trapped address returns to the JSR's caller.
void TestCore6502::callTrapThroughJmpStub() {
    CoreFixture cpu;
    gTraps.core = cpu.core();
    cpu.load(0x0300, {0x20, 0x00, 0x90, 0xE8}); // JSR $9000; INX
    cpu.load(0x9000, {0x4C, 0x12, 0x90});       // JMP $9012
    cpu.load(0x9012, {0xA9, 0x01, 0x60});       // never runs
    cpu.traps().call[0x9012] = &subroutineTrap;
    TCPURegisters &r = cpu.regs();
    r.PC = 0x0300;
    r.S = 0xFD;

    cpu.step();
    // The first step only reaches the untrapped stub.
    QCOMPARE(hex(r.PC, 4), hex(0x9000, 4));
    QVERIFY(gTraps.events.isEmpty());
    cpu.step();
    QCOMPARE(gTraps.events, QStringList{"C 9012 00"});
    // The JMP reached the trap with the JSR's return address still on the stack, and the handler
    // pulls it.
    QCOMPARE(hex(gTraps.stackSeen), hex(0xFB));
    QCOMPARE(hex(r.PC, 4), hex(0x0303, 4));
    QCOMPARE(hex(r.S), hex(0xFD));
    QCOMPARE(hex(r.A), hex(0x77));
}

void TestCore6502::callTrapResult_data() {
    QTest::addColumn<QList<int>>("code");
    QTest::addColumn<int>("s");
    // s is S both as the handler sees it and after the step: JMP pushes nothing, while JSR pushes
    // two bytes.
    QTest::newRow("JMP abs leaves the stack") << QList<int>{0x4C, 0x00, 0x90} << 0xFD;
    QTest::newRow("JSR has pushed") << QList<int>{0x20, 0x00, 0x90} << 0xFB;
}

// The core continues at whatever address the handler returns.
void TestCore6502::callTrapResult() {
    QFETCH(QList<int>, code);
    QFETCH(int, s);
    CoreFixture cpu;
    gTraps.core = cpu.core();
    // An address unrelated to the code, so reaching it shows the return value is used.
    gTraps.callResult = 0x4567;
    // Copies the row's code to 0x0300 byte by byte.
    for (int i = 0; i < code.size(); ++i)
        cpu.mem()[0x0300 + i] = uint8_t(code[i]);
    cpu.traps().call[0x9000] = &fixedCallTrap;
    cpu.regs().PC = 0x0300;
    cpu.regs().S = 0xFD;

    cpu.step();
    QCOMPARE(gTraps.events, QStringList{"C 9000 00"});
    QCOMPARE(hex(gTraps.stackSeen), hex(s));
    QCOMPARE(hex(cpu.regs().PC, 4), hex(0x4567, 4));
    // fixedCallTrap pulls nothing, so S stays as the instruction left it.
    QCOMPARE(hex(cpu.regs().S), hex(s));
}

void TestCore6502::callTrapInterrupt_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("p");
    QTest::addColumn<QList<int>>("frame"); // P, PC low, PC high as pulled
    QTest::addColumn<int>("pc");
    // BRK pushes 0x0302 and P 0x21 with B, as 0x31; IRQ pushes the interrupted 0x0300 and 0x21.
    QTest::newRow("BRK") << int(Step) << (U | C) << QList<int>{0x31, 0x02, 0x03} << 0x0302;
    QTest::newRow("IRQ") << int(Irq) << (U | C) << QList<int>{0x21, 0x00, 0x03} << 0x0300;
    QTest::newRow("NMI") << int(Nmi) << (U | I | C) << QList<int>{0x25, 0x00, 0x03} << 0x0300;
}

// An interrupt whose vector holds a trapped address: the handler finds the full frame.
void TestCore6502::callTrapInterrupt() {
    QFETCH(int, how);
    QFETCH(int, p);
    QFETCH(QList<int>, frame);
    QFETCH(int, pc);
    CoreFixture cpu;
    gTraps.core = cpu.core();
    cpu.load(0x0300, {0x00, 0xEA});
    cpu.load(0xFFF0, {0xA9, 0x01, 0x40}); // never runs
    // Both vectors point at the trapped 0xFFF0.
    cpu.setWord(0xFFFA, 0xFFF0);
    cpu.setWord(0xFFFE, 0xFFF0);
    cpu.traps().call[0xFFF0] = &interruptTrap;
    TCPURegisters &r = cpu.regs();
    r.PC = 0x0300;
    r.S = 0xFD;
    r.P = uint8_t(p);

    trigger(cpu, how);
    QCOMPARE(gTraps.events, QStringList{"C FFF0 00"});
    QVERIFY(!gTraps.wrongCore);
    // The three-byte frame is on the stack when the handler runs.
    QCOMPARE(hex(gTraps.stackSeen), hex(0xFA));
    QCOMPARE(gTraps.pulled, frame);
    QCOMPARE(hex(r.PC, 4), hex(pc, 4));
    QCOMPARE(hex(r.S), hex(0xFD));
    // P comes from the pulled frame, including B for BRK.
    QCOMPARE(flagString(r.P), flagString(frame[0]));
}

// ---------------------------------------------------------------- functional test image

// The batched run: budget, a trap that ends it, and the break map.
void TestCore6502::batchedRun() {
    CoreFixture cpu;
    // $0200: INX; STX $3000; JMP $0200  (2 + 4 + 3 cycles)
    cpu.load(0x0200, {0xE8, 0x8E, 0x00, 0x30, 0x4C, 0x00, 0x02});
    cpu.regs().PC = 0x0200;
    // The budget is counted in cycles.
    volatile uint64_t budget = 20;
    uint64_t count = 0;
    // INX, STX and JMP take 9 cycles a pass. Two passes plus an INX make 20 cycles and 7
    // instructions, ending before the STX at 0x0201.
    QCOMPARE(M6502_run(cpu.core(), &budget, nullptr, &count), uint64_t(20)); // stops at or past it
    QCOMPARE(count, uint64_t(7));
    QCOMPARE(cpu.regs().PC, uint16_t(0x0201));

    // A trap that zeroes the budget ends the run after its instruction.
    static volatile uint64_t *sBudget = nullptr;
    // The trap is a capture-free lambda so that it converts to the table's function pointer, so it
    // reaches the budget through this static instead.
    sBudget = &budget;
    cpu.traps().write[0x3000] = [](TCoreRecord *c, uint16_t a, uint8_t d) {
        // The core does not store a trapped write, so the handler stores it itself.
        c->memory[a] = d;
        // The run resumes with the STX of 3, then makes passes storing 4 and 5. Zeroing the budget
        // on 5 ends the run right after that STX, at 0x0204.
        if (d == 5) *sBudget = 0;
        return int(d);
    };
    budget = 1'000'000;
    M6502_run(cpu.core(), &budget, nullptr, nullptr);
    QCOMPARE(cpu.regs().X, uint8_t(5));
    QCOMPARE(cpu.regs().PC, uint16_t(0x0204));

    // A marked address stops the run before its instruction; at a marked
    // address it runs nothing.
    std::vector<uint8_t> breaks(0x10000);
    breaks[0x0201] = 1;
    budget = 1'000'000;
    // From 0x0204, JMP and INX take 5 cycles; then 0x0201 is marked, so the run stops before it
    // with X 6.
    QCOMPARE(M6502_run(cpu.core(), &budget, breaks.data(), &count), uint64_t(5)); // JMP, INX
    QCOMPARE(count, uint64_t(2));
    QCOMPARE(cpu.regs().PC, uint16_t(0x0201));
    QCOMPARE(cpu.regs().X, uint8_t(6));
    // Starting on the marked address runs nothing and takes 0 cycles.
    QCOMPARE(M6502_run(cpu.core(), &budget, breaks.data(), &count), uint64_t(0));
    QCOMPARE(count, uint64_t(0));
}

// The run that also stops at an instruction leaving the PC where it was; the
// code sits at $0300 and starts with INX, the IRQ vector points at $0301.
void TestCore6502::batchedRunUntilLoop_data() {
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("stopPC");
    QTest::addColumn<int>("instructions");
    QTest::addColumn<int>("looped");
    // INX, then JMP $0301 to itself: the run stops at 0x0301 after 2 instructions and counts as
    // looped.
    QTest::newRow("JMP to itself") << QByteArray("\xE8\x4C\x01\x03") << 0x0301 << 2 << 1;
    // INX leaves Z clear, so BNE -2 is taken and lands on itself.
    QTest::newRow("taken branch to itself") << QByteArray("\xE8\xD0\xFE") << 0x0301 << 2 << 1;
    // JSR $0301 jumps to itself.
    QTest::newRow("JSR to itself") << QByteArray("\xE8\x20\x01\x03") << 0x0301 << 2 << 1;
    // The pointer at 0x0305 holds 0x0301.
    QTest::newRow("JMP (ind) to itself")
        << QByteArray("\xE8\x6C\x05\x03\xEA\x01\x03") << 0x0301 << 2 << 1;
    // BRK at 0x0301 jumps through the IRQ vector, which is set to 0x0301 below. The length is
    // given because the data holds a zero byte, where a bare char pointer would stop.
    QTest::newRow("BRK through a vector to itself")
        << QByteArray("\xE8\x00\xEA", 3) << 0x0301 << 2 << 1;
    // A JAM also leaves the PC in place.
    QTest::newRow("jam") << QByteArray("\xE8\x02") << 0x0301 << 2 << 1;
    // BEQ -2 is not taken, so PC moves on; the JMP $0303 after it is the self loop, making 3
    // instructions.
    QTest::newRow("untaken branch to itself")
        << QByteArray("\xE8\xF0\xFE\x4C\x03\x03") << 0x0303 << 3 << 1;
    // INX; JMP $0300 takes 5 cycles a pass, so the 1000-cycle budget runs out after 200 passes and
    // 400 instructions. The length is given again because of the zero byte.
    QTest::newRow("two-instruction loop runs out the budget")
        << QByteArray("\xE8\x4C\x00\x03", 4) << 0x0300 << 400 << 0;
}

void TestCore6502::batchedRunUntilLoop() {
    QFETCH(QByteArray, code);
    QFETCH(int, stopPC);
    QFETCH(int, instructions);
    QFETCH(int, looped);
    const std::vector<uint8_t> noBreaks(0x10000);
    // Runs once with no break map and once with an all-zero one, expecting the same results.
    for (const uint8_t *breaks : {static_cast<const uint8_t *>(nullptr), noBreaks.data()}) {
        CoreFixture cpu;
        cpu.load(0x0300, std::vector<uint8_t>(code.begin(), code.end()));
        cpu.setWord(0xFFFE, 0x0301);
        cpu.regs().PC = 0x0300;
        cpu.regs().S = 0xFF;
        volatile uint64_t budget = 1000;
        uint64_t count = 0;
        int stayed = -1;
        const uint64_t cycles = M6502_run_until_loop(cpu.core(), &budget, breaks, &count, &stayed);
        QCOMPARE(hex(cpu.regs().PC, 4), hex(stopPC, 4));
        QCOMPARE(count, uint64_t(instructions));
        // stayed is 1 when the run ended on an instruction that left PC in place, and 0 otherwise.
        QCOMPARE(stayed, looped);
        // A looping row runs INX once; the budget row runs it 200 times.
        QCOMPARE(cpu.regs().X, uint8_t(looped ? 1 : 200));
        // Only the budget row is sure to use exactly the whole budget.
        if (!looped) QCOMPARE(cycles, uint64_t(1000));
    }

    // The break map still stops it before the marked instruction.
    CoreFixture cpu;
    cpu.load(0x0300, std::vector<uint8_t>(code.begin(), code.end()));
    cpu.setWord(0xFFFE, 0x0301);
    cpu.regs().PC = 0x0300;
    std::vector<uint8_t> breaks(0x10000);
    // Marking 0x0301 stops the run before the looping instruction: 2 cycles for the INX, 1
    // instruction, and no loop reported.
    breaks[0x0301] = 1;
    volatile uint64_t budget = 1000;
    uint64_t count = 0;
    int stayed = -1;
    QCOMPARE(M6502_run_until_loop(cpu.core(), &budget, breaks.data(), &count, &stayed),
             uint64_t(2));
    QCOMPARE(count, uint64_t(1));
    QCOMPARE(stayed, 0);
}

// ---------------------------------------------------------------- functional test image

void TestCore6502::functionalTest_data() {
    // The image runs once instruction by instruction and once as a batched run.
    QTest::addColumn<bool>("batched");
    QTest::newRow("one step at a time") << false;
    QTest::newRow("batched run to a break at the end") << true;
}

void TestCore6502::functionalTest() {
    QFETCH(bool, batched);
    const QString name = QStringLiteral("/conformance/dormann/6502_functional_test.bin");
    // The image is looked for under the shared directory beside the source directory, then under a
    // fixed fallback directory; the test is skipped if neither opens.
    QFile file(QStringLiteral(VANTREL_SOURCE_DIR "/../shared") + name);
    if (!file.exists()) file.setFileName(QStringLiteral("/work/shared") + name);
    if (!file.open(QIODevice::ReadOnly)) QSKIP("functional test image not available");
    const QByteArray image = file.readAll();
    // The image must fill the whole 64 KiB address space.
    QCOMPARE(image.size(), 0x10000);

    CoreFixture cpu;
    std::memcpy(cpu.mem(), image.constData(), 0x10000);
    TCPURegisters &r = cpu.regs();
    // Execution starts at 0x0400.
    r.PC = 0x0400;
    long long count = 0;
    if (batched) {
        // The success address is marked; an error trap loops until the budget ends.
        std::vector<uint8_t> breaks(0x10000);
        // Only 0x3469, the address that both runs must end on, is marked, so a passing batched run
        // stops there.
        breaks[0x3469] = 1;
        volatile uint64_t budget = 200'000'000;
        uint64_t n = 0;
        M6502_run(cpu.core(), &budget, breaks.data(), &n);
        count = (long long)n;
    } else {
        // Stepping stops at the first instruction that leaves PC unchanged, which is how a passing
        // run settles at 0x3469, or after 100 million instructions.
        for (; count < 100'000'000; ++count) {
            const uint16_t pc = r.PC;
            cpu.step();
            if (r.PC == pc) break;
        }
    }
    // The byte at $0200 is printed as the test number, which helps locate a failure.
    qInfo("stopped at $%04X in test $%02X after %lld instructions", r.PC, cpu.mem()[0x0200], count);
    // In both modes, a passing run ends at 0x3469.
    QCOMPARE(hex(r.PC, 4), hex(0x3469, 4));
}

// No application object is created; these tests need no event loop.
QTEST_APPLESS_MAIN(TestCore6502)
#include "tst_core6502.moc"
