/*
 * Ties a program's debug information to the debugger: it finds and checks the .dbg file beside a
 * binary, maps addresses to source lines for annotations and labels, keeps line breakpoints as
 * groups of debugger breakpoints, steps by source line, and reads C variables from memory. Line
 * breakpoints are kept by source path and placed again on each load, so they outlive rebuilds.
 * FPlacing marks breakpoint changes made here, so that DebuggerBreakpointsChanged follows only the
 * user's edits. Source texts and parsed declarations are cached by file id and dropped whenever
 * new information is used. Locals are found by rebuilding the C stack frame's base from the
 * function's start code up to the PC.
 */
#include "SourceDebug.h"

#include "Disassembler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

namespace {

constexpr uint8_t OpJSR = 0x20;
constexpr int MaxElementRows = 256; // of an array in the variables

// The C runtime's routines that a function's start calls to push its last
// parameter and make room for its locals, with the bytes each pushes (-1:
// the Y register's value, loaded just before).
int PushedBy(const QString &Routine) {
    // Any routine not listed gives 0, so a JSR elsewhere counts as no push; subysp's -1 means it
    // pushes as many bytes as Y holds.
    static const QHash<QString, int> sizes{
        {"pusha", 1},  {"pushc0", 1},   {"pushc1", 1},   {"pushc2", 1},  {"pushaysp", 1},
        {"pusha0", 2}, {"pushax", 2},   {"push0", 2},    {"push1", 2},   {"push2", 2},
        {"push3", 2},  {"push4", 2},    {"push5", 2},    {"push6", 2},   {"push7", 2},
        {"pushw", 2},  {"pushwysp", 2}, {"pushw0sp", 2}, {"pusheax", 4}, {"push0ax", 4},
        {"decsp1", 1}, {"decsp2", 2},   {"decsp3", 3},   {"decsp4", 4},  {"decsp5", 5},
        {"decsp6", 6}, {"decsp7", 7},   {"decsp8", 8},   {"subysp", -1}};
    return sizes.value(Routine, 0);
}

QString CharText(int Value) {
    const int byte = Value & 0xFF;
    // Printable ASCII also shows the character: 65 gives "65 'A'". The number keeps its sign,
    // while only the low byte is tested, so -1 shows as "-1".
    if (byte >= 0x20 && byte < 0x7F) return QStringLiteral("%1 '%2'").arg(Value).arg(QChar(byte));
    return QString::number(Value);
}

// A string of up to 24 characters at Address, to its zero byte.
QString StringAt(const uint8_t *Memory, uint16_t Address, int Limit = 24) {
    QString text;
    for (int i = 0; i < Limit; ++i) {
        // The address wraps as a 16-bit value, so a string near $FFFF goes on at $0000.
        const uint8_t c = Memory[uint16_t(Address + i)];
        if (c == 0) return u'"' + text + u'"';
        text += c >= 0x20 && c < 0x7F ? QChar(c) : QChar(u'.');
    }
    // Reaching Limit without a zero byte marks the text as cut.
    return u'"' + text + QStringLiteral("\"...");
}

// One value of an element type at Address.
QString Scalar(const TCType &Type, const uint8_t *Memory, uint16_t Address) {
    const auto byte = [&](int i) { return uint32_t(Memory[uint16_t(Address + i)]); };
    if (Type.Pointers > 0) {
        // Pointers are 16-bit little-endian: bytes $00 $40 give the target $4000.
        const uint16_t target = uint16_t(byte(0) | byte(1) << 8);
        QString text = HexWord(target);
        // Only a non-null char pointer also shows the text it points at.
        if (Type.Pointers == 1 && Type.Base == TCType::tbChar && target != 0)
            text += u' ' + StringAt(Memory, target);
        return text;
    }
    switch (Type.Base) {
    // A signed char is sign-extended: byte $FF shows as -1 signed and 255 unsigned.
    case TCType::tbChar: return CharText(Type.Unsigned ? int(byte(0)) : int(int8_t(byte(0))));
    case TCType::tbInt: {
        const uint16_t v = uint16_t(byte(0) | byte(1) << 8);
        return QString::number(Type.Unsigned ? int(v) : int(int16_t(v)));
    }
    case TCType::tbLong: {
        const uint32_t v = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
        return Type.Unsigned ? QString::number(v) : QString::number(int32_t(v));
    }
    case TCType::tbUnknown: break;
    }
    // An unknown type, as for a variable with no declaration, shows its first two bytes raw.
    return QStringLiteral("%1 %2").arg(HexByte(uint8_t(byte(0))), HexByte(uint8_t(byte(1))));
}

} // namespace

TSourceDebug::TSourceDebug(TDebugger &Debugger, QObject *parent)
    : QObject(parent), FDebugger(Debugger), FBuiltIn(TBuiltInSymbols::Embedded()) {
    FBuiltIn.Update(FDebugger.Memory());
    // Following the debugger's breakpoint list keeps the line breakpoints in step with removals
    // and disables made in the debugger window.
    connect(&FDebugger, &TDebugger::BreakpointsChanged, this,
            &TSourceDebug::DebuggerBreakpointsChanged);
}

bool TSourceDebug::Load(const QString &DbgPath, QString *Error) {
    TDebugInfo info;
    if (!info.Load(DbgPath, Error)) return false;
    Use(std::move(info));
    return true;
}

bool TSourceDebug::LoadFor(const QString &BinPath) {
    // Only a dot after the last slash starts an extension: "dir.v2/game" gives "dir.v2/game.dbg",
    // and "dir/game.bin" gives "dir/game.dbg".
    const int dot = BinPath.lastIndexOf(u'.');
    const QString dbg =
        (dot > BinPath.lastIndexOf(u'/') ? BinPath.left(dot) : BinPath) + QStringLiteral(".dbg");
    QString problem;
    // A missing file is no problem: the information is cleared but no Notice is sent.
    if (QFileInfo::exists(dbg)) {
        TDebugInfo info;
        if (info.Load(dbg, &problem)) {
            // A stale or foreign file would name the wrong lines and variables.
            const QString why = info.ProgramMismatch(BinPath, QFileInfo(BinPath).size());
            if (why.isEmpty()) {
                Use(std::move(info));
                return true;
            }
            // A load failure leaves its own message in problem; a mismatch gets the file's name
            // and the reason.
            problem = QStringLiteral("\"%1\": %2").arg(dbg, why);
        }
    }
    // Any failure drops the earlier information, so the old program's lines and variables are not
    // shown for this binary.
    Clear();
    if (!problem.isEmpty()) emit Notice(QStringLiteral("Debug information not used: ") + problem);
    return false;
}

void TSourceDebug::Use(TDebugInfo &&Info) {
    FInfo = std::move(Info);
    // Both caches are keyed by file ids of the old information, so they must go before the
    // breakpoints are placed again.
    FSources.clear();
    FDeclarations.clear();
    PlaceLineBreakpoints();
    emit Loaded();
}

void TSourceDebug::Clear() {
    FInfo = TDebugInfo();
    FSources.clear();
    FDeclarations.clear();
    PlaceLineBreakpoints();
    emit Loaded();
}

TLabelLookup TSourceDebug::Labels() const {
    // The lookup captures this, so it must not outlive this object; a label from the program wins
    // over a built-in one.
    return [this](uint16_t Address) {
        const QString label = FInfo.LabelAt(Address);
        return label.isEmpty() ? FBuiltIn.LabelAt(Address) : label;
    };
}

bool TSourceDebug::UpdateBuiltIn() {
    return FBuiltIn.Update(FDebugger.Memory());
}

const QStringList &TSourceDebug::SourceLines(int File) {
    auto it = FSources.find(File);
    if (it == FSources.end()) {
        QStringList lines;
        // An unreadable file caches an empty list, so it is not read again until new information
        // is used.
        QFile file(FInfo.SourcePath(File));
        if (file.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(file.readAll()).split(u'\n');
            // Lines are split at LF and a trailing CR is dropped, so CRLF files show the same
            // text.
            for (QString &line : lines)
                if (line.endsWith(u'\r')) line.chop(1);
        }
        it = FSources.insert(File, lines);
    }
    return *it;
}

TSourceLine TSourceDebug::CurrentLine() const {
    return FInfo.LineAt(FDebugger.Registers().PC);
}

bool TSourceDebug::IsOwnFile(int File) const {
    const TDbgFile *file = FInfo.File(File);
    return file && QFileInfo(file->Name).isRelative();
}

QString TSourceDebug::Annotation(uint16_t Address) {
    if (!FInfo.IsLineStart(Address)) return {};
    const TSourceLine line = FInfo.LineAt(Address);
    const TDbgFile *file = FInfo.File(line.File);
    if (!file) return {};
    const QStringList &text = SourceLines(line.File);
    // Source lines count from 1; value() gives an empty text for a line past the file's end.
    return QStringLiteral("%1:%2  %3")
        .arg(QFileInfo(file->Name).fileName())
        .arg(line.Line)
        .arg(text.value(line.Line - 1).trimmed());
}

// Line breakpoints ------------------------------------------------------------

namespace {

QString CleanPath(const QString &Path) {
    // Paths are compared in their absolute, cleaned form, so "src/../a.c" and "a.c" from the same
    // directory match.
    return QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
}

} // namespace

bool TSourceDebug::HasLineBreakpoint(int File, int Line) const {
    const QString path = FInfo.SourcePath(File);
    return std::any_of(FLineBreaks.begin(), FLineBreaks.end(), [&](const TLineBreak &b) {
        // A line shows a breakpoint on the line it actually stops at, and only while it has
        // debugger breakpoints.
        return b.Path == path && b.Placed == Line && !b.Ids.isEmpty();
    });
}

bool TSourceDebug::ToggleLineBreakpoint(int File, int Line) {
    // FPlacing stays true for the whole toggle and is restored on return, so the change signals
    // from removing or adding breakpoints are ignored.
    const QScopedValueRollback placing(FPlacing, true);
    const QString path = FInfo.SourcePath(File);
    for (int i = 0; i < FLineBreaks.size(); ++i) {
        const TLineBreak &b = FLineBreaks[i];
        // Clicking either the line as set or the line it moved to removes the breakpoint.
        if (b.Path != path || (b.Line != Line && b.Placed != Line)) continue;
        for (int id : b.Ids)
            FDebugger.RemoveBreakpoint(id);
        FLineBreaks.removeAt(i);
        emit LineBreakpointsChanged();
        return true;
    }
    // No code on this line or any later one: nothing is added.
    if (FInfo.NextLineWithCode(File, Line) == 0) return false;
    // Starts enabled, unplaced and with no debugger breakpoints until Place fills them in.
    TLineBreak b{path, Line, 0, {}, false};
    Place(b);
    FLineBreaks.append(b);
    emit LineBreakpointsChanged();
    return true;
}

void TSourceDebug::SetLineBreakpoints(const QString &Path, const QList<int> &Lines) {
    const QScopedValueRollback placing(FPlacing, true);
    const QString path = CleanPath(Path);
    // The disabled lines are read before the removal, so a line that is set again stays disabled.
    const QList<int> disabled = DisabledLineBreakpoints(path);
    for (const TLineBreak &b : FLineBreaks)
        if (b.Path == path)
            for (int id : b.Ids)
                FDebugger.RemoveBreakpoint(id);
    FLineBreaks.removeIf([&](const TLineBreak &b) { return b.Path == path; });
    for (int line : Lines) {
        // Lines are kept even when no information is loaded; Place leaves them unplaced until a
        // file of that path is known.
        TLineBreak b{path, line, 0, {}, disabled.contains(line)};
        Place(b);
        FLineBreaks.append(b);
    }
    emit LineBreakpointsChanged();
}

QList<int> TSourceDebug::LinesOf(const QString &Path, bool DisabledOnly) const {
    const QString path = CleanPath(Path);
    QList<int> lines;
    for (const TLineBreak &b : FLineBreaks)
        if (b.Path == path && (b.Disabled || !DisabledOnly)) lines.append(b.Line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

QList<int> TSourceDebug::LineBreakpoints(const QString &Path) const {
    return LinesOf(Path, false);
}

QList<int> TSourceDebug::DisabledLineBreakpoints(const QString &Path) const {
    return LinesOf(Path, true);
}

void TSourceDebug::DebuggerBreakpointsChanged() {
    // Changes made here are already reflected in FLineBreaks.
    if (FPlacing) return;
    bool changed = false;
    const auto find = [this](int Id) -> const TBreakpoint * {
        for (const TBreakpoint &b : FDebugger.Breakpoints())
            if (b.Id == Id) return &b;
        return nullptr;
    };
    for (TLineBreak &b : FLineBreaks) {
        if (b.Ids.isEmpty()) continue;
        // Ids the debugger no longer has are dropped; removeIf returns how many went.
        changed |= b.Ids.removeIf([&](int Id) { return !find(Id); }) > 0;
        if (b.Ids.isEmpty()) continue; // removed: goes below
        const bool disabled =
            std::none_of(b.Ids.begin(), b.Ids.end(), [&](int Id) { return find(Id)->Enabled; });
        changed |= disabled != b.Disabled;
        b.Disabled = disabled;
    }
    // A placed line that lost all its ids was removed by the user and goes; an unplaced one
    // (Placed 0) never had ids and keeps waiting.
    FLineBreaks.removeIf([](const TLineBreak &b) { return b.Placed != 0 && b.Ids.isEmpty(); });
    if (changed) emit LineBreakpointsChanged();
}

// A breakpoint stops where its line's code starts, or the next line's with
// code; without code there (or without the program's information) it waits.
void TSourceDebug::Place(TLineBreak &Break) {
    const QScopedValueRollback placing(FPlacing, true);
    // The old ids go first, so placing a line again leaves no stale debugger breakpoints behind.
    for (int id : Break.Ids)
        FDebugger.RemoveBreakpoint(id);
    Break.Ids.clear();
    Break.Placed = 0;
    const int file = FInfo.FileNamed(Break.Path);
    if (file < 0) return;
    Break.Placed = FInfo.NextLineWithCode(file, Break.Line);
    if (Break.Placed == 0) return;
    // One source line can have code at several addresses; each gets its own debugger breakpoint,
    // all kept under this one line breakpoint.
    for (uint16_t address : FInfo.AddressesOf(file, Break.Placed)) {
        const int id = FDebugger.AddBreakpoint(FDebugger.Core(), address);
        // A disabled line is added and then disabled, so its state survives being placed again.
        if (Break.Disabled) FDebugger.SetBreakpointEnabled(id, false);
        Break.Ids.append(id);
    }
}

// After a new build the lines may have moved: each breakpoint goes to where
// its line's code is now.
void TSourceDebug::PlaceLineBreakpoints() {
    for (TLineBreak &b : FLineBreaks)
        Place(b);
    emit LineBreakpointsChanged();
}

// Stepping by line ------------------------------------------------------------

void TSourceDebug::StepLineOver() {
    StepLine(true);
}

void TSourceDebug::StepLineInto() {
    StepLine(false);
}

// Runs to the start of another line's code. Over: at this call level or
// an outer one; Into: at any level. A line whose code loops back to its own
// start (a loop on one line) is still the same line.
void TSourceDebug::StepLine(bool Over) {
    // Without debug information, or while the core runs, a line step is a single instruction step.
    if (FInfo.IsEmpty() || FDebugger.Running()) {
        FDebugger.StepInto();
        return;
    }
    const TCPURegisters &r = FDebugger.Registers();
    const TSourceLine from = FInfo.LineAt(r.PC);
    if (!from.IsValid()) { // no source here: one instruction
        if (Over)
            FDebugger.StepOver();
        else
            FDebugger.StepInto();
        return;
    }
    // The runtime's modules are left out, so Into does not stop inside the C library.
    QSet<int> own;
    for (const TDbgFile &file : FInfo.Files())
        if (IsOwnFile(file.Id)) own.insert(file.Id);
    std::vector<uint16_t> starts;
    // All 65536 addresses are scanned; the 32-bit counter lets the loop end after $FFFF.
    for (uint32_t a = 0; a <= 0xFFFF; ++a)
        if (FInfo.IsLineStart(uint16_t(a)) && own.contains(FInfo.LineAt(uint16_t(a)).File))
            starts.push_back(uint16_t(a));
    // Over hands RunToAny the current S as the level, Into hands it 0.
    const uint8_t level = r.S;
    // The stop test copies a pointer to FInfo, the starting line and the level, not this.
    const TDebugInfo *info = &FInfo;
    FDebugger.RunToAny(
        starts, Over ? level : 0,
        [info, from, level](const TCPURegisters &R) {
            // Reaching the same line again at the same S, as a loop on one line does, is not a
            // stop; the same line at another S, as in a recursive call, is.
            return !(info->LineAt(R.PC) == from && R.S == level);
        },
        QStringLiteral("Stepped to the next line"));
}

// Variables -------------------------------------------------------------------

const TCDeclarations &TSourceDebug::Declarations(int File) {
    auto it = FDeclarations.find(File);
    // Each file is parsed once, from its cached source text.
    if (it == FDeclarations.end()) {
        TCDeclarations declarations;
        declarations.Parse(SourceLines(File).join(u'\n'));
        it = FDeclarations.insert(File, declarations);
    }
    return *it;
}

const TCDeclaration *TSourceDebug::FindDeclaration(const QString &Function, const QString &Name) {
    for (const TDbgFile &file : FInfo.Files()) {
        // Only C files are searched, in file order, and the first match wins, so a name declared
        // in two files takes the first file's declaration.
        if (!file.Name.endsWith(QLatin1String(".c"))) continue;
        const TCDeclarations &d = Declarations(file.Id);
        if (const TCDeclaration *found =
                Function.isEmpty() ? d.Global(Name) : d.Local(Function, Name))
            return found;
    }
    return nullptr;
}

TVariableRow TSourceDebug::Row(const QString &Name, const TCDeclaration *Declaration,
                               uint16_t Address, bool Local) {
    const uint8_t *memory = FDebugger.Memory();
    TVariableRow row;
    row.Name = Name;
    row.Local = Local;
    row.Where = HexWord(Address);
    if (!Declaration) {
        row.Type = QStringLiteral("?");
        row.Value = Scalar(TCType(), memory, Address);
        return row;
    }
    const TCType &type = Declaration->Type;
    row.Type = type.Text();
    if (!type.Array) {
        row.Value = Scalar(type, memory, Address);
        return row;
    }
    TCType element = type;
    element.Array = false;
    element.Elements = 0;
    // An element size of 0 or less counts as 1, so the element addresses still advance.
    const int size = std::max(1, element.ElementSize());
    QStringList shown;
    // Only the elements listed are read: a declared length may be any number.
    const int listed = std::min(type.Elements, MaxElementRows);
    // At most 256 element rows, and only the first 8 values go into the summary: int a[20] shows 8
    // values and then ", ...".
    for (int i = 0; i < listed; ++i) {
        // Element addresses wrap at 64K.
        const uint16_t at = uint16_t(Address + i * size);
        TVariableRow item{QStringLiteral("[%1]").arg(i), element.Text(), HexWord(at),
                          Scalar(element, memory, at),   Local,          {}};
        if (i < 8) shown << item.Value;
        row.Elements.append(item);
    }
    row.Value = u'{' + shown.join(QStringLiteral(", ")) +
                (type.Elements > 8 ? QStringLiteral(", ...}") : QStringLiteral("}"));
    // Text lives in char arrays; unsigned char arrays hold numbers.
    if (element.Base == TCType::tbChar && element.Pointers == 0 && !element.Unsigned)
        row.Value = StringAt(memory, Address, std::min(type.Elements, 0x10000));
    return row;
}

bool TSourceDebug::FrameBase(int Scope, uint16_t &Base, bool &ParametersPushed) {
    const std::optional<uint16_t> spAddress = FInfo.CStackPointer();
    const std::optional<uint16_t> start = FInfo.FunctionStart(Scope);
    if (!spAddress || !start) return false;
    const uint8_t *memory = FDebugger.Memory();
    // The C stack pointer is a little-endian word at the address the debug information names.
    const uint16_t sp = uint16_t(memory[*spAddress] | memory[uint16_t(*spAddress + 1)] << 8);
    const QString function = FInfo.FunctionName(Scope);

    // What the start of the function pushes: its last parameter (the one
    // at offset 0, which arrives in A/X) and room for its locals.
    int lastParameter = 0, locals = 0;
    // Only auto variables live in the frame. The parameter at offset 0 arrives in A/X, so the
    // function's start pushes it; its size comes from its declaration, or 2 without one. Locals
    // have negative offsets, and the most negative one gives the room made for them: offsets -1
    // and -4 make 4 bytes.
    for (const TCVariable &v : FInfo.Locals(Scope)) {
        if (v.Storage != csAuto) continue;
        if (v.Offset == 0 && v.Parameter) {
            const TCDeclaration *d = FindDeclaration(function, v.Name);
            lastParameter = d && d->Type.Size() > 0 ? d->Type.Size() : 2;
        }
        locals = std::max(locals, -v.Offset);
    }
    // For example, an int last parameter and 4 bytes of locals give a frame of 6.
    const int frame = lastParameter + locals;

    // Along the straight code from the start to the PC, count the pushes;
    // past a jump or branch the frame is complete.
    const uint16_t pc = FDebugger.Registers().PC;
    int pushed = 0;
    int y = 0;
    const TMemoryReader read = [memory](uint16_t a) { return memory[a]; };
    // The walk ends at the PC or once the whole frame is counted; the 32-bit address cannot wrap
    // past $FFFF.
    for (uint32_t at = *start; at < pc && pushed < frame;) {
        const TDisassembly d = Disassemble(uint16_t(at), read);
        const uint8_t op = d.Opcode();
        // The last LDY immediate is kept for subysp, which pushes Y bytes.
        if (op == 0xA0) y = d.Bytes[1]; // LDY #
        if (op == OpJSR) {
            const int n = PushedBy(FInfo.LabelAt(d.OperandAddress));
            // LDY #6 followed by JSR subysp counts 6; a JSR to a routine not in the table counts
            // 0.
            pushed += n < 0 ? y : n;
        } else if (d.Info && (op == 0x4C || op == 0x6C || op == 0x60 || (op & 0x1F) == 0x10)) {
            pushed = frame; // JMP, RTS, or a branch
        }
        at += uint32_t(d.Length);
    }
    pushed = std::min(pushed, frame);
    // False while the PC is still before the push of the A/X parameter.
    ParametersPushed = pushed >= lastParameter;
    // Base is the last parameter's address. With a 2-byte parameter and 4 bytes of locals all
    // pushed, Base = sp + 4, so offset -4 is sp itself; with nothing pushed yet, Base = sp - 2,
    // where the parameter will go, and earlier parameters at offsets 2 and up are already at sp.
    Base = uint16_t(sp + pushed - lastParameter);
    return true;
}

QList<TVariableRow> TSourceDebug::Variables() {
    QList<TVariableRow> rows;
    if (FInfo.IsEmpty()) return rows;
    // Globals come first, each looked up under an empty function name, that is, among the files'
    // globals.
    for (const TCVariable &v : FInfo.Globals())
        rows.append(Row(v.Name, FindDeclaration({}, v.Name), v.Address, false));

    const int scope = FInfo.FunctionAt(FDebugger.Registers().PC);
    // A PC outside any known function shows the globals only.
    if (scope < 0) return rows;
    const QString function = FInfo.FunctionName(scope);
    uint16_t base = 0;
    bool parametersPushed = false;
    const bool haveFrame = FrameBase(scope, base, parametersPushed);
    for (const TCVariable &v : FInfo.Locals(scope)) {
        const TCDeclaration *d = FindDeclaration(function, v.Name);
        if (v.Storage == csAuto) {
            // Without a frame base, auto variables are left out rather than read from a guessed
            // address.
            if (!haveFrame) continue;
            TVariableRow row = Row(v.Name, d, uint16_t(base + v.Offset), true);
            row.Where = QStringLiteral("C stack ") + row.Where;
            // The A/X parameter is not in memory yet, so the bytes at its place are not its value.
            if (v.Parameter && v.Offset == 0 && !parametersPushed) {
                row.Value = QStringLiteral("(not yet on the C stack)");
                row.Elements.clear();
            }
            rows.append(row);
        } else {
            // Static and register variables have fixed addresses from the debug information.
            TVariableRow row = Row(v.Name, d, v.Address, true);
            if (v.Storage == csRegister) row.Where = QStringLiteral("register ") + row.Where;
            rows.append(row);
        }
    }
    return rows;
}
