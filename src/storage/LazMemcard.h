// The card component every window uses: one open card, one selected block.
//
// Usage: set Filename (and Blocksize for a card that may have to be created),
// SetActive(true), select a block with SetBlockID(n), change Block and Header
// in place, SaveBlock(), and finally SetActive(false), which writes the card.
//
// The card in memory is the truth. A change reaches the file at once when
// the last write is FlushDelay ms old, else when that time is up (by a timer,
// or at the next change when no event loop runs), and always on Flush(),
// deactivation and destruction. A card is written only when it changed.
#pragma once

#include "MemCard.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class TLazMemcard : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Filename READ Filename WRITE SetFilename)
    Q_PROPERTY(quint16 Blocksize READ Blocksize WRITE SetBlocksize)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(quint8 BlockID READ BlockID WRITE SetBlockID)
    Q_PROPERTY(QStringList BlockList READ BlockList)

public:
    static constexpr int FlushDelay = 300; // ms between two writes of the file

    explicit TLazMemcard(QObject *parent = nullptr);
    // Writes an open card back when it changed; a failure goes to stderr.
    ~TLazMemcard() override;

    QString Filename() const { return FFilename; }
    void SetFilename(const QString &Value) { FFilename = Value; }
    // Size for a new card; replaced by the card's own (low 16 bits) on opening.
    quint16 Blocksize() const { return FBlocksize; }
    void SetBlocksize(quint16 Value) { FBlocksize = Value; }

    bool Active() const { return FActive; }
    // true: opens Filename (no effect while already active); throws
    // EInvalidMemcard or ECardFileError and stays inactive.
    // false: writes the card to its file when it changed and frees Block;
    // ends inactive even when the write fails, and then throws ECardFileError
    // (old file intact).
    void SetActive(bool Value);
    // Closes the open card as SetActive(false) does and takes Card, opened by
    // the caller, in its place: Filename, Blocksize and BlockList follow it.
    void Open(std::unique_ptr<TMemCard> Card);

    // Writes unwritten changes now. Throws ECardFileError (the change stays
    // unwritten and is tried again by the next flush).
    void Flush();
    // True while the open card has changes that are not in its file.
    bool Modified() const { return FActive && FCard->Modified(); }
    // Flush() with system calls only, for a signal handler; see CardSignals.h.
    bool FlushFromSignalHandler() const noexcept;

    quint8 BlockID() const { return FBlockID; }
    // Selects block n (0..15): Block gets its bytes, Header its directory
    // record (n = 1..15; Header is kept for 0). Ignored while inactive and for
    // numbers past 15.
    void SetBlockID(quint8 Value);

    // Titles of blocks 1..15: item i - 1 is block i.
    const QStringList &BlockList() const { return FBlockList; }
    // Case-insensitive title lookup, first match wins; -1 when absent.
    // The block number is the index + 1.
    int IndexOfTitle(const QString &Title) const;

    // Writes Block (its first BlockSize bytes) and Header to the selected block
    // and rebuilds BlockList. Throws ECardBlockError when block 0 is selected
    // (the directory is never overwritten) or no block has been selected.
    void SaveBlock();
    // One block of a change made as a whole.
    struct TBlockWrite {
        int Index = 0;
        QByteArray Data; // its first BlockSize bytes are written
        TBlockHeader Header;
    };
    // Writes the blocks and blanks the records of Cleared as one change, which
    // reaches the file whole. Throws ECardBlockError, before anything is
    // written, for block 0, a number past 15 or short data.
    void SaveBlocks(const QList<TBlockWrite> &Writes, const QList<int> &Cleared);
    // Fresh directory; rebuilds BlockList.
    void Format();
    // 0..15, 0 meaning none.
    int FindFreeBlock() const;
    // First block of BlockType, 0 when none; Header gets the record last
    // examined. Select the block with SetBlockID before using Block.
    int FindBlock(quint8 BlockType);
    // Blanks the directory record of block ID (data kept); rebuilds BlockList.
    void DeleteBlock(int ID);

    // Data of the selected block; empty until a block is selected and again
    // after deactivation. Change bytes in place, then SaveBlock().
    QByteArray Block;
    // Directory record of the selected block.
    TBlockHeader Header;

signals:
    // A timed write failed; the change stays in memory and is tried again.
    void WriteFailed(const QString &Message);

private:
    void Adopt(std::unique_ptr<TMemCard> Card);
    // BlockList follows a change of directory record Index.
    void RefreshTitle(int Index);
    // After every change of the card: writes now or schedules the write.
    void Changed();
    void WriteNow();

    std::unique_ptr<TMemCard> FCard;
    QTimer FFlushTimer;
    QElapsedTimer FLastWrite;
    QString FFilename;
    quint16 FBlocksize = 0;
    quint8 FBlockID = 0;
    QStringList FBlockList;
    bool FActive = false;
};
