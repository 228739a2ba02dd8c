// Standard C files on the memory card: programs built against the game
// library run on the headless machine with the storage device and a card
// made for the test, and the card file is checked after the run.
#include "CardImage.h"
#include "FileBytes.h"
#include "GameProgram.h"
#include "RunProcess.h"

#include "BootProgram.h"
#include "BuildRunner.h"
#include "CFFA1Device.h"
#include "MachineFixture.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace cardimage;
using namespace machinetest;

// Checks the game library's C file functions against the storage device, end to end: each test
// writes a card image into a fresh temporary folder, runs a prebuilt program on vantrel-run or on
// the in-process machine, and compares the program's output and the files left on the card. The
// build tests compile sources the way the code editor does, through the cc65 tools or
// BuildGameProgram, and check the image size limit of 4094 bytes. The last tests store programs
// larger than one block on a card and boot them through the loader. Each test gets its own
// temporary folder from init, and cleanup tears down the machine and work folder that some tests
// set up.
Q_DECLARE_METATYPE(cardimage::Files)

namespace {

// Appends ".bin" to a base path, so the PROGRAM_* macros name the built image that is run.
QString Bin(const char *Base) {
    return QString::fromUtf8(Base) + QLatin1String(".bin");
}

// Builds a path inside the source tree from the VANTREL_SOURCE_DIR macro, for files such as the
// manual page and the example programs.
QString Source(const char *Path) {
    return QStringLiteral(VANTREL_SOURCE_DIR "/") + QLatin1String(Path);
}

// What the file-write program leaves in notes.txt: three 12-byte lines and "appended\n", 45 bytes
// in all, which is the "whole=45" that the seek program later reports.
const QByteArray Notes("line 1 of 3\nline 2 of 3\nline 3 of 3\nappended\n");
const QByteArray Poem("Roses are red,\nviolets are blue,\nthis file was written\n"
                      "by a 6502 for you.\n");

// A card whose fifteen blocks are all taken.
Files FullCard() {
    // The list holds fifteen files: ONE, then F2 through F15, each with one byte or a few bytes.
    // The tests treat this as every block of the card being in use.
    Files files{{"ONE", "first"}};
    for (int n = 2; n <= 15; ++n)
        files.append({"F" + QByteArray::number(n), "x"});
    return files;
}

// The text of the <pre> block after the anchor, with the HTML escapes undone.
QString PreAfter(const QString &Html, const QString &Anchor) {
    // A missing anchor gives -1 here. The two searches below may still find something from that
    // position, so only the combined check after them decides whether the text is returned.
    const qsizetype at = Html.indexOf(QStringLiteral("name=\"%1\"").arg(Anchor));
    const qsizetype open = Html.indexOf(QLatin1String("<pre>"), at);
    const qsizetype close = Html.indexOf(QLatin1String("</pre>"), open);
    // Returns an empty string when the anchor, the <pre> or the </pre> is missing. The manual test
    // then fails, because it has already checked that the example file is not empty.
    if (at < 0 || open < 0 || close < 0) return {};
    // The 5 skips the length of "<pre>" so that only the inner text is kept.
    QString text = Html.mid(open + 5, close - open - 5);
    // &amp; is undone last. Text that was escaped twice, such as "&amp;lt;", then turns back into
    // "&lt;" and not into "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// A C program of Functions functions, each with a table of its own, that
// prints one number; Expected gets what the host computes for it.
QByteArray GeneratedProgram(int Functions, QByteArray &Expected) {
    // Initialised data, BSS and the heap, besides the code and tables.
    QByteArray src("#include <stdio.h>\n#include <stdlib.h>\n"
                   "static unsigned long start = 12345;\n"
                   "static unsigned char zero[3000];\n");
    // The host repeats the guest's arithmetic. It starts at 12345, and the loop over zero[] adds 1
    // for each of its 3000 zero bytes, giving 15345 before the first function. quint32 wraps the
    // same way as cc65's 32-bit unsigned long.
    quint32 s = 12345 + 3000;
    for (int i = 0; i < Functions; ++i) {
        QByteArray table;
        for (int k = 0; k < 40; ++k) {
            // Table entries stay below 251, so they fit the unsigned char arrays. For example, i=1
            // and k=2 give (37 + 22) % 251 = 59.
            const int v = (i * 37 + k * 11) % 251;
            table += (k ? "," : "") + QByteArray::number(v);
            // Mirrors "a = a * 3 + t[k] + i" in the function generated below, in the same order of
            // k. Because the functions are called f0 to fN-1 in turn, folding each table into s as
            // it is built gives the guest's final value.
            s = s * 3 + quint32(v) + quint32(i);
        }
        const QByteArray n = QByteArray::number(i);
        src += "static const unsigned char t" + n + "[40] = {" + table + "};\n" +
               "static unsigned long f" + n +
               "(unsigned long a) {\n    unsigned char k;\n    for (k = 0; k < 40; ++k)\n"
               "        a = a * 3 + t" +
               n + "[k] + " + n + ";\n    return a;\n}\n";
    }
    // The malloc of 2000 bytes puts the heap into play; if it fails, main returns 2 and prints
    // nothing, so the output check fails.
    src += "int main(void) {\n    unsigned long s = start;\n    unsigned int i;\n"
           "    char *heap = malloc(2000);\n"
           "    if (heap == NULL) return 2;\n"
           "    for (i = 0; i < sizeof zero; ++i) s += zero[i] + 1;\n";
    for (int i = 0; i < Functions; ++i)
        src += "    s = f" + QByteArray::number(i) + "(s);\n";
    src += "    printf(\"%lu\\n\", s);\n    return 0;\n}\n";
    // The trailing newline matches the "%lu\n" of the generated printf, so Expected can be
    // compared with the program's whole stdout.
    Expected = QByteArray::number(s) + '\n';
    return src;
}

} // namespace

class TstClibFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writtenFileIsReadInTheNextRun();
    void textbookProgramRuns();
    void stdinReopenedOnAFile();
    void limitsAndErrors_data();
    void limitsAndErrors();
    void perrorSaysWhy_data();
    void perrorSaysWhy();
    void example_data();
    void example();
    void manualShowsTheExample();
    void removeAsksTheDeviceToDelete();
    void fitsTheImageAsTheEditorBuildsIt_data();
    void fitsTheImageAsTheEditorBuildsIt();
    void builtWithoutAWindow_data();
    void builtWithoutAWindow();
    void largeProgramRunsFromTheCard_data();
    void largeProgramRunsFromTheCard();
    void largeProgramReplacesTheEarlierOne();
    void largeProgramThatDoesNotFitLeavesTheCard();

private:
    // The card image that Run passes to vantrel-run; it lives in the per-test temporary folder, so
    // no test sees another's card.
    QString CardPath() const { return FDir->filePath(QStringLiteral("test.kmc")); }
    // Runs a program on vantrel-run with the test card. Device adds --cffa1, and Input is fed to
    // the program's standard input.
    RunResult Run(const QString &Program, bool Device, const QByteArray &Input = {}) const;
    // Runs an external tool such as cc65 with the temporary folder as its working directory, which
    // is where the relative file names in Args resolve.
    RunResult Tool(const QString &Program, const QStringList &Args) const;
    // Writes Source as Name and builds it as the code editor does, with
    // BuildGameProgram (linked again for several blocks when it overflows one).
    TBuildResult BuildAsTheEditor(const QByteArray &Source,
                                  const QString &Name = QStringLiteral("prog.c")) const;
    // Runs the card's boot program on the machine logic until it halts.
    bool RunBooted();
    // Recreated by init for every test function, so each test starts with an empty folder.
    std::unique_ptr<QTemporaryDir> FDir;
    // The in-process machine; only the tests that call SetUp use it, and cleanup tears it down.
    MachineFixture FMachine;
    ScratchWorkDir FWorkDir;
};

void TstClibFiles::init() {
    // A new QTemporaryDir per test function; the old one is deleted along with its contents when
    // it is replaced.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TstClibFiles::cleanup() {
    FMachine.TearDown();
    FWorkDir.Leave();
}

// The program path goes last, after --card and the optional --cffa1, and the process runs in the
// temporary folder.
RunResult TstClibFiles::Run(const QString &Program, bool Device, const QByteArray &Input) const {
    QStringList args{QStringLiteral("--card"), CardPath()};
    if (Device) args << QStringLiteral("--cffa1");
    return RunProcess(QStringLiteral(VANTREL_RUN), args << Program, Input, FDir->path());
}

RunResult TstClibFiles::Tool(const QString &Program, const QStringList &Args) const {
    return RunProcess(Program, Args, {}, FDir->path());
}

TBuildResult TstClibFiles::BuildAsTheEditor(const QByteArray &Source, const QString &Name) const {
    TBuildResult build;
    const QDir dir(FDir->path());
    // Copies of the game configurations and library go into clib/ beside the source, because the
    // build looks for them relative to the current folder. Files already copied by an earlier
    // build in the same test are kept.
    if (!dir.mkpath(QStringLiteral("clib"))) return build;
    for (const char *name : {"game.cfg", "gamebig.cfg", "game.lib"}) {
        const QString copy = dir.filePath(QStringLiteral("clib/")) + QLatin1String(name);
        if (!QFile::exists(copy) &&
            !QFile::copy(QStringLiteral(CLIB_DIR "/") + QLatin1String(name), copy))
            return build;
    }
    const QString header = dir.filePath(QStringLiteral("sim.h"));
    // Any failure to set up the folder returns a default-constructed result, without changing the
    // current directory.
    if (!WriteFile(dir.filePath(Name), Source) ||
        (!QFile::exists(header) && !QFile::copy(QStringLiteral(SIM_DIR "/sim.h"), header)))
        return build;
    // The folder is the workspace, as the current directory is the editor's.
    const QString old = QDir::currentPath();
    // BuildGameProgram works relative to the current directory. The old directory is restored
    // after the build whether or not it succeeds, so later tests resolve paths as before.
    if (!QDir::setCurrent(dir.path())) return build;
    // The cc65 directory is derived from the CC65 macro's executable path, with a trailing slash
    // added.
    if (SetCC65Directory(QFileInfo(QStringLiteral(CC65)).absolutePath() + u'/'))
        build = BuildGameProgram(dir.filePath(Name));
    QDir::setCurrent(old);
    return build;
}

bool TstClibFiles::RunBooted() {
    // Fails at once if the machine cannot boot from the card; otherwise the CPU runs for at most
    // 200,000,000 of RunFor's units.
    if (!FMachine.Machine->BootFromCard()) return false;
    FMachine.Cpu().SetRunning(true);
    FMachine.Cpu().Binding()->RunFor(FMachine.Cpu().Core(), 200'000'000);
    // True only when the program stopped the CPU within that budget; a loader or program that is
    // still running counts as a failure.
    return !FMachine.Cpu().Running();
}

// One run writes, appends and reads back; the next finds the file on the
// card file and moves around in it.
void TstClibFiles::writtenFileIsReadInTheNextRun() {
    // Starts from an empty card; the first run must create the file itself.
    QVERIFY(WriteFile(CardPath(), NewCard()));
    RunResult r = Run(Bin(PROGRAM_FILEWRITE), true);
    QVERIFY(r.finished);
    QCOMPARE(r.err, QByteArray());
    // The program echoes what it reads back, so its stdout must equal the file's final contents.
    QCOMPARE(r.out, Notes);
    // One file, under the name of the last open for writing.
    const QByteArray card = ReadFile(CardPath());
    QCOMPARE(FilesOn(card), (Files{{"notes.txt", Notes}}));

    r = Run(Bin(PROGRAM_FILESEEK), true);
    QVERIFY(r.finished);
    // Worked against Notes: end-3 is offset 42, the 'e' (101) of "appended", after which ftell is
    // 43. A seek to 2 followed by a relative seek of 3 lands on offset 5, the '1' (49) of the
    // first line. Failed seeks return -1 and leave the position where it was.
    QCOMPARE(r.out, QByteArray("line ftell=4\n"
                               "end-3=0 c=101 ftell=43\n"
                               "2+3=0 c=49\n"
                               "past end=-1 errno=7 before start=-1 still at 6\n"
                               "whole=45 more=0 eof=1\n"));
    // Reading changes nothing.
    QCOMPARE(ReadFile(CardPath()), card);
}

// The first file program of a C book, unchanged.
void TstClibFiles::textbookProgramRuns() {
    // The textbook program creates test.txt and prints it back; both the output and the card's
    // only file must be the two lines.
    QVERIFY(WriteFile(CardPath(), NewCard()));
    const RunResult r = Run(Bin(PROGRAM_TEXTBOOK), true);
    QVERIFY(r.finished);
    const QByteArray text("Hello, file!\nSecond line\n");
    QCOMPARE(r.out, text);
    QCOMPARE(FilesOn(ReadFile(CardPath())), (Files{{"test.txt", text}}));
}

// freopen() closes the console's descriptor before it opens the file.
void TstClibFiles::stdinReopenedOnAFile() {
    const Files files{{"input.txt", "first\nsecond\n"}};
    // The card holds only the input file; the program must read it through stdin and leave the
    // card unchanged.
    QVERIFY(WriteFile(CardPath(), CardWith(files)));
    const RunResult r = Run(Bin(PROGRAM_FREOPEN), true);
    QVERIFY(r.finished);
    QCOMPARE(r.out, QByteArray("first\nsecond\nend\n"));
    QCOMPARE(FilesOn(ReadFile(CardPath())), files);
}

void TstClibFiles::limitsAndErrors_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("device");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<Files>("before");
    // The program reads one key and runs the scenario chosen by it, so every expected output
    // starts with that key.
    QTest::addColumn<QByteArray>("output"); // the key is echoed first
    QTest::addColumn<Files>("after");       // the files on the card afterwards

    const Files one{{"ONE", "first"}};
    // With the device on, opening a fifth file fails with errno 5. Closing one descriptor makes
    // room, and the next open gets descriptor 3.
    QTest::newRow("too many open files")
        << QByteArray("m") << true << 4096 << one
        << QByteArray("mfifth -1 errno=5\nclose 0 errno=0\nagain 3 errno=0\n") << one;
    // A block holds 4096 bytes, so a write of 4097 bytes is refused outright. 4096 bytes fit, and
    // one byte more is refused, leaving BIG at exactly 4096 'b's.
    QTest::newRow("a file larger than a block")
        << QByteArray("b") << true << 4096 << one
        << QByteArray("b4097 -1 errno=8\n4096 4096 errno=0\n1 more -1 errno=8\nclose 0 errno=0\n")
        << (one + Files{{"BIG", QByteArray(4096, 'b')}});
    // On 1024-byte blocks, a write of 2000 bytes is accepted, but close fails with errno 8 and
    // nothing is added to the card.
    QTest::newRow("a file larger than the card's blocks")
        << QByteArray("s") << true << 1024 << one
        << QByteArray("swrite 2000 errno=0\nclose -1 errno=8\n") << one;
    // Cards made here have at most 4096 bytes a block; a larger file does
    // not fit a buffer.
    const Files large{{"ONE", QByteArray(5000, 'g')}};
    // The card can hold a 5000-byte file in an 8192-byte block, but the program cannot open it,
    // and the file is left as it was.
    QTest::newRow("a file larger than a buffer")
        << QByteArray("g") << true << 8192 << large << QByteArray("gopen -1 errno=2\n") << large;
    // With every block taken, creating a file fails and the card is unchanged.
    QTest::newRow("a full card") << QByteArray("d") << true << 4096 << FullCard()
                                 << QByteArray("dnew -1 errno=8\n") << FullCard();
    // Names are limited to 20 characters: 21 are refused and 20 create an empty file under that
    // name. Descriptor 9 and seeking on the console are rejected.
    QTest::newRow("names, modes and descriptors") << QByteArray("n") << true << 4096 << one
                                                  << QByteArray("nmissing -1 errno=1\n"
                                                                "no name -1 errno=1\n"
                                                                "21 chars -1 errno=7\n"
                                                                "20 chars 3 errno=0\n"
                                                                "excl -1 errno=9\n"
                                                                "write read-only -1 errno=16\n"
                                                                "read 5 errno=0\n"
                                                                "read fd 9 -1 errno=16\n"
                                                                "close fd 9 -1 errno=16\n"
                                                                "seek console -1 errno=14\n")
                                                  << (one + Files{{"ABCDEFGHIJKLMNOPQRST", ""}});
    // remove deletes the file; titles stay with their blocks, so no rename.
    QTest::newRow("remove and rename")
        << QByteArray("r") << true << 4096 << one
        << QByteArray("rremove missing -1 errno=1\nremove 0 errno=0\nrename -1 errno=13\n")
        << Files{};
    // Files that are still open when the program exits are written out: ONE gets its appended text
    // and KEPT is created. The program prints nothing after the key.
    QTest::newRow("files left open at exit")
        << QByteArray("x") << true << 4096 << one << QByteArray("x")
        << Files{{"ONE", "first and more"}, {"KEPT", "kept"}};
    // The same scenario as the first row, without --cffa1: every file call fails, with errno 4 on
    // open.
    QTest::newRow("without the device")
        << QByteArray("m") << false << 4096 << one
        << QByteArray("mfifth -1 errno=4\nclose -1 errno=16\nagain -1 errno=4\n") << one;
}

void TstClibFiles::limitsAndErrors() {
    QFETCH(QByteArray, key);
    QFETCH(bool, device);
    QFETCH(int, blockSize);
    QFETCH(Files, before);
    QFETCH(QByteArray, output);
    QFETCH(Files, after);
    // Kept so that unchanged cards can be compared byte for byte below.
    const QByteArray card = CardWith(before, blockSize);
    QVERIFY(WriteFile(CardPath(), card));
    const RunResult r = Run(Bin(PROGRAM_FILELIMITS), device, key);
    QVERIFY(r.finished);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, output);
    const QByteArray saved = ReadFile(CardPath());
    QCOMPARE(FilesOn(saved), after);
    // Nothing else on the card moved: a card whose files stay has its bytes.
    if (after == before) QCOMPARE(saved, card);
}

void TstClibFiles::perrorSaysWhy_data() {
    QTest::addColumn<bool>("device");
    QTest::addColumn<QByteArray>("output");
    // perror must prefix the message with the caller's string, and the message must differ between
    // a missing device and a missing file.
    QTest::newRow("device off") << false
                                << QByteArray("data.txt: No such device\nremove: No such device\n");
    QTest::newRow("no such file") << true
                                  << QByteArray("data.txt: No such file or directory\n"
                                                "remove: No such file or directory\n");
}

void TstClibFiles::perrorSaysWhy() {
    QFETCH(bool, device);
    QFETCH(QByteArray, output);
    QVERIFY(WriteFile(CardPath(), NewCard()));
    const RunResult r = Run(Bin(PROGRAM_NODEVICE), device);
    QVERIFY(r.finished);
    QCOMPARE(r.out, output);
    // The program only fails to open and to remove, so the card must still equal a freshly made
    // empty card.
    QCOMPARE(ReadFile(CardPath()), NewCard());
}

void TstClibFiles::example_data() {
    QTest::addColumn<bool>("device");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<Files>("after");
    const Files old{{"OLD.TXT", "old"}};
    // The listing shows the old file and then the one just written, followed by the poem read back
    // from the card.
    QTest::newRow("device on")
        << true << QByteArray("On the card:\n  OLD.TXT\n  poem.txt\npoem.txt says:\n") + Poem
        << (old + Files{{"poem.txt", Poem}});
    // Without the device, the program stops after the first perror, and only the old file remains.
    QTest::newRow("device off") << false << QByteArray("poem.txt: No such device\n") << old;
}

// The example of the manual and the runtime's README.
void TstClibFiles::example() {
    QFETCH(bool, device);
    QFETCH(QByteArray, output);
    QFETCH(Files, after);
    QVERIFY(WriteFile(CardPath(), CardWith({{"OLD.TXT", "old"}})));
    const RunResult r = Run(Bin(PROGRAM_EXAMPLEFILES), device);
    QVERIFY(r.finished);
    QCOMPARE(r.out, output);
    QCOMPARE(FilesOn(ReadFile(CardPath())), after);
}

void TstClibFiles::manualShowsTheExample() {
    const QString page =
        QString::fromUtf8(ReadFile(Source("resources/help/6502/architecture.html")));
    const QString example = QString::fromUtf8(ReadFile(Source("guest/examples/files.c")));
    QVERIFY(!example.isEmpty());
    // The manual's code block under the cfilesexample anchor must equal the example source exactly
    // once its HTML escapes are undone, so editing either one without the other fails this test.
    QCOMPARE(PreAfter(page, QStringLiteral("cfilesexample")), example);
}

// remove() asks the device to delete a file that is on the card.
void TstClibFiles::removeAsksTheDeviceToDelete() {
    // Uses a scratch working directory, because the machine reads its card from Cards/CFFA1.kmc
    // relative to the current folder.
    FWorkDir.Enter();
    QVERIFY(WriteFile(QStringLiteral("Cards/CFFA1.kmc"),
                      CardWith({{"ONE", "first"}, {"TWO", "second"}})));
    FMachine.SetUp();
    FMachine.Machine->EnableCFFA1();
    // The queued key selects the "remove and rename" scenario of the limits program, this time on
    // the in-process machine and not on vantrel-run.
    FMachine.Host->PendingKeys.enqueue('r');
    QVERIFY(RunGameProgram(FMachine, ReadFile(Bin(PROGRAM_FILELIMITS))));
    // The empty last entry comes from the trailing newline of the final output line.
    QCOMPARE(FMachine.Host->Lines(),
             (QStringList{QStringLiteral("rremove missing -1 errno=1"),
                          QStringLiteral("remove 0 errno=0"), QStringLiteral("rename -1 errno=13"),
                          QString()}));
    // ONE's block becomes unnamed (NONAME) and TWO stays in the second block; removing a file does
    // not move the other files.
    QCOMPARE(FMachine.Machine->Memcard().BlockList().mid(0, 2),
             (QStringList{QStringLiteral("NONAME"), QStringLiteral("TWO")}));
}

void TstClibFiles::fitsTheImageAsTheEditorBuildsIt_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::newRow("fopen, fprintf, fclose")
        << QByteArray("#include <stdio.h>\n"
                      "int main(void) {\n"
                      "    FILE *f = fopen(\"hello.txt\", \"w\");\n"
                      "    if (f == NULL) return 1;\n"
                      "    fprintf(f, \"Hello, %s! %d\\n\", \"card\", 42);\n"
                      "    fclose(f);\n"
                      "    return 0;\n"
                      "}\n");
    // The manual's example must also fit in one image when built this way.
    QTest::newRow("the example") << ReadFile(Source("guest/examples/files.c"));
}

// The code editor runs cc65 without options, then ca65 and ld65 with the
// game configuration and library; ld65 refuses an image over 4094 bytes.
void TstClibFiles::fitsTheImageAsTheEditorBuildsIt() {
    QFETCH(QByteArray, source);
    QVERIFY(!source.isEmpty());
    QVERIFY(WriteFile(FDir->filePath(QStringLiteral("prog.c")), source));
    // sim.h is copied beside the source, as the editor's folder has it.
    QVERIFY(QFile::copy(QStringLiteral(SIM_DIR "/sim.h"), FDir->filePath(QStringLiteral("sim.h"))));
    // cc65 turns prog.c into prog.s and ca65 turns that into prog.o. Each must exit with 0 before
    // ld65 links against the game configuration and library.
    QCOMPARE(Tool(QStringLiteral(CC65), {QStringLiteral("prog.c")}).code, 0);
    QCOMPARE(Tool(QStringLiteral(CA65), {QStringLiteral("prog.s")}).code, 0);
    const RunResult ld = Tool(QStringLiteral(LD65),
                              {QStringLiteral("-C"), QStringLiteral(CLIB_DIR "/game.cfg"),
                               QStringLiteral("-o"), QStringLiteral("prog.bin"),
                               QStringLiteral("prog.o"), QStringLiteral(CLIB_DIR "/game.lib")});
    QVERIFY2(ld.code == 0, ld.err.constData());
    const qint64 size = QFileInfo(FDir->filePath(QStringLiteral("prog.bin"))).size();
    // The image must be non-empty and no larger than the 4094 bytes that one block holds for a
    // program.
    QVERIFY(size > 0 && size <= 4094);
}

// Small programs built with BuildGameProgram, run headless; a source with an
// error gives the compiler's lines with their places and no program.
void TstClibFiles::builtWithoutAWindow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("source");
    // An empty output marks a row whose build must fail.
    QTest::addColumn<QByteArray>("output"); // empty: the build fails
    // An assembly source must go through the same build path as C.
    QTest::newRow("assembly") << QStringLiteral("hello.s")
                              << ReadFile(Source("tests/clib/programs/asmhello.s"))
                              << QByteArray("assembly\nassembly\n");
    QTest::newRow("C") << QStringLiteral("answer.c")
                       << QByteArray("#include <stdio.h>\n"
                                     "int main(void) {\n"
                                     "    printf(\"%d\\n\", 6 * 7);\n"
                                     "    return 0;\n"
                                     "}\n")
                       << QByteArray("42\n");
    QTest::newRow("C with an error")
        << QStringLiteral("wrong.c") << QByteArray("int main(void) {\n    return x;\n}\n")
        << QByteArray();
}

void TstClibFiles::builtWithoutAWindow() {
    QFETCH(QString, name);
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, output);
    QVERIFY(!source.isEmpty());
    const TBuildResult build = BuildAsTheEditor(source, name);
    // chopped(2) drops ".c" or ".s", both two characters long, so "answer.c" gives "answer.bin".
    const QString bin = FDir->filePath(name.chopped(2) + QLatin1String(".bin"));
    if (output.isEmpty()) {
        QVERIFY(!build.Success);
        QVERIFY(build.ProgramPath.isEmpty());
        QVERIFY(!QFile::exists(bin));
        // Lines and Places run in parallel, so the index of the error line also finds its parsed
        // file and line.
        const qsizetype error = build.Lines.indexOf(QRegularExpression(
            QRegularExpression::escape(name) + QStringLiteral(R"(\(2\): Error: .*)")));
        QVERIFY2(error >= 0, qPrintable(build.Lines.join(u'\n')));
        QCOMPARE(build.Places.at(error), (TMessagePlace{name, 2}));
        // vantrel-run --test says why and runs nothing.
        const RunResult test = RunProcess(QStringLiteral(VANTREL_RUN),
                                          {QStringLiteral("--test"), name}, {}, FDir->path());
        QVERIFY(test.finished);
        // A failed build makes vantrel-run --test exit with 1, with the compiler's message on
        // stderr and nothing on stdout.
        QCOMPARE(test.code, 1);
        QVERIFY2(test.err.contains(name.toLatin1() + "(2): Error: "), test.err.constData());
        QCOMPARE(test.out, QByteArray());
        return;
    }
    QVERIFY2(build.Success, qPrintable(build.Lines.join(u'\n')));
    QCOMPARE(build.ProgramPath, bin);
    // A successful build reports exactly two lines: the success message and the size line.
    QCOMPARE(build.Lines,
             (QStringList{QStringLiteral("Compilation was successful."), build.SizeLine}));
    QVERIFY(build.SizeLine.endsWith(QLatin1String(" of 4,094 bytes.")));
    QVERIFY(WriteFile(CardPath(), NewCard()));
    // Run without the device, because these programs only print.
    const RunResult r = Run(bin, false);
    QVERIFY2(r.finished, r.err.constData());
    QCOMPARE(r.out, output);
    // vantrel-run --test builds the source itself, as the editor does.
    QVERIFY(QFile::remove(bin));
    const RunResult test =
        RunProcess(QStringLiteral(VANTREL_RUN), {QStringLiteral("--test"), name}, {}, FDir->path());
    QVERIFY2(test.finished, test.err.constData());
    QCOMPARE(test.code, 0);
    QCOMPARE(test.out, output);
    QVERIFY(QFile::exists(bin));
}

void TstClibFiles::largeProgramRunsFromTheCard_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("minSize");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<Files>("files");
    QByteArray sum;
    const QByteArray generated = GeneratedProgram(100, sum);
    // At least 14000 bytes, which is four blocks. The expected line is the sum the host computed
    // while generating the source.
    QTest::newRow("generated, 100 functions with tables") << generated << 14000 << sum << Files{};
    // At least 4095 bytes, one byte over what a single block holds, so even this program needs a
    // second block.
    QTest::newRow("textbook with perror and remove")
        << ReadFile(Source("tests/clib/programs/textbookperror.c")) << 4095
        << QByteArray("Hello, file!\n2 lines\ntest.txt: No such file or directory\n") << Files{};
}

// Built as the editor builds it, stored as Test stores it and booted: the
// loader brings in the parts, on the machine logic and on vantrel-run.
void TstClibFiles::largeProgramRunsFromTheCard() {
    QFETCH(QByteArray, source);
    QFETCH(int, minSize);
    QFETCH(QByteArray, output);
    QFETCH(Files, files);
    const TBuildResult build = BuildAsTheEditor(source);
    QVERIFY2(build.Success, qPrintable(build.Lines.join(u'\n')));
    const QString bin = build.ProgramPath;
    const QByteArray image = ReadFile(bin);
    // On failure, the message shows the actual image size.
    QVERIFY2(image.size() >= minSize, QByteArray::number(image.size()).constData());

    FWorkDir.Enter();
    // KEEP takes the first block, so the program has to be stored around an existing file.
    QVERIFY(WriteFile(QStringLiteral("Cards/CFFA1.kmc"), CardWith({{"KEEP", "kept"}})));
    FMachine.SetUp();
    FMachine.Machine->WriteProgramToCard(bin, MemoryMap::ProgramLoad);
    TLazMemcard &card = FMachine.Machine->Memcard();
    const QList<int> blocks = BootProgramBlocks(card);
    // The first block carries 4094 bytes of code and every further block 4096. A 14000-byte image
    // gives 1 + (9906 + 4095) / 4096 = 1 + 3 = 4 blocks, and a 4095-byte one gives 1 + 1 = 2.
    QCOMPARE(blocks.size(), 1 + int((image.size() - 4094 + 4095) / 4096));
    // Reading the parts back in order must rebuild the exact image.
    QCOMPARE(ReadBootProgram(card).Code, image);
    QCOMPARE(card.BlockList().at(0), QStringLiteral("KEEP"));

    // Boots through the loader, which must bring in every part before the program's output
    // appears.
    QVERIFY(RunBooted());
    QCOMPARE(FMachine.Host->Lines().join(u'\n').toLatin1() + '\n', output + '\n');
    // The accumulator must be zero when the machine halts.
    QCOMPARE(FMachine.Cpu().Registers()->A, uint8_t(0));
    // Written to disk before TearDown, so that vantrel-run below boots the card file as the
    // machine left it.
    card.Flush();
    const QString cardFile = QDir::current().absoluteFilePath(QStringLiteral("Cards/CFFA1.kmc"));
    FMachine.TearDown();

    // Headless, from the card file Test wrote.
    const RunResult r = RunProcess(QStringLiteral(VANTREL_RUN), {cardFile}, {}, FDir->path());
    QVERIFY2(r.finished, r.err.constData());
    QCOMPARE(r.out, output);

    // vantrel-run --test from the source, in the folder that holds clib/: built
    // and stored as the editor does it, on a scratch card.
    QVERIFY(QFile::remove(bin));
    const RunResult test =
        RunProcess(QStringLiteral(VANTREL_RUN),
                   {QStringLiteral("--test"), QStringLiteral("prog.c")}, {}, FDir->path());
    QVERIFY2(test.finished, test.err.constData());
    QCOMPARE(test.code, 0);
    QCOMPARE(test.out, output);
    // The image rebuilt by --test must match the editor's build byte for byte.
    QCOMPARE(ReadFile(bin), image);
    // --test stores the program on a scratch card and must not leave a card file named after the
    // program in the folder.
    QVERIFY(!QFileInfo::exists(FDir->filePath(QStringLiteral("Cards/prog.kmc"))));
}

// Test of a smaller program after a larger one: the parts left over become
// free, and a one-block program is stored as it always was.
void TstClibFiles::largeProgramReplacesTheEarlierOne() {
    QByteArray sum;
    const TBuildResult build = BuildAsTheEditor(GeneratedProgram(100, sum));
    QVERIFY2(build.Success, qPrintable(build.Lines.join(u'\n')));
    const QString bin = build.ProgramPath;
    FWorkDir.Enter();
    QVERIFY(WriteFile(QStringLiteral("Cards/CFFA1.kmc"), NewCard()));
    FMachine.SetUp();
    FMachine.Machine->WriteProgramToCard(bin, MemoryMap::ProgramLoad);
    TLazMemcard &card = FMachine.Machine->Memcard();
    // More than three blocks, so the later check shows that the extra blocks were released.
    QVERIFY(BootProgramBlocks(card).size() > 3);

    const QString small = QStringLiteral(PROGRAM_PRINTF) + QLatin1String(".bin");
    FMachine.Machine->WriteProgramToCard(small, MemoryMap::ProgramLoad);
    // The small image goes back to a single block. The block numbers used here count from 1, while
    // BlockList is indexed from 0.
    QCOMPARE(BootProgramBlocks(card), QList<int>{1});
    // The first slot takes the small program's name, and the blocks that held the large program's
    // other parts become unnamed again.
    QCOMPARE(card.BlockList().mid(0, 3),
             (QStringList{QStringLiteral("printf.bin"), QStringLiteral("NONAME"),
                          QStringLiteral("NONAME")}));
    // Selects that block so that its header and code can be read directly.
    card.SetBlockID(1);
    // The header's size must be the small image's own size, not anything left from the larger
    // program.
    QCOMPARE(card.Header.DataSize, quint16(QFileInfo(small).size()));
    QCOMPARE(ReadProgramBlock(card).Code, ReadFile(small));
}

// A card without room for all the blocks is refused and left as it was,
// the program it booted before included.
void TstClibFiles::largeProgramThatDoesNotFitLeavesTheCard() {
    QByteArray sum;
    const TBuildResult build = BuildAsTheEditor(GeneratedProgram(100, sum));
    QVERIFY2(build.Success, qPrintable(build.Lines.join(u'\n')));
    const QString bin = build.ProgramPath;
    FWorkDir.Enter();
    Files files = FullCard();
    // Twelve files leave three blocks free, fewer than the more than three blocks the generated
    // program needs.
    files.resize(12); // blocks 13 to 15 free
    QVERIFY(WriteFile(QStringLiteral("Cards/CFFA1.kmc"), CardWith(files)));
    FMachine.SetUp();
    const QString small = QStringLiteral(PROGRAM_PRINTF) + QLatin1String(".bin");
    FMachine.Machine->WriteProgramToCard(small, MemoryMap::ProgramLoad);
    TLazMemcard &card = FMachine.Machine->Memcard();
    // Flushed so that the bytes compared after the refused store include the small program in
    // block 13.
    card.Flush();
    const QByteArray before = ReadFile(QStringLiteral("Cards/CFFA1.kmc"));
    QCOMPARE(BootProgramBlocks(card), QList<int>{13});

    // Storing the large program must throw ECardBlockError. If the call returns normally, QFAIL
    // ends the test.
    try {
        FMachine.Machine->WriteProgramToCard(bin, MemoryMap::ProgramLoad);
        QFAIL("stored");
    } catch (const ECardBlockError &e) {
        QVERIFY2(QByteArray(e.what()).contains("Not enough free blocks"), e.what());
    }
    card.Flush();
    // A refused store must leave the card file identical, with no parts written to the free
    // blocks.
    QCOMPARE(ReadFile(QStringLiteral("Cards/CFFA1.kmc")), before);
    // The card still boots the small program stored before, and it prints at least one line.
    QVERIFY(RunBooted());
    QVERIFY(!FMachine.Host->Lines().isEmpty());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstClibFiles)
#include "tst_clibfiles.moc"
