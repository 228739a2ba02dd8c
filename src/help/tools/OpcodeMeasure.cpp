#include "OpcodeMeasure.h"

#include "core6502.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint16_t Org = 0x0600;                    // where the instruction under test sits
constexpr uint8_t Lo = 0xF0, Hi = 0x10;             // operand: zero page $F0, absolute $10F0
constexpr uint8_t FlagMask = 0xCF;                  // N V D I Z C; B and bit 5 are not flags in P
constexpr uint8_t NoFlags = 0x20, SomeFlags = 0xE3; // all clear; N V Z C set
constexpr int FlagTrials = 4096;

struct CoreDeleter {
    void operator()(TCoreRecord *c) const { M6502_delete(c); }
};

struct TOutcome {
    TCPURegisters Regs;
    int Cycles;
    std::vector<uint8_t> Memory;

    bool operator==(const TOutcome &o) const {
        return Regs.A == o.Regs.A && Regs.X == o.Regs.X && Regs.Y == o.Regs.Y &&
               Regs.P == o.Regs.P && Regs.S == o.Regs.S && Regs.PC == o.Regs.PC &&
               Cycles == o.Cycles && Memory == o.Memory;
    }
};

// xorshift64*: a fixed sequence, so the pages come out the same on every build.
class TRandom {
public:
    explicit TRandom(uint64_t Seed) : FState(Seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        FState ^= FState >> 12;
        FState ^= FState << 25;
        FState ^= FState >> 27;
        return FState * 0x2545F4914F6CDD1Dull;
    }
    uint8_t Byte() { return uint8_t(Next() >> 56); }
    void Fill(uint8_t *Bytes, size_t Count) {
        for (size_t i = 0; i < Count; i += 8) {
            const uint64_t v = Next();
            std::memcpy(Bytes + i, &v, std::min<size_t>(8, Count - i));
        }
    }

private:
    uint64_t FState;
};

class TBench {
public:
    TBench() : FMem(0x10000), FBaseline(0x10000), FCore(M6502_new(&FRegs, FMem.data(), nullptr)) {
        if (!FCore) throw std::runtime_error("cannot create a 6502 core");
        // Varied memory, with pointers and vectors where the measurements need them.
        TRandom(6502).Fill(FBaseline.data(), FBaseline.size());
        FBaseline[Lo] = Lo; // ($F0) -> $10F0
        FBaseline[Lo + 1] = Hi;
        FBaseline[0x10F0] = 0x00; // JMP ($10F0) -> $9000
        FBaseline[0x10F1] = 0x90;
        std::memset(&FBaseline[0x0100], 0x77, 0x100); // RTS and RTI land far from Org
        FBaseline[0xFFFE] = 0x00;                     // BRK -> $8000
        FBaseline[0xFFFF] = 0x80;
    }

    void Baseline() { std::copy(FBaseline.begin(), FBaseline.end(), FMem.begin()); }

    TOutcome Run(uint8_t Op, uint8_t B1, uint8_t B2, uint8_t XY, uint8_t P, uint16_t At = Org) {
        Baseline();
        Place(At, Op, B1, B2);
        FRegs = TCPURegisters{0x5A, XY, XY, P, 0xFD, 0, At};
        const int cycles = M6502_step(FCore.get());
        TOutcome o{FRegs, cycles, FMem};
        // The instruction's own bytes are input, not outcome.
        std::fill_n(o.Memory.begin() + At, 3, 0);
        return o;
    }

    // The flags changed over many random inputs.
    uint8_t ChangedFlags(uint8_t Op) {
        TRandom rnd(Op + 1u);
        Baseline();
        uint8_t changed = 0;
        for (int t = 0; t < FlagTrials; ++t) {
            rnd.Fill(FMem.data(), 0x200); // zero page and stack
            Place(Org, Op, rnd.Byte(), rnd.Byte());
            const uint8_t p = rnd.Byte() | 0x20;
            FRegs = TCPURegisters{rnd.Byte(), rnd.Byte(), rnd.Byte(), p, rnd.Byte(), 0, Org};
            M6502_step(FCore.get());
            changed |= uint8_t((FRegs.P ^ p) & FlagMask);
        }
        return changed;
    }

private:
    void Place(uint16_t At, uint8_t Op, uint8_t B1, uint8_t B2) {
        FMem[At] = Op;
        FMem[uint16_t(At + 1)] = B1;
        FMem[uint16_t(At + 2)] = B2;
    }

    std::vector<uint8_t> FMem;
    std::vector<uint8_t> FBaseline;
    TCPURegisters FRegs{};
    std::unique_ptr<TCoreRecord, CoreDeleter> FCore;
};

[[noreturn]] void Contradiction(const TOpcodeFact &f, const std::string &What) {
    char op[8];
    std::snprintf(op, sizeof op, "$%02X", f.Opcode);
    throw std::runtime_error(std::string("opcode ") + op + " (" + f.Mnemonic + " " +
                             ModeInfo(f.Mode).Key + "): " + What);
}

int Advance(const TOutcome &o, uint16_t At = Org) {
    return uint16_t(o.Regs.PC - At);
}

TOpcodeTiming Measure(TBench &bench, const TOpcodeFact &f) {
    TOpcodeTiming m;
    const uint8_t op = f.Opcode;
    // A run that goes on to the next instruction gives the length directly.
    uint8_t p = 0;
    TOutcome base{};
    bool straight = false;
    for (uint8_t flags : {NoFlags, SomeFlags}) {
        base = bench.Run(op, Lo, Hi, 0x01, flags);
        const int advance = Advance(base);
        if (advance >= 1 && advance <= 3) {
            p = flags;
            m.Length = advance;
            straight = true;
            break;
        }
    }
    if (!straight) {
        // Jumps, returns, BRK and JAM: the length is the operand bytes that
        // change the outcome.
        p = NoFlags;
        base = bench.Run(op, Lo, Hi, 0x01, p);
        m.Jams = Advance(base) == 0;
        m.Length = 1;
        if (!(bench.Run(op, Lo ^ 0x5A, Hi, 0x01, p) == base)) m.Length = 2;
        if (!(bench.Run(op, Lo, Hi ^ 0x5A, 0x01, p) == base)) m.Length = 3;
    }
    m.Cycles = base.Cycles;
    // Index $20 moves $10F0 into the next page, index $01 does not.
    m.PageCross = bench.Run(op, Lo, Hi, 0x20, p).Cycles - m.Cycles;

    if (f.Mode == TAddressMode::Relative) {
        const uint8_t taken = p == NoFlags ? SomeFlags : NoFlags;
        const TOutcome near = bench.Run(op, 0x10, Hi, 0x01, taken); // $0602 -> $0612
        const TOutcome far = bench.Run(op, 0xF0, Hi, 0x01, taken);  // $0602 -> $05F2
        if (Advance(near) != 0x12 || Advance(far) != uint16_t(0x02 - 0x10))
            Contradiction(f, "branch not taken with the opposite flags");
        m.BranchTaken = near.Cycles - m.Cycles;
        m.BranchPageCross = far.Cycles - near.Cycles;
    }
    m.Flags = bench.ChangedFlags(op);

    // The measurements and the core's opcode table must agree.
    const TOpcodeInfo &info = OpcodeInfo(op);
    if (m.Length != info.Length)
        Contradiction(f, "the core uses " + std::to_string(m.Length) + " bytes");
    if (m.Cycles != info.Cycles)
        Contradiction(f, "the core takes " + std::to_string(m.Cycles) + " cycles");
    if (m.PageCross != (info.PageCross ? 1 : 0))
        Contradiction(f, "the core's page penalty is " + std::to_string(m.PageCross));
    if (m.Flags != info.Flags) Contradiction(f, "the core changes other flags");
    if (f.Mode == TAddressMode::Relative &&
        (m.Cycles + m.BranchTaken != BranchTakenCycles ||
         m.Cycles + m.BranchTaken + m.BranchPageCross != BranchPageCycles))
        Contradiction(f, "taken branches take other cycles");
    return m;
}

} // namespace

std::array<TOpcodeTiming, 256> MeasureOpcodes() {
    TBench bench;
    std::array<TOpcodeTiming, 256> table;
    for (const TOpcodeFact &f : OpcodeFacts())
        table[f.Opcode] = Measure(bench, f);
    return table;
}
