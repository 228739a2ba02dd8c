// The CFFA1 device as a 6502 program sees it: X = command, JSR $900C, the
// parameters in the zero page and the result in the carry flag.
#include "MachineFixture.h"

#include "MemCard.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace machinetest;

namespace {
// Scratch address for file names. SetName points the zero-page word at $02 here, and the name is
// kept clear of the data buffers the tests use at $1000 and above.
constexpr uint16_t NameAt = 0x0380;
} // namespace

class TstCFFA1 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FWork.Enter(); }
    void cleanupTestCase() { FWork.Leave(); }
    void init();
    void cleanup();

    void installationWritesStubsAndId();
    void entryStubStoresCommandAndReturns();
    void sameNameReusesBlock();
    void freshCardListing();
    void diskFullWhenEveryBlockIsUsed();
    void diskFullFollowsFreeBlockStopRule();
    void nonameMatchesFirstFreeBlock();
    void unknownCommandThenShowError_data();
    void unknownCommandThenShowError();
    void commandsLeaveCarryAlone_data();
    void commandsLeaveCarryAlone();
    void zeroPageSaveAndRestore();
    void formatForgetsFiles();
    void writeLimits_data();
    void writeLimits();
    void readStopsAtBlockAndMemoryEnd();
    void longNameIsCut();
    void longNamesShareOneBlock();
    void writesReachTheFileCoalescedAndAtHalt();

private:
    // Runs LDX #Command; JSR $900C and checks that control came back.
    bool Api(int Command);
    void SetName(const QByteArray &Name);
    bool Carry() const { return F.Regs().P & flagC; }
    // True only when the stub returned and the command cleared carry. Data goes at Buffer, with
    // the buffer pointer at $00 and the length at $09.
    bool WriteFile(const QByteArray &Name, uint16_t Buffer, const QByteArray &Data);
    // Command $22 reads. The read itself puts the file's length into the word at $09, so the
    // caller does not set it.
    bool ReadFile(const QByteArray &Name, uint16_t Buffer);
    // Command $10 starts the listing and each of 15 calls to $12 gives one title. A 16th $12 must
    // zero the entry pointer, otherwise a marker string is returned in place of the titles.
    QStringList Listing();
    // Every directory record and data block of the open card.
    QByteArray CardContents();
    // The card lives in this test's own temporary directory, so each test starts from a card file
    // that does not exist yet.
    QString CardPath() const { return FDir->filePath("cffa1.kmc"); }

    ScratchWorkDir FWork;
    MachineFixture F;
    std::unique_ptr<QTemporaryDir> FDir;
};

// The directory comes first and the card filename is set before EnableCFFA1, so the card that
// installation creates is at CardPath.
void TstCFFA1::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    F.SetUp();
    F.Machine->Memcard().SetFilename(CardPath());
    F.Machine->EnableCFFA1();
}

// The machine is torn down before the directory holding its card file is deleted.
void TstCFFA1::cleanup() {
    F.TearDown();
    FDir.reset();
}

bool TstCFFA1::Api(int Command) {
    // LDX #Command; JSR $900C; NOP
    F.Program(0x0200, {0xA2, Command, 0x20, 0x0C, 0x90, 0xEA});
    F.Steps(4); // LDX, JSR, STX $9100, JMP $9012 (the trap)
    return F.Regs().PC == 0x0205 && F.Regs().S == 0xF0 && F.Mem()[0x9100] == Command;
}

void TstCFFA1::SetName(const QByteArray &Name) {
    // The byte at the name address itself is not part of the name.
    F.Poke(NameAt, "X" + Name + '\0');
    F.PokeWord(0x02, NameAt);
}

bool TstCFFA1::WriteFile(const QByteArray &Name, uint16_t Buffer, const QByteArray &Data) {
    F.Poke(Buffer, Data);
    F.PokeWord(0x00, Buffer);
    F.PokeWord(0x09, uint16_t(Data.size()));
    SetName(Name);
    F.Regs().P |= flagC; // the command clears it when it starts
    return Api(0x20) && !Carry();
}

bool TstCFFA1::ReadFile(const QByteArray &Name, uint16_t Buffer) {
    F.PokeWord(0x00, Buffer);
    SetName(Name);
    F.Regs().P |= flagC;
    return Api(0x22) && !Carry();
}

QStringList TstCFFA1::Listing() {
    QStringList titles;
    // Each title comes back at $9020, with the word at $0B pointing to it.
    if (!Api(0x10)) return {"<no return>"};
    for (int i = 0; i < 15; ++i) {
        if (!Api(0x12)) return {"<no return>"};
        const uint16_t at = F.PeekWord(0x0B);
        if (at != 0x9020) return {"<bad entry pointer>"};
        titles << QString::fromLatin1(F.Cpu().Binding()->ReadString(at));
    }
    // A nonzero marker, so a zero afterwards proves the call past the last block wrote it.
    F.PokeWord(0x0B, 0x1234);
    if (!Api(0x12) || F.PeekWord(0x0B) != 0) return {"<no end of listing>"};
    return titles;
}

QByteArray TstCFFA1::CardContents() {
    TLazMemcard &card = F.Machine->Memcard();
    QByteArray all;
    for (int i = 1; i <= 15; ++i) {
        card.SetBlockID(quint8(i));
        all += card.Header.ToBytes() + card.Block;
    }
    return all;
}

void TstCFFA1::installationWritesStubsAndId() {
    QVERIFY(F.Machine->CFFA1Installed());
    QVERIFY(F.Machine->Memcard().Active());
    QVERIFY(QFile::exists(CardPath())); // a missing card is created
    // The two-byte ID at $AFDC.
    QCOMPARE(F.Peek(0xAFDC, 2), Bytes({0xCF, 0xFA}));
    QCOMPARE(F.Mem()[0x9006], uint8_t(0x60));
    QCOMPARE(F.Mem()[0x9009], uint8_t(0x60));
    // The entry stub stores X at $9100 and jumps to $9012, where the command is trapped.
    QCOMPARE(F.Peek(0x900C, 6), Bytes({0x8E, 0x00, 0x91, 0x4C, 0x12, 0x90}));

    // JSR $9006; JSR $9009; NOP
    F.Program(0x0200, {0x20, 0x06, 0x90, 0x20, 0x09, 0x90, 0xEA});
    // JSR plus the RTS at $9006 returns to $0203 with the stack balanced. The second pair does the
    // same through $9009.
    F.Steps(2);
    QCOMPARE(F.Regs().PC, uint16_t(0x0203));
    QCOMPARE(F.Regs().S, uint8_t(0xF0));
    F.Steps(2);
    QCOMPARE(F.Regs().PC, uint16_t(0x0206));
    QCOMPARE(F.Regs().S, uint8_t(0xF0));
}

void TstCFFA1::entryStubStoresCommandAndReturns() {
    // Bit 5 set, carry (bit 0) clear.
    F.Regs().P = 0x20;
    QVERIFY(Api(0x10));
    QVERIFY(!Carry());
    F.Steps(1);
    QCOMPARE(F.Regs().PC, uint16_t(0x0206));
}

void TstCFFA1::sameNameReusesBlock() {
    const QByteArray first = Pattern(100, 1);
    const QByteArray second = Pattern(50, 99);
    QVERIFY(WriteFile("HELLO", 0x1000, first));
    QVERIFY(WriteFile("HELLO", 0x1000, second));

    TLazMemcard &card = F.Machine->Memcard();
    QCOMPARE(card.BlockList().at(0), QString("HELLO"));
    QCOMPARE(card.BlockList().at(1), QString("NONAME"));
    card.SetBlockID(1);
    QCOMPARE(card.Header.BlockType, btBasic);
    QCOMPARE(card.Header.AppType, atCFFA1);
    // The block holds the second write's 50 bytes, not the first write's 100.
    QCOMPARE(card.Header.DataSize, quint16(50));
    QCOMPARE(card.Block.left(50), second);

    // Filler plus a zeroed length word, so the read must supply both the data and the length.
    F.Poke(0x2000, QByteArray(64, char(0xEE)));
    F.PokeWord(0x09, 0);
    // The lowercase name finds "HELLO", so name lookup ignores case.
    QVERIFY(ReadFile("hello", 0x2000));
    QCOMPARE(F.PeekWord(0x09), uint16_t(50));
    QCOMPARE(F.Peek(0x2000, 50), second);
    // $2000 + 50 = $2032 keeps its filler: the read copies exactly DataSize bytes.
    QCOMPARE(F.Mem()[0x2032], uint8_t(0xEE));

    // The file reaches the card file when the card is written back.
    card.SetActive(false);
    // Opens the card file directly with 4096-byte blocks, after deactivation wrote the card back.
    TMemCard disk(CardPath(), 4096);
    TBlockHeader rec;
    disk.ReadBlockHeader(1, rec);
    QCOMPARE(rec.Title, QString("HELLO"));
    QCOMPARE(rec.DataSize, quint16(50));
    QCOMPARE(disk.ReadBlock(1).left(50), second);
}

void TstCFFA1::freshCardListing() {
    QCOMPARE(Listing(), QStringList(15, "NONAME"));
    // Past the end the pointer stays 0.
    F.PokeWord(0x0B, 0x1234);
    QVERIFY(Api(0x12));
    QCOMPARE(F.PeekWord(0x0B), uint16_t(0));

    QVERIFY(WriteFile("GAME", 0x1000, Pattern(10, 3)));
    QStringList expected(15, "NONAME");
    expected[0] = "GAME";
    QCOMPARE(Listing(), expected);
    // Restarting the listing and taking one entry leaves block 1's title, zero-terminated, at
    // $9020.
    QVERIFY(Api(0x10));
    QVERIFY(Api(0x12));
    QCOMPARE(F.Peek(0x9020, 5), QByteArray("GAME\0", 5));
}

void TstCFFA1::diskFullWhenEveryBlockIsUsed() {
    for (int i = 1; i <= 15; ++i)
        QVERIFY(WriteFile("F" + QByteArray::number(i), 0x1000, Pattern(8, i)));
    const QByteArray before = CardContents();

    // The 16th distinct name finds no block. Carry is set and the error text is kept for $04.
    QVERIFY(!WriteFile("F16", 0x1000, Pattern(8, 16)));
    QCOMPARE(F.Machine->CFFA1().LastError(), QString("Disk Full."));
    QCOMPARE(CardContents(), before);
    // An existing name still finds its block.
    QVERIFY(WriteFile("f3", 0x1000, Pattern(8, 33)));
    QCOMPARE(F.Machine->Memcard().BlockList().at(2), QString("f3"));
}

void TstCFFA1::diskFullFollowsFreeBlockStopRule() {
    // The first record of type 0 carries an AppType: no block counts as free,
    // although blocks 2 to 15 are blank.
    F.Machine->Memcard().SetActive(false);
    {
        // The record is written to the file while the card is inactive, and reactivating at the
        // next step makes the machine read it.
        TMemCard disk(CardPath(), 4096);
        TBlockHeader odd;
        odd.Title = "ODD";
        odd.BlockType = btFreeSpace;
        odd.AppType = 5;
        disk.WriteBlockHeader(1, odd);
        disk.Close();
    }
    F.Machine->Memcard().SetActive(true);
    const QByteArray before = CardContents();

    QVERIFY(!WriteFile("NEW", 0x1000, Pattern(8, 1)));
    QCOMPARE(F.Machine->CFFA1().LastError(), QString("Disk Full."));
    QCOMPARE(CardContents(), before);

    // A matching title is used whatever its block type.
    QVERIFY(WriteFile("odd", 0x1000, Pattern(8, 2)));
    TLazMemcard &card = F.Machine->Memcard();
    QCOMPARE(card.BlockList().at(0), QString("odd"));
    card.SetBlockID(1);
    QCOMPARE(card.Header.BlockType, btBasic);
}

// A blank block's title is NONAME, so this name matches block 1 with length 0. The length word
// goes from $FFFF to 0, and no byte is copied.
void TstCFFA1::nonameMatchesFirstFreeBlock() {
    // Reading "NONAME" from a blank card finds block 1, of length 0.
    F.PokeWord(0x09, 0xFFFF);
    F.Poke(0x2000, QByteArray(4, char(0xEE)));
    QVERIFY(ReadFile("NONAME", 0x2000));
    QCOMPARE(F.PeekWord(0x09), uint16_t(0));
    QCOMPARE(F.Peek(0x2000, 4), QByteArray(4, char(0xEE)));

    QVERIFY(WriteFile("FIRST", 0x1000, Pattern(20, 1)));
    const QByteArray data = Pattern(30, 2);
    // The first block with a matching title is block 2, a free block. It takes the name as
    // spelled, and block 3 stays NONAME.
    QVERIFY(WriteFile("noname", 0x1000, data));
    TLazMemcard &card = F.Machine->Memcard();
    QCOMPARE(card.BlockList().at(0), QString("FIRST"));
    QCOMPARE(card.BlockList().at(1), QString("noname"));
    QCOMPARE(card.BlockList().at(2), QString("NONAME"));

    QVERIFY(ReadFile("NoName", 0x3000));
    QCOMPARE(F.PeekWord(0x09), uint16_t(30));
    QCOMPARE(F.Peek(0x3000, 30), data);
}

void TstCFFA1::unknownCommandThenShowError_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("message");
    // Each row is a command value without a handler, with the text that $04 later prints.
    QTest::newRow("$30") << 0x30 << "CFFA1 API not implemented: $30";
    QTest::newRow("$05") << 0x05 << "CFFA1 API not implemented: $05";
    QTest::newRow("$FF") << 0xFF << "CFFA1 API not implemented: $FF";
    QTest::newRow("$2B") << 0x2B << "CFFA1 API not implemented: $2B";
}

void TstCFFA1::unknownCommandThenShowError() {
    QFETCH(int, command);
    QFETCH(QString, message);

    // Preset host lines, so the test can see exactly what $04 appends.
    F.Host->SetLines(QStringList{"Ready"});
    F.Regs().P = 0x20;
    QVERIFY(Api(command));
    QVERIFY(Carry());
    QCOMPARE(F.Machine->CFFA1().LastError(), message);
    QCOMPARE(F.Host->Lines(), QStringList{"Ready"}); // not shown yet

    // Command $04 appends the last error as one host line.
    QVERIFY(Api(0x04));
    QCOMPARE(F.Host->Lines(), (QStringList{"Ready", message}));
    // The error stays for the next $04.
    QVERIFY(Api(0x04));
    QCOMPARE(F.Host->Lines(), (QStringList{"Ready", message, message}));
}

void TstCFFA1::commandsLeaveCarryAlone_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("carry");
    // Each command is tried with carry clear and with carry set, and must return with the same
    // carry.
    for (int command : {0x04, 0x10, 0x12, 0x2E})
        for (bool carry : {false, true})
            QTest::addRow("$%02X carry %d", command, int(carry)) << command << carry;
}

void TstCFFA1::commandsLeaveCarryAlone() {
    QFETCH(int, command);
    QFETCH(bool, carry);
    // 0x21 sets carry (bit 0) and 0x20 clears it, with bit 5 set in both.
    F.Regs().P = carry ? 0x21 : 0x20;
    QVERIFY(Api(command));
    QCOMPARE(Carry(), carry);
}

void TstCFFA1::zeroPageSaveAndRestore() {
    const QByteArray saved = Pattern(256, 5);
    F.Poke(0x0000, saved);
    // JSR $9140; JSR $9135; NOP
    F.Program(0x0200, {0x20, 0x40, 0x91, 0x20, 0x35, 0x91, 0xEA});
    F.Steps(1);
    QCOMPARE(F.Regs().PC, uint16_t(0x0203));
    QCOMPARE(F.Peek(0x0000, 256), saved); // saving changes nothing

    F.Poke(0x0000, QByteArray(256, char(0xAA)));
    F.Steps(1);
    QCOMPARE(F.Regs().PC, uint16_t(0x0206));
    QCOMPARE(F.Regs().S, uint8_t(0xF0));
    // The restore brings back $00 to $FE only. $FF keeps the $AA written after the save.
    QCOMPARE(F.Peek(0x0000, 255), saved.left(255));
    QCOMPARE(F.Mem()[0xFF], uint8_t(0xAA));
}

void TstCFFA1::formatForgetsFiles() {
    QVERIFY(WriteFile("KEEP", 0x1000, Pattern(40, 1)));
    QVERIFY(WriteFile("MORE", 0x1000, Pattern(40, 2)));
    // Command $2E empties the card: every block lists as NONAME afterwards.
    QVERIFY(Api(0x2E));
    QCOMPARE(Listing(), QStringList(15, "NONAME"));

    F.Poke(0x2000, QByteArray(40, char(0xEE)));
    F.PokeWord(0x09, 0x4321);
    // A failed read leaves the length word and the buffer exactly as they were.
    QVERIFY(!ReadFile("KEEP", 0x2000));
    QCOMPARE(F.Machine->CFFA1().LastError(), QString("file not found."));
    QCOMPARE(F.PeekWord(0x09), uint16_t(0x4321));
    QCOMPARE(F.Peek(0x2000, 40), QByteArray(40, char(0xEE)));
}

void TstCFFA1::writeLimits_data() {
    QTest::addColumn<int>("buffer");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("error"); // empty: accepted

    // Blocks hold 4096 bytes: 4096 fits and 4097 does not. $F000 + 4096 = $10000 ends on $FFFF,
    // while $F001 + 4096 goes one byte past.
    QTest::newRow("one block") << 0x1000 << 4096 << QString();
    QTest::newRow("one byte over a block") << 0x1000 << 4097 << "File too large.";
    // Too long for a block and past $FFFF at once: the expected error is the size one.
    QTest::newRow("$FFFF bytes") << 0x1000 << 0xFFFF << "File too large.";
    QTest::newRow("ends at $FFFF") << 0xF000 << 4096 << QString();
    QTest::newRow("one byte past $FFFF") << 0xF001 << 4096 << "Buffer past end of memory.";
    QTest::newRow("well past $FFFF") << 0xFF00 << 0x0900 << "Buffer past end of memory.";
}

void TstCFFA1::writeLimits() {
    QFETCH(int, buffer);
    QFETCH(int, length);
    QFETCH(QString, error);

    const QByteArray small = Pattern(16, 7);
    // A 16-byte file named BIG in block 1, so a refused write can be shown to keep it.
    QVERIFY(WriteFile("BIG", 0x1000, small));
    const QByteArray before = CardContents();

    // Refused rows leave memory alone: a long buffer would cover the stubs.
    const QByteArray data = Pattern(qMin(length, 0x10000 - buffer), 11);
    if (error.isEmpty()) F.Poke(uint16_t(buffer), data);
    F.PokeWord(0x00, uint16_t(buffer));
    F.PokeWord(0x09, uint16_t(length));
    SetName("BIG");
    // Carry starts clear, so a set carry afterwards can only come from the command.
    F.Regs().P = 0x20;
    QVERIFY(Api(0x20));

    TLazMemcard &card = F.Machine->Memcard();
    if (error.isEmpty()) {
        QVERIFY(!Carry());
        card.SetBlockID(1);
        QCOMPARE(card.Header.DataSize, quint16(length));
        QCOMPARE(card.Block.left(length), data);
    } else {
        QVERIFY(Carry());
        QCOMPARE(F.Machine->CFFA1().LastError(), error);
        QCOMPARE(CardContents(), before);
        card.SetBlockID(1);
        QCOMPARE(card.Header.DataSize, quint16(16));
    }
}

void TstCFFA1::readStopsAtBlockAndMemoryEnd() {
    // A record that claims more bytes than its block holds.
    const QByteArray full = Pattern(4096, 21);
    F.Machine->Memcard().SetActive(false);
    {
        TMemCard disk(CardPath(), 4096);
        TBlockHeader rec;
        rec.Title = "HUGE";
        rec.BlockType = btBasic;
        rec.AppType = atCFFA1;
        // DataSize of 5000 is more than the block's 4096 bytes.
        rec.DataSize = 5000;
        disk.WriteBlockAndHeader(1, full, rec);
        disk.Close();
    }
    F.Machine->Memcard().SetActive(true);

    F.Poke(0x1000, QByteArray(0x1100, char(0xEE)));
    QVERIFY(ReadFile("HUGE", 0x1000));
    // The length word reports the record's 5000, while only 4096 bytes are copied. The filler from
    // $2000 on stays.
    QCOMPARE(F.PeekWord(0x09), uint16_t(5000));
    QCOMPARE(F.Peek(0x1000, 4096), full);
    QCOMPARE(F.Peek(0x2000, 0x100), QByteArray(0x100, char(0xEE)));

    // Near the end of memory nothing wraps to the zero page.
    F.Poke(0x0010, QByteArray(0xF0, char(0x77)));
    // From $FF00 only 256 bytes fit. The copy stops there, and the buffer pointer at $00 keeps
    // $FF00.
    QVERIFY(ReadFile("huge", 0xFF00));
    QCOMPARE(F.Peek(0xFF00, 256), full.left(256));
    QCOMPARE(F.PeekWord(0x00), uint16_t(0xFF00));
    QCOMPARE(F.Peek(0x0010, 0xF0), QByteArray(0xF0, char(0x77)));
}

void TstCFFA1::longNameIsCut() {
    const QByteArray name = "ABCDEFGHIJKLMNOPQRSTUVWXY"; // 25 characters
    QVERIFY(WriteFile(name, 0x1000, Pattern(5, 1)));
    // Titles keep the first 20 characters.
    QCOMPARE(F.Machine->Memcard().BlockList().at(0), QString("ABCDEFGHIJKLMNOPQRST"));
    QVERIFY(ReadFile(name.left(20), 0x2000));
    QCOMPARE(F.PeekWord(0x09), uint16_t(5));
}

// Saving, reading and looking up cut a long name the same way: the same
// 25-character name keeps one block and reads back under that name.
void TstCFFA1::longNamesShareOneBlock() {
    const QByteArray name = "A-NAME-OF-25-CHARACTERS!!";
    QCOMPARE(name.size(), 25);
    for (int i = 0; i < 3; ++i)
        QVERIFY(WriteFile(name, 0x1000, Pattern(8, i)));
    // Three saves of one name fill a single block whose title is the 20-character cut.
    QCOMPARE(Listing(), QStringList{"A-NAME-OF-25-CHARACT"} + QStringList(14, "NONAME"));
    F.Poke(0x2000, QByteArray(8, '\0'));
    QVERIFY(ReadFile(name, 0x2000));
    // Pattern(8, 2) is from the last save, i = 2.
    QCOMPARE(F.Peek(0x2000, 8), Pattern(8, 2));
    // A name that differs only after its 20th character is the same file.
    QVERIFY(ReadFile(name.left(20) + "OTHER", 0x2000));
}

// The card in memory is the truth: a burst of device writes costs one file
// write, and halting the program writes what is still waiting.
void TstCFFA1::writesReachTheFileCoalescedAndAtHalt() {
    // Searches the raw card file for the title's bytes.
    const auto onDisk = [this](const QByteArray &Title) {
        QFile f(CardPath());
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(Title);
    };
    QVERIFY(WriteFile("FIRST", 0x1000, Pattern(100, 1)));
    // The first write after a quiet period reaches the file at once.
    QVERIFY(onDisk("FIRST"));
    for (int i = 0; i < 50; ++i)
        QVERIFY(WriteFile("BURST" + QByteArray::number(i % 10), 0x1000, Pattern(100, i)));
    // Fifty quick writes are held in memory: none of the BURST titles is in the file yet.
    QVERIFY(!onDisk("BURST"));
    // JSR $FFF0: the halt call.
    F.Program(0x0300, {0x20, 0xF0, 0xFF});
    F.Steps(1);
    // The halt stops the clock and flushes the waiting change, so the card is no longer marked
    // modified.
    QVERIFY(!F.Machine->Clock().Running());
    QVERIFY(onDisk("BURST9"));
    QVERIFY(!F.Machine->Memcard().Modified());

    // Without a halt the waiting change reaches the file after the delay.
    QVERIFY(WriteFile("LATE", 0x1000, Pattern(10, 1)));
    QVERIFY(!onDisk("LATE"));
    // Waits up to two seconds for the delayed write to reach the file.
    QTRY_VERIFY_WITH_TIMEOUT(onDisk("LATE"), 2000);
}

QTEST_GUILESS_MAIN(TstCFFA1)
#include "tst_cffa1.moc"
