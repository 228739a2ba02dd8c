// Paces a core against the wall clock at the speed of a real 1 MHz 6502: one
// cycle per microsecond, counted from the cycles the core reports.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdint>

class TRealtimePacer {
public:
    // The largest backlog caught up on: after a longer stall (a modal dialog,
    // a busy host) the pace starts afresh instead of racing to catch up.
    static constexpr qint64 MaxBacklogCycles = 500000;

    // The pace starts at wall time NowUs (microseconds) with the core at Cycles.
    void Start(uint64_t Cycles, qint64 NowUs) {
        FBase = NowUs;
        FStart = Cycles;
    }

    // The cycle count the core may run up to at wall time NowUs.
    uint64_t Due(uint64_t Cycles, qint64 NowUs) {
        const qint64 done = qint64(Cycles - FStart);
        if (NowUs - FBase - done > MaxBacklogCycles) Start(Cycles, NowUs - 1000);
        return FStart + uint64_t(std::max<qint64>(0, NowUs - FBase));
    }

private:
    qint64 FBase = 0;    // wall microseconds that correspond to FStart cycles
    uint64_t FStart = 0; // the cycle count at FBase
};
