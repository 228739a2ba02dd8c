/*
 * Wraps one core slot of the shared TM6502 binding as a QObject with properties. Registers,
 * vectors, memory and the run flag all live in the binding, and the object keeps only its slot
 * number, its handlers and its event policy. Each handler setter passes a copy to the binding and
 * keeps one for the getter. Run steps the binding until the slot's run flag is cleared, processing
 * Qt events in between.
 */
#include "Cpu6502.h"

#include <QCoreApplication>

T6502::T6502(QObject *owner) : QObject(owner), FBinding(GetM6502()) {
    FCore = FBinding->AddCore();
    if (FCore != TM6502::NoCore) FBinding->SetEnabled(FCore, false);
}

T6502::T6502(TM6502 &Binding, quint8 Core, QObject *owner)
    : QObject(owner), FBinding(&Binding), FCore(Core) {
    if (FBinding->Occupied(Core)) return; // a slot in use keeps its state
    FBinding->AddCoreAt(Core);
    FBinding->SetEnabled(Core, false);
}

T6502::~T6502() = default;

void T6502::SetCore(quint8 Value) {
    // A value past the last slot is ignored. Through int, a Cores() of 0 gives -1, so every value
    // is refused instead of wrapping.
    if (Value == FCore || int(Value) > int(Cores()) - 1) return;
    FCore = Value;
}

void T6502::SetRunning(bool Value) {
    FBinding->SetEnabled(FCore, Value); // checks the slot; its observer sees the change
}

void T6502::SetOnRead(T6502Event Handler) {
    // The binding gets its copy before the move; after it, Handler would be empty.
    FBinding->SetReadHandler(FCore, Handler);
    FOnRead = std::move(Handler);
}

void T6502::SetOnWrite(T6502Event Handler) {
    FBinding->SetWriteHandler(FCore, Handler);
    FOnWrite = std::move(Handler);
}

void T6502::SetOnCall(T6502Event Handler) {
    FBinding->SetCallHandler(FCore, Handler);
    FOnCall = std::move(Handler);
}

void T6502::ClearMemory() {
    // While the slot runs, the call does nothing.
    if (!Running()) FBinding->ClearMemory();
}

void T6502::SetEventPolicy(int EventSteps, int EventMs) {
    // Steps are raised to at least 1. A negative time becomes 0, which turns the time limit off.
    FEventSteps = std::max(1, EventSteps);
    FEventMs = std::max(0, EventMs);
}

void T6502::Run() {
    SetRunning(true);
    QElapsedTimer clock;
    clock.start();
    int steps = 0;
    // The clock is read only every few passes so that it stays cheap.
    constexpr int ClockCheckSteps = 64;
    do {
        FBinding->Step();
        if (FOnCycle) FOnCycle(this);
        ++steps;
        // With EventSteps 1000 and EventMs 20, the clock is read at steps 64, 128 and so on.
        // Events run after 1000 steps or at the first check past 20 ms, whichever comes first.
        const bool due = steps >= FEventSteps || (FEventMs > 0 && steps % ClockCheckSteps == 0 &&
                                                  clock.elapsed() >= FEventMs);
        if (due) {
            // This is where a handler or the user interface can stop the slot; the loop condition
            // then ends Run.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            steps = 0;
            clock.restart();
        }
    } while (Running());
}
