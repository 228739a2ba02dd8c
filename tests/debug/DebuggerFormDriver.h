// Driving the Debugger window in tests: frames of the unpaced clock until
// the game core stops, and where an address is among the disassembly's lines.
#pragma once

#include "DisassemblyView.h"
#include "MachineClock.h"

#include <QCoreApplication>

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
