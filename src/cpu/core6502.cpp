// NMOS 6502 interpreter. One call of M6502_step runs one instruction.
//
// Registers live in the caller-visible record and are read and written there,
// so a trap handler sees them current and its changes stand. PC is stored
// (pointing past the instruction) before the instruction's data accesses, so a
// handler also sees the address of the next instruction.
//
// Traps: data reads and writes of operands consult the read and write tables;
// instruction fetches, stack accesses, vector fetches and the zero-page
// pointer fetches of the indirect modes go straight to memory. A call trap
// fires when control reaches its address by JSR, absolute JMP, BRK, IRQ or NMI.

#include "core6502.h"

#include <array>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

enum : uint8_t {
    fC = 0x01,
    fZ = 0x02,
    fI = 0x04,
    fD = 0x08,
    fB = 0x10,
    fX = 0x20,
    fV = 0x40,
    fN = 0x80,
};

struct Core : TCoreRecord {
    bool ownsRegisters;
    bool ownsMemory;
    bool ownsCallbacks;
};

struct NZTable {
    uint8_t v[256];
    constexpr NZTable() : v() {
        for (int i = 0; i < 256; ++i)
            v[i] = uint8_t(i == 0 ? fZ : (i & fN));
    }
};
constexpr NZTable nzTable;

inline void setNZ(TCPURegisters *r, uint8_t v) {
    r->P = uint8_t((r->P & ~(fN | fZ)) | nzTable.v[v]);
}

inline uint8_t readData(TCoreRecord *c, const uint8_t *mem, const TCallbackTable *cb, uint16_t a) {
    if (TTrapFunction f = cb->read[a]; __builtin_expect(f != nullptr, 0))
        return uint8_t(f(c, a, 0));
    return mem[a];
}

inline void writeData(TCoreRecord *c, uint8_t *mem, const TCallbackTable *cb, uint16_t a,
                      uint8_t v) {
    if (TTrapFunction f = cb->write[a]; __builtin_expect(f != nullptr, 0)) {
        f(c, a, v);
        return;
    }
    mem[a] = v;
}

__attribute__((noinline)) int runCallTrap(TCoreRecord *c, TTrapFunction f, uint16_t target,
                                          int cycles) {
    c->registers->PC = uint16_t(f(c, target, 0));
    return cycles;
}

// Sets PC to target, running the call trap there if one is installed; returns
// cycles.
inline int transfer(TCoreRecord *c, const TCallbackTable *cb, uint16_t target, int cycles) {
    c->registers->PC = target;
    if (TTrapFunction f = cb->call[target]; __builtin_expect(f != nullptr, 0))
        return runCallTrap(c, f, target, cycles);
    return cycles;
}

inline void push(TCPURegisters *r, uint8_t *mem, uint8_t v) {
    mem[0x100 | r->S] = v;
    r->S = uint8_t(r->S - 1);
}

inline uint8_t pull(TCPURegisters *r, const uint8_t *mem) {
    r->S = uint8_t(r->S + 1);
    return mem[0x100 | r->S];
}

inline uint16_t vectorAt(const uint8_t *mem, uint16_t v) {
    return uint16_t(mem[v] | mem[uint16_t(v + 1)] << 8);
}

void interrupt(TCoreRecord *c, uint16_t vector, uint8_t pushedP) {
    TCPURegisters *r = c->registers;
    uint8_t *mem = c->memory;
    push(r, mem, uint8_t(r->PC >> 8));
    push(r, mem, uint8_t(r->PC));
    push(r, mem, pushedP);
    r->P |= fI;
    transfer(c, c->callbacks, vectorAt(mem, vector), 0);
}

// Decimal mode with the NMOS flags: for ADC, Z comes from the binary sum and
// N, V from the sum after the low-nibble adjustment; SBC sets every flag from
// the binary difference.
__attribute__((noinline)) void adcDecimal(TCPURegisters *r, uint8_t m) {
    const unsigned a = r->A, c = r->P & fC;
    unsigned lo = (a & 0x0F) + (m & 0x0F) + c;
    if (lo >= 0x0A) lo = ((lo + 0x06) & 0x0F) + 0x10;
    unsigned sum = (a & 0xF0) + (m & 0xF0) + lo;
    uint8_t p = r->P & ~(fN | fZ | fC | fV);
    p |= sum & fN;
    if (~(a ^ m) & (a ^ sum) & 0x80) p |= fV;
    if (uint8_t(a + m + c) == 0) p |= fZ;
    if (sum >= 0xA0) sum += 0x60;
    if (sum >= 0x100) p |= fC;
    r->P = p;
    r->A = uint8_t(sum);
}

inline void adcBinary(TCPURegisters *r, uint8_t m) {
    const unsigned a = r->A;
    const unsigned s = a + m + (r->P & fC);
    const uint8_t res = uint8_t(s);
    r->P = uint8_t((r->P & ~(fN | fZ | fC | fV)) | nzTable.v[res] | (s >> 8) |
                   (((a ^ res) & (m ^ res) & 0x80) >> 1));
    r->A = res;
}

__attribute__((noinline)) void sbcDecimal(TCPURegisters *r, uint8_t m) {
    const int a = r->A, borrow = (r->P & fC) ? 0 : 1;
    int lo = (a & 0x0F) - (m & 0x0F) - borrow;
    if (lo < 0) lo = ((lo - 0x06) & 0x0F) - 0x10;
    int res = (a & 0xF0) - (m & 0xF0) + lo;
    if (res < 0) res -= 0x60;
    adcBinary(r, uint8_t(~m)); // flags as in binary mode
    r->A = uint8_t(res);
}

inline void adc(TCPURegisters *r, uint8_t m) {
    if (__builtin_expect(r->P & fD, 0))
        adcDecimal(r, m);
    else
        adcBinary(r, m);
}

inline void sbc(TCPURegisters *r, uint8_t m) {
    if (__builtin_expect(r->P & fD, 0))
        sbcDecimal(r, m);
    else
        adcBinary(r, uint8_t(~m));
}

inline void compare(TCPURegisters *r, uint8_t reg, uint8_t m) {
    r->P = uint8_t((r->P & ~(fN | fZ | fC)) | nzTable.v[uint8_t(reg - m)] | (reg >= m ? fC : 0));
}

inline void lda(TCPURegisters *r, uint8_t m) {
    setNZ(r, r->A = m);
}
inline void ldx(TCPURegisters *r, uint8_t m) {
    setNZ(r, r->X = m);
}
inline void ldy(TCPURegisters *r, uint8_t m) {
    setNZ(r, r->Y = m);
}
inline void lax(TCPURegisters *r, uint8_t m) {
    setNZ(r, r->A = r->X = m);
}
inline void ora(TCPURegisters *r, uint8_t m) {
    setNZ(r, r->A |= m);
}
inline void anda(TCPURegisters *r, uint8_t m) {
    setNZ(r, r->A &= m);
}
inline void eor(TCPURegisters *r, uint8_t m) {
    setNZ(r, r->A ^= m);
}
inline void cmp(TCPURegisters *r, uint8_t m) {
    compare(r, r->A, m);
}
inline void cpx(TCPURegisters *r, uint8_t m) {
    compare(r, r->X, m);
}
inline void cpy(TCPURegisters *r, uint8_t m) {
    compare(r, r->Y, m);
}
inline void nop(TCPURegisters *, uint8_t) {}
inline void bit(TCPURegisters *r, uint8_t m) {
    r->P = uint8_t((r->P & ~(fN | fV | fZ)) | (m & (fN | fV)) | ((r->A & m) ? 0 : fZ));
}
inline void las(TCPURegisters *r, uint8_t m) {
    setNZ(r, r->A = r->X = r->S = uint8_t(m & r->S));
}

inline uint8_t asl(TCPURegisters *r, uint8_t v) {
    const uint8_t res = uint8_t(v << 1);
    r->P = uint8_t((r->P & ~(fN | fZ | fC)) | nzTable.v[res] | (v >> 7));
    return res;
}
inline uint8_t lsr(TCPURegisters *r, uint8_t v) {
    const uint8_t res = uint8_t(v >> 1);
    r->P = uint8_t((r->P & ~(fN | fZ | fC)) | nzTable.v[res] | (v & fC));
    return res;
}
inline uint8_t rol(TCPURegisters *r, uint8_t v) {
    const uint8_t res = uint8_t((v << 1) | (r->P & fC));
    r->P = uint8_t((r->P & ~(fN | fZ | fC)) | nzTable.v[res] | (v >> 7));
    return res;
}
inline uint8_t ror(TCPURegisters *r, uint8_t v) {
    const uint8_t res = uint8_t((v >> 1) | ((r->P & fC) << 7));
    r->P = uint8_t((r->P & ~(fN | fZ | fC)) | nzTable.v[res] | (v & fC));
    return res;
}
inline uint8_t inc(TCPURegisters *r, uint8_t v) {
    setNZ(r, ++v);
    return v;
}
inline uint8_t dec(TCPURegisters *r, uint8_t v) {
    setNZ(r, --v);
    return v;
}
// Undocumented read-modify-write combinations.
inline uint8_t slo(TCPURegisters *r, uint8_t v) {
    v = asl(r, v);
    ora(r, v);
    return v;
}
inline uint8_t rla(TCPURegisters *r, uint8_t v) {
    v = rol(r, v);
    anda(r, v);
    return v;
}
inline uint8_t sre(TCPURegisters *r, uint8_t v) {
    v = lsr(r, v);
    eor(r, v);
    return v;
}
inline uint8_t rra(TCPURegisters *r, uint8_t v) {
    v = ror(r, v);
    adc(r, v);
    return v;
}
inline uint8_t dcp(TCPURegisters *r, uint8_t v) {
    --v;
    cmp(r, v);
    return v;
}
inline uint8_t isc(TCPURegisters *r, uint8_t v) {
    ++v;
    sbc(r, v);
    return v;
}

void arr(TCPURegisters *r, uint8_t m) {
    const uint8_t t = r->A & m;
    const uint8_t carryIn = r->P & fC;
    uint8_t res = uint8_t((t >> 1) | (carryIn << 7));
    uint8_t p = r->P & ~(fN | fZ | fC | fV);
    if (!(r->P & fD)) {
        p |= nzTable.v[res];
        p |= (res >> 6) & fC;
        p |= ((res >> 6) ^ (res >> 5)) & 1 ? fV : 0;
    } else {
        p |= carryIn ? fN : 0;
        p |= res == 0 ? fZ : 0;
        p |= ((t ^ res) & 0x40) ? fV : 0;
        if ((t & 0x0F) + (t & 0x01) > 5) res = uint8_t((res & 0xF0) | ((res + 6) & 0x0F));
        if ((t & 0xF0) + (t & 0x10) > 0x50) {
            res = uint8_t(res + 0x60);
            p |= fC;
        }
    }
    r->P = p;
    r->A = res;
}

} // namespace

TCoreRecord *M6502_new(TCPURegisters *registers, uint8_t *memory, TCallbackTable *callbacks) {
    Core *core = new (std::nothrow) Core{};
    if (!core) return nullptr;
    core->ownsRegisters = registers == nullptr;
    core->ownsMemory = memory == nullptr;
    core->ownsCallbacks = callbacks == nullptr;
    core->registers =
        registers ? registers : static_cast<TCPURegisters *>(std::calloc(1, sizeof(TCPURegisters)));
    core->memory = memory ? memory : static_cast<uint8_t *>(std::calloc(0x10000, 1));
    core->callbacks = callbacks
                          ? callbacks
                          : static_cast<TCallbackTable *>(std::calloc(1, sizeof(TCallbackTable)));
    if (!core->registers || !core->memory || !core->callbacks) {
        M6502_delete(core);
        return nullptr;
    }
    return core;
}

void M6502_delete(TCoreRecord *record) {
    if (!record) return;
    Core *core = static_cast<Core *>(record);
    if (core->ownsRegisters) std::free(core->registers);
    if (core->ownsMemory) std::free(core->memory);
    if (core->ownsCallbacks) std::free(core->callbacks);
    delete core;
}

void M6502_reset(TCoreRecord *core) {
    TCPURegisters *r = core->registers;
    r->S = uint8_t(r->S - 3);
    r->P |= fI | fX;
    r->PC = vectorAt(core->memory, 0xFFFC);
}

void M6502_nmi(TCoreRecord *core) {
    interrupt(core, 0xFFFA, uint8_t((core->registers->P & ~fB) | fX));
}

void M6502_irq(TCoreRecord *core) {
    if (core->registers->P & fI) return;
    interrupt(core, 0xFFFE, uint8_t((core->registers->P & ~fB) | fX));
}

// Operand fetches and effective addresses. `pc` is the opcode's address.
#define B1 mem[uint16_t(pc + 1)]
#define W1 uint16_t(mem[uint16_t(pc + 1)] | mem[uint16_t(pc + 2)] << 8)
#define ZPW(z) uint16_t(mem[uint8_t(z)] | mem[uint8_t((z) + 1)] << 8)
// The fast instantiation (T false) touches memory directly after checking the
// trap tables; where an entry is set it hands the whole instruction to the
// trapping instantiation, which has not changed anything yet.
#define RD(a) (T ? readData(core, mem, cb, (a)) : mem[a])
#define WR(a, v)                                                                                   \
    if constexpr (T)                                                                               \
        writeData(core, mem, cb, (a), (v));                                                        \
    else                                                                                           \
        mem[a] = (v)
#define RETRY_IF(cond)                                                                             \
    if constexpr (!T) {                                                                            \
        if (__builtin_expect((cond), 0)) return Exec<OP, true>(core, r, mem, pc);                  \
    }
#define GUARD_R(a) RETRY_IF(cb->read[a] != nullptr)
#define GUARD_W(a) RETRY_IF(cb->write[a] != nullptr)
#define GUARD_RW(a) RETRY_IF(cb->read[a] != nullptr || cb->write[a] != nullptr)
#define CROSS(base, idx) ((uint8_t(base) + (idx)) >> 8)

// Reading instructions: f(r, value).
#define R_IMM(op, f)                                                                               \
    case op: {                                                                                     \
        r->PC = uint16_t(pc + 2);                                                                  \
        f(r, B1);                                                                                  \
        return 2;                                                                                  \
    }
#define R_ZP(op, f)                                                                                \
    case op: {                                                                                     \
        const uint16_t ea = B1;                                                                    \
        GUARD_R(ea)                                                                                \
        r->PC = uint16_t(pc + 2);                                                                  \
        f(r, RD(ea));                                                                              \
        return 3;                                                                                  \
    }
#define R_ZPI(op, f, idx)                                                                          \
    case op: {                                                                                     \
        const uint16_t ea = uint8_t(B1 + r->idx);                                                  \
        GUARD_R(ea)                                                                                \
        r->PC = uint16_t(pc + 2);                                                                  \
        f(r, RD(ea));                                                                              \
        return 4;                                                                                  \
    }
#define R_ABS(op, f)                                                                               \
    case op: {                                                                                     \
        const uint16_t ea = W1;                                                                    \
        GUARD_R(ea)                                                                                \
        r->PC = uint16_t(pc + 3);                                                                  \
        f(r, RD(ea));                                                                              \
        return 4;                                                                                  \
    }
#define R_ABI(op, f, idx)                                                                          \
    case op: {                                                                                     \
        const uint16_t base = W1;                                                                  \
        const uint8_t i = r->idx;                                                                  \
        const uint16_t ea = uint16_t(base + i);                                                    \
        GUARD_R(ea)                                                                                \
        r->PC = uint16_t(pc + 3);                                                                  \
        f(r, RD(ea));                                                                              \
        return 4 + CROSS(base, i);                                                                 \
    }
#define R_IZX(op, f)                                                                               \
    case op: {                                                                                     \
        const uint8_t z = uint8_t(B1 + r->X);                                                      \
        const uint16_t ea = ZPW(z);                                                                \
        GUARD_R(ea)                                                                                \
        r->PC = uint16_t(pc + 2);                                                                  \
        f(r, RD(ea));                                                                              \
        return 6;                                                                                  \
    }
#define R_IZY(op, f)                                                                               \
    case op: {                                                                                     \
        const uint8_t z = B1;                                                                      \
        const uint16_t base = ZPW(z);                                                              \
        const uint8_t i = r->Y;                                                                    \
        const uint16_t ea = uint16_t(base + i);                                                    \
        GUARD_R(ea)                                                                                \
        r->PC = uint16_t(pc + 2);                                                                  \
        f(r, RD(ea));                                                                              \
        return 5 + CROSS(base, i);                                                                 \
    }
// The eight modes of the ALU group.
#define R_GROUP(base, f)                                                                           \
    R_IZX(base + 0x01, f)                                                                          \
    R_ZP(base + 0x05, f)                                                                           \
    R_IMM(base + 0x09, f)                                                                          \
    R_ABS(base + 0x0D, f)                                                                          \
    R_IZY(base + 0x11, f)                                                                          \
    R_ZPI(base + 0x15, f, X)                                                                       \
    R_ABI(base + 0x19, f, Y)                                                                       \
    R_ABI(base + 0x1D, f, X)

// Storing instructions: value expression v.
#define W_ZP(op, v)                                                                                \
    case op: {                                                                                     \
        const uint16_t ea = B1;                                                                    \
        GUARD_W(ea)                                                                                \
        r->PC = uint16_t(pc + 2);                                                                  \
        WR(ea, (v));                                                                               \
        return 3;                                                                                  \
    }
#define W_ZPI(op, v, idx)                                                                          \
    case op: {                                                                                     \
        const uint16_t ea = uint8_t(B1 + r->idx);                                                  \
        GUARD_W(ea)                                                                                \
        r->PC = uint16_t(pc + 2);                                                                  \
        WR(ea, (v));                                                                               \
        return 4;                                                                                  \
    }
#define W_ABS(op, v)                                                                               \
    case op: {                                                                                     \
        const uint16_t ea = W1;                                                                    \
        GUARD_W(ea)                                                                                \
        r->PC = uint16_t(pc + 3);                                                                  \
        WR(ea, (v));                                                                               \
        return 4;                                                                                  \
    }
#define W_ABI(op, v, idx)                                                                          \
    case op: {                                                                                     \
        const uint16_t ea = uint16_t(W1 + r->idx);                                                 \
        GUARD_W(ea)                                                                                \
        r->PC = uint16_t(pc + 3);                                                                  \
        WR(ea, (v));                                                                               \
        return 5;                                                                                  \
    }
#define W_IZX(op, v)                                                                               \
    case op: {                                                                                     \
        const uint8_t z = uint8_t(B1 + r->X);                                                      \
        const uint16_t ea = ZPW(z);                                                                \
        GUARD_W(ea)                                                                                \
        r->PC = uint16_t(pc + 2);                                                                  \
        WR(ea, (v));                                                                               \
        return 6;                                                                                  \
    }
#define W_IZY(op, v)                                                                               \
    case op: {                                                                                     \
        const uint8_t z = B1;                                                                      \
        const uint16_t ea = uint16_t(ZPW(z) + r->Y);                                               \
        GUARD_W(ea)                                                                                \
        r->PC = uint16_t(pc + 2);                                                                  \
        WR(ea, (v));                                                                               \
        return 6;                                                                                  \
    }

// Read-modify-write instructions: f(r, value) returns the value stored.
#define M_EA(op, eaExpr, len, cycles, f)                                                           \
    case op: {                                                                                     \
        const uint16_t ea = (eaExpr);                                                              \
        GUARD_RW(ea)                                                                               \
        r->PC = uint16_t(pc + len);                                                                \
        WR(ea, f(r, RD(ea)));                                                                      \
        return cycles;                                                                             \
    }
#define M_ZP(op, f) M_EA(op, B1, 2, 5, f)
#define M_ZPX(op, f) M_EA(op, uint8_t(B1 + r->X), 2, 6, f)
#define M_ABS(op, f) M_EA(op, W1, 3, 6, f)
#define M_ABX(op, f) M_EA(op, uint16_t(W1 + r->X), 3, 7, f)
#define M_ABY(op, f) M_EA(op, uint16_t(W1 + r->Y), 3, 7, f)
#define M_IZX(op, f) M_EA(op, ZPW(uint8_t(B1 + r->X)), 2, 8, f)
#define M_IZY(op, f) M_EA(op, uint16_t(ZPW(B1) + r->Y), 2, 8, f)
// The seven modes of the undocumented RMW group.
#define M_GROUP(base, f)                                                                           \
    M_IZX(base + 0x03, f)                                                                          \
    M_ZP(base + 0x07, f)                                                                           \
    M_ABS(base + 0x0F, f)                                                                          \
    M_IZY(base + 0x13, f)                                                                          \
    M_ZPX(base + 0x17, f)                                                                          \
    M_ABY(base + 0x1B, f)                                                                          \
    M_ABX(base + 0x1F, f)
// The shifts and INC/DEC: zp, accumulator-less modes.
#define M_SHIFT(base, f)                                                                           \
    M_ZP(base + 0x06, f)                                                                           \
    M_ABS(base + 0x0E, f)                                                                          \
    M_ZPX(base + 0x16, f)                                                                          \
    M_ABX(base + 0x1E, f)

#define ACC(op, f)                                                                                 \
    case op:                                                                                       \
        r->PC = uint16_t(pc + 1);                                                                  \
        r->A = f(r, r->A);                                                                         \
        return 2;
#define IMPLIED(op, stmt)                                                                          \
    case op:                                                                                       \
        r->PC = uint16_t(pc + 1);                                                                  \
        stmt;                                                                                      \
        return 2;
#define BRANCH(op, cond)                                                                           \
    case op: {                                                                                     \
        const uint16_t next = uint16_t(pc + 2);                                                    \
        if (!(cond)) {                                                                             \
            r->PC = next;                                                                          \
            return 2;                                                                              \
        }                                                                                          \
        const uint16_t target = uint16_t(next + int8_t(B1));                                       \
        r->PC = target;                                                                            \
        return 3 + ((next ^ target) > 0xFF);                                                       \
    }
#define JAM(op)                                                                                    \
    case op: return 2;

// Stores of the unstable high-byte group: value & (H + 1); on a page cross the
// high byte of the address is replaced by the value.
#define HIGH_STORE(base, idx, value, len, cycles)                                                  \
    {                                                                                              \
        const uint16_t b = (base);                                                                 \
        const uint8_t i = r->idx;                                                                  \
        uint16_t ea = uint16_t(b + i);                                                             \
        const uint8_t v = uint8_t((value) & ((b >> 8) + 1));                                       \
        if (CROSS(b, i)) ea = uint16_t((v << 8) | (ea & 0xFF));                                    \
        GUARD_W(ea)                                                                                \
        r->PC = uint16_t(pc + len);                                                                \
        WR(ea, v);                                                                                 \
        return cycles;                                                                             \
    }
#define W_HIGH(op, base, idx, value, len, cycles)                                                  \
    case op: HIGH_STORE(base, idx, value, len, cycles)

namespace {

template <int OP, bool T = false>
int Exec(TCoreRecord *core, TCPURegisters *r, uint8_t *mem, uint16_t pc);

// The body of one opcode: only its own case of the switch is kept. Exec<op>
// holds it as a small leaf function without saved registers (M6502_step's
// table, and the trapping path); the batched run inlines all of them.
template <int OP, bool T>
__attribute__((always_inline)) inline int Body(TCoreRecord *core, const TCallbackTable *const cb,
                                               TCPURegisters *const r, uint8_t *const mem,
                                               const uint16_t pc) {
    switch (OP) {
        R_GROUP(0x00, ora)
        R_GROUP(0x20, anda)
        R_GROUP(0x40, eor)
        R_GROUP(0x60, adc)
        R_GROUP(0xC0, cmp)
        R_GROUP(0xE0, sbc)
        R_IZX(0xA1, lda)
        R_ZP(0xA5, lda)
        R_IMM(0xA9, lda)
        R_ABS(0xAD, lda)
        R_IZY(0xB1, lda)
        R_ZPI(0xB5, lda, X)
        R_ABI(0xB9, lda, Y)
        R_ABI(0xBD, lda, X)

        R_IMM(0xA2, ldx)
        R_ZP(0xA6, ldx)
        R_ABS(0xAE, ldx)
        R_ZPI(0xB6, ldx, Y)
        R_ABI(0xBE, ldx, Y)
        R_IMM(0xA0, ldy)
        R_ZP(0xA4, ldy)
        R_ABS(0xAC, ldy)
        R_ZPI(0xB4, ldy, X)
        R_ABI(0xBC, ldy, X)

        R_IMM(0xE0, cpx)
        R_ZP(0xE4, cpx)
        R_ABS(0xEC, cpx)
        R_IMM(0xC0, cpy)
        R_ZP(0xC4, cpy)
        R_ABS(0xCC, cpy)
        R_ZP(0x24, bit)
        R_ABS(0x2C, bit)

        W_IZX(0x81, r->A)
        W_ZP(0x85, r->A)
        W_ABS(0x8D, r->A)
        W_IZY(0x91, r->A)
        W_ZPI(0x95, r->A, X)
        W_ABI(0x99, r->A, Y)
        W_ABI(0x9D, r->A, X)
        W_ZP(0x86, r->X)
        W_ABS(0x8E, r->X)
        W_ZPI(0x96, r->X, Y)
        W_ZP(0x84, r->Y)
        W_ABS(0x8C, r->Y)
        W_ZPI(0x94, r->Y, X)

        M_SHIFT(0x00, asl)
        M_SHIFT(0x20, rol)
        M_SHIFT(0x40, lsr)
        M_SHIFT(0x60, ror)
        M_SHIFT(0xC0, dec)
        M_SHIFT(0xE0, inc)
        ACC(0x0A, asl)
        ACC(0x2A, rol)
        ACC(0x4A, lsr)
        ACC(0x6A, ror)

        BRANCH(0x10, !(r->P & fN))
        BRANCH(0x30, r->P & fN)
        BRANCH(0x50, !(r->P & fV))
        BRANCH(0x70, r->P & fV)
        BRANCH(0x90, !(r->P & fC))
        BRANCH(0xB0, r->P & fC)
        BRANCH(0xD0, !(r->P & fZ))
        BRANCH(0xF0, r->P & fZ)

        IMPLIED(0x18, r->P &= ~fC)
        IMPLIED(0x38, r->P |= fC)
        IMPLIED(0x58, r->P &= ~fI)
        IMPLIED(0x78, r->P |= fI)
        IMPLIED(0xB8, r->P &= ~fV)
        IMPLIED(0xD8, r->P &= ~fD)
        IMPLIED(0xF8, r->P |= fD)
        IMPLIED(0xAA, setNZ(r, r->X = r->A))
        IMPLIED(0x8A, setNZ(r, r->A = r->X))
        IMPLIED(0xA8, setNZ(r, r->Y = r->A))
        IMPLIED(0x98, setNZ(r, r->A = r->Y))
        IMPLIED(0xBA, setNZ(r, r->X = r->S))
        IMPLIED(0x9A, r->S = r->X)
        IMPLIED(0xE8, setNZ(r, ++r->X))
        IMPLIED(0xCA, setNZ(r, --r->X))
        IMPLIED(0xC8, setNZ(r, ++r->Y))
        IMPLIED(0x88, setNZ(r, --r->Y))
        IMPLIED(0xEA, (void)0)
        IMPLIED(0x1A, (void)0)
        IMPLIED(0x3A, (void)0)
        IMPLIED(0x5A, (void)0)
        IMPLIED(0x7A, (void)0)
        IMPLIED(0xDA, (void)0)
        IMPLIED(0xFA, (void)0)

    case 0x48:
        r->PC = uint16_t(pc + 1);
        push(r, mem, r->A);
        return 3;
    case 0x08:
        r->PC = uint16_t(pc + 1);
        push(r, mem, r->P | fB | fX);
        return 3;
    case 0x68:
        r->PC = uint16_t(pc + 1);
        setNZ(r, r->A = pull(r, mem));
        return 4;
    case 0x28:
        r->PC = uint16_t(pc + 1);
        r->P = pull(r, mem) | fX;
        return 4;

    case 0x4C: // JMP abs
        return transfer(core, cb, W1, 3);
    case 0x6C: { // JMP (ind), the pointer's high byte comes from the same page
        const uint16_t p = W1;
        r->PC = uint16_t(mem[p] | mem[(p & 0xFF00) | uint8_t(p + 1)] << 8);
        return 5;
    }
    case 0x20: { // JSR: the target's high byte is fetched after the pushes,
                 // which can overwrite it when the instruction sits on the stack page
        const uint8_t lo = B1;
        const uint16_t ret = uint16_t(pc + 2);
        push(r, mem, uint8_t(ret >> 8));
        push(r, mem, uint8_t(ret));
        return transfer(core, cb, uint16_t(lo | mem[ret] << 8), 6);
    }
    case 0x60: { // RTS
        const uint8_t lo = pull(r, mem);
        const uint8_t hi = pull(r, mem);
        r->PC = uint16_t((lo | hi << 8) + 1);
        return 6;
    }
    case 0x40: { // RTI
        r->P = pull(r, mem) | fX;
        const uint8_t lo = pull(r, mem);
        const uint8_t hi = pull(r, mem);
        r->PC = uint16_t(lo | hi << 8);
        return 6;
    }
    case 0x00: // BRK: the byte after the opcode is skipped
        r->PC = uint16_t(pc + 2);
        interrupt(core, 0xFFFE, r->P | fB | fX);
        return 7;

        // Undocumented, stable.
        M_GROUP(0x00, slo)
        M_GROUP(0x20, rla)
        M_GROUP(0x40, sre)
        M_GROUP(0x60, rra)
        M_GROUP(0xC0, dcp)
        M_GROUP(0xE0, isc)
        R_IZX(0xA3, lax)
        R_ZP(0xA7, lax)
        R_ABS(0xAF, lax)
        R_IZY(0xB3, lax)
        R_ZPI(0xB7, lax, Y)
        R_ABI(0xBF, lax, Y)
        W_IZX(0x83, r->A & r->X)
        W_ZP(0x87, r->A & r->X)
        W_ABS(0x8F, r->A & r->X)
        W_ZPI(0x97, r->A & r->X, Y)
        R_IMM(0xEB, sbc)

    case 0x0B:
    case 0x2B: // ANC
        r->PC = uint16_t(pc + 2);
        anda(r, B1);
        r->P = uint8_t((r->P & ~fC) | (r->A >> 7));
        return 2;
    case 0x4B: // ALR
        r->PC = uint16_t(pc + 2);
        r->A = lsr(r, r->A & B1);
        return 2;
    case 0x6B: // ARR
        r->PC = uint16_t(pc + 2);
        arr(r, B1);
        return 2;
    case 0xCB: { // SBX
        const uint8_t ax = r->A & r->X, m = B1;
        r->PC = uint16_t(pc + 2);
        r->X = uint8_t(ax - m);
        r->P = uint8_t((r->P & ~(fN | fZ | fC)) | nzTable.v[r->X] | (ax >= m ? fC : 0));
        return 2;
    }

        R_IMM(0x80, nop)
        R_IMM(0x82, nop)
        R_IMM(0x89, nop)
        R_IMM(0xC2, nop)
        R_IMM(0xE2, nop)
        R_ZP(0x04, nop)
        R_ZP(0x44, nop)
        R_ZP(0x64, nop)
        R_ZPI(0x14, nop, X)
        R_ZPI(0x34, nop, X)
        R_ZPI(0x54, nop, X)
        R_ZPI(0x74, nop, X)
        R_ZPI(0xD4, nop, X)
        R_ZPI(0xF4, nop, X)
        R_ABS(0x0C, nop)
        R_ABI(0x1C, nop, X)
        R_ABI(0x3C, nop, X)
        R_ABI(0x5C, nop, X)
        R_ABI(0x7C, nop, X)
        R_ABI(0xDC, nop, X)
        R_ABI(0xFC, nop, X)

        // Undocumented, unstable: the commonly observed behaviour.
    case 0x8B: // ANE
        r->PC = uint16_t(pc + 2);
        setNZ(r, r->A = uint8_t((r->A | 0xEE) & r->X & B1));
        return 2;
    case 0xAB: // LXA
        r->PC = uint16_t(pc + 2);
        setNZ(r, r->A = r->X = uint8_t((r->A | 0xEE) & B1));
        return 2;
        R_ABI(0xBB, las, Y)
        W_HIGH(0x93, ZPW(B1), Y, r->A & r->X, 2, 6)
        W_HIGH(0x9F, W1, Y, r->A & r->X, 3, 5)
        W_HIGH(0x9E, W1, Y, r->X, 3, 5)
        W_HIGH(0x9C, W1, X, r->Y, 3, 5)
    case 0x9B: // TAS
        r->S = r->A & r->X;
        HIGH_STORE(W1, Y, r->S, 3, 5)

        JAM(0x02)
        JAM(0x12)
        JAM(0x22)
        JAM(0x32)
        JAM(0x42)
        JAM(0x52)
        JAM(0x62)
        JAM(0x72)
        JAM(0x92)
        JAM(0xB2)
        JAM(0xD2)
        JAM(0xF2)
    }
    return 2; // not reached: every opcode has a case
}

template <int OP, bool T>
__attribute__((noinline)) int Exec(TCoreRecord *core, TCPURegisters *r, uint8_t *mem, uint16_t pc) {
    return Body<OP, T>(core, core->callbacks, r, mem, pc);
}

using Handler = int (*)(TCoreRecord *, TCPURegisters *, uint8_t *, uint16_t);

template <size_t... I> constexpr auto MakeTable(std::index_sequence<I...>) {
    return std::array<Handler, sizeof...(I)>{&Exec<int(I)>...};
}
constexpr auto handlers = MakeTable(std::make_index_sequence<256>());

} // namespace

int M6502_step(TCoreRecord *core) {
    TCPURegisters *const r = core->registers;
    uint8_t *const mem = core->memory;
    const uint16_t pc = r->PC;
    return handlers[mem[pc]](core, r, mem, pc);
}

namespace {

// The 256 opcodes, for the batched run's jump table and its bodies.
#define OPCODE_ROW(X, h)                                                                           \
    X(h##0) X(h##1) X(h##2) X(h##3) X(h##4) X(h##5) X(h##6) X(h##7) X(h##8) X(h##9) X(h##A)      \
        X(h##B) X(h##C) X(h##D) X(h##E) X(h##F)
#define OPCODES(X)                                                                                 \
    OPCODE_ROW(X, 0x0) OPCODE_ROW(X, 0x1) OPCODE_ROW(X, 0x2) OPCODE_ROW(X, 0x3)                    \
    OPCODE_ROW(X, 0x4) OPCODE_ROW(X, 0x5) OPCODE_ROW(X, 0x6) OPCODE_ROW(X, 0x7)                    \
    OPCODE_ROW(X, 0x8) OPCODE_ROW(X, 0x9) OPCODE_ROW(X, 0xA) OPCODE_ROW(X, 0xB)                    \
    OPCODE_ROW(X, 0xC) OPCODE_ROW(X, 0xD) OPCODE_ROW(X, 0xE) OPCODE_ROW(X, 0xF)

// Opcodes after which the PC can be where it was: jumps, calls, returns,
// branches, BRK and the jams.
constexpr bool MayStay(int op) {
    switch (op) {
    case 0x00:
    case 0x20:
    case 0x40:
    case 0x4C:
    case 0x60:
    case 0x6C:
    case 0x02:
    case 0x12:
    case 0x22:
    case 0x32:
    case 0x42:
    case 0x52:
    case 0x62:
    case 0x72:
    case 0x92:
    case 0xB2:
    case 0xD2:
    case 0xF2: return true;
    default: return (op & 0x1F) == 0x10;
    }
}

// The batched run: every opcode's body inlined, each followed by its own
// look at the budget (and the break map) and its own jump to the next
// opcode's body, so no instruction costs a call. The budget is read anew
// after anything that can change it: a trap is a call. With Loops, the
// opcodes that can leave the PC unchanged also look for that.
template <bool Breaks, bool Loops>
uint64_t RunBatch(TCoreRecord *core, const volatile uint64_t *Budget, const uint8_t *BreakMap,
                  uint64_t *Instructions, int *Looped) {
    TCPURegisters *const r = core->registers;
    uint8_t *const mem = core->memory;
    // Read once: stores into memory would otherwise make every body load it again.
    const TCallbackTable *const cb = core->callbacks;
    const uint64_t *const budget = const_cast<const uint64_t *>(Budget);
    uint64_t done = 0, count = 0;
    int looped = 0;
    uint16_t pc = 0;
#define LABEL(n) &&op_##n,
    static const void *const bodies[256] = {OPCODES(LABEL)};
#undef LABEL
#define NEXT                                                                                       \
    do {                                                                                           \
        if (__builtin_expect(done >= *budget, 0)) goto out;                                        \
        pc = r->PC;                                                                                \
        if constexpr (Breaks) {                                                                    \
            if (__builtin_expect(BreakMap[pc] != 0, 0)) goto out;                                  \
        }                                                                                          \
        goto *bodies[mem[pc]];                                                                     \
    } while (0)
    NEXT;
#define BODY(n)                                                                                    \
    op_##n : done += unsigned(Body<n, false>(core, cb, r, mem, pc));                               \
    ++count;                                                                                       \
    if constexpr (Loops && MayStay(n)) {                                                           \
        if (__builtin_expect(r->PC == pc, 0)) {                                                    \
            looped = 1;                                                                            \
            goto out;                                                                              \
        }                                                                                          \
    }                                                                                              \
    NEXT;
    OPCODES(BODY)
#undef BODY
#undef NEXT
out:
    if (Instructions) *Instructions = count;
    if (Looped) *Looped = looped;
    return done;
}

#undef OPCODES
#undef OPCODE_ROW

} // namespace

uint64_t M6502_run(TCoreRecord *core, const volatile uint64_t *Budget, const uint8_t *Breaks,
                   uint64_t *Instructions) {
    return Breaks ? RunBatch<true, false>(core, Budget, Breaks, Instructions, nullptr)
                  : RunBatch<false, false>(core, Budget, nullptr, Instructions, nullptr);
}

uint64_t M6502_run_until_loop(TCoreRecord *core, const volatile uint64_t *Budget,
                              const uint8_t *Breaks, uint64_t *Instructions, int *Looped) {
    return Breaks ? RunBatch<true, true>(core, Budget, Breaks, Instructions, Looped)
                  : RunBatch<false, true>(core, Budget, nullptr, Instructions, Looped);
}
