// Source-level debugging over the debugger: the program's debug information,
// its source files, breakpoints by line, stepping by line and the C
// variables read live from memory, and the labels of the built-in software
// while it is in memory. The debugger window is a view of it.
#pragma once

#include "BuiltInSymbols.h"
#include "CDeclarations.h"
#include "DebugInfo.h"
#include "Debugger.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// One C variable as shown: an array has its elements below it.
struct TVariableRow {
    QString Name;
    QString Type;  // "int", "char [4]"; "?" when the declaration was not found
    QString Where; // "$4000", or "C stack $4EF8"
    QString Value;
    bool Local = false;
    QList<TVariableRow> Elements;
};

class TSourceDebug : public QObject {
    Q_OBJECT

public:
    explicit TSourceDebug(TDebugger &Debugger, QObject *parent = nullptr);

    // Reads a program's debug information (and its label file); the line
    // breakpoints are placed again on the lines that still have code.
    bool Load(const QString &DbgPath, QString *Error = nullptr);
    // The debug information of the program at BinPath (its ".dbg" beside
    // it); without one, none is used. One that is damaged or made for another
    // program is not used either, and Notice says why. True when one was
    // loaded.
    bool LoadFor(const QString &BinPath);
    void Clear();
    bool IsLoaded() const { return !FInfo.IsEmpty(); }
    const TDebugInfo &Info() const { return FInfo; }
    // The program's labels, then those of the built-in software in memory.
    TLabelLookup Labels() const;

    // The labels of the built-in software; UpdateBuiltIn looks again which
    // of it is in memory (true when that changed).
    const TBuiltInSymbols &BuiltIn() const { return FBuiltIn; }
    bool UpdateBuiltIn();

    // The text of a source file as lines (read once); empty when unreadable.
    const QStringList &SourceLines(int File);
    // The source line at the debugged core's PC.
    TSourceLine CurrentLine() const;
    // Whether a file is one of the program's own sources, not one of the C
    // runtime's modules (named by their full path, built with the machine).
    bool IsOwnFile(int File) const;
    // "counter.c:24  counter += squares[i];" for the start of a line's code,
    // empty elsewhere.
    QString Annotation(uint16_t Address);

    // Breakpoints on source lines; a line without code takes the next one
    // with code. Toggle returns false when there is no code there at all.
    bool HasLineBreakpoint(int File, int Line) const;
    bool ToggleLineBreakpoint(int File, int Line);
    // All breakpoints of the source file at Path (the code editor's), kept
    // also before the program's debug information is loaded.
    void SetLineBreakpoints(const QString &Path, const QList<int> &Lines);
    QList<int> LineBreakpoints(const QString &Path) const;
    // Those of them disabled in the debugger; they stay disabled when placed
    // again. A line breakpoint removed in the debugger goes.
    QList<int> DisabledLineBreakpoints(const QString &Path) const;

    // Step by source line: Over runs calls through, Into stops in them.
    // Only the program's own sources count (IsOwnFile).
    void StepLineOver();
    void StepLineInto();

    // The C globals, then the current function's parameters and locals.
    QList<TVariableRow> Variables();

signals:
    void Loaded();
    // A message for the user's status line.
    void Notice(const QString &Text);
    void LineBreakpointsChanged();

private:
    struct TLineBreak {
        QString Path;   // the source file on disk
        int Line = 0;   // as set
        int Placed = 0; // the line with code it stops at (0: none)
        QList<int> Ids; // the debugger's breakpoints for it
        bool Disabled = false;
    };
    void Place(TLineBreak &Break);
    // Follows what the user did to the line breakpoints in the debugger.
    void DebuggerBreakpointsChanged();
    QList<int> LinesOf(const QString &Path, bool DisabledOnly) const;
    void Use(TDebugInfo &&Info);

    void PlaceLineBreakpoints();
    void StepLine(bool Over);
    const TCDeclarations &Declarations(int File);
    const TCDeclaration *FindDeclaration(const QString &Function, const QString &Name);
    TVariableRow Row(const QString &Name, const TCDeclaration *Declaration, uint16_t Address,
                     bool Local);
    // The C stack pointer's value where the current function's parameters
    // start; false when it cannot be known.
    bool FrameBase(int Scope, uint16_t &Base, bool &ParametersPushed);

    TDebugger &FDebugger;
    TDebugInfo FInfo;
    TBuiltInSymbols FBuiltIn;
    QHash<int, QStringList> FSources;
    QHash<int, TCDeclarations> FDeclarations;
    QList<TLineBreak> FLineBreaks;
    bool FPlacing = false; // the debugger's breakpoints change by our hand
};
