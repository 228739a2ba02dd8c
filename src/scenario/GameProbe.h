// A run of the game core on behalf of a scenario that checks a program: done
// at once, inside the scenario's call, until the program halts or a number
// of cycles have passed. The keys the program reads come from a script, the
// bytes it writes to the console port are kept, and the scenario's own
// memory is put back if the program wrote into it.
#pragma once

#include "Cpu6502.h"
#include "MachineContract.h"

#include <QByteArray>

#include <cstdint>

class TGameProbe {
public:
    // At most this many keys are scripted and this many output bytes kept.
    static constexpr int MaxKeys = 255;
    static constexpr int MaxOutput = 255;

    // The keys the next run types, one for each time the program finds a key
    // ready at $FFE0; after them no key ever comes. "\n" is Enter.
    void SetKeys(const QByteArray &Keys) { FKeys = Keys.left(MaxKeys); }
    // What the last run wrote to $FFD0.
    const QByteArray &Output() const { return FOutput; }

    // Runs Game for at most Cycles cycles while Scenario (the caller) is held.
    // Game is stopped afterwards; Ran gets the cycles it ran. The game
    // machine's own traps still answer the program, the console shows what
    // it prints, and a key typed for the game before stays at $FFE1.
    TRunGameResult Run(T6502 &Game, T6502 &Scenario, uint32_t Cycles, uint64_t &Ran);

private:
    QByteArray FKeys;
    QByteArray FOutput;
};
