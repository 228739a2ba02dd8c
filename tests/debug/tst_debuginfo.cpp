// The debug information reader on files the real cc65 tools write for a C
// program (globals, locals, a static function) linked with an assembly
// module; addresses are checked against the linker's map file. And the C
// declarations that give the variables their types.
#include "CDeclarations.h"
#include "DebugBuild.h"
#include "DebugInfo.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// "name  00203C RLA" pairs of the map's export lists, and its segments.
QHash<QString, uint16_t> MapExports(const QString &Map) {
    // Each exported name maps to its address cut to 16 bits. A name found twice keeps the address
    // of its last match, since insert replaces the earlier value.
    QHash<QString, uint16_t> exports;
    // Matches a name, whitespace, six uppercase hex digits, then R, L or E, and A or Z: "_main
    // 00203C RLA" gives "_main" and 0x203C. globalMatch scans the whole text, so several pairs on
    // one line each match. The expression is static, so it is compiled once.
    static const QRegularExpression pair(QStringLiteral("(\\S+)\\s+([0-9A-F]{6}) R[LE][AZ]"));
    for (auto it = pair.globalMatch(Map); it.hasNext();) {
        const auto m = it.next();
        // The cast to uint16_t keeps only the low four hex digits, so 0x01203C would be read as
        // 0x203C.
        exports.insert(m.captured(1), uint16_t(m.captured(2).toUInt(nullptr, 16)));
    }
    return exports;
}
QHash<QString, uint16_t> MapSegments(const QString &Map) {
    QHash<QString, uint16_t> segments;
    // A row counts only if it starts with a word followed by three six-digit hex fields. The first
    // field is taken as the segment's start. MultilineOption makes ^ match at every line start,
    // not only at the start of the text.
    static const QRegularExpression row(
        QStringLiteral("^(\\w+)\\s+([0-9A-F]{6})\\s+[0-9A-F]{6}\\s+[0-9A-F]{6}"),
        QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(Map); it.hasNext();) {
        const auto m = it.next();
        segments.insert(m.captured(1), uint16_t(m.captured(2).toUInt(nullptr, 16)));
    }
    return segments;
}

} // namespace

// All tests share one build, reader and pair of map tables, made once in initTestCase. The slots
// only read them, except those that build their own TDebugInfo.
class TestDebugInfo : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Holds the result of building the two sources. Path(suffix) gives the built .dbg, .map and
    // .bin files.
    TDebugBuild FBuild;
    TDebugInfo FInfo;
    // Filled from the map text. Tests read them with operator[], which on a non-const QHash
    // inserts a default entry for a missing name.
    QHash<QString, uint16_t> FExports;
    QHash<QString, uint16_t> FSegments;

    // Returns the reader's index of the named file. A negative value means no such file, which is
    // what the QVERIFY(file >= 0) checks test.
    int File(const char *Name) { return FInfo.FileNamed(QString::fromLatin1(Name)); }

private slots:
    void initTestCase();
    void symbolsAgainstMap_data();
    void symbolsAgainstMap();
    void sourceLines_data();
    void sourceLines();
    void assemblyModule();
    void runtimeModules();
    void functionsAndLocals();
    void globals();
    void malformedFiles_data();
    void malformedFiles();
    void cutShortAtALine();
    void bestLineOfOverlappingSpans();
    void linesWithoutInformation_data();
    void linesWithoutInformation();
    void anotherProgram_data();
    void anotherProgram();
    void declarations_data();
    void declarations();
};

void TestDebugInfo::initTestCase() {
    QVERIFY(FDir.isValid());
    // The build runs once for the whole class. If it fails, QVERIFY2 ends the test case and prints
    // the tools' log.
    FBuild =
        BuildWithDebugInfo(FDir.path(), {QStringLiteral("counter.c"), QStringLiteral("addone.s")});
    QVERIFY2(FBuild.Ok, qPrintable(FBuild.Log));
    QString error;
    QVERIFY2(FInfo.Load(FBuild.Path(".dbg"), &error), qPrintable(error));
    QFile map(FBuild.Path(".map"));
    QVERIFY(map.open(QIODevice::ReadOnly));
    // The map is read as Latin-1 text because the regular expressions only need its ASCII names
    // and hex digits.
    const QString text = QString::fromLatin1(map.readAll());
    FExports = MapExports(text);
    FSegments = MapSegments(text);
    // Shows that both expressions found rows, so the later tests do not compare against an empty
    // table.
    QVERIFY(FExports.contains(QStringLiteral("_main")));
    QVERIFY(FSegments.contains(QStringLiteral("CODE")));
}

void TestDebugInfo::symbolsAgainstMap_data() {
    QTest::addColumn<QString>("name");     // asked for
    QTest::addColumn<QString>("exported"); // the map's name
    // Asking with the C name, without the leading underscore, must give the same address as the
    // exported label.
    QTest::newRow("C function, C name") << "main"
                                        << "_main";
    QTest::newRow("C function, label") << "_main"
                                       << "_main";
    QTest::newRow("assembly routine") << "_asmadd"
                                      << "_asmadd";
    QTest::newRow("assembly routine, C name") << "asmadd"
                                              << "_asmadd";
    // The library has no debug information: its names come from the label file.
    QTest::newRow("library routine") << "pushax"
                                     << "pushax";
}

void TestDebugInfo::symbolsAgainstMap() {
    QFETCH(QString, name);
    QFETCH(QString, exported);
    QVERIFY(FExports.contains(exported));
    QCOMPARE(FInfo.SymbolAddress(name), std::optional<uint16_t>(FExports[exported]));
    // LabelAt returns the exported spelling, with its underscore, whichever name was asked for.
    QCOMPARE(FInfo.LabelAt(FExports[exported]), exported);
    // Segments as the map has them.
    for (const char *segment : {"CODE", "DATA", "BSS", "ZEROPAGE", "STARTUP"}) {
        const TDbgSegment *s = FInfo.SegmentNamed(QLatin1String(segment));
        QVERIFY2(s, segment);
        QCOMPARE(s->Start, FSegments.value(QLatin1String(segment)));
    }
    // The C stack pointer is expected at the address the map exports as "sp".
    const std::optional<uint16_t> sp(FExports.value(QStringLiteral("sp")));
    QCOMPARE(FInfo.CStackPointer(), sp);
    QVERIFY(!FInfo.SymbolAddress(QStringLiteral("nosuchname")));
    // Without the label file the C stack pointer is found all the same.
    QFile dbg(FBuild.Path(".dbg"));
    QVERIFY(dbg.open(QIODevice::ReadOnly));
    TDebugInfo bare;
    // Parse takes the .dbg bytes alone, so names that only a label file supplies are absent, as
    // the empty LabelAt of pushax shows.
    QVERIFY(bare.Parse(dbg.readAll()));
    QCOMPARE(bare.CStackPointer(), sp);
    QVERIFY(bare.LabelAt(FExports[QStringLiteral("pushax")]).isEmpty());
}

void TestDebugInfo::sourceLines_data() {
    QTest::addColumn<int>("line"); // of counter.c
    QTest::newRow("assignment in the static function") << 14;
    QTest::newRow("closing brace of the static function") << 16;
    QTest::newRow("loop body") << 24;
    QTest::newRow("last statement") << 30;
}

// Each C line maps to code whose bytes map back to it, inside the program.
void TestDebugInfo::sourceLines() {
    QFETCH(int, line);
    const int file = File("counter.c");
    QVERIFY(file >= 0);
    QVERIFY(FInfo.IsCFile(file));
    // SourcePath joins the file's recorded name to the build folder.
    QCOMPARE(FInfo.SourcePath(file), FBuild.Folder + QStringLiteral("/counter.c"));
    const QList<uint16_t> addresses = FInfo.AddressesOf(file, line);
    QVERIFY(!addresses.isEmpty());
    const uint16_t code = FSegments[QStringLiteral("CODE")];
    for (uint16_t address : addresses) {
        // "Inside the program" is checked as lying between CODE's start and DATA's start. This
        // relies on DATA following CODE in the map.
        QVERIFY(address >= code && address < FSegments[QStringLiteral("DATA")]);
        // A round trip: every address of the line maps back to the same file and line, and starts
        // that line.
        QCOMPARE(FInfo.LineAt(address), (TSourceLine{file, line}));
        QVERIFY(FInfo.IsLineStart(address));
    }
    // A line without code (a declaration; a return whose value is already
    // in A/X): the next one with code.
    QVERIFY(FInfo.AddressesOf(file, 13).isEmpty());
    QCOMPARE(FInfo.NextLineWithCode(file, 13), 14);
    QCOMPARE(FInfo.NextLineWithCode(file, 15), 16);
}

void TestDebugInfo::assemblyModule() {
    const int file = File("addone.s");
    QVERIFY(file >= 0);
    QVERIFY(!FInfo.IsCFile(file));
    const uint16_t entry = FExports[QStringLiteral("_asmadd")];
    QCOMPARE(FInfo.LineAt(entry), (TSourceLine{file, 5}));                      // clc
    QCOMPARE(FInfo.AddressesOf(file, 6), QList<uint16_t>{uint16_t(entry + 1)}); // adc #1
    // clc, adc #1, bcc, inx: "done" six bytes on, a label of the module.
    QCOMPARE(FInfo.SymbolAddress(QStringLiteral("done")), std::optional<uint16_t>(entry + 6));
    QCOMPARE(FInfo.LabelAt(entry + 6), QStringLiteral("done"));
    QCOMPARE(FInfo.LineAt(entry + 6), (TSourceLine{file, 9}));
    // -1 means no C function covers the address, even though the address has a source line.
    QCOMPARE(FInfo.FunctionAt(entry), -1); // not a C function
}

// The machine's C runtime is assembled with debug information: the start-up
// code has its lines, under the full path of its source.
void TestDebugInfo::runtimeModules() {
    const int file = File("crt0.s");
    QVERIFY(file >= 0);
    // The runtime file's name is stored as an absolute path, not relative to the build folder.
    QVERIFY(QFileInfo(FInfo.File(file)->Name).isAbsolute());
    const uint16_t start = FSegments[QStringLiteral("STARTUP")];
    QCOMPARE(FInfo.LineAt(start).File, file);
    // exit() follows the call of main in the start-up code: JSR callmain.
    const std::optional<uint16_t> exit = FInfo.SymbolAddress(QStringLiteral("_exit"));
    QVERIFY(exit);
    QCOMPARE(FInfo.LineAt(*exit).File, file);
    // JSR is three bytes, so _exit - 3 is the JSR callmain just before it, which must also belong
    // to crt0.s.
    QCOMPARE(FInfo.LineAt(uint16_t(*exit - 3)).File, file);
    QCOMPARE(FInfo.LabelAt(*exit), QStringLiteral("_exit"));
}

void TestDebugInfo::functionsAndLocals() {
    const int file = File("counter.c");
    const uint16_t inSquare = FInfo.AddressesOf(file, 14).value(0);
    const int square = FInfo.FunctionAt(inSquare);
    QVERIFY(square >= 0);
    QCOMPARE(FInfo.FunctionName(square), QStringLiteral("square"));
    const int main = FInfo.FunctionAt(FInfo.AddressesOf(file, 24).value(0));
    QVERIFY(main >= 0 && main != square);
    QCOMPARE(FInfo.FunctionName(main), QStringLiteral("main"));
    // The function's start must equal the map's _main export, not just some address inside it.
    QCOMPARE(FInfo.FunctionStart(main), std::optional<uint16_t>(FExports[QStringLiteral("_main")]));
    QCOMPARE(FInfo.FunctionAt(FSegments[QStringLiteral("STARTUP")]), -1);

    // Formats each variable as "name storage offset" plus " param" for parameters, with the
    // storage class written as its integer value.
    const auto describe = [](const QList<TCVariable> &Variables) {
        QStringList out;
        for (const TCVariable &v : Variables)
            out << QStringLiteral("%1 %2 %3%4")
                       .arg(v.Name)
                       .arg(int(v.Storage))
                       .arg(v.Offset)
                       .arg(v.Parameter ? QStringLiteral(" param") : QString());
        return out;
    };
    // On the C stack: a parameter at the frame base, locals below it.
    QCOMPARE(describe(FInfo.Locals(square)), (QStringList{"v 0 0 param", "r 0 -2"}));
    // From the offsets, i at -2 takes two bytes, c at -3 takes one, and buf at -6 takes three,
    // down to -4.
    QCOMPARE(describe(FInfo.Locals(main)), (QStringList{"i 0 -2", "c 0 -3", "buf 0 -6"}));
}

void TestDebugInfo::globals() {
    QStringList names;
    QHash<QString, uint16_t> at;
    for (const TCVariable &v : FInfo.Globals()) {
        names << v.Name;
        at.insert(v.Name, v.Address);
        // Every global must have extern storage, including any declared static in the C source.
        QCOMPARE(v.Storage, csExtern);
    }
    // Sorted, so the check does not depend on the order in which Globals() lists them.
    names.sort();
    QCOMPARE(names, (QStringList{"bytes", "counter", "flags", "ptr", "squares", "text"}));
    // The first initialised one opens DATA, the first cleared one BSS.
    QCOMPARE(at[QStringLiteral("counter")], FSegments[QStringLiteral("DATA")]);
    // text at DATA + 2 means counter takes the first two bytes of DATA.
    QCOMPARE(at[QStringLiteral("text")], FSegments[QStringLiteral("DATA")] + 2);
    QCOMPARE(at[QStringLiteral("flags")], FSegments[QStringLiteral("BSS")]);
}

void TestDebugInfo::malformedFiles_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    // A file record with no version record before it must be refused.
    QTest::newRow("no version") << QByteArray("file\tid=0,name=\"a.s\",size=1,mtime=0x0,mod=0\n");
    QTest::newRow("other major version") << QByteArray("version\tmajor=3,minor=0\n");
    QTest::newRow("not records") << QByteArray("version\tmajor=2,minor=0\nhello world\n");
    QTest::newRow("open string") << QByteArray("version\tmajor=2,minor=0\nfile\tid=0,name=\"a\n");
    const QByteArray head = "version\tmajor=2,minor=0\nfile\tid=0,name=\"a.c\",size=9,mod=0\n"
                            "seg\tid=0,name=\"CODE\",start=0x2000,size=4\n"
                            "span\tid=0,seg=0,start=0,size=4\n";
    // Every record in head is valid. The line record names file 3, which was never declared.
    QTest::newRow("line of a file not in it") << head + "line\tid=0,file=3,line=2,span=0\n";
    // Each bad field is added at the end of an otherwise valid line record, so that value alone
    // must make the parse fail.
    for (const char *field : {"line=-7", "line=99999999999", "file=-1", "span=0+x", "id=abc"})
        QTest::addRow("line with %s", field)
            << head + "line\tid=0,file=0,line=2,span=0," + field + '\n';
    // Each of these csym offsets is expected to make the parse fail.
    for (const char *offs : {"-2147483648", "2147483647", "0x10000"})
        QTest::addRow("csym offs=%s", offs)
            << head + "csym\tid=0,name=\"x\",scope=0,type=0,sc=auto,offs=" + offs + '\n';
    // The start needs 33 bits.
    QTest::newRow("segment past 32 bits")
        << QByteArray("version\tmajor=2,minor=0\nseg\tid=0,name=\"C\",start=0x100000000,size=1\n");
    QTest::newRow("fewer records than declared")
        << QByteArray("version\tmajor=2,minor=0\ninfo\tfile=1,seg=1,span=2\n") + head.mid(24);
}

void TestDebugInfo::malformedFiles() {
    QFETCH(QByteArray, text);
    TDebugInfo info;
    QString error;
    // A failed parse must give a message and leave the reader empty, not half filled.
    QVERIFY(!info.Parse(text, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(info.IsEmpty());
    // Loading a path that does not exist must fail with an error naming the file.
    QVERIFY(!info.Load(FDir.filePath(QStringLiteral("missing.dbg")), &error));
    QVERIFY(error.contains(QStringLiteral("missing.dbg")));
}

// ld65 declares its records' counts: a file cut at the end of a line is
// refused like one cut inside a line.
void TestDebugInfo::cutShortAtALine() {
    QFile dbg(FBuild.Path(".dbg"));
    QVERIFY(dbg.open(QIODevice::ReadOnly));
    // split gives a last, empty element when the file ends with a newline.
    const QList<QByteArray> lines = dbg.readAll().split('\n');
    QVERIFY(lines.size() > 20);
    QVERIFY(lines[1].startsWith("info\t"));
    // Keeps the version and info lines only, then half the lines, then all but the last two. The
    // join plus a trailing newline makes each cut end on a whole line.
    for (qsizetype keep : {qsizetype(2), lines.size() / 2, lines.size() - 2}) {
        TDebugInfo info;
        QString error;
        QVERIFY2(!info.Parse(lines.mid(0, keep).join('\n') + '\n', &error),
                 qPrintable(QString::number(keep)));
        QVERIFY2(error.contains(QStringLiteral("cut short")), qPrintable(error));
        QVERIFY(info.IsEmpty());
    }
}

// At each address the line of the best span over it: C before assembly,
// then the smallest span, then the first; long spans counted many times.
void TestDebugInfo::bestLineOfOverlappingSpans() {
    // A made-up file. Span 0 covers all 65536 addresses. Lines with type=1 are the C lines; the
    // others are assembly.
    QByteArray text = "version\tmajor=2,minor=0\n"
                      "file\tid=0,name=\"p.c\",size=1,mod=0\n"
                      "file\tid=1,name=\"p.s\",size=1,mod=0\n"
                      "seg\tid=0,name=\"CODE\",start=0x0,size=0x10000\n"
                      "span\tid=0,seg=0,start=0,size=65536\n"   // all of memory
                      "span\tid=1,seg=0,start=0x2000,size=16\n" // a C line
                      "span\tid=2,seg=0,start=0x2004,size=4\n"  // inside it
                      "span\tid=3,seg=0,start=0x2004,size=4\n"
                      "line\tid=0,file=1,line=1,span=0\n"
                      "line\tid=1,file=0,line=10,type=1,span=1\n"
                      "line\tid=2,file=1,line=20,span=2\n"
                      "line\tid=3,file=0,line=30,type=1,span=2+3\n"
                      "line\tid=4,file=0,line=31,type=1,span=3\n";
    // 20000 more assembly lines over span 0 make the parse do many whole-memory walks. This tests
    // how the reader copes with many long spans, not a new case of line selection.
    for (int i = 0; i < 20000; ++i) // each a walk over all of memory, once
        text += "line\tid=" + QByteArray::number(5 + i) + ",file=1,line=2,span=0\n";
    TDebugInfo info;
    QString error;
    QVERIFY2(info.Parse(text, &error), qPrintable(error));
    QCOMPARE(info.LineAt(0x1000), (TSourceLine{1, 1}));
    QCOMPARE(info.LineAt(0x2000), (TSourceLine{0, 10}));
    QCOMPARE(info.LineAt(0x2004), (TSourceLine{0, 30})); // smaller, then first
    QCOMPARE(info.LineAt(0x2007), (TSourceLine{0, 30}));
    QCOMPARE(info.LineAt(0x2008), (TSourceLine{0, 10}));
    // 0x2010 is one past span 1's end (0x2000 + 16), so only span 0 is left.
    QCOMPARE(info.LineAt(0x2010), (TSourceLine{1, 1}));
    QCOMPARE(info.LineAt(0xFFFF), (TSourceLine{1, 1}));
    QVERIFY(info.IsLineStart(0x2004));
    QVERIFY(info.IsLineStart(0x2000));
    QCOMPARE(info.Where(0x2004), QStringLiteral("p.c:30"));
    QCOMPARE(info.AddressesOf(0, 30), (QList<uint16_t>{0x2004}));
}

void TestDebugInfo::linesWithoutInformation_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("error");
    QTest::newRow("only the version line")
        << QByteArray("version\tmajor=2,minor=0\n") << "vars.c:20"
        << "\"only.dbg\" has no line information";
    QTest::newRow("line before the first") << QByteArray() << "counter.c:-1"
                                           << "no line -1 in \"counter.c\"";
    QTest::newRow("line 0") << QByteArray() << "counter.c:0"
                            << "no line 0 in \"counter.c\"";
}

void TestDebugInfo::linesWithoutInformation() {
    QFETCH(QByteArray, text);
    QFETCH(QString, place);
    QFETCH(QString, error);
    TDebugInfo only;
    // Uses the built program's information by default. A row with text loads that text from
    // only.dbg instead.
    const TDebugInfo *info = &FInfo;
    if (!text.isEmpty()) {
        const QString path = FDir.filePath(QStringLiteral("only.dbg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QVERIFY(only.Load(path));
        info = &only;
    }
    QString message;
    // A place that cannot be resolved gives an empty result and fills in the message.
    QVERIFY(info->Locate(place, &message).isEmpty());
    QCOMPARE(message, error);
}

void TestDebugInfo::anotherProgram_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size"); // -2: the built program's
    QTest::addColumn<QString>("why"); // empty: it fits
    QTest::newRow("the program") << "counter.bin" << qint64(-2) << "";
    QTest::newRow("by its path") << FBuild.Path(".bin") << qint64(-2) << "";
    QTest::newRow("name unknown") << "" << qint64(-2) << "";
    QTest::newRow("size unknown") << "counter.bin" << qint64(-1) << "";
    QTest::newRow("another name") << "other.bin" << qint64(-2)
                                  << "it describes \"counter.bin\", not \"other.bin\"";
    // Only part of the message is checked: the mismatch must name counter.bin, followed by a size.
    QTest::newRow("another size") << "counter.bin" << qint64(7) << "counter.bin\" of ";
}

// The linker records the file it wrote and its segments' places in it.
void TestDebugInfo::anotherProgram() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, why);
    // -2 stands for the real size of the built .bin.
    if (size == -2) size = QFileInfo(FBuild.Path(".bin")).size();
    const QString mismatch = FInfo.ProgramMismatch(name, size);
    // With no expected reason, ProgramMismatch must return a null QString.
    if (why.isEmpty())
        QCOMPARE(mismatch, QString());
    else
        QVERIFY2(mismatch.contains(why), qPrintable(mismatch));
    // A file without segment records cannot tell.
    TDebugInfo bare;
    QVERIFY(bare.Parse("version\tmajor=2,minor=0\n"));
    // With only a version record, no name or size is ever called a mismatch.
    QCOMPARE(bare.ProgramMismatch(name, size), QString());
}

void TestDebugInfo::declarations_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("function"); // empty: a global
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type"); // empty: not found
    QTest::addColumn<int>("size");
    // The source has traps: a declaration inside a comment, a string holding "int x;", a
    // prototype, a struct and a block-scope local.
    const QString program =
        QStringLiteral("#include <stdio.h>\n"
                       "/* int fake; */ int counter = 5, *where;\n"
                       "static unsigned char flags[8] = {1, 2};\n"
                       "const char *name = \"int x;\";\n"
                       "long big;\n"
                       "struct point { int x, y; } p;\n"
                       "int add(int a, unsigned char *b);\n"
                       "int sum(int values[], char n)\n"
                       "{\n"
                       "    register unsigned int total = 0;\n"
                       "    char i, buf[3][2];\n"
                       "    for (i = 0; i < n; ++i) { int inner; total += values[i]; }\n"
                       "    return total;\n"
                       "}\n");
    QTest::newRow("initialised int") << program << ""
                                     << "counter"
                                     << "int" << 2;
    QTest::newRow("pointer in a list") << program << ""
                                       << "where"
                                       << "int *" << 2;
    QTest::newRow("static unsigned array") << program << ""
                                           << "flags"
                                           << "unsigned char [8]" << 8;
    QTest::newRow("pointer to const char") << program << ""
                                           << "name"
                                           << "char *" << 2;
    QTest::newRow("long") << program << ""
                          << "big"
                          << "long" << 4;
    // The struct's type is reported as "?" with size 0.
    QTest::newRow("struct") << program << ""
                            << "p"
                            << "?" << 0;
    QTest::newRow("commented out") << program << ""
                                   << "fake"
                                   << "" << 0;
    // Parameters of a prototype without a body are not found.
    QTest::newRow("prototype parameter") << program << "add"
                                         << "a"
                                         << "" << 0;
    // An array parameter is reported as a pointer of two bytes.
    QTest::newRow("array parameter") << program << "sum"
                                     << "values"
                                     << "int *" << 2;
    QTest::newRow("char parameter") << program << "sum"
                                    << "n"
                                    << "char" << 1;
    QTest::newRow("register local") << program << "sum"
                                    << "total"
                                    << "unsigned int" << 2;
    // buf[3][2] is reported flattened to char [6], with size 6.
    QTest::newRow("second of a list") << program << "sum"
                                      << "buf"
                                      << "char [6]" << 6;
    QTest::newRow("block local") << program << "sum"
                                 << "inner"
                                 << "int" << 2;
    // Lengths past what an int holds are unknown; sizes stop at the largest int.
    const QString huge =
        QStringLiteral("char square[65536][65536];\nlong big[1073741824];\nint n[99999999999];\n"
                       "char table[2000000000];\n");
    // 65536 × 65536 does not fit in an int, so the length becomes 0 and so does the size.
    QTest::newRow("product past an int") << huge << ""
                                         << "square"
                                         << "char [0]" << 0;
    // The length fits, but 1073741824 × 4 bytes does not, so the size is capped at the largest
    // int.
    QTest::newRow("size past an int") << huge << ""
                                      << "big"
                                      << "long [1073741824]" << std::numeric_limits<int>::max();
    // The written length 99999999999 is already past an int, so it is read as 0.
    QTest::newRow("length past an int") << huge << ""
                                        << "n"
                                        << "int [0]" << 0;
    // 2000000000 one-byte elements fit in an int, so the size is exact.
    QTest::newRow("large array") << huge << ""
                                 << "table"
                                 << "char [2000000000]" << 2000000000;
    QTest::newRow("string is not code") << program << ""
                                        << "x"
                                        << "" << 0;
}

void TestDebugInfo::declarations() {
    QFETCH(QString, source);
    QFETCH(QString, function);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(int, size);
    TCDeclarations declarations;
    // Globals are found by name. Locals and parameters are found by name within the named
    // function.
    declarations.Parse(source);
    const TCDeclaration *d =
        function.isEmpty() ? declarations.Global(name) : declarations.Local(function, name);
    // An empty expected type means the lookup must return null.
    if (type.isEmpty()) {
        QVERIFY(!d);
        return;
    }
    QVERIFY(d);
    QCOMPARE(d->Type.Text(), type);
    QCOMPARE(d->Type.Size(), size);
}

QTEST_MAIN(TestDebugInfo)
#include "tst_debuginfo.moc"
