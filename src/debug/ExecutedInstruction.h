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
    Reset,
    Edit, // registers or memory changed by the debugger's user
};

// What a step did that rewinding it cannot take back.
enum TStepEffect : uint8_t {
    seConsole = 1,  // text printed on a console
    seCard = 2,     // a memory card file read or written
    seKeys = 4,     // a key taken from the keys typed ahead (or the input)
    seHostCall = 8, // another call answered by the machine (a message, a scenario call)
};

// The data an instruction reads or writes at its operand's address (not
// stack bytes, pointers or instruction bytes): what watchpoints see. A store
// of the value already there is a write all the same.
enum TDataAccess : uint8_t { daRead = 1, daWrite = 2 };

struct TExecutedInstruction {
    TStepKind Kind = TStepKind::Instruction;
    uint8_t Core = 0;         // slot of the core that stepped
    uint8_t Effects = 0;      // TStepEffect bits
    uint16_t Address = 0;     // PC before the step
    uint8_t Bytes[3] = {};    // opcode and operands as fetched, before the step changed memory
    uint8_t DataAccess = 0;   // TDataAccess bits; 0: no data access
    uint16_t DataAddress = 0; // where it accessed data
    TCPURegisters Before{};
    TCPURegisters After{};
    int Cycles = 0;                  // of this step
    uint64_t CyclesBefore = 0;       // the core's cycle count when it began
    uint64_t InstructionsBefore = 0; // and its instruction count
    // The devices' restorable state around a step that reached a trap;
    // empty for the others, which cannot change it.
    QByteArray DevicesBefore;
    QByteArray DevicesAfter;
    // Each changed address once, in the order first written; an instruction
    // changes at most three bytes, a trap handler may change many.
    QVarLengthArray<TMemoryChange, 4> Changes;

    // Memory as it was before the step, given memory as it is after it.
    uint8_t ReadBefore(uint16_t Address, const TMemoryReader &After) const;
    // The change recorded for an address, or null.
    const TMemoryChange *ChangeAt(uint16_t Address) const;
};

// The trace line of the step (see TraceLine); an interrupt, a reset and an
// edit show as "IRQ", "NMI", "RESET" and "EDIT" in place of the disassembly.
QString TraceLine(const TExecutedInstruction &Step, const TLabelLookup &Labels = {});
// "IRQ", "NMI", "RESET", "EDIT"; empty for an instruction.
QString StepKindName(TStepKind Kind);
