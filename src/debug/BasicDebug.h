// Debugging a program of the built-in BASIC: the line being run, the
// program's lines as LIST shows them, its variables and arrays read from
// the interpreter's tables, and breakpoints on line numbers. A breakpoint on
// a BASIC line is a breakpoint of the debugger where the interpreter starts
// a line (its label "line_begins"), with the condition that the line number
// is the one asked for; it stops before any of the line has run.
#pragma once

#include "BuiltInSymbols.h"
#include "Debugger.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

struct TBasicLine {
    int Number = 0;
    QString Text; // as LIST prints it, after the number
    bool operator==(const TBasicLine &) const = default;
};

// A variable, or an array with its elements below it.
struct TBasicVariable {
    QString Name;  // "A", "N%", "S$", "B(10)" for an array
    QString Type;  // "number", "integer", "string", "array of numbers [11]"
    QString Value; // as PRINT shows it; a string in quotes
    uint16_t Address = 0;
    QList<TBasicVariable> Elements;
};

class TBasicDebug : public QObject {
    Q_OBJECT

public:
    TBasicDebug(TDebugger &Debugger, const TBuiltInSymbols &Symbols, QObject *parent = nullptr);

    // Whether the interpreter is in memory (its labels say so).
    bool IsPresent() const { return FSymbols.IsPresent(QStringLiteral("BASIC")); }
    // The program line being run, or about to run at a line breakpoint; -1
    // in direct mode or when BASIC is not there.
    int CurrentLine() const;
    // Whether the game core is stopped where a line starts, before it runs.
    bool AtLineStart() const;
    // The program in memory, in order.
    QList<TBasicLine> Program() const;
    // The simple variables in the order they were made, then the arrays.
    QList<TBasicVariable> Variables() const;

    // Breakpoints on line numbers; false when the interpreter's labels are
    // missing.
    bool HasBreakpoint(int Line) const;
    bool SetBreakpoint(int Line, bool On);
    QList<int> BreakpointLines() const;
    // The id of the debugger's breakpoint on Line, or 0.
    int BreakpointId(int Line) const;

private:
    uint16_t Word(uint16_t Address) const;
    std::optional<uint16_t> Hook() const;
    QString Keyword(uint8_t Token) const;

    TDebugger &FDebugger;
    const TBuiltInSymbols &FSymbols;
};

// A packed five-byte number of the interpreter as a double, and a number as
// the interpreter prints it (without the space in front of positive ones).
double BasicNumber(const uint8_t *Packed);
QString BasicNumberText(double Value);
