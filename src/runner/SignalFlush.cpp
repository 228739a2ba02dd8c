#include "SignalFlush.h"

#include "CardSignals.h"
#include "LazMemcard.h"

#include <csignal>

namespace {

const TLazMemcard *FlushedCard = nullptr;

void OnSignal(int Signal) {
    if (CardChangeUnderWay()) {
        RaiseAfterCardChange(Signal); // the card is written once it is whole
        return;
    }
    if (FlushedCard) FlushedCard->FlushFromSignalHandler();
    // Ends the process the way the signal would have.
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

void Handle(void (*Handler)(int)) {
    struct sigaction action {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    for (int s : {SIGINT, SIGTERM})
        sigaction(s, &action, nullptr);
}

} // namespace

TFlushCardOnSignals::TFlushCardOnSignals(const TLazMemcard &Card) {
    FlushedCard = &Card;
    Handle(OnSignal);
}

TFlushCardOnSignals::~TFlushCardOnSignals() {
    Handle(SIG_DFL);
    FlushedCard = nullptr;
}
