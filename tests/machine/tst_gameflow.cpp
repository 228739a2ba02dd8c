// The main window as a newcomer meets it: what happens after a scenario ends,
// new games and their dialogs, pasting and typing into the console, what the
// status bar says, and devices that are off.
#include "ErrorBox.h"
#include "Konsole.h"
#include "NewGameForm.h"
#include "Resources.h"
#include "SCRunnerForm.h"
#include "ScenarioChooser.h"
#include "SimForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <memory>
#include <utility>

class TstGameFlow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QStringList FErrors;
    std::unique_ptr<TSimForm> F;

    void Started() {
        F = std::make_unique<TSimForm>();
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F.get()));
        QTRY_VERIFY(F->Konsole->isEnabled()); // an advanced sandbox at the first activation
    }
    uint8_t *Mem() { return F->MOS6502().Memory(); }
    // The stock First Steps card, written into the workspace.
    static QString FirstStepsCard() {
        const QString name = QStringLiteral("Scenarios/FirstSteps.smc");
        QFile card(name);
        if (card.open(QIODevice::WriteOnly)) card.write(Resource(name));
        return name;
    }
    void Put(uint16_t At, const QByteArray &Code) { F->MOS6502().Binding()->WriteString(Code, At); }
    uint64_t GameCycles() { return F->MOS6502().Binding()->CycleCount(csGame); }
    // Runs Act on the next modal window once it is on screen.
    static void OnNextModal(std::function<void(QWidget *)> Act) {
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [poll, Act] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                poll->stop();
                poll->deleteLater();
                Act(w);
            }
        });
        poll->start(10);
    }

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        QVERIFY(QDir::setCurrent(FDir.path()));
        for (const char *folder : {"Cards", "States", "Scenarios"})
            QVERIFY(QDir().mkpath(QLatin1String(folder)));
        SetErrorHandler([this](const QString &m) { FErrors << m; });
    }
    void init() {
        FreeM6502();
        FErrors.clear();
    }
    void cleanup() {
        F.reset();
        FreeM6502();
    }

    // A scenario starts the game core and ends: the game goes on in real
    // time, the buttons show it running, and the speed can be changed again.
    void gameGoesOnInRealTimeAfterAScenario() {
        Started();
        F->SlowMenu->trigger();
        TSCRunnerForm runner(F->Session().Runner());
        Put(0x0200, QByteArray::fromHex("E84C0002")); // game: INX; JMP $0200
        F->MOS6502().SetVectorRST(0x0200);
        // Scenario: VectorRST := $0200, CPUReset, CPUStart, end.
        QFile program(QStringLiteral("starts.bin"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write(QByteArray::fromHex("A9008DCCFFA9028DCDFFA96020C2FFA9A020C3FF20F0FF"));
        program.close();
        F->Session().RunScenario(program.fileName(), true);
        QVERIFY(!F->SpeedMenu->isEnabled());
        QTRY_VERIFY(!runner.Active());
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("Scenario ended."));
        QVERIFY(F->MOS6502().Running());
        QVERIFY(F->StopBtn->isEnabled() && !F->PlayBtn->isEnabled());
        QVERIFY(F->RealtimeMenu->isChecked());
        QVERIFY(F->SpeedMenu->isEnabled());
        const uint64_t before = GameCycles();
        QTRY_VERIFY(GameCycles() - before > 50000); // real time, not a step a second
    }

    // Lessons of a scenario game check programs from the code editor: a new
    // scenario game leaves the editor open.
    void scenarioGameKeepsTheEditor() {
        Started();
        TSCRunnerForm runner(F->Session().Runner());
        F->StartNewGame(gtScenario, FirstStepsCard());
        QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join('\n')));
        QVERIFY(runner.Active());
        QVERIFY(F->EditorMenu->isEnabled() && F->EditorBtn->isEnabled());
    }

    // An advanced sandbox runs in real time; the speed in force is checked
    // and named in the status bar.
    void advancedSandboxStartsInRealTime() {
        Started();
        QVERIFY(F->RealtimeMenu->isChecked());
        QCOMPARE(F->SpeedPanel->text(), QStringLiteral("Speed: Real-time"));
        F->NormalMenu->trigger();
        QCOMPARE(F->SpeedPanel->text(), QStringLiteral("Speed: Normal"));
        QCOMPARE(F->SpeedGroup->checkedAction(), F->NormalMenu);
    }

    // File > New Game... > Load Existing Game asks for the file to open.
    void newGameLoadExistingGameOpensAFile() {
        Started();
        TNewGameForm dialog;
        F->SetNewGameForm(&dialog);
        F->Konsole->Write(QStringLiteral("SAVED"));
        F->Session().SaveGame(QStringLiteral("States/game.sav"));
        F->Konsole->ClearScreen();
        int asked = 0;
        F->AskOpenFile = [&] {
            ++asked;
            return QStringLiteral("States/game.sav");
        };
        OnNextModal([&](QWidget *) { dialog.LoadBtn->click(); });
        F->NewMenu->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(F->Konsole->Text(), QStringLiteral("SAVED"));
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("State loaded."));
        F->SetNewGameForm(nullptr);
    }

    // The New Game dialog says under each choice what it gives, in full,
    // clear of the other controls.
    void newGameChoicesAreExplained() {
        TNewGameForm dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const std::pair<QPushButton *, QLabel *> choices[] = {
            {dialog.ScenarioBtn, dialog.ScenarioNote},
            {dialog.SandboxBtn, dialog.SandboxNote},
            {dialog.AdvSandboxBtn, dialog.AdvSandboxNote},
            {dialog.LoadBtn, dialog.LoadNote}};
        QList<QWidget *> others{dialog.Label1, dialog.CreditLabel};
        for (const auto &[button, note] : choices)
            others << button << note;
        for (const auto &[button, note] : choices) {
            QVERIFY2(note->isVisible() && !note->text().isEmpty(), qPrintable(button->text()));
            QCOMPARE(note->buddy(), button);
            QVERIFY(note->geometry().top() > button->geometry().bottom());
            QVERIFY(note->geometry().left() >= button->geometry().left());
            QVERIFY(note->geometry().right() <= button->geometry().right());
            QVERIFY(dialog.rect().contains(note->geometry()));
            QVERIFY2(note->heightForWidth(note->width()) <= note->height(),
                     qPrintable(note->text())); // no line cut off
            for (QWidget *other : others)
                QVERIFY(other == note || !note->geometry().intersects(other->geometry()));
        }
        QVERIFY(dialog.SandboxNote->text().contains(QLatin1String("BASIC")));
    }

    // An ellipsis promises a dialog: no item that opens a submenu has one.
    void submenusHaveNoEllipsis() {
        F = std::make_unique<TSimForm>();
        const QList<QMenu *> menus = F->findChildren<QMenu *>();
        QVERIFY(menus.contains(F->LoadBinMenu));
        for (QMenu *menu : menus)
            QVERIFY2(!menu->title().endsWith(QLatin1String("...")), qPrintable(menu->title()));
    }

    // Before any game the status bar names no speed; a saved game opened
    // shows its registers and its speed at once.
    void statusShowsAnOpenedGame() {
        F = std::make_unique<TSimForm>();
        QCOMPARE(F->SpeedPanel->text(), QString());
        F.reset();
        FreeM6502();
        Started();
        Put(0x1234, QByteArray::fromHex("EA"));
        F->MOS6502().SetRegPC(0x1234);
        F->MOS6502().SetRegA(0x56);
        F->FastMenu->trigger();
        F->Session().SaveGame(QStringLiteral("States/regs.sav"));
        F->RealtimeMenu->trigger();
        F->StartNewGame(gtAdvanced);
        F->AskOpenFile = [] { return QStringLiteral("States/regs.sav"); };
        F->OpenBtn->trigger();
        F->AskOpenFile = nullptr;
        QCOMPARE(F->StatusPanels[2]->text(),
                 QStringLiteral("Program Counter: $1234 | A: $56 | X: $00 | Y: $00"));
        QCOMPARE(F->SpeedPanel->text(), QStringLiteral("Speed: Fast"));
    }

    // A cancelled scenario choice keeps the game that was there.
    void cancelledScenarioChoiceKeepsTheGame() {
        Started();
        TNewGameForm dialog;
        TScenarioChooser chooser;
        F->SetNewGameForm(&dialog);
        F->ChooseScenario = [&chooser] { return chooser.Choose(); };
        F->Konsole->Write(QStringLiteral("KEEP"));
        Mem()[0x3000] = 0x42;
        OnNextModal([&](QWidget *) {
            OnNextModal([](QWidget *w) { w->close(); }); // the chooser: cancelled
            dialog.ScenarioBtn->click();
        });
        F->NewBtn->trigger();
        QCOMPARE(F->Konsole->Text(), QStringLiteral("KEEP"));
        QCOMPARE(Mem()[0x3000], uint8_t(0x42));
        QVERIFY(F->isVisible());
        F->SetNewGameForm(nullptr);
        F->ChooseScenario = nullptr;
    }

    // Pasted text reaches the machine key by key at BASIC's pace, in every
    // way of pasting; Esc stops a long paste.
    void pasteTypesIntoTheMachine_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu") << "menu";
        QTest::newRow("Ctrl+Shift+V") << "ctrl-shift-v";
        QTest::newRow("middle click") << "middle";
    }
    void pasteTypesIntoTheMachine() {
        QFETCH(QString, how);
        Started();
        F->StartNewGame(gtSandbox);
        QTRY_VERIFY(F->MOS6502().Running());
        const QString text = QStringLiteral("10 PRINT \"PASTED\";7*6\n20 END\nRUN\n");
        QApplication::clipboard()->setText(text);
        if (QApplication::clipboard()->supportsSelection())
            QApplication::clipboard()->setText(text, QClipboard::Selection);
        F->Konsole->setFocus();
        if (how == QLatin1String("menu")) {
            OnNextModal([](QWidget *) {});
            QTimer::singleShot(50, F.get(), [] {
                if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                    for (QAction *a : menu->actions())
                        if (a->text() == QLatin1String("&Paste")) a->trigger();
                    menu->close();
                }
            });
            const QPoint at(10, 10);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                    F->Konsole->viewport()->mapToGlobal(at));
            QApplication::sendEvent(F->Konsole->viewport(), &event);
        } else if (how == QLatin1String("ctrl-shift-v")) {
            QTest::keyClick(F->Konsole, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            QTest::mouseClick(F->Konsole->viewport(), Qt::MiddleButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(F->Konsole->Text().contains(QLatin1String("PASTED 42")), 10000);
        QVERIFY(F->Konsole->Text().contains(QLatin1String("10 PRINT \"PASTED\";7*6")));

        F->Konsole->Paste(QString(2000, QLatin1Char('A')));
        QTRY_VERIFY(F->Konsole->Text().contains(QLatin1String("AAAA")));
        QTest::keyClick(F->Konsole, Qt::Key_Escape);
        QVERIFY(!F->Konsole->Pasting());
        QTest::qWait(100);
        QVERIFY(F->Konsole->Text().count(QLatin1Char('A')) < 2000);
    }

    // Clicking an old line selects, typing still goes to the end: Enter hands
    // over the line just typed.
    void clickingLeavesInputAtTheEnd() {
        Started();
        F->MOS6502().WriteWord(0xFFE4, 0x0300);
        F->Console().SetMode(kmCommand);
        F->Konsole->SetText(QStringLiteral("OLD OUTPUT\nMORE\n> "));
        const QTextBlock first = F->Konsole->document()->firstBlock();
        QTextCursor at(first);
        const QRect line = F->Konsole->cursorRect(at);
        QTest::mouseClick(F->Konsole->viewport(), Qt::LeftButton, {}, line.center());
        QTest::keyClicks(F->Konsole, QStringLiteral("HELP"));
        QTest::keyClick(F->Konsole, Qt::Key_Return);
        QCOMPARE(F->MOS6502().Binding()->ReadString(0x0300), QByteArray("> HELP"));
        QCOMPARE(F->Konsole->Model().Lines().first(), QStringLiteral("OLD OUTPUT"));
    }

    // The status bar says what is going on now.
    void statusFollowsTheGame() {
        Started();
        Put(0x0200, QByteArray::fromHex("E84C0002"));
        F->MOS6502().SetRegPC(0x0200);
        F->PlayBtn->trigger();
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("CPU Running."));
        F->StopBtn->trigger();
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("CPU Stopped."));
        F->Session().SaveGame(QStringLiteral("States/s.sav"));
        F->MOS6502().SetRegA(0x55);
        F->StartNewGame(gtAdvanced);
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("Ready."));
        QVERIFY2(!F->StatusPanels[2]->text().contains(QLatin1String("A: $55")),
                 qPrintable(F->StatusPanels[2]->text())); // the new game's registers
    }

    // A program that uses a device that is off is told about in the status bar.
    void devicesThatAreOffAreNamed_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("device");
        QTest::newRow("segmented display")
            << QByteArray::fromHex("A9078DDAFF00") << "Devices > Segmented Display";
        QTest::newRow("storage device")
            << QByteArray::fromHex("ADDCAF00") << "Devices > CFFA1 Storage";
    }
    void devicesThatAreOffAreNamed() {
        QFETCH(QByteArray, code);
        QFETCH(QString, device);
        Started();
        F->MOS6502().SetVectorIRQ(0xFFF0);
        Put(0x0200, code);
        F->MOS6502().SetRegPC(0x0200);
        F->PlayBtn->trigger();
        QTRY_VERIFY(!F->MOS6502().Running());
        QVERIFY2(F->statusBar()->currentMessage().contains(device),
                 qPrintable(F->statusBar()->currentMessage()));
    }

    // The Open dialog shows every kind of game file at first.
    void openDialogShowsAllGameFiles() {
        Started();
        QStringList filters;
        QString selected;
        OnNextModal([&](QWidget *w) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                filters = dialog->nameFilters();
                selected = dialog->selectedNameFilter();
            }
            w->close();
        });
        F->OpenBtn->trigger();
        QVERIFY(!filters.isEmpty());
        QCOMPARE(selected, filters.first());
        for (const char *pattern : {"*.sav", "*.kmc", "*.smc"})
            QVERIFY2(selected.contains(QLatin1String(pattern)), qPrintable(selected));
    }
};

QTEST_MAIN(TstGameFlow)
#include "tst_gameflow.moc"
