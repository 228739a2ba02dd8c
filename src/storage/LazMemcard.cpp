/*
 * Wraps one TMemCard with a selected block and a delayed write. Every changing method ends in
 * Changed. Changed writes at once when the last write is FlushDelay ms old, and otherwise arms a
 * single-shot timer for the rest of the delay; the timer turns its failures into WriteFailed.
 * SetActive, Open and Adopt switch cards under a TCardChange, so a signal handler never sees the
 * switch half done.
 */
#include "LazMemcard.h"

#include "CardSignals.h"

#include <cstdio>
#include <exception>
#include <string>

TLazMemcard::TLazMemcard(QObject *parent) : QObject(parent) {
    FFlushTimer.setSingleShot(true);
    // An exception must not leave a Qt slot, so a failed timed write becomes a signal and the
    // change stays in memory for the next write.
    connect(&FFlushTimer, &QTimer::timeout, this, [this] {
        try {
            WriteNow();
        } catch (const std::exception &e) {
            emit WriteFailed(QString::fromLocal8Bit(e.what()));
        }
    });
}

TLazMemcard::~TLazMemcard() {
    try {
        SetActive(false);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void TLazMemcard::SetActive(bool Value) {
    if (Value) {
        if (FActive) return;
        Adopt(std::make_unique<TMemCard>(FFilename, FBlocksize));
        return;
    }
    if (!FActive) return;
    // Stopped first so a pending timeout cannot write through the card being released.
    FFlushTimer.stop();
    const TCardChange change; // a signal waits until the card is written
    FActive = false;
    // Moving the card out before Close leaves the component inactive and owning nothing even when
    // Close throws; the local pointer still frees the card.
    const std::unique_ptr<TMemCard> card = std::move(FCard);
    Block = QByteArray();
    FLastWrite.invalidate();
    card->Close(); // may throw; the card is freed either way
}

void TLazMemcard::Open(std::unique_ptr<TMemCard> Card) {
    SetActive(false);
    FFilename = Card->FileName();
    Adopt(std::move(Card));
}

void TLazMemcard::Adopt(std::unique_ptr<TMemCard> Card) {
    const TCardChange change;
    // The card's own block size replaces the one given for creating it; BlockList is read once
    // here and kept current by RefreshTitle.
    FBlocksize = quint16(Card->BlockSize());
    FBlockList = Card->GetBlockList();
    FCard = std::move(Card);
    FActive = true;
}

void TLazMemcard::Flush() {
    if (FActive) WriteNow();
}

bool TLazMemcard::FlushFromSignalHandler() const noexcept {
    // An inactive component has nothing to write, which counts as success.
    return !FActive || FCard->FlushFromSignalHandler();
}

void TLazMemcard::WriteNow() {
    FFlushTimer.stop();
    // Also when nothing changed or the write fails: the next look is due
    // after the delay, not at the next change.
    FLastWrite.start();
    FCard->Flush();
}

void TLazMemcard::Changed() {
    if (FLastWrite.isValid() && !FLastWrite.hasExpired(FlushDelay)) {
        // If the last write was 120 ms ago, the timer is set to 180 ms. A timer already running is
        // left alone, so a burst of changes ends in one write. Without an event loop the timer
        // never fires, and the next change after the delay writes instead.
        if (!FFlushTimer.isActive()) FFlushTimer.start(int(FlushDelay - FLastWrite.elapsed()));
        return;
    }
    WriteNow();
}

void TLazMemcard::SetBlockID(quint8 Value) {
    if (!FActive || Value > CardLastDataBlock) return;
    FCard->ReadBlockHeader(Value, Header); // keeps Header for block 0
    Block = FCard->ReadBlock(Value);
    FBlockID = Value;
}

int TLazMemcard::IndexOfTitle(const QString &Title) const {
    for (qsizetype i = 0; i < FBlockList.size(); ++i)
        if (FBlockList.at(i).compare(Title, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void TLazMemcard::SaveBlock() {
    if (!FActive) return;
    // An empty Block means no block was selected since activation.
    if (Block.isEmpty()) throw ECardBlockError("No memory card block is selected.");
    FCard->WriteBlockAndHeader(FBlockID, Block, Header);
    RefreshTitle(FBlockID);
    Changed();
}

void TLazMemcard::SaveBlocks(const QList<TBlockWrite> &Writes, const QList<int> &Cleared) {
    if (!FActive) return;
    for (const TBlockWrite &w : Writes)
        if (w.Index < CardFirstDataBlock || w.Index > CardLastDataBlock ||
            w.Data.size() < FCard->BlockSize())
            throw ECardBlockError("Cannot write block " + std::to_string(w.Index) + ".");
    {
        const TCardChange change; // a signal handler never sees half of it
        for (const TBlockWrite &w : Writes) {
            FCard->WriteBlockAndHeader(w.Index, w.Data, w.Header);
            RefreshTitle(w.Index);
        }
        for (int index : Cleared) {
            FCard->ClearBlockHeader(index);
            RefreshTitle(index);
        }
    }
    // A written or cleared block may be the selected one, so Block and Header are read again.
    if (FBlockID != 0) SetBlockID(FBlockID);
    Changed();
}

void TLazMemcard::Format() {
    if (!FActive) return;
    FCard->Format();
    // Mirrors the blank directory without reading titles back from the card.
    FBlockList = QStringList(CardLastDataBlock, TBlockHeader::Blank().Title);
    Changed();
}

int TLazMemcard::FindFreeBlock() const {
    return FActive ? FCard->FindFreeBlock() : 0;
}

int TLazMemcard::FindBlock(quint8 BlockType) {
    return FActive ? FCard->FindBlockType(BlockType, Header) : 0;
}

void TLazMemcard::DeleteBlock(int ID) {
    if (!FActive) return;
    FCard->ClearBlockHeader(ID);
    RefreshTitle(ID);
    Changed();
}

void TLazMemcard::RefreshTitle(int Index) {
    if (Index < CardFirstDataBlock || Index > CardLastDataBlock) return;
    TBlockHeader rec;
    FCard->ReadBlockHeader(Index, rec); // the title as stored: cut, Latin-1
    // Item Index - 1 holds block Index.
    FBlockList[Index - 1] = rec.Title;
}
