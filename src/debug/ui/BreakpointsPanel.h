// The breakpoints and watchpoints of the debugger in one list, with fields
// to add them: a place (an address, label, FILE:LINE or #LINE of BASIC), a
// condition and a hit count for a breakpoint; an address or range and the
// kind of access for a watchpoint. A check box enables or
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
class TDebugSession;

class TBreakpointsPanel : public QWidget {
    Q_OBJECT

public:
    explicit TBreakpointsPanel(TDebugSession &Session, QWidget *parent = nullptr);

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

    TDebugSession &FSession;
    TDebugger &FDebugger;
    bool FLoading = false;
};
