// Source-level debugging in the Debugger window, on a C program built with
// the installed cc65 tools: a breakpoint set on a source line stops there
// with the line highlighted, stepping by line goes round the C loop (over
// and into calls), the Variables panel shows the loop counter changing and
// the globals' final values, and the disassembly names labels and lines.
#include "BreakpointsPanel.h"
#include "CodeLines.h"
#include "DebugBuild.h"
#include "DebuggerForm.h"
#include "DebuggerFormDriver.h"
#include "DisassemblyView.h"
#include "MachineFixture.h"
#include "Resources.h"
#include "RunProcess.h"
#include "SaveState.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace machinetest;

class TestSourceDebug : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    TDebugBuild FBuild;
    MachineFixture F;
    std::unique_ptr<TDebugSession> Debug;
    std::unique_ptr<TDebuggerForm> Form;

    TMachineClock &Clock() const { return F.Machine->Clock(); }

    void RunUntilStopped() { ::RunUntilStopped(Clock(), 200); }
    // The current line as the Source view shows it: its number, or 0.
    int HighlightedLine() const {
        int found = 0;
        for (int i = 0; i < Form->SourceList->count(); ++i)
            if (Form->SourceList->item(i)->font().bold()) found = i + 1;
        return found;
    }
    QListWidgetItem *SourceItem(int Line) const { return Form->SourceList->item(Line - 1); }
    int LineOf(uint16_t Address) const { return ::LineOf(*Form->Code, Address); }
    // A variable's value in the Variables panel ("Globals" or "Locals").
    QString Value(const QString &Group, const QString &Name) const {
        for (int g = 0; g < Form->VariablesTree->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = Form->VariablesTree->topLevelItem(g);
            if (group->text(0) != Group) continue;
            for (int i = 0; i < group->childCount(); ++i)
                if (group->child(i)->text(0) == Name) return group->child(i)->text(1);
        }
        return QStringLiteral("<none>");
    }
    void NextLine() {
        QTest::keyClick(Form.get(), Qt::Key_F10, Qt::AltModifier);
        RunUntilStopped();
    }

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        FBuild = BuildWithDebugInfo(FDir.path(),
                                    {QStringLiteral("counter.c"), QStringLiteral("addone.s")});
        QVERIFY2(FBuild.Ok, qPrintable(FBuild.Log));
    }
    void init() {
        F.SetUp();
        Clock().SetPaced(false);
        Clock().SetSpeed(spRealtime);
        F.Machine->LoadProgramFile(FBuild.Path(".bin"), 0x2000);
        F.Regs().PC = 0x2000;
        F.Cpu().SetVectorIRQ(MemoryMap::Halt); // the program ends with BRK
        Debug = std::make_unique<TDebugSession>(*F.Machine);
        Form = std::make_unique<TDebuggerForm>(*Debug);
        Form->LoadDebugInfoFor(FBuild.Path(".bin"));
        QVERIFY(ShowActive(*Form));
    }
    void cleanup() {
        Form.reset();
        Debug.reset();
        F.TearDown();
    }

    void lineBreakpointAndStepOverTheLoop();
    void stepIntoAFunction();
    void globalsAtTheEnd();
    void breakpointsFollowANewBuild();
    void breakpointsOfTheEditor();
    void programWithoutDebugInformation();
    void watchpointNamesTheLineThatWrote();
    void variablesStayOpenAcrossStops();
    void debugInfoGoesWithItsProgram_data();
    void debugInfoGoesWithItsProgram();
    void debugInformationNotUsed_data();
    void debugInformationNotUsed();
    void largeArrayDeclaredAfterTheBuild();
    void goToPlaces_data();
    void goToPlaces();
    void sameStopAsVantrelRun_data();
    void sameStopAsVantrelRun();

private:
    // A copy of the built program and its sources in a folder of FDir.
    QString CopyOfTheBuild(const QString &Folder) {
        QDir dir(FDir.filePath(Folder));
        dir.removeRecursively();
        QDir().mkpath(dir.path());
        for (const QString &file : {QStringLiteral("counter.bin"), QStringLiteral("counter.dbg"),
                                    QStringLiteral("counter.c"), QStringLiteral("addone.s")})
            if (!QFile::copy(FBuild.Folder + u'/' + file, dir.filePath(file))) return {};
        return dir.path();
    }
};

void TestSourceDebug::lineBreakpointAndStepOverTheLoop() {
    QVERIFY(Form->SourcePane->isVisible());
    QVERIFY(Form->SourceFileLabel->text().endsWith(QLatin1String("/counter.c")));
    // Lines with code can take a breakpoint; a declaration cannot.
    QVERIFY(SourceItem(24)->flags() & Qt::ItemIsUserCheckable);
    QVERIFY(!(SourceItem(20)->flags() & Qt::ItemIsUserCheckable)); // int i;
    SourceItem(24)->setCheckState(Qt::Checked);                    // squares[i] = square(i);
    QVERIFY(Form->Source().HasLineBreakpoint(
        Form->Source().Info().FileNamed(QStringLiteral("counter.c")), 24));
    QVERIFY(!Form->Debugger().Breakpoints().isEmpty());

    QTest::keyClick(Form.get(), Qt::Key_F5);
    RunUntilStopped();
    QVERIFY(!Clock().Running());
    QCOMPARE(HighlightedLine(), 24);
    QVERIFY2(Form->StopLabel->text().contains(QStringLiteral("counter.c:24, main")),
             qPrintable(Form->StopLabel->text()));
    QCOMPARE(Value("Locals", "i"), QStringLiteral("0"));
    QCOMPARE(Value("Locals", "c"), QStringLiteral("3"));
    QCOMPARE(Value("Globals", "counter"), QStringLiteral("5"));
    // The disassembly shows the source line at the PC, names the routine the
    // line calls, and marks where that routine starts.
    QVERIFY2(Form->Code->LineText(LineOf(Form->Debugger().Registers().PC))
                 .contains(QStringLiteral("; counter.c:24  squares[i] = square(i);")),
             qPrintable(Form->Code->LineText(LineOf(Form->Debugger().Registers().PC))));
    const uint16_t square = *Form->Source().Info().SymbolAddress(QStringLiteral("square"));
    const uint8_t *memory = Form->Debugger().Memory();
    uint16_t call = 0;
    for (const TDisassembly &d : CodeLinesFrom([memory](uint16_t a) { return memory[a]; },
                                               Form->Debugger().Registers().PC, 40))
        if (d.Opcode() == 0x20 && d.OperandAddress == square && !call) call = d.Address;
    QVERIFY(call);
    Form->Code->GoTo(call);
    QVERIFY2(Form->Code->LineText(0).contains(QStringLiteral("JSR _square")),
             qPrintable(Form->Code->LineText(0)));
    Form->Code->GoTo(square);
    QVERIFY2(Form->Code->LineText(0).endsWith(QStringLiteral("; _square:  counter.c:12  {")),
             qPrintable(Form->Code->LineText(0)));

    // Over the call, through the loop body, the increment and round again.
    SourceItem(24)->setCheckState(Qt::Unchecked);
    QVERIFY(Form->Debugger().Breakpoints().isEmpty());
    QList<int> visited;
    QStringList counters;
    for (int n = 0; n < 8; ++n) {
        NextLine();
        visited << HighlightedLine();
        counters << Value("Locals", "i");
    }
    QCOMPARE(visited, (QList<int>{25, 26, 23, 24, 25, 26, 23, 24}));
    QCOMPARE(counters, (QStringList{"0", "0", "0", "1", "1", "1", "1", "2"}));
    QCOMPARE(Value("Globals", "counter"), QStringLiteral("6")); // 5 + 0 + 1
}

void TestSourceDebug::stepIntoAFunction() {
    const int file = Form->Source().Info().FileNamed(QStringLiteral("counter.c"));
    QVERIFY(Form->Source().ToggleLineBreakpoint(file, 24));
    QTest::keyClick(Form.get(), Qt::Key_F5);
    RunUntilStopped();
    QCOMPARE(HighlightedLine(), 24);
    QVERIFY(Form->Source().ToggleLineBreakpoint(file, 24)); // off again
    // Into the static function, then through it back to the caller.
    QList<int> visited;
    for (int n = 0; n < 4; ++n) {
        QTest::keyClick(Form.get(), Qt::Key_F11, Qt::AltModifier);
        RunUntilStopped();
        visited << HighlightedLine();
        if (visited.size() == 2) {
            QCOMPARE(Value("Locals", "v"), QStringLiteral("0"));
            QVERIFY(Form->StopLabel->text().contains(QStringLiteral(", square")));
        }
    }
    // The function's code starts on its opening brace and ends on its closing one.
    QCOMPARE(visited.mid(0, 3), (QList<int>{12, 14, 16}));
    QCOMPARE(visited[3], 25); // back in main, on the line after the call's
}

void TestSourceDebug::globalsAtTheEnd() {
    QTest::keyClick(Form.get(), Qt::Key_F5);
    RunUntilStopped();
    QVERIFY(!Clock().Running());
    Form->Refresh();
    QCOMPARE(Value("Globals", "counter"), QStringLiteral("10")); // 5 + 0 + 1 + 4
    QCOMPARE(Value("Globals", "squares"), QStringLiteral("{0, 1, 4}"));
    QCOMPARE(Value("Globals", "flags"), QStringLiteral("3"));
    QCOMPARE(Value("Globals", "text"), QStringLiteral("\"abc\""));
    QCOMPARE(Value("Globals", "bytes"), QStringLiteral("{0, 1, 2, 3, 4}")); // unsigned char [5]
    const uint16_t counter = *Form->Source().Info().SymbolAddress(QStringLiteral("counter"));
    QCOMPARE(Value("Globals", "ptr"), HexWord(counter));
}

// A rebuild moves code: a line breakpoint follows its line.
void TestSourceDebug::breakpointsFollowANewBuild() {
    TSourceDebug &source = Form->Source();
    const int file = source.Info().FileNamed(QStringLiteral("counter.c"));
    QVERIFY(source.ToggleLineBreakpoint(file, 13)); // no code: the next line with code
    QVERIFY(source.HasLineBreakpoint(file, 14));
    const QList<uint16_t> before = source.Info().AddressesOf(file, 14);
    Form->LoadDebugInfoFor(FBuild.Path(".bin"));
    QVERIFY(source.HasLineBreakpoint(source.Info().FileNamed(QStringLiteral("counter.c")), 14));
    QCOMPARE(Form->Debugger().Breakpoints().size(), before.size());
    QCOMPARE(Form->Debugger().Breakpoints().first().Address, before.first());
    QVERIFY(SourceItem(14)->checkState() == Qt::Checked);
}

// The code editor's breakpoints are kept by path, also before the program's
// information is there, and stop the program on their lines.
void TestSourceDebug::breakpointsOfTheEditor() {
    TSourceDebug &source = Form->Source();
    const QString path = FBuild.Folder + QStringLiteral("/counter.c");
    source.Clear();
    source.SetLineBreakpoints(path, {13, 24});
    QVERIFY(Form->Debugger().Breakpoints().isEmpty());
    Form->LoadDebugInfoFor(FBuild.Path(".bin"));
    QCOMPARE(source.LineBreakpoints(path), (QList<int>{13, 24}));
    const int file = source.Info().FileNamed(path);
    QVERIFY(source.HasLineBreakpoint(file, 14)); // 13 has no code
    QVERIFY(source.HasLineBreakpoint(file, 24));
    QTest::keyClick(Form.get(), Qt::Key_F5);
    RunUntilStopped();
    QCOMPARE(HighlightedLine(), 24); // main's loop comes before the call
    QTest::keyClick(Form.get(), Qt::Key_F5);
    RunUntilStopped();
    QCOMPARE(HighlightedLine(), 14);
    QCOMPARE(Value("Locals", "v"), QStringLiteral("0"));
    // Another file of the same name elsewhere is not this one.
    source.SetLineBreakpoints(FDir.filePath(QStringLiteral("elsewhere/counter.c")), {24});
    QCOMPARE(source.LineBreakpoints(path), (QList<int>{13, 24}));
    source.SetLineBreakpoints(path, {});
    QVERIFY(Form->Debugger().Breakpoints().isEmpty());
}

void TestSourceDebug::programWithoutDebugInformation() {
    Form->LoadDebugInfoFor(FDir.filePath(QStringLiteral("other.bin")));
    QVERIFY(!Form->Source().IsLoaded());
    QVERIFY(!Form->SourcePane->isVisible());
    QCOMPARE(Form->VariablesTree->topLevelItemCount(), 0);
    QVERIFY(!Form->StepLineOverAction->isEnabled());
    QVERIFY(!Form->Code->LineText(0).contains(u';'));
}

// A watchpoint stops after the store: the stop names the line of the store,
// the Source view marks the line that runs next.
void TestSourceDebug::watchpointNamesTheLineThatWrote() {
    // Into main first: the start-up code clears ptr.
    const int file = Form->Source().Info().FileNamed(QStringLiteral("counter.c"));
    QVERIFY(Form->Source().ToggleLineBreakpoint(file, 23));
    QTest::keyClick(Form.get(), Qt::Key_F5);
    RunUntilStopped();
    QVERIFY(Form->Source().ToggleLineBreakpoint(file, 23));
    // The low byte of ptr is the last store of "ptr = &counter;".
    const uint16_t ptr = *Form->Source().Info().SymbolAddress(QStringLiteral("ptr"));
    Form->Debugger().AddWatchpoint(csGame, ptr, ptr, wkWrite);
    QTest::keyClick(Form.get(), Qt::Key_F5);
    RunUntilStopped();
    QCOMPARE(Clock().StopReason(), srWatchpoint);
    QVERIFY2(Form->StopLabel->text().contains(QStringLiteral("counter.c:28, main")),
             qPrintable(Form->StopLabel->text()));
    QCOMPARE(HighlightedLine(), 29);
}

// The Variables tree is made anew at every stop: rows the user opened or
// closed stay so.
void TestSourceDebug::variablesStayOpenAcrossStops() {
    const int file = Form->Source().Info().FileNamed(QStringLiteral("counter.c"));
    QVERIFY(Form->Source().ToggleLineBreakpoint(file, 24));
    QTest::keyClick(Form.get(), Qt::Key_F5);
    RunUntilStopped();
    const auto row = [this](const QString &Path) -> QTreeWidgetItem * {
        const QStringList names = Path.split(u'/');
        QTreeWidgetItem *found = nullptr;
        for (int i = 0; i < Form->VariablesTree->topLevelItemCount() && !found; ++i)
            if (Form->VariablesTree->topLevelItem(i)->text(0) == names[0])
                found = Form->VariablesTree->topLevelItem(i);
        for (int n = 1; n < names.size() && found; ++n) {
            QTreeWidgetItem *parent = found;
            found = nullptr;
            for (int i = 0; i < parent->childCount() && !found; ++i)
                if (parent->child(i)->text(0) == names[n]) found = parent->child(i);
        }
        return found;
    };
    QVERIFY(row("Globals/squares") && row("Locals"));
    QVERIFY(!row("Globals/squares")->isExpanded());
    row("Globals/squares")->setExpanded(true);
    row("Locals")->setExpanded(false);
    QTest::keyClick(Form.get(), Qt::Key_F5); // round the loop to the breakpoint again
    RunUntilStopped();
    QCOMPARE(Value("Locals", "i"), QStringLiteral("1"));
    QVERIFY(row("Globals/squares")->isExpanded());
    QVERIFY(!row("Locals")->isExpanded());
    QVERIFY(row("Globals")->isExpanded());
    QVERIFY(!row("Globals/bytes")->isExpanded());
}

// Another game or program in memory: the debug information of the program
// before goes, with its source view, labels and line breakpoints (which come
// back with the program).
void TestSourceDebug::debugInfoGoesWithItsProgram_data() {
    QTest::addColumn<int>("replacement");
    QTest::newRow("sandbox game") << 0;
    QTest::newRow("new machine") << 1;
    QTest::newRow("BASIC loaded") << 2;
    QTest::newRow("a program without debug information") << 3;
}

void TestSourceDebug::debugInfoGoesWithItsProgram() {
    QFETCH(int, replacement);
    const QString path = FBuild.Folder + QStringLiteral("/counter.c");
    Form->Source().SetLineBreakpoints(path, {24});
    QVERIFY(!Form->Debugger().Breakpoints().isEmpty());
    const auto annotated = [this](uint16_t At) {
        Form->Code->GoTo(At);
        const QString text = Form->Code->LineText(0);
        return text.contains(QLatin1String(".c:")) || text.contains(QLatin1String(".s:"));
    };
    QVERIFY(annotated(0x2000));
    switch (replacement) {
    case 0: F.Machine->ApplyState(TSaveState::Decode(Resource(QStringLiteral("SANDBOX")))); break;
    case 1:
        F.Cpu().ClearMemory();
        F.Machine->InitMachine();
        break;
    case 2:
        F.Machine->SetBasicImage(Resource(QStringLiteral("BASIC")));
        F.Machine->LoadBasic();
        break;
    case 3: {
        const QString other = FDir.filePath(QStringLiteral("other.bin"));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Bytes({0xEA, 0x4C, 0x00, 0x20}));
        file.close();
        F.Machine->LoadProgramFile(other, 0x2000);
        break;
    }
    }
    QCoreApplication::processEvents();
    QVERIFY(!Form->Source().IsLoaded());
    QVERIFY(!Form->SourcePane->isVisible());
    QVERIFY(Form->Debugger().Breakpoints().isEmpty());
    QCOMPARE(Form->VariablesTree->topLevelItemCount(), 0);
    for (uint16_t at : {uint16_t(0x2000), uint16_t(0x5006)})
        QVERIFY2(!annotated(at), qPrintable(Form->Code->LineText(0)));
    // The breakpoint is the editor's: it stops the program again once it is back.
    QCOMPARE(Form->Source().LineBreakpoints(path), QList<int>{24});
    Form->LoadDebugInfoFor(FBuild.Path(".bin"));
    QVERIFY(!Form->Debugger().Breakpoints().isEmpty());
}

void TestSourceDebug::debugInformationNotUsed_data() {
    QTest::addColumn<QString>("program");    // renamed to, or "+" bytes added
    QTest::addColumn<QByteArray>("dbgLine"); // added to the .dbg
    QTest::addColumn<QString>("why");
    QTest::newRow("another program's")
        << "other.bin" << QByteArray() << "it describes \"counter.bin\", not \"other.bin\"";
    QTest::newRow("stale") << "+" << QByteArray() << "counter.bin\" of ";
    QTest::newRow("line of a file not in it")
        << "" << QByteArray("line\tid=9999,file=77,line=3,span=0\n") << "file 77";
}

// Debug information that is damaged or not the program's is not used, and
// the user is told why; the window goes on without it.
void TestSourceDebug::debugInformationNotUsed() {
    QFETCH(QString, program);
    QFETCH(QByteArray, dbgLine);
    QFETCH(QString, why);
    const QString folder = CopyOfTheBuild(QStringLiteral("notused"));
    QVERIFY(!folder.isEmpty());
    QString bin = folder + QStringLiteral("/counter.bin");
    if (program == u'+') {
        QFile file(bin);
        QVERIFY(file.open(QIODevice::Append));
        file.write("\xEA\xEA", 2);
    } else if (!program.isEmpty()) {
        const QString renamed = folder + u'/' + program;
        QVERIFY(QFile::rename(bin, renamed));
        QVERIFY(
            QFile::rename(folder + QStringLiteral("/counter.dbg"),
                          QString(renamed).replace(QLatin1String(".bin"), QLatin1String(".dbg"))));
        bin = renamed;
    }
    if (!dbgLine.isEmpty()) {
        QFile dbg(folder + QStringLiteral("/counter.dbg"));
        QVERIFY(dbg.open(QIODevice::ReadWrite));
        // The declared count of lines follows, so that only the file id is wrong.
        QByteArray text = dbg.readAll();
        const QRegularExpression count(QStringLiteral("line=(\\d+)"));
        const auto m = count.match(QString::fromLatin1(text));
        QVERIFY(m.hasMatch());
        text.replace(m.capturedStart(), m.capturedLength(),
                     "line=" + QByteArray::number(m.captured(1).toInt() + 1));
        text += dbgLine;
        dbg.resize(0);
        dbg.write(text);
    }
    QSignalSpy notices(&Form->Source(), &TSourceDebug::Notice);
    Form->LoadDebugInfoFor(bin);
    QVERIFY(!Form->Source().IsLoaded());
    QVERIFY(!Form->SourcePane->isVisible());
    QCOMPARE(notices.size(), 1);
    const QString notice = notices.first().first().toString();
    QVERIFY2(notice.startsWith(QStringLiteral("Debug information not used: ")) &&
                 notice.contains(why),
             qPrintable(notice));
    Form->Refresh();
    QVERIFY(!Form->Code->LineText(0).contains(u';'));
}

// A declaration edited after the build to a length no memory holds: only
// the elements shown are read.
void TestSourceDebug::largeArrayDeclaredAfterTheBuild() {
    const QString folder = CopyOfTheBuild(QStringLiteral("edited"));
    QVERIFY(!folder.isEmpty());
    QFile source(folder + QStringLiteral("/counter.c"));
    QVERIFY(source.open(QIODevice::ReadWrite));
    const QByteArray text = source.readAll();
    QVERIFY(text.contains("int squares[3];"));
    source.resize(0);
    source.write(QByteArray(text).replace("int squares[3];", "int squares[2000000000];"));
    source.close();
    Form->LoadDebugInfoFor(folder + QStringLiteral("/counter.bin"));
    QVERIFY(Form->Source().IsLoaded());
    QTest::keyClick(Form.get(), Qt::Key_F5);
    RunUntilStopped();
    Form->Refresh();
    for (const TVariableRow &row : Form->Source().Variables()) {
        if (row.Name != QStringLiteral("squares")) continue;
        QCOMPARE(row.Type, QStringLiteral("int [2000000000]"));
        QVERIFY2(row.Value.startsWith(QStringLiteral("{0, 1, 4, ")) &&
                     row.Value.endsWith(QStringLiteral(", ...}")),
                 qPrintable(row.Value));
        QCOMPARE(row.Elements.size(), 256);
        QCOMPARE(row.Elements[2].Value, QStringLiteral("4"));
        return;
    }
    QFAIL("no row for squares");
}

void TestSourceDebug::goToPlaces_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("label"); // the place is this label's address
    QTest::addColumn<int>("line");      // else the first address of this line of counter.c
    QTest::addColumn<int>("address");   // else this address
    QTest::addColumn<QString>("error");
    QTest::newRow("$hex") << "$2000"
                          << "" << 0 << 0x2000 << "";
    QTest::newRow("decimal") << "8195"
                             << "" << 0 << 0x2003 << "";
    QTest::newRow("C function") << "main"
                                << "_main" << 0 << 0 << "";
    QTest::newRow("assembly label") << "_asmadd"
                                    << "_asmadd" << 0 << 0 << "";
    QTest::newRow("source line") << "counter.c:24"
                                 << "" << 24 << 0 << "";
    QTest::newRow("line without code") << " counter.c:13 "
                                       << "" << 14 << 0 << "";
    QTest::newRow("unknown label") << "nosuch"
                                   << "" << 0 << 0 << "no label \"nosuch\" in the program";
    QTest::newRow("unknown file") << "other.c:3"
                                  << "" << 0 << 0 << "no source file \"other.c\" in the program";
    QTest::newRow("BASIC line, BASIC not there")
        << "#10"
        << "" << 0 << 0 << "the built-in BASIC is not in memory";
    QTest::newRow("BASIC line out of range")
        << "#64000"
        << "" << 0 << 0 << "\"#64000\" is not a BASIC line number (#0 to #63999)";
}

// Go To takes every kind of place; one that is not there is said so.
void TestSourceDebug::goToPlaces() {
    QFETCH(QString, place);
    QFETCH(QString, label);
    QFETCH(int, line);
    QFETCH(int, address);
    QFETCH(QString, error);
    const TDebugInfo &info = Form->Source().Info();
    if (!label.isEmpty()) address = info.SymbolAddress(label).value_or(0);
    if (line > 0) address = info.AddressesOf(info.FileNamed(QStringLiteral("counter.c")), line)[0];
    Form->Code->GoTo(0x1000);
    Form->GoToEdit->clear();
    QTest::keyClicks(Form->GoToEdit, place);
    QTest::keyClick(Form->GoToEdit, Qt::Key_Return);
    QCOMPARE(Form->GoToError->text(), error);
    QCOMPARE(Form->Code->CursorAddress(), error.isEmpty() ? uint16_t(address) : uint16_t(0x1000));
}

void TestSourceDebug::sameStopAsVantrelRun_data() {
    QTest::addColumn<QString>("place");
    QTest::newRow("source line") << "counter.c:24";
    QTest::newRow("static C function") << "square";
    QTest::newRow("assembly label") << "_asmadd";
}

// A breakpoint typed into the window's Breakpoints tab and one given to
// vantrel-run's --break stop alike, and both say so in the same words.
void TestSourceDebug::sameStopAsVantrelRun() {
    QFETCH(QString, place);
    Form->Tabs->setCurrentWidget(Form->Breakpoints);
    QTest::keyClicks(Form->Breakpoints->AddressEdit, place);
    QTest::mouseClick(Form->Breakpoints->AddBreakButton, Qt::LeftButton);
    QCOMPARE(Form->Breakpoints->ErrorLabel->text(), QString());
    QTest::keyClick(Form.get(), Qt::Key_F5);
    RunUntilStopped();
    QVERIFY(!Clock().Running());
    const QString shown = Form->StopLabel->text();
    QVERIFY2(shown.startsWith(QStringLiteral("Breakpoint at $")), qPrintable(shown));

    const RunResult r = RunProcess(QStringLiteral(VANTREL_RUN),
                                   {QStringLiteral("--dbg"), FBuild.Path(".dbg"),
                                    QStringLiteral("--break"), place, FBuild.Path(".bin")},
                                   {}, FDir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.code, 3);
    QCOMPARE(QString::fromLatin1(r.err).section(u'\n', 0, 0), shown);
}

QTEST_MAIN(TestSourceDebug)
#include "tst_sourcedebug.moc"
