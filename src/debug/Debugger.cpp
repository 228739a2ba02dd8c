/*
 * Debugs one chosen core of the TM6502 binding. Breakpoints and goals are marked in a per-core
 * byte map that the binding consults, and watchpoints are set as per-address watches. The binding
 * calls back into BreakHit and WatchHit, which build a TStopInfo and stop through StopWith. The
 * clock's CoreStopped report then settles FStop, ends the goal and lets the next instruction pass
 * its breakpoint. Step commands either run the clock with a goal or, when the history has been
 * rewound, replay recorded steps using the same stop tests. A monitor stays installed only while
 * history, tracing, a captured single step or a Step Out goal needs it, and it records each step
 * through BeforeStep and AfterStep.
 */
#include "Debugger.h"

#include "Disassembler.h"
#include "InstructionExplainer.h"

#include <algorithm>

namespace {

// JSR takes three bytes, so Step Over aims at PC+3. The two map bits share one byte per address,
// so a breakpoint and a goal at the same address give 3.
constexpr uint8_t OpJSR = 0x20, OpRTS = 0x60, OpRTI = 0x40;
constexpr uint8_t MapBreakpoint = 1, MapGoal = 2;

QString Where(uint16_t Address) {
    return HexWord(Address);
}

// A stop that names nothing but the place.
QString PlainStopText(TStopReason Reason, uint16_t PC) {
    // For example srStep gives "Stepped to " followed by the PC; every other reason gives "Stopped
    // at ".
    return (Reason == srStep ? QStringLiteral("Stepped to ") : QStringLiteral("Stopped at ")) +
           Where(PC);
}

} // namespace

TDebugger::TDebugger(TMachineClock &Clock, QObject *parent) : QObject(parent), FClock(Clock) {
    TM6502 &b = Binding();
    // The break handler's result tells the binding whether the core stops.
    b.SetBreakHandler([this](uint8_t Index) { return BreakHit(Index); });
    b.SetWatchHandler([this](uint8_t Index, int Kind, uint16_t Address, uint8_t Value) {
        WatchHit(Index, Kind, Address, Value);
    });
    connect(&FClock, &TMachineClock::CoreStopped, this, &TDebugger::CoreStopped);
    connect(&FClock, &TMachineClock::RunningChanged, this, [this](bool On) {
        // Only a start of the debugged core, when that core is the game core, clears the state.
        if (!On || FCore != FClock.Game().Core()) return;
        // Started from outside (Play): what ran last is no longer known
        // without the history.
        FWatchActive = false;
        if (!FMonitorInstalled) FLastStepValid = false;
    });
    ResetStopwatch();
}

TDebugger::~TDebugger() {
    // Every handler, the monitor, each non-empty break map and each occupied slot's watches are
    // unhooked, so the binding keeps no pointers into this object.
    TM6502 &b = Binding();
    b.SetBreakHandler({});
    b.SetWatchHandler({});
    if (FMonitorInstalled) b.SetMonitor(FMonitorSlot, nullptr);
    for (uint8_t slot = 0; slot < TM6502::MaxCores; ++slot) {
        if (!FBreakMaps[slot].empty()) b.SetBreakMap(slot, nullptr);
        if (b.Occupied(slot)) b.ClearWatches(slot);
    }
}

// The goal and the history belong to the old core, so both are dropped. The stop is reset to the
// new core's PC and emitted so that views follow the switch.
void TDebugger::SetCore(uint8_t Slot) {
    TM6502::CheckIndex(Slot);
    if (Slot == FCore) return;
    EndGoal();
    FHistory.Clear();
    FLastStepValid = false;
    FCore = Slot;
    UpdateMonitor();
    ResetStopwatch();
    FStop = TStopInfo();
    FStop.Core = Slot;
    FStop.Address = Registers().PC;
    FStopFollowsPC = false;
    emit Stopped(FStop);
}

void TDebugger::SetDevices(uint8_t Slot, IDebugDevices *Devices) {
    FRecorder.SetDevices(Slot, Devices);
}

// Breakpoints -----------------------------------------------------------------

int TDebugger::AddBreakpoint(uint8_t Core, uint16_t Address, const QString &Condition, int HitCount,
                             QString *Error) {
    TM6502::CheckIndex(Core);
    // On a condition that does not parse, 0 is returned with Error set and nothing is added. A
    // HitCount below 1 is stored as 1.
    std::optional<TBreakCondition> condition = TBreakCondition::Parse(Condition, Error);
    if (!condition) return 0;
    TBreakpoint b;
    b.Id = FNextId++;
    b.Core = Core;
    b.Address = Address;
    b.Condition = std::move(*condition);
    b.HitCount = std::max(1, HitCount);
    FBreakpoints.append(b);
    UpdateBreakMap(Core);
    emit BreakpointsChanged();
    return b.Id;
}

// Changing a breakpoint starts its hit count from zero. The break map stays as it is, because
// neither the address nor the enabled state changes.
bool TDebugger::EditBreakpoint(int Id, const QString &Condition, int HitCount, QString *Error) {
    for (TBreakpoint &b : FBreakpoints) {
        if (b.Id != Id) continue;
        std::optional<TBreakCondition> condition = TBreakCondition::Parse(Condition, Error);
        if (!condition) return false;
        b.Condition = std::move(*condition);
        b.HitCount = std::max(1, HitCount);
        b.Hits = 0;
        emit BreakpointsChanged();
        return true;
    }
    return false;
}

void TDebugger::SetBreakpointEnabled(int Id, bool On) {
    for (TBreakpoint &b : FBreakpoints) {
        if (b.Id != Id || b.Enabled == On) continue;
        b.Enabled = On;
        UpdateBreakMap(b.Core);
        emit BreakpointsChanged();
    }
}

void TDebugger::RemoveBreakpoint(int Id) {
    for (qsizetype i = 0; i < FBreakpoints.size(); ++i) {
        if (FBreakpoints[i].Id != Id) continue;
        const uint8_t core = FBreakpoints[i].Core;
        FBreakpoints.removeAt(i);
        UpdateBreakMap(core);
        emit BreakpointsChanged();
        return;
    }
}

// Every breakpoint of the debugged core at Address is removed. Only when there was none is one
// added, with no condition.
void TDebugger::ToggleBreakpoint(uint16_t Address) {
    const qsizetype removed = FBreakpoints.removeIf(
        [&](const TBreakpoint &b) { return b.Core == FCore && b.Address == Address; });
    if (removed == 0) {
        AddBreakpoint(FCore, Address);
        return;
    }
    UpdateBreakMap(FCore);
    emit BreakpointsChanged();
}

const TBreakpoint *TDebugger::BreakpointAt(uint8_t Core, uint16_t Address) const {
    for (const TBreakpoint &b : FBreakpoints)
        if (b.Core == Core && b.Address == Address) return &b;
    return nullptr;
}

// The map is rebuilt from zero each time. Its MemorySize bytes are allocated only when the first
// mark is made and freed when nothing is marked, and the binding then gets nullptr. Example: a
// breakpoint at $2010 and a Step Over goal at $2013 set map[$2010]=1 and map[$2013]=2. Goal marks
// appear only in the debugged core's map.
void TDebugger::UpdateBreakMap(uint8_t Slot) {
    std::vector<uint8_t> &map = FBreakMaps[Slot];
    std::fill(map.begin(), map.end(), uint8_t(0));
    bool any = false;
    const auto mark = [&](uint16_t Address, uint8_t Bit) {
        if (map.empty()) map.assign(TM6502::MemorySize, 0);
        map[Address] |= Bit;
        any = true;
    };
    for (const TBreakpoint &b : FBreakpoints)
        if (b.Enabled && b.Core == Slot) mark(b.Address, MapBreakpoint);
    if (Slot == FCore && FGoal.Kind == TGoal::ToAddress) mark(FGoal.Address, MapGoal);
    if (Slot == FCore && FGoal.Kind == TGoal::ToAny)
        for (uint16_t address : FGoal.Addresses)
            mark(address, MapGoal);
    if (!any) {
        map.clear();
        map.shrink_to_fit();
    }
    Binding().SetBreakMap(Slot, any ? map.data() : nullptr);
}

// Used by RunBack and Replay. The map bit is tested first as a cheap filter, then each condition;
// hits are not counted here.
TBreakpoint *TDebugger::HoldingBreakpoint(uint8_t Core, const TCPURegisters &R) {
    const std::vector<uint8_t> &map = FBreakMaps[Core];
    if (map.empty() || !(map[R.PC] & MapBreakpoint)) return nullptr;
    for (TBreakpoint &b : FBreakpoints)
        if (b.Enabled && b.Core == Core && b.Address == R.PC && b.Condition.Holds(R, Memory()))
            return &b;
    return nullptr;
}

bool TDebugger::BreakHit(uint8_t Index) {
    const TCPURegisters &r = *Binding().CoreRegisters(Index);
    // A reached goal is checked first and stops as a step with the goal's text, even when a
    // breakpoint sits at the same address.
    if (Index == FCore && GoalReachedAt(r)) {
        const QString text = FGoal.Text;
        EndGoal();
        StopWith({srStep, Index, 0, 0, r.PC, text});
        return true;
    }
    TBreakpoint *stop = nullptr;
    // Every enabled breakpoint at PC whose condition holds counts a hit, and the first that
    // reaches its HitCount stops the core. Example: with HitCount 3, hits 1 and 2 return false so
    // the core runs on, and hit 3 stops with "hit 3 times".
    for (TBreakpoint &b : FBreakpoints) {
        if (!b.Enabled || b.Core != Index || b.Address != r.PC) continue;
        if (!b.Condition.Holds(r, Memory())) continue;
        ++b.Hits;
        if (!stop && b.Hits >= b.HitCount) stop = &b;
    }
    if (!stop) return false;
    QString text = QStringLiteral("Breakpoint at ") + Where(r.PC);
    if (!stop->Condition.IsEmpty()) text += QStringLiteral(" when ") + stop->Condition.Text();
    if (stop->HitCount > 1) text += QStringLiteral(", hit %1 times").arg(stop->Hits);
    StopWith({srBreakpoint, Index, stop->Id, 0, r.PC, text});
    return true;
}

// Watchpoints -----------------------------------------------------------------

int TDebugger::AddWatchpoint(uint8_t Core, uint16_t First, uint16_t Last, uint8_t Kinds) {
    TM6502::CheckIndex(Core);
    TWatchpoint w;
    w.Id = FNextId++;
    w.Core = Core;
    // A reversed range is swapped; Kinds with neither read nor write set means both.
    w.First = std::min(First, Last);
    w.Last = std::max(First, Last);
    w.Kinds = (Kinds & wkReadWrite) ? uint8_t(Kinds & wkReadWrite) : uint8_t(wkReadWrite);
    FWatchpoints.append(w);
    UpdateWatches(Core);
    emit BreakpointsChanged();
    return w.Id;
}

void TDebugger::SetWatchpointEnabled(int Id, bool On) {
    for (TWatchpoint &w : FWatchpoints) {
        if (w.Id != Id || w.Enabled == On) continue;
        w.Enabled = On;
        UpdateWatches(w.Core);
        emit BreakpointsChanged();
    }
}

void TDebugger::RemoveWatchpoint(int Id) {
    for (qsizetype i = 0; i < FWatchpoints.size(); ++i) {
        if (FWatchpoints[i].Id != Id) continue;
        const uint8_t core = FWatchpoints[i].Core;
        FWatchpoints.removeAt(i);
        UpdateWatches(core);
        emit BreakpointsChanged();
        return;
    }
}

// Rebuilt from zero: each address gets the union of the kinds of all enabled watchpoints covering
// it. Example: reads of $10–$11 plus writes of $11 set $10 to read only and $11 to read and write.
// Unoccupied slots are skipped.
void TDebugger::UpdateWatches(uint8_t Slot) {
    TM6502 &b = Binding();
    if (!b.Occupied(Slot)) return;
    b.ClearWatches(Slot);
    std::vector<uint8_t> kinds;
    for (const TWatchpoint &w : FWatchpoints) {
        if (!w.Enabled || w.Core != Slot) continue;
        if (kinds.empty()) kinds.assign(TM6502::MemorySize, 0);
        for (int a = w.First; a <= w.Last; ++a)
            kinds[size_t(a)] |= w.Kinds;
    }
    for (size_t a = 0; a < kinds.size(); ++a)
        if (kinds[a]) b.SetWatch(Slot, uint16_t(a), kinds[a] & wkRead, kinds[a] & wkWrite);
}

// The instruction that made an access: PC already points past it, and only
// instructions of two or three bytes access data.
static uint16_t AccessingInstruction(const TCPURegisters &R, const uint8_t *Memory,
                                     uint16_t Address) {
    // Three bytes are tried before two. Example: STA $1234 at $2000 leaves PC at $2003; the opcode
    // at $2000 has length 3 and an operand address of $1234, so $2000 is returned. When neither
    // length fits, PC is returned.
    for (int length : {3, 2}) {
        const uint16_t at = uint16_t(R.PC - length);
        uint16_t ea = 0;
        if (OpcodeInfo(Memory[at]).Length == length && OperandAddress(at, R, Memory, ea) &&
            ea == Address)
            return at;
    }
    return R.PC;
}

void TDebugger::WatchHit(uint8_t Index, int Kind, uint16_t Address, uint8_t Value) {
    const uint8_t bit = Kind == ckRead ? wkRead : wkWrite;
    TWatchpoint *watch = nullptr;
    // Only the first enabled watchpoint that matches both the kind and the address counts the hit.
    for (TWatchpoint &w : FWatchpoints)
        if (w.Enabled && w.Core == Index && (w.Kinds & bit) && w.Covers(Address)) {
            watch = &w;
            break;
        }
    if (!watch) return;
    ++watch->Hits;
    const TCPURegisters &r = *Binding().CoreRegisters(Index);
    const QString access =
        (Kind == ckRead ? QStringLiteral("read %1 from %2") : QStringLiteral("wrote %1 to %2"))
            .arg(HexByte(Value), Where(Address));
    // The PC is unchanged since the previous callback, so this is the same instruction's second
    // access.
    if (FWatchActive && FWatchCore == Index && FWatchNextPC == r.PC) {
        // Another access of the same instruction (a read-modify-write): a
        // stop the clock has not told yet is replaced, a told one amended.
        FWatchStop.Text += QStringLiteral(", ") + access;
        if (!FWatchStopTold) {
            StopWith(FWatchStop);
        } else {
            FStop.Text = FWatchStop.Text;
            emit Stopped(FStop);
        }
        return;
    }
    // The PC after this access is remembered, so a later access by the same instruction can be
    // recognised.
    FWatchActive = true;
    FWatchCore = Index;
    FWatchNextPC = r.PC;
    const uint16_t at = AccessingInstruction(r, Memory(), Address);
    const TDisassembly d = Disassemble(at, [this](uint16_t a) { return Memory()[a]; });
    const QString text =
        QStringLiteral("Watchpoint %1 (%2): %3 at %4 %5")
            .arg(WatchRangeText(*watch), WatchKindText(watch->Kinds), d.Text(), Where(at), access);
    // The stop is placed at the accessing instruction, not at PC. "Told" becomes true once
    // CoreStopped receives this reason.
    FWatchStop = {srWatchpoint, Index, 0, watch->Id, at, text};
    FWatchStopTold = false;
    StopWith(FWatchStop);
}

// Decided from the step's data access, as the watch itself decides: a
// store of the value already there counts, a byte a trap handler or a
// push changed does not.
const TWatchpoint *TDebugger::WatchedAccess(const TExecutedInstruction &Step, uint8_t Kinds) const {
    // The step's recorded read and write access is masked by Kinds. The first enabled watchpoint
    // on the step's core that covers DataAddress and shares a kind is returned.
    uint8_t accessed = 0;
    if (Step.DataAccess & daRead) accessed |= wkRead;
    if (Step.DataAccess & daWrite) accessed |= wkWrite;
    accessed &= Kinds;
    if (!accessed) return nullptr;
    for (const TWatchpoint &w : FWatchpoints)
        if (w.Enabled && w.Core == Step.Core && (w.Kinds & accessed) && w.Covers(Step.DataAddress))
            return &w;
    return nullptr;
}

// Stops -------------------------------------------------------------------------

// The clock's report of a stop: one the debugger made names its place and
// why; a plain one (Stop, Pause, the halt, a step) is named by the PC.
void TDebugger::CoreStopped(const TStopInfo &Stop) {
    const uint16_t pc = Binding().CoreRegisters(Stop.Core)->PC;
    FStop = Stop;
    if (Stop.Reason == srWatchpoint) FWatchStopTold = true;
    // An empty text marks a stop the clock made itself. It is named by the PC and keeps following
    // the PC through StopInfo.
    FStopFollowsPC = Stop.Text.isEmpty();
    if (FStopFollowsPC) {
        FStop.Address = pc;
        FStop.Text = PlainStopText(Stop.Reason, pc);
    }
    // A stop of some other core leaves the debugged core's goal in place.
    if (Stop.Core == FCore) EndGoal();
    // The first instruction after a stop runs without asking its breakpoint.
    Binding().SetBreakResume(Stop.Core, pc);
    emit Stopped(FStop);
}

const TStopInfo &TDebugger::StopInfo() const {
    // The halt call stops the core from inside its instruction, before the
    // call returns: the place is where the PC is now.
    if (FStopFollowsPC && Binding().Occupied(FStop.Core) && !FClock.CoreRuns(FStop.Core)) {
        const uint16_t pc = Binding().CoreRegisters(FStop.Core)->PC;
        if (pc != FStop.Address) {
            FStop.Address = pc;
            FStop.Text = PlainStopText(FStop.Reason, pc);
        }
    }
    return FStop;
}

void TDebugger::Report(TStopReason Reason, const QString &Text, int Breakpoint, int Watchpoint,
                       int Address) {
    // A negative Address means the debugged core's current PC. MachineChanged is also called so
    // that views refresh after edits and history moves.
    FStop = {
        Reason, FCore, Breakpoint, Watchpoint, Address < 0 ? Registers().PC : uint16_t(Address),
        Text};
    FStopFollowsPC = false;
    emit Stopped(FStop);
    FClock.MachineChanged();
}

// Goals -------------------------------------------------------------------------

void TDebugger::StartGoal(const TGoal &Goal) {
    FGoal = Goal;
    // The map is rebuilt before the monitor is updated, because a Step Out goal needs only the
    // monitor and an address goal needs only the map.
    UpdateBreakMap(FCore);
    UpdateMonitor();
}

void TDebugger::EndGoal() {
    if (FGoal.Kind == TGoal::None) return;
    // Only goal kinds that put marks in the map need the map rebuilt; a pending stop after an RTS
    // or RTI is cancelled as well.
    const bool map = FGoal.Kind == TGoal::ToAddress || FGoal.Kind == TGoal::ToAny;
    FGoal = TGoal();
    FStopAfterStep = false;
    if (map) UpdateBreakMap(FCore);
    UpdateMonitor();
}

bool TDebugger::GoalReachedAt(const TCPURegisters &R) const {
    // Since the stack grows down, S >= MinS rejects deeper calls. Example: Step Over at $2000 with
    // S=$F0 aims at $2003; a recursive pass through $2003 with S=$EE does not count. A ToAny goal
    // also needs its map bit and, if set, Accept.
    if (FGoal.Kind == TGoal::ToAny) {
        const std::vector<uint8_t> &map = FBreakMaps[FCore];
        return !map.empty() && (map[R.PC] & MapGoal) && R.S >= FGoal.MinS &&
               (!FGoal.Accept || FGoal.Accept(R));
    }
    return FGoal.Kind == TGoal::ToAddress && R.PC == FGoal.Address && R.S >= FGoal.MinS;
}

// An RTS or RTI that leaves the level Step Out began in.
bool TDebugger::OutGoalStep(const TCPURegisters &R, const uint8_t *Memory) const {
    const uint8_t op = Memory[R.PC];
    // Tested before the instruction runs: an RTS or RTI at S >= MinS leaves the level where Step
    // Out began.
    return FGoal.Kind == TGoal::Out && (op == OpRTS || op == OpRTI) && R.S >= FGoal.MinS;
}

// Commands ------------------------------------------------------------------------

void TDebugger::Resume(bool Goal) {
    FWatchActive = false;
    if (!FHistoryOn) FLastStepValid = false;
    // Without this, the breakpoint at the current PC would fire again before any instruction ran.
    Binding().SetBreakResume(FCore, Registers().PC);
    FClock.ResumeCore(FCore, Goal);
}

void TDebugger::Continue() {
    if (Running()) return;
    // Replay returns false when it used up the rewound steps without stopping; the core then runs
    // live from there.
    if (Rewound() && Replay(TReplay::ToStop)) return;
    Resume(false);
}

void TDebugger::Pause() {
    if (Running()) FClock.StopCore(FCore, srStop);
}

void TDebugger::StepInto() {
    if (Running()) {
        Pause();
        return;
    }
    if (Rewound()) {
        Replay(TReplay::OneStep);
        return;
    }
    FWatchActive = false;
    // The capture flag installs the monitor for this one step only, so that LastStep and
    // Explanation have it even with history off.
    FCaptureStep = true;
    UpdateMonitor();
    FClock.StepCore(FCore);
    FCaptureStep = false;
    UpdateMonitor();
}

void TDebugger::StepOver() {
    if (Running()) {
        Pause();
        return;
    }
    const TCPURegisters &r = Registers();
    // Anything other than JSR is a single step.
    if (Memory()[r.PC] != OpJSR) {
        StepInto();
        return;
    }
    TGoal goal;
    goal.Kind = TGoal::ToAddress;
    goal.Address = uint16_t(r.PC + 3);
    goal.MinS = r.S;
    goal.Text =
        QStringLiteral("Stepped over the JSR at %1 to %2").arg(Where(r.PC), Where(goal.Address));
    StartGoal(goal);
    if (Rewound() && Replay(TReplay::ToStop)) return;
    Resume(true);
}

void TDebugger::StepOut() {
    if (Running()) {
        Pause();
        return;
    }
    TGoal goal;
    goal.Kind = TGoal::Out;
    // The current S becomes MinS; the stop itself comes from AfterStep once the leaving RTS or RTI
    // has run.
    goal.MinS = Registers().S;
    StartGoal(goal);
    if (Rewound() && Replay(TReplay::ToStop)) return;
    Resume(true);
}

void TDebugger::RunToCursor(uint16_t Address) {
    if (Running()) Pause();
    TGoal goal;
    goal.Kind = TGoal::ToAddress;
    goal.Address = Address;
    goal.Text = QStringLiteral("Ran to ") + Where(Address);
    StartGoal(goal);
    if (Rewound() && Replay(TReplay::ToStop)) return;
    Resume(true);
}

void TDebugger::RunToAny(const std::vector<uint16_t> &Addresses, uint8_t MinS, TGoalTest Accept,
                         const QString &Text) {
    if (Running()) Pause();
    TGoal goal;
    goal.Kind = TGoal::ToAny;
    goal.Addresses = Addresses;
    goal.Accept = std::move(Accept);
    goal.MinS = MinS;
    goal.Text = Text;
    StartGoal(goal);
    if (Rewound() && Replay(TReplay::ToStop)) return;
    Resume(true);
}

bool TDebugger::HistoryConsistent() {
    // The history is valid only while the machine still matches the end of its last step.
    if (FHistory.AtEndOfLast(Binding())) return true;
    FHistory.Clear();
    Report(srStop, QStringLiteral("The machine was changed outside the debugger (a load, a new "
                                  "game or a change of registers): the history starts again "
                                  "here"));
    return false;
}

void TDebugger::StepBack() {
    // Pause first, since undoing is done with the core stopped.
    Pause();
    if (FHistory.IsEmpty()) {
        Report(FStop.Reason, QStringLiteral("Nothing to step back to: the history is empty"));
        return;
    }
    if (!HistoryConsistent()) return;
    FHistory.Undo(Binding(), Devices());
    Binding().SetBreakResume(FCore, Registers().PC);
    Report(srStep, QStringLiteral("Stepped back to ") + Where(Registers().PC));
}

void TDebugger::RunBack() {
    Pause();
    if (FHistory.IsEmpty()) {
        Report(FStop.Reason, QStringLiteral("Nothing to run back to: the history is empty"));
        return;
    }
    if (!HistoryConsistent()) return;
    // Undoes steps until the step about to be redone writes a watched address, or until a
    // breakpoint whose condition holds is reached. Hit counts are left unchanged.
    while (!FHistory.IsEmpty()) {
        FHistory.Undo(Binding(), Devices());
        const uint16_t pc = Registers().PC;
        Binding().SetBreakResume(FCore, pc);
        if (const TWatchpoint *w = WatchedAccess(FHistory.NextRedo(), wkWrite)) {
            Report(srWatchpoint,
                   QStringLiteral("Back before the write to watchpoint %1 at %2")
                       .arg(WatchRangeText(*w), Where(pc)),
                   0, w->Id);
            return;
        }
        if (const TBreakpoint *b = HoldingBreakpoint(FCore, Registers())) {
            Report(srBreakpoint, QStringLiteral("Back at the breakpoint at ") + Where(pc), b->Id);
            return;
        }
    }
    Report(srStep, QStringLiteral("Back at the start of the history, ") + Where(Registers().PC));
}

bool TDebugger::Replay(TReplay Mode) {
    // When the machine no longer matches the first rewound step, replay cannot continue; true is
    // returned so that callers do not run live.
    if (!FHistory.AtStartOfNextRedo(Binding())) {
        EndGoal();
        FHistory.Clear();
        Report(srStop, QStringLiteral("The machine was changed outside the debugger: the "
                                      "rewound steps are dropped"));
        return true;
    }
    const auto finish = [this](TStopReason Reason, const QString &Text, int Breakpoint = 0,
                               int Watchpoint = 0, int Address = -1) {
        EndGoal();
        Binding().SetBreakResume(FCore, Registers().PC);
        Report(Reason, Text, Breakpoint, Watchpoint, Address);
        return true;
    };
    bool first = true;
    while (Rewound()) {
        const TCPURegisters &r = Registers();
        // The place replay starts from is not tested, so a breakpoint it is sitting on does not
        // stop it at once.
        if (!first) {
            if (GoalReachedAt(r)) return finish(srStep, FGoal.Text);
            if (const TBreakpoint *b = HoldingBreakpoint(FCore, r))
                return finish(srBreakpoint, QStringLiteral("Breakpoint at ") + Where(r.PC), b->Id);
        }
        const TExecutedInstruction &next = FHistory.NextRedo();
        // Tested before Redo, because the redo changes the registers and memory that the test
        // reads.
        const bool out = next.Kind == TStepKind::Instruction && OutGoalStep(r, Memory());
        FHistory.Redo(Binding(), Devices());
        first = false;
        const uint16_t pc = Registers().PC;
        const TExecutedInstruction &done = FHistory.Last();
        // The data access recorded for the step just redone is checked against every watchpoint
        // kind. The stop address is that step's own address, not the PC it left.
        if (const TWatchpoint *w = WatchedAccess(done, wkReadWrite)) {
            const bool wrote = (w->Kinds & wkWrite) && (done.DataAccess & daWrite);
            return finish(srWatchpoint,
                          QStringLiteral("Watchpoint %1: %2 by the step before %3")
                              .arg(WatchRangeText(*w),
                                   wrote ? QStringLiteral("written") : QStringLiteral("read"),
                                   Where(pc)),
                          0, w->Id, done.Address);
        }
        if (out) return finish(srStep, QStringLiteral("Stepped out to ") + Where(pc));
        if (Mode == TReplay::OneStep)
            return finish(srStep, QStringLiteral("Stepped to ") + Where(pc));
    }
    return false;
}

// History -----------------------------------------------------------------------

bool TDebugger::NeedsMonitor() const {
    return FHistoryOn || FTraceSink || FCaptureStep || FGoal.Kind == TGoal::Out;
}

void TDebugger::UpdateMonitor() {
    const bool need = NeedsMonitor();
    // The monitor is removed when nothing needs it or when the debugged core changed, then
    // installed on the current core if needed.
    if (FMonitorInstalled && (!need || FMonitorSlot != FCore)) {
        Binding().SetMonitor(FMonitorSlot, nullptr);
        FMonitorInstalled = false;
    }
    if (need && !FMonitorInstalled) {
        Binding().SetMonitor(FCore, this);
        FMonitorInstalled = true;
        FMonitorSlot = FCore;
    }
}

void TDebugger::SetHistoryOn(bool On) {
    if (On == FHistoryOn) return;
    FHistoryOn = On;
    // Turning history off drops it; in either direction the last single-step record no longer
    // counts.
    if (!On) FHistory.Clear();
    FLastStepValid = false;
    UpdateMonitor();
}

void TDebugger::SetTraceSink(TTraceSink Sink) {
    FTraceSink = std::move(Sink);
    UpdateMonitor();
}

void TDebugger::BeforeStep(uint8_t Index, TCoreEvent Event) {
    // FDepth counts nested events, so only the outermost event on the debugged core is recorded.
    if (Index != FCore || ++FDepth > 1) return; // a step inside a step is part of it
    if (Event == TCoreEvent::Instruction && OutGoalStep(Registers(), Memory()))
        FStopAfterStep = true;
    if (!FHistoryOn && !FTraceSink && !FCaptureStep) return;
    // With history on, the record goes into the history; otherwise FLastStep is reused as a single
    // slot.
    TExecutedInstruction &record = FHistoryOn ? FHistory.Append() : FLastStep;
    FRecorder.Begin(Binding(), Index, Event, record);
    FRecording = &record;
}

void TDebugger::AfterStep(uint8_t Index, TCoreEvent, int Cycles) {
    // Only the end of the outermost event completes the record and feeds the trace sink.
    if (Index != FCore || FDepth == 0 || --FDepth > 0) return;
    if (FRecording) {
        FRecorder.End(Binding(), Cycles);
        if (FTraceSink) FTraceSink(*FRecording);
        if (!FHistoryOn) FLastStepValid = true;
        FRecording = nullptr;
    }
    // Set in BeforeStep when the step was an RTS or RTI that ends Step Out; the stop is made only
    // after that instruction completes.
    if (FStopAfterStep) {
        FStopAfterStep = false;
        const uint16_t pc = Registers().PC;
        EndGoal();
        StopWith({srStep, Index, 0, 0, pc, QStringLiteral("Stepped out to ") + Where(pc)});
    }
}

const TExecutedInstruction *TDebugger::LastStep() const {
    if (FHistoryOn) return FHistory.IsEmpty() ? nullptr : &FHistory.Last();
    return FLastStepValid ? &FLastStep : nullptr;
}

QString TDebugger::Explanation() const {
    const TExecutedInstruction *step = LastStep();
    if (!step) return QString();
    const uint8_t *mem = Memory();
    return ExplainStep(*step, [mem](uint16_t a) { return mem[a]; });
}

QString TDebugger::NotRewound() const {
    // Counts the rewound steps for each kind of effect that an undo cannot take back. Example:
    // "Not rewound: console output (2 steps)".
    static const struct {
        uint8_t Bit;
        const char *What;
    } kinds[] = {{seConsole, "console output"},
                 {seCard, "memory card files"},
                 {seKeys, "keys taken from the input"},
                 {seHostCall, "calls the machine answered"}};
    QStringList parts;
    for (const auto &k : kinds) {
        const auto n =
            std::count_if(FHistory.Rewound().begin(), FHistory.Rewound().end(),
                          [&](const TExecutedInstruction &s) { return s.Effects & k.Bit; });
        if (n)
            parts << QStringLiteral("%1 (%2 step%3)")
                         .arg(QLatin1String(k.What))
                         .arg(n)
                         .arg(n == 1 ? "" : "s");
    }
    if (parts.isEmpty()) return QString();
    return QStringLiteral("Not rewound: ") + parts.join(QStringLiteral(", "));
}

// Counters and edits ------------------------------------------------------------

int64_t TDebugger::StopwatchCycles() const {
    // Both counters are differences from the values saved by ResetStopwatch.
    return int64_t(Cycles() - FStopwatchCycles);
}

int64_t TDebugger::StopwatchInstructions() const {
    return int64_t(Instructions() - FStopwatchInstructions);
}

void TDebugger::ResetStopwatch() {
    FStopwatchCycles = Cycles();
    FStopwatchInstructions = Instructions();
}

// Only with history on: an edit becomes an Edit step holding the registers before and after and an
// optional memory change, so that Undo and Redo pass over it like an instruction.
void TDebugger::RecordEdit(const TCPURegisters &After, const TMemoryChange *Change) {
    if (!FHistoryOn) return;
    TExecutedInstruction &record = FHistory.Append();
    record = TExecutedInstruction();
    record.Kind = TStepKind::Edit;
    record.Core = FCore;
    record.Address = Registers().PC;
    record.Before = Registers();
    record.After = After;
    record.CyclesBefore = Cycles();
    record.InstructionsBefore = Instructions();
    if (Change) record.Changes.append(*Change);
}

void TDebugger::SetRegisters(const TCPURegisters &New) {
    TCPURegisters after = New;
    // Pad is kept from the current registers, whatever New holds.
    after.Pad = Registers().Pad;
    RecordEdit(after, nullptr);
    Registers() = after;
    Binding().SetBreakResume(FCore, after.PC);
    Report(FStop.Reason, QStringLiteral("Registers changed"));
}

void TDebugger::SetMemory(uint16_t Address, uint8_t Value) {
    const uint8_t old = Memory()[Address];
    // Writing the value already there records and reports nothing.
    if (old == Value) return;
    const TMemoryChange change{Address, old, Value};
    RecordEdit(Registers(), &change);
    Memory()[Address] = Value;
    Report(FStop.Reason, QStringLiteral("%1 changed to %2").arg(Where(Address), HexByte(Value)));
}
