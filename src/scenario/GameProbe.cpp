#include "GameProbe.h"

#include <array>
#include <cstring>

using namespace MemoryMap;
using namespace ScenarioMap;

namespace {

struct TRange {
    uint16_t First, Last;
};
constexpr std::array<TRange, 3> ScenarioOwn = {
    {{OwnZeroPage, 0x00FF}, {StackPage, OwnStackEnd}, {ProgramStart, OwnAreaEnd}}};

// A copy of the scenario's own memory.
QByteArray SaveOwn(const uint8_t *Memory) {
    QByteArray saved;
    for (const TRange &r : ScenarioOwn)
        saved.append(reinterpret_cast<const char *>(Memory + r.First), r.Last - r.First + 1);
    return saved;
}

// Puts Saved back; true when the game had changed any of it.
bool RestoreOwn(uint8_t *Memory, const QByteArray &Saved) {
    bool changed = false;
    qsizetype at = 0;
    for (const TRange &r : ScenarioOwn) {
        const size_t n = size_t(r.Last - r.First + 1);
        if (std::memcmp(Memory + r.First, Saved.constData() + at, n) != 0) {
            std::memcpy(Memory + r.First, Saved.constData() + at, n);
            changed = true;
        }
        at += qsizetype(n);
    }
    return changed;
}

} // namespace

TGameProbe::~TGameProbe() {
    if (Active()) Finish(false);
}

uint64_t TGameProbe::Ran() const {
    return FGame ? FGame->Binding()->CycleCount(FGame->Core()) - FStartCycles : 0;
}

bool TGameProbe::Start(T6502 &Game, T6502 &Scenario, uint32_t Cycles) {
    if (Active()) Finish(false);
    FGame = &Game;
    FScenario = &Scenario;
    uint8_t *mem = Game.Memory();
    FOwn = SaveOwn(mem);
    FTyped = mem[KeyIn]; // a key typed for the game waits there
    FOutput.clear();
    FNextKey = 0;
    FHalted = false;
    FHeld = false;
    FCycles = Cycles;

    // The ports may not be trapped yet on a machine that was never set up.
    Game.SetCallback(ckRead, KeyReady);
    Game.SetCallback(ckWrite, CharOut);
    FRead = Game.OnRead();
    FWrite = Game.OnWrite();
    FCall = Game.OnCall();
    Game.SetOnRead([this, mem](TM6502 *Sender, uint16_t Addr, uint8_t Data) -> int32_t {
        // Held, the script's end lets the game's own keys through (the run
        // may outlive the lesson's interest when the user goes elsewhere).
        if (Addr != KeyReady || (FHeld && FNextKey >= FKeys.size()))
            return FRead ? FRead(Sender, Addr, Data) : mem[Addr];
        if (FNextKey >= FKeys.size()) return 0x00;
        mem[KeyIn] = uint8_t(FKeys.at(FNextKey++));
        return 0xFF;
    });
    Game.SetOnWrite([this, mem](TM6502 *Sender, uint16_t Addr, uint8_t Data) -> int32_t {
        if (Addr == CharOut && FOutput.size() < MaxOutput) FOutput.append(char(Data));
        if (FWrite) return FWrite(Sender, Addr, Data);
        mem[Addr] = Data;
        return Data;
    });
    Game.SetOnCall([this](TM6502 *Sender, uint16_t Addr, uint8_t Data) -> int32_t {
        if (Addr == Halt) FHalted = true;
        return FCall ? FCall(Sender, Addr, Data) : 0;
    });

    // Only the game core runs while the scenario core is inside its call.
    FScenarioRan = Scenario.Running();
    if (FScenarioRan) Scenario.SetRunning(false);
    TM6502 &binding = *Game.Binding();
    FStartCycles = binding.CycleCount(Game.Core());
    // A breakpoint the game core last stopped at stops this run too.
    binding.ClearBreakResume(Game.Core());
    Game.SetRunning(true);
    binding.RunFor(Game.Core(), Cycles);
    FHeld = !Game.Running() && !FHalted;
    return !FHeld;
}

TRunGameResult TGameProbe::Finish(bool Resume) {
    if (!Active()) return rgHalted;
    T6502 &game = *FGame;
    T6502 &scenario = *FScenario;
    FGame = FScenario = nullptr; // what stopping the core sets off finds the run over
    FHeld = false;
    if (game.Running()) game.SetRunning(false);
    game.SetOnRead(FRead);
    game.SetOnWrite(FWrite);
    game.SetOnCall(FCall);
    FRead = FWrite = FCall = nullptr;
    FKeys.clear();
    uint8_t *mem = game.Memory();
    mem[KeyIn] = FTyped;
    const bool runaway = RestoreOwn(mem, FOwn);
    FOwn.clear();
    if (Resume && FScenarioRan) scenario.SetRunning(true);
    if (runaway) return rgRunaway;
    return FHalted ? rgHalted : rgTimeout;
}
