// Driving the Debugger window in tests: showing it, frames of the unpaced
// clock until the game core stops, and where an address is among the
// disassembly's lines.
#pragma once

#include "DebuggerForm.h"
#include "DisassemblyView.h"
#include "MachineClock.h"

#include <QCoreApplication>
#include <QTest>

inline void RunUntilStopped(TMachineClock &Clock, int Frames) {
    for (int i = 0; i < Frames && Clock.Running(); ++i)
        Clock.Frame();
    QCoreApplication::processEvents(); // the window follows the stop
}

// The line of the disassembly that shows Address, or -1.
inline int LineOf(const TDisassemblyView &Code, uint16_t Address) {
    const auto &lines = Code.Lines();
    for (int i = 0; i < int(lines.size()); ++i)
        if (lines[size_t(i)].Address == Address) return i;
    return -1;
}

// Shows the window active and up to date; false when it never became active.
inline bool ShowActive(TDebuggerForm &Form) {
    Form.show();
    Form.activateWindow();
    if (!QTest::qWaitForWindowActive(&Form)) return false;
    Form.Refresh();
    return true;
}
