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

// A copy of the scenario's own memory, to put back after the run.
class TScenarioMemory {
public:
    explicit TScenarioMemory(uint8_t *Memory) : FMemory(Memory) {
        for (const TRange &r : ScenarioOwn)
            FSaved.append(reinterpret_cast<const char *>(Memory + r.First), r.Last - r.First + 1);
    }
    // True when the game had changed any of it.
    bool Restore() {
        bool changed = false;
        qsizetype at = 0;
        for (const TRange &r : ScenarioOwn) {
            const size_t n = size_t(r.Last - r.First + 1);
            if (std::memcmp(FMemory + r.First, FSaved.constData() + at, n) != 0) {
                std::memcpy(FMemory + r.First, FSaved.constData() + at, n);
                changed = true;
            }
            at += qsizetype(n);
        }
        return changed;
    }

private:
    uint8_t *FMemory;
    QByteArray FSaved;
};

// Puts the game core's read and write handlers back when the run ends,
// however it ends.
class THandlerGuard {
public:
    explicit THandlerGuard(T6502 &Game)
        : FGame(Game), FRead(Game.OnRead()), FWrite(Game.OnWrite()) {}
    ~THandlerGuard() {
        FGame.SetOnRead(FRead);
        FGame.SetOnWrite(FWrite);
    }
    THandlerGuard(const THandlerGuard &) = delete;
    THandlerGuard &operator=(const THandlerGuard &) = delete;

private:
    T6502 &FGame;
    T6502Event FRead, FWrite;
};

// Only the game core runs while this lives (the scenario core is inside the
// call that runs it); afterwards the game core is stopped and the scenario
// core runs again.
class THeldScenario {
public:
    THeldScenario(T6502 &Game, T6502 &Scenario)
        : FGame(Game), FScenario(Scenario), FScenarioRan(Scenario.Running()) {
        if (FScenarioRan) FScenario.SetRunning(false);
    }
    ~THeldScenario() {
        if (FGame.Running()) FGame.SetRunning(false);
        if (FScenarioRan) FScenario.SetRunning(true);
    }
    THeldScenario(const THeldScenario &) = delete;
    THeldScenario &operator=(const THeldScenario &) = delete;

private:
    T6502 &FGame, &FScenario;
    bool FScenarioRan;
};

} // namespace

TRunGameResult TGameProbe::Run(T6502 &Game, T6502 &Scenario, uint32_t Cycles, uint64_t &Ran) {
    uint8_t *mem = Game.Memory();
    TScenarioMemory own(mem);
    const uint8_t typed = mem[KeyIn]; // a key typed for the game waits there
    FOutput.clear();
    qsizetype nextKey = 0;

    // The ports may not be trapped yet on a machine that was never set up.
    Game.SetCallback(ckRead, KeyReady);
    Game.SetCallback(ckWrite, CharOut);
    const THandlerGuard guard(Game);
    const T6502Event read = Game.OnRead();
    const T6502Event write = Game.OnWrite();
    Game.SetOnRead([&, read](TM6502 *Sender, uint16_t Addr, uint8_t Data) -> int32_t {
        if (Addr != KeyReady) return read ? read(Sender, Addr, Data) : mem[Addr];
        if (nextKey >= FKeys.size()) return 0x00;
        mem[KeyIn] = uint8_t(FKeys.at(nextKey++));
        return 0xFF;
    });
    Game.SetOnWrite([&, write](TM6502 *Sender, uint16_t Addr, uint8_t Data) -> int32_t {
        if (Addr == CharOut && FOutput.size() < MaxOutput) FOutput.append(char(Data));
        if (write) return write(Sender, Addr, Data);
        mem[Addr] = Data;
        return Data;
    });

    bool halted = false;
    {
        const THeldScenario held(Game, Scenario);
        TM6502 &binding = *Game.Binding();
        const uint64_t before = binding.CycleCount(Game.Core());
        Game.SetRunning(true);
        binding.RunFor(Game.Core(), Cycles);
        Ran = binding.CycleCount(Game.Core()) - before;
        halted = !Game.Running();
    }
    FKeys.clear();
    mem[KeyIn] = typed;

    if (own.Restore()) return rgRunaway;
    return halted ? rgHalted : rgTimeout;
}
