/*
 * Records one core's executed steps in a fixed-capacity ring and moves the machine backward and
 * forward through them. Append hands out the slot for the next step, reusing the oldest slot once
 * the ring is full, and empties the redo stack. Undo takes the last ring entry, applies its
 * before-state and pushes a copy onto FRedo. Redo pops FRedo, applies the after-state and puts the
 * step back at the ring's end. AtEndOfLast and AtStartOfNextRedo compare the live registers, cycle
 * count and written bytes with a record, so a caller can tell whether the machine still matches
 * it.
 */
#include "History.h"

#include <algorithm>
#include <cstring>

namespace {

bool SameRegisters(const TCPURegisters &A, const TCPURegisters &B) {
    return A.A == B.A && A.X == B.X && A.Y == B.Y && A.P == B.P && A.S == B.S && A.PC == B.PC;
}

// Only real instructions advance the instruction count; interrupts, resets and edits keep the
// count they started with.
uint64_t InstructionsAfter(const TExecutedInstruction &Step) {
    return Step.InstructionsBefore + (Step.Kind == TStepKind::Instruction ? 1 : 0);
}

} // namespace

// Memory is reverted newest change first, so an address written twice ends at its earliest Old
// value: writes $10→$20 then $20→$30 leave $10. Device state is restored only when the record
// holds any.
void UndoStep(const TExecutedInstruction &Step, TM6502 &Binding, IDebugDevices *Devices) {
    *Binding.CoreRegisters(Step.Core) = Step.Before;
    uint8_t *mem = Binding.Memory();
    for (qsizetype i = Step.Changes.size() - 1; i >= 0; --i)
        mem[Step.Changes[i].Address] = Step.Changes[i].Old;
    Binding.SetCounts(Step.Core, Step.CyclesBefore, Step.InstructionsBefore);
    if (Devices && !Step.DevicesBefore.isEmpty()) Devices->RestoreState(Step.DevicesBefore);
}

// Changes are applied oldest first, so the last New value for an address wins.
void RedoStep(const TExecutedInstruction &Step, TM6502 &Binding, IDebugDevices *Devices) {
    *Binding.CoreRegisters(Step.Core) = Step.After;
    uint8_t *mem = Binding.Memory();
    for (const TMemoryChange &c : Step.Changes)
        mem[c.Address] = c.New;
    Binding.SetCounts(Step.Core, Step.CyclesBefore + uint64_t(Step.Cycles),
                      InstructionsAfter(Step));
    if (Devices && !Step.DevicesAfter.isEmpty()) Devices->RestoreState(Step.DevicesAfter);
}

// The capacity is clamped to at least 1 so that Slot's modulo never divides by zero.
THistory::THistory(int Capacity) : FCapacity(std::max(1, Capacity)) {}

const TExecutedInstruction &THistory::At(int Index) const {
    return FRing[size_t(Slot(Index))];
}

TExecutedInstruction &THistory::Append() {
    FRedo.clear();
    ++FRecorded;
    if (FSize < FCapacity) {
        ++FSize;
        // The ring grows one element at a time until it reaches the capacity.
        if (int(FRing.size()) < FSize) FRing.emplace_back();
        return FRing[size_t(Slot(FSize - 1))];
    }
    // Full: the oldest slot takes the new step.
    TExecutedInstruction &slot = FRing[size_t(FFirst)];
    // With capacity 3, a full ring and FFirst 0, slot 0 takes the new step and FFirst becomes 1,
    // so At(0) is the former second step and At(2) the new one.
    FFirst = (FFirst + 1) % FCapacity;
    return slot;
}

bool THistory::AtEndOfLast(const TM6502 &Binding) const {
    if (IsEmpty()) return false;
    const TExecutedInstruction &s = Last();
    if (!SameRegisters(*Binding.CoreRegisters(s.Core), s.After)) return false;
    if (Binding.CycleCount(s.Core) != s.CyclesBefore + uint64_t(s.Cycles)) return false;
    const uint8_t *mem = Binding.Memory();
    return std::all_of(s.Changes.begin(), s.Changes.end(),
                       [mem](const TMemoryChange &c) { return mem[c.Address] == c.New; });
}

bool THistory::AtStartOfNextRedo(const TM6502 &Binding) const {
    if (FRedo.empty()) return false;
    const TExecutedInstruction &s = NextRedo();
    if (!SameRegisters(*Binding.CoreRegisters(s.Core), s.Before)) return false;
    if (Binding.CycleCount(s.Core) != s.CyclesBefore) return false;
    const uint8_t *mem = Binding.Memory();
    return std::all_of(s.Changes.begin(), s.Changes.end(),
                       [mem](const TMemoryChange &c) { return mem[c.Address] == c.Old; });
}

// Requires a non-empty history. The ring slot keeps its data but falls outside Size, and Redo
// refills that same slot.
void THistory::Undo(TM6502 &Binding, IDebugDevices *Devices) {
    const TExecutedInstruction &s = Last();
    UndoStep(s, Binding, Devices);
    FRedo.push_back(s);
    --FSize;
}

void THistory::Redo(TM6502 &Binding, IDebugDevices *Devices) {
    // Requires a non-empty FRedo.
    const TExecutedInstruction s = std::move(FRedo.back());
    FRedo.pop_back();
    RedoStep(s, Binding, Devices);
    // Back into the ring, where it was: Append would drop the rest of FRedo.
    ++FSize;
    if (int(FRing.size()) < FSize) FRing.emplace_back();
    FRing[size_t(Slot(FSize - 1))] = s;
}

void THistory::Clear() {
    FRing.clear();
    // Releases the ring's memory rather than only emptying it.
    FRing.shrink_to_fit();
    FFirst = 0;
    FSize = 0;
    FRedo.clear();
    FRecorded = 0;
}
