// The instruction set as the core executes it: mnemonic, addressing mode,
// length, cycles, flags and status of each of the 256 opcodes. Whatever needs
// lengths or modes (disassembler, manual tables, debugger) takes them from here.
#pragma once

#include <array>
#include <cstdint>

enum class TAddressMode : uint8_t {
    Implied,
    Accumulator,
    Immediate,
    ZeroPage,
    ZeroPageX,
    ZeroPageY,
    Absolute,
    AbsoluteX,
    AbsoluteY,
    Indirect,        // (abs), JMP only
    IndexedIndirect, // (zp,X)
    IndirectIndexed, // (zp),Y
    Relative,
};

enum class TOpcodeStatus : uint8_t {
    Documented,
    Stable,   // undocumented, the same on every NMOS part
    Unstable, // undocumented, varies between parts; the core does what is commonly observed
    Jam,      // undocumented, stops the processor: PC stays on the opcode
};

// Status register bits, as in P.
enum TStatusBit : uint8_t {
    sbC = 0x01,
    sbZ = 0x02,
    sbI = 0x04,
    sbD = 0x08,
    sbB = 0x10,
    sbX = 0x20,
    sbV = 0x40,
    sbN = 0x80,
};

struct TOpcodeInfo {
    const char *Mnemonic; // "LDA"; undocumented opcodes have their common names
    TAddressMode Mode;
    uint8_t Length; // bytes, opcode included
    uint8_t Cycles; // no page crossed, branch not taken; a jam counts these per step
    bool PageCross; // one cycle more when the indexed address lies in another page
    uint8_t Flags;  // status bits (N V D I Z C) the instruction can change
    TOpcodeStatus Status;
    const char *Effect; // undocumented: what the core does; documented: ""

    constexpr bool Documented() const { return Status == TOpcodeStatus::Documented; }
};

constexpr int ModeLength(TAddressMode Mode) {
    switch (Mode) {
    case TAddressMode::Implied:
    case TAddressMode::Accumulator: return 1;
    case TAddressMode::Absolute:
    case TAddressMode::AbsoluteX:
    case TAddressMode::AbsoluteY:
    case TAddressMode::Indirect: return 3;
    default: return 2;
    }
}

// Branches: cycles when taken, and when taken to another page than the next
// instruction's.
constexpr int BranchTakenCycles = 3;
constexpr int BranchPageCycles = 4;

const std::array<TOpcodeInfo, 256> &OpcodeTable();

inline const TOpcodeInfo &OpcodeInfo(uint8_t Opcode) {
    return OpcodeTable()[Opcode];
}
