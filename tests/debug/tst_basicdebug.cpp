// Debugging a program of the built-in BASIC in the Debugger window: a
// breakpoint on a line number stops before the line runs, the BASIC tab
// shows the line and the variables as PRINT shows them, Continue goes on;
// the interpreter's routines are named while it is in memory.
#include "BasicDebug.h"
#include "BreakpointsPanel.h"
#include "DebuggerForm.h"
#include "DebuggerFormDriver.h"
#include "DisassemblyView.h"
#include "MachineFixture.h"
#include "Resources.h"
#include "RunProcess.h"
#include "SaveState.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace machinetest;

// Each test starts fresh: init loads the BASIC image and the SANDBOX state, runs the clock unpaced
// at real-time speed, and shows an active debugger window. cleanup tears these down in reverse
// order.
class TestBasicDebug : public QObject {
    Q_OBJECT
    MachineFixture F;
    // The form is built on *Debug, so it must be destroyed first; cleanup resets Form before
    // Debug.
    std::unique_ptr<TDebugSession> Debug;
    std::unique_ptr<TDebuggerForm> Form;

    TMachineClock &Clock() const { return F.Machine->Clock(); }
    // Everything the host console has shown since SetUp; tests take the part after the last
    // "RUN\n" to see one run's output.
    QString Console() const { return F.Host->Konsole.Text(); }

    // Types Keys and runs until BASIC has taken them all, and a frame (a
    // million cycles unpaced) more, or until the debugger stops the machine.
    void Type(const QByteArray &Keys) {
        // Keys are only queued here; BASIC takes them as the core runs. This also sets the clock
        // running, so typing resumes a machine stopped with SetRunning(false).
        for (char c : Keys)
            F.Host->PendingKeys.enqueue(c);
        Clock().SetRunning(true);
        // Stops at 20 frames, or earlier when a breakpoint halts the clock. In that case unread
        // keys stay queued for the next Type.
        for (int i = 0; i < 20 && Clock().Running() && !F.Host->PendingKeys.isEmpty(); ++i)
            Clock().Frame();
        // The extra frame lets BASIC finish what the last key started (a RUN, a stored line). It
        // also processes events, so the form sees a stop.
        RunUntilStopped(Clock(), 1);
    }
    // Finds the list entry by the line number stored under Qt::UserRole, not by its text. Callers
    // dereference the result, so the line must exist.
    QListWidgetItem *BasicItem(int Number) const {
        for (int i = 0; i < Form->BasicList->count(); ++i)
            if (Form->BasicList->item(i)->data(Qt::UserRole).toInt() == Number)
                return Form->BasicList->item(i);
        return nullptr;
    }
    // The BASIC line shown in bold, or -1.
    int HighlightedLine() const {
        // Returns the first bold entry; the form marks the stopped line this way.
        for (int i = 0; i < Form->BasicList->count(); ++i)
            if (Form->BasicList->item(i)->font().bold())
                return Form->BasicList->item(i)->data(Qt::UserRole).toInt();
        return -1;
    }
    const QTreeWidgetItem *Variable(const QString &Name) const {
        // The search is recursive, so array elements such as "B(2)" are found as children of their
        // array's item.
        const QList<QTreeWidgetItem *> found =
            Form->BasicVariablesTree->findItems(Name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    QString Value(const QString &Name) const {
        const QTreeWidgetItem *item = Variable(Name);
        return item ? item->text(1) : QStringLiteral("<none>");
    }

private slots:
    void init() {
        F.SetUp();
        // The BASIC image is set before the saved state is applied.
        F.Machine->SetBasicImage(Resource(QStringLiteral("BASIC")));
        F.Machine->ApplyState(TSaveState::Decode(Resource(QStringLiteral("SANDBOX"))));
        Clock().SetPaced(false);
        Clock().SetSpeed(spRealtime);
        Debug = std::make_unique<TDebugSession>(*F.Machine);
        Form = std::make_unique<TDebuggerForm>(*Debug);
        // The window must be active so that the F5 and F11 key clicks sent to the form reach it.
        QVERIFY(ShowActive(*Form));
    }
    void cleanup() {
        Form.reset();
        Debug.reset();
        F.TearDown();
    }

    void breakpointOnALine();
    void valuesAsPrintShowsThem();
    void routinesNamedWhileInMemory();
    void kernelNamedWhileInMemory();
    void lineByNumberSign();
};

void TestBasicDebug::breakpointOnALine() {
    QVERIFY(Form->Tabs->isTabVisible(Form->Tabs->indexOf(Form->BasicPane)));
    Type("10 N%=42:A=1.5:S$=\"HELLO\":DIM B(3):B(2)=7.25:PRINT \"ONE\"\n"
         "20 PRINT \"TWO\"\n30 PRINT \"THREE\"\n");
    // The clock is stopped before Refresh, so the list shows the stored program as it stands.
    Clock().SetRunning(false);
    Form->Refresh();
    QCOMPARE(Form->BasicList->count(), 3);
    QCOMPARE(Form->BasicList->item(1)->text().trimmed(), QStringLiteral("20 PRINT \"TWO\""));
    // Checking a line's box is how a BASIC line breakpoint is set; Basic() then reports it.
    BasicItem(20)->setCheckState(Qt::Checked);
    QCOMPARE(Form->Basic().BreakpointLines(), QList<int>{20});

    Type("RUN\n");
    QVERIFY(!Clock().Running());
    QCOMPARE(Console().section(QStringLiteral("RUN\n"), -1), QStringLiteral("ONE\n"));
    QCOMPARE(Form->Tabs->currentWidget(), Form->BasicPane);
    QCOMPARE(HighlightedLine(), 20);
    QCOMPARE(Form->BasicLineLabel->text(), QStringLiteral("Stopped before line 20"));
    QVERIFY2(Form->StopLabel->text().contains(QStringLiteral("before BASIC line 20")),
             qPrintable(Form->StopLabel->text()));
    QCOMPARE(Value("N%"), QStringLiteral("42"));
    QCOMPARE(Variable("N%")->text(2), QStringLiteral("integer"));
    QCOMPARE(Value("A"), QStringLiteral("1.5"));
    QCOMPARE(Value("S$"), QStringLiteral("\"HELLO\""));
    // DIM B(3) has subscripts 0 to 3, so the array item has four children.
    QCOMPARE(Variable("B(3)")->text(2), QStringLiteral("array of numbers [4]"));
    QCOMPARE(Variable("B(3)")->childCount(), 4);
    QCOMPARE(Value("B(2)"), QStringLiteral("7.25"));
    // Elements never assigned read as 0.
    QCOMPARE(Value("B(1)"), QStringLiteral("0"));

    // Continue goes on with line 20.
    QTest::keyClick(Form.get(), Qt::Key_F5);
    RunUntilStopped(Clock(), 1);
    QCOMPARE(Console().section(QStringLiteral("RUN\n"), -1).trimmed(),
             QStringLiteral("ONE\nTWO\nTHREE\nReady"));
    Form->Refresh();
    // Once the program has ended, no line is marked as running.
    QCOMPARE(Form->BasicLineLabel->text(), QStringLiteral("No program line is running"));

    // Unchecked, the line no longer stops the program.
    Clock().SetRunning(false);
    Form->Refresh();
    BasicItem(20)->setCheckState(Qt::Unchecked);
    // Removing the only checked line leaves the debugger's breakpoint list empty, so BASIC line
    // breakpoints are kept in that list.
    QVERIFY(Form->Debugger().Breakpoints().isEmpty());
    // Only output after this point is checked, since the first run's output is still on the
    // console.
    const qsizetype before = Console().size();
    Type("RUN\n");
    QVERIFY2(Console().mid(before).contains(QStringLiteral("ONE\nTWO\nTHREE\n")),
             qPrintable(Console().mid(before)));
}

// Each value in the panel reads as PRINT printed it, and two-subscript
// arrays number their elements with the first subscript varying fastest.
void TestBasicDebug::valuesAsPrintShowsThem() {
    Type("10 A=1/3:B=-2.5E-5:C=1E12:D=123456789:E=.05:F=-7:G=2^31\n"
         "20 DIM M%(2,1):M%(1,0)=5:M%(2,1)=-6\n"
         "30 PRINT A;B;C;D;E;F;G\n40 STOP\n");
    Type("RUN\n");
    // STOP does not stop the clock, so the test stops it before reading the panel.
    QVERIFY(Clock().Running()); // STOP leaves BASIC waiting for a command
    Clock().SetRunning(false);
    Form->Refresh();
    const QString printed = Console().section(QStringLiteral("RUN\n"), -1).section(u'\n', 0, 0);
    // Splitting on spaces gives one token per printed number. The panel's values must match these
    // tokens exactly.
    const QStringList numbers = printed.split(u' ', Qt::SkipEmptyParts);
    QCOMPARE(numbers.size(), 7);
    const char *names[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(Value(QLatin1String(names[i])), numbers[i]);
    const QTreeWidgetItem *m = Variable(QStringLiteral("M%(2,1)"));
    QVERIFY(m);
    // M%(2,1) has 3 × 2 = 6 elements. With the first subscript fastest, element (i,j) is child i +
    // 3j: (1,0) is child 1 and (2,1) is child 2 + 3 = 5.
    QCOMPARE(m->childCount(), 6);
    QCOMPARE(m->child(1)->text(0), QStringLiteral("M%(1,0)"));
    QCOMPARE(m->child(1)->text(1), QStringLiteral("5"));
    QCOMPARE(m->child(5)->text(0), QStringLiteral("M%(2,1)"));
    QCOMPARE(m->child(5)->text(1), QStringLiteral("-6"));
}

void TestBasicDebug::routinesNamedWhileInMemory() {
    Type("10 PRINT \"X\"\n");
    BasicItem(10)->setCheckState(Qt::Checked);
    Type("RUN\n");
    QVERIFY(!Clock().Running());
    const uint16_t pc = Form->Debugger().Registers().PC;
    QVERIFY2(Form->Code->LineText(LineOf(*Form->Code, pc)).contains(QStringLiteral("line_begins")),
             qPrintable(Form->Code->LineText(LineOf(*Form->Code, pc))));
    // A step on: the routine and the line it is in.
    QTest::keyClick(Form.get(), Qt::Key_F11);
    RunUntilStopped(Clock(), 1);
    // After one step, the stop text names an offset from that label and the BASIC line being run.
    QVERIFY2(Form->StopLabel->text().contains(QStringLiteral("line_begins+$02")),
             qPrintable(Form->StopLabel->text()));
    QVERIFY(Form->StopLabel->text().contains(QStringLiteral("in BASIC line 10")));

    // Another program over the interpreter: its addresses are not BASIC's.
    F.Mem()[pc] ^= 0xFF;
    Form->Refresh();
    QVERIFY(!Form->Code->LineText(LineOf(*Form->Code, pc)).contains(QStringLiteral("line_begins")));
    QVERIFY(!Form->Tabs->isTabVisible(Form->Tabs->indexOf(Form->BasicPane)));
}

// The simple kernel's labels, embedded with its image, count while the
// image is at $2000 and not after one byte of it changed.
void TestBasicDebug::kernelNamedWhileInMemory() {
    // Uses the symbol table directly, on a plain 64 KB buffer with no machine.
    TBuiltInSymbols symbols = TBuiltInSymbols::Embedded();
    std::vector<uint8_t> memory(0x10000, 0);
    // With nothing loaded, Update returns false and no label is known.
    QVERIFY(!symbols.Update(memory.data()));
    QVERIFY(symbols.LabelAt(0x2000).isEmpty());
    const QByteArray kernel = Resource(QStringLiteral("symbols/kernel.bin"));
    std::copy(kernel.begin(), kernel.end(), memory.begin() + 0x2000);
    // After the kernel image is copied to $2000, Update returns true and the kernel's labels
    // apply. BASIC's labels do not.
    QVERIFY(symbols.Update(memory.data()));
    QVERIFY(symbols.IsPresent(QStringLiteral("kernel")));
    QVERIFY(!symbols.IsPresent(QStringLiteral("BASIC")));
    QCOMPARE(symbols.LabelAt(0x2000), QStringLiteral("start"));
    QCOMPARE(symbols.RoutineAt(0x2001), QStringLiteral("start+$01"));
    const std::optional<uint16_t> prompt = symbols.Address(QStringLiteral("prompt"));
    // The prompt label lies strictly inside the kernel's bytes, so flipping it alters the image
    // itself.
    QVERIFY(prompt && *prompt > 0x2000 && *prompt < 0x2000 + kernel.size());
    memory[*prompt] ^= 0xFF;
    QVERIFY(symbols.Update(memory.data()));
    QVERIFY(symbols.LabelAt(0x2000).isEmpty());
    // One changed byte withdraws every kernel label, not only the one at prompt.
    QVERIFY(!symbols.Address(QStringLiteral("prompt")));
}

// "#20" names line 20 of the program: Go To shows it, a breakpoint typed
// so stops before it runs, and vantrel-run's --break #20 stops there too,
// reported in the same words.
void TestBasicDebug::lineByNumberSign() {
    const QByteArray program = "10 PRINT \"ONE\"\n20 PRINT \"TWO\"\n";
    Type(program);
    Clock().SetRunning(false);
    Form->Refresh();
    const auto goTo = [this](const char *Place) {
        Form->GoToEdit->clear();
        QTest::keyClicks(Form->GoToEdit, QLatin1String(Place));
        QTest::keyClick(Form->GoToEdit, Qt::Key_Return);
    };
    goTo("#30");
    // A line number missing from the program is reported rather than jumped to.
    QCOMPARE(Form->GoToError->text(), QStringLiteral("no line 30 in the BASIC program"));
    goTo("#20");
    QCOMPARE(Form->GoToError->text(), QString());
    QCOMPARE(Form->Tabs->currentWidget(), Form->BasicPane);
    QCOMPARE(Form->BasicList->currentItem()->data(Qt::UserRole).toInt(), 20);

    Form->Tabs->setCurrentWidget(Form->Breakpoints);
    QTest::keyClicks(Form->Breakpoints->ConditionEdit, QStringLiteral("A=1"));
    QTest::keyClicks(Form->Breakpoints->AddressEdit, QStringLiteral("#20"));
    QTest::mouseClick(Form->Breakpoints->AddBreakButton, Qt::LeftButton);
    // A "#" address cannot take a condition: the add is refused and no line breakpoint is made.
    QCOMPARE(Form->Breakpoints->ErrorLabel->text(),
             QStringLiteral("A BASIC line's breakpoint takes no condition."));
    QVERIFY(Form->Basic().BreakpointLines().isEmpty());
    Form->Breakpoints->ConditionEdit->clear();
    // With the condition cleared, the same address adds the line breakpoint, and the list's box is
    // checked to match.
    QTest::mouseClick(Form->Breakpoints->AddBreakButton, Qt::LeftButton);
    QCOMPARE(Form->Basic().BreakpointLines(), QList<int>{20});
    QCOMPARE(BasicItem(20)->checkState(), Qt::Checked);

    Type("RUN\n");
    QVERIFY(!Clock().Running());
    QCOMPARE(HighlightedLine(), 20);
    const QString shown = Form->StopLabel->text();
    // The stop text ends with the BASIC line. Its start is compared with the command-line runner
    // below.
    QVERIFY2(shown.endsWith(QStringLiteral(", before BASIC line 20")), qPrintable(shown));

    // Runs the vantrel-run program in BASIC mode with a breakpoint on #20, giving it the program
    // and RUN as input.
    const RunResult r =
        RunProcess(QStringLiteral(VANTREL_RUN),
                   {QStringLiteral("--basic"), QStringLiteral("--break"), QStringLiteral("#20")},
                   program + "RUN\n", QDir::tempPath());
    QVERIFY(r.finished);
    // Exit code 3 is expected when the run ends at a breakpoint. The first line of stderr must
    // match the window's stop text word for word.
    QCOMPARE(r.code, 3);
    QCOMPARE(QString::fromLatin1(r.err).section(u'\n', 0, 0), shown);
}

// QTEST_MAIN creates a full application, which the shown window needs.
QTEST_MAIN(TestBasicDebug)
#include "tst_basicdebug.moc"
