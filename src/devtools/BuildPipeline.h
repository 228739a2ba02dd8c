// The build pipeline: which tool runs with which arguments for a source file,
// and how their output is read. No windows here; TBuildRunner runs the plan.
#pragma once

#include "CodeMode.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

enum TSourceKind { skNone = 0, skC = 1, skAsm = 2 };
enum TTool { tlCompiler, tlAssembler, tlLinker };

// The folder, inside the working folder, that takes the files a build makes
// on its way: the compiler's assembly output and the object file. Sources
// never lie there, so no build step can write over one.
inline const char BuildFolder[] = "build";

// One program run of a build.
struct TToolInvocation {
    TTool Tool = tlCompiler;
    QString Program;
    QStringList Arguments;

    bool operator==(const TToolInvocation &) const = default;
};

// ".c" or ".s" at the end of the name, compared exactly; skNone otherwise.
TSourceKind SourceKindOf(const QString &Name);

// The programs one build of Name runs, in order (cc65 for C only, ca65, ld65),
// or none for a name of another kind. CC65Directory is joined to the program
// names as it is; the linker configuration and library lie in CurrentDir/clib.
// The intermediate files go to BuildFolder; the program (N.bin), the map and
// the listing are written beside the source. With DebugInfo the compiler and
// the assembler keep line and symbol information and the linker writes it to
// N.dbg beside N.bin, with every label (the library's too) in N.lbl; the
// program's bytes are the same either way.
QList<TToolInvocation> PlanBuild(const QString &Name, TCodeMode Mode, bool GenerateMap,
                                 bool GenerateList, const QString &CC65Directory,
                                 const QString &CurrentDir, bool DebugInfo = false);

// Programs larger than one card block: when the link with game.cfg reports
// that the program overflows the card block, the build links again with
// gamebig.cfg (same library), and stores the program in several blocks.
bool OverflowsCardBlock(const QStringList &LinkerLines);
// Link with gamebig.cfg in place of game.cfg; other links unchanged.
TToolInvocation BigProgramLink(const TToolInvocation &Link);

// The room a program built for a game takes and has: the image of a
// one-block program in its 4094 bytes, or the area from $2000 to the end of
// BSS (the word at offset 3 of the loader) of a larger one in 24,576 bytes.
struct TProgramRoom {
    int Used = 0;
    int Size = 0;
};
TProgramRoom ProgramRoom(const QByteArray &Image);
// "Program size: 11,812 of 24,576 bytes."
QString ProgramSizeLine(const TProgramRoom &Room);

// True when a tool that ended with ExitCode stops the build: the compiler and
// the assembler on a code above zero, the linker on any code but zero.
bool ToolStopsBuild(TTool Tool, int ExitCode);

// A tool's output as lines of the window: cut at every CR LF, CR or LF. No
// bytes give no lines.
QStringList SplitToolOutput(const QByteArray &Output);

// The source place a message line names: "FILE(LINE)" at its start, as cc65,
// ca65 and ld65 write it ("hello.c(3): Error: ..."; ld65 lists the places of
// an unresolved name indented), or "FILE:LINE:". An empty File: the line
// names no place.
struct TMessagePlace {
    QString File;
    int Line = 0;

    bool operator==(const TMessagePlace &) const = default;
};
TMessagePlace MessagePlace(const QString &Line);
