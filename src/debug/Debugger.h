// The debugger without windows: breakpoints, watchpoints, stepping, the
// history with exact rewinding, counters and the stopwatch, over the machine
// clock and the binding. The debugger window and vantrel-run are views of it.
//
// It runs nothing itself: commands stop, step and resume the cores through
// the clock, and the binding stops a core at a breakpoint in every way the
// clock runs it. With no breakpoint, watchpoint, history or trace, it costs
// the cores nothing.
//
// Commands act on one core (the game core unless another is chosen). While
// steps are rewound, the forward commands first replay them from the
// history (at once, with no effect outside the machine) and go on live when
// they reach the present; any live step, edit or Play there drops the
// rewound steps.
#pragma once

#include "Breakpoints.h"
#include "DebugDevices.h"
#include "History.h"
#include "MachineClock.h"
#include "StepRecorder.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TDebugger : public QObject, private ICoreMonitor {
    Q_OBJECT

public:
    explicit TDebugger(TMachineClock &Clock, QObject *parent = nullptr);
    ~TDebugger() override;

    TMachineClock &Clock() const { return FClock; }
    TM6502 &Binding() const { return FClock.Binding(); }

    // The core the commands, the history and the counters are for. Choosing
    // another core clears the history.
    uint8_t Core() const { return FCore; }
    void SetCore(uint8_t Slot);
    TCPURegisters &Registers() const { return *Binding().CoreRegisters(FCore); }
    uint8_t *Memory() const { return Binding().Memory(); }
    // The devices behind a core's traps, for rewinding (null: none).
    void SetDevices(uint8_t Slot, IDebugDevices *Devices);

    // Breakpoints. Add returns the new id, or 0 with Error set when the
    // condition is not understood (HitCount below 1 counts as 1).
    int AddBreakpoint(uint8_t Core, uint16_t Address, const QString &Condition = {},
                      int HitCount = 1, QString *Error = nullptr);
    bool EditBreakpoint(int Id, const QString &Condition, int HitCount, QString *Error = nullptr);
    void SetBreakpointEnabled(int Id, bool On);
    void RemoveBreakpoint(int Id);
    // The debugged core's breakpoints at Address go; without one, an
    // unconditional one comes.
    void ToggleBreakpoint(uint16_t Address);
    // The first breakpoint of Core at Address, or null.
    const TBreakpoint *BreakpointAt(uint8_t Core, uint16_t Address) const;
    const QList<TBreakpoint> &Breakpoints() const { return FBreakpoints; }

    // Watchpoints on First..Last for reads, writes or both (TWatchKind).
    int AddWatchpoint(uint8_t Core, uint16_t First, uint16_t Last, uint8_t Kinds);
    void SetWatchpointEnabled(int Id, bool On);
    void RemoveWatchpoint(int Id);
    const QList<TWatchpoint> &Watchpoints() const { return FWatchpoints; }

    // Commands on the debugged core. A step command while it runs pauses it.
    bool Running() const { return FClock.CoreRuns(FCore); }
    void Continue();
    void Pause();
    void StepInto();
    // A JSR runs until it returns to this level (also through recursion);
    // anything else is one step.
    void StepOver();
    // Runs until an RTS or RTI leaves the current subroutine.
    void StepOut();
    void RunToCursor(uint16_t Address);
    // Runs until the PC reaches one of Addresses with S at least MinS (the
    // level aimed at) and Accept, when given, agrees; Text is reported there.
    // Stepping by source line is made of this.
    using TGoalTest = std::function<bool(const TCPURegisters &R)>;
    void RunToAny(const std::vector<uint16_t> &Addresses, uint8_t MinS, TGoalTest Accept,
                  const QString &Text);
    // Back one step, or back to the last breakpoint (or write to a watched
    // address) in the history.
    void StepBack();
    void RunBack();
    bool CanStepBack() const { return !FHistory.IsEmpty(); }
    bool Rewound() const { return FHistory.RedoSize() > 0; }

    // The history of the debugged core (the last 100,000 steps).
    bool HistoryOn() const { return FHistoryOn; }
    void SetHistoryOn(bool On);
    const THistory &History() const { return FHistory; }
    // The step just executed (the history's last, or the last single step);
    // null when unknown.
    const TExecutedInstruction *LastStep() const;
    // The plain-words line of LastStep.
    QString Explanation() const;
    // What the rewound steps did that stays done; empty when nothing.
    QString NotRewound() const;

    // Counters of the debugged core, and the stopwatch (cycles since its
    // reset; at 1 MHz a cycle lasts a microsecond).
    uint64_t Cycles() const { return Binding().CycleCount(FCore); }
    uint64_t Instructions() const { return Binding().InstructionCount(FCore); }
    int64_t StopwatchCycles() const;
    int64_t StopwatchInstructions() const;
    void ResetStopwatch();

    // What stopped a core last; a plain stop (Stop, Pause, the program's
    // halt) names the place the PC is at.
    const TStopInfo &StopInfo() const;

    // Edits of the debugged core, kept in the history so that stepping back
    // undoes them.
    void SetRegisters(const TCPURegisters &Registers);
    void SetMemory(uint16_t Address, uint8_t Value);

    // Every step of the debugged core, as it completes (a trace file).
    using TTraceSink = std::function<void(const TExecutedInstruction &Step)>;
    void SetTraceSink(TTraceSink Sink);

signals:
    // A core stopped, stepped, or was rewound or edited: the views show it.
    void Stopped(const TStopInfo &Info);
    void BreakpointsChanged();

private:
    // A "run to" the debugger is waiting for.
    struct TGoal {
        enum TKind { None, ToAddress, ToAny, Out };
        TKind Kind = None;
        uint16_t Address = 0;            // ToAddress
        std::vector<uint16_t> Addresses; // ToAny
        TGoalTest Accept;                // ToAny: null accepts every one
        uint8_t MinS = 0; // the stack pointer at least this (S of the level aimed at)
        QString Text;     // what is reported when it is reached
    };
    enum class TReplay { OneStep, ToStop };

    void BeforeStep(uint8_t Index, TCoreEvent Event) override;
    void AfterStep(uint8_t Index, TCoreEvent Event, int Cycles) override;
    bool BreakHit(uint8_t Index);
    void WatchHit(uint8_t Index, int Kind, uint16_t Address, uint8_t Value);
    void CoreStopped(const TStopInfo &Stop);

    void UpdateBreakMap(uint8_t Slot);
    void UpdateWatches(uint8_t Slot);
    void UpdateMonitor();
    bool NeedsMonitor() const;
    void StartGoal(const TGoal &Goal);
    void EndGoal();
    bool GoalReachedAt(const TCPURegisters &R) const;
    bool OutGoalStep(const TCPURegisters &R, const uint8_t *Memory) const;
    // The first enabled breakpoint of Core whose condition holds at R.PC.
    TBreakpoint *HoldingBreakpoint(uint8_t Core, const TCPURegisters &R);
    // The first watchpoint of Kinds (TWatchKind) on the data the step accessed.
    const TWatchpoint *WatchedAccess(const TExecutedInstruction &Step, uint8_t Kinds) const;
    void Resume(bool Goal);
    // Replays rewound steps; false when it reached the present without a stop.
    bool Replay(TReplay Mode);
    bool HistoryConsistent();
    // Address: where it stopped, when not the PC (-1).
    void Report(TStopReason Reason, const QString &Text, int Breakpoint = 0, int Watchpoint = 0,
                int Address = -1);
    void StopWith(const TStopInfo &Info) { FClock.StopCore(Info); }
    void RecordEdit(const TCPURegisters &After, const TMemoryChange *Change);
    IDebugDevices *Devices() const { return FRecorder.Devices(FCore); }

    TMachineClock &FClock;
    uint8_t FCore = csGame;
    QList<TBreakpoint> FBreakpoints;
    QList<TWatchpoint> FWatchpoints;
    int FNextId = 1;
    // Per slot: bit 0 a breakpoint, bit 1 the goal's address; empty when none.
    std::array<std::vector<uint8_t>, TM6502::MaxCores> FBreakMaps;
    TGoal FGoal;
    bool FStopAfterStep = false;

    bool FHistoryOn = false;
    THistory FHistory;
    TStepRecorder FRecorder;
    TExecutedInstruction FLastStep; // with the history off
    bool FLastStepValid = false;
    TExecutedInstruction *FRecording = nullptr;
    int FDepth = 0; // steps of the debugged core under way (a trap can start another)
    bool FCaptureStep = false;
    bool FMonitorInstalled = false;
    uint8_t FMonitorSlot = 0;
    TTraceSink FTraceSink;

    // The instruction whose accesses to watched addresses are being reported.
    bool FWatchActive = false;
    uint8_t FWatchCore = 0;
    uint16_t FWatchNextPC = 0;
    TStopInfo FWatchStop;        // the stop its first access asked for
    bool FWatchStopTold = false; // and the clock has told it
    mutable TStopInfo FStop;
    bool FStopFollowsPC = false; // FStop is a plain stop: StopInfo names the PC
    uint64_t FStopwatchCycles = 0;
    uint64_t FStopwatchInstructions = 0;
};
