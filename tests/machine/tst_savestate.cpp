// Save states: what a round trip restores, the file layout, the CFFA1 flag,
// and damaged files that must leave the machine exactly as it was.
#include "MachineFixture.h"

#include "MemCard.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <zlib.h>

using namespace machinetest;

namespace {

// Compresses Data as a raw deflate stream; window bits of -15 tell zlib to write no header or
// checksum. The output is sized by deflateBound so one Z_FINISH call completes. A failed init or
// any result other than Z_STREAM_END returns an empty array.
QByteArray RawDeflate(const QByteArray &Data, int Level) {
    z_stream z{};
    if (deflateInit2(&z, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    QByteArray out(qsizetype(deflateBound(&z, uLong(Data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Data.constData()));
    z.avail_in = uInt(Data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// A zlib stream (two-byte header and checksum) instead of a raw one.
QByteArray ZlibDeflate(const QByteArray &Data) {
    // compress2 writes a zlib stream with its header and Adler-32 trailer at level 9. size is the
    // bound going in and the real length coming out.
    uLongf size = compressBound(uLong(Data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size,
              reinterpret_cast<const Bytef *>(Data.constData()), uLong(Data.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

// Holds the result of one inflate call: the zlib return code, the bytes produced, and the input
// left over.
struct InflateResult {
    // Stays Z_OK, with Data empty, when inflateInit2 fails.
    int Rc = Z_OK;
    QByteArray Data;
    uInt Unused = 0; // input bytes left after the stream ended
};

// Inflates In with a single Z_FINISH call into a 0x20000-byte buffer. WindowBits -15 reads raw
// deflate and 15 reads a zlib stream. Rc is Z_STREAM_END only for a complete stream, and Unused
// counts the bytes after its end, so trailing data shows.
InflateResult Inflate(const QByteArray &In, int WindowBits) {
    InflateResult r;
    z_stream z{};
    if (inflateInit2(&z, WindowBits) != Z_OK) return r;
    r.Data = QByteArray(0x20000, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(In.constData()));
    z.avail_in = uInt(In.size());
    z.next_out = reinterpret_cast<Bytef *>(r.Data.data());
    z.avail_out = uInt(r.Data.size());
    r.Rc = inflate(&z, Z_FINISH);
    r.Data.resize(qsizetype(z.total_out));
    r.Unused = z.avail_in;
    inflateEnd(&z);
    return r;
}

// Writes Value as four bytes, low byte first, in two's complement: -1 gives FF FF FF FF and
// 0x80000000 gives 00 00 00 80.
QByteArray Le32(qint32 Value) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(quint32(Value) >> (8 * i));
    return b;
}

// A name with a non-ASCII letter checks that the card name is written as UTF-8.
const QString CardName = QString::fromUtf8("Cards/K\xC3\xA4se.kmc");
// The literal is split so the hex escape \xDF does not swallow the following 'e'. The empty middle
// line checks that blank lines survive.
const QStringList ConsoleLines{QString::fromLatin1("Gr\xF6\xDF"
                                                   "e 42"),
                               "", "READY"};

// A complete, valid file built without the machine.
QByteArray ValidFile(bool CFFA1 = false) {
    // The card name is 15 bytes and the text 17; damagedFileChangesNothing_data builds its offsets
    // from these lengths.
    TSaveState s;
    s.ViewAddress = 0x0300;
    s.Interval = 250;
    s.CFFA1 = CFFA1;
    s.KonsoleMode = kmEcho;
    // Register values in the struct's brace order, with PC $4567 last;
    // namedCardIsOnlyLookedForInCards checks that PC to see the state was applied.
    s.Registers = {0x11, 0x22, 0x33, 0x24, 0xE0, 0, 0x4567};
    s.CardName = "Cards/State.kmc";
    s.ConsoleText = "LINE ONE\nLINE TWO";
    s.Memory = Pattern(TSaveState::MemorySize, 3);
    return s.Encode();
}

} // namespace

// Each test gets a fresh machine fixture and a temporary folder for state files. Relative card
// names under Cards resolve in the scratch work folder, which is entered for the whole class.
class TstSaveState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FWork.Enter(); }
    void cleanupTestCase() { FWork.Leave(); }
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void stateWithDeviceReinstallsIt();
    void deviceFlagFollowsIdBytes_data();
    void deviceFlagFollowsIdBytes();
    void headerLayout();
    void memoryIsOneRawDeflateStream();
    void damagedFileChangesNothing_data();
    void damagedFileChangesNothing();
    void namedCardIsOnlyLookedForInCards_data();
    void namedCardIsOnlyLookedForInCards();
    void unusableCardChangesNothing_data();
    void unusableCardChangesNothing();
    void savingWritesTheCard();

private:
    // State files go in the per-test temporary folder, apart from the Cards folder.
    QString Path(const QString &Name) const { return FDir->filePath(Name); }
    QByteArray ReadFile(const QString &Name) const;
    // A game that differs from ValidFile() in every stored item.
    void DistinctGame();

    ScratchWorkDir FWork;
    MachineFixture F;
    // Recreated for each test in init and removed after the fixture in cleanup.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstSaveState::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    F.SetUp();
}

void TstSaveState::cleanup() {
    F.TearDown();
    FDir.reset();
}

// Returns the whole contents, or an empty array when the file cannot be opened.
QByteArray TstSaveState::ReadFile(const QString &Name) const {
    QFile f(Path(Name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TstSaveState::DistinctGame() {
    // Memory, registers, view address, speed, update flags, console mode and text, and card name
    // all get values different from ValidFile.
    F.Poke(0x0000, Pattern(TSaveState::MemorySize, 200));
    F.Regs() = {0x99, 0x88, 0x77, 0xE7, 0x40, 0, 0x1357};
    F.Host->View = 0x4000;
    F.Machine->Clock().SetSpeed(TMachineClock::SpeedOfInterval(1000));
    F.Host->Cycle = true;
    F.Host->Reg = true;
    F.Host->Konsole.SetEnforceCaps(true);
    F.Host->Konsole.SetMode(kmCommand);
    F.Host->SetLines(QStringList{"before"});
    // The card name is set on both the machine and the host, so a failed load can be shown to
    // leave both as Cards/Before.kmc.
    F.Machine->Memcard().SetFilename("Cards/Before.kmc");
    F.Host->CardName = "Cards/Before.kmc";
}

void TstSaveState::roundTrip_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("caps");
    QTest::addColumn<bool>("cycle");
    QTest::addColumn<bool>("reg");
    QTest::addColumn<int>("interval");
    // Each row uses a different console mode and flag mix. Each interval must come back exactly
    // from Interval() after the load.
    QTest::newRow("echo, caps, register line") << 1 << true << false << true << 25;
    QTest::newRow("command, cycle updates") << 0 << false << true << false << 500;
    QTest::newRow("raw, both updates") << 2 << true << true << true << 1000;
}

void TstSaveState::roundTrip() {
    QFETCH(int, mode);
    QFETCH(bool, caps);
    QFETCH(bool, cycle);
    QFETCH(bool, reg);
    QFETCH(int, interval);

    const QByteArray memory = Pattern(TSaveState::MemorySize, 42);
    const TCPURegisters regs{0x01, 0x02, 0x03, 0xA5, 0xC0, 0, 0x1234};
    F.Poke(0x0000, memory);
    F.Regs() = regs;
    F.Host->SetLines(ConsoleLines);
    F.Host->Konsole.SetMode(TKonsoleMode(mode));
    F.Host->Konsole.SetEnforceCaps(caps);
    F.Host->Cycle = cycle;
    F.Host->Reg = reg;
    F.Machine->Clock().SetSpeed(TMachineClock::SpeedOfInterval(interval));
    F.Host->View = 0x0310;
    F.Machine->Memcard().SetFilename(CardName);
    F.Machine->SaveState(Path("game.sav"));

    // Everything that was saved is now changed, so each comparison below proves the load restored
    // it.
    DistinctGame();
    // (mode + 1) % 3 always differs from mode for modes 0 to 2; the other settings are flipped.
    F.Host->Konsole.SetMode(TKonsoleMode((mode + 1) % 3));
    F.Host->Konsole.SetEnforceCaps(!caps);
    F.Host->Cycle = !cycle;
    F.Host->Reg = !reg;
    F.Machine->LoadState(Path("game.sav"));

    QCOMPARE(F.Peek(0x0000, TSaveState::MemorySize), memory);
    QCOMPARE(F.Regs().A, regs.A);
    QCOMPARE(F.Regs().X, regs.X);
    QCOMPARE(F.Regs().Y, regs.Y);
    QCOMPARE(F.Regs().P, regs.P);
    QCOMPARE(F.Regs().S, regs.S);
    QCOMPARE(F.Regs().PC, regs.PC);
    QCOMPARE(F.Host->Lines(), ConsoleLines);
    QCOMPARE(int(F.Host->Konsole.Mode()), mode);
    QCOMPARE(F.Host->Konsole.EnforceCaps(), caps);
    QCOMPARE(F.Host->Cycle, cycle);
    QCOMPARE(F.Host->Reg, reg);
    QCOMPARE(int(F.Machine->Clock().Interval()), interval);
    QCOMPARE(F.Host->View, uint16_t(0x0310));
    QCOMPARE(F.Machine->Memcard().Filename(), CardName);
    QCOMPARE(F.Host->CardName, CardName);
    // A state saved without the device neither opens the card nor installs the device.
    QVERIFY(!F.Machine->Memcard().Active());
    QVERIFY(!F.Machine->CFFA1Installed());
    QVERIFY(!F.Cpu().Running());
    QVERIFY(!F.Machine->Clock().Running());
    // Refreshes show that the host redrew after the load.
    QVERIFY(F.Host->Refreshes > 0);
}

void TstSaveState::stateWithDeviceReinstallsIt() {
    const QString card = "Cards/device.kmc";
    F.Machine->Memcard().SetFilename(card);
    F.Machine->EnableCFFA1();
    F.Machine->SaveState(Path("device.sav"));
    // Byte 11 of the file is the device flag, which is 1 here.
    QCOMPARE(ReadFile("device.sav").at(11), char(1));

    // A new binding has none of the device's traps.
    F.TearDown();
    // A fresh fixture means the device can only come back from the state file.
    F.SetUp();
    QVERIFY(!F.Machine->CFFA1Installed());
    F.Machine->LoadState(Path("device.sav"));

    QVERIFY(F.Machine->CFFA1Installed());
    QVERIFY(F.Machine->Memcard().Active());
    QCOMPARE(F.Machine->Memcard().Filename(), card);
    QCOMPARE(F.Host->CardName, card);
    // The id bytes CF FA at $AFDC come back with memory.
    QCOMPARE(F.Peek(0xAFDC, 2), Bytes({0xCF, 0xFA}));
    // LDX #$30; JSR $900C: the dispatcher answers and control comes back.
    F.Program(0x0200, {0xA2, 0x30, 0x20, 0x0C, 0x90, 0xEA});
    // P starts with carry clear, so a set carry after the call can only come from the dispatcher.
    F.Regs().P = 0x20;
    F.Steps(4);
    // PC at $0205, the NOP after the three-byte JSR, shows the call returned to its caller.
    QCOMPARE(F.Regs().PC, uint16_t(0x0205));
    QVERIFY(F.Regs().P & flagC);
    QCOMPARE(F.Machine->CFFA1().LastError(), QString("CFFA1 API not implemented: $30"));
}

void TstSaveState::deviceFlagFollowsIdBytes_data() {
    QTest::addColumn<bool>("install");
    QTest::addColumn<int>("overwrite"); // address set to 0, or -1
    QTest::addColumn<bool>("pokeId");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("device") << true << -1 << false << true;
    // With the device installed, clearing either id byte is enough to record no device.
    QTest::newRow("device, $AFDC overwritten") << true << 0xAFDC << false << false;
    QTest::newRow("device, $AFDD overwritten") << true << 0xAFDD << false << false;
    QTest::newRow("no device") << false << -1 << false << false;
    // Without the device, writing the two id bytes is enough to record one.
    QTest::newRow("no device, id bytes in memory") << false << -1 << true << true;
}

void TstSaveState::deviceFlagFollowsIdBytes() {
    QFETCH(bool, install);
    QFETCH(int, overwrite);
    QFETCH(bool, pokeId);
    QFETCH(bool, recorded);

    F.Machine->Memcard().SetFilename("Cards/id.kmc");
    if (install) F.Machine->EnableCFFA1();
    if (overwrite >= 0) F.Mem()[overwrite] = 0;
    if (pokeId) F.Poke(0xAFDC, Bytes({0xCF, 0xFA}));
    F.Machine->SaveState(Path("id.sav"));
    // The flag at offset 11 follows the id bytes in memory, not the EnableCFFA1 call.
    QCOMPARE(ReadFile("id.sav").at(11), char(recorded ? 1 : 0));

    F.TearDown();
    F.SetUp();
    F.Machine->LoadState(Path("id.sav"));
    QCOMPARE(F.Machine->CFFA1Installed(), recorded);
    // Loading installs the device and opens the card exactly when the flag was recorded.
    QCOMPARE(F.Machine->Memcard().Active(), recorded);
}

void TstSaveState::headerLayout() {
    F.Host->View = 0x1234;
    F.Machine->Clock().SetSpeed(TMachineClock::SpeedOfInterval(100));
    F.Host->Cycle = true;
    F.Host->Reg = false;
    F.Host->Konsole.SetEnforceCaps(true);
    F.Host->Konsole.SetMode(kmEcho);
    F.Regs() = {0x11, 0x22, 0x33, 0x44, 0x55, 0, 0x6677};
    F.Host->SetLines(ConsoleLines);
    F.Machine->Memcard().SetFilename(CardName);
    F.Machine->SaveState(Path("layout.sav"));
    const QByteArray file = ReadFile("layout.sav");

    const QByteArray header =
        QByteArray("STZ*") + Bytes({0x34, 0x12, 0x64, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
                                    0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x00, 0x77, 0x66});
    // The first 24 bytes hold, in order: "STZ*", then view $1234 and interval 100 low byte first.
    // Next come three one-byte flags, the false register flag being the 0 between two 1s, and the
    // device flag 0 at 11. Last are the console mode as a 32-bit value at 12 and the registers,
    // ending with PC $6677 low byte first.
    QCOMPARE(file.left(24), header);
    // The card name as UTF-8, the console text as Latin-1, lines joined by LF.
    const QByteArray name("Cards/K\xC3\xA4se.kmc");
    const QByteArray text("Gr\xF6\xDF"
                          "e 42\n\nREADY");
    // Each string is a 32-bit little-endian length followed by its bytes, with no terminator; the
    // name comes first, then the text.
    const QByteArray strings = Le32(qint32(name.size())) + name + Le32(qint32(text.size())) + text;
    QCOMPARE(file.mid(24, strings.size()), strings);
}

void TstSaveState::memoryIsOneRawDeflateStream() {
    const QByteArray memory = Pattern(TSaveState::MemorySize, 9);
    F.Poke(0x0000, memory);
    F.Host->SetLines(QStringList{"abc"});
    F.Machine->Memcard().SetFilename("Cards/x.kmc");
    F.Machine->SaveState(Path("raw.sav"));
    const QByteArray file = ReadFile("raw.sav");
    // The memory stream starts after the 24-byte header, a 4-byte name length, the 11 bytes of
    // "Cards/x.kmc", a 4-byte text length and the 3 bytes of "abc".
    const QByteArray stream = file.mid(24 + 4 + 11 + 4 + 3);

    const InflateResult raw = Inflate(stream, -15);
    QCOMPARE(raw.Rc, Z_STREAM_END);
    QCOMPARE(raw.Data, memory);
    QCOMPARE(raw.Unused, 0u);                        // the stream ends at the end of the file
    // A zlib reader rejects the stream, showing it has no zlib header.
    QVERIFY(Inflate(stream, 15).Rc != Z_STREAM_END); // no zlib header
    // The stream must match zlib's own level-9 raw output byte for byte.
    QCOMPARE(stream, RawDeflate(memory, 9));         // the maximum level
}

void TstSaveState::damagedFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray valid = ValidFile();
    const int l1 = 15; // "Cards/State.kmc"
    const int l2 = 17; // "LINE ONE\nLINE TWO"
    // 24 header bytes plus two 4-byte lengths make 32, so the memory stream starts at 32 + 15 + 17
    // = 64.
    const int strings = 32 + l1 + l2;
    const QByteArray deflated = valid.mid(strings);
    QVERIFY(deflated.size() > 100);
    // Guards the offsets used below: the lengths really sit at 24 and at 28 + l1.
    QCOMPARE(valid.mid(24, 4), Le32(l1));
    QCOMPARE(valid.mid(28 + l1, 4), Le32(l2));

    QTest::newRow("empty file") << QByteArray();
    // The cuts fall inside and just past each part: the magic, the header, the name length, the
    // name, the text length, the text, and the middle of the deflated memory.
    for (int cut : {3, 4, 23, 24, 27, 28, 28 + l1 - 1, 28 + l1, 28 + l1 + 3, strings - 1, strings,
                    strings + 1, strings + int(deflated.size()) / 2})
        QTest::addRow("cut at %d", cut) << valid.left(cut);
    QTest::newRow("last byte missing") << valid.left(valid.size() - 1);

    QByteArray wrong = valid;
    // Byte 3 is the '*' of the magic.
    wrong[3] = '+';
    QTest::newRow("wrong magic") << wrong;
    QTest::newRow("lower-case magic") << QByteArray("stz*") + valid.mid(4);

    QByteArray negative = valid;
    negative.replace(24, 4, Le32(-1));
    QTest::newRow("negative name length") << negative;
    negative = valid;
    // 0x80000000 is the most negative 32-bit length.
    negative.replace(28 + l1, 4, Le32(qint32(0x80000000u)));
    QTest::newRow("negative text length") << negative;
    QByteArray tooLong = valid;
    // A length equal to the whole file cannot fit after the header.
    tooLong.replace(24, 4, Le32(qint32(valid.size())));
    QTest::newRow("name longer than the file") << tooLong;
    tooLong = valid;
    tooLong.replace(28 + l1, 4, Le32(qint32(valid.size())));
    QTest::newRow("text longer than the file") << tooLong;

    // Puts console modes outside the 0 to 2 used by roundTrip at offset 12.
    for (qint32 mode : {-7, 3, qint32(0x80000000u)}) {
        QByteArray badMode = valid;
        badMode.replace(12, 4, Le32(mode));
        QTest::addRow("console mode %d", mode) << badMode;
    }

    // Keeps the valid header and strings, with only the memory part replaced.
    const QByteArray head = valid.left(strings);
    QTest::newRow("bad deflate bytes") << head + QByteArray(40, char(0xFF));
    // The right image in the wrong wrapping must be refused.
    QTest::newRow("zlib stream") << head + ZlibDeflate(Pattern(TSaveState::MemorySize, 3));
    // Images of 65535, 65537 and 0 bytes must all be refused.
    QTest::newRow("65535 bytes") << head + RawDeflate(Pattern(65535, 3), 9);
    QTest::newRow("65537 bytes") << head + RawDeflate(Pattern(65537, 3), 9);
    QTest::newRow("no bytes") << head + RawDeflate(QByteArray(), 9);

    const QByteArray device = ValidFile(true);
    // With the device flag set, a truncated memory image must still fail rather than load.
    QTest::newRow("device flag, memory cut short") << device.left(device.size() - 10);
    // Anything after the stream, even a single zero byte or a second complete stream, makes the
    // file invalid.
    QTest::newRow("a byte after the memory image") << valid + '\0';
    QTest::newRow("a second stream after the memory image") << valid + RawDeflate("x", 9);
}

void TstSaveState::damagedFileChangesNothing() {
    QFETCH(QByteArray, bytes);

    // Decode on its own must throw before the same bytes are tried through the machine.
    QVERIFY_THROWS_EXCEPTION(ESaveStateError, TSaveState::Decode(bytes));

    const QString path = Path("damaged.sav");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), bytes.size());
    out.close();

    DistinctGame();
    // Takes the encoded capture, the host lines and the change counter before the load; all must
    // match afterwards.
    const QByteArray before = F.Machine->CaptureState().Encode();
    const QStringList lines = F.Host->Lines();
    const int changes = F.Host->Changes;
    try {
        F.Machine->LoadState(path);
        QFAIL("the damaged file was loaded");
    } catch (const ELoadError &e) {
        // The error message must name the file that failed.
        QVERIFY2(QString::fromStdString(e.what()).contains(path), e.what());
    }
    QCOMPARE(F.Host->Changes, changes);
    QCOMPARE(F.Machine->CaptureState().Encode(), before);
    QCOMPARE(F.Host->Lines(), lines);
    QCOMPARE(F.Machine->Memcard().Filename(), QString("Cards/Before.kmc"));
    QVERIFY(!F.Machine->Memcard().Active());
    QVERIFY(!F.Machine->CFFA1Installed());
}

namespace {

// Re-encodes ValidFile with only the card name replaced.
QByteArray StateNaming(const QByteArray &Card, bool CFFA1) {
    TSaveState s = TSaveState::Decode(ValidFile(CFFA1));
    s.CardName = Card;
    return s.Encode();
}

// Everything below Dir, with contents, to see that nothing was written.
QMap<QString, QByteArray> Snapshot(const QString &Dir) {
    // Maps every file path, hidden files included, in all subfolders to its contents. An
    // unreadable file gets a marker so it still takes part in the comparison.
    QMap<QString, QByteArray> files;
    QDirIterator it(Dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files[path] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

qulonglong Inode(const QString &Path) {
    struct stat st {};
    // Returns the file's inode number, or 0 when stat fails. An equal inode after loading shows
    // the card file was not replaced by a new file.
    return ::stat(QFile::encodeName(Path).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
}

} // namespace

// A state names its card by file name only; it is looked for in Cards. A
// name pointing elsewhere, or a missing card, loads the state without
// creating or writing any file, and the user is told.
void TstSaveState::namedCardIsOnlyLookedForInCards_data() {
    QTest::addColumn<QString>("stored"); // "@" stands for the scratch folder
    QTest::addColumn<bool>("cffa1");
    QTest::addColumn<bool>("existsInCards");
    QTest::addColumn<QString>("card");     // the card the machine names after loading
    QTest::addColumn<QStringList>("told"); // parts of the message, none: no message
    // These are the message parts for a name pointing outside Cards and for a card that is not
    // there.
    const QStringList outside{"not in the Cards folder"};
    const QStringList missing{"does not exist", "not created"};
    QTest::newRow("parent folder")
        << "../x.kmc" << true << false << "Cards/x.kmc" << outside + missing;
    QTest::newRow("absolute path")
        << "@/abs.kmc" << true << false << "Cards/abs.kmc" << outside + missing;
    QTest::newRow("back-slashes") << "Cards\\..\\..\\bs.kmc" << true << false << "Cards/bs.kmc"
                                  << outside + missing;
    QTest::newRow("missing in Cards")
        << "Cards/gone.kmc" << true << false << "Cards/gone.kmc" << missing;
    QTest::newRow("missing, no device")
        << "Cards/gone.kmc" << false << false << "Cards/gone.kmc" << QStringList();
    QTest::newRow("outside, no device") << "../y.kmc" << false << false << "Cards/y.kmc" << outside;
    QTest::newRow("outside, same name in Cards")
        << "@/there.kmc" << true << true << "Cards/there.kmc" << outside;
    QTest::newRow("in Cards") << "Cards/here.kmc" << true << true << "Cards/here.kmc"
                              << QStringList();
    QTest::newRow("in Cards, absolute")
        << "&/Cards/here.kmc" << true << true << "Cards/here.kmc" << QStringList();
    // A name with no file part falls back to Cards/CFFA1.kmc.
    QTest::newRow("only a folder")
        << "../" << true << false << "Cards/CFFA1.kmc" << outside + missing;
}

void TstSaveState::namedCardIsOnlyLookedForInCards() {
    QFETCH(QString, stored);
    QFETCH(bool, cffa1);
    QFETCH(bool, existsInCards);
    QFETCH(QString, card);
    QFETCH(QStringList, told);
    // "&" becomes the current work folder, so an absolute path into its Cards folder counts as
    // inside.
    stored.replace("@", FDir->path()).replace("&", QDir::currentPath());
    // Each row starts from an empty Cards folder.
    QVERIFY(QDir("Cards").removeRecursively());
    QVERIFY(QDir().mkpath("Cards"));
    if (existsInCards) {
        // Uses 1024-byte blocks, with one block titled KEPT so the BlockList check later shows the
        // existing card was opened rather than a new one.
        TMemCard made(card, 1024);
        TBlockHeader rec;
        rec.Title = "KEPT";
        made.WriteBlockAndHeader(1, QByteArray(1024, 'k'), rec);
        made.Close();
    }
    QFile state(Path("named.sav"));
    QVERIFY(state.open(QIODevice::WriteOnly));
    state.write(StateNaming(stored.toUtf8(), cffa1));
    state.close();
    // Where the stored name points, and every file of the two folders in play.
    const QString target = QDir::current().absoluteFilePath(QString(stored).replace('\\', '/'));
    const bool targetIsFile = !stored.endsWith('/');
    // The target must be absent before the load, so its absence afterwards shows it was not
    // created.
    if (targetIsFile && !existsInCards) QVERIFY(!QFileInfo::exists(target));
    const auto workBefore = Snapshot(QDir::currentPath());
    const auto scratchBefore = Snapshot(FDir->path());
    // The inode is recorded only when a card exists, to show it is not replaced.
    const qulonglong inode = existsInCards ? Inode(card) : 0;

    F.Machine->LoadState(state.fileName());
    QCOMPARE(F.Regs().PC, uint16_t(0x4567)); // the state was applied
    QCOMPARE(F.Machine->Memcard().Filename(), card);
    QCOMPARE(F.Host->CardName, card);
    QCOMPARE(F.Machine->CFFA1Installed(), cffa1);
    // The card is opened only when the state has the device and the card exists in Cards.
    QCOMPARE(F.Machine->Memcard().Active(), cffa1 && existsInCards);
    if (told.isEmpty()) {
        QCOMPARE(F.Host->Errors, QStringList());
    } else {
        // Expects exactly one message, holding every expected part and the card name.
        QCOMPARE(F.Host->Errors.size(), 1);
        for (const QString &part : told)
            QVERIFY2(F.Host->Errors.first().contains(part), qPrintable(F.Host->Errors.first()));
        QVERIFY2(F.Host->Errors.first().contains(card), qPrintable(F.Host->Errors.first()));
    }
    if (existsInCards && cffa1) QCOMPARE(F.Machine->Memcard().BlockList().first(), "KEPT");
    // Closing the card the state opened writes nothing either.
    F.Machine->Memcard().SetActive(false);
    QCOMPARE(Snapshot(QDir::currentPath()), workBefore);
    QCOMPARE(Snapshot(FDir->path()), scratchBefore);
    if (targetIsFile && !existsInCards) QVERIFY(!QFileInfo::exists(target));
    if (existsInCards) QCOMPARE(Inode(card), inode);
}

// Everything is checked before anything changes: a state whose card is not
// a card the machine can use fails to load and leaves the machine as it was.
void TstSaveState::unusableCardChangesNothing_data() {
    QTest::addColumn<QByteArray>("content"); // null: a folder
    QTest::addColumn<QString>("message");
    QTest::newRow("not a card") << QByteArray("plain text") << "Invalid Memory Card selected!";
    // A file whose header, per this row, declares 64 KiB blocks; the error must name 65536.
    QByteArray huge = QByteArray("KMC*\x01\x80\x00", 7) + QByteArray(600, '\0');
    QTest::newRow("64 KiB blocks") << huge << "65536";
    QTest::newRow("a folder") << QByteArray() << "Cannot read memory card file";
}

void TstSaveState::unusableCardChangesNothing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString card = "Cards/unusable.kmc";
    // Clears whatever the previous row left at this path, whether a folder or a file.
    QDir().rmdir(card);
    QFile::remove(card);
    if (content.isNull()) {
        QVERIFY(QDir().mkdir(card));
    } else {
        QFile f(card);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QFile state(Path("bad-card.sav"));
    QVERIFY(state.open(QIODevice::WriteOnly));
    // The state names this card and has the device flag, so loading must try to open it.
    state.write(StateNaming(card.toUtf8(), true));
    state.close();

    DistinctGame();
    const QByteArray before = F.Machine->CaptureState().Encode();
    const int changes = F.Host->Changes;
    try {
        F.Machine->LoadState(state.fileName());
        QFAIL("a state with an unusable card was loaded");
    } catch (const ELoadError &e) {
        const QString text = QString::fromLocal8Bit(e.what());
        // The message must name the state file, the card and the reason.
        QVERIFY2(text.contains(state.fileName()) && text.contains(card) && text.contains(message),
                 e.what());
    }
    QCOMPARE(F.Host->Changes, changes);
    QCOMPARE(F.Machine->CaptureState().Encode(), before);
    QCOMPARE(F.Machine->Memcard().Filename(), QString("Cards/Before.kmc"));
    QVERIFY(!F.Machine->CFFA1Installed());
    // A card file must be left byte for byte unchanged.
    if (!content.isNull()) {
        QFile f(card);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
    // The old card name is never created as a file.
    QVERIFY(!QFile::exists("Cards/Before.kmc"));
}

// Device writes wait in memory; saving the game writes them with the state.
void TstSaveState::savingWritesTheCard() {
    const QString card = "Cards/saved.kmc";
    // The test starts with no card file at this path.
    QFile::remove(card);
    F.Machine->Memcard().SetFilename(card);
    F.Machine->EnableCFFA1();
    TLazMemcard &mc = F.Machine->Memcard();
    mc.SetBlockID(1);
    mc.Header.Title = "ONE";
    mc.SaveBlock(); // written at once
    mc.SetBlockID(2);
    mc.Header.Title = "TWO";
    mc.SaveBlock(); // waits
    // Block 2 is still only in memory, so the card reports itself modified.
    QVERIFY(mc.Modified());
    F.Machine->SaveState(Path("with-card.sav"));
    // Saving the state writes the waiting block and clears the modified flag.
    QVERIFY(!mc.Modified());
    QFile f(card);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Block 2's title is now in the file on disk.
    QVERIFY(f.readAll().contains("TWO"));
}

QTEST_GUILESS_MAIN(TstSaveState)
#include "tst_savestate.moc"
