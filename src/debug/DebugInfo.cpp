#include "DebugInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// One record: "keyword<TAB>key=value,key=value". Values are numbers (decimal
// or 0x hex), quoted strings, words, or id lists joined by '+'.
struct TRecord {
    QByteArray Keyword;
    QHash<QByteArray, QByteArray> Fields;

    bool Has(const char *Key) const { return Fields.contains(Key); }
    QString Text(const char *Key) const { return QString::fromUtf8(Fields.value(Key)); }
    long long Number(const char *Key, long long Default = -1) const {
        const QByteArray value = Fields.value(Key);
        if (value.isEmpty()) return Default;
        bool ok = false;
        const long long n =
            value.startsWith("0x") ? value.mid(2).toLongLong(&ok, 16) : value.toLongLong(&ok, 10);
        return ok ? n : Default;
    }
    QList<int> Ids(const char *Key) const {
        QList<int> ids;
        for (const QByteArray &part : Fields.value(Key).split('+'))
            if (!part.isEmpty()) ids.append(part.toInt());
        return ids;
    }
};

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
        if (i < Line.size() && Line[i] == '"') {
            for (++i; i < Line.size() && Line[i] != '"'; ++i) {
                if (Line[i] == '\\' && i + 1 < Line.size()) ++i;
                value.append(Line[i]);
            }
            if (i >= Line.size()) return false; // unterminated string
            ++i;
        } else {
            const int comma = Line.indexOf(',', i);
            const int end = comma < 0 ? Line.size() : comma;
            value = Line.mid(i, end - i);
            i = end;
        }
        Record.Fields.insert(key, value);
        if (i < Line.size()) {
            if (Line[i] != ',') return false;
            ++i;
        }
    }
    return true;
}

template <typename T> const T *Find(const QList<T> &List, const QHash<int, int> &Index, int Id) {
    const auto it = Index.constFind(Id);
    return it == Index.constEnd() ? nullptr : &List[*it];
}

} // namespace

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
    FPath = QFileInfo(Path).absoluteFilePath();
    QFile labels(FPath.left(FPath.lastIndexOf(u'.')) + QStringLiteral(".lbl"));
    if (FPath.contains(u'.') && labels.open(QIODevice::ReadOnly)) ParseLabels(labels.readAll());
    return true;
}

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

void TDebugInfo::ParseLabels(const QByteArray &Text) {
    for (const TLinkerLabel &label : ReadLabelFile(Text)) {
        FLinkerLabels.insert(label.Name, label.Address);
        if (!FLabels.contains(label.Address)) FLabels.insert(label.Address, label.Name);
    }
}

bool TDebugInfo::Parse(const QByteArray &Text, QString *Error) {
    *this = TDebugInfo();
    const QList<QByteArray> lines = Text.split('\n');
    bool versionSeen = false;
    TRecord r;
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        if (!ParseRecord(line, r)) {
            if (Error) *Error = QStringLiteral("line %1 is not understood").arg(n + 1);
            return false;
        }
        if (r.Keyword == "version") {
            if (r.Number("major") != 2) {
                if (Error)
                    *Error = QStringLiteral("version %1 of the format is not supported")
                                 .arg(r.Text("major"));
                return false;
            }
            versionSeen = true;
        } else if (r.Keyword == "file") {
            FFiles.append({int(r.Number("id")), r.Text("name"), r.Number("size", 0), r.Ids("mod")});
        } else if (r.Keyword == "line") {
            FLinesList.append({int(r.Number("id")), int(r.Number("file")), int(r.Number("line", 0)),
                               int(r.Number("type", ltAssembly)), r.Ids("span")});
        } else if (r.Keyword == "mod") {
            FModules.append(
                {int(r.Number("id")), r.Text("name"), int(r.Number("file")), int(r.Number("lib"))});
        } else if (r.Keyword == "seg") {
            FSegmentsList.append({int(r.Number("id")), r.Text("name"),
                                  uint32_t(r.Number("start", 0)), uint32_t(r.Number("size", 0)),
                                  r.Text("oname"), int(r.Number("ooffs", 0))});
        } else if (r.Keyword == "span") {
            FSpansList.append({int(r.Number("id")), int(r.Number("seg")),
                               uint32_t(r.Number("start", 0)), uint32_t(r.Number("size", 0))});
        } else if (r.Keyword == "scope") {
            FScopesList.append({int(r.Number("id")), r.Text("name"), int(r.Number("mod")),
                                int(r.Number("parent")), int(r.Number("sym")),
                                int(r.Number("size", 0)), r.Ids("span")});
        } else if (r.Keyword == "sym") {
            TDbgSymbol s;
            s.Id = int(r.Number("id"));
            s.Name = r.Text("name");
            s.Scope = int(r.Number("scope"));
            const QByteArray type = r.Fields.value("type");
            s.Type = type == "imp" ? stImport : type == "equ" ? stEquate : stLabel;
            s.HasValue = r.Has("val");
            s.Value = uint32_t(r.Number("val", 0));
            s.Size = int(r.Number("size", 0));
            s.Segment = int(r.Number("seg"));
            s.Export = int(r.Number("exp"));
            FSymbolsList.append(s);
        } else if (r.Keyword == "csym") {
            TDbgCSymbol c;
            c.Id = int(r.Number("id"));
            c.Name = r.Text("name");
            c.Scope = int(r.Number("scope"));
            const QByteArray sc = r.Fields.value("sc");
            c.Storage = sc == "reg"      ? csRegister
                        : sc == "static" ? csStatic
                        : sc == "ext"    ? csExtern
                                         : csAuto;
            c.Offset = int(r.Number("offs", 0));
            c.Symbol = int(r.Number("sym"));
            FCSymbolsList.append(c);
        }
        // "info", "lib", "type" and unknown records are not needed.
    }
    if (!versionSeen) {
        if (Error) *Error = QStringLiteral("not a debug information file");
        return false;
    }
    Index();
    return true;
}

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
        if (const TDbgSegment *segment = Segment(span.Segment)) span.Start += segment->Start;
        FSpanIndex.insert(span.Id, i);
    }

    // A module's label before an inner one, a C name before a compiler label.
    QHash<uint16_t, int> labelRank;
    for (const TDbgSymbol &symbol : FSymbolsList) {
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

    FLineAt.assign(0x10000, -1);
    FLineStart.assign(0x10000, false);
    std::vector<uint32_t> bestSize(0x10000, std::numeric_limits<uint32_t>::max());
    for (int i = 0; i < FLinesList.size(); ++i) {
        const TDbgLine &line = FLinesList[i];
        if (line.Type == ltMacro) continue;
        for (int spanId : line.Spans) {
            const TDbgSpan *span = Span(spanId);
            if (!span || span->Size == 0 || span->Start > 0xFFFF) continue;
            const uint32_t end = std::min<uint32_t>(span->Start + span->Size, 0x10000);
            for (uint32_t a = span->Start; a < end; ++a) {
                const int current = FLineAt[a];
                const bool currentC = current >= 0 && FLinesList[current].Type == ltC;
                const bool better = current < 0 || (line.Type == ltC && !currentC) ||
                                    ((line.Type == ltC) == currentC && span->Size < bestSize[a]);
                if (better) {
                    FLineAt[a] = i;
                    bestSize[a] = span->Size;
                }
            }
        }
    }
    // A line starts where one of its spans starts and it is the line shown
    // there: the assembler's lines inside a C line are no starts.
    for (int i = 0; i < FLinesList.size(); ++i)
        for (int spanId : FLinesList[i].Spans)
            if (const TDbgSpan *span = Span(spanId);
                span && span->Size > 0 && span->Start <= 0xFFFF && FLineAt[span->Start] == i)
                FLineStart[span->Start] = true;
}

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

const TDbgSegment *TDebugInfo::SegmentNamed(const QString &Name) const {
    for (const TDbgSegment &segment : FSegmentsList)
        if (segment.Name == Name) return &segment;
    return nullptr;
}

QString TDebugInfo::SourcePath(int Id) const {
    const TDbgFile *file = File(Id);
    if (!file) return {};
    if (QDir::isAbsolutePath(file->Name) || FPath.isEmpty()) return file->Name;
    return QDir::cleanPath(QFileInfo(FPath).absoluteDir().filePath(file->Name));
}

int TDebugInfo::FileNamed(const QString &Name) const {
    for (const TDbgFile &file : FFiles)
        if (file.Name == Name || SourcePath(file.Id) == Name) return file.Id;
    if (QDir::isAbsolutePath(Name)) return -1; // a file elsewhere of the same name is another
    const QString bare = QFileInfo(Name).fileName();
    for (const TDbgFile &file : FFiles)
        if (QFileInfo(file.Name).fileName() == bare) return file.Id;
    return -1;
}

bool TDebugInfo::IsCFile(int Id) const {
    const TDbgFile *file = File(Id);
    return file &&
           (file->Name.endsWith(QLatin1String(".c")) || file->Name.endsWith(QLatin1String(".h")));
}

TSourceLine TDebugInfo::LineAt(uint16_t Address) const {
    if (FLineAt.empty() || FLineAt[Address] < 0) return {};
    const TDbgLine &line = FLinesList[FLineAt[Address]];
    return {line.File, line.Line};
}

bool TDebugInfo::IsLineStart(uint16_t Address) const {
    return !FLineStart.empty() && FLineStart[Address];
}

QList<uint16_t> TDebugInfo::AddressesOf(int File, int Line) const {
    QList<uint16_t> addresses;
    for (const TDbgLine &line : FLinesList) {
        if (line.File != File || line.Line != Line || line.Type == ltMacro) continue;
        for (int spanId : line.Spans) {
            const TDbgSpan *span = Span(spanId);
            if (span && span->Size > 0 && span->Start <= 0xFFFF &&
                !addresses.contains(uint16_t(span->Start)))
                addresses.append(uint16_t(span->Start));
        }
    }
    std::sort(addresses.begin(), addresses.end());
    return addresses;
}

int TDebugInfo::NextLineWithCode(int File, int Line) const {
    int best = 0;
    for (const TDbgLine &line : FLinesList) {
        if (line.File != File || line.Line < Line || line.Type == ltMacro) continue;
        if (best && line.Line >= best) continue;
        for (int spanId : line.Spans) {
            const TDbgSpan *span = Span(spanId);
            if (span && span->Size > 0) {
                best = line.Line;
                break;
            }
        }
    }
    return best;
}

std::optional<uint32_t> TDebugInfo::ResolvedValue(const TDbgSymbol &Symbol) const {
    const TDbgSymbol *s = &Symbol;
    for (int hops = 0; s && hops < 8; ++hops) {
        if (s->Type != stImport)
            return s->HasValue ? std::optional<uint32_t>(s->Value) : std::nullopt;
        s = s->Export >= 0 ? this->Symbol(s->Export) : nullptr;
    }
    return std::nullopt;
}

std::optional<uint16_t> TDebugInfo::SymbolAddress(const QString &Name) const {
    const auto lookUp = [this](const QString &name) -> std::optional<uint16_t> {
        std::optional<uint16_t> inner;
        for (const TDbgSymbol &symbol : FSymbolsList) {
            if (symbol.Name != name || symbol.Type == stImport) continue;
            const auto value = ResolvedValue(symbol);
            if (!value || *value > 0xFFFF) continue;
            const TDbgScope *scope = Scope(symbol.Scope);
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

QString TDebugInfo::LabelAt(uint16_t Address) const {
    return FLabels.value(Address);
}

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
        const int file = FileNamed(name);
        if (file < 0) return fail(QStringLiteral("no source file \"%1\" in the program").arg(name));
        const int withCode = NextLineWithCode(file, line);
        if (withCode == 0) return fail(QStringLiteral("no code at or after %1").arg(Text));
        return AddressesOf(file, withCode);
    }
    if (const auto address = SymbolAddress(Text)) return {*address};
    return fail(QStringLiteral("no label \"%1\" in the program").arg(Text));
}

QString TDebugInfo::Where(uint16_t Address) const {
    const TSourceLine line = LineAt(Address);
    if (!line.IsValid()) return {};
    QString text =
        QStringLiteral("%1:%2").arg(QFileInfo(File(line.File)->Name).fileName()).arg(line.Line);
    const int function = FunctionAt(Address);
    if (function >= 0) text += QStringLiteral(", ") + FunctionName(function);
    return text;
}

int TDebugInfo::FunctionAt(uint16_t Address) const {
    int found = -1;
    int foundSize = std::numeric_limits<int>::max();
    for (const TDbgCSymbol &c : FCSymbolsList) {
        if (c.Storage != csExtern && c.Storage != csStatic) continue;
        // A function's C symbol names the label its scope starts at.
        for (const TDbgScope &scope : FScopesList) {
            if (scope.Symbol < 0 || scope.Symbol != c.Symbol || scope.Parent < 0) continue;
            for (int spanId : scope.Spans) {
                const TDbgSpan *span = Span(spanId);
                if (span && span->Contains(Address) && scope.Size < foundSize) {
                    found = scope.Id;
                    foundSize = scope.Size;
                }
            }
        }
    }
    return found;
}

QString TDebugInfo::FunctionName(int ScopeId) const {
    const TDbgScope *scope = Scope(ScopeId);
    if (!scope) return {};
    for (const TDbgCSymbol &c : FCSymbolsList)
        if (c.Symbol >= 0 && c.Symbol == scope->Symbol) return c.Name;
    return scope->Name;
}

std::optional<uint16_t> TDebugInfo::FunctionStart(int ScopeId) const {
    const TDbgScope *scope = Scope(ScopeId);
    const TDbgSymbol *label = scope ? Symbol(scope->Symbol) : nullptr;
    if (!label || !label->HasValue) return std::nullopt;
    return uint16_t(label->Value);
}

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
            if (!value) continue; // a function, or not in this program
            const bool isFunction =
                std::any_of(FScopesList.begin(), FScopesList.end(),
                            [&](const TDbgScope &s) { return s.Symbol == c.Symbol; });
            if (isFunction) continue;
            v.Address = uint16_t(*value);
            break;
        }
        }
        locals.append(v);
    }
    return locals;
}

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
        const bool isFunction =
            std::any_of(FScopesList.begin(), FScopesList.end(),
                        [&](const TDbgScope &s) { return s.Symbol == symbol.Id; });
        if (isFunction) continue;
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
    for (const TDbgSymbol &symbol : FSymbolsList)
        if (symbol.Name == Name && symbol.Type != stImport && symbol.HasValue)
            return uint16_t(symbol.Value);
    for (const TDbgSymbol &symbol : FSymbolsList)
        if (symbol.Name == Name && symbol.Type == stImport)
            if (const auto value = ResolvedValue(symbol)) return uint16_t(*value);
    if (FLinkerLabels.contains(Name)) return FLinkerLabels[Name];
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

std::optional<uint16_t> TDebugInfo::CStackPointer() const {
    return RuntimeZeroPage(QStringLiteral("sp"), 0);
}

std::optional<uint16_t> TDebugInfo::RegisterBank() const {
    return RuntimeZeroPage(QStringLiteral("regbank"), 20);
}
