// Records what one step of a core did, as a TExecutedInstruction: the
// registers before and after, the old and new value of every byte it
// changed, the counts, and around a trap the devices' state.
//
// Before the step it works out where the step can write: the operand's
// effective address and the stack bytes a push uses. A step that reaches a
// trap (its handler may write anywhere, unless the devices say where) or
// that stores through the unstable high-byte opcodes is compared over the
// whole memory instead.
#pragma once

#include "DebugDevices.h"
#include "ExecutedInstruction.h"
#include "M6502.h"

#include <array>
#include <cstdint>
#include <memory>

// Where a step about to run can change memory.
struct TStepForecast {
    uint16_t Addresses[4] = {}; // bytes to look at afterwards
    int Count = 0;
    bool WholeMemory = false; // compare everything
    bool Trap = false;        // it reaches a trap, at TrapAddress
    bool TrapCall = false;    // a call trap (else read or write)
    uint16_t TrapAddress = 0;
};

// The forecast for the next instruction (Event Instruction) or an interrupt
// or reset of Core.
TStepForecast ForecastStep(const TCoreRecord &Core, TCoreEvent Event);

// The effective address of the data an instruction at Address reads or
// writes, from the registers and memory before it runs; false for an
// instruction without a data operand in memory.
bool OperandAddress(uint16_t Address, const TCPURegisters &Registers, const uint8_t *Memory,
                    uint16_t &Effective);

class TStepRecorder {
public:
    TStepRecorder();

    // Devices of a slot, for their state around traps (null: none).
    void SetDevices(uint8_t Slot, IDebugDevices *Devices);
    IDebugDevices *Devices(uint8_t Slot) const;

    // Before the step: fills Into with what is known now.
    void Begin(const TM6502 &Binding, uint8_t Slot, TCoreEvent Event, TExecutedInstruction &Into);
    // After it: the registers after, the cycles and the changes.
    void End(const TM6502 &Binding, int Cycles);

private:
    TExecutedInstruction *FRecord = nullptr;
    TStepForecast FForecast;
    uint8_t FOld[4] = {};
    std::unique_ptr<uint8_t[]> FSnapshot; // memory before a step compared whole
    std::array<IDebugDevices *, TM6502::MaxCores> FDevices{};
    IDebugDevices *FStepDevices = nullptr;
};
