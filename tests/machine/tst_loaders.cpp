// Program loading: booting a card's bootable block, writing a built program
// to a card, and the BASIC image.
#include "MachineFixture.h"

#include "MemCard.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace machinetest;

namespace {

// Builds a block header from the four fields the tests care about, leaving every other field of
// TBlockHeader at its default.
TBlockHeader Rec(const QString &Title, quint8 Type, quint8 App, quint16 Size) {
    TBlockHeader r;
    r.Title = Title;
    r.BlockType = Type;
    r.AppType = App;
    r.DataSize = Size;
    return r;
}

// Block data: a load address, the program, then filler up to the block size.
QByteArray BootBlock(uint16_t Load, const QByteArray &Program) {
    // The load address goes first, low byte then high, so a load of $2000 gives the bytes 00 20.
    QByteArray b = Bytes({Load & 0xFF, Load >> 8}) + Program;
    // Pads to a full 4096-byte block with 0xEE, so bytes past the record's DataSize are visibly
    // filler. The padding size is only non-negative when Program is at most 4094 bytes.
    b.append(QByteArray(4096 - b.size(), char(0xEE)));
    return b;
}

} // namespace

// Each test gets a fresh machine fixture and a fresh temporary folder holding the card file
// boot.kmc. The scratch work folder is entered once for the whole class and left at the end.
class TstLoaders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FWork.Enter(); }
    void cleanupTestCase() { FWork.Leave(); }
    void init();
    void cleanup();

    void bootFromCard_data();
    void bootFromCard();
    void bootStopsAtEndOfMemory();
    void bootWithoutBootableBlockChangesNothing();
    void writeProgramToCard_data();
    void writeProgramToCard();
    void secondRunReplacesBootableBlock();
    void titleIsFileNameCut();
    void cardWithoutRoomIsRefused_data();
    void cardWithoutRoomIsRefused();
    void loadBasic_data();
    void loadBasic();
    void loadBasicWithoutImage();

private:
    // Names resolve inside the per-test temporary folder, so no test sees files left by another.
    QString Path(const QString &Name) const { return FDir->filePath(Name); }
    QString CardPath() const { return Path("boot.kmc"); }
    // Changes the card file while the machine has it closed.
    void EditCard(const std::function<void(TMemCard &)> &Edit);
    QByteArray CardFile();
    QString WriteHostFile(const QString &Name, const QByteArray &Data);

    ScratchWorkDir FWork;
    MachineFixture F;
    // Held by pointer so init can make a new folder for every test and cleanup can delete it.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstLoaders::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    F.SetUp();
    // A blank card file, closed: the loaders have to open it themselves.
    F.Machine->Memcard().SetFilename(CardPath());
    F.Machine->Memcard().SetActive(true);
    F.Machine->Memcard().SetActive(false);
}

void TstLoaders::cleanup() {
    // The fixture is torn down before the folder is removed, so the machine lets go of the card
    // file first.
    F.TearDown();
    FDir.reset();
}

void TstLoaders::EditCard(const std::function<void(TMemCard &)> &Edit) {
    // The machine's card is closed first, so the machine and this handle never hold the file at
    // once.
    F.Machine->Memcard().SetActive(false);
    // Opens the same file directly with 4096-byte blocks, the size BootBlock produces.
    TMemCard disk(CardPath(), 4096);
    Edit(disk);
    disk.Close();
}

QByteArray TstLoaders::CardFile() {
    // Closes the machine's card before reading, so before/after comparisons see the file as it
    // stands on disk. A failed open gives an empty array.
    F.Machine->Memcard().SetActive(false);
    QFile f(CardPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TstLoaders::WriteHostFile(const QString &Name, const QByteArray &Data) {
    QFile f(Path(Name));
    // An empty path reports either a failed open or a short write; writeProgramToCard checks for
    // it with QVERIFY.
    if (!f.open(QIODevice::WriteOnly) || f.write(Data) != Data.size()) return {};
    return f.fileName();
}

void TstLoaders::bootFromCard_data() {
    QTest::addColumn<int>("load");
    QTest::addColumn<int>("size"); // DataSize of the record
    QTest::addColumn<int>("stored");
    QTest::newRow("$2000, 5 bytes") << 0x2000 << 5 << 5;
    // The record claims 3 bytes but 10 are stored, so only 3 may reach memory.
    QTest::newRow("$C000, record shorter than the data") << 0xC000 << 3 << 10;
    QTest::newRow("$0400, 1000 bytes") << 0x0400 << 1000 << 1000;
}

void TstLoaders::bootFromCard() {
    QFETCH(int, load);
    QFETCH(int, size);
    QFETCH(int, stored);

    // Holds stored bytes, of which only the first size are claimed by the record.
    const QByteArray program = Pattern(stored, 4);
    EditCard([&](TMemCard &disk) {
        // Block 1 holds data, not a bootable program, so the loader must pass over it.
        disk.WriteBlockAndHeader(1, QByteArray(4096, char(0x11)), Rec("DATA", btBasic, atCFFA1, 9));
        disk.WriteBlockAndHeader(2, BootBlock(uint16_t(load), program),
                                 Rec("GAME", btBootable, atVantrelCompiler, quint16(size)));
        // A second bootable block; its bytes must never reach $3000.
        disk.WriteBlockAndHeader(3, BootBlock(0x3000, Pattern(8, 5)),
                                 Rec("OTHER", btBootable, atVantrelCompiler, 8));
    });
    // Writes 0x55 for 16 bytes on either side of the program area, so any write outside [load,
    // load+size) shows. For the $C000 row this covers $BFF0 to $C019, and $C003 must keep 0x55.
    F.Poke(uint16_t(load - 16), QByteArray(stored + 32, char(0x55)));
    F.Poke(0x3000, QByteArray(8, char(0x55)));
    F.Regs().S = 0xFF;
    F.Regs().P = 0x20;

    // The card was left closed in init, so boot has to open it itself; the Active check verifies
    // this.
    F.Machine->BootFromCard();

    QVERIFY(F.Machine->Memcard().Active());
    QCOMPARE(F.Peek(uint16_t(load), size), program.left(size));
    QCOMPARE(F.Mem()[load + size], uint8_t(0x55)); // DataSize bytes, no more
    QCOMPARE(F.Mem()[load - 1], uint8_t(0x55));
    QCOMPARE(F.Peek(0x3000, 8), QByteArray(8, char(0x55))); // the first bootable block wins
    QCOMPARE(F.Cpu().VectorIRQ(), quint16(0xFFF0));
    // Booting points the reset vector at the load address and PC starts there, with the core left
    // stopped.
    QCOMPARE(F.Cpu().VectorRST(), quint16(load));
    QCOMPARE(F.Regs().PC, uint16_t(load));
    QVERIFY(F.Regs().P & flagI); // the core was reset
    QVERIFY(!F.Cpu().Running());
}

void TstLoaders::bootStopsAtEndOfMemory() {
    // Loading 16 bytes at $FFF0 would run past $FFFF, so the loader must stop at the end of memory
    // and not wrap.
    const QByteArray program = Pattern(16, 6);
    EditCard([&](TMemCard &disk) {
        disk.WriteBlockAndHeader(1, BootBlock(0xFFF0, program),
                                 Rec("HIGH", btBootable, atVantrelCompiler, 16));
    });
    // These sentinels at the bottom of memory reveal any wrap-around to $0000.
    F.Poke(0x0000, QByteArray(16, char(0x55)));
    F.Machine->BootFromCard();
    QCOMPARE(F.Peek(0xFFF0, 10), program.left(10));
    QCOMPARE(F.Peek(0x0000, 16), QByteArray(16, char(0x55)));
    QCOMPARE(F.Cpu().VectorRST(), quint16(0xFFF0));
    QCOMPARE(F.Cpu().VectorIRQ(), quint16(0xFFF0));
    QCOMPARE(F.Regs().PC, uint16_t(0xFFF0));
}

void TstLoaders::bootWithoutBootableBlockChangesNothing() {
    // The only block holds data, so there is nothing to boot.
    EditCard([&](TMemCard &disk) {
        disk.WriteBlockAndHeader(1, BootBlock(0x2000, Pattern(8, 1)),
                                 Rec("DATA", btBasic, atCFFA1, 8));
    });
    // All of memory gets a pattern, so a write anywhere would show.
    const QByteArray memory = Pattern(TSaveState::MemorySize, 8);
    F.Poke(0x0000, memory);
    F.Regs().PC = 0x1234;
    F.Machine->BootFromCard();
    // The card is still opened even though nothing boots.
    QVERIFY(F.Machine->Memcard().Active());
    QCOMPARE(F.Peek(0x0000, TSaveState::MemorySize), memory);
    QCOMPARE(F.Regs().PC, uint16_t(0x1234));
}

void TstLoaders::writeProgramToCard_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("fits");

    QTest::newRow("raw") << "game.bin" << 100 << true;
    QTest::newRow("raw without extension") << "GAME" << 10 << true;
    // A raw file gets a 2-byte load address in front. That lets 4094 bytes fill a 4096-byte block,
    // while 4095 do not fit.
    QTest::newRow("raw filling the block") << "fill.bin" << 4094 << true;
    QTest::newRow("raw 4095 bytes") << "big.bin" << 4095 << false;
    QTest::newRow("prg") << "game.prg" << 100 << true;
    // A .prg already starts with its own load address, so all 4096 bytes fit and 4097 are refused.
    QTest::newRow("prg 4095 bytes") << "big.prg" << 4095 << true;
    QTest::newRow("prg filling the block") << "fill.prg" << 4096 << true;
    QTest::newRow("prg 4097 bytes") << "huge.prg" << 4097 << false;
}

void TstLoaders::writeProgramToCard() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(bool, fits);

    // Only the .prg extension decides which stored layout is expected.
    const bool prg = name.endsWith(".prg");
    QByteArray file = Pattern(size, 12);
    // The bytes 00 C0 make the file's own load address $C000, which takes the place of the 0x2000
    // passed below.
    if (prg) file.replace(0, 2, Bytes({0x00, 0xC0})); // its own load address
    const QString path = WriteHostFile(name, file);
    QVERIFY(!path.isEmpty());
    // Keeps the card file as it was, to prove that a refused program leaves it byte for byte
    // unchanged.
    const QByteArray before = CardFile();

    if (!fits) {
        try {
            // Only ECardBlockError with exactly this message passes; any other exception type
            // fails the test.
            F.Machine->WriteProgramToCard(path, 0x2000);
            QFAIL("the program was written");
        } catch (const ECardBlockError &e) {
            QCOMPARE(QString(e.what()), QString("Not enough space in block!"));
        }
        QCOMPARE(CardFile(), before);
        return;
    }

    F.Machine->WriteProgramToCard(path, 0x2000);
    TLazMemcard &card = F.Machine->Memcard();
    QVERIFY(card.Active());
    // On the blank card the program takes block 1, which is entry 0 of BlockList, titled with the
    // host file name.
    QCOMPARE(card.BlockList().at(0), name);
    card.SetBlockID(1);
    QCOMPARE(card.Header.BlockType, btBootable);
    QCOMPARE(card.Header.AppType, atVantrelCompiler);
    // DataSize equals the host file's size in both layouts.
    QCOMPARE(card.Header.DataSize, quint16(size));
    // A raw file is stored after the address 0x2000, written as 00 20; a .prg is stored exactly as
    // read.
    const QByteArray stored = prg ? file : Bytes({0x00, 0x20}) + file;
    QCOMPARE(card.Block.left(stored.size()), stored);

    // Booting the card loads the program.
    F.Machine->BootFromCard();
    // Boot uses $C000 from a .prg and the passed $2000 for a raw file. A .prg's two address bytes
    // are not loaded into memory.
    const int load = prg ? 0xC000 : 0x2000;
    const QByteArray program = prg ? file.mid(2) : file;
    QCOMPARE(F.Regs().PC, uint16_t(load));
    QCOMPARE(F.Peek(uint16_t(load), int(program.size())), program);
}

void TstLoaders::secondRunReplacesBootableBlock() {
    EditCard([&](TMemCard &disk) {
        // Block 1 holds data, so the first program lands in block 2, which is entry 1 of
        // BlockList.
        disk.WriteBlockAndHeader(1, QByteArray(4096, char(0x11)), Rec("DATA", btBasic, atCFFA1, 9));
    });
    F.Machine->WriteProgramToCard(WriteHostFile("one.bin", Pattern(300, 1)), 0x2000);
    QCOMPARE(F.Machine->Memcard().BlockList().at(1), QString("one.bin"));

    const QByteArray two = Pattern(40, 2);
    // A second write with a new address reuses the bootable block instead of taking free block 3.
    F.Machine->WriteProgramToCard(WriteHostFile("two.bin", two), 0x3000);
    TLazMemcard &card = F.Machine->Memcard();
    QCOMPARE(card.BlockList().at(0), QString("DATA"));
    QCOMPARE(card.BlockList().at(1), QString("two.bin"));
    // Block 3 stays unused and is listed under the NONAME title.
    QCOMPARE(card.BlockList().at(2), QString("NONAME"));
    card.SetBlockID(2);
    QCOMPARE(card.Header.DataSize, quint16(40));
    // The block starts with $3000 written as 00 30, followed by the 40 program bytes.
    QCOMPARE(card.Block.left(42), Bytes({0x00, 0x30}) + two);
    card.SetBlockID(1);
    // The data block in block 1 is untouched.
    QCOMPARE(card.Block, QByteArray(4096, char(0x11)));
}

void TstLoaders::titleIsFileNameCut() {
    const QString path = WriteHostFile("a_very_long_program_name.bin", Pattern(10, 1));
    F.Machine->WriteProgramToCard(path, 0x2000);
    // The title is the first 20 characters of the file name; "a_very_long_program_" is exactly 20.
    QCOMPARE(F.Machine->Memcard().BlockList().at(0), QString("a_very_long_program_"));
}

void TstLoaders::cardWithoutRoomIsRefused_data() {
    QTest::addColumn<bool>("stopRule");
    QTest::newRow("every block used") << false;
    // Per this row, a blank record with a nonzero AppType ends the search for room, just as a full
    // card does.
    QTest::newRow("first blank record carries an AppType") << true;
}

void TstLoaders::cardWithoutRoomIsRefused() {
    QFETCH(bool, stopRule);
    EditCard([&](TMemCard &disk) {
        if (stopRule) {
            // Only block 1's header is written: btFreeSpace with AppType 5.
            disk.WriteBlockHeader(1, Rec("ODD", btFreeSpace, 5, 0));
            return;
        }
        // Fills blocks 1 to 15 with data records, so no free block remains.
        for (int i = 1; i <= 15; ++i)
            disk.WriteBlockAndHeader(i, QByteArray(4096, char(i)),
                                     Rec(QString("F%1").arg(i), btBasic, atCFFA1, 1));
    });
    const QByteArray before = CardFile();
    const QString path = WriteHostFile("game.bin", Pattern(10, 1));
    // A refusal raises ELoadError, and the card file must then compare equal to its earlier bytes.
    QVERIFY_THROWS_EXCEPTION(ELoadError, F.Machine->WriteProgramToCard(path, 0x2000));
    QCOMPARE(CardFile(), before);
}

void TstLoaders::loadBasic_data() {
    QTest::addColumn<bool>("viaGameApi");
    QTest::newRow("menu") << false;
    QTest::newRow("game API $70") << true;
}

void TstLoaders::loadBasic() {
    QFETCH(bool, viaGameApi);
    const QByteArray image = Pattern(300, 17);
    F.Machine->SetBasicImage(image);
    // Writes 0x55 from $4FF0 to $517F around the 300-byte image, so $4FFF and $512C ($5000 + 300)
    // must keep it.
    F.Poke(0x4FF0, QByteArray(400, char(0x55)));
    // The counter must rise after the load, showing the host was told of a device change.
    const int changes = F.Host->DeviceChanges;

    if (viaGameApi)
        F.Machine->GameAPICall(0x70);
    else
        F.Machine->LoadBasic();

    QCOMPARE(F.Peek(0x5000, 300), image);
    QCOMPARE(F.Mem()[0x4FFF], uint8_t(0x55));
    QCOMPARE(F.Mem()[0x5000 + 300], uint8_t(0x55));
    QCOMPARE(F.Cpu().VectorRST(), quint16(0x5000));
    QCOMPARE(F.Regs().PC, uint16_t(0x5000));
    QVERIFY(F.Machine->BasicLoaded());
    QVERIFY(F.Host->DeviceChanges > changes);
    QVERIFY(!F.Cpu().Running());
}

void TstLoaders::loadBasicWithoutImage() {
    // A whole-memory pattern and a set PC show that a refused load writes nothing.
    const QByteArray memory = Pattern(TSaveState::MemorySize, 2);
    F.Poke(0x0000, memory);
    F.Regs().PC = 0x1234;
    // This fresh fixture has no BASIC image, so LoadBasic throws ELoadError.
    QVERIFY_THROWS_EXCEPTION(ELoadError, F.Machine->LoadBasic());
    QCOMPARE(F.Peek(0x0000, TSaveState::MemorySize), memory);
    QCOMPARE(F.Regs().PC, uint16_t(0x1234));
    QVERIFY(!F.Machine->BasicLoaded());
}

QTEST_GUILESS_MAIN(TstLoaders)
#include "tst_loaders.moc"
