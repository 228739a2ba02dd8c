#include "Ca65Syntax.h"

#include "OpcodeTable.h"

#include <QByteArray>
#include <QSet>

namespace {

bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@';
}

bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

const QSet<QByteArray> &Mnemonics() {
    static const QSet<QByteArray> names = [] {
        QSet<QByteArray> set;
        for (const TOpcodeInfo &info : OpcodeTable())
            set.insert(QByteArray(info.Mnemonic).toUpper());
        return set;
    }();
    return names;
}

class TLineScanner {
public:
    explicit TLineScanner(QByteArrayView Line) : FLine(Line) {}

    QList<TCa65Span> Scan() {
        // At the start of a statement a word is a label, a mnemonic or a
        // macro; after that, an operand.
        bool statementStart = true;
        while (FPos < FLine.size()) {
            const char c = FLine[FPos];
            if (c == ';') {
                Add(FLine.size() - FPos, csComment);
            } else if (IsBlank(c)) {
                Add(RunWhile(FPos, IsBlank), csDefault);
            } else if (c == '"' || c == '\'') {
                Add(QuotedLength(c), csString);
                statementStart = false;
            } else if (c == '.' && FPos + 1 < FLine.size() && IsIdentStart(FLine[FPos + 1])) {
                Add(1 + RunWhile(FPos + 1, IsIdentChar), csDirective);
                statementStart = false;
            } else if (c == '$' && FPos + 1 < FLine.size() && IsHexDigit(FLine[FPos + 1])) {
                Add(1 + RunWhile(FPos + 1, IsHexDigit), csNumber);
                statementStart = false;
            } else if (c == '%' && FPos + 1 < FLine.size() &&
                       (FLine[FPos + 1] == '0' || FLine[FPos + 1] == '1')) {
                Add(1 + RunWhile(FPos + 1, [](char b) { return b == '0' || b == '1'; }), csNumber);
                statementStart = false;
            } else if (IsDigit(c)) {
                Add(RunWhile(FPos, IsIdentChar), csNumber); // 42, 0FFh
                statementStart = false;
            } else if (IsIdentStart(c)) {
                statementStart = Word(statementStart);
            } else if (c == ':' && statementStart) {
                Add(1, csLabel); // an unnamed label
            } else {
                Add(1, csOperator);
                statementStart = false;
            }
        }
        return FSpans;
    }

private:
    template <typename Pred> int RunWhile(qsizetype From, Pred Accept) const {
        qsizetype end = From;
        while (end < FLine.size() && Accept(FLine[end]))
            ++end;
        return int(end - From);
    }

    // A string up to its closing quote, or to the end of an unclosed one.
    int QuotedLength(char Quote) const {
        qsizetype end = FPos + 1;
        while (end < FLine.size() && FLine[end] != Quote)
            ++end;
        return int((end < FLine.size() ? end + 1 : end) - FPos);
    }

    // A word at FPos; returns whether a statement may still start after it
    // (it was a label).
    bool Word(bool StatementStart) {
        const int length = RunWhile(FPos, IsIdentChar);
        const qsizetype after = FPos + length;
        const bool colon = after < FLine.size() && FLine[after] == ':' &&
                           !(after + 1 < FLine.size() && FLine[after + 1] == ':');
        if (colon) {
            Add(length + 1, csLabel);
            return true;
        }
        if (StatementStart) {
            qsizetype next = after;
            while (next < FLine.size() && IsBlank(FLine[next]))
                ++next;
            const bool assignment =
                next < FLine.size() &&
                (FLine[next] == '=' ||
                 (FLine[next] == ':' && next + 1 < FLine.size() && FLine[next + 1] == '='));
            if (assignment)
                Add(length, csLabel);
            else
                Add(length, IsMnemonic(FLine.sliced(FPos, length)) ? csMnemonic : csDefault);
            return false;
        }
        Add(length, csDefault);
        return false;
    }

    void Add(int Length, TCa65Style Style) {
        if (Length <= 0) return;
        if (!FSpans.isEmpty() && FSpans.last().Style == Style)
            FSpans.last().Length += Length;
        else
            FSpans.append({int(FPos), Length, Style});
        FPos += Length;
    }

    QByteArrayView FLine;
    qsizetype FPos = 0;
    QList<TCa65Span> FSpans;
};

} // namespace

bool IsMnemonic(QByteArrayView Word) {
    return Word.size() == 3 && Mnemonics().contains(Word.toByteArray().toUpper());
}

QList<TCa65Span> Ca65Spans(QByteArrayView Line) {
    return TLineScanner(Line).Scan();
}
