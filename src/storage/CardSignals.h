// A signal handler that writes a card (vantrel-run on SIGINT and SIGTERM)
// must never find it half-changed. Every change of a card marks itself with
// TCardChange; a handler that finds a change under way defers its signal,
// which is raised again as soon as the change is done. It costs no system
// call when no signal comes.
#pragma once

class TCardChange {
public:
    TCardChange() noexcept;
    ~TCardChange();
    TCardChange(const TCardChange &) = delete;
    TCardChange &operator=(const TCardChange &) = delete;
};

// For the signal handler.
bool CardChangeUnderWay() noexcept;
void RaiseAfterCardChange(int Signal) noexcept;
