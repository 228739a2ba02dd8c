// A signal handler that writes cards (vantrel-run on SIGINT and SIGTERM) must
// never find a card half-changed. Once the signals are named here, they are
// held back while a card changes and delivered right after.
#pragma once

#include <csignal>
#include <initializer_list>

void HoldSignalsDuringCardChanges(std::initializer_list<int> Signals);

// RAII: the named signals wait while it lives.
class TCardChange {
public:
    TCardChange();
    ~TCardChange();
    TCardChange(const TCardChange &) = delete;
    TCardChange &operator=(const TCardChange &) = delete;

private:
    bool FHeld = false;
    sigset_t FOld;
};
