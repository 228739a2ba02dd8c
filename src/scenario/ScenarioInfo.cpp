#include "ScenarioInfo.h"

#include "MemCard.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr int DescriptionLines = 6;
constexpr int ShortestLine = 8;

bool LooksLikeText(const QString &Line) {
    if (Line.size() < ShortestLine || !Line.contains(u' ') || Line.contains(u'%')) return false;
    int letters = 0;
    for (const QChar c : Line)
        if (c.isLetter()) ++letters;
    return letters * 2 >= Line.size();
}

// The data of block Index: at most Length bytes (the whole block when 0).
QByteArray BlockData(const QByteArray &Card, int BlockSize, int Index, int Length) {
    const int size = Length > 0 ? qMin(Length, BlockSize) : BlockSize;
    return Card.mid(qsizetype(Index) * BlockSize, size);
}

} // namespace

QStringList ProgramLines(const QByteArray &Program, quint16 LoadAddress, int MaxLines) {
    const auto byte = [&Program](qsizetype i) { return quint8(Program[i]); };
    const auto isText = [](quint8 b) { return (b >= 32 && b < 127) || b == '\n' || b == '\r'; };
    // The zero-terminated text that starts at Offset; empty when there is none.
    const auto textAt = [&](qsizetype Offset) {
        qsizetype end = Offset;
        while (end < Program.size() && isText(byte(end)))
            ++end;
        return end < Program.size() && byte(end) == 0 ? Program.mid(Offset, end - Offset)
                                                      : QByteArray();
    };

    QList<qsizetype> starts; // where the code points, in its order
    for (qsizetype i = 0; i + 3 < Program.size(); ++i) {
        int address = -1;
        if (byte(i) == 0xA9 && byte(i + 2) == 0xA2) // LDA #<text, LDX #>text
            address = byte(i + 1) | byte(i + 3) << 8;
        else if (byte(i) == 0xA2 && byte(i + 2) == 0xA9) // LDX #>text, LDA #<text
            address = byte(i + 3) | byte(i + 1) << 8;
        const qsizetype offset = address - LoadAddress;
        if (address >= 0 && offset >= 0 && offset < Program.size()) starts << offset;
    }
    QList<QByteArray> texts;
    for (qsizetype offset : starts)
        texts << textAt(offset);
    if (std::all_of(texts.begin(), texts.end(), [](const QByteArray &t) { return t.isEmpty(); })) {
        // No pointers found: the text ending at each zero byte, as stored.
        for (const QByteArray &run : Program.split('\0')) {
            qsizetype from = run.size();
            while (from > 0 && isText(quint8(run[from - 1])))
                --from;
            texts << run.mid(from);
        }
    }

    QStringList lines;
    for (const QByteArray &text : texts) {
        for (QString line : QString::fromLatin1(text).replace(u'\r', u'\n').split(u'\n')) {
            // Text after code may begin with bytes that read as characters
            // (RTS is '`'): a line starts with a letter, digit or quote.
            qsizetype first = 0;
            while (first < line.size() && !line[first].isLetterOrNumber() && line[first] != u'"' &&
                   line[first] != u'\'' && line[first] != u'(')
                ++first;
            line = line.mid(first).trimmed();
            if (LooksLikeText(line) && !lines.contains(line)) lines << line;
            if (lines.size() == MaxLines) return lines;
        }
    }
    return lines;
}

QString CardDescription(const QByteArray &Card) {
    const TCardHeader header = TCardHeader::FromBytes(Card);
    const int blockSize = header.SizeCode * CardSizeUnit;
    if (!header.MagicValid() || blockSize < CardSizeUnit) return QString();
    int scenario = 0;
    for (int i = CardFirstDataBlock; i <= CardLastDataBlock; ++i) {
        const TBlockHeader rec = TBlockHeader::FromBytes(
            Card, TCardHeader::Size + qsizetype(TBlockHeader::Size) * (i - 1));
        if (rec.BlockType == btAnsiString) {
            QByteArray text = BlockData(Card, blockSize, i, rec.DataSize);
            const qsizetype end = text.indexOf('\0');
            if (end >= 0) text.truncate(end);
            const QString description = QString::fromLatin1(text)
                                            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                            .replace(u'\r', u'\n')
                                            .trimmed();
            if (!description.isEmpty()) return description;
        }
        if (rec.BlockType == btScenario && scenario == 0) scenario = i;
    }
    if (scenario == 0) return QString();
    // The program follows its two-byte load address.
    const QByteArray block = BlockData(Card, blockSize, scenario, 0);
    if (block.size() < 2) return QString();
    const quint16 load = quint16(quint8(block[0]) | quint8(block[1]) << 8);
    return ProgramLines(block.mid(2), load, DescriptionLines).join(u'\n');
}

QString ScenarioDescription(const QString &CardPath) {
    QFile file(CardPath);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return CardDescription(file.readAll());
}
