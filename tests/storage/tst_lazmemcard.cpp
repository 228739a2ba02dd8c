/*
 * Exercises TLazMemcard, a QObject component that opens a card file when Active turns true, keeps
 * the directory, the selected block and its header in memory, and writes changes back either at
 * once or after a delay. Each test gets a fresh temporary folder from init, builds card files byte
 * by byte with the CardTestUtil helpers, drives the component through its setters and then
 * compares file bytes at fixed offsets: record n-1 for block n at 7 + 26*(n-1), block n at
 * n*blocksize. Filename and Blocksize must be set before Active, SetBlockID only takes effect
 * while active, and SetActive(false), Flush or destruction forces any waiting write to the file.
 */
#include "CardTestUtil.h"
#include "LazMemcard.h"

#include <QElapsedTimer>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace cardtest;

// Qt Test runs each private slot as one test, feeds every _data slot's rows to the slot of the
// same name, and calls init before each test.
class TstLazMemcard : public QObject {
    Q_OBJECT

private slots:
    void init();

    void publishedProperties();
    void activationCreatesOrOpens_data();
    void activationCreatesOrOpens();
    void activatingTwiceOpensOnce();
    void selectEditSaveRoundTrip();
    void selectingIsIgnoredWhileInactive();
    void blockZeroIsReadOnly();
    void deleteBlockKeepsData();
    void formatWritesAtOnce();
    void blocksSavedTogetherReachTheFileWhole();
    void findersUseTheDirectory();
    void operationsOnInactiveComponentDoNothing();
    void titleLookupIgnoresCase_data();
    void titleLookupIgnoresCase();
    void blockSizesPast16BitsAreRefused();
    void destructionWritesTheCard();
    void writesAreCoalesced();
    void timedWriteFailureIsReportedAndRetried();

    void openFailuresLeaveComponentInactive_data();
    void openFailuresLeaveComponentInactive();
    void failedDeactivationReportsAndEndsInactive();

private:
    // Keeping every card inside the per-test folder lets DirEntries comparisons see only what the
    // test and the component created.
    QString Path(const QString &Name) const { return FDir->filePath(Name); }
    // A card with the given titles in blocks 1.. and a pattern in each block.
    void MakeCard(const QString &File, const QStringList &Titles);
    // Replaced in init, so each test owns a new folder and the previous one is deleted with its
    // contents.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstLazMemcard::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

// Starts from a size-code-2 card of 16384 bytes (16 blocks of 1024) and, for title i, writes
// record i at 7 + 26*i with data size 10+i and fills block i+1 with the letter 'a'+i. Example:
// {"ONE","TWO"} gives record 0 "ONE" of size 10 over a block 1 of 'a' bytes, and record 1 "TWO" of
// size 11 over a block 2 of 'b' bytes.
void TstLazMemcard::MakeCard(const QString &File, const QStringList &Titles) {
    QByteArray bytes = HandMadeCard(2, 0, 16384);
    for (int i = 0; i < Titles.size(); ++i) {
        bytes.replace(7 + 26 * i, 26,
                      Record(Titles[i].toLatin1(), btBasic, atCFFA1, quint16(10 + i)));
        bytes.replace((i + 1) * 1024, 1024, QByteArray(1024, char('a' + i)));
    }
    QVERIFY(WriteAll(File, bytes));
}

// Only properties declared by TLazMemcard itself are listed, because the loop starts at
// propertyOffset and so skips inherited QObject ones; the expected list is the declaration order
// the meta-object keeps.
void TstLazMemcard::publishedProperties() {
    TLazMemcard card;
    const QMetaObject *mo = card.metaObject();
    QStringList names;
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        names << mo->property(i).name();
    QCOMPARE(names, (QStringList{"Filename", "Blocksize", "Active", "BlockID", "BlockList"}));
    QVERIFY(!mo->property(mo->indexOfProperty("BlockList")).isWritable());
    QCOMPARE(card.property("Active").toBool(), false);
    QCOMPARE(card.property("BlockID").toInt(), 0);
    QVERIFY(card.property("BlockList").toStringList().isEmpty());

    // A stored description sets the properties in order through the meta-object.
    const QString file = Path("meta.kmc");
    QVERIFY(card.setProperty("Filename", file));
    QVERIFY(card.setProperty("Blocksize", 2048));
    // Filename and Blocksize are set first and Active last, as a stored description would apply
    // them; activation then creates a card of 16 blocks of 2048, 32768 bytes.
    QVERIFY(card.setProperty("Active", true));
    QVERIFY(card.Active());
    QCOMPARE(ReadAll(file).size(), qsizetype(16 * 2048));
    // BlockID set through the meta-object is accepted now that the card is open; a new card lists
    // its 15 user blocks as NONAME.
    QVERIFY(card.setProperty("BlockID", 3));
    QCOMPARE(card.BlockID(), quint8(3));
    QCOMPARE(card.property("BlockList").toStringList(), Repeat("NONAME", 15));
}

// Code 0 means no file exists yet and the requested block size is used. Otherwise a card with that
// size code is written first and its own block size wins, 512 per code step (8 gives 4096, 2 gives
// 1024), whether the request differs or is 0.
void TstLazMemcard::activationCreatesOrOpens_data() {
    QTest::addColumn<int>("existingSizeCode"); // 0: no file yet
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("blocksize");
    QTest::newRow("new card") << 0 << 2048 << 2048;
    QTest::newRow("existing ignores request") << 8 << 1024 << 4096;
    QTest::newRow("existing with request 0") << 2 << 0 << 1024;
}

void TstLazMemcard::activationCreatesOrOpens() {
    QFETCH(int, existingSizeCode);
    QFETCH(int, requested);
    QFETCH(int, blocksize);
    const QString file = Path("card.kmc");
    // The third argument is the whole file length, 16 blocks of 512 × code bytes; code 8 gives
    // 65536.
    if (existingSizeCode)
        QVERIFY(
            WriteAll(file, HandMadeCard(quint8(existingSizeCode), 0, 16 * 512 * existingSizeCode)));
    TLazMemcard card;
    card.SetFilename(file);
    card.SetBlocksize(quint16(requested));
    card.SetActive(true);
    QVERIFY(card.Active());
    QCOMPARE(int(card.Blocksize()), blocksize);
    QCOMPARE(card.BlockList(), Repeat("NONAME", 15));
    // Activation reads the directory but selects nothing, so Block stays empty until SetBlockID.
    QVERIFY(card.Block.isEmpty());
    QCOMPARE(ReadAll(file).size(), qsizetype(16 * blocksize));

    card.SetBlockID(2);
    QCOMPARE(card.Block.size(), qsizetype(blocksize));
    // Closing drops the block data but keeps the titles and the selected id, so BlockList and
    // BlockID still answer while inactive.
    card.SetActive(false);
    QVERIFY(!card.Active());
    QVERIFY(card.Block.isEmpty());
    QCOMPARE(card.BlockList(), Repeat("NONAME", 15)); // kept
    QCOMPARE(card.BlockID(), quint8(2));
}

void TstLazMemcard::activatingTwiceOpensOnce() {
    const QString a = Path("a.kmc");
    const QString b = Path("b.kmc");
    MakeCard(a, {"ALPHA"});
    TLazMemcard card;
    card.SetFilename(a);
    card.SetActive(true);
    card.SetBlockID(2);
    card.Header.Title = "CHANGED";
    card.SaveBlock();

    card.SetFilename(b);
    // A second SetActive(true) while already open is ignored: the new filename is stored but not
    // used, and no file b appears.
    card.SetActive(true); // no effect: still card a, its unsaved change kept
    QCOMPARE(card.BlockList().at(1), QString("CHANGED"));
    QVERIFY(!QFile::exists(b));

    card.SetActive(false);
    // Block 2 had a blank record, so only the title changes on disk; type, app and size stay 0.
    QCOMPARE(ReadAll(a).mid(7 + 26, 26), Record("CHANGED", 0, 0, 0));
    QVERIFY(!QFile::exists(b));

    // A block size set while inactive applies to the next created card, so b is made with 512-byte
    // blocks.
    card.SetBlocksize(512);
    card.SetActive(true); // now the new name takes effect
    QVERIFY(QFile::exists(b));
    QCOMPARE(card.Blocksize(), quint16(512));
    QCOMPARE(card.BlockList(), Repeat("NONAME", 15));
}

void TstLazMemcard::selectEditSaveRoundTrip() {
    const QString file = Path("edit.kmc");
    MakeCard(file, {"ONE", "TWO", "THREE"});
    TLazMemcard card;
    card.SetFilename(file);
    card.SetActive(true);

    // Block 2 is described by record 1, which MakeCard filled with "TWO" and size 10+1 = 11 over
    // 1024 'b' bytes.
    card.SetBlockID(2);
    QCOMPARE(card.BlockID(), quint8(2));
    QCOMPARE(card.Header.Title, QString("TWO"));
    QCOMPARE(card.Header.DataSize, quint16(11));
    QCOMPARE(card.Block, QByteArray(1024, 'b'));

    // Block 7 has no record from MakeCard; its data is edited and grown by 100 bytes, which
    // SaveBlock drops, storing only the first 1024.
    card.SetBlockID(7);
    card.Block[0] = '\x00';
    card.Block[1] = '\x20';
    card.Block.append(QByteArray(100, 'Z')); // only the first 1024 bytes count
    card.Header.Title = "Game";
    card.Header.BlockType = btBootable;
    card.Header.AppType = atVantrelCompiler;
    card.Header.DataSize = 300;
    card.SaveBlock();
    // BlockList index 6 is block 7, since the list starts at block 1.
    QCOMPARE(card.BlockList().at(6), QString("Game"));
    const QByteArray saved = card.Block.left(1024);
    // Closing writes everything: the file stays 16384 bytes, block 7 lands at 7*1024 and its
    // record at 7 + 26*6, while blocks 2 and its record are untouched.
    card.SetActive(false);

    const QByteArray bytes = ReadAll(file);
    QCOMPARE(bytes.size(), qsizetype(16384));
    QCOMPARE(bytes.mid(7 * 1024, 1024), saved);
    QCOMPARE(bytes.mid(7 + 26 * 6, 26), Record("Game", btBootable, atVantrelCompiler, 300));
    QCOMPARE(bytes.mid(2 * 1024, 1024), QByteArray(1024, 'b'));
    QCOMPARE(bytes.mid(7 + 26, 26), Record("TWO", btBasic, atCFFA1, 11));

    // A block past 15 is no selection.
    card.SetActive(true);
    card.SetBlockID(3);
    // Ids run from 1 to 15 for selection, so 16 leaves block 3 selected with its header "THREE".
    card.SetBlockID(16);
    QCOMPARE(card.BlockID(), quint8(3));
    QCOMPARE(card.Header.Title, QString("THREE"));
}

void TstLazMemcard::selectingIsIgnoredWhileInactive() {
    const QString file = Path("idle.kmc");
    MakeCard(file, {"ONE"});
    TLazMemcard card;
    card.SetFilename(file);
    // The card was never activated, so the selection is ignored: id 0, empty Block and a blank
    // header remain.
    card.SetBlockID(1);
    QCOMPARE(card.BlockID(), quint8(0));
    QVERIFY(card.Block.isEmpty());
    QCOMPARE(card.Header, TBlockHeader::Blank());
}

void TstLazMemcard::blockZeroIsReadOnly() {
    const QString file = Path("zero.kmc");
    MakeCard(file, {"ONE", "TWO"});
    const QByteArray before = ReadAll(file);
    TLazMemcard card;
    card.SetFilename(file);
    card.SetActive(true);
    card.SetBlockID(2);
    // Block 0 holds the card header and directory; selecting it loads those raw bytes into Block
    // while Header keeps the last real selection.
    card.SetBlockID(0);
    QCOMPARE(card.BlockID(), quint8(0));
    QCOMPARE(card.Block, before.left(1024));
    QCOMPARE(card.Header.Title, QString("TWO")); // kept from the last selection

    // A caller that found no block must not overwrite the directory.
    card.Block.fill('\xFF');
    // Saving with block 0 selected throws ECardBlockError instead of writing Block over the
    // directory; closing afterwards leaves the file byte for byte as it was.
    QVERIFY_THROWS_EXCEPTION(ECardBlockError, card.SaveBlock());
    QCOMPARE(card.BlockList().at(0), QString("ONE"));
    card.SetActive(false);
    QCOMPARE(ReadAll(file), before);
}

void TstLazMemcard::deleteBlockKeepsData() {
    const QString file = Path("delete.kmc");
    MakeCard(file, {"ONE", "TWO", "THREE", "FOUR"});
    TLazMemcard card;
    card.SetFilename(file);
    card.SetActive(true);
    // DeleteBlock(3) blanks only record 2; block 3 keeps its 'c' data and becomes the first free
    // block.
    card.DeleteBlock(3);
    QCOMPARE(card.BlockList(),
             (QStringList{"ONE", "TWO", "NONAME", "FOUR"} + Repeat("NONAME", 11)));
    card.SetBlockID(3);
    QCOMPARE(card.Header, TBlockHeader::Blank());
    QCOMPARE(card.Block, QByteArray(1024, 'c'));
    QCOMPARE(card.FindFreeBlock(), 3);

    const QByteArray before = ReadAll(file);
    // Ids 0 and 16 are outside 1..15 and change nothing, so the file differs from the start only
    // in record 2, which the expected bytes blank whether or not the earlier delete had already
    // been written.
    card.DeleteBlock(0);
    card.DeleteBlock(16);
    card.SetActive(false);
    QByteArray expected = before;
    expected.replace(7 + 26 * 2, 26, BlankRecord());
    QCOMPARE(ReadAll(file), expected);
}

void TstLazMemcard::formatWritesAtOnce() {
    const QString file = Path("format.kmc");
    MakeCard(file, {"ONE", "TWO"});
    TLazMemcard card;
    card.SetFilename(file);
    card.SetActive(true);
    // Format blanks all 16 records starting at offset 7 and writes at once, without touching block
    // data such as block 1's 'a' bytes; block 1 is then the first free one.
    card.Format();
    QCOMPARE(card.BlockList(), Repeat("NONAME", 15));
    const QByteArray onDisk = ReadAll(file);
    QCOMPARE(onDisk.mid(7, 26 * 16), BlankRecord().repeated(16));
    QCOMPARE(onDisk.mid(1024, 1024), QByteArray(1024, 'a')); // data stays
    QCOMPARE(card.FindFreeBlock(), 1);
}

// Several blocks and cleared records are one change: all of it is in the
// file at once, or, with one bad block among them, none of it.
void TstLazMemcard::blocksSavedTogetherReachTheFileWhole() {
    const QString file = Path("together.kmc");
    MakeCard(file, {"ONE", "TWO", "THREE"});
    TLazMemcard card;
    card.SetFilename(file);
    card.SetActive(true);
    const QByteArray before = ReadAll(file);
    TBlockHeader rec;
    rec.Title = QStringLiteral("NEW");
    rec.BlockType = btProgram;
    // good writes block 5; each bad entry pairs with it: block 0, block 16, and data one byte
    // short of 1024.
    const TLazMemcard::TBlockWrite good{5, QByteArray(1024, 'x'), rec};
    for (const TLazMemcard::TBlockWrite &bad :
         {TLazMemcard::TBlockWrite{0, QByteArray(1024, 'y'), rec},
          TLazMemcard::TBlockWrite{16, QByteArray(1024, 'y'), rec},
          TLazMemcard::TBlockWrite{6, QByteArray(1023, 'y'), rec}}) {
        // The second argument lists records to blank by block id, here block 1. After the throw
        // nothing may be waiting: Modified is false and block 1 is still "ONE".
        QVERIFY_THROWS_EXCEPTION(ECardBlockError, card.SaveBlocks({good, bad}, {1}));
        QVERIFY(!card.Modified());
        QCOMPARE(card.BlockList().at(0), QStringLiteral("ONE"));
    }
    QCOMPARE(ReadAll(file), before);

    // Block 2 is selected before a batch that blanks records 1 and 2; the selection reloads, so
    // Block keeps block 2's data and Header turns blank.
    card.SetBlockID(2);
    card.SaveBlocks({good, {6, QByteArray(1024, 'z'), rec}}, {1, 2});
    QCOMPARE(card.Block, before.mid(2048, 1024)); // the selection follows
    QCOMPARE(card.Header, TBlockHeader::Blank());
    const QByteArray onDisk = ReadAll(file); // written at once, every part
    // Records for blocks 1 and 2 sit at offsets 7 and 33; blocks 5 and 6 have theirs at 7 + 4*26
    // and 7 + 5*26, with data at 5*1024 and 6*1024.
    QCOMPARE(onDisk.mid(7, 2 * 26), BlankRecord().repeated(2));
    QCOMPARE(onDisk.mid(7 + 4 * 26, 26), Record("NEW", btProgram, 0, 0));
    QCOMPARE(onDisk.mid(7 + 5 * 26, 26), Record("NEW", btProgram, 0, 0));
    QCOMPARE(onDisk.mid(5 * 1024, 1024), QByteArray(1024, 'x'));
    QCOMPARE(onDisk.mid(6 * 1024, 1024), QByteArray(1024, 'z'));
    QCOMPARE(card.BlockList().mid(0, 6),
             (QStringList{"NONAME", "NONAME", "THREE", "NONAME", "NEW", "NEW"}));
}

void TstLazMemcard::findersUseTheDirectory() {
    const QString file = Path("find.kmc");
    QByteArray bytes = HandMadeCard(1, 0, 8192);
    // Block 1 is bootable, block 2 is free-space typed but carries an app type, block 6 holds the
    // scenario; all others are blank.
    bytes.replace(7, 26, Record("BOOT", btBootable, atVantrel, 5));
    bytes.replace(7 + 26, 26, Record("", btFreeSpace, atCFFA1, 0));
    bytes.replace(7 + 26 * 5, 26, Record("SCEN", btScenario, atVantrel, 8));
    QVERIFY(WriteAll(file, bytes));

    TLazMemcard card;
    card.SetFilename(file);
    card.SetActive(true);
    // FindBlock returns the 1-based block id of the first matching type and leaves Header at that
    // record without selecting the block.
    QCOMPARE(card.FindBlock(btScenario), 6);
    QCOMPARE(card.Header.Title, QString("SCEN"));
    QCOMPARE(card.BlockID(), quint8(0)); // finding does not select
    QVERIFY(card.Block.isEmpty());

    // No match returns 0, and Header ends on the last record scanned, blank in this card.
    QCOMPARE(card.FindBlock(btProgram), 0);
    QCOMPARE(card.Header, TBlockHeader::Blank()); // record 16, the last examined

    // The first record of type 0 carries an app type: no free block at all.
    QCOMPARE(card.FindFreeBlock(), 0);
    // Replacing block 2's record with a blank one drops its app type, so block 2 now counts as
    // free.
    card.SetBlockID(2);
    card.Header = TBlockHeader::Blank();
    card.SaveBlock();
    QCOMPARE(card.FindFreeBlock(), 2);
}

// While inactive, SaveBlock, Format and DeleteBlock return without effect, the finders return 0
// and Header stays blank; even SetActive(false) creates no file.
void TstLazMemcard::operationsOnInactiveComponentDoNothing() {
    const QString file = Path("never.kmc");
    TLazMemcard card;
    card.SetFilename(file);
    card.SetBlocksize(1024);
    card.Block = QByteArray(1024, 'x');
    card.SaveBlock();
    card.Format();
    card.DeleteBlock(1);
    QCOMPARE(card.FindFreeBlock(), 0);
    QCOMPARE(card.FindBlock(btFreeSpace), 0);
    QCOMPARE(card.Header, TBlockHeader::Blank());
    card.SetActive(false);
    QVERIFY(!QFile::exists(file));

    // Active with no selection yet: nothing to save.
    card.Block.clear();
    // Activation creates the card file; with Block empty there is no selection, so SaveBlock
    // throws.
    card.SetActive(true);
    QVERIFY_THROWS_EXCEPTION(ECardBlockError, card.SaveBlock());
}

// Indexes are 0-based records. A new record reads NONAME, so "noname" matches record 0;
// "HeLLo.BAS" finds record 1 before the lowercase copy in record 2; the Latin-1 row checks letters
// outside ASCII; a prefix or an absent title gives -1.
void TstLazMemcard::titleLookupIgnoresCase_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("index");
    QTest::newRow("capitals asked in small letters") << "hello.bas" << 1;
    QTest::newRow("mixed case, first of two wins") << "HeLLo.BAS" << 1;
    QTest::newRow("latin-1 letters") << QString::fromUtf8("\xC3\xA4rger") << 3;
    QTest::newRow("blank record") << "noname" << 0;
    QTest::newRow("absent") << "missing" << -1;
    QTest::newRow("prefix is no match") << "HELLO" << -1;
}

void TstLazMemcard::titleLookupIgnoresCase() {
    QFETCH(QString, title);
    QFETCH(int, index);
    const QString file = Path("titles.kmc");
    QByteArray bytes = HandMadeCard(1, 0, 8192);
    bytes.replace(7 + 26 * 1, 26, Record("HELLO.BAS", btBasic, atCFFA1, 1));
    bytes.replace(7 + 26 * 2, 26, Record("hello.bas", btBasic, atCFFA1, 2));
    bytes.replace(7 + 26 * 3, 26, Record("\xC4RGER", btBasic, atCFFA1, 3));
    QVERIFY(WriteAll(file, bytes));
    TLazMemcard card;
    card.SetFilename(file);
    card.SetActive(true);
    QCOMPARE(card.IndexOfTitle(title), index);
}

void TstLazMemcard::blockSizesPast16BitsAreRefused() {
    const QString file = Path("huge.kmc");
    // Size code 128 would mean 512 × 128 = 65536-byte blocks, which the 16-bit Blocksize cannot
    // hold; activation throws EInvalidMemcard naming 65536, stays inactive, keeps the requested
    // 4096 and leaves the file untouched.
    const QByteArray bytes = HandMadeCard(128, 0, 2048);
    QVERIFY(WriteAll(file, bytes));
    TLazMemcard card;
    card.SetFilename(file);
    card.SetBlocksize(4096);
    try {
        card.SetActive(true);
        QFAIL("a card with 65536-byte blocks was opened");
    } catch (const EInvalidMemcard &e) {
        QVERIFY2(QString(e.what()).contains("65536"), e.what());
    }
    QVERIFY(!card.Active());
    QCOMPARE(card.Blocksize(), quint16(4096));
    QCOMPARE(ReadAll(file), bytes);
}

void TstLazMemcard::destructionWritesTheCard() {
    const QString file = Path("owned.kmc");
    MakeCard(file, {"ONE", "TWO"});
    QObject form;
    // Owned by form as a Qt child, so deleting it runs the destructor, which writes the change
    // still waiting.
    auto *card = new TLazMemcard(&form); // owned by the form
    card->SetFilename(file);
    card->SetActive(true);
    card->DeleteBlock(2); // the first change is written at once
    card->DeleteBlock(1); // the next one waits
    QCOMPARE(ReadAll(file).mid(7, 26), Record("ONE", btBasic, atCFFA1, 10));
    delete card;
    QCOMPARE(ReadAll(file).mid(7, 26), BlankRecord());
}

// notACard selects the expected exception: EInvalidMemcard for readable files that are no card,
// including size code 0, ECardFileError when the path cannot be opened as a file.
void TstLazMemcard::openFailuresLeaveComponentInactive_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written when not null
    QTest::addColumn<bool>("notACard");
    QTest::newRow("not a card") << "text.kmc" << QByteArray("plain text, no card") << true;
    QTest::newRow("size code 0") << "zero.kmc" << HandMadeCard(0, 0, 4096) << true;
    QTest::newRow("missing folder") << "nowhere/card.kmc" << QByteArray() << false;
    QTest::newRow("a folder") << "folder.kmc" << QByteArray() << false;
}

void TstLazMemcard::openFailuresLeaveComponentInactive() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, notACard);
    const QString file = Path(name);
    if (!content.isNull()) QVERIFY(WriteAll(file, content));
    if (name == "folder.kmc") QVERIFY(QDir(FDir->path()).mkdir(name));
    // The snapshot proves a failed open creates nothing, not even the missing file.
    const QStringList entries = DirEntries(FDir->path());

    TLazMemcard card;
    card.SetFilename(file);
    card.SetBlocksize(1024);
    try {
        card.SetActive(true);
        QFAIL("opened");
    } catch (const EInvalidMemcard &e) {
        QVERIFY(notACard);
        // The message starts with the quoted path, so a user sees which file was rejected.
        QVERIFY2(QString(e.what()).startsWith("Invalid Memory Card selected! \"" + file + "\""),
                 e.what());
    } catch (const ECardFileError &e) {
        QVERIFY(!notACard);
        QVERIFY2(QString(e.what()).contains(file), e.what());
    }
    QVERIFY(!card.Active());
    QCOMPARE(card.Blocksize(), quint16(1024));
    // After the failure the component behaves as if never activated: no titles, and block
    // selection is ignored.
    QVERIFY(card.BlockList().isEmpty());
    card.SetBlockID(1);
    QVERIFY(card.Block.isEmpty());
    QCOMPARE(DirEntries(FDir->path()), entries);
    if (!content.isNull()) QCOMPARE(ReadAll(file), content);
}

void TstLazMemcard::failedDeactivationReportsAndEndsInactive() {
    const QString file = Path("keep.kmc");
    MakeCard(file, {"ONE"});
    TLazMemcard card;
    card.SetFilename(file);
    card.SetActive(true);
    card.DeleteBlock(1); // written at once; the change below waits
    const QByteArray original = ReadAll(file);
    card.SetBlockID(1);
    card.Block.fill('\x77');
    card.SaveBlock();
    {
        // While the limit object lives the waiting write cannot complete: SetActive(false) throws
        // ECardFileError yet ends inactive with Block dropped, and the file keeps the bytes of the
        // first, immediate write.
        FileSizeLimit limit(1000);
        QVERIFY_THROWS_EXCEPTION(ECardFileError, card.SetActive(false));
    }
    QVERIFY(!card.Active());
    QVERIFY(card.Block.isEmpty());
    QCOMPARE(ReadAll(file), original);
    // No temporary or partial file is left beside the card.
    QCOMPARE(DirEntries(FDir->path()), QStringList{"keep.kmc"});

    // The component can open the card again; the lost change is not there.
    card.SetActive(true);
    card.SetBlockID(1);
    QCOMPARE(card.Block, QByteArray(1024, 'a'));

    // Destruction with an open card reports a failed write instead of throwing.
    auto owned = std::make_unique<TLazMemcard>();
    owned->SetFilename(file);
    owned->SetActive(true);
    owned->SetBlockID(1);
    owned->Block.fill('\x55');
    owned->SaveBlock();
    // written holds the first save of 0x55 bytes, which went out at once; the 0x66 save waits for
    // the delay.
    const QByteArray written = ReadAll(file);
    owned->Block.fill('\x66');
    owned->SaveBlock();
    // stderr is captured so the report printed by the destructor can be checked for the file name.
    OutputCapture err(STDERR_FILENO);
    {
        FileSizeLimit limit(1000);
        owned.reset();
    }
    QVERIFY(err.Text().contains(file.toUtf8()));
    QCOMPARE(ReadAll(file), written);
}

// The card in memory is the truth: a change reaches the file at once when the
// last write is old, else after the delay (or on Flush), and one write
// carries every change made in between.
void TstLazMemcard::writesAreCoalesced() {
    const QString file = Path("burst.kmc");
    MakeCard(file, {"ONE", "TWO", "THREE"});
    TLazMemcard card;
    card.SetFilename(file);
    card.SetActive(true);
    // The clock starts before the first delete so the elapsed time covers the whole wait for the
    // timed write.
    QElapsedTimer clock;
    clock.start();
    card.DeleteBlock(1);
    // The first change after a quiet period reaches the file at once.
    QCOMPARE(ReadAll(file).mid(7, 26), BlankRecord());
    // The next two fall inside the delay: they stay in memory, Modified is true and the file still
    // shows "TWO".
    card.DeleteBlock(2);
    card.DeleteBlock(3);
    QVERIFY(card.Modified());
    QCOMPARE(ReadAll(file).mid(7 + 26, 26), Record("TWO", btBasic, atCFFA1, 11));
    // QTRY keeps the event loop running so the delay timer can fire; the elapsed check allows 20
    // ms below FlushDelay.
    QTRY_VERIFY_WITH_TIMEOUT(!card.Modified(), 2000);
    QVERIFY(clock.elapsed() >= TLazMemcard::FlushDelay - 20);
    QCOMPARE(ReadAll(file).mid(7, 3 * 26), BlankRecord().repeated(3));

    // Flush writes a waiting change at once.
    card.SetBlockID(4);
    card.Header.Title = "NEW";
    card.SaveBlock();
    card.SetBlockID(5);
    card.Header.Title = "NEWER";
    card.SaveBlock();
    QCOMPARE(ReadAll(file).mid(7 + 26 * 4, 1), QByteArray("\x06"));
    card.Flush();
    QVERIFY(!card.Modified());
    QCOMPARE(ReadAll(file).mid(7 + 26 * 4, 6), QByteArray("\x05NEWER"));
}

void TstLazMemcard::timedWriteFailureIsReportedAndRetried() {
    const QString file = Path("full.kmc");
    MakeCard(file, {"ONE", "TWO"});
    TLazMemcard card;
    // The spy is attached before activation so it sees every WriteFailed emission.
    QSignalSpy failed(&card, &TLazMemcard::WriteFailed);
    card.SetFilename(file);
    card.SetActive(true);
    card.DeleteBlock(1);
    const QByteArray written = ReadAll(file);
    card.DeleteBlock(2);
    {
        FileSizeLimit limit(1000);
        // wait runs the event loop until the timed write fails and emits WriteFailed, up to 2 s;
        // the limit must stay in place until then.
        QVERIFY(failed.wait(2000));
    }
    // The signal's first argument is the message, which names the card file.
    QVERIFY2(failed.first().first().toString().contains(file),
             qPrintable(failed.first().first().toString()));
    QCOMPARE(ReadAll(file), written);
    // The failed change is kept as modified and the file still holds the earlier write; the Flush
    // below, without the limit, writes it.
    QVERIFY(card.Modified());
    QCOMPARE(DirEntries(FDir->path()), QStringList{"full.kmc"});
    card.Flush();
    QCOMPARE(ReadAll(file).mid(7 + 26, 26), BlankRecord());
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TstLazMemcard)
#include "tst_lazmemcard.moc"
