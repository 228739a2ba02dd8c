// One instruction as assembly text, from the core's opcode table, and the
// trace line that shows an executed instruction with the registers.
#pragma once

#include "OpcodeTable.h"
#include "HexText.h"
#include "core6502.h"

#include <QString>

#include <cstdint>
#include <functional>

// One byte of machine memory.
using TMemoryReader = std::function<uint8_t(uint16_t Address)>;
// The name of an address, or an empty string when it has none.
using TLabelLookup = std::function<QString(uint16_t Address)>;

struct TDisassembly {
    uint16_t Address = 0;
    uint8_t Bytes[3] = {}; // the opcode and its operand bytes; unused ones are 0
    int Length = 1;
    const TOpcodeInfo *Info = nullptr;
    QString Mnemonic; // "LDA"; undocumented opcodes carry a leading '*': "*SLO"
    QString Operand;  // "$44,X", "#$2A", "A", "($1234)", "$2010"; labels where known
    // The address the operand names: zero page or absolute base, pointer
    // location, branch or jump target. Not for implied, accumulator, immediate.
    bool HasAddress = false;
    uint16_t OperandAddress = 0;

    uint8_t Opcode() const { return Bytes[0]; }
    QString Text() const;      // "LDA $44,X"
    QString BytesText() const; // "B5 44"
};

// Undocumented opcodes are shown with this before their mnemonic.
inline constexpr char UndocumentedMark = '*';

TDisassembly Disassemble(uint16_t Address, const TMemoryReader &Read,
                         const TLabelLookup &Labels = {});
// From the instruction's bytes as they were fetched (Length bytes used).
TDisassembly Disassemble(uint16_t Address, const uint8_t (&Bytes)[3],
                         const TLabelLookup &Labels = {});

// One line of an instruction trace: address, bytes, disassembly, the
// registers before the instruction ran, the machine's cycle count before it
// and the instruction's own cycles:
//   2000  B5 44    LDA $44,X         A:00 X:05 Y:00 S:FD P:24 nv-bdIzc  cyc:1234 +4
QString TraceLine(const TDisassembly &Instruction, const TCPURegisters &Before,
                  uint64_t CyclesBefore, int Cycles);
// "nv-bdIzc": a capital letter for a set flag.
QString FlagLetters(uint8_t P);
