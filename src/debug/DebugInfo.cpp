/*
 * Reads a linker's debug information file (format major version 2) and answers the debugger's
 * questions about addresses, source lines, labels, functions and C variables. Load opens the file
 * and hands it to Parse, which checks it and fills one list per record kind. Index then builds the
 * id lookups, turns span starts into absolute addresses, and fills per-address tables of labels
 * and source lines. Parse clears the whole object first and again on any error, so a failed load
 * leaves it empty. After a good parse, Load also reads the ".lbl" label file beside the debug
 * file.
 */
#include "DebugInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace {

// One record: "keyword<TAB>key=value,key=value". Values are numbers (decimal
// or 0x hex), quoted strings, words, or id lists joined by '+'. A number
// outside the range its field allows makes the record bad: Bad names it.
struct TRecord {
    // The text before the line's first tab; never empty, since ParseRecord rejects a tab at
    // position 0.
    QByteArray Keyword;
    // Raw values with quotes removed and escapes resolved; a key that appears twice keeps its last
    // value, because insert replaces.
    QHash<QByteArray, QByteArray> Fields;
    // Holds the last bad "key=value" the record met; ParseRecord does not clear it, so Parse
    // clears it before reading each record.
    QByteArray Bad;

    bool Has(const char *Key) const { return Fields.contains(Key); }
    QString Text(const char *Key) const { return QString::fromUtf8(Fields.value(Key)); }
    // Default when the field is missing.
    long long Number(const char *Key, long long Min, long long Max, long long Default) {
        // An empty value counts as missing, so "size=" gives Default rather than a bad record.
        const QByteArray value = Fields.value(Key);
        if (value.isEmpty()) return Default;
        const std::optional<long long> n = Parsed(value, Min, Max);
        // Still returns Default so the caller can finish building the record; Parse rejects the
        // line afterwards by checking Bad.
        if (!n) {
            Bad = QByteArray(Key) + '=' + value;
            return Default;
        }
        return *n;
    }
    // Ids may not be negative, so a missing id reads as -1, the value the code tests with ">= 0"
    // for none.
    int Id(const char *Key) { return int(Number(Key, 0, std::numeric_limits<int>::max(), -1)); }
    uint32_t Word(const char *Key) {
        return uint32_t(Number(Key, 0, std::numeric_limits<uint32_t>::max(), 0));
    }
    // "12+34+" gives {12, 34}: empty parts are skipped, and a bad part marks the whole field in
    // Bad while the good parts are still kept.
    QList<int> Ids(const char *Key) {
        QList<int> ids;
        for (const QByteArray &part : Fields.value(Key).split('+')) {
            if (part.isEmpty()) continue;
            const auto id = Parsed(part, 0, std::numeric_limits<int>::max());
            if (!id)
                Bad = QByteArray(Key) + '=' + Fields.value(Key);
            else
                ids.append(int(*id));
        }
        return ids;
    }
    // "0x1F" gives 31, and "1F" fails as decimal; "-5" parses but is refused whenever Min is 0; a
    // bare "0x" or an empty value fails.
    static std::optional<long long> Parsed(const QByteArray &Value, long long Min, long long Max) {
        bool ok = false;
        const long long n =
            Value.startsWith("0x") ? Value.mid(2).toLongLong(&ok, 16) : Value.toLongLong(&ok, 10);
        if (!ok || n < Min || n > Max) return std::nullopt;
        return n;
    }
};

// Example: sym<TAB>id=3,name="a\"b",val=0x10 gives keyword "sym" and fields id "3", name a"b, val
// "0x10". Returns false when there is no tab, when a key has no '=', when a quoted string is
// unterminated, or when anything but a comma follows a quoted value.
bool ParseRecord(const QByteArray &Line, TRecord &Record) {
    const int tab = Line.indexOf('\t');
    if (tab <= 0) return false;
    Record.Keyword = Line.left(tab);
    Record.Fields.clear();
    int i = tab + 1;
    while (i < Line.size()) {
        const int eq = Line.indexOf('=', i);
        if (eq < 0) return false;
        const QByteArray key = Line.mid(i, eq - i);
        QByteArray value;
        i = eq + 1;
        // Inside quotes a backslash takes the next character literally, so a quoted value may hold
        // commas and quotes.
        if (i < Line.size() && Line[i] == '"') {
            for (++i; i < Line.size() && Line[i] != '"'; ++i) {
                if (Line[i] == '\\' && i + 1 < Line.size()) ++i;
                value.append(Line[i]);
            }
            if (i >= Line.size()) return false; // unterminated string
            ++i;
        } else {
            // An unquoted value runs to the next comma, so it can never contain one.
            const int comma = Line.indexOf(',', i);
            const int end = comma < 0 ? Line.size() : comma;
            value = Line.mid(i, end - i);
            i = end;
        }
        Record.Fields.insert(key, value);
        // Only a quoted value can leave i on a character other than a comma; a trailing comma
        // simply ends the loop.
        if (i < Line.size()) {
            if (Line[i] != ',') return false;
            ++i;
        }
    }
    return true;
}

// The returned pointer points into List and stays valid only until List is changed.
template <typename T> const T *Find(const QList<T> &List, const QHash<int, int> &Index, int Id) {
    const auto it = Index.constFind(Id);
    return it == Index.constEnd() ? nullptr : &List[*it];
}

} // namespace

// The error message names the path; an unreadable file and a bad parse both give false.
bool TDebugInfo::Load(const QString &Path, QString *Error) {
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (Error) *Error = QStringLiteral("Cannot read \"%1\": %2").arg(Path, file.errorString());
        return false;
    }
    QString error;
    if (!Parse(file.readAll(), &error)) {
        if (Error) *Error = QStringLiteral("\"%1\": %2").arg(Path, error);
        return false;
    }
    // Parse has cleared FPath, so it is set only after success; it is absolute so SourcePath can
    // resolve relative source names against its directory.
    FPath = QFileInfo(Path).absoluteFilePath();
    // Example: /p/game.dbg looks for /p/game.lbl; a missing or unreadable label file is simply not
    // read.
    QFile labels(FPath.left(FPath.lastIndexOf(u'.')) + QStringLiteral(".lbl"));
    if (FPath.contains(u'.') && labels.open(QIODevice::ReadOnly)) ParseLabels(labels.readAll());
    return true;
}

// Takes lines of exactly three fields such as "al 00C0F2 .main", which gives main at $C0F2; the
// leading dot is dropped, and names starting "__", values above $FFFF and any other lines are
// skipped.
QList<TLinkerLabel> ReadLabelFile(const QByteArray &Text) {
    QList<TLinkerLabel> labels;
    for (const QByteArray &line : Text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 3 || fields[0] != "al" || !fields[2].startsWith('.')) continue;
        bool ok = false;
        const uint value = fields[1].toUInt(&ok, 16);
        const QString name = QString::fromLatin1(fields[2].mid(1));
        if (!ok || value > 0xFFFF || name.startsWith(QLatin1String("__"))) continue;
        labels.append({name, uint16_t(value)});
    }
    return labels;
}

// Called after Parse, so an address already labelled from the debug file keeps that name; the
// by-name map takes every label, a later duplicate name replacing the earlier.
void TDebugInfo::ParseLabels(const QByteArray &Text) {
    for (const TLinkerLabel &label : ReadLabelFile(Text)) {
        FLinkerLabels.insert(label.Name, label.Address);
        if (!FLabels.contains(label.Address)) FLabels.insert(label.Address, label.Name);
    }
}

bool TDebugInfo::Parse(const QByteArray &Text, QString *Error) {
    *this = TDebugInfo();
    // Every early return goes through fail, so partly built lists and indexes never survive an
    // error.
    const auto fail = [this, Error](const QString &Message) {
        *this = TDebugInfo();
        if (Error) *Error = Message;
        return false;
    };
    constexpr int MaxInt = std::numeric_limits<int>::max();
    // Records of each kind, and the counts the "info" record declares.
    QHash<QByteArray, long long> counted, declared;
    bool infoSeen = false;
    const QList<QByteArray> lines = Text.split('\n');
    bool versionSeen = false;
    TRecord r;
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        // Files with CRLF line ends parse like LF ones.
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        // Line numbers in messages are 1-based.
        if (!ParseRecord(line, r))
            return fail(QStringLiteral("line %1 is not understood").arg(n + 1));
        r.Bad.clear();
        // Every keyword is counted, unknown ones too, but only keys that "info" declared are
        // compared below.
        ++counted[r.Keyword];
        if (r.Keyword == "version") {
            // A missing major reads as -1 and is refused like any other version; the message then
            // shows an empty version.
            if (r.Number("major", 0, MaxInt, -1) != 2)
                return fail(QStringLiteral("version %1 of the format is not supported")
                                .arg(r.Text("major")));
            versionSeen = true;
        } else if (r.Keyword == "info") {
            infoSeen = true;
            // A non-numeric count marks the record bad and fails the load after the loop body.
            for (auto it = r.Fields.constBegin(); it != r.Fields.constEnd(); ++it)
                declared.insert(it.key(), r.Number(it.key().constData(), 0, MaxInt, 0));
        } else if (r.Keyword == "file") {
            FFiles.append({r.Id("id"), r.Text("name"),
                           r.Number("size", 0, std::numeric_limits<qint64>::max(), 0),
                           r.Ids("mod")});
        } else if (r.Keyword == "line") {
            // A missing type counts as assembly; spans lists the span ids whose bytes this source
            // line produced.
            FLinesList.append({r.Id("id"), r.Id("file"), int(r.Number("line", 0, MaxInt, 0)),
                               int(r.Number("type", 0, 255, ltAssembly)), r.Ids("span")});
        } else if (r.Keyword == "mod") {
            FModules.append({r.Id("id"), r.Text("name"), r.Id("file"), r.Id("lib")});
        } else if (r.Keyword == "seg") {
            // oname and ooffs give the output file and the offset within it, which ProgramMismatch
            // uses to work out that file's length.
            FSegmentsList.append({r.Id("id"), r.Text("name"), r.Word("start"), r.Word("size"),
                                  r.Text("oname"), int(r.Number("ooffs", 0, MaxInt, 0))});
        } else if (r.Keyword == "span") {
            // The start is relative to the segment until Index adds the segment's start.
            FSpansList.append({r.Id("id"), r.Id("seg"), r.Word("start"), r.Word("size")});
        } else if (r.Keyword == "scope") {
            // A missing parent reads as -1, marking a top-level (module) scope; sym is the label
            // at which the scope starts.
            FScopesList.append({r.Id("id"), r.Text("name"), r.Id("mod"), r.Id("parent"),
                                r.Id("sym"), int(r.Number("size", 0, MaxInt, 0)), r.Ids("span")});
        } else if (r.Keyword == "sym") {
            TDbgSymbol s;
            s.Id = r.Id("id");
            s.Name = r.Text("name");
            s.Scope = r.Id("scope");
            const QByteArray type = r.Fields.value("type");
            // Any other type, a missing one included, counts as a label.
            s.Type = type == "imp" ? stImport : type == "equ" ? stEquate : stLabel;
            // The linker writes a negative equate as a 64-bit word: no value here.
            const auto value =
                TRecord::Parsed(r.Fields.value("val"), 0, std::numeric_limits<uint32_t>::max());
            s.HasValue = value.has_value();
            s.Value = uint32_t(value.value_or(0));
            s.Size = int(r.Number("size", 0, MaxInt, 0));
            s.Segment = r.Id("seg");
            // exp is the symbol an import refers to; ResolvedValue follows it.
            s.Export = r.Id("exp");
            FSymbolsList.append(s);
        } else if (r.Keyword == "csym") {
            TDbgCSymbol c;
            c.Id = r.Id("id");
            c.Name = r.Text("name");
            c.Scope = r.Id("scope");
            const QByteArray sc = r.Fields.value("sc");
            // A missing or unknown storage class counts as auto.
            c.Storage = sc == "reg"      ? csRegister
                        : sc == "static" ? csStatic
                        : sc == "ext"    ? csExtern
                                         : csAuto;
            // Offsets on the C stack or into the register bank stay inside memory.
            c.Offset = int(r.Number("offs", -0xFFFF, 0xFFFF, 0));
            c.Symbol = r.Id("sym");
            FCSymbolsList.append(c);
        }
        // "lib", "type" and unknown records are not needed.
        if (!r.Bad.isEmpty())
            return fail(QStringLiteral("line %1: \"%2\" is out of range")
                            .arg(n + 1)
                            .arg(QString::fromUtf8(r.Bad)));
    }
    // Also catches an empty file or a text without a "version" record.
    if (!versionSeen) return fail(QStringLiteral("not a debug information file"));
    // A file cut short at the end of a line misses records its "info" counts.
    // ld65 counts the source files of every module it read, linked or not,
    // and writes only those of the linked ones.
    if (infoSeen)
        for (auto it = declared.constBegin(); it != declared.constEnd(); ++it)
            if (it.key() != "file" && counted.value(it.key()) < *it)
                return fail(QStringLiteral("the file is cut short or damaged: it declares %1 "
                                           "\"%2\" records and holds %3")
                                .arg(*it)
                                .arg(QString::fromUtf8(it.key()))
                                .arg(counted.value(it.key())));
    // Must run before the check below, since File looks ids up through FFileIndex.
    Index();
    // A line record that names an unknown file fails the whole load instead of leaving a line that
    // LineAt could not place.
    for (const TDbgLine &line : FLinesList)
        if (!File(line.File))
            return fail(QStringLiteral("line %1 of the program names file %2, which is not in it")
                            .arg(line.Id)
                            .arg(line.File));
    return true;
}

// Runs once per parse on fresh lists: it shifts span starts in place, so a second run would add
// the segment starts twice. For a repeated id the last record wins, because insert replaces.
void TDebugInfo::Index() {
    for (int i = 0; i < FFiles.size(); ++i)
        FFileIndex.insert(FFiles[i].Id, i);
    for (int i = 0; i < FSegmentsList.size(); ++i)
        FSegmentIndex.insert(FSegmentsList[i].Id, i);
    for (int i = 0; i < FScopesList.size(); ++i)
        FScopeIndex.insert(FScopesList[i].Id, i);
    for (int i = 0; i < FSymbolsList.size(); ++i)
        FSymbolIndex.insert(FSymbolsList[i].Id, i);
    // Spans count from their segment's start.
    for (int i = 0; i < FSpansList.size(); ++i) {
        TDbgSpan &span = FSpansList[i];
        // Example: segment start $C000 and span start $12 give $C012; a span of an unknown segment
        // keeps its relative start.
        if (const TDbgSegment *segment = Segment(span.Segment)) span.Start += segment->Start;
        FSpanIndex.insert(span.Id, i);
    }

    // A module's label before an inner one, a C name before a compiler label.
    QHash<uint16_t, int> labelRank;
    // Ranks: module-scope name with '_' 0, other module-scope name 1, inner '_' name 2, other
    // inner name 3; the lowest rank wins and a tie keeps the first symbol, so "_main" at module
    // scope beats an inner "L0003" at the same address.
    for (const TDbgSymbol &symbol : FSymbolsList) {
        // Imports, equates, symbols without a value and values above $FFFF never name an address.
        if (symbol.Type != stLabel || !symbol.HasValue || symbol.Value > 0xFFFF) continue;
        const TDbgScope *scope = Scope(symbol.Scope);
        const int rank =
            (scope && scope->Parent < 0 ? 0 : 2) + (symbol.Name.startsWith(u'_') ? 0 : 1);
        const uint16_t address = uint16_t(symbol.Value);
        if (!labelRank.contains(address) || rank < labelRank[address]) {
            labelRank.insert(address, rank);
            FLabels.insert(address, symbol.Name);
        }
    }

    // Per address the line of the best span over it: a C line before an
    // assembly line, then the smallest span, then the first. The pieces go
    // best first, and each address is taken by the first piece over it; the
    // next address still free is found by a jump table, so the whole takes
    // time in proportion to the file, however long its spans.
    struct TPiece {
        // Assembly sorts C pieces first, Size the smaller ones next, Line indexes FLinesList, and
        // [Start, End) is clipped to $10000.
        bool Assembly;
        uint32_t Size;
        int Line;
        uint32_t Start, End;
    };
    std::vector<TPiece> pieces;
    for (int i = 0; i < FLinesList.size(); ++i) {
        const TDbgLine &line = FLinesList[i];
        // Macro lines never own addresses here.
        if (line.Type == ltMacro) continue;
        for (int spanId : line.Spans) {
            const TDbgSpan *span = Span(spanId);
            if (!span || span->Size == 0 || span->Start > 0xFFFF) continue;
            pieces.push_back(
                {line.Type != ltC, span->Size, i, span->Start,
                 uint32_t(std::min<uint64_t>(uint64_t(span->Start) + span->Size, 0x10000))});
        }
    }
    // The comparator puts a before b when only b is assembly, else when a is smaller; stable_sort
    // keeps file order among equals, so the first line record wins a tie.
    std::stable_sort(pieces.begin(), pieces.end(), [](const TPiece &a, const TPiece &b) {
        return a.Assembly != b.Assembly ? b.Assembly : a.Size < b.Size;
    });
    // FLineAt holds an index into FLinesList per address, -1 for none.
    FLineAt.assign(0x10000, -1);
    FLineStart.assign(0x10000, false);
    // An address a is free while nextFree[a] == a; $10000 is never taken, so a search always stops
    // there at the latest.
    std::vector<uint32_t> nextFree(0x10001);
    std::iota(nextFree.begin(), nextFree.end(), 0u);
    // Returns the first free address at or after a, then points each address passed on the way
    // straight at it.
    const auto freeFrom = [&nextFree](uint32_t a) {
        uint32_t root = a;
        while (nextFree[root] != root)
            root = nextFree[root];
        while (nextFree[a] != root) // shorten the path for the next search
            a = std::exchange(nextFree[a], root);
        return root;
    };
    // Example: a C piece over $C000-$C00F takes all of it; a later assembly piece over $C008-$C017
    // jumps from $C008 to $C010 and takes only $C010-$C017.
    for (const TPiece &piece : pieces)
        for (uint32_t a = freeFrom(piece.Start); a < piece.End; a = freeFrom(a)) {
            FLineAt[a] = piece.Line;
            // Linking a taken address to the next one makes later searches skip it.
            nextFree[a] = a + 1;
        }
    // A line starts where one of its spans starts and it is the line shown
    // there: the assembler's lines inside a C line are no starts.
    for (int i = 0; i < FLinesList.size(); ++i)
        for (int spanId : FLinesList[i].Spans)
            if (const TDbgSpan *span = Span(spanId);
                span && span->Size > 0 && span->Start <= 0xFFFF && FLineAt[span->Start] == i)
                FLineStart[span->Start] = true;

    // The labels that start a scope (a function's, or a module's), and the
    // scopes of C functions.
    for (const TDbgScope &scope : FScopesList)
        if (scope.Symbol >= 0) FScopeSymbols.insert(scope.Symbol);
    // Labels of C symbols with extern or static storage; a nested scope (one with a parent) that
    // starts at one of them counts as a C function.
    QSet<int> cFunctionSymbols;
    for (const TDbgCSymbol &c : FCSymbolsList)
        if ((c.Storage == csExtern || c.Storage == csStatic) && c.Symbol >= 0)
            cFunctionSymbols.insert(c.Symbol);
    for (int i = 0; i < FScopesList.size(); ++i)
        if (FScopesList[i].Parent >= 0 && cFunctionSymbols.contains(FScopesList[i].Symbol))
            FFunctionScopes.append(i);
}

// Each lookup by id gives null for an unknown id.
const TDbgFile *TDebugInfo::File(int Id) const {
    return Find(FFiles, FFileIndex, Id);
}
const TDbgSpan *TDebugInfo::Span(int Id) const {
    return Find(FSpansList, FSpanIndex, Id);
}
const TDbgSegment *TDebugInfo::Segment(int Id) const {
    return Find(FSegmentsList, FSegmentIndex, Id);
}
const TDbgScope *TDebugInfo::Scope(int Id) const {
    return Find(FScopesList, FScopeIndex, Id);
}
const TDbgSymbol *TDebugInfo::Symbol(int Id) const {
    return Find(FSymbolsList, FSymbolIndex, Id);
}

// A linear search; the first segment with that name wins.
const TDbgSegment *TDebugInfo::SegmentNamed(const QString &Name) const {
    for (const TDbgSegment &segment : FSegmentsList)
        if (segment.Name == Name) return &segment;
    return nullptr;
}

// Example: with FPath /p/obj/game.dbg, "../src/main.c" becomes /p/src/main.c; without FPath (Parse
// called directly) the name comes back unchanged.
QString TDebugInfo::SourcePath(int Id) const {
    const TDbgFile *file = File(Id);
    if (!file) return {};
    if (QDir::isAbsolutePath(file->Name) || FPath.isEmpty()) return file->Name;
    return QDir::cleanPath(QFileInfo(FPath).absoluteDir().filePath(file->Name));
}

// Tries the stored name or its resolved path first; a relative Name then matches the first file
// with the same last path component, so "main.c" finds "src/main.c".
int TDebugInfo::FileNamed(const QString &Name) const {
    for (const TDbgFile &file : FFiles)
        if (file.Name == Name || SourcePath(file.Id) == Name) return file.Id;
    if (QDir::isAbsolutePath(Name)) return -1; // a file elsewhere of the same name is another
    const QString bare = QFileInfo(Name).fileName();
    for (const TDbgFile &file : FFiles)
        if (QFileInfo(file.Name).fileName() == bare) return file.Id;
    return -1;
}

// Judged only by the ".c" or ".h" ending of the stored name.
bool TDebugInfo::IsCFile(int Id) const {
    const TDbgFile *file = File(Id);
    return file &&
           (file->Name.endsWith(QLatin1String(".c")) || file->Name.endsWith(QLatin1String(".h")));
}

TSourceLine TDebugInfo::LineAt(uint16_t Address) const {
    // FLineAt stays empty until Index has run, so an unloaded object gives an empty result here
    // rather than indexing an empty vector.
    if (FLineAt.empty() || FLineAt[Address] < 0) return {};
    const TDbgLine &line = FLinesList[FLineAt[Address]];
    return {line.File, line.Line};
}

// False before any successful parse, for the same reason.
bool TDebugInfo::IsLineStart(uint16_t Address) const {
    return !FLineStart.empty() && FLineStart[Address];
}

// Collects the start of each non-empty in-memory span of every non-macro record for that file and
// line, then sorts them and drops duplicates, since several records or spans can share a start.
QList<uint16_t> TDebugInfo::AddressesOf(int File, int Line) const {
    QList<uint16_t> addresses;
    for (const TDbgLine &line : FLinesList) {
        if (line.File != File || line.Line != Line || line.Type == ltMacro) continue;
        for (int spanId : line.Spans) {
            const TDbgSpan *span = Span(spanId);
            if (span && span->Size > 0 && span->Start <= 0xFFFF)
                addresses.append(uint16_t(span->Start));
        }
    }
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

int TDebugInfo::NextLineWithCode(int File, int Line) const {
    int best = 0;
    for (const TDbgLine &line : FLinesList) {
        if (line.File != File || line.Line < Line || line.Type == ltMacro) continue;
        // A record that is not better than the best found so far needs no span check.
        if (best && line.Line >= best) continue;
        for (int spanId : line.Spans) {
            const TDbgSpan *span = Span(spanId);
            if (span && span->Size > 0 && span->Start <= 0xFFFF) {
                best = line.Line;
                break;
            }
        }
    }
    return best;
}

// Follows import to export at most 8 times, so an import chain that loops still ends; nullopt when
// the chain breaks, runs too long or ends at a symbol without a value.
std::optional<uint32_t> TDebugInfo::ResolvedValue(const TDbgSymbol &Symbol) const {
    const TDbgSymbol *s = &Symbol;
    for (int hops = 0; s && hops < 8; ++hops) {
        if (s->Type != stImport)
            return s->HasValue ? std::optional<uint32_t>(s->Value) : std::nullopt;
        s = s->Export >= 0 ? this->Symbol(s->Export) : nullptr;
    }
    return std::nullopt;
}

// Search order: debug-file symbols of exactly Name, then linker labels, then the same two with '_'
// in front, which is how a C name is found.
std::optional<uint16_t> TDebugInfo::SymbolAddress(const QString &Name) const {
    const auto lookUp = [this](const QString &name) -> std::optional<uint16_t> {
        std::optional<uint16_t> inner;
        for (const TDbgSymbol &symbol : FSymbolsList) {
            if (symbol.Name != name || symbol.Type == stImport) continue;
            const auto value = ResolvedValue(symbol);
            if (!value || *value > 0xFFFF) continue;
            const TDbgScope *scope = Scope(symbol.Scope);
            // A module-level label ends the search; otherwise the first inner label found is kept
            // as the fallback.
            if (scope && scope->Parent < 0) return uint16_t(*value); // a module's label
            if (!inner) inner = uint16_t(*value);
        }
        return inner;
    };
    if (const auto address = lookUp(Name)) return address;
    if (FLinkerLabels.contains(Name)) return FLinkerLabels[Name];
    // A C name: the assembler's has a leading "_".
    if (const auto address = lookUp(u'_' + Name)) return address;
    if (FLinkerLabels.contains(u'_' + Name)) return FLinkerLabels[u'_' + Name];
    return std::nullopt;
}

// An empty string when no label is at the address.
QString TDebugInfo::LabelAt(uint16_t Address) const {
    return FLabels.value(Address);
}

// "main.c:12" is a source line when the text after the last colon is an integer; anything else,
// such as "main.c:x" or ":5" (colon at 0), is looked up as a label.
QList<uint16_t> TDebugInfo::Locate(const QString &Text, QString *Error) const {
    const auto fail = [Error](const QString &Message) {
        if (Error) *Error = Message;
        return QList<uint16_t>();
    };
    const qsizetype colon = Text.lastIndexOf(u':');
    bool isLine = false;
    const int line = colon > 0 ? Text.mid(colon + 1).toInt(&isLine) : 0;
    if (isLine) {
        const QString name = Text.left(colon);
        if (FLinesList.isEmpty())
            return fail(FPath.isEmpty()
                            ? QStringLiteral("the debug information has no line information")
                            : QStringLiteral("\"%1\" has no line information")
                                  .arg(QFileInfo(FPath).fileName()));
        if (line < 1) return fail(QStringLiteral("no line %1 in \"%2\"").arg(line).arg(name));
        const int file = FileNamed(name);
        if (file < 0) return fail(QStringLiteral("no source file \"%1\" in the program").arg(name));
        const int withCode = NextLineWithCode(file, line);
        if (withCode == 0) return fail(QStringLiteral("no code at or after %1").arg(Text));
        return AddressesOf(file, withCode);
    }
    if (const auto address = SymbolAddress(Text)) return {*address};
    return fail(QStringLiteral("no label \"%1\" in the program").arg(Text));
}

// Returns an empty string when the program matches or there is nothing to compare. The expected
// length of an output is the largest offset plus size among its segments: CODE at 0 of $1000 bytes
// and DATA at $1000 of $200 bytes to game.prg expect 4608 bytes.
QString TDebugInfo::ProgramMismatch(const QString &Name, qint64 Size) const {
    // The output files the segments went to, by file name, with their ends.
    QHash<QString, qint64> outputs;
    QStringList order;
    for (const TDbgSegment &segment : FSegmentsList) {
        if (segment.OutputName.isEmpty()) continue;
        const QString output = QFileInfo(segment.OutputName).fileName();
        if (!outputs.contains(output)) order.append(output);
        outputs[output] =
            std::max(outputs.value(output), qint64(segment.OutputOffset) + segment.Size);
    }
    if (order.isEmpty()) return {};
    QString output = order.first();
    // Names are compared by file name only; an empty Name checks the first output in segment
    // order, and a negative Size skips the length check.
    if (!Name.isEmpty()) {
        output = QFileInfo(Name).fileName();
        if (!outputs.contains(output))
            return QStringLiteral("it describes \"%1\", not \"%2\"").arg(order.first(), output);
    }
    if (Size >= 0 && Size != outputs[output])
        return QStringLiteral("it describes \"%1\" of %2 bytes; the program has %3 bytes")
            .arg(output)
            .arg(outputs[output])
            .arg(Size);
    return {};
}

// Builds text such as "main.c:12, draw", or an empty string when no source line covers the
// address.
QString TDebugInfo::Where(uint16_t Address) const {
    const TSourceLine line = LineAt(Address);
    const TDbgFile *file = File(line.File);
    if (!file) return {};
    QString text = QStringLiteral("%1:%2").arg(QFileInfo(file->Name).fileName()).arg(line.Line);
    const int function = FunctionAt(Address);
    if (function >= 0) text += QStringLiteral(", ") + FunctionName(function);
    return text;
}

// Among the C function scopes with a span over Address it picks the smallest by Size, so a nested
// one wins over the one around it; a tie keeps the first; the result is a scope id, -1 for none.
int TDebugInfo::FunctionAt(uint16_t Address) const {
    int found = -1;
    int foundSize = std::numeric_limits<int>::max();
    for (int index : FFunctionScopes) {
        const TDbgScope &scope = FScopesList[index];
        // A scope no smaller than the best so far cannot win, so its spans are not searched.
        if (scope.Size >= foundSize) continue;
        for (int spanId : scope.Spans) {
            const TDbgSpan *span = Span(spanId);
            if (span && span->Contains(Address)) {
                found = scope.Id;
                foundSize = scope.Size;
                break;
            }
        }
    }
    return found;
}

// Prefers the C name of the scope's starting label, falling back to the assembler's scope name.
QString TDebugInfo::FunctionName(int ScopeId) const {
    const TDbgScope *scope = Scope(ScopeId);
    if (!scope) return {};
    for (const TDbgCSymbol &c : FCSymbolsList)
        if (c.Symbol >= 0 && c.Symbol == scope->Symbol) return c.Name;
    return scope->Name;
}

// Gives the scope's label value cut to 16 bits; nullopt when the scope or its label is unknown or
// has no value.
std::optional<uint16_t> TDebugInfo::FunctionStart(int ScopeId) const {
    const TDbgScope *scope = Scope(ScopeId);
    const TDbgSymbol *label = scope ? Symbol(scope->Symbol) : nullptr;
    if (!label || !label->HasValue) return std::nullopt;
    return uint16_t(label->Value);
}

// Auto variables get a stack offset and no address, offset 0 or above marking a parameter;
// register variables sit at the register bank plus offset (bank taken as 0 when unknown); static
// and extern ones take their label's resolved value.
QList<TCVariable> TDebugInfo::Locals(int ScopeId) const {
    QList<TCVariable> locals;
    const std::optional<uint16_t> bank = RegisterBank();
    for (const TDbgCSymbol &c : FCSymbolsList) {
        if (c.Scope != ScopeId) continue;
        TCVariable v{c.Name, c.Storage, c.Offset, 0, false};
        switch (c.Storage) {
        case csAuto: v.Parameter = c.Offset >= 0; break;
        case csRegister: v.Address = uint16_t(bank.value_or(0) + c.Offset); break;
        case csStatic:
        case csExtern: {
            const TDbgSymbol *label = Symbol(c.Symbol);
            const auto value = label ? ResolvedValue(*label) : std::nullopt;
            if (!value) continue;                           // a function, or not in this program
            // A label that starts a scope is a function, not a variable.
            if (FScopeSymbols.contains(c.Symbol)) continue; // a function
            v.Address = uint16_t(*value);
            break;
        }
        }
        locals.append(v);
    }
    return locals;
}

// Takes module-level '_' labels from the modules a ".c" file belongs to, leaves out those that
// start a scope (functions), drops the '_', and sorts by address; std::sort leaves the order of
// equal addresses unspecified.
QList<TCVariable> TDebugInfo::Globals() const {
    // The modules built from C: those a ".c" file belongs to.
    QList<int> cModules;
    for (const TDbgFile &file : FFiles)
        if (file.Name.endsWith(QLatin1String(".c"))) cModules += file.Modules;
    QList<TCVariable> globals;
    for (const TDbgSymbol &symbol : FSymbolsList) {
        if (symbol.Type != stLabel || !symbol.HasValue || !symbol.Name.startsWith(u'_')) continue;
        const TDbgScope *scope = Scope(symbol.Scope);
        if (!scope || scope->Parent >= 0 || !cModules.contains(scope->Module)) continue;
        if (FScopeSymbols.contains(symbol.Id)) continue; // a function
        globals.append({symbol.Name.mid(1), csExtern, 0, uint16_t(symbol.Value), false});
    }
    std::sort(globals.begin(), globals.end(),
              [](const TCVariable &a, const TCVariable &b) { return a.Address < b.Address; });
    return globals;
}

// The C runtime's zero page: sp first, the register bank 20 bytes further
// (sp, sreg, regsave[4], ptr1-4, tmp1-4, regbank[6]). Its module is linked
// from the library after the program's own, so without a label of its own
// it starts where the zero page of the modules with debug information ends.
std::optional<uint16_t> TDebugInfo::RuntimeZeroPage(const QString &Name, int FromSp) const {
    // A symbol that defines Name is tried first, then an import resolved through its export, then
    // the linker labels; only then is the address estimated.
    for (const TDbgSymbol &symbol : FSymbolsList)
        if (symbol.Name == Name && symbol.Type != stImport && symbol.HasValue)
            return uint16_t(symbol.Value);
    for (const TDbgSymbol &symbol : FSymbolsList)
        if (symbol.Name == Name && symbol.Type == stImport)
            if (const auto value = ResolvedValue(symbol)) return uint16_t(*value);
    if (FLinkerLabels.contains(Name)) return FLinkerLabels[Name];
    // Estimate: the highest end of any module scope's ZEROPAGE span, plus FromSp; spans ending at
    // $1A give sp $1A and regbank $2E.
    const TDbgSegment *zp = SegmentNamed(QStringLiteral("ZEROPAGE"));
    if (!zp) return std::nullopt;
    uint32_t end = zp->Start;
    for (const TDbgScope &scope : FScopesList) {
        if (scope.Parent >= 0) continue;
        for (int spanId : scope.Spans) {
            const TDbgSpan *span = Span(spanId);
            if (span && span->Segment == zp->Id) end = std::max(end, span->Start + span->Size);
        }
    }
    return uint16_t(end + FromSp);
}

// The C stack pointer is the first byte of the runtime's zero page.
std::optional<uint16_t> TDebugInfo::CStackPointer() const {
    return RuntimeZeroPage(QStringLiteral("sp"), 0);
}

// The register bank sits 20 bytes after sp.
std::optional<uint16_t> TDebugInfo::RegisterBank() const {
    return RuntimeZeroPage(QStringLiteral("regbank"), 20);
}
