// Standard C files on the memory card: programs built against the game
// library run on the headless machine with the storage device and a card
// made for the test, and the card file is checked after the run.
#include "CardImage.h"
#include "FileBytes.h"
#include "GameProgram.h"
#include "RunProcess.h"

#include "CFFA1Device.h"
#include "MachineFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace cardimage;
using namespace machinetest;

Q_DECLARE_METATYPE(cardimage::Files)

namespace {

QString Bin(const char *Base) {
    return QString::fromUtf8(Base) + QLatin1String(".bin");
}

QString Source(const char *Path) {
    return QStringLiteral(VANTREL_SOURCE_DIR "/") + QLatin1String(Path);
}

const QByteArray Notes("line 1 of 3\nline 2 of 3\nline 3 of 3\nappended\n");
const QByteArray Poem("Roses are red,\nviolets are blue,\nthis file was written\n"
                      "by a 6502 for you.\n");

// A card whose fifteen blocks are all taken.
Files FullCard() {
    Files files{{"ONE", "first"}};
    for (int n = 2; n <= 15; ++n)
        files.append({"F" + QByteArray::number(n), "x"});
    return files;
}

// The text of the <pre> block after the anchor, with the HTML escapes undone.
QString PreAfter(const QString &Html, const QString &Anchor) {
    const qsizetype at = Html.indexOf(QStringLiteral("name=\"%1\"").arg(Anchor));
    const qsizetype open = Html.indexOf(QLatin1String("<pre>"), at);
    const qsizetype close = Html.indexOf(QLatin1String("</pre>"), open);
    if (at < 0 || open < 0 || close < 0) return {};
    QString text = Html.mid(open + 5, close - open - 5);
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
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

private:
    QString CardPath() const { return FDir->filePath(QStringLiteral("test.kmc")); }
    RunResult Run(const QString &Program, bool Device, const QByteArray &Input = {}) const;
    RunResult Tool(const QString &Program, const QStringList &Args) const;
    std::unique_ptr<QTemporaryDir> FDir;
    MachineFixture FMachine;
    ScratchWorkDir FWorkDir;
};

void TstClibFiles::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TstClibFiles::cleanup() {
    FMachine.TearDown();
    FWorkDir.Leave();
}

RunResult TstClibFiles::Run(const QString &Program, bool Device, const QByteArray &Input) const {
    QStringList args{QStringLiteral("--card"), CardPath()};
    if (Device) args << QStringLiteral("--cffa1");
    return RunProcess(QStringLiteral(VANTREL_RUN), args << Program, Input, FDir->path());
}

RunResult TstClibFiles::Tool(const QString &Program, const QStringList &Args) const {
    return RunProcess(Program, Args, {}, FDir->path());
}

// One run writes, appends and reads back; the next finds the file on the
// card file and moves around in it.
void TstClibFiles::writtenFileIsReadInTheNextRun() {
    QVERIFY(WriteFile(CardPath(), NewCard()));
    RunResult r = Run(Bin(PROGRAM_FILEWRITE), true);
    QVERIFY(r.finished);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, Notes);
    // One file, under the name of the last open for writing.
    const QByteArray card = ReadFile(CardPath());
    QCOMPARE(FilesOn(card), (Files{{"notes.txt", Notes}}));

    r = Run(Bin(PROGRAM_FILESEEK), true);
    QVERIFY(r.finished);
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
    QTest::addColumn<QByteArray>("output"); // the key is echoed first
    QTest::addColumn<Files>("after");       // the files on the card afterwards

    const Files one{{"ONE", "first"}};
    QTest::newRow("too many open files")
        << QByteArray("m") << true << 4096 << one
        << QByteArray("mfifth -1 errno=5\nclose 0 errno=0\nagain 3 errno=0\n") << one;
    QTest::newRow("a file larger than a block")
        << QByteArray("b") << true << 4096 << one
        << QByteArray("b4097 -1 errno=8\n4096 4096 errno=0\n1 more -1 errno=8\nclose 0 errno=0\n")
        << (one + Files{{"BIG", QByteArray(4096, 'b')}});
    QTest::newRow("a file larger than the card's blocks")
        << QByteArray("s") << true << 1024 << one
        << QByteArray("swrite 2000 errno=0\nclose -1 errno=8\n") << one;
    // Cards made here have at most 4096 bytes a block; a larger file does
    // not fit a buffer.
    const Files large{{"ONE", QByteArray(5000, 'g')}};
    QTest::newRow("a file larger than a buffer")
        << QByteArray("g") << true << 8192 << large << QByteArray("gopen -1 errno=2\n") << large;
    QTest::newRow("a full card") << QByteArray("d") << true << 4096 << FullCard()
                                 << QByteArray("dnew -1 errno=8\n") << FullCard();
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
    QTest::newRow("files left open at exit")
        << QByteArray("x") << true << 4096 << one << QByteArray("x")
        << Files{{"ONE", "first and more"}, {"KEPT", "kept"}};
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
    QCOMPARE(ReadFile(CardPath()), NewCard());
}

void TstClibFiles::example_data() {
    QTest::addColumn<bool>("device");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<Files>("after");
    const Files old{{"OLD.TXT", "old"}};
    QTest::newRow("device on")
        << true << QByteArray("On the card:\n  OLD.TXT\n  poem.txt\npoem.txt says:\n") + Poem
        << (old + Files{{"poem.txt", Poem}});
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
    QCOMPARE(PreAfter(page, QStringLiteral("cfilesexample")), example);
}

// remove() asks the device to delete a file that is on the card.
void TstClibFiles::removeAsksTheDeviceToDelete() {
    FWorkDir.Enter();
    QVERIFY(WriteFile(QStringLiteral("Cards/CFFA1.kmc"),
                      CardWith({{"ONE", "first"}, {"TWO", "second"}})));
    FMachine.SetUp();
    FMachine.Machine->EnableCFFA1();
    FMachine.Host->PendingKeys.enqueue('r');
    QVERIFY(RunGameProgram(FMachine, ReadFile(Bin(PROGRAM_FILELIMITS))));
    QCOMPARE(FMachine.Host->Lines(),
             (QStringList{QStringLiteral("rremove missing -1 errno=1"),
                          QStringLiteral("remove 0 errno=0"), QStringLiteral("rename -1 errno=13"),
                          QString()}));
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
    QTest::newRow("the example") << ReadFile(Source("guest/examples/files.c"));
}

// The code editor runs cc65 without options, then ca65 and ld65 with the
// game configuration and library; ld65 refuses an image over 4094 bytes.
void TstClibFiles::fitsTheImageAsTheEditorBuildsIt() {
    QFETCH(QByteArray, source);
    QVERIFY(!source.isEmpty());
    QVERIFY(WriteFile(FDir->filePath(QStringLiteral("prog.c")), source));
    QVERIFY(QFile::copy(QStringLiteral(SIM_DIR "/sim.h"), FDir->filePath(QStringLiteral("sim.h"))));
    QCOMPARE(Tool(QStringLiteral(CC65), {QStringLiteral("prog.c")}).code, 0);
    QCOMPARE(Tool(QStringLiteral(CA65), {QStringLiteral("prog.s")}).code, 0);
    const RunResult ld = Tool(QStringLiteral(LD65),
                              {QStringLiteral("-C"), QStringLiteral(CLIB_DIR "/game.cfg"),
                               QStringLiteral("-o"), QStringLiteral("prog.bin"),
                               QStringLiteral("prog.o"), QStringLiteral(CLIB_DIR "/game.lib")});
    QVERIFY2(ld.code == 0, ld.err.constData());
    const qint64 size = QFileInfo(FDir->filePath(QStringLiteral("prog.bin"))).size();
    QVERIFY(size > 0 && size <= 4094);
}

QTEST_GUILESS_MAIN(TstClibFiles)
#include "tst_clibfiles.moc"
