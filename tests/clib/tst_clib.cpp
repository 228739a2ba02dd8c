// The game C library: programs built as the build pipeline builds them run
// on the headless machine (and, where the runner shows too little, on the
// machine logic with a recording host).
#include "CardImage.h"
#include "FileBytes.h"
#include "RunProcess.h"

#include "GameProgram.h"
#include "MachineFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace machinetest;
using namespace cardimage;

namespace {

QString Program(const char *Base, const char *Ext) {
    return QString::fromUtf8(Base) + QLatin1String(Ext);
}

// The pc that --stats prints on stderr, or -1.
int StatsPc(const QByteArray &Err) {
    static const QRegularExpression line(QStringLiteral(R"(pc=\$([0-9A-F]{4})\n$)"));
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(Err));
    return m.hasMatch() ? m.captured(1).toInt(nullptr, 16) : -1;
}

// Address of the last byte of the STARTUP segment in an ld65 map, or -1.
int StartupEnd(const QString &MapPath) {
    static const QRegularExpression line(
        QStringLiteral(R"(^STARTUP\s+([0-9A-F]{6})\s+([0-9A-F]{6})\s)"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(ReadFile(MapPath)));
    return m.hasMatch() ? m.captured(2).toInt(nullptr, 16) : -1;
}

// The halt trap pops the three bytes BRK pushed as a return address (status
// low, program counter low high) plus one, so the stopped pc tells where
// the BRK was: its high byte is the low byte of the BRK's address + 2, its
// low byte - 1 the status with the B flag set.
bool HaltedAtBrk(int Pc, int Brk) {
    const int pushed = (Pc - 1) & 0xFFFF;
    return Pc >= 0 && (pushed >> 8) == ((Brk + 2) & 0xFF) && (pushed & 0x30) == 0x30;
}

// The cards here have 4096-byte blocks.
constexpr int BlockSize = 4096;

} // namespace

class TstClib : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void programRunsToItsEnd_data();
    void programRunsToItsEnd();
    void cffa1Files_data();
    void cffa1Files();
    void linkRefusesWhatDoesNotFit_data();
    void linkRefusesWhatDoesNotFit();

    void segmentDigitsAndClearScreen();
    void startUpPreparesDirtyMemory();
    void exitCodeStaysInRegisters_data();
    void exitCodeStaysInRegisters();

private:
    QString Path(const QString &Name) const { return FDir->filePath(Name); }
    RunResult Run(const QString &Program, const QStringList &Args, const QByteArray &Input,
                  const QString &Directory = {}) const;
    bool RunOnMachine(const char *Base);
    std::unique_ptr<QTemporaryDir> FDir;
    MachineFixture FMachine;
    ScratchWorkDir FWorkDir;
};

void TstClib::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TstClib::cleanup() {
    FMachine.TearDown();
    FWorkDir.Leave();
}

RunResult TstClib::Run(const QString &Program, const QStringList &Args, const QByteArray &Input,
                       const QString &Directory) const {
    return RunProcess(Program, Args, Input, Directory.isEmpty() ? FDir->path() : Directory);
}

void TstClib::programRunsToItsEnd_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("halts"); // false: input runs out while it waits for a key

    QTest::newRow("C template") << QStringLiteral(PROGRAM_TEMPLATE) << QByteArray()
                                << QByteArray("Hello World from C!\n") << true;
    QTest::newRow("printf") << QStringLiteral(PROGRAM_PRINTF) << QByteArray()
                            << QByteArray("0 -32768 65535\n"
                                          "ff BEEF 10\n"
                                          "10!=3628800 -518400\n"
                                          "[   42] [42   ] [00042]\n"
                                          "text ok 100%\n") +
                                   QByteArray(300, '-') + "300\n"
                            << true;
    QTest::newRow("main with arguments") << QStringLiteral(PROGRAM_ARGS) << QByteArray()
                                         << QByteArray("argc=1 name=\"\" end=NULL\n") << true;
    QTest::newRow("memory layout") << QStringLiteral(PROGRAM_LAYOUT) << QByteArray()
                                   << QByteArray("data 4000=1234\n"
                                                 "bss 5000+8192 nonzero=0\n"
                                                 "stack ok\n"
                                                 "heap free 4096\n"
                                                 "heap ok\n"
                                                 "full yes\n"
                                                 "reused yes\n")
                                   << true;
    QTest::newRow("exit runs atexit")
        << QStringLiteral(PROGRAM_EXIT) << QByteArray() << QByteArray("start\nbye\n") << true;
    QTest::newRow("assembly without the library")
        << QStringLiteral(PROGRAM_ASMHELLO) << QByteArray() << QByteArray("assembly\nassembly\n")
        << true;

    // keys: the first key goes to cgetc (never echoed); getchar until '.';
    // read() to the end of a line, then read() of two keys; kbhit and cgetc.
    // In raw mode read() echoes; in echo mode the console does, every key.
    QTest::newRow("keys, raw console")
        << QStringLiteral(PROGRAM_KEYS) << QByteArray("xab\r.hello\nwXYz")
        << QByteArray("a[97]b[98]\n[10].hello\n(6:hello\n)wX(2:wX)<Y>\n") << true;
    QTest::newRow("keys, echo console")
        << QStringLiteral(PROGRAM_KEYS) << QByteArray("eab\n.hi\nwXYz")
        << QByteArray("a[97]b[98]\n[10].hi\n(3:hi\n)wX(2:wX)Y<Y>\n") << true;
    QTest::newRow("read stops at its count")
        << QStringLiteral(PROGRAM_KEYS) << QByteArray("x.0123456789wXY")
        << QByteArray(".0123456789(10:0123456789)wX(2:wX)<Y>\n") << true;
    QTest::newRow("input ends while waiting")
        << QStringLiteral(PROGRAM_KEYS) << QByteArray("xab") << QByteArray("a[97]b[98]") << false;
}

void TstClib::programRunsToItsEnd() {
    QFETCH(QString, base);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(bool, halts);
    const RunResult r = Run(QStringLiteral(VANTREL_RUN),
                            {QStringLiteral("--stats"), base + QLatin1String(".bin")}, input);
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, output);
    QCOMPARE(r.err.count('\n'), 1); // the --stats line only
    const int brk = StartupEnd(base + QLatin1String(".map"));
    QVERIFY(brk >= 0x2000);
    const int pc = StatsPc(r.err);
    QVERIFY2(HaltedAtBrk(pc, brk) == halts,
             qPrintable(QStringLiteral("pc $%1, start-up ends at $%2")
                            .arg(pc, 4, 16, QLatin1Char('0'))
                            .arg(brk, 4, 16, QLatin1Char('0'))));
}

void TstClib::cffa1Files_data() {
    QTest::addColumn<bool>("device");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("with the device") << true
                                     << QByteArray("available=1\n"
                                                   "[OLD.DAT][HELLO.TXT][LONG.DAT] entries=15\n"
                                                   "hello.txt=13 \"Saved from C.\"\n"
                                                   "OLD.DAT=8 \"old data\"\n"
                                                   "MISSING=-1 \"\"\n"
                                                   "long=300\n");
    // Every call fails quietly instead of running into empty memory.
    QTest::newRow("without the device") << false
                                        << QByteArray("available=0\n"
                                                      " entries=0\n"
                                                      "hello.txt=-1 \"\"\n"
                                                      "OLD.DAT=-1 \"\"\n"
                                                      "MISSING=-1 \"\"\n"
                                                      "long=-1\n");
}

void TstClib::cffa1Files() {
    QFETCH(bool, device);
    QFETCH(QByteArray, output);
    const QString cardPath = Path(QStringLiteral("game.kmc"));
    QByteArray card = NewCard();
    SetBlock(card, 1, "OLD.DAT", "old data");
    QVERIFY(WriteFile(cardPath, card));

    QStringList args{QStringLiteral("--card"), cardPath};
    if (device) args << QStringLiteral("--cffa1");
    const RunResult r = Run(QStringLiteral(VANTREL_RUN),
                            args << QStringLiteral(PROGRAM_CFFA1) + QLatin1String(".bin"), {});
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, output);
    if (!device) return;

    // The two saved files took the first free blocks, with their lengths.
    const QByteArray saved = ReadFile(cardPath);
    QCOMPARE(saved.size(), 16 * BlockSize);
    const QByteArray hello = saved.mid(RecordOffset(2), RecordSize);
    QCOMPARE(hello.left(10), QByteArray("\x09HELLO.TXT"));
    QCOMPARE(hello.mid(24, 2), Word(13));
    QCOMPARE(saved.mid(2 * BlockSize, 13), QByteArray("Saved from C."));
    const QByteArray longFile = saved.mid(RecordOffset(3), RecordSize);
    QCOMPARE(longFile.left(9), QByteArray("\x08LONG.DAT"));
    QCOMPARE(longFile.mid(24, 2), Word(300));
    QCOMPARE(saved.mid(3 * BlockSize, 300), QByteArray(300, 'z'));
}

void TstClib::linkRefusesWhatDoesNotFit_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("size");     // of the binary when it links
    QTest::addColumn<QString>("area"); // the memory area named when it does not
    // A block holds 4096 bytes, two of them the load address.
    QTest::newRow("image of 4094 bytes")
        << QStringLiteral("fits.s") << QByteArray(".code\n.res 4094, $EA\n") << 4094 << QString();
    QTest::newRow("image of 4095 bytes")
        << QStringLiteral("over.s") << QByteArray(".code\n.res 4095, $EA\n") << 0
        << QStringLiteral("CARDBLOCK");
    QTest::newRow("C program with a large table")
        << QStringLiteral("table.c")
        << QByteArray("const char table[4000] = {1};\nint main(void) { return table[0]; }\n") << 0
        << QStringLiteral("CARDBLOCK");
    // Initialised data is copied below the C stack, which keeps 1 KiB.
    QTest::newRow("initialised data over the stack's room")
        << QStringLiteral("data.c")
        << QByteArray("char table[3000] = {1};\nint main(void) { return table[0]; }\n") << 0
        << QStringLiteral("PROGDATA");
}

void TstClib::linkRefusesWhatDoesNotFit() {
    QFETCH(QString, file);
    QFETCH(QByteArray, source);
    QFETCH(int, size);
    QFETCH(QString, area);
    QVERIFY(WriteFile(Path(file), source));
    const QString name = file.left(file.size() - 2);
    const bool isC = file.endsWith(QLatin1String(".c"));
    if (isC) {
        const RunResult cc =
            Run(QStringLiteral(CC65),
                {QStringLiteral("-O"), QStringLiteral("-t"), QStringLiteral("none"),
                 QStringLiteral("-I"), QStringLiteral(SIM_DIR), file, QStringLiteral("-o"),
                 name + QLatin1String(".s")},
                {});
        QCOMPARE(cc.code, 0);
    }
    const RunResult as =
        Run(QStringLiteral(CA65),
            {QStringLiteral("-t"), QStringLiteral("none"), name + QLatin1String(".s"),
             QStringLiteral("-o"), name + QLatin1String(".o")},
            {});
    QCOMPARE(as.code, 0);
    QStringList link{QStringLiteral("-C"), QStringLiteral(CLIB_DIR "/game.cfg"),
                     QStringLiteral("-o"), name + QLatin1String(".bin"),
                     name + QLatin1String(".o")};
    if (isC) link << QStringLiteral(CLIB_DIR "/game.lib");
    const RunResult ld = Run(QStringLiteral(LD65), link, {});
    QVERIFY(ld.finished);
    const QString bin = Path(name + QLatin1String(".bin"));
    if (area.isEmpty()) {
        QCOMPARE(ld.code, 0);
        QCOMPARE(ReadFile(bin).size(), size);
        return;
    }
    QVERIFY(ld.code != 0);
    const QString err = QString::fromLocal8Bit(ld.err);
    QVERIFY2(err.contains(QStringLiteral("overflows memory area '%1'").arg(area)), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("Error:")), qPrintable(err));
    QVERIFY(!QFile::exists(bin));
}

bool TstClib::RunOnMachine(const char *Base) {
    return RunGameProgram(FMachine, ReadFile(Program(Base, ".bin")));
}

void TstClib::segmentDigitsAndClearScreen() {
    FWorkDir.Enter();
    FMachine.SetUp();
    FMachine.Machine->EnableSegDisplay();
    QVERIFY(RunOnMachine(PROGRAM_DEVICES));
    const QMap<int, uint8_t> digits{{1, 1}, {2, 4}, {3, 7}, {4, 10}};
    QCOMPARE(FMachine.Host->Digits, digits);
    // The line before clrscr() is gone; the digits read back.
    QCOMPARE(FMachine.Host->Lines(), (QStringList{QStringLiteral("1 4 7 10"), QString()}));
}

void TstClib::startUpPreparesDirtyMemory() {
    FWorkDir.Enter();
    FMachine.SetUp();
    // Leftovers of an earlier program in the heap, data, stack and BSS.
    FMachine.Poke(0x3000, Pattern(0x6000, 5));
    QVERIFY(RunOnMachine(PROGRAM_LAYOUT));
    QCOMPARE(FMachine.Host->Lines(),
             (QStringList{QStringLiteral("data 4000=1234"),
                          QStringLiteral("bss 5000+8192 nonzero=0"), QStringLiteral("stack ok"),
                          QStringLiteral("heap free 4096"), QStringLiteral("heap ok"),
                          QStringLiteral("full yes"), QStringLiteral("reused yes"), QString()}));
    // The last stores of main() landed where the program said they live.
    QCOMPARE(FMachine.PeekWord(0x4000), uint16_t(0));
    QCOMPARE(FMachine.Mem()[0x5000 + 8191], uint8_t('x'));
}

void TstClib::exitCodeStaysInRegisters_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("x");
    QTest::newRow("return from main") << QStringLiteral(PROGRAM_TEMPLATE) << 0 << 0;
    QTest::newRow("exit(0x0102)") << QStringLiteral(PROGRAM_EXIT) << 2 << 1;
}

void TstClib::exitCodeStaysInRegisters() {
    QFETCH(QString, base);
    QFETCH(int, a);
    QFETCH(int, x);
    FWorkDir.Enter();
    FMachine.SetUp();
    QVERIFY(RunOnMachine(qPrintable(base)));
    QCOMPARE(int(FMachine.Regs().A), a);
    QCOMPARE(int(FMachine.Regs().X), x);
    // The halt removed what BRK pushed: the hardware stack is empty again.
    QCOMPARE(int(FMachine.Regs().S), 0xFF);
    QCOMPARE(FMachine.Host->Status, QStringLiteral("CPU Stopped."));
}

QTEST_GUILESS_MAIN(TstClib)
#include "tst_clib.moc"
