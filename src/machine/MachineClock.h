// The machine clock: the one place that makes the cores run. It owns the game
// core's speed and run state (what Play and Stop express), the scenario
// core's stepping, real-time pacing at one cycle per microsecond, and how
// often the displays follow. The main window, the scenario runner and the
// headless runner all drive the cores through it.
//
// It is frame-driven: each tick of its timer runs what is due by then (a
// timed step, the cycles real time owes, a slice of the scenario core) and
// returns to the event loop, so nothing runs a nested event loop.
#pragma once

#include "Cpu6502.h"
#include "RealtimePacer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <cstdint>
#include <optional>

// The cores of the machine, by slot of the shared binding.
enum TCoreSlot : uint8_t { csGame = 0, csScenario = 1 };

// The speeds of the Speed menu.
enum TSpeed : int { spVerySlow, spSlow, spNormal, spFast, spUltra, spRealtime };
inline constexpr int SpeedCount = 6;

// How the scenario core is driven: not at all, freely between the game's
// steps (paced with the game core while it runs), or one shared step per tick.
enum TScenarioDrive : int { sdOff, sdLoop, sdTimer };

// Why a core last stopped.
enum TStopReason : int {
    srNone,       // it runs, or has not stopped yet
    srStop,       // Stop, the debugger's Pause, the program's halt, a new game
    srBreakpoint, // before the instruction at a breakpoint
    srWatchpoint, // right after an instruction accessed a watched address
    srStep,       // a debugger step, or the place a "run to" command aimed at
};

// A stop of a core as the clock reports it. Text, when the one who stopped
// the core gave it, says why and Address where ("Breakpoint at $2010"); a
// plain stop (Stop, the program's halt, a step) has none.
struct TStopInfo {
    TStopReason Reason = srNone;
    uint8_t Core = csGame;
    int Breakpoint = 0;   // its id, when a breakpoint stopped the core
    int Watchpoint = 0;   // its id, when a watchpoint did
    uint16_t Address = 0; // the PC; for a watchpoint the instruction that accessed
    QString Text;         // "Breakpoint at $2010", "Watchpoint $FFD0: STA $FFD0 at ..."
};

// A stop with no more than its reason and core.
inline TStopInfo PlainStop(TStopReason Reason, uint8_t Core) {
    TStopInfo stop;
    stop.Reason = Reason;
    stop.Core = Core;
    return stop;
}

class TMachineClock : public QObject {
    Q_OBJECT

public:
    // The interval stored in save states for each speed; 25 marks real time.
    static quint16 IntervalOf(TSpeed Speed);
    // The speed of an interval: the listed one, else the nearest (25 and
    // below: real time).
    static TSpeed SpeedOfInterval(int Ms);
    // The speed of an interval kept in a settings file; none for a value
    // that is no interval from 1 ms to a minute.
    static std::optional<TSpeed> SpeedOfStoredInterval(const QVariant &Value);
    // At most this much wall time runs cores in one frame, and displays follow
    // at most once per RefreshMs while the machine runs in real time.
    static constexpr int SliceMs = 4;
    static constexpr int RefreshMs = 16;
    // Frame period in real time.
    static constexpr int FrameMs = 2;

    // Game: the game core's component (its Running is the run state).
    explicit TMachineClock(T6502 &Game, QObject *parent = nullptr);
    ~TMachineClock() override;

    T6502 &Game() const { return FGame; }
    TM6502 &Binding() const { return FBinding; }

    TSpeed Speed() const { return FSpeed; }
    void SetSpeed(TSpeed Speed);
    quint16 Interval() const { return IntervalOf(FSpeed); }

    // The game core runs. Play, Stop, the halt trap, a scenario and the
    // debugger all set this one flag; RunningChanged follows every change.
    bool Running() const { return FGame.Running(); }
    void SetRunning(bool On) { FGame.SetRunning(On); }

    // The scenario core and how it is driven (IntervalMs for sdTimer; 0 never ticks).
    void SetScenarioCore(T6502 *Scenario);
    T6502 *ScenarioCore() const { return FScenario; }
    void DriveScenario(TScenarioDrive Drive, int IntervalMs = 0);
    TScenarioDrive ScenarioDrive() const { return FDrive; }

    // Paced (the default): real time follows the wall clock and timed steps
    // wait for their interval. Unpaced (headless runs, tests): each frame runs
    // at once what would be due next.
    bool Paced() const { return FPaced; }
    void SetPaced(bool On);

    // One frame: runs what is due now and schedules the next one.
    void Frame();
    // Runs the game core alone, as fast as the host goes, until it stops or
    // has run Cycles more cycles; with StopAtLoop also at an instruction that
    // jumps to itself. Returns its instructions. For headless runs.
    uint64_t RunHeadless(uint64_t Cycles, bool StopAtLoop = false);

    // The machine changed while it stood (a debugger rewound or edited it):
    // the displays follow.
    void MachineChanged() { emit Refresh(); }

    // Debugging, for either core by slot. A stopped game core is the run
    // state above; a stopped scenario core is paused: the clock leaves it
    // alone (no ticks wake it) until it is resumed or the scenario runner
    // starts it anew.
    bool CoreRuns(uint8_t Slot) const;
    void StopCore(uint8_t Slot, TStopReason Reason) { StopCore(PlainStop(Reason, Slot)); }
    // Stops Stop.Core and reports Stop (once, by CoreStopped).
    void StopCore(const TStopInfo &Stop);
    // Runs the core again. With Goal it runs until it is stopped (the
    // debugger's "run to" commands): the game core in real time whatever the
    // speed (one step per interval would make stepping over a routine take
    // minutes), the scenario core freely.
    void ResumeCore(uint8_t Slot, bool Goal = false);
    // One instruction of that core alone, now. Returns its cycles.
    int StepCore(uint8_t Slot);
    TStopReason StopReason(uint8_t Slot) const;
    // The game core's stop reason.
    TStopReason StopReason() const { return FGameStop.Reason; }
    void Stop(TStopReason Reason) { StopCore(FGame.Core(), Reason); }
    bool ScenarioPaused() const { return FScenarioPaused; }

signals:
    void RunningChanged(bool Running);
    // A core stopped (the game core: also by Stop or the halt trap) or a
    // debugger step ran; told once per stop.
    void CoreStopped(const TStopInfo &Stop);
    void SpeedChanged(TSpeed Speed);
    // The displays should show the machine: after every timed step, at most
    // once per RefreshMs in real time, and once when the game core stops.
    void Refresh();

private:
    void RunFlagChanged(uint8_t Slot, bool On);
    bool ScenarioRuns() const;
    bool ScenarioTicks() const;
    bool GameInRealtime() const { return FSpeed == spRealtime || FGoal; }
    void Schedule();
    void RealtimeSlice(qint64 Deadline);
    void ScenarioSlice(qint64 Deadline);
    qint64 NowUs() const { return FWall.nsecsElapsed() / 1000; }

    T6502 &FGame;
    TM6502 &FBinding; // outlives the component, which may go first
    T6502 *FScenario = nullptr;
    TSpeed FSpeed = spVerySlow;
    TScenarioDrive FDrive = sdOff;
    int FScenarioInterval = 0;
    bool FPaced = true;
    bool FInFrame = false;
    bool FPacerStarted = false;
    QTimer FTimer;
    QElapsedTimer FWall;
    TRealtimePacer FPacer;
    qint64 FNextGameStep = 0;     // wall microseconds of the next timed step
    qint64 FNextScenarioTick = 0; // wall microseconds of the next scenario tick
    qint64 FLastRefresh = -1;
    TStopInfo FGameStop;
    bool FGoal = false;     // the game core runs towards a debugger's goal
    bool FStepping = false; // in StepCore
    bool FScenarioPaused = false;
    bool FScenarioWasRunning = false;
    bool FScenarioGoal = false;
    TStopInfo FScenarioStop = PlainStop(srNone, csScenario);
};
