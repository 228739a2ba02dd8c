// The BASIC interpreter run on vantrel-run: a table of short cases with their
// exact output, and longer programs with their transcripts.
#include "BasicCases.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Case tables and longer programs are both read from the source tree at test time, so adding a
// file adds rows without recompiling.
const QString CasesDir = QStringLiteral(VANTREL_SOURCE_DIR "/tests/basic/cases");
const QString ProgramsDir = QStringLiteral(VANTREL_SOURCE_DIR "/tests/basic/programs");

} // namespace

// FDir is one temporary directory shared by every row: it is the working directory of vantrel-run,
// and the place where a fresh card is made for CFFA1 cases.
class TestBasic : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    // Rows come from each *.txt in CasesDir, sorted by name. A row is named "file: case", with
    // ".txt" chopped from the file name. The QVERIFY fails the run if no case files are found.
    void cases_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("cffa1");
        const QStringList files =
            QDir(CasesDir).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString &f : files) {
            for (const TBasicCase &c : ReadBasicCases(CasesDir + QLatin1Char('/') + f)) {
                const QString row = f.chopped(4) + QStringLiteral(": ") + c.Name;
                QTest::newRow(qPrintable(row)) << c.Input << c.Expected << c.CFFA1;
            }
        }
    }
    void cases() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QFETCH(bool, cffa1);
        // The run must finish and exit with code 0; stderr is shown when it does not.
        const RunResult r = RunBasic(input, cffa1, FDir.path());
        QVERIFY2(r.finished && r.code == 0, r.err.constData());
        // The expected text goes through ComparedOutput with empty input, so only trailing spaces
        // and blank lines are trimmed from it. The transcript is additionally cut after the echoed
        // RUN when the input has one.
        QCOMPARE(ComparedOutput(QString::fromLatin1(r.out), input),
                 ComparedOutput(expected, QByteArray()));
    }

    // Random jumbles of keywords, operators, numbers and strings, typed as
    // lines and run: whatever they do, BASIC comes back and answers.
    void garbageNeverHangs_data() {
        QTest::addColumn<QByteArray>("input");
        static const char *const words[] = {
            "PRINT", "FOR",     "NEXT",  "GOTO",  "GOSUB",  "RETURN",  "IF",    "THEN",  "DIM",
            "A",     "B$",      "C%",    "(",     ")",      "+",       "-",     "*",     "/",
            "^",     "=",       "<",     ">",     ",",      ";",       ":",     "\"",    "1",
            "0",     "65535",   "-1",    "1E38",  "9E99",   "LEFT$(",  "MID$(", "CHR$(", "VAL(",
            "STR$(", "DATA",    "READ",  "ON",    "DEF FN", "FNA(",    "DO",    "LOOP",  "WHILE",
            "UNTIL", "POKE",    "PEEK(", "SWAP",  "INC",    "DEC",     "LIST",  "RUN",   "CLEAR",
            "NEW",   "CONT",    "STOP",  "END",   "GET",    "RESTORE", "LEN(",  "X",     "Y(",
            "Z$(",   "$FFFF",   "%101",  "HEX$(", "SQR(",   "LOG(",    "RND(",  "AND",   "OR",
            "NOT",   "BITTST(", "MAX(",  "USR(",  "LOAD",   "SAVE",    "DIR",   "REM",   "?",
            "10",    "20"};
        // The fixed seed makes the jumbles identical on every run, so a failing row can be
        // reproduced by its name.
        QRandomGenerator random(2026);
        for (int run = 0; run < 24; ++run) {
            QByteArray input;
            for (int line = 0; line < 30; ++line) {
                // About half the lines get a line number from 0 to 39 and are stored as program
                // lines; the others execute immediately.
                if (random.bounded(2)) input += QByteArray::number(random.bounded(40)) + ' ';
                // Each line holds 1 to 10 words, and a space follows roughly one word in three, so
                // words also run together.
                const int count = 1 + random.bounded(10);
                for (int i = 0; i < count; ++i) {
                    input += words[random.bounded(int(std::size(words)))];
                    if (random.bounded(3) == 0) input += ' ';
                }
                input += '\n';
            }
            // RUN executes whatever program lines were stored, then PRINT 12345 proves the prompt
            // still takes input afterwards.
            QTest::newRow(qPrintable(QStringLiteral("jumble %1").arg(run)))
                << input + "RUN\nPRINT 12345\n";
        }
    }
    void garbageNeverHangs() {
        QFETCH(QByteArray, input);
        const RunResult r = RunBasic(input, false, FDir.path());
        QVERIFY2(r.finished && r.code == 0, r.err.constData());
        // The expected tail is the echoed PRINT line, then the number printed with a leading and a
        // trailing space, then Ready. On failure, the last 300 bytes of output are shown.
        QVERIFY2(r.out.endsWith("PRINT 12345\n 12345 \nReady\n"), r.out.right(300).constData());
    }

    // NAME.bas typed in and run, NAME.in typed while it runs, NAME.out the
    // transcript after RUN.
    void programs_data() {
        // Rows are named after each .bas file, and the name without its extension is passed on.
        QTest::addColumn<QString>("name");
        const QStringList files =
            QDir(ProgramsDir).entryList({QStringLiteral("*.bas")}, QDir::Files, QDir::Name);
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << f.chopped(4);
    }
    void programs() {
        QFETCH(QString, name);
        // A missing file reads as empty, so .in is optional; a missing .out is caught by the
        // isEmpty check.
        const auto read = [&name](const char *ext) {
            QFile f(ProgramsDir + QLatin1Char('/') + name + QLatin1String(ext));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The program text, RUN, and the input for the running program are all fed together as
        // standard input.
        const QByteArray input = read(".bas") + "RUN\n" + read(".in");
        const QString expected = QString::fromLatin1(read(".out"));
        QVERIFY(!expected.isEmpty());
        const RunResult r = RunBasic(input, false, FDir.path());
        QVERIFY2(r.finished && r.code == 0, r.err.constData());
        // Only the output after the echoed RUN is compared, so the echo of typing in the program
        // does not count.
        QCOMPARE(ComparedOutput(QString::fromLatin1(r.out), input),
                 ComparedOutput(expected, QByteArray()));
    }
};

// No GUI is needed, because the interpreter runs in a separate process.
QTEST_GUILESS_MAIN(TestBasic)
#include "tst_basic.moc"
