// A debugging session over the machine clock: the debugger, the program's
// source-level information, the built-in BASIC's lines and the labels, with
// the places a user names and the line that says what stopped a core. The
// Debugger window and vantrel-run each hold one. No widgets.
//
// A place is written as
//   $2000, 0x2000 or 8192  an address
//   main, loop, newstt     a label of the program (or a C function), else of
//                          the built-in BASIC or kernel while in memory
//   counter.c:24           a source line (a line without code: the next one)
//   #120                   a line of the BASIC program
#pragma once

#include "BasicDebug.h"
#include "Debugger.h"
#include "MachineDebugDevices.h"
#include "SourceDebug.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

// Where a place is: the addresses of its code; for a BASIC line its number
// too (its address is where the interpreter starts every line).
struct TPlace {
    QList<uint16_t> Addresses;
    int BasicLine = -1;
};

class TDebugSession : public QObject {
    Q_OBJECT

public:
    // Over the game machine: the history records the devices of both cores,
    // and debug information goes when another program replaces its own.
    explicit TDebugSession(TGameMachine &Machine, QObject *parent = nullptr);
    ~TDebugSession() override;

    TDebugger &Debugger() { return FDebugger; }
    const TDebugger &Debugger() const { return FDebugger; }
    TSourceDebug &Source() { return FSource; }
    const TSourceDebug &Source() const { return FSource; }
    TBasicDebug &Basic() { return FBasic; }
    const TBasicDebug &Basic() const { return FBasic; }

    // The place Text names (see above); none with Error set when there is
    // no such place.
    std::optional<TPlace> Locate(const QString &Text, QString *Error = nullptr) const;
    // Breakpoints of the debugged core at the place Text names; a BASIC line
    // takes no condition. False with Error set when nothing was added.
    bool AddBreakpoint(const QString &Text, const QString &Condition = {}, int HitCount = 1,
                       QString *Error = nullptr);

    // What stopped the core last and where: "Breakpoint at $2010
    // (counter.c:24, main), before BASIC line 20"; "Running" while the
    // debugged core runs.
    QString StopText();

private:
    // Before the debugger, which records through them.
    TGameDebugDevices FGameDevices;
    TScenarioDebugDevices FScenarioDevices;
    TDebugger FDebugger;
    TSourceDebug FSource;
    TBasicDebug FBasic;
};
