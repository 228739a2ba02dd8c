#include "MachineClock.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
constexpr std::array<quint16, SpeedCount> Intervals = {1000, 500, 250, 100, 50, 25};
// Unpaced, one frame runs at most this many cycles of real time, or steps
// of a free-running scenario core.
constexpr uint64_t UnpacedCycles = 1'000'000;
constexpr int UnpacedScenarioSteps = 100'000;
// Cycles run between two looks at the wall clock in real time.
constexpr uint64_t ChunkCycles = 2000;
// Steps of a free-running scenario core between two looks at the wall clock.
constexpr int ScenarioBatch = 64;
} // namespace

quint16 TMachineClock::IntervalOf(TSpeed Speed) {
    return Intervals[std::clamp(int(Speed), 0, SpeedCount - 1)];
}

TSpeed TMachineClock::SpeedOfInterval(int Ms) {
    const auto distance = [Ms](int i) { return std::abs(qint64(Ms) - Intervals[i]); };
    int best = 0;
    for (int i = 1; i < SpeedCount; ++i)
        if (distance(i) < distance(best)) best = i;
    return TSpeed(best);
}

std::optional<TSpeed> TMachineClock::SpeedOfStoredInterval(const QVariant &Value) {
    bool ok = false;
    const int ms = Value.toInt(&ok);
    if (!ok || ms < 1 || ms > 60000) return std::nullopt;
    return SpeedOfInterval(ms);
}

TMachineClock::TMachineClock(T6502 &Game, QObject *parent)
    : QObject(parent), FGame(Game), FBinding(*Game.Binding()) {
    FWall.start();
    FGame.SetRunning(false); // the game core starts stopped
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TMachineClock::Frame);
    Binding().SetRunFlagObserver([this](uint8_t Slot, bool On) { RunFlagChanged(Slot, On); });
}

TMachineClock::~TMachineClock() {
    Binding().SetRunFlagObserver({});
}

void TMachineClock::SetSpeed(TSpeed Speed) {
    if (Speed < spVerySlow || Speed > spRealtime) return;
    const bool changed = Speed != FSpeed;
    FSpeed = Speed;
    FNextGameStep = NowUs() + qint64(Interval()) * 1000;
    FPacerStarted = false;
    if (changed) emit SpeedChanged(Speed);
    if (!FInFrame) Schedule();
}

void TMachineClock::SetScenarioCore(T6502 *Scenario) {
    FScenario = Scenario;
    if (!Scenario) FDrive = sdOff;
}

void TMachineClock::DriveScenario(TScenarioDrive Drive, int IntervalMs) {
    FDrive = FScenario ? Drive : sdOff;
    FScenarioInterval = std::max(0, IntervalMs);
    FNextScenarioTick = NowUs() + qint64(FScenarioInterval) * 1000;
    if (!FInFrame) Schedule();
}

void TMachineClock::SetPaced(bool On) {
    FPaced = On;
    FPacerStarted = false;
    Schedule();
}

bool TMachineClock::ScenarioRuns() const {
    return FScenario && !FScenarioPaused && FScenario->Running() &&
           (FDrive != sdOff || FScenarioGoal);
}

// The scenario core steps once per tick of its interval.
bool TMachineClock::ScenarioTicks() const {
    return FDrive == sdTimer && FScenarioInterval > 0 && !FScenarioPaused && !FScenarioGoal;
}

// The binding tells every change of a run flag, once.
void TMachineClock::RunFlagChanged(uint8_t Slot, bool On) {
    if (Slot == FGame.Core()) {
        if (On) {
            FNextGameStep = NowUs() + qint64(Interval()) * 1000;
            FPacerStarted = false;
            FGameStop = PlainStop(srNone, Slot);
        } else {
            FGoal = false;
            if (FGameStop.Reason == srNone) FGameStop = PlainStop(srStop, Slot);
        }
        emit RunningChanged(On);
        if (!On) emit CoreStopped(TStopInfo(FGameStop));
        if (!On && !FInFrame) emit Refresh();
    } else if (!FScenario || Slot != FScenario->Core()) {
        return;
    } else if (On && FScenarioPaused) {
        // Started anew by the scenario runner: the pause is over.
        FScenarioPaused = false;
        FScenarioGoal = false;
        FScenarioStop = PlainStop(srNone, Slot);
    }
    if (!FInFrame) Schedule();
}

// Debugging -------------------------------------------------------------------

bool TMachineClock::CoreRuns(uint8_t Slot) const {
    if (Slot == FGame.Core()) return Running();
    return FScenario && Slot == FScenario->Core() && !FScenarioPaused && FScenario->Running();
}

TStopReason TMachineClock::StopReason(uint8_t Slot) const {
    return Slot == FGame.Core() ? FGameStop.Reason : FScenarioStop.Reason;
}

void TMachineClock::StopCore(const TStopInfo &Stop) {
    const uint8_t slot = Stop.Core;
    if (slot == FGame.Core()) {
        FGameStop = Stop;
        FGoal = false;
        if (Running())
            SetRunning(false); // the flag's change reports the stop
        else if (!FStepping)
            emit CoreStopped(TStopInfo(FGameStop));
        return;
    }
    if (!FScenario || slot != FScenario->Core()) return;
    if (!FScenarioPaused) FScenarioWasRunning = FScenario->Running();
    FScenarioPaused = true;
    FScenarioGoal = false;
    FScenarioStop = Stop;
    FScenario->SetRunning(false);
    if (FStepping) return; // StepCore reports it
    emit CoreStopped(TStopInfo(FScenarioStop));
    if (!FInFrame) emit Refresh();
}

void TMachineClock::ResumeCore(uint8_t Slot, bool Goal) {
    if (Slot == FGame.Core()) {
        FGoal = Goal;
        if (!Running())
            SetRunning(true);
        else if (!FInFrame)
            Schedule();
        return;
    }
    if (!FScenario || Slot != FScenario->Core()) return;
    const bool run = FScenarioPaused ? FScenarioWasRunning || Goal : FScenario->Running() || Goal;
    FScenarioPaused = false;
    FScenarioGoal = Goal;
    FScenarioStop = PlainStop(srNone, Slot);
    if (run && !FScenario->Running())
        FScenario->SetRunning(true);
    else if (!FInFrame)
        Schedule();
}

int TMachineClock::StepCore(uint8_t Slot) {
    const bool inFrame = FInFrame;
    FInFrame = true;
    FStepping = true;
    TStopInfo &stop = Slot == FGame.Core() ? FGameStop : FScenarioStop;
    stop = PlainStop(srStep, Slot); // a watchpoint may say otherwise
    const int cycles = Binding().StepCore(Slot);
    FStepping = false;
    FInFrame = inFrame;
    emit CoreStopped(TStopInfo(stop));
    if (!inFrame) {
        emit Refresh();
        Schedule();
    }
    return cycles;
}

// Frames ----------------------------------------------------------------------

void TMachineClock::Frame() {
    if (FInFrame) return;
    FInFrame = true;
    const bool wasRunning = Running();
    const qint64 start = NowUs();
    const qint64 deadline = start + SliceMs * 1000;
    bool stepped = false; // a timed step: the displays follow every one
    bool worked = false;
    if (ScenarioTicks()) {
        // A scenario tick wakes a waiting scenario core; the shared step moves
        // the game core too while it runs.
        if (!FPaced || start >= FNextScenarioTick) {
            if (!FScenario->Running()) FScenario->SetRunning(true);
            Binding().Step();
            stepped = true;
            FNextScenarioTick =
                std::max(FNextScenarioTick + qint64(FScenarioInterval) * 1000, start);
        }
    } else if (Running()) {
        if (GameInRealtime()) {
            RealtimeSlice(deadline);
            worked = true;
        } else if (!FPaced || start >= FNextGameStep) {
            Binding().Step();
            stepped = true;
            FNextGameStep = start + qint64(Interval()) * 1000;
        }
    } else if (ScenarioRuns()) {
        ScenarioSlice(deadline);
        worked = true;
    }
    FInFrame = false;

    const qint64 now = NowUs();
    const bool stopped = wasRunning && !Running();
    if (stepped || stopped ||
        (worked && (FLastRefresh < 0 || now - FLastRefresh >= RefreshMs * 1000))) {
        FLastRefresh = now;
        emit Refresh();
    }
    Schedule();
}

// The game core at one cycle per microsecond, in chunks between which the
// wall clock is read; the scenario core, when it runs too, steps beside it.
void TMachineClock::RealtimeSlice(qint64 Deadline) {
    TM6502 &b = Binding();
    const uint8_t game = FGame.Core();
    uint64_t cycles = b.CycleCount(game);
    if (!FPacerStarted) {
        FPacer.Start(cycles, NowUs());
        FPacerStarted = true;
    }
    const uint64_t target = FPaced ? FPacer.Due(cycles, NowUs()) : cycles + UnpacedCycles;
    while (Running() && cycles < target) {
        const uint64_t chunkEnd = std::min(target, cycles + ChunkCycles);
        if (ScenarioRuns()) {
            while (Running() && b.CycleCount(game) < chunkEnd)
                b.Step();
        } else {
            b.RunFor(game, chunkEnd - cycles);
        }
        cycles = b.CycleCount(game);
        if (FPaced && NowUs() >= Deadline) break;
    }
}

// The scenario core alone, as fast as the frame allows.
void TMachineClock::ScenarioSlice(qint64 Deadline) {
    TM6502 &b = Binding();
    int steps = 0;
    while (ScenarioRuns() && !Running()) {
        b.Step();
        if (++steps % ScenarioBatch != 0) continue;
        if (FPaced ? NowUs() >= Deadline : steps >= UnpacedScenarioSteps) break;
    }
}

void TMachineClock::Schedule() {
    if (!FPaced) {
        FTimer.stop();
        return;
    }
    const qint64 now = NowUs();
    const auto after = [&](qint64 At) { FTimer.start(int(std::max<qint64>(0, At - now) / 1000)); };
    if (ScenarioTicks())
        after(FNextScenarioTick);
    else if (Running())
        GameInRealtime() ? FTimer.start(FrameMs) : after(FNextGameStep);
    else if (ScenarioRuns())
        FTimer.start(0);
    else
        FTimer.stop();
}

uint64_t TMachineClock::RunHeadless(uint64_t Cycles, bool StopAtLoop) {
    FTimer.stop();
    FInFrame = true;
    const uint64_t instructions = Binding().RunFor(FGame.Core(), Cycles, StopAtLoop);
    FInFrame = false;
    if (!Running()) emit Refresh();
    Schedule();
    return instructions;
}
