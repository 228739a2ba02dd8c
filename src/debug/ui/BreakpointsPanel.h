// The breakpoints and watchpoints of the debugger in one list, with fields
// to add them: an address (or range), a condition and a hit count for a
// breakpoint, the kind of access for a watchpoint. A check box enables or
// disables each; Remove takes the selected one away.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TDebugger;

class TBreakpointsPanel : public QWidget {
    Q_OBJECT

public:
    explicit TBreakpointsPanel(TDebugger &Debugger, QWidget *parent = nullptr);

    // Lists the debugger's breakpoints and watchpoints again.
    void Reload();
    // Updates the hit counts only (while the machine runs).
    void RefreshHits();

    QTreeWidget *List;
    QLineEdit *AddressEdit;
    QLineEdit *ConditionEdit;
    QSpinBox *HitCountEdit;
    QComboBox *WatchKind;
    QPushButton *AddBreakButton;
    QPushButton *AddWatchButton;
    QPushButton *RemoveButton;
    QLabel *ErrorLabel;

private:
    void AddBreakpoint();
    void AddWatchpoint();
    void RemoveSelected();

    TDebugger &FDebugger;
    bool FLoading = false;
};
