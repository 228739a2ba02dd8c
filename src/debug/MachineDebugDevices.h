// The devices behind the two cores' traps, as the debugger sees them.
//
// Game core: the key-ready flag is restored; the console mode, the capitals
// switch and the segment digits follow the bytes at their ports, which
// rewinding restores. Not rewound: text printed on the console, keys taken
// from the keys typed ahead (or from the input), CFFA1 card files and the
// device's directory position and last error, messages shown.
//
// Scenario core: nothing of the runner is restored; its console lines, the
// caption, its calls and the game calls it makes stay done.
#pragma once

#include "DebugDevices.h"

class TGameMachine;

class TGameDebugDevices : public IDebugDevices {
public:
    explicit TGameDebugDevices(TGameMachine &Machine) : FMachine(Machine) {}

    QByteArray SaveState() const override;
    void RestoreState(const QByteArray &State) override;
    uint8_t Effects(const TExecutedInstruction &Step, uint16_t Address, bool Call) const override;
    // Polling for a key outside command mode can only bring a key to its port.
    int TrapWrites(uint16_t Address, const uint8_t *Memory, uint16_t *Bytes,
                   int Max) const override;

private:
    TGameMachine &FMachine;
};

class TScenarioDebugDevices : public IDebugDevices {
public:
    QByteArray SaveState() const override { return {}; }
    void RestoreState(const QByteArray &) override {}
    uint8_t Effects(const TExecutedInstruction &Step, uint16_t Address, bool Call) const override;
};
