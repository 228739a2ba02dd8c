// The Debugger window driven as a user would: a click in the margin sets a
// breakpoint, F5 runs to it, F11 steps, the registers and the plain-words
// line show the machine, Ctrl+Shift+F11 steps back; edits of a register go
// to the machine; the memory view follows an address.
#include "BreakpointsPanel.h"
#include "DebuggerForm.h"
#include "DebuggerFormDriver.h"
#include "DisassemblyView.h"
#include "HexView.h"
#include "MachineFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace machinetest;

class TestDebuggerForm : public QObject {
    Q_OBJECT
    MachineFixture F;
    std::unique_ptr<TDebugSession> Debug;
    std::unique_ptr<TDebuggerForm> Form;

    TMachineClock &Clock() const { return F.Machine->Clock(); }

    void RunUntilStopped() { ::RunUntilStopped(Clock(), 50); }
    int LineOf(uint16_t Address) const { return ::LineOf(*Form->Code, Address); }

private slots:
    void init() {
        F.SetUp();
        Clock().SetPaced(false);
        Clock().SetSpeed(spRealtime);
        // $2000: LDX #0; loop: INX; STX $3000; CPX #$40; BNE loop; JMP *
        F.Poke(0x2000, Bytes({0xA2, 0x00, 0xE8, 0x8E, 0x00, 0x30, 0xE0, 0x40, 0xD0, 0xF8, 0x4C,
                              0x0A, 0x20}));
        F.Regs().PC = 0x2000;
        F.Regs().S = 0xF0;
        Debug = std::make_unique<TDebugSession>(*F.Machine);
        Form = std::make_unique<TDebuggerForm>(*Debug);
        QVERIFY(ShowActive(*Form));
    }
    void cleanup() {
        Form.reset();
        Debug.reset();
        F.TearDown();
    }

    void breakpointRunStepAndBack() {
        // The code is shown from the PC, the margin click sets a breakpoint.
        QCOMPARE(Form->Code->Lines().front().Address, uint16_t(0x2000));
        const int store = LineOf(0x2003);
        QVERIFY(store > 0);
        QTest::mouseClick(Form->Code->viewport(), Qt::LeftButton, {},
                          Form->Code->MarginPoint(store));
        QCOMPARE(Form->Debugger().Breakpoints().size(), 1);
        QCOMPARE(Form->Debugger().Breakpoints().first().Address, uint16_t(0x2003));
        QCOMPARE(Form->Breakpoints->List->topLevelItemCount(), 1);

        // F5 runs; the breakpoint stops the core before the STX.
        QTest::keyClick(Form.get(), Qt::Key_F5);
        QVERIFY(Clock().Running());
        RunUntilStopped();
        QVERIFY(!Clock().Running());
        QCOMPARE(Form->RegPC->value(), 0x2003);
        QCOMPARE(Form->RegX->value(), 1);
        QCOMPARE(Form->StopLabel->text(), QStringLiteral("Breakpoint at $2003"));
        QCOMPARE(Form->ExplanationLabel->text(), QStringLiteral("INX: X=$01, Z=0, N=0, 2 cycles"));
        QCOMPARE(Form->Code->PC(), uint16_t(0x2003));

        // F11 steps the STX; the registers and the words follow.
        QTest::keyClick(Form.get(), Qt::Key_F11);
        QCoreApplication::processEvents();
        QCOMPARE(Form->RegPC->value(), 0x2006);
        QCOMPARE(F.Mem()[0x3000], uint8_t(1));
        QCOMPARE(Form->ExplanationLabel->text(),
                 QStringLiteral("STX $3000 wrote $01 to $3000, replacing $00, 4 cycles"));
        QVERIFY(Form->TraceList->model()->rowCount() >= 3);
        QVERIFY(Form->TraceList->model()
                    ->index(Form->TraceList->model()->rowCount() - 1, 0)
                    .data()
                    .toString()
                    .startsWith(QLatin1String("2003  8E 00 30 STX $3000")));

        // Ctrl+Shift+F11 steps back: the store is undone.
        QTest::keyClick(Form.get(), Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QCOMPARE(Form->RegPC->value(), 0x2003);
        QCOMPARE(F.Mem()[0x3000], uint8_t(0));
        QCOMPARE(Form->StopLabel->text(), QStringLiteral("Stepped back to $2003"));

        // An edit of X goes to the machine.
        Form->RegX->setValue(0x3F);
        QCOMPARE(F.Regs().X, uint8_t(0x3F));
        // Clicking the margin again removes the breakpoint; F5 runs the loop out.
        QTest::mouseClick(Form->Code->viewport(), Qt::LeftButton, {},
                          Form->Code->MarginPoint(LineOf(0x2003)));
        QVERIFY(Form->Debugger().Breakpoints().isEmpty());
        QTest::keyClick(Form.get(), Qt::Key_F5);
        for (int i = 0; i < 3; ++i)
            Clock().Frame();
        QTest::keyClick(Form.get(), Qt::Key_F6);
        QCoreApplication::processEvents();
        QCOMPARE(F.Mem()[0x3000], uint8_t(0x40));
        QCOMPARE(Form->RegPC->value(), 0x200A);
    }

    // Run to cursor on a clicked line; step over; the stack marks the return
    // address; the memory view follows; the Play of the main window is the
    // same run state.
    void cursorStackMemory() {
        // $2100: JSR $2200; NOP   $2200: LDA #$55; STA $1000; RTS
        F.Poke(0x2100, Bytes({0x20, 0x00, 0x22, 0xEA}));
        F.Poke(0x2200, Bytes({0xA9, 0x55, 0x8D, 0x00, 0x10, 0x60}));
        F.Regs().PC = 0x2100;
        Form->GoToEdit->setText(QStringLiteral("$2200"));
        QTest::keyClick(Form->GoToEdit, Qt::Key_Return);
        QCOMPARE(Form->Code->TopAddress(), uint16_t(0x2200));
        QTest::mouseClick(Form->Code->viewport(), Qt::LeftButton, {}, Form->Code->TextPoint(1));
        QCOMPARE(Form->Code->CursorAddress(), uint16_t(0x2202));
        QTest::keyClick(Form.get(), Qt::Key_F10, Qt::ControlModifier);
        RunUntilStopped();
        QCOMPARE(F.Regs().PC, uint16_t(0x2202));
        QCOMPARE(Form->StopLabel->text(), QStringLiteral("Ran to $2202"));
        const QListWidget *stack = Form->StackList;
        QVERIFY(stack->count() >= 3);
        QCOMPARE(stack->item(1)->text(),
                 QStringLiteral("$01EF  $02  \u2190 return to $2103 (JSR at $2100)"));

        Form->FollowEdit->setText(QStringLiteral("$1000"));
        QTest::keyClick(Form->FollowEdit, Qt::Key_Return);
        QCOMPARE(Form->MemoryView->ViewAddress(), 0x1000u);
        QTest::keyClick(Form.get(), Qt::Key_F11, Qt::ShiftModifier); // step out
        RunUntilStopped();
        QCOMPARE(F.Regs().PC, uint16_t(0x2103));
        QCOMPARE(F.Mem()[0x1000], uint8_t(0x55));
        QVERIFY(Form->MemoryView->RowText(Form->MemoryView->TopRow())
                    .startsWith(QLatin1String("1000  55")));

        // The main window's Play sets the clock's run state: the debugger shows it.
        Clock().SetRunning(true);
        QVERIFY(!Form->ContinueAction->isEnabled());
        QVERIFY(Form->PauseAction->isEnabled());
        Form->PauseAction->trigger();
        QVERIFY(!Clock().Running());
        QVERIFY(Form->ContinueAction->isEnabled());
    }

    // Breakpoints and a watchpoint added in the list, one breakpoint removed
    // (with Remove, in the margin, with F9): the list shows each of the rest
    // once, also after a stop.
    void breakpointsListAfterARemoval_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Remove button") << 0;
        QTest::newRow("margin click") << 1;
        QTest::newRow("F9") << 2;
    }
    void breakpointsListAfterARemoval() {
        QFETCH(int, how);
        TBreakpointsPanel *panel = Form->Breakpoints;
        Form->Tabs->setCurrentWidget(panel);
        const auto add = [panel](const QString &Address, QPushButton *Button) {
            panel->AddressEdit->setText(Address);
            QTest::mouseClick(Button, Qt::LeftButton);
        };
        add(QStringLiteral("$2003"), panel->AddBreakButton);
        add(QStringLiteral("$3000"), panel->AddWatchButton);
        add(QStringLiteral("$2008"), panel->AddBreakButton);
        QCOMPARE(panel->List->topLevelItemCount(), 3);
        // The first one disabled with a click on its box.
        const QRect first = panel->List->visualItemRect(panel->List->topLevelItem(0));
        QTest::mouseClick(panel->List->viewport(), Qt::LeftButton, {},
                          QPoint(4, first.center().y()));
        QVERIFY(!Form->Debugger().Breakpoints().first().Enabled);
        const auto rows = [panel] {
            QStringList texts;
            for (int i = 0; i < panel->List->topLevelItemCount(); ++i)
                texts << panel->List->topLevelItem(i)->text(1) + u' ' +
                             panel->List->topLevelItem(i)->text(3);
            return texts;
        };
        if (how == 0) {
            panel->List->setCurrentItem(panel->List->topLevelItem(0));
            QTest::mouseClick(panel->RemoveButton, Qt::LeftButton);
        } else if (how == 1) {
            QTest::mouseClick(Form->Code->viewport(), Qt::LeftButton, {},
                              Form->Code->MarginPoint(LineOf(0x2003)));
        } else {
            QTest::mouseClick(Form->Code->viewport(), Qt::LeftButton, {},
                              Form->Code->TextPoint(LineOf(0x2003)));
            QTest::keyClick(Form.get(), Qt::Key_F9);
        }
        QCOMPARE(rows(), (QStringList{"Break $2008", "Watch $3000"}));
        // What the window shows is the list as it is, no row of before left painted.
        QCoreApplication::processEvents();
        QWidget *viewport = panel->List->viewport();
        const QImage shown =
            Form->screen()
                ->grabWindow(Form->winId())
                .toImage()
                .copy(QRect(viewport->mapTo(Form.get(), QPoint()), viewport->size()))
                .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, viewport->grab().toImage().convertToFormat(QImage::Format_RGB32));
        QTest::keyClick(Form.get(), Qt::Key_F5);
        RunUntilStopped();
        QCOMPARE(Form->Debugger().StopInfo().Reason, srWatchpoint);
        QCOMPARE(rows(), (QStringList{"Break $2008", "Watch $3000"}));
        QCOMPARE(panel->List->topLevelItem(1)->text(5), QStringLiteral("1"));
    }

    // A program that ends (BRK reaches the halt call) stops where its PC is
    // once the call has returned, not at the call's address.
    void programEndNamesWhereItStopped() {
        F.Poke(0x2000, Bytes({0xA9, 0x01, 0x00, 0xEA, 0xEA})); // LDA #1; BRK
        F.Cpu().SetVectorIRQ(MemoryMap::Halt);
        QTest::keyClick(Form.get(), Qt::Key_F5);
        RunUntilStopped();
        QVERIFY(!Clock().Running());
        QVERIFY(F.Regs().PC != MemoryMap::Halt);
        QCOMPARE(Form->StopLabel->text(), QStringLiteral("Stopped at ") + HexWord(F.Regs().PC));
        QCOMPARE(Form->Debugger().StopInfo().Address, F.Regs().PC);
    }

    // The history is recorded only while the window is open.
    void historyFollowsTheWindow() {
        QVERIFY(Form->Debugger().HistoryOn());
        Form->HistoryAction->setChecked(false);
        QVERIFY(!Form->Debugger().HistoryOn());
        Form->HistoryAction->setChecked(true);
        Form->hide();
        QVERIFY(!Form->Debugger().HistoryOn());
        QVERIFY(F.Cpu().Binding()->Monitor(csGame) == nullptr);
    }
};

QTEST_MAIN(TestDebuggerForm)
#include "tst_debuggerform.moc"
