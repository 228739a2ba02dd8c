#include "MemCard.h"

#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Offset and count of bytes of Data that lie inside it; the rest reads as zero.
QByteArray SliceZeroPadded(const QByteArray &Data, qsizetype Offset, qsizetype Count) {
    QByteArray out(Count, '\0');
    if (Offset < Data.size()) {
        const qsizetype avail = std::min(Count, Data.size() - Offset);
        std::memcpy(out.data(), Data.constData() + Offset, size_t(avail));
    }
    return out;
}

void Diagnostic(const char *Line) {
    // Never fails the caller: a closed or missing stdout just drops the line.
    std::fputs(Line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

QString BlockTypeName(quint8 BlockType) {
    switch (BlockType) {
    case btFreeSpace: return QStringLiteral("Free Space");
    case btAnsiString: return QStringLiteral("AnsiString");
    case btBootable: return QStringLiteral("Bootable 6502");
    case btProgram: return QStringLiteral("6502 Program");
    case btScenario: return QStringLiteral("6502 Scenario");
    case btBasic: return QStringLiteral("CFFA1 File"); // what the CFFA1 device saves
    default: return QStringLiteral("Unknown");
    }
}

QString AppTypeName(quint8 AppType) {
    switch (AppType) {
    case atVantrel: return QStringLiteral("Vantrel");
    case atCardwright: return QStringLiteral("Cardwright");
    case atVantrelCompiler: return QStringLiteral("Vantrel Compiler");
    case atCFFA1: return QStringLiteral("CFFA1 Device");
    default:
        return QStringLiteral("$") + QStringLiteral("%1").arg(AppType, 2, 16, QChar('0')).toUpper();
    }
}

bool TCardHeader::MagicValid() const {
    return Magic == std::array<char, 4>{'K', 'M', 'C', '*'};
}

QByteArray TCardHeader::ToBytes() const {
    QByteArray out(Magic.data(), 4);
    out.append(char(Version));
    out.append(char(SizeCode));
    out.append(char(Flags));
    return out;
}

TCardHeader TCardHeader::FromBytes(const QByteArray &Data) {
    const QByteArray b = SliceZeroPadded(Data, 0, Size);
    TCardHeader h;
    std::copy_n(b.constData(), 4, h.Magic.begin());
    h.Version = quint8(b[4]);
    h.SizeCode = quint8(b[5]);
    h.Flags = quint8(b[6]);
    return h;
}

QByteArray TBlockHeader::ToBytes() const {
    QByteArray out(Size, '\0');
    const QByteArray title = Title.toLatin1().left(CardTitleMax);
    out[0] = char(title.size());
    std::memcpy(out.data() + 1, title.constData(), size_t(title.size()));
    out[21] = char(BlockType);
    out[22] = char(AppType);
    out[23] = 0;
    out[24] = char(DataSize & 0xFF);
    out[25] = char(DataSize >> 8);
    return out;
}

TBlockHeader TBlockHeader::FromBytes(const QByteArray &Data, qsizetype Offset) {
    const QByteArray b = SliceZeroPadded(Data, Offset, Size);
    TBlockHeader h;
    const int len = std::min<int>(quint8(b[0]), CardTitleMax);
    h.Title = QString::fromLatin1(b.constData() + 1, len);
    h.BlockType = quint8(b[21]);
    h.AppType = quint8(b[22]);
    h.Reserved = quint8(b[23]);
    h.DataSize = quint16(quint8(b[24]) | (quint8(b[25]) << 8));
    return h;
}

ECardFileError::ECardFileError(const QString &Action, const QString &FileName,
                               const QString &Reason)
    : std::runtime_error(QStringLiteral("Cannot %1 memory card file \"%2\": %3")
                             .arg(Action, FileName, Reason)
                             .toStdString()),
      FFileName(FileName) {}

TMemCard::TMemCard(const QString &FileName, int BlockSize)
    : FFileName(HostPath(FileName)), FBlockSize(BlockSize) {
    if (QFileInfo::exists(FFileName)) {
        QFile file(FFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw ECardFileError(QStringLiteral("read"), FFileName, file.errorString());
        FImage = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw ECardFileError(QStringLiteral("read"), FFileName, file.errorString());
    } else {
        // A size the header cannot describe would leave a file that is no card.
        const int code = BlockSize / CardSizeUnit;
        if (code < 1 || code > 255) throw EInvalidMemcard();
        Format();
    }
    if (!CheckHeader()) throw EInvalidMemcard();
}

TMemCard::~TMemCard() {
    if (FClosed) return;
    try {
        WriteImage();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void TMemCard::Close() {
    FClosed = true;
    WriteImage();
}

void TMemCard::Format() {
    const qsizetype size = qsizetype(CardBlockCount) * FBlockSize;
    FImage.resize(size, '\0'); // data blocks that remain keep their bytes
    TCardHeader header;
    header.SizeCode = quint8(FBlockSize / CardSizeUnit);
    FFlags = 0;
    EnsureImageSize(RecordOffset(CardDirectoryRecords + 1));
    const QByteArray head = header.ToBytes();
    std::memcpy(FImage.data(), head.constData(), size_t(head.size()));
    const QByteArray blank = TBlockHeader::Blank().ToBytes();
    for (int i = 1; i <= CardDirectoryRecords; ++i)
        std::memcpy(FImage.data() + RecordOffset(i), blank.constData(), size_t(blank.size()));
    WriteImage();
}

bool TMemCard::CheckHeader() {
    const TCardHeader header = TCardHeader::FromBytes(FImage);
    FBlockSize = header.SizeCode * CardSizeUnit;
    FFlags = header.Flags;
    if (FFlags & cfEncrypted) Diagnostic("Encrypted Card detected.");
    if (FFlags & cfExecutable) Diagnostic("Executable Card detected.");
    // Block 0 must hold the directory: block sizes below 512 are refused.
    return header.MagicValid() && FBlockSize >= CardSizeUnit;
}

QByteArray TMemCard::ReadBlock(int Index) const {
    if (Index < 0 || Index >= CardBlockCount)
        throw ECardBlockError("Block " + std::to_string(Index) + " does not exist.");
    return SliceZeroPadded(FImage, qsizetype(Index) * FBlockSize, FBlockSize);
}

void TMemCard::CheckWritable(int Index, const QByteArray &Data) const {
    if (Index == 0)
        throw ECardBlockError("Block 0 holds the card directory and cannot be written.");
    if (Index < CardFirstDataBlock || Index > CardLastDataBlock)
        throw ECardBlockError("Block " + std::to_string(Index) + " does not exist.");
    if (Data.size() < FBlockSize)
        throw ECardBlockError("Block data is shorter than the block size.");
}

void TMemCard::WriteBlock(int Index, const QByteArray &Data) {
    CheckWritable(Index, Data);
    const qsizetype offset = qsizetype(Index) * FBlockSize;
    EnsureImageSize(offset + FBlockSize);
    std::memcpy(FImage.data() + offset, Data.constData(), size_t(FBlockSize));
}

void TMemCard::ReadBlockHeader(int Index, TBlockHeader &Rec) const {
    if (Index < CardFirstDataBlock || Index > CardLastDataBlock) return;
    Rec = TBlockHeader::FromBytes(FImage, RecordOffset(Index));
}

void TMemCard::WriteBlockHeader(int Index, const TBlockHeader &Rec) {
    if (Index < CardFirstDataBlock || Index > CardLastDataBlock) return;
    const QByteArray bytes = Rec.ToBytes();
    EnsureImageSize(RecordOffset(Index) + bytes.size());
    std::memcpy(FImage.data() + RecordOffset(Index), bytes.constData(), size_t(bytes.size()));
}

void TMemCard::WriteBlockAndHeader(int Index, const QByteArray &Data, const TBlockHeader &Rec) {
    CheckWritable(Index, Data);
    WriteBlock(Index, Data);
    WriteBlockHeader(Index, Rec);
}

void TMemCard::ClearBlockHeader(int Index) {
    WriteBlockHeader(Index, TBlockHeader::Blank());
}

int TMemCard::FindBlockType(quint8 BlockType, TBlockHeader &Rec) const {
    for (int i = 1; i <= CardDirectoryRecords; ++i) {
        Rec = TBlockHeader::FromBytes(FImage, RecordOffset(i));
        if (Rec.BlockType == BlockType) return i <= CardLastDataBlock ? i : 0;
    }
    return 0;
}

int TMemCard::FindFreeBlock() const {
    TBlockHeader rec;
    const int found = FindBlockType(btFreeSpace, rec);
    return rec.AppType != 0 ? 0 : found;
}

QStringList TMemCard::GetBlockList() const {
    QStringList list;
    list.reserve(CardLastDataBlock);
    for (int i = CardFirstDataBlock; i <= CardLastDataBlock; ++i)
        list.append(TBlockHeader::FromBytes(FImage, RecordOffset(i)).Title);
    return list;
}

void TMemCard::WriteImage() const {
    const QString error = WriteFileAtomically(FFileName, FImage);
    if (!error.isEmpty()) throw ECardFileError(QStringLiteral("write"), FFileName, error);
}

void TMemCard::EnsureImageSize(qsizetype Size) {
    if (FImage.size() < Size) FImage.resize(Size, '\0');
}

qsizetype TMemCard::RecordOffset(int Index) {
    return TCardHeader::Size + qsizetype(TBlockHeader::Size) * (Index - 1);
}
