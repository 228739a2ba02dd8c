// vantrel-run with debug information (--dbg): breakpoints by label and by
// source line, source lines in the stop report, labels in the trace. The
// program is built with the installed cc65 tools at test time.
#include "DebugBuild.h"
#include "RunProcess.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Builds counter.c and addone.s once with debug information in a temporary directory, then reads
// exported addresses from the map and writes damaged copies of the .dbg file next to the program.
// Each slot then runs vantrel-run against these files and checks its exit code and stderr.
class TstRunSource : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    TDebugBuild FBuild;
    // Filled by initTestCase. breakAtPlaces uses it to turn "@name " in a pattern into that name's
    // address, and the other tests look up _main and _asmadd in it.
    QHash<QString, QString> FExports; // name -> "203C" from the map

    // Passes FDir.path() as the last argument. The relative names the tests pass, such as
    // other.bin, nofile.dbg and negative.dbg, are files written into that directory.
    RunResult Run(const QStringList &Args) {
        return RunProcess(QStringLiteral(VANTREL_RUN), Args, {}, FDir.path());
    }

private slots:
    void initTestCase();
    void breakAtPlaces_data();
    void breakAtPlaces();
    void badPlaces_data();
    void badPlaces();
    void anotherProgramsDebugInformation();
    void traceShowsLabels();
};

void TstRunSource::initTestCase() {
    QVERIFY(FDir.isValid());
    FBuild =
        BuildWithDebugInfo(FDir.path(), {QStringLiteral("counter.c"), QStringLiteral("addone.s")});
    QVERIFY2(FBuild.Ok, qPrintable(FBuild.Log));
    QFile map(FBuild.Path(".map"));
    QVERIFY(map.open(QIODevice::ReadOnly));
    // Matches a map entry such as "_main 00203C RLA": the name, then "00", four captured hex
    // digits, then RLA, RLZ, REA or REZ. That entry stores "_main" -> "203C".
    static const QRegularExpression pair(QStringLiteral("(\\S+)\\s+00([0-9A-F]{4}) R[LE][AZ]"));
    for (auto it = pair.globalMatch(QString::fromLatin1(map.readAll())); it.hasNext();) {
        const auto m = it.next();
        FExports.insert(m.captured(1), m.captured(2));
    }
    // The breakpoint patterns and anotherProgramsDebugInformation both depend on _main's address.
    QVERIFY(FExports.contains(QStringLiteral("_main")));

    // Damaged and foreign debug information beside the program.
    QFile dbg(FBuild.Path(".dbg"));
    QVERIFY(dbg.open(QIODevice::ReadOnly));
    const QByteArray text = dbg.readAll();
    // Returns true only if the file opens and every byte is written.
    const auto write = [this](const char *Name, const QByteArray &Bytes) {
        QFile file(FDir.filePath(QLatin1String(Name)));
        return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size();
    };
    // A version line and nothing else, so the file has no line records; the "no line information"
    // row uses it.
    QVERIFY(write("only.dbg", "version\tmajor=2,minor=0\n"));
    // The first line record names a file the file does not have.
    QByteArray noFile = text;
    // The search starts at "\nline\t", so it finds the first line record, and the ",file=" search
    // starts from there so it stays in that record.
    const qsizetype line = noFile.indexOf("\nline\t");
    const qsizetype file = noFile.indexOf(",file=", line);
    // indexOf returns -1 when nothing is found. This check stops the inserts below from landing at
    // a wrong offset.
    QVERIFY(line > 0 && file > line);
    // Offset 6 skips ",file=", so the 9 goes before the existing id: file=1 becomes file=91.
    noFile.insert(file + 6, "9");
    QVERIFY(write("nofile.dbg", noFile));
    QByteArray negative = text;
    // Inserts a minus sign after ",line=" in the same first line record, turning for example
    // line=14 into line=-14.
    negative.insert(negative.indexOf(",line=", line) + 6, "-");
    QVERIFY(write("negative.dbg", negative));
    // The same bytes under another name. The debug information still names counter.bin, which
    // anotherProgramsDebugInformation relies on.
    QVERIFY(QFile::copy(FBuild.Path(".bin"), FDir.filePath(QStringLiteral("other.bin"))));
}

void TstRunSource::breakAtPlaces_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("stop"); // the start of stderr, a pattern; "@name" a map address
    QTest::newRow("C function") << "main"
                                << "Breakpoint at \\$@_main \\(counter.c:\\d+, main\\)\nPC:@_main ";
    QTest::newRow("label") << "_asmadd"
                           << "Breakpoint at \\$@_asmadd \\(addone.s:5\\)\n";
    QTest::newRow("line in the static function")
        << "counter.c:14"
        << "Breakpoint at \\$[0-9A-F]{4} \\(counter.c:14, square\\)\n";
    QTest::newRow("line without code: the next with code")
        << "counter.c:13"
        << "Breakpoint at \\$[0-9A-F]{4} \\(counter.c:14, square\\)\n";
    QTest::newRow("line of the assembly module")
        << "addone.s:6"
        << "Breakpoint at \\$[0-9A-F]{4} \\(addone.s:6\\)\n";
    // filePath makes the argument the absolute directory path followed by counter.c:29, so the
    // file is named by its whole path.
    QTest::newRow("file by its whole name")
        << FDir.filePath(QStringLiteral("counter.c:29"))
        << "Breakpoint at \\$[0-9A-F]{4} \\(counter.c:29, main\\)\n";
}

void TstRunSource::breakAtPlaces() {
    QFETCH(QString, place);
    QFETCH(QString, stop);
    // The trailing space is part of what is replaced. Without it, a short name such as "@_a" could
    // rewrite the start of a longer one such as "@_asmadd".
    for (auto it = FExports.constBegin(); it != FExports.constEnd(); ++it)
        stop.replace(u'@' + it.key() + u' ', it.value() + u' ');
    const RunResult r = Run({QStringLiteral("--dbg"), FBuild.Path(".dbg"),
                             QStringLiteral("--break"), place, FBuild.Path(".bin")});
    QVERIFY(r.finished);
    // A stop at a breakpoint ends the run with code 3; the error cases in badPlaces end with 1.
    QCOMPARE(r.code, 3);
    // The ^ anchor requires the stop report to be at the very start of stderr, not somewhere
    // later.
    const QRegularExpression pattern(u'^' + stop);
    QVERIFY2(pattern.match(QString::fromLatin1(r.err)).hasMatch(), r.err.constData());
}

// "@dbg" and "@map" are placeholders; badPlaces replaces them with the built .dbg and .map paths.
void TstRunSource::badPlaces_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    const QString dbg = QStringLiteral("--dbg"), brk = QStringLiteral("--break");
    QTest::newRow("unknown label")
        << QStringList{dbg, "@dbg", brk, "nosuch"} << "--break: no label \"nosuch\" in the program";
    QTest::newRow("unknown file") << QStringList{dbg, "@dbg", brk, "other.c:3"}
                                  << "--break: no source file \"other.c\" in the program";
    QTest::newRow("past the last line") << QStringList{dbg, "@dbg", brk, "counter.c:900"}
                                        << "--break: no code at or after counter.c:900";
    QTest::newRow("label without --dbg")
        << QStringList{brk, "main"} << "--break: \"main\" is not an address";
    QTest::newRow("missing debug file") << QStringList{dbg, "nothere.dbg"} << "--dbg: Cannot read";
    // Only the "--dbg: " prefix is checked, so any reason for rejecting the map file passes.
    QTest::newRow("not a debug file") << QStringList{dbg, "@map"} << "--dbg: ";
    // The break is given as a plain address, so the failure comes from reading the damaged line
    // record and not from resolving a name.
    QTest::newRow("line of a file not in it")
        << QStringList{dbg, "nofile.dbg", brk, "0x2000"} << "--dbg: \"nofile.dbg\": line ";
    QTest::newRow("negative line number")
        << QStringList{dbg, "negative.dbg", brk, "main"} << "--dbg: \"negative.dbg\": line ";
    QTest::newRow("no line information") << QStringList{dbg, "only.dbg", brk, "counter.c:20"}
                                         << "--break: \"only.dbg\" has no line information";
    QTest::newRow("line before the first")
        << QStringList{dbg, "@dbg", brk, "counter.c:-1"} << "--break: no line -1 in \"counter.c\"";
}

void TstRunSource::badPlaces() {
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    args.replaceInStrings(QStringLiteral("@dbg"), FBuild.Path(".dbg"));
    args.replaceInStrings(QStringLiteral("@map"), FBuild.Path(".map"));
    // The program path always comes last, after the options of the row.
    const RunResult r = Run(args + QStringList{FBuild.Path(".bin")});
    QVERIFY(r.finished);
    QCOMPARE(r.code, 1);
    // Only the start of stderr is compared, so any text after the expected message is allowed.
    QVERIFY2(r.err.startsWith(("vantrel-run: " + error).toUtf8()), r.err.constData());
}

// Debug information names the program it was made for: another program's
// is refused, or used with a warning when the user insists.
void TstRunSource::anotherProgramsDebugInformation() {
    // Shared by both runs; only the program name and --dbg-force differ between them.
    const QStringList args{QStringLiteral("--dbg"), FBuild.Path(".dbg"), QStringLiteral("--break"),
                           QStringLiteral("main")};
    RunResult r = Run(args + QStringList{QStringLiteral("other.bin")});
    QVERIFY(r.finished);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith("vantrel-run: --dbg: \"" + FBuild.Path(".dbg").toUtf8() +
                              "\" is not the program's debug information: it describes "
                              "\"counter.bin\", not \"other.bin\" (--dbg-force uses it"),
             r.err.constData());
    // With --dbg-force the mismatched information is used anyway, so the run stops at the
    // breakpoint and exits with code 3 instead of 1.
    r = Run(args + QStringList{QStringLiteral("--dbg-force"), QStringLiteral("other.bin")});
    QVERIFY(r.finished);
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.startsWith("vantrel-run: warning: --dbg: "), r.err.constData());
    // The leading newline places the breakpoint report on a line after the warning. It must be at
    // _main's address from the map.
    QVERIFY2(
        r.err.contains("\nBreakpoint at $" + FExports.value(QStringLiteral("_main")).toLatin1()),
        r.err.constData());
}

// Calls show the names of their routines; the run itself is unchanged.
void TstRunSource::traceShowsLabels() {
    const QString plain = FDir.filePath(QStringLiteral("plain.trace"));
    const QString named = FDir.filePath(QStringLiteral("named.trace"));
    const RunResult a = Run({QStringLiteral("--trace"), plain, FBuild.Path(".bin")});
    const RunResult b = Run({QStringLiteral("--trace"), named, QStringLiteral("--dbg"),
                             FBuild.Path(".dbg"), FBuild.Path(".bin")});
    // One run without debug information and one with it, tracing the same program into two files
    // so they can be compared.
    QVERIFY(a.finished && b.finished);
    QCOMPARE(a.code, 0);
    QCOMPARE(b.code, 0);
    QFile plainFile(plain), namedFile(named);
    QVERIFY(plainFile.open(QIODevice::ReadOnly) && namedFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> plainLines = plainFile.readAll().split('\n');
    const QList<QByteArray> namedLines = namedFile.readAll().split('\n');
    // Equal line counts show that labels only change how trace lines read, not how many steps run.
    QCOMPARE(namedLines.size(), plainLines.size());
    int squareCalls = 0, asmCalls = 0;
    for (const QByteArray &line : namedLines) {
        // contains returns a bool, which adds 0 or 1 per line, so a line is counted at most once.
        squareCalls += line.contains("JSR _square");
        asmCalls += line.contains("JSR _asmadd");
    }
    QCOMPARE(squareCalls, 3); // once a pass of the loop
    QCOMPARE(asmCalls, 1);
    // Without debug information the call appears as "JSR $" followed by the map address, for
    // example JSR $203C, instead of the name.
    const QByteArray asmadd = "JSR $" + FExports.value(QStringLiteral("_asmadd")).toLatin1();
    bool plainHasAddress = false;
    for (const QByteArray &line : plainLines)
        plainHasAddress = plainHasAddress || line.contains(asmadd);
    QVERIFY(plainHasAddress);
}

QTEST_MAIN(TstRunSource)
#include "tst_runsource.moc"
