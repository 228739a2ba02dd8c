/*
 * Reads the BASIC interpreter's state out of emulated memory: the tokenised program as a linked
 * list of lines, the simple-variable table and the array table, each walked between the
 * interpreter's own pointers. Packed five-byte numbers are decoded by BasicNumber and printed by
 * BasicNumberText. A line breakpoint is a plain debugger breakpoint on the game core at the
 * "line_begins" label, told apart from other breakpoints only by a condition text in the exact
 * form Condition writes, which LineOfCondition reads back.
 */
#include "BasicDebug.h"

#include "Disassembler.h"
#include "MachineContract.h"

#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int VarSize = 7; // two name bytes and a five-byte value
constexpr int ShownElements = 256;
constexpr int StringLimit = 60;

enum TKind { kReal, kInteger, kString, kFunction };

// The high bits of the two name bytes give the kind: both set is an integer, only the first a DEF
// FN function, only the second a string, neither a real; "N%" is stored as $CE,$80.
TKind KindOf(uint8_t First, uint8_t Second) {
    if (First & 0x80) return Second & 0x80 ? kInteger : kFunction;
    return Second & 0x80 ? kString : kReal;
}

QString NameOf(uint8_t First, uint8_t Second, TKind Kind) {
    QString name(QChar(First & 0x7F));
    if (Second & 0x7F) name += QChar(Second & 0x7F);
    if (Kind == kInteger) name += u'%';
    if (Kind == kString) name += u'$';
    return name;
}

QString KindText(TKind Kind) {
    switch (Kind) {
    case kInteger: return QStringLiteral("integer");
    case kString: return QStringLiteral("string");
    default: return QStringLiteral("number");
    }
}

// Bytes per array element: five for a packed real, three for a string (a length byte and a text
// pointer), two for an integer.
int ElementSize(TKind Kind) {
    return Kind == kReal ? 5 : Kind == kString ? 3 : 2;
}

QString Condition(int Line) {
    return QStringLiteral("($%1)=%2 and ($%3)=%4")
        .arg(HexByte(BasicPointers::CurrentLine).mid(1))
        .arg(Line & 0xFF)
        .arg(HexByte(BasicPointers::CurrentLine + 1).mid(1))
        .arg(Line >> 8);
}

// The line number of a breakpoint's condition made by Condition, or -1.
int LineOfCondition(const QString &Text) {
    // Built once from the same addresses Condition uses, so only a condition text in exactly that
    // form counts as a line breakpoint; any other condition gives -1.
    static const QRegularExpression pattern(
        QStringLiteral("^\\(\\$%1\\)=(\\d+) and \\(\\$%2\\)=(\\d+)$")
            .arg(HexByte(BasicPointers::CurrentLine).mid(1),
                 HexByte(BasicPointers::CurrentLine + 1).mid(1)));
    const QRegularExpressionMatch m = pattern.match(Text);
    return m.hasMatch() ? m.captured(1).toInt() + 256 * m.captured(2).toInt() : -1;
}

// A value of Kind at Address, as the panel shows it.
TBasicVariable ValueAt(const uint8_t *m, TKind Kind, const QString &Name, uint16_t Address) {
    const auto word = [m](uint16_t At) { return uint16_t(m[At] | m[uint16_t(At + 1)] << 8); };
    TBasicVariable v;
    v.Name = Name;
    v.Type = KindText(Kind);
    v.Address = Address;
    switch (Kind) {
    case kInteger: v.Value = QString::number(int16_t(word(Address))); break;
    case kString: {
        // A string's slot holds a length byte and the text's address; the text is read through
        // that pointer, with addresses wrapping at $FFFF.
        const int length = m[Address];
        const uint16_t text = word(uint16_t(Address + 1));
        QString s;
        // At most StringLimit characters are shown, non-printable bytes as '.', and "..." follows
        // the closing quote when the string is longer.
        for (int i = 0; i < std::min(length, StringLimit); ++i) {
            const uint8_t c = m[uint16_t(text + i)];
            s += c >= 0x20 && c < 0x7F ? QChar(c) : QChar(u'.');
        }
        v.Value =
            u'"' + s + (length > StringLimit ? QStringLiteral("\"...") : QStringLiteral("\""));
        break;
    }
    default: {
        uint8_t packed[5];
        for (int i = 0; i < 5; ++i)
            packed[i] = m[uint16_t(Address + i)];
        v.Value = BasicNumberText(BasicNumber(packed));
        break;
    }
    }
    return v;
}

} // namespace

double BasicNumber(const uint8_t *Packed) {
    // A zero exponent byte means 0 whatever the mantissa bytes hold.
    if (Packed[0] == 0) return 0.0;
    // The mantissa's top bit is the sign and is replaced by the implied leading 1; scaling by
    // 2^(exponent - 160) makes it the binary fraction 0.1xxx times 2^(exponent - 128):
    // $81,$00,$00,$00,$00 gives $80000000 * 2^-31 = 1, and $81,$80,$00,$00,$00 gives -1.
    const uint32_t mantissa = (uint32_t(Packed[1] | 0x80) << 24) | uint32_t(Packed[2]) << 16 |
                              uint32_t(Packed[3]) << 8 | Packed[4];
    const double value = std::ldexp(double(mantissa), int(Packed[0]) - 128 - 32);
    return Packed[1] & 0x80 ? -value : value;
}

QString BasicNumberText(double Value) {
    if (Value == 0.0) return QStringLiteral("0");
    const QString sign = Value < 0 ? QStringLiteral("-") : QString();
    // Nine significant digits: d.dddddddde+XX
    const QString e = QString::number(std::fabs(Value), 'e', 8);
    const qsizetype at = e.indexOf(u'e');
    const int exponent = e.mid(at + 1).toInt();
    // Trailing zeros are dropped: 1.5 becomes "1.50000000e+00", digits "15", exponent 0.
    QString digits = e.left(at).remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    // Exponents 0 to 8 print without an exponent, and leftJustified pads missing integer digits
    // with zeros: 100 (digits "1", exponent 2) prints "100", 1.5 prints "1.5".
    if (exponent >= 0 && exponent < 9) {
        const QString whole = digits.left(exponent + 1).leftJustified(exponent + 1, u'0');
        const QString fraction = digits.mid(exponent + 1);
        return sign + whole + (fraction.isEmpty() ? QString() : u'.' + fraction);
    }
    // Values from .01 to below 1 print with a leading point, so 0.01 gives ".01"; anything else is
    // scientific with two exponent digits, so 1e10 gives "1E+10".
    if (exponent >= -2 && exponent < 0) return sign + u'.' + QString(-exponent - 1, u'0') + digits;
    const QString mantissa = digits.size() > 1 ? digits.left(1) + u'.' + digits.mid(1) : digits;
    return sign + mantissa + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
           QString::number(std::abs(exponent)).rightJustified(2, u'0');
}

TBasicDebug::TBasicDebug(TDebugger &Debugger, const TBuiltInSymbols &Symbols, QObject *parent)
    : QObject(parent), FDebugger(Debugger), FSymbols(Symbols) {}

uint16_t TBasicDebug::Word(uint16_t Address) const {
    const uint8_t *m = FDebugger.Memory();
    return uint16_t(m[Address] | m[uint16_t(Address + 1)] << 8);
}

// AddressIn gives the hook even while the BASIC image is not in memory.
std::optional<uint16_t> TBasicDebug::Hook() const {
    return FSymbols.AddressIn(QStringLiteral("BASIC"), QStringLiteral("line_begins"));
}

int TBasicDebug::CurrentLine() const {
    if (!IsPresent()) return -1;
    const uint16_t line = Word(BasicPointers::CurrentLine);
    return line >> 8 == 0xFF ? -1 : line;
}

bool TBasicDebug::AtLineStart() const {
    const auto hook = Hook();
    return hook && IsPresent() && FDebugger.Core() == csGame && !FDebugger.Running() &&
           FDebugger.Registers().PC == *hook;
}

QString TBasicDebug::Keyword(uint8_t Token) const {
    const auto table = FSymbols.AddressIn(QStringLiteral("BASIC"), QStringLiteral("kwtab"));
    if (!table) return QStringLiteral("{%1}").arg(HexByte(Token));
    const uint8_t *m = FDebugger.Memory();
    // Tokens number the keyword table's entries from $80, each entry ending with a byte whose high
    // bit is set; token $82 skips two such end bytes. The 32-bit index stops past $FFFF instead of
    // wrapping, and a word is cut at 12 characters.
    uint32_t at = *table;
    for (int skip = Token - 0x80; skip > 0 && at <= 0xFFFF; ++at)
        if (m[at] & 0x80) --skip;
    QString word;
    for (; at <= 0xFFFF && word.size() < 12; ++at) {
        word += QChar(m[at] & 0x7F);
        if (m[at] & 0x80) break;
    }
    return word;
}

QList<TBasicLine> TBasicDebug::Program() const {
    QList<TBasicLine> lines;
    if (!IsPresent()) return lines;
    const uint8_t *m = FDebugger.Memory();
    // Lines run from ProgramStart up to VarsStart, each a link word to the next line, a
    // line-number word and tokenised text ending in a zero byte.
    const uint32_t end = Word(BasicPointers::VarsStart);
    uint32_t at = Word(BasicPointers::ProgramStart);
    int last = -1;
    while (at + 4 <= end) {
        const uint16_t link = Word(uint16_t(at));
        const int number = Word(uint16_t(at + 2));
        // The end, or not a program: links go up, numbers too.
        if (link >> 8 == 0 || link <= at + 4 || link > end || number <= last) break;
        QString text;
        // Text stops at the zero byte or the next line's link, whichever comes first; bytes with
        // the high bit set are tokens spelled out by Keyword.
        for (uint32_t p = at + 4; p < link && m[p] != 0; ++p)
            text += m[p] & 0x80 ? Keyword(m[p]) : QString(QChar(m[p]));
        lines.append({number, text});
        last = number;
        at = link;
    }
    return lines;
}

QList<TBasicVariable> TBasicDebug::Variables() const {
    QList<TBasicVariable> variables;
    if (!IsPresent()) return variables;
    const uint8_t *m = FDebugger.Memory();
    const uint32_t arrays = Word(BasicPointers::ArraysStart);
    // Seven-byte records from VarsStart to ArraysStart; a record that would cross ArraysStart is
    // not read, and the value starts after the two name bytes.
    for (uint32_t at = Word(BasicPointers::VarsStart); at + VarSize <= arrays; at += VarSize) {
        const TKind kind = KindOf(m[at], m[at + 1]);
        if (kind == kFunction) continue; // DEF FN
        variables.append(ValueAt(m, kind, NameOf(m[at], m[at + 1], kind), uint16_t(at + 2)));
    }
    const uint32_t end = Word(BasicPointers::ArraysEnd);
    // Each array is two name bytes, a total-size word, a dimension-count byte, one count word per
    // dimension and then the elements; adding size reaches the next array. Counts are elements per
    // dimension, so DIM B(10) stores 11 and the name shows count - 1.
    for (uint32_t at = arrays; at + 5 <= end;) {
        const TKind kind = KindOf(m[at], m[at + 1]);
        const uint16_t size = Word(uint16_t(at + 2));
        const int dims = m[at + 4];
        // A header that cannot be an array ends the walk: a size too small for its own header, one
        // running past ArraysEnd, or no dimensions.
        if (size < 5 + 2 * dims || at + size > end || dims == 0) break;
        QList<int> counts;
        qint64 total = 1;
        for (int d = 0; d < dims; ++d) {
            counts << Word(uint16_t(at + 5 + 2 * d));
            total *= counts.last();
        }
        const QString name = NameOf(m[at], m[at + 1], kind);
        TBasicVariable array;
        QStringList bounds;
        for (int c : counts)
            bounds << QString::number(c - 1);
        array.Name = name + u'(' + bounds.join(u',') + u')';
        array.Type = QStringLiteral("array of %1s [%2]").arg(KindText(kind)).arg(total);
        array.Address = uint16_t(at);
        const uint32_t first = at + 5 + 2 * uint32_t(dims);
        QStringList shown;
        for (qint64 i = 0; i < std::min<qint64>(total, ShownElements); ++i) {
            // The first subscript varies fastest.
            QStringList subscripts;
            // With counts {3,2}, i = 4 gives 4 % 3 = 1, then 1 % 2 = 1, so the element is (1,1);
            // only the first eight elements go into the summary Value.
            qint64 rest = i;
            for (int c : counts) {
                subscripts << QString::number(rest % c);
                rest /= c;
            }
            const TBasicVariable element =
                ValueAt(m, kind, name + u'(' + subscripts.join(u',') + u')',
                        uint16_t(first + uint32_t(i) * uint32_t(ElementSize(kind))));
            if (i < 8) shown << element.Value;
            array.Elements.append(element);
        }
        array.Value = u'{' + shown.join(QStringLiteral(", ")) +
                      (total > 8 ? QStringLiteral(", ...}") : QStringLiteral("}"));
        variables.append(array);
        at += size;
    }
    return variables;
}

bool TBasicDebug::HasBreakpoint(int Line) const {
    return BreakpointLines().contains(Line);
}

bool TBasicDebug::SetBreakpoint(int Line, bool On) {
    const auto hook = Hook();
    if (!hook) return false;
    if (On) {
        if (!HasBreakpoint(Line)) FDebugger.AddBreakpoint(csGame, *hook, Condition(Line));
        return true;
    }
    // Switching off removes every game-core breakpoint at the hook whose condition names Line,
    // including ones made elsewhere in the same form; ids are gathered first so nothing is removed
    // while the list is walked.
    QList<int> ids;
    for (const TBreakpoint &b : FDebugger.Breakpoints())
        if (b.Core == csGame && b.Address == *hook && LineOfCondition(b.Condition.Text()) == Line)
            ids << b.Id;
    for (int id : ids)
        FDebugger.RemoveBreakpoint(id);
    return true;
}

int TBasicDebug::BreakpointId(int Line) const {
    const auto hook = Hook();
    if (!hook) return 0;
    for (const TBreakpoint &b : FDebugger.Breakpoints())
        if (b.Core == csGame && b.Address == *hook && LineOfCondition(b.Condition.Text()) == Line)
            return b.Id;
    return 0;
}

QList<int> TBasicDebug::BreakpointLines() const {
    QList<int> lines;
    const auto hook = Hook();
    if (!hook) return lines;
    for (const TBreakpoint &b : FDebugger.Breakpoints()) {
        // Enabled is not checked, so a disabled line breakpoint still lists its line; each line
        // appears once, in ascending order.
        if (b.Core != csGame || b.Address != *hook) continue;
        const int line = LineOfCondition(b.Condition.Text());
        if (line >= 0 && !lines.contains(line)) lines << line;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}
