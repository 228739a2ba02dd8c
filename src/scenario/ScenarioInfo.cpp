#include "ScenarioInfo.h"

#include "MemCard.h"

#include <QFile>
#include <QStringList>

namespace {

const QString ProgressKey = QStringLiteral("Progress:");

// The text of a text block: up to its data size or first zero byte.
QString BlockText(const QByteArray &Card, int BlockSize, int Index, int DataSize) {
    QByteArray text = Card.mid(qsizetype(Index) * BlockSize, qMin(DataSize, BlockSize));
    const qsizetype end = text.indexOf('\0');
    if (end >= 0) text.truncate(end);
    return QString::fromLatin1(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

QString TScenarioInfo::Description() const {
    if (Text.isEmpty()) return Title;
    return Title.isEmpty() ? Text : Title + QStringLiteral("\n\n") + Text;
}

TScenarioInfo CardInfo(const QByteArray &Card) {
    const TCardHeader header = TCardHeader::FromBytes(Card);
    const int blockSize = header.SizeCode * CardSizeUnit;
    if (!header.MagicValid() || blockSize < CardSizeUnit) return {};
    for (int i = CardFirstDataBlock; i <= CardLastDataBlock; ++i) {
        const TBlockHeader rec = TBlockHeader::FromBytes(
            Card, TCardHeader::Size + qsizetype(TBlockHeader::Size) * (i - 1));
        if (rec.BlockType != btAnsiString ||
            rec.Title.compare(TScenarioInfo::BlockTitle, Qt::CaseInsensitive) != 0)
            continue;
        TScenarioInfo info;
        QStringList sentences;
        for (QString line : BlockText(Card, blockSize, i, rec.DataSize).split(u'\n')) {
            line = line.trimmed();
            if (line.isEmpty()) continue;
            if (line.startsWith(ProgressKey, Qt::CaseInsensitive))
                info.Progress = line.mid(ProgressKey.size()).trimmed();
            else if (info.Title.isEmpty())
                info.Title = line;
            else
                sentences << line;
        }
        info.Text = sentences.join(u' ');
        return info;
    }
    return {};
}

TScenarioInfo ScenarioInfo(const QString &CardPath) {
    QFile file(CardPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return CardInfo(file.readAll());
}
