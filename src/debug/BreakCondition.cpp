/*
 * Turns condition text into groups, any one of which must hold, each needing all of its
 * comparisons, and evaluates them against registers and memory. TParser reads the text left to
 * right with its position in At and throws TParseError at the first problem; Parse turns that into
 * the Error message and no result. Empty text gives no groups, which Holds treats as true.
 */
#include "BreakCondition.h"

#include "ParseNumber.h"

#include <stdexcept>

namespace {

struct TParseError : std::runtime_error {
    explicit TParseError(const QString &Message) : std::runtime_error(Message.toStdString()) {}
};

} // namespace

// A small recursive-descent parser over the text.
class TBreakCondition::TParser {
public:
    explicit TParser(const QString &Text) : S(Text) {}

    // "and" binds tighter because only "or" starts a new group: "A=1 and X=2 or C=1" gives {{A=1,
    // X=2}, {C=1}}.
    std::vector<std::vector<TComparison>> Parse() {
        std::vector<std::vector<TComparison>> any;
        do {
            std::vector<TComparison> all;
            do
                all.push_back(Comparison());
            while (Take(u"&&") || TakeWord(u"and"));
            any.push_back(std::move(all));
        } while (Take(u"||") || TakeWord(u"or"));
        Space();
        // Text left after the last comparison is an error, not ignored.
        if (At < S.size()) throw TParseError(QStringLiteral("unexpected \"%1\"").arg(S.mid(At)));
        return any;
    }

private:
    void Space() {
        while (At < S.size() && S[At].isSpace())
            ++At;
    }
    bool Take(QStringView Token) {
        Space();
        // A case-insensitive prefix match with no word check, for symbols.
        if (!QStringView(S).mid(At).startsWith(Token, Qt::CaseInsensitive)) return false;
        At += Token.size();
        return true;
    }
    // A word, not the start of a longer one.
    bool TakeWord(QStringView Word) {
        Space();
        const qsizetype end = At + Word.size();
        if (!QStringView(S).mid(At).startsWith(Word, Qt::CaseInsensitive)) return false;
        // A following letter or digit rejects the match, so "or" is not taken from "order" nor "A"
        // from "AX".
        if (end < S.size() && S[end].isLetterOrNumber()) return false;
        At = end;
        return true;
    }

    TComparison Comparison() {
        TComparison c;
        c.Left = Operand();
        c.Compare = Operator();
        c.Right = Operand();
        return c;
    }

    TCompare Operator() {
        // Longest first.
        if (Take(u"==")) return TCompare::Equal;
        if (Take(u"!=") || Take(u"<>")) return TCompare::NotEqual;
        // Trying "<" before "<=" would take only "<" and leave "=" to fail as an operand.
        if (Take(u"<=")) return TCompare::LessEqual;
        if (Take(u">=")) return TCompare::GreaterEqual;
        if (Take(u"=")) return TCompare::Equal;
        if (Take(u"<")) return TCompare::Less;
        if (Take(u">")) return TCompare::Greater;
        throw TParseError(At < S.size()
                              ? QStringLiteral("expected a comparison at \"%1\"").arg(S.mid(At))
                              : QStringLiteral("expected a comparison at the end"));
    }

    uint16_t Number(uint64_t Max) {
        Space();
        qsizetype end = At;
        // The operand's text runs over letters, digits and '$', so "$20" and "0x20" reach
        // ParseUnsigned whole; a value above Max is rejected and At moves only on success.
        while (end < S.size() && (S[end].isLetterOrNumber() || S[end] == QLatin1Char('$')))
            ++end;
        const QStringView text = QStringView(S).mid(At, end - At);
        const std::optional<uint64_t> value = ParseUnsigned(text, Max);
        if (!value)
            throw TParseError(text.isEmpty() ? QStringLiteral("expected a value at the end")
                                             : QStringLiteral("\"%1\" is not a register, flag or "
                                                              "number from 0 to %2")
                                                   .arg(text.toString())
                                                   .arg(Max));
        At = end;
        return uint16_t(*value);
    }

    TOperand Operand() {
        TOperand o;
        if (Take(u"(") || Take(u"[")) {
            // The closing bracket must match the opening one: "(1000)" and "[1000]" parse,
            // "(1000]" does not.
            const QChar open = S[At - 1];
            o.Source = TSource::Memory;
            o.Value = Number(0xFFFF);
            if (!Take(open == QLatin1Char('(') ? u")" : u"]"))
                throw TParseError(QStringLiteral("a memory address ends with \"%1\"")
                                      .arg(open == QLatin1Char('(') ? ')' : ']'));
            return o;
        }
        static const struct {
            const char16_t *Name;
            TSource Source;
            uint8_t Bit;
        } names[] = {
            {u"PC", TSource::PC, 0},     {u"SP", TSource::S, 0},      {u"A", TSource::A, 0},
            {u"X", TSource::X, 0},       {u"Y", TSource::Y, 0},       {u"S", TSource::S, 0},
            {u"P", TSource::P, 0},       {u"N", TSource::Flag, 0x80}, {u"V", TSource::Flag, 0x40},
            {u"D", TSource::Flag, 0x08}, {u"I", TSource::Flag, 0x04}, {u"Z", TSource::Flag, 0x02},
            {u"C", TSource::Flag, 0x01}};
        // A flag keeps its bit mask in Value, so "C" stores $01; "SP" is another name for S.
        for (const auto &n : names) {
            if (!TakeWord(n.Name)) continue;
            o.Source = n.Source;
            o.Value = n.Bit;
            return o;
        }
        o.Value = Number(0xFFFF);
        return o;
    }

    // A reference, so the parser must not outlive the text it reads.
    const QString &S;
    qsizetype At = 0;
};

std::optional<TBreakCondition> TBreakCondition::Parse(const QString &Text, QString *Error) {
    TBreakCondition c;
    // The parser reads this trimmed copy, which lives in c for the whole parse.
    c.FText = Text.trimmed();
    if (c.FText.isEmpty()) return c;
    try {
        c.FAny = TParser(c.FText).Parse();
    } catch (const TParseError &e) {
        if (Error) *Error = QString::fromStdString(e.what());
        return std::nullopt;
    }
    return c;
}

unsigned TBreakCondition::TOperand::Evaluate(const TCPURegisters &R, const uint8_t *Memory) const {
    switch (Source) {
    case TSource::Number: return Value;
    case TSource::A: return R.A;
    case TSource::X: return R.X;
    case TSource::Y: return R.Y;
    case TSource::S: return R.S;
    case TSource::P: return R.P;
    case TSource::PC: return R.PC;
    // A flag reads 1 when its bit is set in P, else 0.
    case TSource::Flag: return (R.P & Value) ? 1 : 0;
    // Memory must cover all 64 KiB, as the address can be any 16-bit value.
    case TSource::Memory: return Memory[Value];
    }
    return 0;
}

bool TBreakCondition::TComparison::Holds(const TCPURegisters &R, const uint8_t *Memory) const {
    // Both sides compare as unsigned, so PC compares in its full 16 bits.
    const unsigned l = Left.Evaluate(R, Memory), r = Right.Evaluate(R, Memory);
    switch (Compare) {
    case TCompare::Equal: return l == r;
    case TCompare::NotEqual: return l != r;
    case TCompare::Less: return l < r;
    case TCompare::LessEqual: return l <= r;
    case TCompare::Greater: return l > r;
    case TCompare::GreaterEqual: return l >= r;
    }
    return false;
}

bool TBreakCondition::Holds(const TCPURegisters &R, const uint8_t *Memory) const {
    if (FAny.empty()) return true;
    // The first group whose comparisons all hold returns true; a failing comparison ends its group
    // early.
    for (const std::vector<TComparison> &all : FAny) {
        bool holds = true;
        for (const TComparison &c : all)
            if (!c.Holds(R, Memory)) {
                holds = false;
                break;
            }
        if (holds) return true;
    }
    return false;
}
