// vantrel-run end to end: our small 6502 programs run in the real process,
// with stdin fed and stdout, stderr and the exit status compared.
#include "RunProcess.h"
#include "SaveState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The line --stats writes to stderr.
struct Stats {
    // found stays false unless the whole of stderr is one stats line. The other fields then keep
    // these defaults, so a pc of -1 means no PC was read.
    bool found = false;
    qulonglong instructions = 0;
    qulonglong cycles = 0;
    int pc = -1;
};

// The pattern is anchored at both ends with no multiline option, so stderr must hold nothing but
// this one line, ending in its newline. Any warning printed before it makes the parse fail.
// Seconds and mhz must have the right shape but are not captured. For example, "instructions=30
// cycles=90 seconds=0.001 mhz=1.0 pc=$2000\n" gives 30, 90 and 0x2000.
Stats ParseStats(const QByteArray &Err) {
    static const QRegularExpression line(
        QStringLiteral(R"(^instructions=(\d+) cycles=(\d+) seconds=\d+\.\d{3} )"
                       R"(mhz=\d+\.\d pc=\$([0-9A-F]{4})\n$)"));
    // Latin-1 maps each byte to one character, so odd bytes on stderr cannot break the conversion;
    // they only make the match fail.
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(Err));
    Stats s;
    if (!m.hasMatch()) return s;
    s.found = true;
    s.instructions = m.captured(1).toULongLong();
    s.cycles = m.captured(2).toULongLong();
    // The capture is exactly four upper-case hex digits, so base 16 always gives a value from 0 to
    // 0xFFFF.
    s.pc = m.captured(3).toInt(nullptr, 16);
    return s;
}

// A file that cannot be opened reads as an empty array, so a missing file and an empty file look
// the same to callers.
QByteArray ReadFile(const QString &Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opens and every byte is written; a short write counts as failure.
bool WriteFile(const QString &Path, const QByteArray &Data) {
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size();
}

// Little-endian: the low byte comes first, so 0x3000 becomes the bytes 00 30. This is the order
// used for load addresses and record sizes.
QByteArray Word(uint16_t Value) {
    return QByteArray(1, char(Value & 0xFF)) + char(Value >> 8);
}

// Card files: 16 blocks of 4096 bytes, header and directory in block 0.
constexpr int BlockSize = 4096;
// Record layout, as SetRecord builds it: byte 0 is the title length, the title starts at byte 1,
// byte 21 is the type, byte 22 is the app, byte 23 stays zero, and bytes 24-25 hold the size as a
// Word.
constexpr int RecordSize = 26;

// Blocks are counted from 1. The directory follows the 7-byte header, so block 1's record sits at
// offset 7 and block 3's at 7 + 26 * 2 = 59.
int RecordOffset(int Block) {
    return 7 + RecordSize * (Block - 1);
}

void SetRecord(QByteArray &Card, int Block, const QByteArray &Title, uint8_t Type, uint8_t App,
               uint16_t Size) {
    // The record starts zero-filled, so unused title bytes and byte 23 are zero without being set.
    QByteArray rec(RecordSize, '\0');
    rec[0] = char(Title.size());
    rec.replace(1, Title.size(), Title);
    rec[21] = char(Type);
    rec[22] = char(App);
    rec.replace(24, 2, Word(Size));
    Card.replace(RecordOffset(Block), RecordSize, rec);
}

// A card with every record titled NONAME and of type 0, and all data bytes zero. The tests use it
// both as a base to build on and as the card with no bootable block.
QByteArray NewCard() {
    QByteArray card(16 * BlockSize, '\0');
    card.replace(0, 7, QByteArray("KMC*\x01\x08\x00", 7));
    for (int n = 1; n <= 16; ++n)
        SetRecord(card, n, "NONAME", 0, 0, 0);
    return card;
}

// Writes the record, then the data at Block * BlockSize (block 2's data starts at 8192). Size goes
// into the record as given and is not checked against Data.size().
void SetBlock(QByteArray &Card, int Block, const QByteArray &Title, uint8_t Type, uint8_t App,
              const QByteArray &Data, uint16_t Size) {
    SetRecord(Card, Block, Title, Type, App, Size);
    Card.replace(Block * BlockSize, Data.size(), Data);
}

// A bootable block: load address, then the program bytes.
void SetProgram(QByteArray &Card, int Block, const QByteArray &Title, uint8_t Type, uint16_t Load,
                const QByteArray &Program) {
    // Block data is the two-byte load address followed by the program. The recorded size counts
    // only the program bytes, not the address, and the app byte is always 'e'.
    SetBlock(Card, Block, Title, Type, 'e', Word(Load) + Program, uint16_t(Program.size()));
}

} // namespace

// Before each test function runs, init gives it a fresh temporary directory. Run starts
// vantrel-run with that directory as its working directory, so relative names such as "empty.kmc"
// or "Cards/pic.kmc" resolve inside it.
class TstRunner : public QObject {
    Q_OBJECT

private slots:
    // Replacing FDir destroys the previous QTemporaryDir, which by default removes its directory,
    // so no files carry over between runs.
    void init();

    void printsEveryOutputKind();
    void keysReachTheProgram_data();
    void keysReachTheProgram();
    void commandLinesArriveWhole_data();
    void commandLinesArriveWhole();
    void parseNumber_data();
    void parseNumber();

    void haltKeepsAllOutput_data();
    void haltKeepsAllOutput();
    void stopsAtCycleLimitOrSelfJump_data();
    void stopsAtCycleLimitOrSelfJump();
    void breakpointsAndWatchpoints_data();
    void breakpointsAndWatchpoints();
    void builtInRoutines();
    void traceFile();

    void loadsEveryProgramKind_data();
    void loadsEveryProgramKind();
    void badArgumentsFail_data();
    void badArgumentsFail();
    void testRunsFromAScratchCard_data();
    void testRunsFromAScratchCard();

    void cffa1SavesListsAndLoads();

private:
    QString Path(const QString &Name) const { return FDir->filePath(Name); }
    // Input is fed to the process's stdin. The result gives whether it finished, its exit code,
    // stdout and stderr.
    RunResult Run(const QStringList &Args, const QByteArray &Input = {}) const;
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstRunner::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

RunResult TstRunner::Run(const QStringList &Args, const QByteArray &Input) const {
    // VANTREL_RUN and the PROGRAM_* names are supplied at build time as paths to the runner and
    // the test programs.
    return RunProcess(QStringLiteral(VANTREL_RUN), Args, Input, FDir->path());
}

void TstRunner::printsEveryOutputKind() {
    // No stdin is given. The run must end by itself with code 0 and print nothing on stderr.
    const RunResult r = Run({QStringLiteral(PROGRAM_PRINT)});
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    // Alone, BS stays a byte, the clear byte writes nothing and CR and LF end
    // lines; a CR inside a longer string passes unchanged. An empty string
    // prints nothing, and the halt ends it all.
    QCOMPARE(r.out, QByteArray("AB\bC\n"
                               "0 9 200 255 \n"
                               "0009C8FF\n"
                               "Hello, world\r\n"
                               "end\xE9"));
}

void TstRunner::keysReachTheProgram_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    // The program prints each key as two hex digits followed by the key itself.
    QTest::newRow("letters") << QByteArray("ab") << QByteArray("61a62b");
    // CR is handed over as LF, so "x\ry" shows 0A and a newline between 78x and 79y.
    QTest::newRow("CR becomes LF") << QByteArray("x\ry") << QByteArray("78x0A\n79y");
    QTest::newRow("LF") << QByteArray("\n") << QByteArray("0A\n");
    // Bytes with bit 7 set pass unchanged: C1 arrives as C1.
    QTest::newRow("8-bit byte") << QByteArray("\xC1 ")
                                << QByteArray("C1\xC1"
                                              "20 ");
    // With no input the program prints nothing and still exits with code 0.
    QTest::newRow("no input") << QByteArray() << QByteArray();
}

void TstRunner::keysReachTheProgram() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    // --stats is what puts the one line on stderr that ParseStats reads.
    const RunResult r = Run({QStringLiteral("--stats"), QStringLiteral(PROGRAM_KEYS)}, input);
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, output);
    // The end of input stops the run inside the poll loop ($2000-$2004).
    const Stats s = ParseStats(r.err);
    QVERIFY2(s.found, r.err.constData());
    // The PC goes into the failure message in hex.
    QVERIFY2(s.pc >= 0x2000 && s.pc <= 0x2003, qPrintable(QString::number(s.pc, 16)));
}

void TstRunner::commandLinesArriveWhole_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    // The typed line is echoed, then the program prints its buffer in
    // brackets: the console's whole last line, its prompt included, as the
    // window's console hands it over.
    QTest::newRow("one word") << QByteArray("RUN\n") << QByteArray(">RUN[>RUN ]\n>");
    QTest::newRow("parameters") << QByteArray("LOAD game 1\n")
                                << QByteArray(">LOAD game 1[>LOAD game 1]\n>");
    QTest::newRow("several lines")
        << QByteArray("A\nB c\nLIST\n") << QByteArray(">A[>A ]\n>B c[>B c]\n>LIST[>LIST ]\n>");
    QTest::newRow("empty line") << QByteArray("\n") << QByteArray(">[> ]\n>");
    // A CR LF pair ends one line only; no empty command appears between DIR and X.
    QTest::newRow("CR LF") << QByteArray("DIR\r\nX\r\n") << QByteArray(">DIR[>DIR ]\n>X[>X ]\n>");
    // Input that ends without a newline is still handed over as a whole line.
    QTest::newRow("last line unterminated") << QByteArray("END") << QByteArray(">END[>END ]\n>");
    QTest::newRow("spaces kept") << QByteArray("SAY  two  ")
                                 << QByteArray(">SAY  two  [>SAY  two  ]\n>");
    // With no input only the first prompt is printed.
    QTest::newRow("no input") << QByteArray() << QByteArray(">");
}

void TstRunner::commandLinesArriveWhole() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    const RunResult r = Run({QStringLiteral(PROGRAM_COMMAND)}, input);
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, output);
}

void TstRunner::parseNumber_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("hex"); // X and A after the call
    QTest::addColumn<bool>("fails");
    // A failed parse leaves A/X at the text's address, $0400.
    QTest::newRow("decimal") << QByteArray("1234") << QByteArray("04D2") << false;
    QTest::newRow("dollar hex") << QByteArray("$1F") << QByteArray("001F") << false;
    QTest::newRow("0x hex") << QByteArray("0x1f") << QByteArray("001F") << false;
    QTest::newRow("largest word") << QByteArray("65535") << QByteArray("FFFF") << false;
    // 70000 is $11170, and keeping the low 16 bits gives $1170.
    QTest::newRow("upper bits dropped") << QByteArray("70000") << QByteArray("1170") << false;
    // -2 wraps to its 16-bit two's complement, $FFFE.
    QTest::newRow("negative") << QByteArray("-2") << QByteArray("FFFE") << false;
    QTest::newRow("letters") << QByteArray("abc") << QByteArray("0400") << true;
    QTest::newRow("trailing junk") << QByteArray("12z") << QByteArray("0400") << true;
    QTest::newRow("empty") << QByteArray("") << QByteArray("0400") << true;
}

void TstRunner::parseNumber() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, hex);
    QFETCH(bool, fails);
    // A second line shows that the program goes on after the call.
    const RunResult r = Run({QStringLiteral(PROGRAM_PARSE)}, text + "\n7\n");
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, text + "=" + hex + "\n7=0007\n");
    if (fails) {
        QVERIFY2(r.err.contains("\"" + text + "\" is not a valid integer value."),
                 r.err.constData());
        // The error takes exactly one line on stderr, not one line per attempt or an extra
        // trailer.
        QCOMPARE(r.err.count('\n'), 1);
    } else {
        QCOMPARE(r.err, QByteArray());
    }
}

void TstRunner::haltKeepsAllOutput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("pc"); // -1: not checked
    // BRK runs from the default start. Its stop PC is not compared; only the output and the
    // presence of the stats line are checked.
    QTest::newRow("BRK") << QStringList() << -1;
    // Starting at $2003 takes the path through a JSR to the halt routine; the run then reports PC
    // $2010.
    QTest::newRow("JSR HALT") << QStringList{QStringLiteral("--start"), QStringLiteral("$2003")}
                              << 0x2010;
}

void TstRunner::haltKeepsAllOutput() {
    QFETCH(QStringList, args);
    QFETCH(int, pc);
    const RunResult r =
        Run(args + QStringList{QStringLiteral("--stats"), QStringLiteral(PROGRAM_HALT)});
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    // The last text has no newline and must still reach stdout when the halt ends the run.
    QCOMPARE(r.out, QByteArray("line one\nline two\nno newline"));
    const Stats s = ParseStats(r.err);
    QVERIFY2(s.found, r.err.constData());
    // A pc of -1 in the table skips the PC check for that row.
    if (pc >= 0) QCOMPARE(s.pc, pc);
}

void TstRunner::stopsAtCycleLimitOrSelfJump_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<qulonglong>("instructions");
    QTest::addColumn<qulonglong>("cycles");
    QTest::addColumn<int>("pc");
    QTest::addColumn<int>("code"); // 2: the cycle limit stopped the program
    const QString max = QStringLiteral("--max-cycles");
    const QString loop = QStringLiteral("--until-loop");
    const QStringList second{QStringLiteral("--start"), QStringLiteral("0x2008")};
    // The dot loop: LDA # (2), STA abs (4), JMP $2000 (3).
    QTest::newRow("zero cycles") << QStringList{max, QStringLiteral("0")} << QByteArray() << 0ull
                                 << 0ull << 0x2000 << 2;
    // Each turn is 3 instructions and 9 cycles, so 90 cycles is exactly 10 turns: 30 instructions
    // and 10 dots. The run stops as soon as the count reaches the limit.
    QTest::newRow("limit at a turn's end") << QStringList{max, QStringLiteral("90")}
                                           << QByteArray(10, '.') << 30ull << 90ull << 0x2000 << 2;
    // At 90 cycles the count is still below 91, so one more LDA (2 cycles) runs. That gives 92
    // cycles and 31 instructions, and the run stops before the STA at $2002, so no eleventh dot is
    // printed.
    QTest::newRow("instruction past the limit finishes")
        << QStringList{max, QStringLiteral("91")} << QByteArray(10, '.') << 31ull << 92ull << 0x2002
        << 2;
    // $2D is 45, which is 5 turns: 15 instructions and 5 dots.
    QTest::newRow("hex limit") << QStringList{max, QStringLiteral("$2D")} << QByteArray(5, '.')
                               << 15ull << 45ull << 0x2000 << 2;
    // JMP $2000 targets another address, so --until-loop does not stop there, and the limit ends
    // the run as in the 90-cycle row.
    QTest::newRow("until-loop ignores other jumps")
        << QStringList{loop, max, QStringLiteral("90")} << QByteArray(10, '.') << 30ull << 90ull
        << 0x2000 << 2;
    // From $2008: LDA #$21 (2 cycles), STA $FFD0 (4) and JMP $200D (3) make 3 instructions and 9
    // cycles. The jump to itself ends the run with code 0.
    QTest::newRow("until-loop stops at the self-jump")
        << second + QStringList{loop} << QByteArray("!") << 3ull << 9ull << 0x200D << 0;
    // Without --until-loop the self-jump repeats at 3 cycles each. 9 + 30 * 3 = 99 is still below
    // 100, so a 31st jump runs, giving 102 cycles and 3 + 31 = 34 instructions.
    QTest::newRow("self-jump without until-loop")
        << second + QStringList{max, QStringLiteral("100")} << QByteArray("!") << 34ull << 102ull
        << 0x200D << 2;
}

void TstRunner::stopsAtCycleLimitOrSelfJump() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, output);
    QFETCH(qulonglong, instructions);
    QFETCH(qulonglong, cycles);
    QFETCH(int, pc);
    QFETCH(int, code);
    const RunResult r =
        Run(args + QStringList{QStringLiteral("--stats"), QStringLiteral(PROGRAM_LOOP)});
    QVERIFY(r.finished);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, output);
    const Stats s = ParseStats(r.err);
    // The stats line must appear even when the cycle limit ended the run with code 2.
    QVERIFY2(s.found, r.err.constData());
    QCOMPARE(s.instructions, instructions);
    QCOMPARE(s.cycles, cycles);
    QCOMPARE(s.pc, pc);
}

void TstRunner::breakpointsAndWatchpoints_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("code");     // 3: a breakpoint or watchpoint stopped it
    QTest::addColumn<QString>("stop"); // the first line on stderr (a pattern)
    const QString brk = QStringLiteral("--break"), watch = QStringLiteral("--watch");
    const QString max = QStringLiteral("--max-cycles");
    // The dot loop: $2000 LDA #'.'; $2002 STA $FFD0; $2005 JMP $2000.
    QTest::newRow("break before the store")
        << QStringList{brk, QStringLiteral("$2002")} << QByteArray() << 3
        << QStringLiteral("Breakpoint at \\$2002\nPC:2002 A:2E X:00 Y:00 S:[0-9A-F]{2} "
                          "P:[0-9A-F]{2} [NVBDIZCnvbdizc-]{8} cyc:2");
    QTest::newRow("the first of two breaks reached")
        << QStringList{brk, QStringLiteral("$2005"), brk, QStringLiteral("8194")} << QByteArray()
        << 3 << QStringLiteral("Breakpoint at \\$2002\n");
    QTest::newRow("write watch on the console port")
        << QStringList{watch, QStringLiteral("$FFD0:w")} << QByteArray(".") << 3
        << QStringLiteral("Watchpoint \\$FFD0 \\(write\\): STA \\$FFD0 at \\$2002 wrote "
                          "\\$2E to \\$FFD0\nPC:2005 ");
    QTest::newRow("range, read and write")
        << QStringList{watch, QStringLiteral("$FFC0-$FFDF")} << QByteArray(".") << 3
        << QStringLiteral("Watchpoint \\$FFC0-\\$FFDF \\(read/write\\)");
    QTest::newRow("read watch never hit")
        << QStringList{watch, QStringLiteral("$FFD0:r"), max, QStringLiteral("18")}
        << QByteArray("..") << 2 << QString();
    QTest::newRow("bad break") << QStringList{brk, QStringLiteral("zz")} << QByteArray() << 1
                               << QStringLiteral("vantrel-run: --break: \"zz\" is not an address");
    QTest::newRow("BASIC line without BASIC")
        << QStringList{brk, QStringLiteral("#10")} << QByteArray() << 1
        << QStringLiteral("vantrel-run: --break: the built-in BASIC is not in memory");
    QTest::newRow("bad watch kind")
        << QStringList{watch, QStringLiteral("$FFD0:x")} << QByteArray() << 1
        << QStringLiteral("vantrel-run: --watch: \"\\$FFD0:x\" is not ADDR");
}

// --break and --watch stop the run and print what stopped it and the registers.
void TstRunner::breakpointsAndWatchpoints() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, output);
    QFETCH(int, code);
    QFETCH(QString, stop);
    const RunResult r = Run(args + QStringList{QStringLiteral(PROGRAM_LOOP)});
    QVERIFY(r.finished);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, output);
    if (stop.isEmpty()) {
        QCOMPARE(r.err, QByteArray());
        return;
    }
    // The pattern is anchored only at its start: it must match the first line, and the register
    // dump or other lines may follow.
    const QRegularExpression pattern(QLatin1Char('^') + stop);
    QVERIFY2(pattern.match(QString::fromLatin1(r.err)).hasMatch(), r.err.constData());
}

// --trace writes the Disassembler's trace line of every instruction.
// With the built-in BASIC in memory its routines are named: in the trace,
// at a stop, and as a place for --break.
void TstRunner::builtInRoutines() {
    const QString trace = FDir->filePath(QStringLiteral("basic.trace"));
    // --break takes a routine name here, which works only because --basic puts the built-in BASIC
    // in memory.
    const RunResult r = Run({QStringLiteral("--basic"), QStringLiteral("--break"),
                             QStringLiteral("line_begins"), QStringLiteral("--trace"), trace},
                            "10 PRINT 7\nRUN\n");
    QVERIFY(r.finished);
    // Code 3 shows the breakpoint, not the end of input, stopped the run. The stop message names
    // both the routine and the BASIC line about to run.
    QCOMPARE(r.code, 3);
    QVERIFY2(QRegularExpression(QStringLiteral("^Breakpoint at \\$[0-9A-F]{4} \\(line_begins\\), "
                                               "before BASIC line 10\n"))
                 .match(QString::fromLatin1(r.err))
                 .hasMatch(),
             r.err.constData());
    const QByteArray lines = ReadFile(trace);
    // The trace shows JSR targets by routine name, not only by address.
    QVERIFY(lines.contains("JSR exec_stmt"));
    QVERIFY(lines.contains("JSR tokenise"));
}

void TstRunner::traceFile() {
    const QString trace = FDir->filePath(QStringLiteral("run.trace"));
    const RunResult r =
        Run({QStringLiteral("--trace"), trace, QStringLiteral("--start"), QStringLiteral("0x2008"),
             QStringLiteral("--until-loop"), QStringLiteral(PROGRAM_LOOP)});
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("!"));
    const QList<QByteArray> lines = ReadFile(trace).split('\n');
    // The file ends with a newline, so splitting gives an empty fourth piece after the three
    // instruction lines.
    QCOMPARE(lines.size(), 4); // three instructions and the end of the last line
    // Each line has the address, the instruction bytes padded to a fixed width, the disassembly
    // padded, the registers, the cycle count before the instruction after "cyc:", and that
    // instruction's cycles after "+".
    const QRegularExpression line(QStringLiteral(
        R"(^(2008  A9 21    LDA #\$21         |200A  8D D0 FF STA \$FFD0        |200D  4C 0D 20 JMP \$200D        ) )"
        R"(A:[0-9A-F]{2} X:00 Y:00 S:[0-9A-F]{2} P:[0-9A-F]{2} [NVBDIZCnvbdizc-]{8}  cyc:\d+ \+\d$)"));
    for (int i = 0; i < 3; ++i)
        QVERIFY2(line.match(QString::fromLatin1(lines[i])).hasMatch(), lines[i].constData());
    QVERIFY(lines[0].startsWith("2008"));
    // The counts chain: 0 + 2, then 2 + 4, then 6 + 3, which makes the 9 cycles of one turn seen
    // in the cycle-limit rows.
    QVERIFY(lines[0].endsWith("cyc:0 +2"));
    QVERIFY(lines[1].contains("A:21 ") && lines[1].endsWith("cyc:2 +4"));
    QVERIFY(lines[2].startsWith("200D") && lines[2].endsWith("cyc:6 +3"));
    QVERIFY(lines[3].isEmpty());
}

void TstRunner::loadsEveryProgramKind_data() {
    QTest::addColumn<QString>("kind"); // what the file holds
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("load");
    const QString raw = QStringLiteral("raw"), prg = QStringLiteral("prg"),
                  card = QStringLiteral("card"), state = QStringLiteral("state");
    // With no --load, a raw file is placed at $2000.
    QTest::newRow("raw at $2000") << raw << QStringLiteral("pic.bin") << QStringList() << 0x2000;
    // 16384 in decimal is $4000. The next two rows give the same option in $ and 0x forms, the
    // last as --load=VALUE.
    QTest::newRow("raw, decimal --load")
        << raw << QStringLiteral("pic.rom")
        << QStringList{QStringLiteral("--load"), QStringLiteral("16384")} << 0x4000;
    QTest::newRow("raw, $hex --load")
        << raw << QStringLiteral("pic.bin")
        << QStringList{QStringLiteral("--load"), QStringLiteral("$4A10")} << 0x4A10;
    QTest::newRow("raw, 0xhex --load") << raw << QStringLiteral("pic.bin")
                                       << QStringList{QStringLiteral("--load=0x0800")} << 0x0800;
    // A prg file carries its own load address in its first two bytes, and --load does not override
    // it.
    QTest::newRow("prg") << prg << QStringLiteral("pic.prg") << QStringList() << 0x3000;
    QTest::newRow("prg, upper-case ending")
        << prg << QStringLiteral("PIC.PRG") << QStringList() << 0x3000;
    QTest::newRow("prg ignores --load")
        << prg << QStringLiteral("pic.prg")
        << QStringList{QStringLiteral("--load"), QStringLiteral("$4000")} << 0x3000;
    // The expected load of $0800 is block 3's address: the test card puts a non-program block and
    // a type-27 block before it and another type-26 block after it.
    QTest::newRow("card boots its first bootable block")
        << card << QStringLiteral("boot.kmc") << QStringList() << 0x0800;
    QTest::newRow("card, upper-case ending")
        << card << QStringLiteral("BOOT.KMC") << QStringList() << 0x0800;
    QTest::newRow("save state") << state << QStringLiteral("game.sav") << QStringList() << 0x3400;
    QTest::newRow("save state, upper-case ending")
        << state << QStringLiteral("GAME.SAV") << QStringList() << 0x3400;
    // The .bin ending would mean a raw file, so only the file's contents can mark it as a save
    // state.
    QTest::newRow("save state known by its header")
        << state << QStringLiteral("game.bin") << QStringList() << 0x3400;
}

void TstRunner::loadsEveryProgramKind() {
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(QStringList, args);
    QFETCH(int, load);
    // The program runs anywhere and halts with its last instruction, so the
    // run stops at load + size.
    const QByteArray pic = ReadFile(QStringLiteral(PROGRAM_PIC));
    // An empty read means the test program could not be found, and every later check would be
    // meaningless.
    QVERIFY(!pic.isEmpty());
    QByteArray data = pic;
    if (kind == QLatin1String("prg")) {
        // Word(load) prefixes the address, so the prg's two header bytes place it at the row's
        // load value.
        data = Word(uint16_t(load)) + pic;
    } else if (kind == QLatin1String("card")) {
        data = NewCard();
        // Block 1 holds plain text with type 250 and app 207, the values the CFFA1 test expects
        // for a saved file.
        SetBlock(data, 1, "NOTES", 250, 207, "some text", 9);
        SetProgram(data, 2, "NOT BOOTABLE", 27, 0x5000, pic);
        SetProgram(data, 3, "BOOT", 26, uint16_t(load), pic);
        SetProgram(data, 4, "LATER", 26, 0x6000, pic);
    } else if (kind == QLatin1String("state")) {
        TSaveState state; // the machine stopped at the program's first instruction
        state.Memory = QByteArray(TSaveState::MemorySize, '\0');
        // The save state stores all of memory, so the program is copied into that image at load.
        // PC starts on its first instruction and S is set to $FF.
        state.Memory.replace(load, pic.size(), pic);
        state.Registers.PC = uint16_t(load);
        state.Registers.S = 0xFF;
        state.CardName = "Cards/CFFA1.kmc";
        data = state.Encode();
    }
    QVERIFY(WriteFile(Path(file), data));
    const RunResult r = Run(args + QStringList{QStringLiteral("--stats"), file});
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("pic\n"));
    const Stats s = ParseStats(r.err);
    QVERIFY2(s.found, r.err.constData());
    // The program halts on its last instruction, so the final PC is load + size, for example $3000
    // + size for the prg rows.
    QCOMPARE(s.pc, load + int(pic.size()));
}

void TstRunner::badArgumentsFail_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString pic = QStringLiteral(PROGRAM_PIC);
    QTest::newRow("no file") << QStringList() << QStringLiteral("give exactly one FILE");
    QTest::newRow("two files") << QStringList{pic, pic} << QStringLiteral("give exactly one FILE");
    QTest::newRow("missing file") << QStringList{QStringLiteral("missing.bin")}
                                  << QStringLiteral("Cannot read \"missing.bin\"");
    // Only the file name is required in the message, whatever wording surrounds it.
    QTest::newRow("missing card") << QStringList{QStringLiteral("missing.kmc")}
                                  << QStringLiteral("missing.kmc");
    // empty.kmc is NewCard's card, whose records are all type 0.
    QTest::newRow("card without bootable block")
        << QStringList{QStringLiteral("empty.kmc")} << QStringLiteral("no bootable block");
    // Damaged cards are refused as they are.
    QTest::newRow("card of 6 bytes")
        << QStringList{QStringLiteral("six.kmc")} << QStringLiteral("\"six.kmc\" is damaged");
    // cut.kmc keeps only block 0. Its directory still lists a 2506-byte program in block 1, whose
    // data would start at 4096.
    QTest::newRow("card cut short")
        << QStringList{QStringLiteral("cut.kmc")} << QStringLiteral("\"cut.kmc\" is damaged");
    // short.prg is 1 byte, while a load address takes two.
    QTest::newRow("prg without load address")
        << QStringList{QStringLiteral("short.prg")} << QStringLiteral("no load address");
    QTest::newRow("load not a number")
        << QStringList{QStringLiteral("--load"), QStringLiteral("xyz"), pic}
        << QStringLiteral("--load: \"xyz\" is not a number");
    // $10000 is 65536, one past the largest address, and is refused rather than wrapped.
    QTest::newRow("load past $FFFF")
        << QStringList{QStringLiteral("--load"), QStringLiteral("$10000"), pic}
        << QStringLiteral("--load: \"$10000\"");
    QTest::newRow("start past $FFFF")
        << QStringList{QStringLiteral("--start"), QStringLiteral("65536"), pic}
        << QStringLiteral("--start: \"65536\"");
    QTest::newRow("negative max-cycles") << QStringList{QStringLiteral("--max-cycles=-5"), pic}
                                         << QStringLiteral("--max-cycles: \"-5\"");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bogus"), pic} << QStringLiteral("bogus");
    QTest::newRow("--test and a FILE")
        << QStringList{QStringLiteral("--test"), pic, pic} << QStringLiteral("take no FILE");
    QTest::newRow("--test and --basic")
        << QStringList{QStringLiteral("--test"), pic, QStringLiteral("--basic")}
        << QStringLiteral("give one of");
    QTest::newRow("--test, missing program")
        << QStringList{QStringLiteral("--test"), QStringLiteral("missing.bin")}
        << QStringLiteral("no program \"missing.bin\"");
    QTest::newRow("--test, a source outside a workspace")
        << QStringList{QStringLiteral("--test"), QStringLiteral("prog.s")}
        << QStringLiteral("cannot build \"prog.s\": no clib folder here");
    // Here pic is taken as the value of --game, so no FILE is left. In the next rows the FILE is
    // the card and --game's value is the program or source.
    QTest::newRow("--game without a FILE")
        << QStringList{QStringLiteral("--game"), pic} << QStringLiteral("give exactly one FILE");
    QTest::newRow("--game, missing card")
        << QStringList{QStringLiteral("missing.smc"), QStringLiteral("--game"), pic}
        << QStringLiteral("no card \"missing.smc\"");
    QTest::newRow("--game, a source outside a workspace")
        << QStringList{QStringLiteral("empty.kmc"), QStringLiteral("--game"),
                       QStringLiteral("prog.s")}
        << QStringLiteral("cannot build \"prog.s\": no clib folder here");
    QTest::newRow("--game, a card without a scenario")
        << QStringList{QStringLiteral("empty.kmc"), QStringLiteral("--game"), pic}
        << QStringLiteral("has no scenario");
}

void TstRunner::badArgumentsFail() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Every fixture is written before each row, so any row can name any of them.
    QVERIFY(WriteFile(Path(QStringLiteral("empty.kmc")), NewCard()));
    QVERIFY(WriteFile(Path(QStringLiteral("short.prg")), QByteArray(1, '\0')));
    QVERIFY(WriteFile(Path(QStringLiteral("prog.s")), "        brk\n"));
    const QByteArray six("KMC*\x01\x08", 6);
    QVERIFY(WriteFile(Path(QStringLiteral("six.kmc")), six));
    QByteArray cut = NewCard();
    SetProgram(cut, 1, "KERNEL", 26, 0x2000, QByteArray(2506, '\xEA'));
    // Truncating after the SetProgram keeps the directory record but drops all of block 1's data.
    cut = cut.left(BlockSize);
    QVERIFY(WriteFile(Path(QStringLiteral("cut.kmc")), cut));
    const RunResult r = Run(args);
    QVERIFY(r.finished);
    QCOMPARE(r.code, 1);
    // Every failure exits with code 1 and prints nothing to stdout.
    QCOMPARE(r.out, QByteArray());
    const QString err = QString::fromLocal8Bit(r.err);
    QVERIFY2(err.startsWith(QLatin1String("vantrel-run: ")), qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    // Both damaged cards must be left byte for byte as written, even though they were refused.
    QCOMPARE(ReadFile(Path(QStringLiteral("six.kmc"))), six);
    QCOMPARE(ReadFile(Path(QStringLiteral("cut.kmc"))), cut);
}

// --test: the program goes onto a scratch copy of its own card (the card
// in Cards/ stays as it was, or is not made) and boots from it at $2000.
void TstRunner::testRunsFromAScratchCard_data() {
    // The card holds a one-byte program "OTHER" at $3000, so a run of that block could not print
    // "pic".
    QTest::addColumn<bool>("ownCard"); // Cards/pic.kmc holds another program
    QTest::newRow("no card yet") << false;
    QTest::newRow("own card kept") << true;
}

void TstRunner::testRunsFromAScratchCard() {
    QFETCH(bool, ownCard);
    const QByteArray pic = ReadFile(QStringLiteral(PROGRAM_PIC));
    QVERIFY(WriteFile(Path(QStringLiteral("pic.bin")), pic));
    const QString card = Path(QStringLiteral("Cards/pic.kmc"));
    QByteArray before = NewCard();
    SetProgram(before, 1, "OTHER", 26, 0x3000, QByteArray("\x00", 1));
    // Cards/ exists in both rows, so "no card yet" checks that the run does not create pic.kmc,
    // not just that it could not.
    QVERIFY(QDir(FDir->path()).mkpath(QStringLiteral("Cards")));
    if (ownCard) QVERIFY(WriteFile(card, before));
    const RunResult r =
        Run({QStringLiteral("--stats"), QStringLiteral("--test"), QStringLiteral("pic.bin")});
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("pic\n"));
    const Stats s = ParseStats(r.err);
    QVERIFY2(s.found, r.err.constData());
    // The halt PC of $2000 + size shows the program was booted at $2000, not at OTHER's $3000.
    QCOMPARE(s.pc, 0x2000 + int(pic.size()));
    if (ownCard)
        QCOMPARE(ReadFile(card), before);
    else
        QVERIFY(!QFileInfo::exists(card));
}

void TstRunner::cffa1SavesListsAndLoads() {
    // A card with stale files that the program's format must wipe.
    const QString cardPath = Path(QStringLiteral("c.kmc"));
    QByteArray stale = NewCard();
    // The stale HELLO.TXT sits in block 2. Finding the new file in block 1 with block 2 blank
    // shows the format wiped it rather than reusing it.
    SetBlock(stale, 1, "STALE", 250, 207, "old data", 8);
    SetBlock(stale, 2, "HELLO.TXT", 250, 207, "old hello", 9);
    QVERIFY(WriteFile(cardPath, stale));

    const QByteArray text("Saved through the CFFA1 device.");
    const RunResult r = Run({QStringLiteral("--cffa1"), QStringLiteral("--card"), cardPath,
                             QStringLiteral(PROGRAM_CFFA1)});
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    // The listing has 15 names, for blocks 1 through 15.
    QByteArray listing("HELLO.TXT,");
    for (int i = 0; i < 14; ++i)
        listing += "NONAME,";
    // Each "+" or "-" marks one call's success or failure in the program. The "31:" before the
    // text is the length of the file read back.
    QCOMPARE(r.out, "+\n" + listing + "\n+" + QByteArray::number(text.size()) + ":" + text +
                        "\n-\nfile not found.\n-\nCFFA1 API not implemented: $30");

    // The saved file is block 1 of the card on disk; the rest is blank.
    const QByteArray card = ReadFile(cardPath);
    QCOMPARE(card.size(), 16 * BlockSize);
    QCOMPARE(card.left(4), QByteArray("KMC*"));
    const QByteArray rec = card.mid(RecordOffset(1), RecordSize);
    QCOMPARE(int(rec[0]), 9);
    QCOMPARE(rec.mid(1, 9), QByteArray("HELLO.TXT"));
    QCOMPARE(uint8_t(rec[21]), uint8_t(250));
    QCOMPARE(uint8_t(rec[22]), uint8_t(207));
    // Byte 23 must stay zero, as SetRecord leaves it.
    QCOMPARE(uint8_t(rec[23]), uint8_t(0));
    // The text is 31 bytes, so the size field holds 1F 00.
    QCOMPARE(rec.mid(24, 2), Word(uint16_t(text.size())));
    // Block 1's data starts at 4096 and holds the text with no load address in front.
    QCOMPARE(card.mid(BlockSize, text.size()), text);
    for (int n = 2; n <= 15; ++n) {
        const QByteArray blank = card.mid(RecordOffset(n), RecordSize);
        // Byte 0 is 6, the length of "NONAME".
        QCOMPARE(blank.mid(0, 7), QByteArray("\x06NONAME"));
        QCOMPARE(blank.mid(21), QByteArray(5, '\0'));
    }
    // --card replaced the default card, which stays untouched.
    QVERIFY(!QFile::exists(Path(QStringLiteral("Cards/CFFA1.kmc"))));
}

// A test main without a GUI application, so the tests can run headless.
QTEST_GUILESS_MAIN(TstRunner)
#include "tst_runner.moc"
