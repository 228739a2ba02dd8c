#include "ProgramBlock.h"

#include <QFile>

#include <algorithm>
#include <cstring>

bool IsProgramType(quint8 BlockType) {
    return BlockType == btBootable || BlockType == btProgram || BlockType == btScenario;
}

TProgramBlock ReadProgramBlock(const TLazMemcard &Card) {
    const QByteArray &data = Card.Block;
    TProgramBlock p;
    if (data.size() < 2) return p;
    p.Load = uint16_t(uint8_t(data[0]) | uint8_t(data[1]) << 8);
    p.Code = data.mid(2, std::min<qsizetype>(Card.Header.DataSize, data.size() - 2));
    return p;
}

void WriteProgramBlock(TLazMemcard &Card, int Block, const QString &Title, quint8 BlockType,
                       quint8 AppType, const TProgramBlock &Program) {
    if (Program.Code.size() + 2 > Card.Blocksize() || Program.Code.size() > 0xFFFF)
        throw ECardBlockError("Not enough space in block!");
    Card.SetBlockID(quint8(Block));
    TBlockHeader &header = Card.Header;
    header.Title = Title.left(CardTitleMax);
    header.BlockType = BlockType;
    header.AppType = AppType;
    header.Reserved = 0;
    header.DataSize = quint16(Program.FileSize >= 0 ? Program.FileSize : Program.Code.size());
    QByteArray &data = Card.Block;
    data[0] = char(Program.Load & 0xFF);
    data[1] = char(Program.Load >> 8);
    std::memcpy(data.data() + 2, Program.Code.constData(), size_t(Program.Code.size()));
    Card.SaveBlock();
}

TProgramBlock ReadProgramFile(const QString &FileName, uint16_t DefaultLoad) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EProgramFileError(
            QStringLiteral("Cannot read \"%1\": %2").arg(FileName, file.errorString()));
    QByteArray bytes = file.readAll();
    TProgramBlock p{DefaultLoad, {}, bytes.size()};
    if (FileName.endsWith(QLatin1String(".prg"), Qt::CaseInsensitive)) {
        if (bytes.size() < 2)
            throw EProgramFileError(QStringLiteral("\"%1\" has no load address").arg(FileName));
        p.Load = uint16_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8);
        bytes.remove(0, 2);
    }
    p.Code = bytes;
    return p;
}
