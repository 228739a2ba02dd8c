/*
 * Holds a whole card file in memory as one byte image. The image starts with a short card header
 * and the directory records in block 0, followed by data block n at n times the block size. Reads
 * slice the image with zero padding, so a file cut short reads as zeros. Writes grow the image as
 * needed and set FTouched. Flush compares the image with FSaved, the bytes last known to be in the
 * file, and writes only when they differ. It writes through WriteFileAtomicallyRaw under a
 * TCardChange, so a signal handler's flush never overlaps it.
 */
#include "MemCard.h"

#include "AtomicFile.h"
#include "CardSignals.h"
#include "HexText.h"
#include "ProgramBlock.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Offset and count of bytes of Data that lie inside it; the rest reads as zero.
QByteArray SliceZeroPadded(const QByteArray &Data, qsizetype Offset, qsizetype Count) {
    // With 10 bytes of Data, Offset 8 and Count 4, this gives bytes 8 and 9 and then two zeros; an
    // Offset at or past the end gives Count zeros.
    QByteArray out(Count, '\0');
    if (Offset < Data.size()) {
        const qsizetype avail = std::min(Count, Data.size() - Offset);
        std::memcpy(out.data(), Data.constData() + Offset, size_t(avail));
    }
    return out;
}

// What makes a header unusable; empty for a good one.
QString HeaderProblem(const TCardHeader &Header) {
    if (!Header.MagicValid()) return QStringLiteral("is not a memory card");
    // The block size is SizeCode times CardSizeUnit, so a code of 0 gives no usable block.
    if (Header.SizeCode == 0) return QStringLiteral("has blocks of fewer than 512 bytes");
    if (Header.SizeCode > CardMaxSizeCode)
        return QStringLiteral("has blocks of %1 bytes; the machine can use blocks of up to %2")
            .arg(Header.SizeCode * CardSizeUnit)
            .arg(CardMaxBlockSize);
    return {};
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
        // Application types without a name show as "$" and two hex digits.
        return u'$' + Hex(AppType, 2);
    }
}

bool TCardHeader::MagicValid() const {
    return Magic == std::array<char, 4>{'K', 'M', 'C', '*'};
}

QByteArray TCardHeader::ToBytes() const {
    // Seven bytes: the four magic characters, then version, size code and flags.
    QByteArray out(Magic.data(), 4);
    out.append(char(Version));
    out.append(char(SizeCode));
    out.append(char(Flags));
    return out;
}

TCardHeader TCardHeader::FromBytes(const QByteArray &Data) {
    // A header cut short reads its missing bytes as zero, so it fails MagicValid rather than being
    // read past the data.
    const QByteArray b = SliceZeroPadded(Data, 0, Size);
    TCardHeader h;
    std::copy_n(b.constData(), 4, h.Magic.begin());
    h.Version = quint8(b[4]);
    h.SizeCode = quint8(b[5]);
    h.Flags = quint8(b[6]);
    return h;
}

QByteArray TBlockHeader::ToBytes() const {
    // Record layout: byte 0 the title length, the Latin-1 title from byte 1, the block type at 21,
    // the application at 22, a zero at 23, and DataSize little-endian at 24 and 25; unused title
    // bytes stay zero.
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
    char b[Size] = {};
    if (Offset < Data.size())
        std::memcpy(b, Data.constData() + Offset,
                    size_t(std::min<qsizetype>(Size, Data.size() - Offset)));
    TBlockHeader h;
    // A length byte above CardTitleMax is clamped, so a damaged record still yields a title.
    const int len = std::min<int>(quint8(b[0]), CardTitleMax);
    h.Title = QString::fromLatin1(b + 1, len);
    h.BlockType = quint8(b[21]);
    h.AppType = quint8(b[22]);
    h.Reserved = quint8(b[23]);
    h.DataSize = quint16(quint8(b[24]) | (quint8(b[25]) << 8));
    return h;
}

EInvalidMemcard::EInvalidMemcard(const QString &FileName, const QString &Problem)
    : std::runtime_error(QStringLiteral("Invalid Memory Card selected! \"%1\" %2.")
                             .arg(FileName, Problem)
                             .toStdString()),
      FFileName(FileName) {}

ECardFileError::ECardFileError(const QString &Action, const QString &FileName,
                               const QString &Reason)
    : std::runtime_error(QStringLiteral("Cannot %1 memory card file \"%2\": %3")
                             .arg(Action, FileName, Reason)
                             .toStdString()),
      FFileName(FileName) {}

TMemCard::TMemCard(const QString &FileName, int BlockSize)
    : FFileName(HostPath(FileName)), FNativeName(QFile::encodeName(FFileName)),
      FNativeTemporary(TemporaryNameFor(FFileName)), FBlockSize(BlockSize) {
    // Temporaries of killed processes go before this card may create its own.
    RemoveStaleTemporaries(FFileName);
    if (QFileInfo::exists(FFileName)) {
        QFile file(FFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw ECardFileError(QStringLiteral("read"), FFileName, file.errorString());
        FImage = file.readAll();
        // readAll reports a failed read only through error(), checked here.
        if (file.error() != QFileDevice::NoError)
            throw ECardFileError(QStringLiteral("read"), FFileName, file.errorString());
        // FSaved mirrors the file, so an unchanged card is never rewritten.
        FSaved = FImage;
    } else {
        // A size the header cannot describe would leave a file that is no card.
        const int code = BlockSize / CardSizeUnit;
        if (code < 1 || code > CardMaxSizeCode)
            throw EInvalidMemcard(
                FFileName, QStringLiteral("cannot be made with blocks of %1 bytes (512 to %2)")
                               .arg(BlockSize)
                               .arg(CardMaxBlockSize));
        // Format builds the image with the block size given here, and Flush creates the file at
        // once.
        Format();
        Flush(); // a new card is created at once
    }
    // CheckHeader also sets FBlockSize to the size stated by the file's header.
    if (!CheckHeader())
        throw EInvalidMemcard(FFileName, HeaderProblem(TCardHeader::FromBytes(FImage)));
    if (const qsizetype needed = RecordedLength(); FImage.size() < needed)
        throw EInvalidMemcard(FFileName,
                              QStringLiteral("is damaged: the file ends after %1 bytes, but its "
                                             "directory and blocks reach to byte %2")
                                  .arg(FImage.size())
                                  .arg(needed));
}

qsizetype TMemCard::RecordedLength() const {
    // At least the whole directory must be present.
    qsizetype end = RecordOffset(CardDirectoryRecords + 1);
    for (int i = CardFirstDataBlock; i <= CardLastDataBlock; ++i) {
        const TBlockHeader rec = TBlockHeader::FromBytes(FImage, RecordOffset(i));
        if (rec.BlockType == btFreeSpace) continue;
        // A program's bytes follow its two address bytes.
        const int bytes = rec.DataSize + (IsProgramType(rec.BlockType) ? 2 : 0);
        // Block 3 of 512-byte blocks holding a program with DataSize 100 must reach byte 3 * 512 +
        // 102 = 1638; a DataSize beyond the block counts only to the block's end.
        end = std::max(end, qsizetype(i) * FBlockSize + std::min(bytes, FBlockSize));
    }
    return end;
}

TMemCard::~TMemCard() {
    // A closed card was flushed by Close, which threw any failure to its own caller.
    if (FClosed) return;
    try {
        Flush();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

bool TMemCard::Modified() const {
    if (!FTouched) return false;
    // FTouched is only a hint: when the image shares FSaved's data or has the saved bytes again,
    // it is cleared without any write.
    if (FImage.constData() == FSaved.constData() || FImage == FSaved) FTouched = false;
    return FTouched;
}

void TMemCard::Flush() {
    if (!Modified()) return;
    const TCardChange change; // the handler would write the same temporary
    const int error = WriteFileAtomicallyRaw(FNativeName.constData(), FNativeTemporary.constData(),
                                             FImage.constData(), size_t(FImage.size()));
    // On failure FSaved and FTouched stay as they were, so the next Flush tries again; the raw
    // write leaves the file untouched and the temporary gone.
    if (error != 0)
        throw ECardFileError(QStringLiteral("write"), FFileName,
                             QString::fromLocal8Bit(std::strerror(error)));
    FSaved = FImage;
    FTouched = false;
}

void TMemCard::Close() {
    // Marked before flushing, so the destructor does not flush again even when this flush throws.
    FClosed = true;
    Flush();
}

bool TMemCard::FlushFromSignalHandler() const noexcept {
    // Compares the bytes directly, with neither FTouched nor any allocation.
    if (FImage.size() == FSaved.size() &&
        std::memcmp(FImage.constData(), FSaved.constData(), size_t(FImage.size())) == 0)
        return true;
    return WriteFileAtomicallyRaw(FNativeName.constData(), FNativeTemporary.constData(),
                                  FImage.constData(), size_t(FImage.size())) == 0;
}

void TMemCard::Format() {
    const TCardChange change;
    FTouched = true;
    // The image spans CardBlockCount blocks; data that remains keeps its bytes, and only the
    // directory is blanked.
    const qsizetype size = qsizetype(CardBlockCount) * FBlockSize;
    FImage.resize(size, '\0'); // data blocks that remain keep their bytes
    TCardHeader header;
    header.SizeCode = quint8(FBlockSize / CardSizeUnit);
    // Flags are cleared, so a formatted card is neither encrypted nor executable.
    FFlags = 0;
    // Makes sure every directory record lies inside the image before it is written.
    EnsureImageSize(RecordOffset(CardDirectoryRecords + 1));
    const QByteArray head = header.ToBytes();
    std::memcpy(FImage.data(), head.constData(), size_t(head.size()));
    const QByteArray blank = TBlockHeader::Blank().ToBytes();
    for (int i = 1; i <= CardDirectoryRecords; ++i)
        std::memcpy(FImage.data() + RecordOffset(i), blank.constData(), size_t(blank.size()));
}

bool TMemCard::CheckHeader() {
    const TCardHeader header = TCardHeader::FromBytes(FImage);
    // Set before the check, so FBlockSize follows the file even when the header is rejected.
    FBlockSize = header.SizeCode * CardSizeUnit;
    FFlags = header.Flags;
    // Block 0 must hold the directory, and a block must fit 16 bits.
    if (!HeaderProblem(header).isEmpty()) return false;
    if (FFlags & cfEncrypted) Diagnostic("Encrypted Card detected.");
    if (FFlags & cfExecutable) Diagnostic("Executable Card detected.");
    return true;
}

QByteArray TMemCard::ReadBlock(int Index) const {
    if (Index < 0 || Index >= CardBlockCount)
        throw ECardBlockError("Block " + std::to_string(Index) + " does not exist.");
    // Block 0, the directory included, can be read too; a block past the file's end reads as
    // zeros.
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
    const TCardChange change;
    FTouched = true;
    const qsizetype offset = qsizetype(Index) * FBlockSize;
    EnsureImageSize(offset + FBlockSize);
    // Only the first FBlockSize bytes of Data are copied; anything longer is ignored.
    std::memcpy(FImage.data() + offset, Data.constData(), size_t(FBlockSize));
}

void TMemCard::ReadBlockHeader(int Index, TBlockHeader &Rec) const {
    // For a number out of range, 0 included, Rec is left as it was.
    if (Index < CardFirstDataBlock || Index > CardLastDataBlock) return;
    Rec = TBlockHeader::FromBytes(FImage, RecordOffset(Index));
}

void TMemCard::WriteBlockHeader(int Index, const TBlockHeader &Rec) {
    if (Index < CardFirstDataBlock || Index > CardLastDataBlock) return;
    const QByteArray bytes = Rec.ToBytes();
    const TCardChange change;
    FTouched = true;
    EnsureImageSize(RecordOffset(Index) + bytes.size());
    std::memcpy(FImage.data() + RecordOffset(Index), bytes.constData(), size_t(bytes.size()));
}

void TMemCard::WriteBlockAndHeader(int Index, const QByteArray &Data, const TBlockHeader &Rec) {
    // Checked before either write, so a rejected block changes neither its data nor its record.
    CheckWritable(Index, Data);
    WriteBlock(Index, Data);
    WriteBlockHeader(Index, Rec);
}

void TMemCard::ClearBlockHeader(int Index) {
    // The block's data stays; only its record becomes blank.
    WriteBlockHeader(Index, TBlockHeader::Blank());
}

int TMemCard::FindBlockType(quint8 BlockType, TBlockHeader &Rec) const {
    for (int i = 1; i <= CardDirectoryRecords; ++i) {
        Rec = TBlockHeader::FromBytes(FImage, RecordOffset(i));
        // Every directory record is searched, but a match past the data blocks reports 0; Rec
        // keeps the matching record either way.
        if (Rec.BlockType == BlockType) return i <= CardLastDataBlock ? i : 0;
    }
    return 0;
}

int TMemCard::FindFreeBlock() const {
    TBlockHeader rec;
    const int found = FindBlockType(btFreeSpace, rec);
    // Rec holds the matching record, and a free one that carries an application type is not
    // offered.
    return rec.AppType != 0 ? 0 : found;
}

QStringList TMemCard::GetBlockList() const {
    QStringList list;
    list.reserve(CardLastDataBlock);
    for (int i = CardFirstDataBlock; i <= CardLastDataBlock; ++i)
        list.append(TBlockHeader::FromBytes(FImage, RecordOffset(i)).Title);
    return list;
}

void TMemCard::EnsureImageSize(qsizetype Size) {
    // Growth pads with zeros; the image never shrinks here.
    if (FImage.size() < Size) FImage.resize(Size, '\0');
}

qsizetype TMemCard::RecordOffset(int Index) {
    // Record 1 starts right after the card header, and each next one TBlockHeader::Size bytes
    // later.
    return TCardHeader::Size + qsizetype(TBlockHeader::Size) * (Index - 1);
}
