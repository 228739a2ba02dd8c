#include "CardSignals.h"

#include <pthread.h>

namespace {
sigset_t HeldSignals;
bool Holding = false;
} // namespace

void HoldSignalsDuringCardChanges(std::initializer_list<int> Signals) {
    sigemptyset(&HeldSignals);
    for (int s : Signals)
        sigaddset(&HeldSignals, s);
    Holding = Signals.size() > 0;
}

TCardChange::TCardChange() {
    if (!Holding) return;
    FHeld = pthread_sigmask(SIG_BLOCK, &HeldSignals, &FOld) == 0;
}

TCardChange::~TCardChange() {
    if (!FHeld) return;
    pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
}
