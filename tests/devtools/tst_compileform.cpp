// The build pipeline: argument lists, exit codes, output lines and failures,
// with stand-in tools that record how they were run, the runner's own
// behaviour (waiting without events, a tool that never ends, cancelling), the
// compiler output window showing its results, and builds with the real cc65
// tools.
#include "BuildRunner.h"
#include "CompileForm.h"
#include "CurrentDirFixture.h"
#include "ErrorBox.h"
#include "PrefsForm.h"
#include "Settings.h"
#include "core6502.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records "$0", the working folder and every argument, one call a line
// (fields split by \037), then waits while TOOL.hold exists, prints TOOL.out
// to stdout and TOOL.err to stderr and exits with TOOL.code ("kill": killed).
const char FakeTool[] = R"sh(#!/bin/sh
here=$(dirname "$0")
me=$(basename "$0")
{ printf '%s\037%s' "$0" "$(pwd)"; for a in "$@"; do printf '\037%s' "$a"; done; printf '\n'; } >> "$here/calls.log"
n=0
while [ -e "$here/$me.hold" ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done
if [ -f "$here/$me.out" ]; then cat "$here/$me.out"; fi
if [ -f "$here/$me.err" ]; then cat "$here/$me.err" >&2; fi
code=0
if [ -f "$here/$me.code" ]; then code=$(cat "$here/$me.code"); fi
if [ "$code" = kill ]; then kill -KILL $$; fi
exit $code
)sh";

struct TCall {
    QString Program;
    QString Folder;
    QStringList Arguments;
};

// A current directory with blanks in its path, stand-in tools in
// "cc65 kit/bin" and the settings file pointing there.
class TToolbox : public TCurrentDirFixture {
public:
    TToolbox() {
        if (!IsValid()) return;
        Tools = FilePath(QStringLiteral("cc65 kit/bin"));
        Sources = FilePath(QStringLiteral("Sources/Game"));
        for (const char *tool : {"cc65", "ca65", "ld65"}) {
            const QString name = QStringLiteral("cc65 kit/bin/") + QLatin1String(tool);
            Ok = Ok && Write(name, FakeTool) &&
                 QFile::setPermissions(FilePath(name),
                                       QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        Ok = Ok && QDir().mkpath(Sources) && SetCC65Directory(Tools + u'/');
    }

    void Set(const char *Tool, const char *Suffix, const QByteArray &Bytes) {
        Ok = Ok && Write(QStringLiteral("cc65 kit/bin/%1.%2").arg(Tool, Suffix), Bytes);
    }
    QString HoldFile(const char *Tool) const {
        return QStringLiteral("%1/%2.hold").arg(Tools, QLatin1String(Tool));
    }

    QList<TCall> Calls() const {
        QList<TCall> calls;
        const QString log = QString::fromUtf8(Read(QStringLiteral("cc65 kit/bin/calls.log")));
        for (const QString &line : log.split(u'\n', Qt::SkipEmptyParts)) {
            QStringList fields = line.split(QChar(0x1F));
            TCall call;
            call.Program = fields.takeFirst();
            call.Folder = fields.takeFirst();
            call.Arguments = fields;
            calls.append(call);
        }
        return calls;
    }
    QStringList ToolsRun() const {
        QStringList names;
        for (const TCall &call : Calls())
            names.append(QFileInfo(call.Program).fileName());
        return names;
    }
    void ClearCalls() { QFile::remove(FilePath(QStringLiteral("cc65 kit/bin/calls.log"))); }

    QString Tools;
    QString Sources;
    bool Ok = true;
};

QStringList Lines(const QListWidget &List) {
    QStringList lines;
    for (int i = 0; i < List.count(); ++i)
        lines.append(List.item(i)->text());
    return lines;
}

const QStringList SuccessLine{QStringLiteral("Compilation was successful.")};

// The compiler output window and a runner, driven as the editor drives them:
// the request made from the settings of the current directory, the result
// shown when the runner says it has finished.
struct TBuildView {
    TCompileForm Form;
    TBuildRunner Runner;
    TCodeMode Mode = cmGame;
    bool GenerateMap = false;
    bool GenerateList = false;
    QString WorkDir; // empty: the current directory

    TBuildView() {
        QObject::connect(&Runner, &TBuildRunner::Finished, &Form, &TCompileForm::ShowResult);
    }
    TBuildRequest Request(const QString &Name) const {
        return BuildRequestFor(WorkDir.isEmpty() ? Name : WorkDir + u'/' + Name, Mode, GenerateMap,
                               GenerateList);
    }
    // Starts the build of Name and waits in the test's event loop for its
    // end; false when refused or failed.
    bool Build(const QString &Name) {
        QSignalSpy finished(&Runner, &TBuildRunner::Finished);
        if (!Runner.Start(Request(Name))) return false;
        if (finished.isEmpty() && !finished.wait(120000)) return false;
        return finished.size() == 1 && Runner.Result().Success;
    }
    const TBuildResult &Result() const { return Runner.Result(); }
};

// Runs a flat binary loaded at $2000 as a subroutine and returns what it
// stored to the console port $FFD0.
std::string &Printed() {
    static std::string printed;
    return printed;
}
int ConsoleWrite(TCoreRecord *, uint16_t, uint8_t Data) {
    Printed().push_back(char(Data));
    return Data;
}
QByteArray RunAt2000(const QByteArray &Binary) {
    std::vector<uint8_t> memory(0x10000);
    std::copy(Binary.begin(), Binary.end(), memory.begin() + 0x2000);
    const uint8_t caller[] = {0x20, 0x00, 0x20, 0x4C, 0x03, 0x03}; // JSR $2000; JMP *
    std::copy(std::begin(caller), std::end(caller), memory.begin() + 0x0300);
    auto callbacks = std::make_unique<TCallbackTable>();
    callbacks->write[0xFFD0] = ConsoleWrite;
    TCPURegisters registers{};
    TCoreRecord *core = M6502_new(&registers, memory.data(), callbacks.get());
    registers.S = 0xFF;
    registers.PC = 0x0300;
    Printed().clear();
    for (int i = 0; i < 1000000 && registers.PC != 0x0303; ++i)
        M6502_step(core);
    M6502_delete(core);
    if (registers.PC != 0x0303) return QByteArrayLiteral("<did not return>");
    return QByteArray::fromStdString(Printed());
}

} // namespace

class TestCompileForm : public QObject {
    Q_OBJECT

    QStringList FErrors;

private slots:
    void initTestCase() {
        SetErrorHandler([this](const QString &Message) { FErrors.append(Message); });
    }
    void init() { FErrors.clear(); }

    void splitOutput_data();
    void splitOutput();
    void window();
    void argumentLists_data();
    void argumentLists();
    void otherNamesAreNotBuilt_data();
    void otherNamesAreNotBuilt();
    void exitCodes_data();
    void exitCodes();
    void outputOfAllToolsAndWarnings();
    void shownOnlyWithSomethingToRead_data();
    void shownOnlyWithSomethingToRead();
    void messagePlace_data();
    void messagePlace();
    void doubleClickGoesToTheLine();
    void largeOutputIsDrained();
    void toolThatNeverEnds_data();
    void toolThatNeverEnds();
    void cancelStopsTheRunningTool();
    void workingFolder();
    void buildFolderThatCannotBeMade();
    void secondBuildWhileBuildingIsRefused();
    void toolThatCannotStart_data();
    void toolThatCannotStart();
    void preferencesReachNextBuild();
    void realToolchain_data();
    void realToolchain();
    void largeProgramLinkedForSeveralBlocks();
};

void TestCompileForm::splitOutput_data() {
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("nothing") << QByteArray() << QStringList();
    QTest::newRow("no line end") << QByteArray("one") << QStringList{"one"};
    QTest::newRow("CR LF ends") << QByteArray("one\r\ntwo\r\n") << QStringList{"one", "two", ""};
    QTest::newRow("CR LF between") << QByteArray("one\r\ntwo") << QStringList{"one", "two"};
    QTest::newRow("bare CR") << QByteArray("one\rtwo") << QStringList{"one", "two"};
    QTest::newRow("bare LF") << QByteArray("one\ntwo\n") << QStringList{"one", "two", ""};
    QTest::newRow("CR at start") << QByteArray("\rone") << QStringList{"", "one"};
    QTest::newRow("two CR") << QByteArray("\r\r") << QStringList{"", "", ""};
    QTest::newRow("CR LF then LF") << QByteArray("one\r\n\ntwo") << QStringList{"one", "", "two"};
    QTest::newRow("lone LF") << QByteArray("\n") << QStringList{"", ""};
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9\r\n") << QStringList{"caf\u00e9", ""};
}

void TestCompileForm::splitOutput() {
    QFETCH(QByteArray, output);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitToolOutput(output), lines);
}

void TestCompileForm::window() {
    TBuildView view;
    TCompileForm &form = view.Form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Compiler Output"));
    QVERIFY(form.isWindow());
    QVERIFY(!form.Result().Success);
    QVERIFY(form.Result().Lines.isEmpty());
    form.resize(517, 283);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.Messages->geometry(), form.rect());
    form.resize(300, 150);
    QTRY_COMPARE(form.Messages->geometry(), QRect(0, 0, 300, 150));
    // Long lines scroll sideways instead of wrapping.
    QVERIFY(!form.Messages->wordWrap());
    QVERIFY(form.Messages->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    form.Messages->addItem(QString(400, u'x'));
    QTRY_VERIFY(form.Messages->horizontalScrollBar()->maximum() > 0);
}

void TestCompileForm::argumentLists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("map");
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QStringList>("cc65"); // empty: not run
    QTest::addColumn<QStringList>("ca65");
    QTest::addColumn<QStringList>("ld65"); // "@" stands for the current directory

    // The compiler's output and the object file go to "build", never beside
    // the sources.
    QTest::newRow("C game") << "hello.c" << int(cmGame) << false << false << false
                            << QStringList{"-O", "-o", "build/hello.s", "hello.c"}
                            << QStringList{"-o", "build/hello.o", "build/hello.s"}
                            << QStringList{"-C",        "@/clib/game.cfg", "-o",
                                           "hello.bin", "build/hello.o",   "@/clib/game.lib"};
    QTest::newRow("C game, map and list")
        << "hello.c" << int(cmGame) << true << true << false
        << QStringList{"-O", "-o", "build/hello.s", "hello.c"}
        << QStringList{"-l", "hello.lst", "-o", "build/hello.o", "build/hello.s"}
        << QStringList{"-C",
                       "@/clib/game.cfg",
                       "-m",
                       "hello.map",
                       "-o",
                       "hello.bin",
                       "build/hello.o",
                       "@/clib/game.lib"};
    QTest::newRow("C scenario, map") << "hello.c" << int(cmScenario) << true << false << false
                                     << QStringList{"-O", "-o", "build/hello.s", "hello.c"}
                                     << QStringList{"-o", "build/hello.o", "build/hello.s"}
                                     << QStringList{"-C",
                                                    "@/clib/scenario.cfg",
                                                    "-m",
                                                    "hello.map",
                                                    "-o",
                                                    "hello.bin",
                                                    "build/hello.o",
                                                    "@/clib/scenario.lib"};
    QTest::newRow("C scenario, list")
        << "quest.c" << int(cmScenario) << false << true << false
        << QStringList{"-O", "-o", "build/quest.s", "quest.c"}
        << QStringList{"-l", "quest.lst", "-o", "build/quest.o", "build/quest.s"}
        << QStringList{"-C",        "@/clib/scenario.cfg", "-o",
                       "quest.bin", "build/quest.o",       "@/clib/scenario.lib"};
    QTest::newRow("assembly game")
        << "demo.s" << int(cmGame) << false << false << false << QStringList()
        << QStringList{"-o", "build/demo.o", "demo.s"}
        << QStringList{"-C", "@/clib/game.cfg", "-o", "demo.bin", "build/demo.o"};
    QTest::newRow("assembly game, map and list")
        << "demo.s" << int(cmGame) << true << true << false << QStringList()
        << QStringList{"-l", "demo.lst", "-o", "build/demo.o", "demo.s"}
        << QStringList{"-C", "@/clib/game.cfg", "-m", "demo.map", "-o", "demo.bin", "build/demo.o"};
    QTest::newRow("assembly scenario, list")
        << "demo.s" << int(cmScenario) << false << true << false << QStringList()
        << QStringList{"-l", "demo.lst", "-o", "build/demo.o", "demo.s"}
        << QStringList{"-C", "@/clib/scenario.cfg", "-o", "demo.bin", "build/demo.o"};
    QTest::newRow("dots and blanks in the name")
        << "my game.v2.c" << int(cmGame) << true << false << false
        << QStringList{"-O", "-o", "build/my game.v2.s", "my game.v2.c"}
        << QStringList{"-o", "build/my game.v2.o", "build/my game.v2.s"}
        << QStringList{"-C",
                       "@/clib/game.cfg",
                       "-m",
                       "my game.v2.map",
                       "-o",
                       "my game.v2.bin",
                       "build/my game.v2.o",
                       "@/clib/game.lib"};
    // Debug information: -g for both tools, N.dbg beside N.bin.
    QTest::newRow("C game, map, debug information")
        << "hello.c" << int(cmGame) << true << false << true
        << QStringList{"-g", "-O", "-o", "build/hello.s", "hello.c"}
        << QStringList{"-g", "-o", "build/hello.o", "build/hello.s"}
        << QStringList{
               "-C",  "@/clib/game.cfg", "-m", "hello.map", "--dbgfile",     "hello.dbg",
               "-Ln", "hello.lbl",       "-o", "hello.bin", "build/hello.o", "@/clib/game.lib"};
    QTest::newRow("assembly scenario, list, debug information")
        << "demo.s" << int(cmScenario) << false << true << true << QStringList()
        << QStringList{"-g", "-l", "demo.lst", "-o", "build/demo.o", "demo.s"}
        << QStringList{
               "-C",       "@/clib/scenario.cfg", "--dbgfile", "demo.dbg", "-Ln", "demo.lbl", "-o",
               "demo.bin", "build/demo.o"};
}

void TestCompileForm::argumentLists() {
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(bool, map);
    QFETCH(bool, list);
    QFETCH(bool, debug);
    QFETCH(QStringList, cc65);
    QFETCH(QStringList, ca65);
    QFETCH(QStringList, ld65);
    TToolbox box;
    QVERIFY(box.Ok);
    QVERIFY(SetDebugInfo(debug));
    ld65.replaceInStrings(QStringLiteral("@"), box.Path());

    TBuildView view;
    TCompileForm &form = view.Form;
    view.Mode = TCodeMode(mode);
    view.GenerateMap = map;
    view.GenerateList = list;
    view.WorkDir = box.Sources;
    QVERIFY(!form.isVisible());
    QVERIFY2(view.Build(name), qPrintable(FErrors.join(u'\n')));
    QVERIFY(view.Result().Success);
    QVERIFY(!form.isVisible()); // nothing to read
    QCOMPARE(Lines(*form.Messages), SuccessLine);
    QCOMPARE(view.Result().ProgramPath,
             box.Sources + u'/' + name.chopped(2) + QStringLiteral(".bin"));

    QList<TCall> expected;
    if (!cc65.isEmpty()) expected.append({box.Tools + "/cc65", box.Sources, cc65});
    expected.append({box.Tools + "/ca65", box.Sources, ca65});
    expected.append({box.Tools + "/ld65", box.Sources, ld65});
    const QList<TCall> calls = box.Calls();
    QCOMPARE(calls.size(), expected.size());
    for (int i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls[i].Program, expected[i].Program);
        QCOMPARE(calls[i].Folder, expected[i].Folder);
        QCOMPARE(calls[i].Arguments, expected[i].Arguments);
    }

    QVERIFY(QFileInfo(box.Sources + QStringLiteral("/build")).isDir());

    // The plan the build followed, without running anything.
    const QList<TToolInvocation> plan =
        PlanBuild(name, TCodeMode(mode), map, list, box.Tools + u'/', box.Path(), debug);
    QCOMPARE(plan.size(), expected.size());
    for (int i = 0; i < plan.size(); ++i) {
        QCOMPARE(plan[i].Program, expected[i].Program);
        QCOMPARE(plan[i].Arguments, expected[i].Arguments);
    }
    QVERIFY(FErrors.isEmpty());
}

void TestCompileForm::otherNamesAreNotBuilt_data() {
    QTest::addColumn<QString>("name");
    for (const char *name : {"hello.C", "hello.S", "hello.cc", "hello.asm", "hello", "c", ""})
        QTest::newRow(*name ? name : "empty") << QString::fromLatin1(name);
}

void TestCompileForm::otherNamesAreNotBuilt() {
    QFETCH(QString, name);
    TToolbox box;
    QVERIFY(box.Ok);
    TBuildView view;
    TCompileForm &form = view.Form;
    view.WorkDir = box.Sources;
    QVERIFY(view.Build(QStringLiteral("first.s")));
    form.hide();
    box.ClearCalls();

    QVERIFY(!view.Build(name));
    QVERIFY(!view.Result().Success);
    QCOMPARE(form.Messages->count(), 0);
    QVERIFY(!form.isVisible());
    // A caller without a window is told why.
    const TBuildResult headless = BuildGameProgram(box.Sources + u'/' + name);
    QVERIFY(!headless.Success);
    QVERIFY(headless.ProgramPath.isEmpty());
    QCOMPARE(headless.Lines.size(), 1);
    QVERIFY2(headless.Lines[0].contains(QLatin1String("neither a C (.c) nor an assembly (.s)")),
             qPrintable(headless.Lines[0]));
    QVERIFY(box.Calls().isEmpty());
    QVERIFY(FErrors.isEmpty());
}

void TestCompileForm::exitCodes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tool"); // the one that ends with code and prints "E1\r\n"
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<bool>("success");
    const QStringList all{"cc65", "ca65", "ld65"};
    QTest::newRow("C, cc65 fails") << "a.c"
                                   << "cc65" << QByteArray("1") << QStringList{"cc65"} << false;
    QTest::newRow("C, cc65 fails 255")
        << "a.c"
        << "cc65" << QByteArray("255") << QStringList{"cc65"} << false;
    QTest::newRow("C, ca65 fails")
        << "a.c"
        << "ca65" << QByteArray("2") << QStringList{"cc65", "ca65"} << false;
    QTest::newRow("C, ld65 fails") << "a.c"
                                   << "ld65" << QByteArray("1") << all << false;
    QTest::newRow("C, all pass with output") << "a.c"
                                             << "ca65" << QByteArray("0") << all << true;
    QTest::newRow("assembly, ca65 fails")
        << "a.s"
        << "ca65" << QByteArray("1") << QStringList{"ca65"} << false;
    QTest::newRow("assembly, ld65 fails")
        << "a.s"
        << "ld65" << QByteArray("4") << QStringList{"ca65", "ld65"} << false;
    QTest::newRow("assembly, ca65 killed")
        << "a.s"
        << "ca65" << QByteArray("kill") << QStringList{"ca65"} << false;
    QTest::newRow("C, ld65 killed") << "a.c"
                                    << "ld65" << QByteArray("kill") << all << false;
}

void TestCompileForm::exitCodes() {
    QFETCH(QString, name);
    QFETCH(QString, tool);
    QFETCH(QByteArray, code);
    QFETCH(QStringList, ran);
    QFETCH(bool, success);
    TToolbox box;
    const QByteArray toolName = tool.toLatin1();
    box.Set(toolName.constData(), "code", code);
    if (code != "kill") box.Set(toolName.constData(), "out", "E1\r\n");
    QVERIFY(box.Ok);
    TBuildView view;
    TCompileForm &form = view.Form;
    view.WorkDir = box.Sources;
    form.show();
    QWidget editor; // the window the build was started from
    editor.show();
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QCOMPARE(view.Build(name), success);
    QCOMPARE(view.Result().Success, success);
    QCOMPARE(box.ToolsRun(), ran);
    // A failed build brings its messages to the front.
    if (!success) QTRY_COMPARE(QApplication::activeWindow(), &form);
    if (code == "kill") {
        QCOMPARE(form.Messages->count(), 1);
        QVERIFY(form.Messages->item(0)->text().startsWith(box.Tools + u'/' + tool));
    } else {
        // The tool's own lines only: no line of the program's.
        QCOMPARE(Lines(*form.Messages), (QStringList{"E1", ""}));
    }
    QVERIFY(FErrors.isEmpty());
}

void TestCompileForm::outputOfAllToolsAndWarnings() {
    TToolbox box;
    box.Set("cc65", "out", "hello.c(3): Warning: unused\r\n");
    box.Set("ld65", "err", "ld65: Warning: on stderr");
    QVERIFY(box.Ok);
    TBuildView view;
    TCompileForm &form = view.Form;
    view.WorkDir = box.Sources;
    QVERIFY(view.Build(QStringLiteral("hello.c")));
    QVERIFY(view.Result().Success);
    QCOMPARE(Lines(*form.Messages),
             (QStringList{"hello.c(3): Warning: unused", "", "ld65: Warning: on stderr"}));

    // The next build starts with an empty list.
    QVERIFY(QFile::remove(box.Tools + QStringLiteral("/cc65.out")));
    QVERIFY(QFile::remove(box.Tools + QStringLiteral("/ld65.err")));
    QVERIFY(view.Build(QStringLiteral("hello.c")));
    QCOMPARE(Lines(*form.Messages), SuccessLine);
}

// A clean build leaves the window closed; errors and warnings bring it up.
void TestCompileForm::shownOnlyWithSomethingToRead_data() {
    QTest::addColumn<QByteArray>("out");  // cc65's output
    QTest::addColumn<QByteArray>("code"); // cc65's exit code
    QTest::addColumn<bool>("shown");
    QTest::newRow("clean") << QByteArray() << QByteArray("0") << false;
    QTest::newRow("warning") << QByteArray("a.c(3): Warning: unused\n") << QByteArray("0") << true;
    QTest::newRow("error") << QByteArray("a.c(2): Error: ';' expected\n") << QByteArray("1")
                           << true;
}

void TestCompileForm::shownOnlyWithSomethingToRead() {
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, code);
    QFETCH(bool, shown);
    TToolbox box;
    if (!out.isEmpty()) box.Set("cc65", "out", out);
    box.Set("cc65", "code", code);
    QVERIFY(box.Ok);
    TBuildView view;
    TCompileForm &form = view.Form;
    view.WorkDir = box.Sources;
    QCOMPARE(view.Build(QStringLiteral("a.c")), code == "0");
    QCOMPARE(form.isVisible(), shown);
    // A later clean build puts the old messages away.
    QFile::remove(box.Tools + QStringLiteral("/cc65.out"));
    box.Set("cc65", "code", "0");
    QVERIFY(view.Build(QStringLiteral("a.c")));
    QVERIFY(!form.isVisible());
}

void TestCompileForm::messagePlace_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("number");
    QTest::newRow("cc65 error") << "hello.c(12): Error: ';' expected"
                                << "hello.c" << 12;
    QTest::newRow("cc65 warning") << "hello.c(3): Warning: unused"
                                  << "hello.c" << 3;
    QTest::newRow("ca65") << "game.s(7): Error: ':' expected"
                          << "game.s" << 7;
    QTest::newRow("ld65 place") << "  game.s(2)"
                                << "game.s" << 2;
    QTest::newRow("folder and blank") << "my dir/a b.c(4): Error: x"
                                      << "my dir/a b.c" << 4;
    QTest::newRow("colon form") << "hello.c:9: Error: x"
                                << "hello.c" << 9;
    QTest::newRow("ld65 summary") << "ld65: Error: 1 unresolved external(s) found"
                                  << "" << 0;
    QTest::newRow("ld65 heading") << "Unresolved external 'foo' referenced in:"
                                  << "" << 0;
    QTest::newRow("line 0") << "hello.c(0): Error: x"
                            << "" << 0;
    QTest::newRow("success") << "Compilation was successful."
                             << "" << 0;
    QTest::newRow("empty") << ""
                           << "" << 0;
}

void TestCompileForm::messagePlace() {
    QFETCH(QString, line);
    QFETCH(QString, file);
    QFETCH(int, number);
    const TMessagePlace place = MessagePlace(line);
    QCOMPARE(place.File, file);
    QCOMPARE(place.Line, file.isEmpty() ? 0 : number);
}

// Double-clicking a message with a place in the working folder asks for that
// line; other messages ask for nothing.
void TestCompileForm::doubleClickGoesToTheLine() {
    TToolbox box;
    QVERIFY(box.Write(QStringLiteral("Sources/Game/hello.c"), "int main(){\n return x\n}\n"));
    box.Set("cc65", "out",
            "hello.c(2): Error: Undefined symbol: 'x'\nmissing.c(5): Error: y\nno place\n");
    box.Set("cc65", "code", "1");
    QVERIFY(box.Ok);
    TBuildView view;
    TCompileForm &form = view.Form;
    view.WorkDir = box.Sources;
    QVERIFY(!view.Build(QStringLiteral("hello.c")));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy wanted(&form, &TCompileForm::GoToSource);
    for (int row : {1, 2, 0}) {
        QListWidgetItem *item = form.Messages->item(row);
        const QPoint at = form.Messages->visualItemRect(item).center();
        QTest::mouseClick(form.Messages->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(form.Messages->viewport(), Qt::LeftButton, {}, at);
    }
    QCOMPARE(wanted.size(), 1);
    QCOMPARE(wanted[0][0].toString(), box.Sources + QStringLiteral("/hello.c"));
    QCOMPARE(wanted[0][1].toInt(), 2);
}

void TestCompileForm::largeOutputIsDrained() {
    TToolbox box;
    QByteArray line(98, 'x');
    line += "\r\n";
    box.Set("ca65", "out", line.repeated(5000)); // far more than a pipe holds
    box.Set("ld65", "err", line.repeated(3000));
    QVERIFY(box.Ok);
    TBuildView view;
    TCompileForm &form = view.Form;
    QVERIFY(view.Build(QStringLiteral("big.s")));
    QCOMPARE(form.Messages->count(), 5000 + 1 + 3000 + 1);
    QCOMPARE(form.Messages->item(7999)->text(), QString(98, u'x'));
    // Drained as well while waiting without events.
    const TBuildResult waited = TBuildRunner::RunToEnd(view.Request(QStringLiteral("big.s")));
    QVERIFY(waited.Success);
    QCOMPARE(waited.Lines, view.Result().Lines);
}

// A tool that never ends is stopped after the time limit; the runner is free
// for the next build.
void TestCompileForm::toolThatNeverEnds_data() {
    QTest::addColumn<bool>("waited"); // without events
    QTest::newRow("signals") << false;
    QTest::newRow("waited") << true;
}

void TestCompileForm::toolThatNeverEnds() {
    QFETCH(bool, waited);
    TToolbox box;
    box.Set("ca65", "out", "assembled\n");
    box.Set("ld65", "hold", "");
    QVERIFY(box.Ok);
    TBuildView view;
    view.WorkDir = box.Sources;
    view.Runner.SetToolTimeLimit(2000); // room for the first tool on a busy machine
    QSignalSpy finished(&view.Runner, &TBuildRunner::Finished);
    QVERIFY(view.Runner.Start(view.Request(QStringLiteral("a.s"))));
    if (waited)
        view.Runner.WaitForFinished();
    else
        QVERIFY(finished.wait(20000));
    QCOMPARE(finished.size(), 1);
    const TBuildResult result = view.Runner.Result();
    QVERIFY(!result.Success);
    QVERIFY(!result.Cancelled);
    QCOMPARE(
        result.Lines,
        (QStringList{
            "assembled", "",
            box.Tools + QStringLiteral("/ld65 did not finish within 2 seconds and was stopped.")}));
    QCOMPARE(view.Form.Messages->count(), 3);
    QVERIFY(view.Form.isVisible());
    QCOMPARE(box.ToolsRun(), (QStringList{"ca65", "ld65"}));

    QFile::remove(box.HoldFile("ld65"));
    QVERIFY(view.Build(QStringLiteral("a.s")));
}

// Cancel kills the running tool and ends the build at once; no later tool runs.
void TestCompileForm::cancelStopsTheRunningTool() {
    TToolbox box;
    box.Set("cc65", "hold", "");
    QVERIFY(box.Ok);
    TBuildView view;
    view.WorkDir = box.Sources;
    QSignalSpy finished(&view.Runner, &TBuildRunner::Finished);
    view.Runner.Cancel(); // nothing runs: nothing happens
    QVERIFY(finished.isEmpty());
    QVERIFY(view.Runner.Start(view.Request(QStringLiteral("a.c"))));
    QTRY_COMPARE(box.ToolsRun(), QStringList{"cc65"});
    view.Runner.Cancel();
    QCOMPARE(finished.size(), 1);
    QVERIFY(!view.Runner.IsRunning());
    QVERIFY(view.Runner.Result().Cancelled);
    QVERIFY(!view.Runner.Result().Success);
    QCOMPARE(view.Runner.Result().Lines, QStringList{"The build was cancelled."});
    QFile::remove(box.HoldFile("cc65"));
    QTest::qWait(300);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(box.ToolsRun(), QStringList{"cc65"});

    QVERIFY(view.Build(QStringLiteral("a.c")));
    QCOMPARE(box.ToolsRun(), (QStringList{"cc65", "cc65", "ca65", "ld65"}));
}

void TestCompileForm::workingFolder() {
    TToolbox box;
    QVERIFY(box.Ok);
    TBuildView view;
    QVERIFY(view.Build(QStringLiteral("a.s"))); // no folder set: the current directory
    view.WorkDir = box.Sources;
    QVERIFY(view.Build(QStringLiteral("a.s")));
    const QString other = box.FilePath(QStringLiteral("Sources/Scenarios"));
    QVERIFY(QDir().mkpath(other));
    view.WorkDir = other;
    QVERIFY(view.Build(QStringLiteral("a.c")));
    QStringList folders;
    for (const TCall &call : box.Calls())
        folders.append(call.Folder);
    QCOMPARE(folders,
             (QStringList{box.Path(), box.Path(), box.Sources, box.Sources, other, other, other}));
}

// A file where the build folder belongs: no tool runs, the window says why.
void TestCompileForm::buildFolderThatCannotBeMade() {
    TToolbox box;
    QVERIFY(box.Write(QStringLiteral("Sources/Game/build"), "mine"));
    QVERIFY(box.Ok);
    TBuildView view;
    TCompileForm &form = view.Form;
    view.WorkDir = box.Sources;
    QVERIFY(!view.Build(QStringLiteral("a.c")));
    QVERIFY(!view.Result().Success);
    QVERIFY(box.Calls().isEmpty());
    QCOMPARE(
        Lines(*form.Messages),
        QStringList{QStringLiteral("Cannot create the folder \"%1/build\".").arg(box.Sources)});
    QCOMPARE(box.Read(QStringLiteral("Sources/Game/build")), QByteArray("mine"));
}

void TestCompileForm::secondBuildWhileBuildingIsRefused() {
    TToolbox box;
    box.Set("cc65", "hold", "");
    QVERIFY(box.Ok);
    TBuildView view;
    TCompileForm &form = view.Form;
    view.WorkDir = box.Sources;
    bool ranDuringBuild = false;
    bool secondResult = true;
    QStringList linesSeen;
    // Fires from the event processing inside the first build.
    QTimer::singleShot(0, &form, [&] {
        ranDuringBuild = view.Runner.IsRunning();
        secondResult = view.Build(QStringLiteral("other.s"));
        linesSeen = Lines(*form.Messages);
        QFile::remove(box.HoldFile("cc65"));
    });
    QVERIFY(view.Build(QStringLiteral("first.c")));
    QVERIFY(ranDuringBuild);
    QVERIFY(!secondResult);
    QVERIFY(linesSeen.isEmpty());
    QVERIFY(!view.Runner.IsRunning());
    QVERIFY(view.Result().Success);
    QCOMPARE(Lines(*form.Messages), SuccessLine);
    const QList<TCall> calls = box.Calls();
    QCOMPARE(calls.size(), 3);
    for (const TCall &call : calls)
        QVERIFY(!call.Arguments.join(u' ').contains(QStringLiteral("other")));
    // Free again afterwards.
    QVERIFY(view.Build(QStringLiteral("other.s")));
}

void TestCompileForm::toolThatCannotStart_data() {
    QTest::addColumn<QString>("setting"); // "@": the stand-in tools folder
    QTest::addColumn<QString>("removed"); // a tool deleted from that folder
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("ran");
    QTest::newRow("missing folder") << "@/../nowhere/"
                                    << ""
                                    << "@/../nowhere/cc65" << QStringList();
    QTest::newRow("no trailing separator") << "@"
                                           << ""
                                           << "@cc65" << QStringList();
    QTest::newRow("linker missing") << "@/"
                                    << "ld65"
                                    << "@/ld65" << QStringList{"cc65", "ca65"};
}

void TestCompileForm::toolThatCannotStart() {
    QFETCH(QString, setting);
    QFETCH(QString, removed);
    QFETCH(QString, program);
    QFETCH(QStringList, ran);
    TToolbox box;
    QVERIFY(box.Ok);
    setting.replace(u'@', box.Tools);
    program.replace(u'@', box.Tools);
    QVERIFY(SetCC65Directory(setting));
    if (!removed.isEmpty()) QVERIFY(QFile::remove(box.Tools + u'/' + removed));
    TBuildView view;
    TCompileForm &form = view.Form;
    view.WorkDir = box.Sources;
    QVERIFY(!view.Build(QStringLiteral("hello.c")));
    QVERIFY(!view.Result().Success);
    QVERIFY(!view.Runner.IsRunning());
    QCOMPARE(box.ToolsRun(), ran);
    QVERIFY(!Lines(*form.Messages).contains(SuccessLine[0]));
    QCOMPARE(FErrors.size(), 1);
    QVERIFY2(FErrors[0].contains(QLatin1Char('"') + program + QLatin1Char('"')),
             qPrintable(FErrors[0]));
    QVERIFY2(FErrors[0].contains(box.FilePath(QStringLiteral("Vantrel.ini"))),
             qPrintable(FErrors[0]));
    // The window lists it too, and so does a build waited for without events.
    QCOMPARE(view.Result().StartError, FErrors[0]);
    QVERIFY(Lines(*form.Messages).join(u'\n').endsWith(FErrors[0]));
    box.ClearCalls();
    const TBuildResult waited = TBuildRunner::RunToEnd(view.Request(QStringLiteral("hello.c")));
    QVERIFY(!waited.Success);
    QCOMPARE(waited.Lines, view.Result().Lines);
    QCOMPARE(box.ToolsRun(), ran);
}

void TestCompileForm::preferencesReachNextBuild() {
    TToolbox box;
    QVERIFY(box.Ok);
    QVERIFY(SetCC65Directory(box.FilePath(QStringLiteral("elsewhere/"))));
    TBuildView view;
    view.WorkDir = box.Sources;
    QVERIFY(!view.Build(QStringLiteral("hello.s")));
    QCOMPARE(FErrors.size(), 1);

    // The user types the kit's folder; the dialog finds the programs in its "bin".
    TPrefsForm prefs;
    prefs.CC65Directory->setText(box.FilePath(QStringLiteral("cc65 kit")));
    prefs.CC65DirectoryEditingDone();
    QCOMPARE(prefs.CC65Directory->text(), box.Tools + u'/');
    QVERIFY(view.Build(QStringLiteral("hello.s")));
    QCOMPARE(box.Calls().value(0).Program, box.Tools + QStringLiteral("/ca65"));
    QCOMPARE(FErrors.size(), 1);
}

void TestCompileForm::realToolchain_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<QByteArray>("start"); // the first bytes of the binary
    QTest::newRow("assembly") << "hello.s"
                              << QByteArray(".segment \"STARTUP\"\n"
                                            "        ldx #0\n"
                                            "loop:   lda msg,x\n"
                                            "        beq done\n"
                                            "        sta $FFD0\n"
                                            "        inx\n"
                                            "        bne loop\n"
                                            "done:   rts\n"
                                            ".rodata\n"
                                            "msg:    .byte \"HI\", 0\n")
                              << QByteArray("HI")
                              << QByteArray::fromHex("a200bd0e20f0068dd0ffe8d0f560484900");
    QTest::newRow("C") << "hello.c"
                       << QByteArray("void main(void)\n{\n"
                                     "    *(unsigned char *)0xFFD0 = 'O';\n"
                                     "    *(unsigned char *)0xFFD0 = 'K';\n}\n")
                       << QByteArray("OK") << QByteArray();
}

// A program over one card block is linked again with gamebig.cfg, without
// the first link's overflow among the messages, and its size counts BSS.
void TestCompileForm::largeProgramLinkedForSeveralBlocks() {
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    QVERIFY(SetCC65Directory(QFileInfo(QStringLiteral(CC65)).absolutePath() + u'/'));
    QVERIFY(QDir(dir.Path()).mkpath(QStringLiteral("clib")));
    for (const char *name : {"game.cfg", "gamebig.cfg", "game.lib"})
        QVERIFY(QFile::copy(QStringLiteral(CLIB_DIR "/") + QLatin1String(name),
                            dir.FilePath(QStringLiteral("clib/")) + QLatin1String(name)));
    QByteArray table;
    for (int i = 0; i < 6000; ++i)
        table += QByteArray::number(i % 251) + ',';
    QVERIFY(dir.Write(QStringLiteral("Sources/Game/big.c"),
                      "static const unsigned char t[6000] = {" + table +
                          "};\n"
                          "static char buffer[1000];\n"
                          "int main(void) { buffer[0] = t[5999]; return buffer[0]; }\n"));
    TBuildView view;
    TCompileForm &form = view.Form;
    view.Mode = cmGame;
    view.WorkDir = dir.FilePath(QStringLiteral("Sources/Game"));
    QVERIFY2(view.Build(QStringLiteral("big.c")), qPrintable(Lines(*form.Messages).join(u'\n')));
    const QByteArray binary = dir.Read(QStringLiteral("Sources/Game/big.bin"));
    QVERIFY(binary.size() > 6000);
    const int end = uint8_t(binary.at(3)) | uint8_t(binary.at(4)) << 8;
    QVERIFY(end - 0x2000 >= binary.size() + 1000);
    QCOMPARE(Lines(*form.Messages),
             SuccessLine + QStringList{QStringLiteral("Program size: %1 of 24,576 bytes.")
                                           .arg(QLocale(QLocale::English).toString(end - 0x2000))});
    QVERIFY(!form.isVisible());
}

void TestCompileForm::realToolchain() {
    QFETCH(QString, name);
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, printed);
    QFETCH(QByteArray, start);
    for (const char *tool : {"/usr/bin/cc65", "/usr/bin/ca65", "/usr/bin/ld65"})
        if (!QFileInfo(QString::fromLatin1(tool)).isExecutable())
            QSKIP("the cc65 toolchain is not installed in /usr/bin");
    const QString noneLib = QStringLiteral("/usr/share/cc65/lib/none.lib");
    if (!QFile::exists(noneLib)) QSKIP("cc65's none.lib is missing");

    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    QVERIFY(SetCC65Directory(QStringLiteral("/usr/bin/")));
    // A game configuration of our own: everything from $2000, STARTUP first;
    // the library is cc65's target-less one, whose start-up calls main.
    QVERIFY(dir.Write(QStringLiteral("clib/game.cfg"), R"(SYMBOLS {
    __STACKSIZE__:  type = weak, value = $0400;
    __STACKSTART__: type = weak, value = $8000;
}
MEMORY {
    ZP:   file = "", define = yes, start = $0080, size = $001A;
    MAIN: file = %O, start = $2000, size = $2000;
}
SEGMENTS {
    ZEROPAGE: load = ZP,   type = zp,  optional = yes;
    STARTUP:  load = MAIN, type = ro,  optional = yes;
    ONCE:     load = MAIN, type = ro,  optional = yes;
    CODE:     load = MAIN, type = ro,  optional = yes;
    RODATA:   load = MAIN, type = ro,  optional = yes;
    DATA:     load = MAIN, type = rw,  optional = yes;
    BSS:      load = MAIN, type = bss, optional = yes, define = yes;
}
FEATURES {
    CONDES: type = constructor, label = __CONSTRUCTOR_TABLE__,
            count = __CONSTRUCTOR_COUNT__, segment = ONCE;
    CONDES: type = destructor, label = __DESTRUCTOR_TABLE__,
            count = __DESTRUCTOR_COUNT__, segment = RODATA;
}
)"));
    QVERIFY(QFile::copy(noneLib, dir.FilePath(QStringLiteral("clib/game.lib"))));
    QVERIFY(dir.Write(QStringLiteral("Sources/Game/") + name, source));

    TBuildView view;
    TCompileForm &form = view.Form;
    view.Mode = cmGame;
    view.GenerateMap = true;
    view.GenerateList = true;
    view.WorkDir = dir.FilePath(QStringLiteral("Sources/Game"));
    const bool built = view.Build(name);
    QVERIFY2(built, qPrintable(Lines(*form.Messages).join(u'\n') + FErrors.join(u'\n')));
    const qint64 size = QFileInfo(dir.FilePath(QStringLiteral("Sources/Game/hello.bin"))).size();
    QCOMPARE(Lines(*form.Messages),
             SuccessLine +
                 QStringList{QStringLiteral("Program size: %1 of 4,094 bytes.").arg(size)});
    QCOMPARE(view.Result().SizeLine, Lines(*form.Messages).last());
    QVERIFY(!form.isVisible()); // a clean build: nothing to read
    for (const char *file : {"build/hello.o", "hello.lst", "hello.map"})
        QVERIFY2(QFile::exists(dir.FilePath(QStringLiteral("Sources/Game/") + QLatin1String(file))),
                 file);
    // The source is the user's: a C build leaves an assembly source of the
    // same name alone.
    if (name.endsWith(QLatin1String(".c")))
        QVERIFY(!QFile::exists(dir.FilePath(QStringLiteral("Sources/Game/hello.s"))));
    const QByteArray binary = dir.Read(QStringLiteral("Sources/Game/hello.bin"));
    QVERIFY(!binary.isEmpty());
    if (!start.isEmpty()) QCOMPARE(binary, start);
    QCOMPARE(RunAt2000(binary), printed);

    // Debug information is on by default and adds files, not a byte: the
    // same build without it gives the same program, and the earlier build's
    // debug information, which would not fit a changed program, is gone.
    const QString dbg = dir.FilePath(QStringLiteral("Sources/Game/hello.dbg"));
    const QString lbl = dir.FilePath(QStringLiteral("Sources/Game/hello.lbl"));
    QVERIFY(dir.Read(QStringLiteral("Sources/Game/hello.dbg")).contains("\nseg\tid="));
    QVERIFY(dir.Read(QStringLiteral("Sources/Game/hello.lbl")).startsWith("al "));
    QVERIFY(SetDebugInfo(false));
    QVERIFY(view.Build(name));
    QCOMPARE(dir.Read(QStringLiteral("Sources/Game/hello.bin")), binary);
    QVERIFY(!QFile::exists(dbg));
    QVERIFY(!QFile::exists(lbl));
    QVERIFY(FErrors.isEmpty());
}

QTEST_MAIN(TestCompileForm)
#include "tst_compileform.moc"
