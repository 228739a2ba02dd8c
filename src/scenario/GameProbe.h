// A run of the game core on behalf of a scenario that checks a program: done
// at once, inside the scenario's call, until the program halts or a number
// of cycles have passed. The keys the program reads come from a script, the
// bytes it writes to the console port are kept, and the scenario's own
// memory is put back if the program wrote into it.
//
// When something else stops the game core during the run (the debugger at a
// breakpoint), the run is held: the scenario core stays stopped, the script
// and the output stay in place, and the run goes on whenever the game core
// runs again, until the program halts or has used up its cycles. Only the
// cycles the game core runs count.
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

    TGameProbe() = default;
    TGameProbe(const TGameProbe &) = delete;
    TGameProbe &operator=(const TGameProbe &) = delete;

    // The keys the next run types, one for each time the program finds a key
    // ready at $FFE0; after them no key ever comes. "\n" is Enter.
    void SetKeys(const QByteArray &Keys) { FKeys = Keys.left(MaxKeys); }
    // What the last run wrote to $FFD0.
    const QByteArray &Output() const { return FOutput; }

    // Runs Game for at most Cycles cycles while Scenario (the caller) is
    // stopped. True when the run is over (halted or out of cycles): Finish
    // gives the outcome. False when something else stopped the game core:
    // the run is held.
    bool Start(T6502 &Game, T6502 &Scenario, uint32_t Cycles);
    // Between Start and Finish.
    bool Active() const { return FGame != nullptr; }
    // The program reached the halt call.
    bool Halted() const { return FHalted; }
    // The cycles the game core has run since Start.
    uint64_t Ran() const;
    bool OutOfCycles() const { return Ran() >= FCycles; }

    // Ends the run: the game core stops; its handlers, the key typed for the
    // game before and the scenario's memory are put back; the scenario core
    // runs again when it ran before Start and Resume is set. The outcome.
    TRunGameResult Finish(bool Resume = true);

    // Ends a run that is still active.
    ~TGameProbe();

private:
    QByteArray FKeys;
    QByteArray FOutput;
    qsizetype FNextKey = 0;

    T6502 *FGame = nullptr;
    T6502 *FScenario = nullptr;
    T6502Event FRead, FWrite, FCall; // the game's own handlers
    QByteArray FOwn;                 // the scenario's memory at Start
    uint8_t FTyped = 0;              // the key waiting at $FFE1 at Start
    bool FScenarioRan = false;
    bool FHalted = false;
    bool FHeld = false; // something else stopped the game core during Start
    uint64_t FStartCycles = 0;
    uint32_t FCycles = 0;
};
