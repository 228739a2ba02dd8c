// What the debugger needs from the devices behind a core's traps: the state
// that rewinding can put back, and what a trap did that stays done.
#pragma once

#include "ExecutedInstruction.h"

#include <QByteArray>

#include <cstdint>

class IDebugDevices {
public:
    virtual ~IDebugDevices() = default;

    // The devices' state that a trap can change and rewinding can restore.
    virtual QByteArray SaveState() const = 0;
    virtual void RestoreState(const QByteArray &State) = 0;
    // What Step, which reached the trap at Address (a call trap when Call,
    // else a read or write trap), did that rewinding cannot undo: TStepEffect
    // bits. Step is complete: registers, changes and the devices' state.
    virtual uint8_t Effects(const TExecutedInstruction &Step, uint16_t Address,
                            bool Call) const = 0;
    // The only bytes that the read or write trap at Address can change
    // besides its instruction's own (at most Max, into Bytes), judged from
    // Memory before the step: their count, or -1 when the trap may write
    // anywhere (the default; the whole memory is then compared).
    virtual int TrapWrites(uint16_t Address, const uint8_t *Memory, uint16_t *Bytes,
                           int Max) const {
        (void)Address, (void)Memory, (void)Bytes, (void)Max;
        return -1;
    }
};
