// The debug information file that ld65 writes (--dbgfile): source files,
// lines and the address spans they produced, segments, scopes, assembler
// symbols and C symbols, with the look-ups a debugger needs. No widgets.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct TDbgFile {
    int Id = -1;
    QString Name; // as the tool saw it, relative to the folder it ran in
    qint64 Size = 0;
    QList<int> Modules;
};

struct TDbgSegment {
    int Id = -1;
    QString Name;
    uint32_t Start = 0;
    uint32_t Size = 0;
    QString OutputName; // empty for segments not in the output file
    int OutputOffset = 0;
};

// A run of bytes, already made absolute (its segment's start added).
struct TDbgSpan {
    int Id = -1;
    int Segment = -1;
    uint32_t Start = 0;
    uint32_t Size = 0;
    bool Contains(uint32_t Address) const { return Address - Start < Size; }
};

enum TDbgLineType { ltAssembly = 0, ltC = 1, ltMacro = 2 };

struct TDbgLine {
    int Id = -1;
    int File = -1;
    int Line = 0;
    int Type = ltAssembly;
    QList<int> Spans;
};

struct TDbgModule {
    int Id = -1;
    QString Name;
    int File = -1; // the main file it was assembled from
    int Library = -1;
};

struct TDbgScope {
    int Id = -1;
    QString Name; // "" for a module's outer scope, "_main" for a C function
    int Module = -1;
    int Parent = -1;
    int Symbol = -1; // the label the scope starts at
    int Size = 0;
    QList<int> Spans;
};

enum TDbgSymbolType { stLabel, stEquate, stImport };

struct TDbgSymbol {
    int Id = -1;
    QString Name;
    int Scope = -1;
    TDbgSymbolType Type = stLabel;
    bool HasValue = false;
    uint32_t Value = 0;
    int Size = 0;
    int Segment = -1;
    int Export = -1; // for an import: the symbol it resolves to
};

enum TCStorage { csAuto, csRegister, csStatic, csExtern };

struct TDbgCSymbol {
    int Id = -1;
    QString Name;
    int Scope = -1;
    TCStorage Storage = csAuto;
    int Offset = 0;  // auto: from the frame base; register: into the register bank
    int Symbol = -1; // static, extern: its label; register: the register bank
};

// A source line: which file and which line (1-based).
struct TSourceLine {
    int File = -1;
    int Line = 0;
    bool operator==(const TSourceLine &) const = default;
    bool IsValid() const { return File >= 0; }
};

// A C variable the debugger can show, and where it lives.
struct TCVariable {
    QString Name;
    TCStorage Storage = csAuto;
    int Offset = 0;       // csAuto: from the frame base (parameters at 0 and up)
    uint16_t Address = 0; // csStatic, csExtern: the address; csRegister: the bank + Offset
    bool Parameter = false;
};

// One "al 0020FD .decsp2" line of the linker's label file (ld65 -Ln).
struct TLinkerLabel {
    QString Name;
    uint16_t Address = 0;
};
// The labels of a label file, in its order; the linker's own symbols
// ("__BSS_SIZE__": sizes and counts, not places) are left out.
QList<TLinkerLabel> ReadLabelFile(const QByteArray &Text);

class TDebugInfo {
public:
    // Reads a file; false with Error set when it cannot be read or is not a
    // debug information file. Names of sources are found beside it, and so
    // is the linker's label file of the same name (".lbl"), when there is one.
    bool Load(const QString &Path, QString *Error = nullptr);
    bool Parse(const QByteArray &Text, QString *Error = nullptr);
    // Adds the labels of a label file ("al 0020FD .decsp2" lines) where the
    // debug information has none: routines of a library built without it.
    void ParseLabels(const QByteArray &Text);
    bool IsEmpty() const { return FLinesList.isEmpty() && FSymbolsList.isEmpty(); }
    QString Path() const { return FPath; }

    const QList<TDbgFile> &Files() const { return FFiles; }
    const QList<TDbgLine> &Lines() const { return FLinesList; }
    const QList<TDbgSpan> &Spans() const { return FSpansList; }
    const QList<TDbgSegment> &Segments() const { return FSegmentsList; }
    const QList<TDbgScope> &Scopes() const { return FScopesList; }
    const QList<TDbgSymbol> &Symbols() const { return FSymbolsList; }
    const QList<TDbgCSymbol> &CSymbols() const { return FCSymbolsList; }
    const TDbgFile *File(int Id) const;
    const TDbgSpan *Span(int Id) const;
    const TDbgSegment *Segment(int Id) const;
    const TDbgScope *Scope(int Id) const;
    const TDbgSymbol *Symbol(int Id) const;
    const TDbgSegment *SegmentNamed(const QString &Name) const;

    // The file's path on disk: absolute names as they are, others relative to
    // the folder of the debug file.
    QString SourcePath(int File) const;
    // The file called Name: its whole name; for a relative name, else the
    // file name alone.
    int FileNamed(const QString &Name) const;
    bool IsCFile(int File) const;

    // The source line that made the byte at Address: a C line when there is
    // one, else an assembly line; the smallest span wins.
    TSourceLine LineAt(uint16_t Address) const;
    // Whether the code of a line starts at Address.
    bool IsLineStart(uint16_t Address) const;
    // The addresses where the code of File:Line starts, lowest first; none
    // when the line made no code.
    QList<uint16_t> AddressesOf(int File, int Line) const;
    // The first line at or after Line in File that made code; 0 when none.
    int NextLineWithCode(int File, int Line) const;

    // A label's address: the assembler name ("_main", "loop"), or a C
    // function's or global's name ("main"). Labels of modules come before
    // labels of inner scopes.
    std::optional<uint16_t> SymbolAddress(const QString &Name) const;
    // The name of the label at Address; a C name without its "_" where one
    // fits. Empty when there is none.
    QString LabelAt(uint16_t Address) const;

    // The addresses of a place as a user writes it: a label or C name
    // ("main", "loop"), or FILE:LINE (a line without code: the next one with
    // code). Empty with Error set when there is no such place.
    QList<uint16_t> Locate(const QString &Text, QString *Error = nullptr) const;
    // Why this is not the debug information of the program called Name (its
    // file name; empty: any) whose image has Size bytes (negative: any): the
    // linker recorded the output file and where each segment lies in it.
    // Empty when it fits, or when the file records no output.
    QString ProgramMismatch(const QString &Name, qint64 Size) const;

    // "counter.c:24, main" for an address in a C function; "addone.s:5" in
    // assembly; empty when no line made it.
    QString Where(uint16_t Address) const;

    // The C function whose code holds Address: its scope, or -1.
    int FunctionAt(uint16_t Address) const;
    // The C name of a function scope ("main"), and its first address.
    QString FunctionName(int Scope) const;
    std::optional<uint16_t> FunctionStart(int Scope) const;
    // The parameters and locals of a function scope, as declared.
    QList<TCVariable> Locals(int Scope) const;
    // The global variables of the C modules (labels of data, not functions),
    // by address.
    QList<TCVariable> Globals() const;
    // The zero-page address of the C stack pointer, and of the register bank.
    std::optional<uint16_t> CStackPointer() const;
    std::optional<uint16_t> RegisterBank() const;

private:
    void Index();
    std::optional<uint32_t> ResolvedValue(const TDbgSymbol &Symbol) const;
    std::optional<uint16_t> RuntimeZeroPage(const QString &Name, int FromSp) const;

    QString FPath;
    QList<TDbgFile> FFiles;
    QList<TDbgLine> FLinesList;
    QList<TDbgSpan> FSpansList;
    QList<TDbgSegment> FSegmentsList;
    QList<TDbgScope> FScopesList;
    QList<TDbgSymbol> FSymbolsList;
    QList<TDbgCSymbol> FCSymbolsList;
    QList<TDbgModule> FModules;
    // id -> index into the lists above
    QHash<int, int> FFileIndex, FSpanIndex, FSegmentIndex, FScopeIndex, FSymbolIndex;
    // Per address: the index of the line that made it (-1: none), and
    // whether a line's code starts there.
    std::vector<int> FLineAt;
    std::vector<bool> FLineStart;
    QSet<int> FScopeSymbols;                // the labels scopes start at
    QList<int> FFunctionScopes;             // indexes of the scopes of C functions
    QHash<uint16_t, QString> FLabels;       // the label LabelAt gives
    QHash<QString, uint16_t> FLinkerLabels; // from the label file
};
