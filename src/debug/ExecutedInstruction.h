// What one step of a core did: enough to explain it, to show it in a trace
// and to undo it (registers before, old values of the bytes it changed).
#pragma once

#include "Disassembler.h"
#include "core6502.h"

#include <QString>
#include <QVarLengthArray>

#include <cstdint>

struct TMemoryChange {
    uint16_t Address;
    uint8_t Old; // before the step
    uint8_t New; // after it
};

enum class TStepKind : uint8_t {
    Instruction,
    Irq, // an interrupt taken between instructions: Bytes are unused
    Nmi,
};

struct TExecutedInstruction {
    TStepKind Kind = TStepKind::Instruction;
    uint16_t Address = 0;  // PC before the step
    uint8_t Bytes[3] = {}; // opcode and operands as fetched, before the step changed memory
    TCPURegisters Before{};
    TCPURegisters After{};
    int Cycles = 0;            // of this step
    uint64_t CyclesBefore = 0; // the core's cycle count when it began
    // Each changed address once, in the order first written; an instruction
    // changes at most three bytes, a trap handler may change many.
    QVarLengthArray<TMemoryChange, 4> Changes;

    // Memory as it was before the step, given memory as it is after it.
    uint8_t ReadBefore(uint16_t Address, const TMemoryReader &After) const;
    // The change recorded for an address, or null.
    const TMemoryChange *ChangeAt(uint16_t Address) const;
};

// The trace line of the step (see TraceLine); an interrupt shows as
// "IRQ"/"NMI" in place of the disassembly.
QString TraceLine(const TExecutedInstruction &Step, const TLabelLookup &Labels = {});
