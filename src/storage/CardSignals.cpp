/*
 * Keeps a nesting count of card changes and one deferred signal number, both sig_atomic_t so a
 * handler may read and set them; only the outermost change's end raises the deferred signal.
 */
#include "CardSignals.h"

#include <atomic>
#include <csignal>

namespace {
volatile std::sig_atomic_t Depth = 0;
volatile std::sig_atomic_t Deferred = 0;
} // namespace

TCardChange::TCardChange() noexcept {
    Depth = Depth + 1;
    // The change's own writes stay after the mark and before its end.
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

TCardChange::~TCardChange() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    Depth = Depth - 1;
    if (Depth == 0 && Deferred != 0) {
        const int signal = Deferred;
        Deferred = 0;
        std::raise(signal);
    }
}

bool CardChangeUnderWay() noexcept {
    return Depth != 0;
}

void RaiseAfterCardChange(int Signal) noexcept {
    Deferred = Signal;
}
