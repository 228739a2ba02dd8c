// The "Debugger" window: the disassembly around the PC with breakpoints in
// its margin, the registers and flags (editable), the stack page, a memory
// view that follows an address, the breakpoints and watchpoints, the trace
// of the history, the plain-words line of the instruction just executed,
// the counters and the stopwatch, and the commands with their keys:
//   Continue F5, Pause F6 (or Pause), Step Into F11, Step Over F10,
//   Step Out Shift+F11, Run to Cursor Ctrl+F10, Step Back Ctrl+Shift+F11,
//   Run Back Ctrl+Shift+F5, Toggle Breakpoint F9 (on the cursor's line),
//   Next Line Alt+F10 and Step into Line Alt+F11 (by source line).
// With the program's debug information (LoadDebugInfoFor), the disassembly
// names labels and shows source lines, the "Source" view shows the current
// file with breakpoints by line, and "Variables" the C variables. The
// routines of the built-in BASIC and kernel are named while they are in
// memory; with BASIC there, the "BASIC" tab shows its program with the line
// being run and breakpoints by line number, and its variables.
// The history is recorded while the window is open and "Record history" is
// checked. A breakpoint or watchpoint that stops a core brings the window up.
#pragma once

#include "DebugSession.h"

#include <QHash>
#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QListWidgetItem;
class TBreakpointsPanel;
class TDisassemblyView;
class THexView;
class TTraceModel;

class TDebuggerForm : public QMainWindow {
    Q_OBJECT

public:
    // A view over Session, which outlives it.
    explicit TDebuggerForm(TDebugSession &Session, QWidget *parent = nullptr);
    ~TDebuggerForm() override;

    TDebugSession &Session() { return FSession; }
    TDebugger &Debugger() { return FSession.Debugger(); }
    TSourceDebug &Source() { return FSession.Source(); }
    TBasicDebug &Basic() { return FSession.Basic(); }
    // Uses the debug information beside a program that is about to run
    // (NAME.dbg for NAME.bin), or none when there is none.
    void LoadDebugInfoFor(const QString &BinPath);

    // Shows the machine as it is now (also done after every stop and, while
    // the machine runs, as often as the clock refreshes).
    void Refresh();

    // Controls, for the tests and the screenshots.
    QAction *ContinueAction, *PauseAction, *StepIntoAction, *StepOverAction, *StepOutAction,
        *RunToCursorAction, *StepBackAction, *RunBackAction, *ToggleBreakAction, *HistoryAction,
        *StepLineOverAction, *StepLineIntoAction;
    QComboBox *CoreBox;
    QLineEdit *GoToEdit;
    TDisassemblyView *Code;
    QLabel *StopLabel;
    QLabel *GoToError;
    QLabel *ExplanationLabel;
    QLabel *NotRewoundLabel;
    QSpinBox *RegA, *RegX, *RegY, *RegS, *RegPC;
    QCheckBox *FlagBoxes[8]; // bit n of P
    QLabel *CountersLabel;
    QPushButton *ResetStopwatchButton;
    QTabWidget *Tabs;
    QListWidget *StackList;
    QLineEdit *FollowEdit;
    THexView *MemoryView;
    TBreakpointsPanel *Breakpoints;
    QListView *TraceList;
    QWidget *SourcePane;
    QLabel *SourceFileLabel;
    QListWidget *SourceList; // a line with code is checkable: checked, it has a breakpoint
    QTreeWidget *VariablesTree;
    QWidget *BasicPane;
    QLabel *BasicLineLabel;
    QListWidget *BasicList; // the program; a line checked has a breakpoint
    QTreeWidget *BasicVariablesTree;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void BuildActions();
    QWidget *BuildRegisters();
    QWidget *BuildMemory();
    QWidget *BuildBasic();
    void RefreshRegisters();
    void RefreshStack();
    void RefreshMemory();
    void RefreshCounters();
    void RefreshActions();
    void RefreshSource();
    void RefreshVariables();
    void SourceLineChanged(QListWidgetItem *Item);
    void RefreshBasic();
    void BasicLineChanged(QListWidgetItem *Item);
    void DebugInfoLoaded();
    void RegistersEdited();
    void ScheduleRefresh();
    void DebuggerStopped(const TStopInfo &Info);
    void UpdateHistory();
    void ChooseCore(int Index);
    void GoToTyped();

    // Which rows of a tree of variables are open, by their path of names.
    struct TTreeState {
        QHash<QString, bool> Open;
        int Scroll = 0;
        void Save(QTreeWidget *Tree);
        void Restore(QTreeWidget *Tree) const;
    };

    TDebugSession &FSession;
    TDebugger *FDebugger;
    TSourceDebug *FSource;
    TBasicDebug *FBasic;
    QList<TBasicLine> FBasicProgram; // as BasicList shows it
    int FSourceFile = -1;            // the file the Source view shows
    TTraceModel *FTrace;
    bool FLoading = false;
    bool FRefreshPending = false;
    TTreeState FVariablesState, FBasicVariablesState;
};
