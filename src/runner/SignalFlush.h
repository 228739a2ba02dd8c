// vantrel-run ends on SIGINT and SIGTERM as usual, but first the card's
// unwritten changes reach its file (atomically: the old or the new card).
#pragma once

class TLazMemcard;

// While it lives, the two signals write Card before the process ends.
class TFlushCardOnSignals {
public:
    explicit TFlushCardOnSignals(const TLazMemcard &Card);
    ~TFlushCardOnSignals();
    TFlushCardOnSignals(const TFlushCardOnSignals &) = delete;
    TFlushCardOnSignals &operator=(const TFlushCardOnSignals &) = delete;
};
