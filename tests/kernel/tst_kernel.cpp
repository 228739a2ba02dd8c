// The simple kernel end to end: the assembled monitor runs on vantrel-run,
// command lines go in on stdin and the console output is compared whole.
#include "RunProcess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using Exchange = QList<QPair<QByteArray, QByteArray>>; // line typed, reply

// The first thing the kernel prints. Every expected output starts with it, and
// helpNamesEveryCommand also holds it to the console width.
const QByteArray Banner("Simple kernel. Type HELP for commands.\n");
// The main window's console shows this many columns whole at its first
// size (40, less one once its scroll bar shows).
constexpr int ConsoleColumns = 39;

// What the console shows for a session: each line is echoed after the
// prompt, the kernel starts a new line and replies; the run ends at the
// next prompt when input runs out.
QByteArray Transcript(const Exchange &Lines) {
    // For {{"PEEK 0", "0000: 00\n"}} this gives the banner, then "> PEEK 0\n0000: 00\n> ". A
    // command that prints nothing has an empty reply, so the next prompt follows its echo
    // directly.
    QByteArray out = Banner;
    for (const auto &[line, reply] : Lines)
        out += "> " + line + "\n" + reply;
    return out + "> ";
}

// Builds stdin from the same table that Transcript uses, so input and expected output stay in
// step; each line ends with a newline.
QByteArray Input(const Exchange &Lines) {
    QByteArray in;
    for (const auto &exchange : Lines)
        in += exchange.first + "\n";
    return in;
}

// A file that cannot be opened reads as empty, so the size check that follows fails instead of the
// test stopping here.
QByteArray ReadFile(const QString &Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Card files: 16 blocks of 4096 bytes, the directory records in block 0.
constexpr int BlockSize = 4096;
constexpr int RecordSize = 26;

// Directory records start at byte 7 of block 0, one per block counting from block 1: block 2's
// record is the 26 bytes at 7 + 26 × 1 = 33.
QByteArray Record(const QByteArray &Card, int Block) {
    return Card.mid(7 + RecordSize * (Block - 1), RecordSize);
}

// The expected DIR output is always 15 lines: the given names in order, then NONAME for the rest.
// {"KERNEL"} gives KERNEL followed by 14 NONAME lines.
QByteArray Listing(const QByteArrayList &Names) {
    QByteArray out;
    for (int n = 0; n < 15; ++n)
        out += (n < Names.size() ? Names.at(n) : QByteArray("NONAME")) + "\n";
    return out;
}

} // namespace

class TstKernel : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, so each gets its own empty temporary directory; the
    // previous directory goes away when the pointer is replaced.
    void init();

    void commands_data();
    void commands();
    void helpNamesEveryCommand();
    void bootsFromItsCard();
    void exitEndsTheRun();
    void basicStartsWhenLoaded();
    void storageNeedsTheDevice_data();
    void storageNeedsTheDevice();
    void savesListsAndLoadsFiles();

private:
    QString Path(const QString &Name) const { return FDir->filePath(Name); }
    RunResult Run(const QStringList &Args, const QByteArray &Input) const;
    // Extra arguments come before the load option, which puts the raw kernel binary at $2000.
    RunResult RunKernel(const QByteArray &Input, const QStringList &Extra = {}) const;
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstKernel::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

RunResult TstKernel::Run(const QStringList &Args, const QByteArray &Input) const {
    return RunProcess(QStringLiteral(VANTREL_RUN), Args, Input, FDir->path());
}

RunResult TstKernel::RunKernel(const QByteArray &Input, const QStringList &Extra) const {
    return Run(Extra + QStringList{QStringLiteral("--load"), QStringLiteral("0x2000"),
                                   QStringLiteral(KERNEL_BIN)},
               Input);
}

void TstKernel::commands_data() {
    QTest::addColumn<Exchange>("session");

    // Accepts hex with $ or 0x, decimal, and command names in any case: 12289 is $3001, and 200 is
    // stored as C8.
    QTest::newRow("POKE then PEEK, every number form")
        << Exchange{{"POKE $3000 1 $2A 0xff 200", ""}, {"PEEK $3000", "3000: 01\n"},
                    {"PEEK 12289", "3001: 2A\n"},      {"peek 0x3002", "3002: FF\n"},
                    {"Peek $3003", "3003: C8\n"},      {"PEEK $3004", "3004: 00\n"}};
    // The length here is decimal. 10 bytes print as a full line of eight and a line of two, each
    // line starting with its address; a length of 0 prints nothing.
    QTest::newRow("MEM lines of eight with the address")
        << Exchange{{"POKE $3000 1 2 3 4 5 6 7 8 9 10", ""},
                    {"MEM $3000 10", "3000: 01 02 03 04 05 06 07 08\n3008: 09 0A\n"},
                    {"mem $3004 4", "3004: 05 06 07 08\n"},
                    {"MEM $3000 0", ""}};
    // Expected output for the default length: 64 bytes from $4100, as eight zero lines from $4100
    // to $4138.
    QByteArray dump;
    for (int a = 0x4100; a < 0x4140; a += 8)
        dump += QByteArray::number(a, 16).toUpper() + ": 00 00 00 00 00 00 00 00\n";
    QTest::newRow("MEM shows 64 bytes by default") << Exchange{{"MEM $4100", dump}};
    // FILL $4001 5 writes $4001 to $4005 only, so $4000 and $4006 stay 0; a length of 0 writes
    // nothing.
    QTest::newRow("FILL stays inside its range")
        << Exchange{{"FILL $4001 5 $AA", ""},
                    {"MEM $4000 7", "4000: 00 AA AA AA AA AA 00\n"},
                    {"FILL $4000 0 1", ""},
                    {"PEEK $4000", "4000: 00\n"}};
    // LDA #'G'; STA $FFD0; RTS
    QTest::newRow("GO calls a routine that returns")
        << Exchange{{"POKE $3000 $A9 $47 $8D $D0 $FF $60", ""},
                    {"GO $3000", "G"},
                    {"GO 12288", "G"},
                    {"PEEK $3000", "3000: A9\n"}};
    // The last byte of RAM holds an RTS; above it only ports and vectors.
    QTest::newRow("GO refuses where nothing can run")
        << Exchange{{"GO $FFFF", "Not RAM: $FFFF (ports and vectors from $FF00).\n"},
                    {"GO 0xFF00", "Not RAM: $FF00 (ports and vectors from $FF00).\n"},
                    {"GO $4000", "Nothing to run at $4000 (the byte there is 0).\n"},
                    {"POKE $FEFF $60", ""},
                    {"GO $FEFF", ""},
                    {"PEEK $4000", "4000: 00\n"}};
    // The unknown word is echoed as typed, case included; empty and blank lines print nothing and
    // just prompt again.
    QTest::newRow("unknown command")
        << Exchange{{"FROB 1 2", "Unknown command: FROB. Type HELP.\n"},
                    {"peeks", "Unknown command: peeks. Type HELP.\n"},
                    {"", ""},
                    {"   ", ""}};
    // Addresses above 65535 in either base, a bare prefix and negative numbers are all refused;
    // 65535 itself is accepted.
    QTest::newRow("bad numbers") << Exchange{{"PEEK $12G", "Bad number: $12G.\n"},
                                             {"PEEK 65536", "Bad number: 65536.\n"},
                                             {"PEEK $10000", "Bad number: $10000.\n"},
                                             {"PEEK $", "Bad number: $.\n"},
                                             {"PEEK 0x", "Bad number: 0x.\n"},
                                             {"PEEK -1", "Bad number: -1.\n"},
                                             {"MEM 1 two", "Bad number: two.\n"},
                                             {"PEEK 65535", "FFFF: FF\n"}}; // the IRQ vector $FFF0
    // A POKE or FILL with one bad value writes none of its bytes: the valid 1 never reaches $3000,
    // as the final MEM shows.
    QTest::newRow("a bad byte stores nothing")
        << Exchange{{"POKE $3000 1 256", "Not a byte (0-255): 256.\n"},
                    {"POKE $3000 1 x", "Bad number: x.\n"},
                    {"FILL $3000 2 $100", "Not a byte (0-255): $100.\n"},
                    {"MEM $3000 2", "3000: 00 00\n"}};
    // Too few and too many arguments get separate messages, each followed by the command's usage.
    // A 21-character name is refused even though no storage device is attached.
    QTest::newRow("missing and extra arguments")
        << Exchange{{"PEEK", "Missing argument. Usage: PEEK addr\n"},
                    {"POKE $3000", "Missing argument. Usage: POKE addr byte [byte...]\n"},
                    {"FILL 1 2", "Missing argument. Usage: FILL addr len byte\n"},
                    {"GO", "Missing argument. Usage: GO addr\n"},
                    {"LOAD", "Missing argument. Usage: LOAD name addr\n"},
                    {"SAVE f 1", "Missing argument. Usage: SAVE name addr len\n"},
                    {"PEEK 1 2", "Too many arguments. Usage: PEEK addr\n"},
                    {"MEM 1 2 3", "Too many arguments. Usage: MEM addr [len]\n"},
                    {"DIR x", "Too many arguments. Usage: DIR\n"},
                    {"SAVE abcdefghijklmnopqrstu 1 1",
                     "Name longer than 20 characters: abcdefghijklmnopqrstu.\n"}};
    QTest::newRow("spaces and a typed prompt are skipped")
        << Exchange{{"  POKE   $3000   7  ", ""}, {"> PEEK $3000", "3000: 07\n"}};
    QTest::newRow("CLS and BASIC without BASIC")
        << Exchange{{"CLS", ""}, {"BASIC", "BASIC is not loaded.\n"}};
}

// Each session must end with code 0, print nothing on stderr and match the transcript byte for
// byte.
void TstKernel::commands() {
    QFETCH(Exchange, session);
    const RunResult r = RunKernel(Input(session));
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, Transcript(session));
}

// The help lists every command by its usage, in rows that fit the console.
void TstKernel::helpNamesEveryCommand() {
    const RunResult r = RunKernel("help\n");
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith(Banner + "> help\n"));
    QVERIFY(r.out.endsWith("\n> "));
    const QByteArrayList lines = r.out.split('\n');
    for (const char *command :
         {"HELP", "MEM addr [len]", "PEEK addr", "POKE addr byte [byte...]", "FILL addr len byte",
          "GO addr", "DIR", "LOAD name addr", "SAVE name addr len", "CLS", "BASIC", "EXIT"}) {
        // A usage counts only where it starts a line and is followed by a space, so one usage
        // cannot match a longer usage that begins with it.
        const bool listed = std::any_of(lines.begin(), lines.end(), [&](const QByteArray &l) {
            return l.startsWith(QByteArray(command) + ' ');
        });
        QVERIFY2(listed, command);
    }
    // Every row whole on the console, the banner too.
    for (const QByteArray &line : lines)
        QVERIFY2(line.size() <= ConsoleColumns, line.constData());
}

// Booting the card image with no other arguments must behave exactly as the raw binary does;
// without --cffa1, storage commands report no device.
void TstKernel::bootsFromItsCard() {
    const QByteArray input("POKE $3000 5\nPEEK $3000\nDIR\n");
    const RunResult raw = RunKernel(input);
    const RunResult card = Run({QStringLiteral(KERNEL_CARD)}, input);
    QVERIFY(card.finished);
    QCOMPARE(card.code, 0);
    QCOMPARE(card.err, QByteArray());
    QCOMPARE(card.out, Transcript({{"POKE $3000 5", ""},
                                   {"PEEK $3000", "3000: 05\n"},
                                   {"DIR", "No storage device.\n"}}));
    QCOMPARE(card.out, raw.out);
}

void TstKernel::exitEndsTheRun() {
    // exit is accepted in lower case. The output stops right after its echo, with no new prompt,
    // and the PEEK after it never runs.
    const RunResult r = RunKernel("PEEK 0\nexit\nPEEK 0\n");
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, Banner + "> PEEK 0\n0000: 00\n> exit\n");
}

void TstKernel::basicStartsWhenLoaded() {
    // LDA #'B'; STA $FFD0; BRK at $5000 stands in for BASIC.
    const RunResult r = RunKernel("POKE $5000 $A9 $42 $8D $D0 $FF 0\nBASIC\nPEEK 0\n");
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    // The run ends right after the B with code 0: no prompt follows, and the PEEK typed after
    // BASIC is never echoed.
    QCOMPARE(r.out, Banner + "> POKE $5000 $A9 $42 $8D $D0 $FF 0\n> BASIC\nB");
}

void TstKernel::storageNeedsTheDevice_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("DIR") << QByteArray("DIR");
    QTest::newRow("LOAD") << QByteArray("LOAD notes $3000");
    QTest::newRow("SAVE") << QByteArray("save notes $3000 16");
}

void TstKernel::storageNeedsTheDevice() {
    QFETCH(QByteArray, line);
    const Exchange session{{line, "No storage device.\n"}};
    const RunResult r = RunKernel(Input(session));
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, Transcript(session));
}

void TstKernel::savesListsAndLoadsFiles() {
    // The kernel's own card serves as the storage card: block 1 is KERNEL.
    const QString card = Path(QStringLiteral("c.kmc"));
    // The card is copied into the temporary directory, because the run writes files to it.
    QVERIFY(QFile::copy(QStringLiteral(KERNEL_CARD), card));
    const QStringList device{QStringLiteral("--cffa1"), QStringLiteral("--card"), card};

    // SAVE keeps the name as typed, and LOAD finds it in any case; lengths print as four hex
    // digits. Only three bytes are saved, so $4003 stays 0. Saving as notes replaces Notes in its
    // slot instead of adding a third entry.
    const Exchange first{
        {"DIR", Listing({"KERNEL"})},
        {"POKE $3000 $48 $69 $21 $0D", ""},
        {"SAVE Notes $3000 3", "Saved $0003 bytes as Notes.\n"},
        {"dir", Listing({"KERNEL", "Notes"})},
        {"LOAD NOTES $4000", "Loaded $0003 bytes at $4000.\n"},
        {"MEM $4000 4", "4000: 48 69 21 00\n"},
        {"LOAD missing $4000", "file not found.\n"},
        {"SAVE notes $3000 4", "Saved $0004 bytes as notes.\n"},
        {"DIR", Listing({"KERNEL", "notes"})},
    };
    // The copied card is both the boot image and, through --cffa1 --card, the storage device.
    RunResult r = Run(device + QStringList{card}, Input(first));
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, Transcript(first));

    // The file is block 2 of the card on disk.
    const QByteArray bytes = ReadFile(card);
    // Saving leaves the card at its full 16 × 4096 = 65536 bytes.
    QCOMPARE(bytes.size(), 16 * BlockSize);
    const QByteArray rec = Record(bytes, 2);
    // The name is stored length first, 5 followed by the characters, in the case used by the
    // latest save.
    QCOMPARE(rec.left(6), QByteArray("\x05notes"));
    QCOMPARE(uint8_t(rec[21]), uint8_t(250));
    // The saved length, 4, is stored as a little-endian word at offset 24 of the record.
    QCOMPARE(rec.mid(24, 2), QByteArray("\x04\x00", 2));
    // The data starts at the file's block, at offset 2 × 4096 = 8192: $48 $69 $21 $0D are the
    // bytes of Hi!\r.
    QCOMPARE(bytes.mid(2 * BlockSize, 4), QByteArray("Hi!\r"));

    // A later run of the raw binary finds it again.
    const Exchange second{{"LOAD notes 0x4000", "Loaded $0004 bytes at $4000.\n"},
                          {"MEM $3FFF 6", "3FFF: 00 48 69 21 0D 00\n"}};
    // Here the device options come before the raw kernel's load option. MEM $3FFF shows zero bytes
    // on both sides of the loaded data, so exactly four bytes were loaded.
    r = RunKernel(Input(second), device);
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, Transcript(second));
}

QTEST_GUILESS_MAIN(TstKernel)
#include "tst_kernel.moc"
