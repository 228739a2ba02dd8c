#include "FileKind.h"

#include "MemCard.h"
#include "SaveState.h"

#include <QFile>

TFileKind FileKindOfName(const QString &FileName) {
    const QString end = FileName.right(4).toLower();
    if (end == QLatin1String(".sav")) return fkSaveState;
    if (end == QLatin1String(".kmc")) return fkCard;
    if (end == QLatin1String(".smc")) return fkScenarioCard;
    if (end == QLatin1String(".prg")) return fkProgram;
    if (end == QLatin1String(".bin")) return fkBinary;
    return fkOther;
}

TFileKind FileKindOf(const QString &FileName) {
    const TFileKind byName = FileKindOfName(FileName);
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return byName;
    const QByteArray start = file.read(TCardHeader::Size);
    if (TSaveState::HasSignature(start)) return fkSaveState;
    if (start.size() == TCardHeader::Size && TCardHeader::FromBytes(start).MagicValid())
        return byName == fkScenarioCard ? fkScenarioCard : fkCard;
    return byName;
}
