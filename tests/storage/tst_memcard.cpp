/*
 * Tests TMemCard, a memory-card image held in memory and saved back to its file, using Qt Test.
 * Each test gets a fresh temporary folder, writes or creates a card file, opens it, and checks
 * both the in-memory image and the bytes on disk. The layout these tests expect is seven header
 * bytes (five magic bytes, a size code, a flags byte), then sixteen 26-byte directory records in
 * block 0. Block n starts at n times the block size, and its record is at byte 7 + 26 * (n - 1).
 * Later tests cover when the image reaches disk and which errors reject bad, unreadable or
 * unwritable files.
 */
#include "CardTestUtil.h"
#include "MemCard.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using namespace cardtest;

// Each private slot is a Qt Test case, and each slot ending in _data supplies the rows for the
// slot of the same name.
class TstMemCard : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test so that every case starts in an empty folder; that empty folder is
    // what the DirEntries checks rely on.
    void init();

    void newCardLayout_data();
    void newCardLayout();
    void existingCardKeepsItsBlockSize();
    void flagsOnlyPrintDiagnostics_data();
    void flagsOnlyPrintDiagnostics();

    void blockAndRecordLayout();
    void titleStoredAsLatin1CutTo20_data();
    void titleStoredAsLatin1CutTo20();
    void directoryIgnoresIndexesOutside1To15();
    void blockWritesThatWouldDamageTheCardAreRefused_data();
    void blockWritesThatWouldDamageTheCardAreRefused();

    void findBlockTypeReadsUpTo16Records();
    void findFreeBlockStopsAtFirstTypeZero_data();
    void findFreeBlockStopsAtFirstTypeZero();
    void blockListHolds15Titles();
    void displayNames_data();
    void displayNames();

    void formatRewritesDirectoryAndKeepsData();
    void imageReachesFileOnCloseOrDestruction();
    void unchangedCardIsNeverWritten();
    void staleTemporariesAreRemovedOnOpen();

    void notACardIsRefusedAndLeftAlone_data();
    void notACardIsRefusedAndLeftAlone();
    void shortFileReadsZerosAndIsNotPadded();
    void creatingInMissingFolderFailsCleanly();
    void unreadableFileFails_data();
    void unreadableFileFails();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();

private:
    // Puts a bare file name, or a relative path, inside the current test's temporary folder.
    QString Path(const QString &Name) const { return FDir->filePath(Name); }
    // Held by pointer so that init can replace it; the replaced QTemporaryDir deletes its folder
    // along with everything the previous test left there.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstMemCard::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

// File size is 16 times the requested block size, and the size code is the block size divided by
// 512, rounded down.
void TstMemCard::newCardLayout_data() {
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("sizeCode");
    QTest::addColumn<int>("blockSize");
    QTest::newRow("1024") << 1024 << 16384 << 2 << 1024;
    QTest::newRow("4096") << 4096 << 65536 << 8 << 4096;
    // Not a multiple of 512: the image is made with 1000, the header says 512.
    QTest::newRow("1000 rounds down") << 1000 << 16000 << 1 << 512;
}

void TstMemCard::newCardLayout() {
    QFETCH(int, requested);
    QFETCH(int, fileSize);
    QFETCH(int, sizeCode);
    QFETCH(int, blockSize);
    const QString file = Path("new.kmc");
    {
        TMemCard card(file, requested);
        QCOMPARE(card.BlockSize(), blockSize);
        QCOMPARE(card.Flags(), quint8(0));
        // Format already wrote the file.
        QCOMPARE(ReadAll(file).size(), qsizetype(fileSize));
    }
    const QByteArray bytes = ReadAll(file);
    QCOMPARE(bytes.size(), qsizetype(fileSize));
    // Five magic bytes, then the size code, then a flags byte of zero.
    QCOMPARE(bytes.left(7), QByteArray("KMC*\x01", 5) + char(sizeCode) + '\0');
    for (int i = 0; i < 16; ++i)
        QCOMPARE(bytes.mid(7 + 26 * i, 26), BlankRecord());
    // 7 header bytes plus 16 records of 26 bytes end at byte 423; everything after that must be
    // zero.
    QCOMPARE(bytes.mid(423), QByteArray(fileSize - 423, '\0'));
}

// When the file already exists, the block size in its header wins over the requested one: 4096
// stays 4096, and the file stays 16 × 4096 = 65536 bytes.
void TstMemCard::existingCardKeepsItsBlockSize() {
    const QString file = Path("big.kmc");
    { TMemCard card(file, 4096); }
    {
        TMemCard card(file, 1024);
        QCOMPARE(card.BlockSize(), 4096);
        QCOMPARE(card.ReadBlock(15).size(), qsizetype(4096));
    }
    QCOMPARE(ReadAll(file).size(), qsizetype(65536));
}

void TstMemCard::flagsOnlyPrintDiagnostics_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("none") << 0 << QByteArray();
    QTest::newRow("encrypted") << 1 << QByteArray("Encrypted Card detected.\n");
    QTest::newRow("executable") << 2 << QByteArray("Executable Card detected.\n");
    QTest::newRow("both") << 3
                          << QByteArray("Encrypted Card detected.\nExecutable Card detected.\n");
}

// Flag bit 1 prints the encrypted line and bit 2 the executable line, in that order. Otherwise the
// card opens as usual, with size code 2 giving 1024-byte blocks despite the 512 requested.
void TstMemCard::flagsOnlyPrintDiagnostics() {
    QFETCH(int, flags);
    QFETCH(QByteArray, output);
    const QString file = Path("flags.kmc");
    QVERIFY(WriteAll(file, HandMadeCard(2, quint8(flags), 16384)));
    OutputCapture out(STDOUT_FILENO);
    TMemCard card(file, 512);
    QCOMPARE(out.Text(), output);
    QCOMPARE(card.Flags(), quint8(flags));
    QCOMPARE(card.BlockSize(), 1024);
    QCOMPARE(card.GetBlockList(), Repeat("NONAME", 15));
}

void TstMemCard::blockAndRecordLayout() {
    const QString file = Path("layout.kmc");
    // A 1500-byte pattern longer than one block, so that only the first 1024 bytes may land and no
    // byte may spill into block 6.
    QByteArray data(1500, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + 3);
    TBlockHeader rec;
    rec.Title = "HELLO";
    rec.BlockType = btBootable;
    rec.AppType = atVantrel;
    rec.Reserved = 0x5A; // never written
    rec.DataSize = 0x1234;
    {
        TMemCard card(file, 1024);
        card.WriteBlockAndHeader(5, data, rec);
        // Neighbouring blocks 4 and 6 stay zero, which shows the write is bounded on both sides.
        QCOMPARE(card.ReadBlock(5), data.left(1024));
        QCOMPARE(card.ReadBlock(4), QByteArray(1024, '\0'));
        QCOMPARE(card.ReadBlock(6), QByteArray(1024, '\0'));
    }
    const QByteArray bytes = ReadAll(file);
    QCOMPARE(bytes.size(), qsizetype(16384));
    QCOMPARE(bytes.mid(5 * 1024, 1024), data.left(1024));
    // Block 5's record is record index 4. Its bytes hold the title, block type 26, app type 66 and
    // data size 0x1234, and Reserved is not among them.
    QCOMPARE(bytes.mid(7 + 26 * 4, 26), Record("HELLO", 26, 66, 0x1234));
    QCOMPARE(bytes.mid(7 + 26 * 5, 26), BlankRecord());

    TMemCard again(file, 1024);
    TBlockHeader back;
    again.ReadBlockHeader(5, back);
    QCOMPARE(back.Title, QString("HELLO"));
    QCOMPARE(back.BlockType, btBootable);
    QCOMPARE(back.AppType, atVantrel);
    // Reserved is not stored, so 0x5A comes back as 0.
    QCOMPARE(back.Reserved, quint8(0));
    QCOMPARE(back.DataSize, quint16(0x1234));
}

void TstMemCard::titleStoredAsLatin1CutTo20_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("short") << "GAME" << QByteArray("GAME");
    QTest::newRow("exactly 20") << "ABCDEFGHIJKLMNOPQRST" << QByteArray("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("25 cut to 20") << "ABCDEFGHIJKLMNOPQRSTUVWXY"
                                  << QByteArray("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("latin-1") << QString::fromUtf8("\xC3\x84rger") << QByteArray("\xC4rger");
    QTest::newRow("empty") << QString() << QByteArray();
}

// Titles are kept as Latin-1 and cut to 20 bytes. A non-ASCII character becomes its single Latin-1
// byte, and an empty title gives an empty name in the block list.
void TstMemCard::titleStoredAsLatin1CutTo20() {
    QFETCH(QString, title);
    QFETCH(QByteArray, stored);
    const QString file = Path("title.kmc");
    TBlockHeader rec;
    rec.Title = title;
    {
        TMemCard card(file, 512);
        card.WriteBlockHeader(2, rec);
        QCOMPARE(card.GetBlockList().at(1), QString::fromLatin1(stored));
    }
    const QByteArray bytes = ReadAll(file);
    // Block 2's record starts at 7 + 26 = 33.
    QCOMPARE(bytes.mid(7 + 26, 26), Record(stored, 0, 0, 0));
}

// Only blocks 1 to 15 have records, so record 16 and the header are out of reach. Each call with
// any other index must change nothing: writes and clears leave the image intact, and a read leaves
// its output untouched.
void TstMemCard::directoryIgnoresIndexesOutside1To15() {
    TMemCard card(Path("range.kmc"), 512);
    const QByteArray before = card.Image();
    TBlockHeader rec;
    rec.Title = "X";
    rec.BlockType = btBasic;
    for (int index : {-1, 0, 16, 17, 255}) {
        card.WriteBlockHeader(index, rec);
        card.ClearBlockHeader(index);
        TBlockHeader out = rec;
        card.ReadBlockHeader(index, out);
        QCOMPARE(out, rec);
    }
    QCOMPARE(card.Image(), before);
}

void TstMemCard::blockWritesThatWouldDamageTheCardAreRefused_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("length");
    QTest::newRow("block 0") << 0 << 512;
    QTest::newRow("block 16") << 16 << 512;
    QTest::newRow("negative") << -1 << 512;
    QTest::newRow("short data") << 3 << 511;
}

// Block 0 holds the directory, block 16 does not exist, and data shorter than a block would leave
// part of the block undefined. Both write calls must throw ECardBlockError and leave every byte of
// the image as it was, including the directory.
void TstMemCard::blockWritesThatWouldDamageTheCardAreRefused() {
    QFETCH(int, index);
    QFETCH(int, length);
    TMemCard card(Path("refuse.kmc"), 512);
    const QByteArray before = card.Image();
    TBlockHeader rec;
    rec.Title = "BAD";
    rec.BlockType = btBootable;
    const QByteArray data(length, '\xEE');
    QVERIFY_THROWS_EXCEPTION(ECardBlockError, card.WriteBlock(index, data));
    QVERIFY_THROWS_EXCEPTION(ECardBlockError, card.WriteBlockAndHeader(index, data, rec));
    QCOMPARE(card.Image(), before);
}

// Records are placed by hand: block 7 is record index 6, block 9 is index 8, and index 15 is the
// sixteenth record, which belongs to no block.
void TstMemCard::findBlockTypeReadsUpTo16Records() {
    const QString file = Path("find.kmc");
    QByteArray bytes = HandMadeCard(1, 0, 8192);
    bytes.replace(7 + 26 * 6, 26, Record("SCEN", btScenario, atVantrel, 10));  // block 7
    bytes.replace(7 + 26 * 8, 26, Record("SCEN2", btScenario, atVantrel, 11)); // block 9
    bytes.replace(7 + 26 * 15, 26, Record("LAST", btBasic, atCFFA1, 12));      // record 16
    QVERIFY(WriteAll(file, bytes));

    TMemCard card(file, 512);
    TBlockHeader rec;
    // The first matching record wins, so block 9's SCEN2 is never reached.
    QCOMPARE(card.FindBlockType(btScenario, rec), 7);
    QCOMPARE(rec.Title, QString("SCEN"));
    QCOMPARE(rec.DataSize, quint16(10));

    // A match only in record 16 is no block, but the record was read.
    QCOMPARE(card.FindBlockType(btBasic, rec), 0);
    QCOMPARE(rec.Title, QString("LAST"));
    QCOMPARE(rec.BlockType, btBasic);

    // With no match, rec still holds record 16, the last one the search examined.
    QCOMPARE(card.FindBlockType(btBootable, rec), 0);
    QCOMPARE(rec.Title, QString("LAST"));
}

void TstMemCard::findFreeBlockStopsAtFirstTypeZero_data() {
    QTest::addColumn<QList<int>>("types"); // block type per block 1.., then blanks
    QTest::addColumn<QList<int>>("apps");
    QTest::addColumn<int>("expected");
    QTest::newRow("new card") << QList<int>{} << QList<int>{} << 1;
    // Types 26 and 250 fill blocks 1 and 2, so the first blank record is block 3.
    QTest::newRow("after two used") << QList<int>{26, 250} << QList<int>{66, 207} << 3;
    // The search stops at the first record whose block type is zero. It returns that block only if
    // the record's app type is also zero, and otherwise returns 0 without looking further.
    QTest::newRow("first free carries app type") << QList<int>{0} << QList<int>{66} << 0;
    QTest::newRow("used then free with app type") << QList<int>{26, 0} << QList<int>{101, 81} << 0;
    // No record has block type zero, so no block is free.
    QTest::newRow("all 15 used") << QList<int>(15, 26) << QList<int>(15, 66) << 0;
}

void TstMemCard::findFreeBlockStopsAtFirstTypeZero() {
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, apps);
    QFETCH(int, expected);
    TMemCard card(Path("free.kmc"), 512);
    for (int i = 0; i < types.size(); ++i) {
        TBlockHeader rec;
        rec.Title = QString("B%1").arg(i + 1);
        rec.BlockType = quint8(types[i]);
        rec.AppType = quint8(apps[i]);
        card.WriteBlockHeader(i + 1, rec);
    }
    QCOMPARE(card.FindFreeBlock(), expected);
}

// GetBlockList returns one title per block, 1 to 15, so the title of block n sits at list index n
// - 1. Blank records read as NONAME.
void TstMemCard::blockListHolds15Titles() {
    TMemCard card(Path("list.kmc"), 1024);
    QCOMPARE(card.GetBlockList(), Repeat("NONAME", 15));
    TBlockHeader rec;
    rec.Title = "first";
    card.WriteBlockHeader(1, rec);
    rec.Title = "last";
    card.WriteBlockHeader(15, rec);
    QStringList expected = Repeat("NONAME", 15);
    expected[0] = "first";
    expected[14] = "last";
    QCOMPARE(card.GetBlockList(), expected);
}

void TstMemCard::displayNames_data() {
    QTest::addColumn<bool>("isBlockType");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("bt 0") << true << 0 << "Free Space";
    // Block types without a name read as Unknown.
    QTest::newRow("bt 7") << true << 7 << "Unknown";
    QTest::newRow("bt 8") << true << 8 << "AnsiString";
    QTest::newRow("bt 26") << true << 26 << "Bootable 6502";
    QTest::newRow("bt 27") << true << 27 << "6502 Program";
    QTest::newRow("bt 28") << true << 28 << "6502 Scenario";
    QTest::newRow("bt 250") << true << 250 << "CFFA1 File";
    QTest::newRow("bt 255") << true << 255 << "Unknown";
    QTest::newRow("at 66") << false << 66 << "Vantrel";
    QTest::newRow("at 81") << false << 81 << "Cardwright";
    QTest::newRow("at 101") << false << 101 << "Vantrel Compiler";
    QTest::newRow("at 207") << false << 207 << "CFFA1 Device";
    // App types without a name are shown as "$" and two upper-case hex digits: 200 becomes $C8 and
    // 10 becomes $0A.
    QTest::newRow("at 200") << false << 200 << "$C8";
    QTest::newRow("at 0") << false << 0 << "$00";
    QTest::newRow("at 10") << false << 10 << "$0A";
}

void TstMemCard::displayNames() {
    QFETCH(bool, isBlockType);
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(isBlockType ? BlockTypeName(quint8(code)) : AppTypeName(quint8(code)), name);
}

// The file holds 18 blocks of 512 bytes (9216 bytes), and its header carries flag 2. The card is
// opened with a request for 4096 that the header overrides.
void TstMemCard::formatRewritesDirectoryAndKeepsData() {
    const QString file = Path("format.kmc");
    // Longer than 16 blocks, with data in block 2 and a flagged header.
    QByteArray bytes = HandMadeCard(1, 2, 512 * 18);
    bytes.replace(7 + 26, 26, Record("DATA", btBasic, atCFFA1, 4));
    bytes.replace(2 * 512, 4, "\x01\x02\x03\x04");
    // Byte 500 lies past the directory's end at 423 but still inside block 0, which makes it a
    // spare header byte.
    bytes.replace(500, 4, "KEEP"); // rest of block 0
    QVERIFY(WriteAll(file, bytes));

    TMemCard card(file, 4096);
    QCOMPARE(card.Flags(), quint8(2));
    // Format works on the image only: it clears the flags and records and keeps size code 1. The
    // file stays untouched until Flush.
    card.Format();
    QCOMPARE(card.Flags(), quint8(0));
    QCOMPARE(card.GetBlockList(), Repeat("NONAME", 15));
    QVERIFY(card.Modified());
    QCOMPARE(ReadAll(file), bytes); // the image changed, the file not yet
    card.Flush();
    QVERIFY(!card.Modified());

    // Cut to 16 blocks; data and spare header bytes remain.
    const QByteArray after = ReadAll(file);
    // Flush cuts the image to 16 blocks: 16 × 512 = 8192 bytes.
    QCOMPARE(after.size(), qsizetype(8192));
    QCOMPARE(after.left(7), QByteArray("KMC*\x01\x01\x00", 7));
    QCOMPARE(after.mid(7 + 26, 26), BlankRecord());
    QCOMPARE(after.mid(2 * 512, 4), QByteArray("\x01\x02\x03\x04"));
    QCOMPARE(after.mid(500, 4), QByteArray("KEEP"));
    QCOMPARE(after, card.Image());
}

// Changes stay in the image until the card is closed or destroyed. After Close, destruction writes
// nothing.
void TstMemCard::imageReachesFileOnCloseOrDestruction() {
    const QString file = Path("life.kmc");
    const QByteArray blockA(512, 'A');
    const QByteArray blockB(512, 'B');
    TBlockHeader rec;
    rec.Title = "ONE";
    rec.BlockType = btBasic;
    {
        TMemCard card(file, 512);
        card.WriteBlockAndHeader(1, blockA, rec);
        QCOMPARE(ReadAll(file).mid(512, 512), QByteArray(512, '\0')); // not yet
    }
    QCOMPARE(ReadAll(file).mid(512, 512), blockA);

    // Two open images: the last one written wins.
    auto first = std::make_unique<TMemCard>(file, 512);
    auto second = std::make_unique<TMemCard>(file, 512);
    first->WriteBlock(1, blockB);
    // The second card was never changed, so its Close writes nothing, and the first card's write
    // is the one that lands.
    second->Close();
    first->Close();
    QCOMPARE(ReadAll(file).mid(512, 512), blockB);

    // After Close, destruction does not write again.
    QVERIFY(WriteAll(file, HandMadeCard(1, 0, 8192)));
    first.reset();
    second.reset();
    QCOMPARE(ReadAll(file), HandMadeCard(1, 0, 8192));
}

namespace {
// Identity of the file now at Path: an atomic write gives it a new inode.
QPair<qulonglong, qlonglong> FileIdentity(const QString &Path) {
    struct stat st {};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0) return {0, 0};
    return {qulonglong(st.st_ino), qlonglong(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
} // namespace

// Modified compares content rather than counting writes. Reads, writing a block with its own
// bytes, and a clear undone by restoring the record all leave the card unmodified, so Flush,
// destruction and Close never touch the file.
void TstMemCard::unchangedCardIsNeverWritten() {
    const QString file = Path("same.kmc");
    QByteArray bytes = HandMadeCard(1, 0, 8192);
    bytes.replace(7, 26, Record("DATA", btBasic, atCFFA1, 4));
    QVERIFY(WriteAll(file, bytes));
    const auto before = FileIdentity(file);
    {
        TMemCard card(file, 512);
        // Reads, a block written with its own bytes, a change made and undone.
        card.GetBlockList();
        card.WriteBlock(3, card.ReadBlock(3));
        TBlockHeader rec;
        card.ReadBlockHeader(1, rec);
        card.ClearBlockHeader(1);
        // The cleared record differs from the file's record at this point, so the card counts as
        // changed.
        QVERIFY(card.Modified());
        card.WriteBlockHeader(1, rec);
        QVERIFY(!card.Modified());
        card.Flush();
    }
    { TMemCard(file, 512).Close(); }
    QCOMPARE(FileIdentity(file), before);
    QCOMPARE(ReadAll(file), bytes);

    // A card that only Format() touched is written: its directory changed.
    {
        TMemCard card(file, 512);
        card.Format();
    }
    // A write replaces the file, which gives it a new inode, so its identity no longer matches.
    QVERIFY(FileIdentity(file) != before);
    QCOMPARE(ReadAll(file).mid(7, 26), BlankRecord());
}

// Temporaries are named "." + card file name + "." + process id + ".tmp". On open, the card
// removes only those that match its own file name and whose process is not running; every
// near-miss name is left alone.
void TstMemCard::staleTemporariesAreRemovedOnOpen() {
    const QString file = Path("c.kmc");
    QVERIFY(WriteAll(file, HandMadeCard(1, 0, 8192)));
    // 999999999 is above any process id; our own process is running.
    const QString dead = ".c.kmc.999999999.tmp";
    const QString live = QStringLiteral(".c.kmc.%1.tmp").arg(QCoreApplication::applicationPid());
    const QStringList others{".d.kmc.999999999.tmp", ".c.kmc.x.tmp", "c.kmc.999999999.tmp"};
    for (const QString &name : QStringList{dead, live} + others)
        QVERIFY(WriteAll(Path(name), "half a card"));

    TMemCard card(file, 512);
    // The leftover "half a card" files are ignored, so the card shows the real file's blank
    // directory.
    QCOMPARE(card.GetBlockList(), Repeat("NONAME", 15)); // never read from them
    QStringList expected = QStringList{"c.kmc", live} + others;
    expected.sort();
    QStringList entries = DirEntries(FDir->path());
    entries.sort();
    QCOMPARE(entries, expected);

    // A write goes through our own temporary and leaves nothing behind.
    QVERIFY(QFile::remove(Path(live)));
    card.Format();
    card.Flush();
    expected.removeOne(live);
    entries = DirEntries(FDir->path());
    entries.sort();
    QCOMPARE(entries, expected);
}

void TstMemCard::notACardIsRefusedAndLeftAlone_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    // Both flag bits set: a refused file prints no diagnostic line.
    QByteArray lower = HandMadeCard(1, 3, 8192);
    lower[0] = 'k';
    const QString notACard = "is not a memory card.";
    QTest::newRow("text") << QByteArray("This is not a memory card at all.\n") << notACard;
    QTest::newRow("empty") << QByteArray() << notACard;
    QTest::newRow("magic only") << QByteArray("KMC") << notACard;
    QTest::newRow("lower-case magic") << lower << notACard;
    QTest::newRow("size code 0") << HandMadeCard(0, 3, 8192)
                                 << "has blocks of fewer than 512 bytes.";
    // Blocks of 64 KiB and more do not fit a 16-bit block size.
    QTest::newRow("size code 128") << HandMadeCard(128, 3, 8192)
                                   << "has blocks of 65536 bytes; the machine can use blocks of "
                                      "up to 65024.";
    QTest::newRow("size code 255") << HandMadeCard(255, 3, 8192)
                                   << "has blocks of 130560 bytes; the machine can use blocks of "
                                      "up to 65024.";
    // Shorter than its directory, or than the data its records count (a
    // program's after its two address bytes).
    const QString damaged = "is damaged: the file ends after %1 bytes, but its directory and "
                            "blocks reach to byte %2.";
    QTest::newRow("header only") << QByteArray("KMC*\x01\x02", 6) << damaged.arg(6).arg(423);
    QTest::newRow("cut in the directory") << HandMadeCard(2, 0, 300) << damaged.arg(300).arg(423);
    QByteArray kernel = HandMadeCard(8, 0, 4096);
    kernel.replace(7, 26, Record("KERNEL", btBootable, atVantrel, 2506));
    // With 4096-byte blocks, block 1 starts at 4096, and two address bytes plus 2506 data bytes
    // reach byte 6604.
    QTest::newRow("bootable block cut off") << kernel << damaged.arg(4096).arg(4096 + 2 + 2506);
    QByteArray text = HandMadeCard(1, 0, 3 * 512 + 99);
    text.replace(7 + 26 * 2, 26, Record("NOTES", btBasic, atCFFA1, 100));
    // Block 3 starts at 1536, and 100 data bytes reach 1636, but the file holds 1535 + 100 bytes,
    // one short.
    QTest::newRow("last byte of a file missing") << text << damaged.arg(3 * 512 + 99).arg(1636);
    // A size past the block counts to the block's end.
    QByteArray big = HandMadeCard(1, 0, 1000);
    big.replace(7, 26, Record("BIG", btProgram, atVantrel, 60000));
    // 60000 bytes do not fit a 512-byte block, so the needed length is capped at the end of block
    // 1: 2 × 512 = 1024.
    QTest::newRow("size past the block") << big << damaged.arg(1000).arg(1024);
}

// A rejected file throws EInvalidMemcard, with a message naming the file and the problem. It
// prints nothing, is left byte for byte as it was, and gets no temporary beside it.
void TstMemCard::notACardIsRefusedAndLeftAlone() {
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const QString file = Path("other.kmc");
    QVERIFY(WriteAll(file, content));
    OutputCapture out(STDOUT_FILENO);
    try {
        TMemCard card(file, 1024);
        QFAIL("a file that is no card was opened");
    } catch (const EInvalidMemcard &e) {
        QCOMPARE(QString(e.what()),
                 QString("Invalid Memory Card selected! \"%1\" %2").arg(file, problem));
        QCOMPARE(e.FileName(), file);
    }
    QCOMPARE(out.Text(), QByteArray());
    QCOMPARE(ReadAll(file), content);
    QCOMPARE(DirEntries(FDir->path()), QStringList{"other.kmc"});
}

// Reads past the file's end give zeros, but the image keeps the file's own length of 1124 bytes.
// The blank records make block 1 free even though its bytes are partly missing.
void TstMemCard::shortFileReadsZerosAndIsNotPadded() {
    const QString file = Path("short.kmc");
    QByteArray bytes = HandMadeCard(2, 0, 1024 + 100);
    for (int i = 0; i < 100; ++i)
        bytes[1024 + i] = char(0x80 + i);
    QVERIFY(WriteAll(file, bytes));
    {
        TMemCard card(file, 1024);
        QCOMPARE(card.Image().size(), qsizetype(1124));
        const QByteArray one = card.ReadBlock(1);
        QCOMPARE(one.size(), qsizetype(1024));
        QCOMPARE(one.left(100), bytes.mid(1024));
        QCOMPARE(one.mid(100), QByteArray(924, '\0'));
        QCOMPARE(card.ReadBlock(9), QByteArray(1024, '\0'));
        QCOMPARE(card.FindFreeBlock(), 1);
    }
    // Nothing changed, so nothing is written, and the file keeps its short length.
    QCOMPARE(ReadAll(file), bytes); // written back as it was, not padded

    // Writing a block past the end extends the image with zeros up to it.
    {
        TMemCard card(file, 1024);
        card.WriteBlock(3, QByteArray(1024, '\x33'));
    }
    const QByteArray after = ReadAll(file);
    // Writing block 3 grows the image to its end: 4 × 1024 = 4096 bytes, with zeros between the
    // old end at 1124 and block 3.
    QCOMPARE(after.size(), qsizetype(4 * 1024));
    QCOMPARE(after.left(1124), bytes);
    QCOMPARE(after.mid(1124, 3 * 1024 - 1124), QByteArray(3 * 1024 - 1124, '\0'));
    QCOMPARE(after.mid(3 * 1024), QByteArray(1024, '\x33'));
}

// Creating a card in a folder that does not exist throws ECardFileError, which names the path. No
// folder and no temporary is created.
void TstMemCard::creatingInMissingFolderFailsCleanly() {
    const QString file = Path("missing/sub/new.kmc");
    try {
        TMemCard card(file, 1024);
        QFAIL("created a card in a missing folder");
    } catch (const ECardFileError &e) {
        QVERIFY2(QString(e.what()).contains(file), e.what());
        QCOMPARE(e.FileName(), file);
    }
    QVERIFY(DirEntries(FDir->path()).isEmpty());

    // A block size the header cannot hold creates nothing either.
    QVERIFY_THROWS_EXCEPTION(EInvalidMemcard, TMemCard(Path("tiny.kmc"), 511));
    QVERIFY_THROWS_EXCEPTION(EInvalidMemcard, TMemCard(Path("huge.kmc"), 256 * 512));
    QVERIFY_THROWS_EXCEPTION(EInvalidMemcard, TMemCard(Path("64k.kmc"), 128 * 512));
    QVERIFY(DirEntries(FDir->path()).isEmpty());
}

void TstMemCard::unreadableFileFails_data() {
    QTest::addColumn<bool>("directory");
    QTest::newRow("a folder") << true;
    QTest::newRow("no read permission") << false;
}

// A folder in the file's place, and a file without read permission, both throw ECardFileError and
// leave the file unchanged.
void TstMemCard::unreadableFileFails() {
    QFETCH(bool, directory);
    const QString file = Path("locked.kmc");
    const QByteArray content = HandMadeCard(1, 0, 8192);
    if (directory) {
        QVERIFY(QDir(FDir->path()).mkdir("locked.kmc"));
    } else {
        // Root reads files regardless of their permission bits, so this case cannot fail as the
        // test expects.
        if (::geteuid() == 0) QSKIP("permissions do not stop root");
        QVERIFY(WriteAll(file, content));
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    }
    try {
        TMemCard card(file, 512);
        QFAIL("an unreadable file was opened");
    } catch (const ECardFileError &e) {
        QVERIFY2(QString(e.what()).contains(file), e.what());
    }
    if (!directory) {
        // Read permission is restored, because the content check below must be able to read the
        // file.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(ReadAll(file), content);
    }
}

void TstMemCard::failedWriteKeepsOldFile_data() {
    QTest::addColumn<int>("sizeCode");
    QTest::newRow("1024-byte blocks") << 2;
    QTest::newRow("4096-byte blocks") << 8;
}

// The file size limit is smaller than either image (16384 or 65536 bytes), so Flush and Close both
// fail. The card stays modified, the old file keeps its bytes, and the failed temporary is
// removed.
void TstMemCard::failedWriteKeepsOldFile() {
    QFETCH(int, sizeCode);
    const int blockSize = sizeCode * 512;
    const QString file = Path("keep.kmc");
    const QByteArray original = HandMadeCard(quint8(sizeCode), 0, 16 * blockSize);
    QVERIFY(WriteAll(file, original));

    auto card = std::make_unique<TMemCard>(file, 512);
    card->WriteBlock(4, QByteArray(blockSize, '\x44'));
    {
        FileSizeLimit limit(1000);
        QVERIFY_THROWS_EXCEPTION(ECardFileError, card->Flush());
        QVERIFY(card->Modified());
        QVERIFY_THROWS_EXCEPTION(ECardFileError, card->Close());
    }
    QCOMPARE(ReadAll(file), original);
    QCOMPARE(DirEntries(FDir->path()), QStringList{"keep.kmc"});

    // Destruction reports the failure on stderr instead of throwing.
    auto other = std::make_unique<TMemCard>(file, 512);
    other->WriteBlock(4, QByteArray(blockSize, '\x44'));
    OutputCapture err(STDERR_FILENO);
    {
        FileSizeLimit limit(1000);
        // Destruction runs while the limit is in place, so its save fails.
        other.reset();
    }
    QVERIFY(err.Text().contains(file.toUtf8()));
    QCOMPARE(ReadAll(file), original);
    QCOMPARE(DirEntries(FDir->path()), QStringList{"keep.kmc"});
}

QTEST_GUILESS_MAIN(TstMemCard)
#include "tst_memcard.moc"
