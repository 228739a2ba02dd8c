// Breakpoints and watchpoints of the debugger.
#pragma once

#include "BreakCondition.h"

#include <QString>

#include <cstdint>

struct TBreakpoint {
    int Id = 0;
    uint8_t Core = 0; // slot of the core it stops
    uint16_t Address = 0;
    TBreakCondition Condition; // empty: always
    int HitCount = 1;          // it stops from this hit on (1: every hit)
    int Hits = 0;              // times reached with the condition holding
    bool Enabled = true;
};

enum TWatchKind : uint8_t { wkRead = 1, wkWrite = 2, wkReadWrite = 3 };

struct TWatchpoint {
    int Id = 0;
    uint8_t Core = 0;
    uint16_t First = 0; // the range watched, both ends included
    uint16_t Last = 0;
    uint8_t Kinds = wkReadWrite; // TWatchKind bits
    int Hits = 0;
    bool Enabled = true;

    bool Covers(uint16_t Address) const { return Address >= First && Address <= Last; }
};

// "$2010", "$1000-$100F", with "read", "write" or "read/write".
QString WatchRangeText(const TWatchpoint &Watch);
QString WatchKindText(uint8_t Kinds);
