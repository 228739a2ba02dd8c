// Memory card files: 16 fixed-size blocks, block 0 holding the card header and
// the directory. TMemCard keeps the whole file in memory; the image is the
// truth, and it reaches the file (atomically, only when it changed) on
// Flush(), Close() or destruction.
#pragma once

#include "MachineContract.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <stdexcept>
#include <string>

// Block and application type codes: see MachineContract.h.

// Card header flag bits.
inline constexpr quint8 cfEncrypted = 0x01;
inline constexpr quint8 cfExecutable = 0x02;

inline constexpr int CardBlockCount = 16; // block 0 (directory) + data blocks 1..15
inline constexpr int CardFirstDataBlock = 1;
inline constexpr int CardLastDataBlock = 15;
inline constexpr int CardDirectoryRecords = 16; // record 16 is written blank, never used
inline constexpr int CardSizeUnit = 512;        // SizeCode unit
// Larger blocks could not be held by a 16-bit block size or data size.
inline constexpr int CardMaxSizeCode = 127;
inline constexpr int CardMaxBlockSize = CardMaxSizeCode * CardSizeUnit;
inline constexpr int CardTitleMax = 20;

// "Free Space", "Bootable 6502", ...; "Unknown" for codes without a name.
QString BlockTypeName(quint8 BlockType);
// "Vantrel", "CFFA1 Device", ...; "$" and two upper-case hex digits otherwise.
QString AppTypeName(quint8 AppType);

// The 7-byte card header at file offset 0.
struct TCardHeader {
    static constexpr int Size = 7;

    std::array<char, 4> Magic{'K', 'M', 'C', '*'};
    quint8 Version = 1;
    quint8 SizeCode = 0; // block size / 512
    quint8 Flags = 0;

    bool MagicValid() const;
    QByteArray ToBytes() const;
    // Reads Size bytes from Data; missing bytes count as zero.
    static TCardHeader FromBytes(const QByteArray &Data);
};

// One 26-byte directory record. Title is stored as Latin-1, at most 20 bytes:
// longer titles are cut when the record is written.
struct TBlockHeader {
    static constexpr int Size = 26;

    QString Title = QStringLiteral("NONAME");
    quint8 BlockType = btFreeSpace;
    quint8 AppType = 0;
    quint8 Reserved = 0; // written as 0 whatever it holds
    quint16 DataSize = 0;

    static TBlockHeader Blank() { return {}; }
    QByteArray ToBytes() const;
    // Reads Size bytes from Data at Offset; missing bytes count as zero.
    static TBlockHeader FromBytes(const QByteArray &Data, qsizetype Offset = 0);

    bool operator==(const TBlockHeader &) const = default;
};

// The file is not a memory card the machine can use (wrong magic, blocks
// below 512 bytes or above CardMaxBlockSize, or a file shorter than its
// directory and the data its records count). The message is "Invalid Memory
// Card selected!" followed by the file name and what is wrong with it.
class EInvalidMemcard : public std::runtime_error {
public:
    EInvalidMemcard(const QString &FileName, const QString &Problem);
    const QString &FileName() const { return FFileName; }

private:
    QString FFileName;
};

// The card file could not be read or written; the message names the file.
class ECardFileError : public std::runtime_error {
public:
    ECardFileError(const QString &Action, const QString &FileName, const QString &Reason);
    const QString &FileName() const { return FFileName; }

private:
    QString FFileName;
};

// A block write that would damage the card: block 0 (the directory), a number
// past block 15, or fewer bytes than a block holds.
class ECardBlockError : public std::runtime_error {
public:
    explicit ECardBlockError(const std::string &Message) : std::runtime_error(Message) {}
};

class TMemCard {
public:
    // Opens FileName, creating a fresh card of BlockSize bytes a block when
    // the file does not exist (BlockSize must then be 512 .. CardMaxBlockSize
    // + 511; it is rounded down to a multiple of 512 by the header). An
    // existing card brings its own block size. Temporaries of killed writes
    // beside the file are removed.
    // Throws EInvalidMemcard for a file that is not a card and ECardFileError
    // when the file cannot be read or created; the file is left as it was.
    TMemCard(const QString &FileName, int BlockSize);
    // Writes the image back when it changed, unless Close() ran; failures go
    // to stderr.
    ~TMemCard();

    TMemCard(const TMemCard &) = delete;
    TMemCard &operator=(const TMemCard &) = delete;

    // True when the image differs from the file as last read or written.
    bool Modified() const;
    // Writes the image to the file (atomically, synced) when it changed.
    // Throws ECardFileError; the old file is then intact and the image
    // still counts as changed.
    void Flush();
    // Flush(), then marks the card closed so that destruction does not write.
    void Close();
    // For a signal handler: Flush() with system calls only. False when the
    // write failed. Only while no TCardChange is under way is the image whole.
    bool FlushFromSignalHandler() const noexcept;

    // Fresh header and directory at the current block size, image cut or
    // zero-extended to 16 blocks, data blocks kept. Like every change, it
    // reaches the file with Flush().
    void Format();
    // Takes BlockSize and Flags from the image's header; true for a card
    // whose block size the machine can use. The diagnostic lines for the
    // flags are printed only then.
    bool CheckHeader();

    // BlockSize bytes of block Index (0..15); bytes past the end of a short
    // image read as zero.
    QByteArray ReadBlock(int Index) const;
    // Replaces data block Index (1..15) with the first BlockSize bytes of Data.
    // Throws ECardBlockError for block 0, an index past 15 or short Data.
    void WriteBlock(int Index, const QByteArray &Data);
    // Directory record Index; indexes outside 1..15 do nothing.
    void ReadBlockHeader(int Index, TBlockHeader &Rec) const;
    void WriteBlockHeader(int Index, const TBlockHeader &Rec);
    // Both or neither: the block is checked before anything is written.
    void WriteBlockAndHeader(int Index, const QByteArray &Data, const TBlockHeader &Rec);
    void ClearBlockHeader(int Index);

    // First data block (1..15) whose record has BlockType, else 0. Rec gets the
    // last record examined (up to record 16).
    int FindBlockType(quint8 BlockType, TBlockHeader &Rec) const;
    // First free block, or 0. Stops at the first record of type 0: when that
    // one carries an AppType, there is no free block.
    int FindFreeBlock() const;
    // The 15 titles of blocks 1..15 (item i - 1 for block i).
    QStringList GetBlockList() const;

    const QString &FileName() const { return FFileName; }
    int BlockSize() const { return FBlockSize; }
    quint8 Flags() const { return FFlags; }
    const QByteArray &Image() const { return FImage; }

private:
    void CheckWritable(int Index, const QByteArray &Data) const;
    // Where the directory and the data of the blocks in use end.
    qsizetype RecordedLength() const;
    void EnsureImageSize(qsizetype Size);
    static qsizetype RecordOffset(int Index);

    QByteArray FImage;
    QByteArray FSaved;             // the file's bytes as last read or written
    mutable bool FTouched = false; // changed since FSaved, maybe back to it
    QString FFileName;
    QByteArray FNativeName; // for the signal handler: no conversion there
    QByteArray FNativeTemporary;
    int FBlockSize = 0;
    quint8 FFlags = 0;
    bool FClosed = false;
};
