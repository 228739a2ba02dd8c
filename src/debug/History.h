// The history of one core: its last steps, oldest first, and the steps
// rewound (undone, waiting to be redone in order). Undo and Redo put the
// machine back exactly: registers, memory, counts and the devices' state.
#pragma once

#include "DebugDevices.h"
#include "ExecutedInstruction.h"
#include "M6502.h"

#include <cstdint>
#include <vector>

class THistory {
public:
    static constexpr int DefaultCapacity = 100'000;

    explicit THistory(int Capacity = DefaultCapacity);

    int Capacity() const { return FCapacity; }
    // Steps in the past, oldest first.
    int Size() const { return FSize; }
    bool IsEmpty() const { return FSize == 0; }
    const TExecutedInstruction &At(int Index) const;
    const TExecutedInstruction &Last() const { return At(FSize - 1); }
    // Steps recorded since the history began (the oldest ones leave when
    // it is full): Size() of them are kept.
    uint64_t Recorded() const { return FRecorded; }

    // The record for the next step, after the last; the oldest step leaves
    // when the history is full. The steps rewound are dropped: the machine
    // has gone another way.
    TExecutedInstruction &Append();

    // Rewound steps, the next one to redo last.
    int RedoSize() const { return int(FRedo.size()); }
    const TExecutedInstruction &NextRedo() const { return FRedo.back(); }
    const std::vector<TExecutedInstruction> &Rewound() const { return FRedo; }

    // Whether the machine is where the last step left it (registers, counts
    // and the bytes it wrote), and where the next redo begins.
    bool AtEndOfLast(const TM6502 &Binding) const;
    bool AtStartOfNextRedo(const TM6502 &Binding) const;

    // Undoes the last step on the machine and keeps it for Redo.
    void Undo(TM6502 &Binding, IDebugDevices *Devices);
    // Redoes the next rewound step.
    void Redo(TM6502 &Binding, IDebugDevices *Devices);

    void ClearRedo() { FRedo.clear(); }
    void Clear();

private:
    int Slot(int Index) const { return (FFirst + Index) % FCapacity; }

    int FCapacity;
    std::vector<TExecutedInstruction> FRing; // grows up to FCapacity
    int FFirst = 0;
    int FSize = 0;
    uint64_t FRecorded = 0;
    std::vector<TExecutedInstruction> FRedo;
};

// The machine as it was before Step and as it is after it.
void UndoStep(const TExecutedInstruction &Step, TM6502 &Binding, IDebugDevices *Devices);
void RedoStep(const TExecutedInstruction &Step, TM6502 &Binding, IDebugDevices *Devices);
