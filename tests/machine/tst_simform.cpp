// The main window driven for real on the offscreen platform.
#include "ErrorBox.h"
#include "FileBytes.h"
#include "HexView.h"
#include "Konsole.h"
#include "MonitorForm.h"
#include "NewGameForm.h"
#include "PropertyGrid.h"
#include "RecentFiles.h"
#include "Resources.h"
#include "SCRunnerForm.h"
#include "SegDisplayDevice.h"
#include "SegmentDisplay.h"
#include "Settings.h"
#include "SimForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

// Drives a real TSimForm through its actions, menus and dialogs, then checks its status panels,
// console and the memory of the core. All tests share three things: the temporary directory that
// initTestCase makes current, the error messages collected in FErrors, and the window F. Each test
// builds F through Create or Started, or makes its own. Whenever a test or cleanup frees the
// window, it resets F before FreeM6502, so each test starts from a fresh core.
class TestSimForm : public QObject {
    Q_OBJECT

private:
    // Made current in initTestCase, so every relative path below (States/, Cards/, Scenarios/, the
    // .ini) resolves inside it; it lasts for the whole run, so fixtures made by one test stay for
    // later ones.
    QTemporaryDir FDir;
    // Filled by the error handler installed in initTestCase and cleared in init, so a count such
    // as FErrors.size() == 1 refers to the current test alone.
    QStringList FErrors;
    // The window under test; null between tests, because cleanup resets it.
    std::unique_ptr<TSimForm> F;

    // QVERIFY in a void helper returns from the helper only: a window that never gets exposed
    // records a failure, but the caller's next lines still run.
    void Create(const QStringList &args = {}) {
        F = std::make_unique<TSimForm>(args);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F.get()));
    }
    // The first activation of a shown window starts a game, and the console is enabled only once
    // that has happened, so the check polls instead of looking once.
    void Started() {
        Create();
        QTRY_VERIFY(F->Konsole->isEnabled()); // the first activation started a game
    }
    // Writes the bytes from `at` upwards and points PC at the first; each value is cut to its low
    // byte, so Put(0x0200, {0xE8, 0x4C, 0x00, 0x02}) fills $0200..$0203 and leaves PC at $0200.
    void Put(uint16_t at, std::initializer_list<int> code) {
        int a = at;
        for (int v : code)
            F->MOS6502().Memory()[a++] = uint8_t(v);
        F->MOS6502().SetRegPC(at);
    }
    // Indexed by 6502 address, e.g. Mem()[0x2000] is the byte at $2000.
    uint8_t *Mem() { return F->MOS6502().Memory(); }
    // The files of the Open Recent menu, top first.
    QStringList RecentItems() const {
        // Entries with no file in their data are not files and are skipped: the "No Recent Files"
        // placeholder, for one.
        QStringList files;
        for (QAction *a : F->RecentMenu->actions())
            if (!a->data().toString().isEmpty()) files << a->data().toString();
        return files;
    }
    // Tests call trigger() on the result at once, so the file must be in the menu when this is
    // called.
    QAction *RecentItem(const QString &File) const {
        for (QAction *a : F->RecentMenu->actions())
            if (a->data().toString() == File) return a;
        return nullptr;
    }
    // A file of each kind the window opens, made once by a window: a save
    // state (PC $1234, A $56; also under an upper-case ending and under a
    // name of no kind), a card and a program with a NOP at $2400 (the
    // program also as OPEN.PRG), a raw binary, and a scenario card whose
    // program prints "HI".
    void MakeOpenFixtures() {
        // The scenario card is made last, so if it exists then every other fixture does too; each
        // data row after the first reuses them.
        if (QFile::exists(QStringLiteral("Scenarios/hello.smc"))) return;
        // A started game is needed both to save a state and to run a scenario program.
        Started();
        F->Konsole->Write(QStringLiteral("FROM FILE"));
        F->MOS6502().SetRegPC(0x1234);
        F->MOS6502().SetRegA(0x56);
        // The save state is written once; the copies on the next lines hold the same bytes, so the
        // upper-case ending and the odd ending are the only differences.
        F->Session().SaveGame(QStringLiteral("States/fromfile.sav"));
        for (const char *copy : {"States/FROMFILE.SAV", "States/fromfile.game"})
            QVERIFY(QFile::copy(QStringLiteral("States/fromfile.sav"), QLatin1String(copy)));
        // The same bytes under both names, so the two program rows differ only in the letter case
        // of the ending.
        QVERIFY(WriteFile(QStringLiteral("open.prg"), QByteArray("\x00\x24\xEA\x00", 4)));
        QVERIFY(WriteFile(QStringLiteral("OPEN.PRG"), QByteArray("\x00\x24\xEA\x00", 4)));
        // A raw binary carries no address of its own; the binary row expects it at $2000, while
        // the card below gets it at $2400.
        QVERIFY(WriteFile(QStringLiteral("open.bin"), QByteArray("\xEA\x00", 2)));
        // open.kmc becomes the current card, and open.bin is written into it at $2400, which the
        // card row of commandLineFileOpensByKind then expects.
        F->Machine().SwitchCard(QStringLiteral("Cards/open.kmc"), QStringLiteral("Cards/open.kmc"));
        F->Machine().WriteProgramToCard(QStringLiteral("open.bin"), 0x2400);
        // The card is switched off after writing, as the other tests do after WriteProgramToCard.
        F->Memcard().SetActive(false);
        // LDA #$D0; JSR $FFC3; argument word $FFC0 := msg; JSR $FFD4; JSR $FFF0; msg: "HI"
        QVERIFY(WriteFile(QStringLiteral("hello.bin"),
                          QByteArray("\xA9\xD0\x20\xC3\xFF\xA9\x15\x8D\xC0\xFF\xA9\xF0\x8D\xC1"
                                     "\xFF\x20\xD4\xFF\x20\xF0\xFFHI\x00",
                                     24)));
        {
            TSCRunnerForm runner(F->Session().Runner());
            F->Session().RunScenario(QStringLiteral("hello.bin"), true);
            // Polls until the runner is no longer active, i.e. until the scenario program has
            // ended.
            QTRY_VERIFY(!runner.Active());
        }
        QVERIFY(QFile::exists(QStringLiteral("Scenarios/hello.smc")));
        // The window and core are freed so the calling test builds its own, just as the tests that
        // follow a fixture run do.
        F.reset();
        FreeM6502();
    }
    // Acts on a modal dialog once it is on screen (at most 5 s later).
    static void WhenShown(QDialog &dialog, std::function<void()> act) {
        // Parented to the dialog, so the timer goes when the dialog goes even if it never fires.
        auto *poll = new QTimer(&dialog);
        // Kept on the heap because the lambda captures by value; every tick must share one
        // counter, so it gets a pointer.
        auto *waited = new int(0);
        // Using the dialog as the context object disconnects the lambda once the dialog is
        // destroyed.
        QObject::connect(poll, &QTimer::timeout, &dialog, [poll, waited, &dialog, act] {
            // Gives up after 500 ticks; act runs only when the dialog is visible, so a dialog that
            // never appears is left untouched.
            if (dialog.isVisible() || ++*waited > 500) {
                poll->stop();
                // deleteLater, because this code runs inside the timer's own timeout signal.
                poll->deleteLater();
                delete waited;
                if (dialog.isVisible()) act();
            }
        });
        // Called before the action that opens the modal dialog; the dialog's exec() then runs a
        // local event loop, which keeps delivering these ticks.
        poll->start(10);
    }

private slots:
    // Runs once before all tests.
    void initTestCase() {
        QVERIFY(FDir.isValid());
        // The window keeps its Cards, States and Scenarios folders, its settings and the workspace
        // name relative to the current directory.
        QVERIFY(QDir::setCurrent(FDir.path()));
        QVERIFY(QDir().mkpath(QStringLiteral("Cards")));
        QVERIFY(QDir().mkpath(QStringLiteral("States")));
        QVERIFY(QDir().mkpath(QStringLiteral("Scenarios")));
        // Messages go into FErrors instead of a box, so the tests can count them and check their
        // text.
        SetErrorHandler([this](const QString &m) { FErrors << m; });
    }
    // Also frees a core left behind by a test that built its own window without Create.
    void init() {
        FreeM6502();
        FErrors.clear();
    }
    // Resetting F first destroys the window before its core is freed.
    void cleanup() {
        F.reset();
        FreeM6502();
    }

    // Create without waiting for activation, so what is checked is the state before any game has
    // started.
    void startState() {
        Create();
        QCOMPARE(F->windowTitle(), QStringLiteral("Vantrel"));
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("Ready."));
        // The card is named; the file is made when a program first uses it,
        // which needs the storage device.
        QCOMPARE(F->StatusPanels[1]->text(), QStringLiteral("Cards/CFFA1.kmc"));
        // The tooltip explains why the card file does not exist yet.
        QVERIFY(F->StatusPanels[1]->toolTip().contains(QLatin1String("first uses it")));
        // An interval of 1000 goes with Very Slow, the speed checked on the next line.
        QCOMPARE(F->Clock().Interval(), quint16(1000));
        QVERIFY(F->SpeedGroup->checkedAction() == F->VerySlowMenu); // the speed in force
        QVERIFY(!F->StopBtn->isEnabled());
        QVERIFY(!F->BasicMenu->isEnabled());
        QVERIFY(F->UpdateCycleMenu->isChecked() && F->UpdateRegMenu->isChecked());
        QCOMPARE(F->BrkMenu->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
        QCOMPARE(F->Splitter->sizes().first(), 497);
        QCOMPARE(F->StatusPanels[0]->minimumWidth(), 200);
        QCOMPARE(F->StatusPanels[1]->minimumWidth(), 200);
        QCOMPARE(F->StatusPanels[2]->minimumWidth(), 50);
        const QList<QPair<QAction *, QString>> captions = {
            {F->FileMenu->menuAction(), "&File"},
            {F->NewMenu, "&New Game..."},
            {F->OpenMenu, "&Open Saved Game..."},
            {F->SaveMenu, "&Save Game..."},
            {F->EditorMenu, "Code &Editor"},
            {F->PrefsMenu, "&Preferences"},
            {F->ExitMenu, "E&xit"},
            {F->GameMenu->menuAction(), "&Game"},
            {F->SpeedMenu->menuAction(), "&Speed"},
            {F->VerySlowMenu, "&Very Slow"},
            {F->SlowMenu, "&Slow"},
            {F->NormalMenu, "&Normal"},
            {F->FastMenu, "&Fast"},
            {F->UltraMenu, "&Ultra Fast"},
            {F->RealtimeMenu, "&Real-time"},
            {F->ResetMenu, "&Reset CPU"},
            {F->BrkMenu, "&Brk / IRQ"},
            {F->NMIMenu, "&NMI"},
            {F->LoadBasMenu, "Trinket Enhanced &BASIC"},
            {F->LoadKrnlMenu, "Simple &Kernel"},
            {F->UpdateCycleMenu, "Update &Viewer on Cycle"},
            {F->UpdateRegMenu, "Update &Registers on Cycle"},
            {F->BasicMenu->menuAction(), "&BASIC Memory"},
            {F->BasBufMenu, "BASIC &Input Buffer"},
            {F->MemStartMenu, "Start of &Memory"},
            {F->ZPMenu, "&Zero Page"},
            {F->IOMenu, "Memory Mapped &I/O"},
            {F->ScDataMenu, "Scenario Program"},
            {F->CFFA1DevMenu, "&CFFA1 Storage"},
            {F->SegDevMenu, "&Segmented Display"},
            {F->Help6502Menu, "&6502 Assembly"},
            {F->HelpBASICMenu, "Trinket Enhanced &BASIC"},
            {F->AboutMenu, "&About"},
        };
        for (const auto &[action, caption] : captions)
            QCOMPARE(action->text(), caption);
    }

    // After the first activation: an empty console in raw mode, the real-time clock, and a
    // workspace label naming the current directory.
    void firstActivationStartsAGame() {
        Started();
        QVERIFY(F->PlayBtn->isEnabled());
        QVERIFY(F->MemoryMenu->isEnabled() && F->DevicesMenu->isEnabled());
        QVERIFY(F->Konsole->Text().isEmpty());
        QCOMPARE(F->Konsole->GetKonsoleMode(), kmRaw);
        QCOMPARE(F->Clock().Speed(), spRealtime);
        QCOMPARE(F->WorkspacePanel->text(),
                 QStringLiteral("Workspace: ") + QDir(FDir.path()).dirName());
        // The first window is freed so a second one can read a different start speed at its own
        // first activation.
        F.reset();
        FreeM6502();

        // The speed chosen last, when the application knows it.
        F = std::make_unique<TSimForm>();
        F->Session().StartSpeed = spFast;
        F->show();
        QTRY_VERIFY(F->Konsole->isEnabled());
        QCOMPARE(F->Clock().Speed(), spFast);
        QVERIFY(F->FastMenu->isChecked());
    }

    // Registers are written directly and ShowRegisters formats them: PC as four hex digits and A,
    // X, Y as two, each after a "$", e.g. PC 0x70E7 gives "$70E7" and Y 7 gives "$07".
    void registerLine() {
        Create();
        TCPURegisters *r = F->MOS6502().Registers();
        r->PC = 0x70E7;
        r->A = 0;
        r->X = 0;
        r->Y = 7;
        F->ShowRegisters();
        QCOMPARE(F->StatusPanels[2]->text(),
                 QStringLiteral("Program Counter: $70E7 | A: $00 | X: $00 | Y: $07"));
    }

    // Ultra is a timed speed: Play swaps which of Play and Stop is enabled, and the clock steps
    // the loop.
    void playAndStopAtATimedSpeed() {
        Started();
        Put(0x0200, {0xE8, 0x4C, 0x00, 0x02}); // INX; JMP $0200
        F->UltraMenu->trigger();
        QCOMPARE(F->Clock().Speed(), spUltra);
        F->PlayBtn->trigger();
        QVERIFY(F->StopBtn->isEnabled() && !F->PlayBtn->isEnabled());
        // X of at least 2 means the INX at $0200 has run twice, so the clock is stepping.
        QTRY_VERIFY(F->MOS6502().RegX() >= 2);
        QVERIFY(F->StatusPanels[2]->text().startsWith(QStringLiteral("Program Counter: $02")));
        F->StopBtn->trigger();
        QVERIFY(!F->StopBtn->isEnabled() && F->PlayBtn->isEnabled());
        // X is still the same 150 ms after Stop, which shows the clock no longer steps.
        const quint8 x = F->MOS6502().RegX();
        QTest::qWait(150);
        QCOMPARE(F->MOS6502().RegX(), x);
    }

    // Real time runs in frames: Play returns at once, the window stays live,
    // Stop ends the run.
    void realTimeRunsUntilStop() {
        Started();
        Put(0x0200, {0xE8, 0x4C, 0x00, 0x02});
        F->RealtimeMenu->trigger();
        QVERIFY(!F->MemOptMenu->isEnabled());
        F->PlayBtn->trigger();
        QVERIFY(F->StopBtn->isEnabled() && !F->PlayBtn->isEnabled());
        // A cycle count of more than 20000 while the test only polls shows that real time runs in
        // frames on the event loop, without blocking Play.
        QTRY_VERIFY(F->MOS6502().Binding()->CycleCount(csGame) > 20000);
        F->StopBtn->trigger();
        QVERIFY(!F->MOS6502().Running());
        QVERIFY(F->PlayBtn->isEnabled() && !F->StopBtn->isEnabled());
        const uint64_t cycles = F->MOS6502().Binding()->CycleCount(csGame);
        QTest::qWait(50);
        // No cycles are added in the 50 ms after Stop.
        QCOMPARE(F->MOS6502().Binding()->CycleCount(csGame), cycles);
    }

    // From real time to a timed speed and back while running: the core goes
    // on at each speed, and the menus follow.
    void speedChangesWhileRunning() {
        // Starts in real time, switches to Ultra and back without stopping the core.
        Started();
        Put(0x0200, {0xE8, 0x4C, 0x00, 0x02});
        F->RealtimeMenu->trigger();
        F->PlayBtn->trigger();
        QTRY_VERIFY(F->MOS6502().Binding()->CycleCount(csGame) > 10000);
        F->UltraMenu->trigger();
        QVERIFY(F->UltraMenu->isChecked() && F->MemOptMenu->isEnabled());
        QVERIFY(F->MOS6502().Running());
        uint64_t before = F->MOS6502().Binding()->CycleCount(csGame);
        QTest::qWait(300); // one step per 50 ms
        uint64_t steps = F->MOS6502().Binding()->CycleCount(csGame) - before;
        // At one step per 50 ms, 300 ms gives about six steps; the bound of 100 tells the timed
        // speed apart from real-time frames, which add thousands.
        QVERIFY2(steps > 0 && steps < 100, qPrintable(QString::number(steps)));
        F->RealtimeMenu->trigger();
        before = F->MOS6502().Binding()->CycleCount(csGame);
        QTRY_VERIFY(F->MOS6502().Binding()->CycleCount(csGame) - before > 10000);
        QVERIFY(F->StopBtn->isEnabled());
        F->StopBtn->trigger();
    }

    void haltStopsTheRealTimeRun() {
        Started();
        // X counts up to $FF, then BRK; the core is expected to stop on it.
        Put(0x0200, {0xE8, 0xE0, 0xFF, 0xD0, 0xFB, 0x00}); // INX; CPX #$FF; BNE; BRK
        // The IRQ vector is set before Play because BRK goes through it.
        F->MOS6502().SetVectorIRQ(0xFFF0);
        F->RealtimeMenu->trigger();
        F->PlayBtn->trigger();
        QTRY_VERIFY(!F->MOS6502().Running());
        // X of $FF shows the loop finished before the core stopped.
        QCOMPARE(F->MOS6502().RegX(), quint8(0xFF));
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("CPU Stopped."));
        QVERIFY(F->PlayBtn->isEnabled() && !F->StopBtn->isEnabled());
        QVERIFY(F->StatusPanels[2]->text().startsWith(QStringLiteral("Program Counter: $")));
    }

    // A core started by something other than Play (a scenario, the monitor)
    // has the buttons follow at once, and the clock runs it.
    void buttonsFollowACoreStartedElsewhere() {
        // The core is started with SetRunning, not Play.
        Started();
        Put(0x0200, {0xE8, 0x4C, 0x00, 0x02});
        F->RealtimeMenu->trigger();
        QVERIFY(F->PlayBtn->isEnabled() && !F->StopBtn->isEnabled());
        F->MOS6502().SetRunning(true);
        // Checked at once, not polled: the buttons change as soon as the running flag changes.
        QVERIFY(F->StopBtn->isEnabled() && !F->PlayBtn->isEnabled());
        // Polled, because it is the real-time clock that steps the core.
        QTRY_VERIFY(F->MOS6502().RegX() > 10);
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("CPU Running."));
        F->MOS6502().SetRunning(false); // as a breakpoint stops it
        QVERIFY(F->PlayBtn->isEnabled() && !F->StopBtn->isEnabled());
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("CPU Stopped."));
    }

    // A program is written to KERNEL.kmc at $2000; Load Kernel then switches to that card and sets
    // PC, the IRQ vector and memory.
    void kernelLoadBootsTheKernelCard() {
        Started();
        // An absolute path in the temporary directory.
        QFile program(FDir.filePath(QStringLiteral("kernel.bin")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write(QByteArray("\xEA\x00", 2));
        program.close();
        F->Machine().SwitchCard(QStringLiteral("KERNEL.kmc"), QStringLiteral("KERNEL.kmc"));
        F->Machine().WriteProgramToCard(program.fileName(), 0x2000);
        F->Memcard().SetActive(false);
        F->LoadKrnlMenu->trigger();
        QCOMPARE(F->StatusPanels[1]->text(), QStringLiteral("KERNEL.kmc"));
        QCOMPARE(F->StatusPanels[0]->text(),
                 QStringLiteral("The kernel loaded at $2000: press Play."));
        QCOMPARE(F->MOS6502().VectorIRQ(), quint16(0xFFF0));
        QCOMPARE(F->MOS6502().RegPC(), quint16(0x2000));
        // The first byte of the written program is 0xEA.
        QCOMPARE(Mem()[0x2000], uint8_t(0xEA));
    }

    // Memory > Load Program > Enhanced BASIC in an advanced sandbox; a new
    // game after it keeps the machine while the console stayed empty.
    void basicLoadAndASilentGameKept() {
        // The BASIC image from the resources must appear byte for byte at $5000, with the reset
        // vector and PC there and the core stopped until Play.
        Started();
        QVERIFY(!F->BasicMenu->isEnabled());
        F->LoadBasMenu->trigger();
        const QByteArray image = Resource(QStringLiteral("BASIC"));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(Mem()) + 0x5000, image.size()), image);
        QCOMPARE(F->MOS6502().VectorRST(), quint16(0x5000));
        QCOMPARE(F->MOS6502().RegPC(), quint16(0x5000));
        QVERIFY(F->BasicMenu->isEnabled());
        QVERIFY(!F->MOS6502().Running());

        TNewGameForm dialog;
        F->SetNewGameForm(&dialog);
        WhenShown(dialog, [&] { dialog.AdvSandboxBtn->click(); });
        F->NewBtn->trigger();
        // The image is still at $5000 after the new game.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(Mem()) + 0x5000, image.size()), image);
        F->SetNewGameForm(nullptr);
    }

    // The .ini is written before Create, because the window reads the console line limit when it
    // is built.
    void consoleKeepsTheLinesOfThePreferences() {
        QFile ini(QStringLiteral("Vantrel.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Preferences]\nConsoleLines=150\n");
        ini.close();
        Create();
        // The result is stored before the file is removed: a failing QVERIFY returns at once and
        // would otherwise leave the .ini for later tests.
        const bool kept = F->Konsole->Model().MaxLines() == 150;
        QFile::remove(QStringLiteral("Vantrel.ini"));
        QVERIFY(kept);
        // 400 lines are written to a limit of 150: only the newest 150 remain, the last being
        // "399".
        for (int i = 0; i < 400; ++i)
            F->Konsole->Model().WriteLn(QString::number(i));
        QCOMPARE(F->Konsole->Model().Lines().size(), 150);
        QCOMPARE(F->Konsole->Model().Lines().last(), QStringLiteral("399"));
    }
    // The About box is modal, so it is examined from a timer and not after trigger().
    void aboutBox() {
        Create();
        QString note;
        // This zero timer fires inside the event loop of the modal box that trigger() opens; it
        // records the label and then closes the box.
        QTimer::singleShot(0, F.get(), [&] {
            if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                for (QLabel *l : box->findChildren<QLabel *>())
                    if (l->text() == QStringLiteral("Pre-release BETA Build.")) note = l->text();
                box->reject();
            }
        });
        // If no box appears, or it does not close, this closes any modal widget after 2 s so the
        // test cannot hang.
        QTimer::singleShot(2000, F.get(), [] { // watchdog
            if (QWidget *w = QApplication::activeModalWidget()) w->close();
        });
        F->AboutMenu->trigger();
        QCOMPARE(note, QStringLiteral("Pre-release BETA Build."));
    }

    // In raw mode a key lands at $FFE1 and is flagged as waiting; Return is stored as '\n'.
    void keysAndCommandLinesReachTheMachine() {
        Started();
        F->Konsole->setFocus();
        QTest::keyClick(F->Konsole, Qt::Key_A);
        QCOMPARE(Mem()[0xFFE1], uint8_t('a'));
        QVERIFY(F->Machine().KeyWaiting());
        QTest::keyClick(F->Konsole, Qt::Key_Return);
        QCOMPARE(Mem()[0xFFE1], uint8_t('\n'));

        // The word at $FFE4 gives where a command line goes; in command mode the typed line, after
        // Return, is copied to $0300 as the five expected bytes: the text, a space and a zero.
        F->MOS6502().WriteWord(0xFFE4, 0x0300);
        F->Console().SetMode(kmCommand);
        QTest::keyClicks(F->Konsole, QStringLiteral("RUN"));
        QTest::keyClick(F->Konsole, Qt::Key_Return);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(Mem()) + 0x0300, 5), QByteArray("RUN \0", 5));
    }

    // Six Step calls run the six instructions before BRK: 'H' written to $FFD0 shows as "H", 200
    // written to $FFD1 shows as "200", and 0 written to $FFE2 leaves the console in command mode.
    void consoleOutputAndModesFromAProgram() {
        Started();
        // LDA #'H'; STA $FFD0; LDA #200; STA $FFD1; LDA #0; STA $FFE2; BRK
        Put(0x0200, {0xA9, 'H', 0x8D, 0xD0, 0xFF, 0xA9, 200, 0x8D, 0xD1, 0xFF, 0xA9, 0x00, 0x8D,
                     0xE2, 0xFF, 0x00});
        F->MOS6502().SetRunning(true);
        for (int i = 0; i < 6; ++i)
            F->MOS6502().Step();
        QCOMPARE(F->Konsole->Text(), QStringLiteral("H200"));
        QCOMPARE(F->Konsole->GetKonsoleMode(), kmCommand);
    }

    // Once on, the device's menu item is checked and disabled.
    void segmentedDisplay() {
        Started();
        F->SegDevMenu->trigger();
        QVERIFY(F->SegDisplay() && F->SegDisplay()->isVisible());
        QVERIFY(F->SegDevMenu->isChecked() && !F->SegDevMenu->isEnabled());
        Put(0x0200, {0xA9, 0x07, 0x8D, 0xDB, 0xFF}); // LDA #7; STA $FFDB
        F->MOS6502().SetRunning(true);
        // Two steps: the LDA, then the STA that sets the digit.
        F->MOS6502().Step();
        F->MOS6502().Step();
        QCOMPARE(F->SegDisplay()->Segment2->Digit(), 7);

        // The next game starts without it: no window with the old digits.
        F->StartNewGame(gtAdvanced);
        QVERIFY(!F->SegDisplay()->isVisible());
        QVERIFY(!F->SegDevMenu->isChecked() && F->SegDevMenu->isEnabled());
        Put(0x0200, {0xA9, 0x05, 0x8D, 0xDB, 0xFF}); // LDA #5; STA $FFDB: the display is off
        F->MOS6502().SetRunning(true);
        F->MOS6502().Step();
        F->MOS6502().Step();
        // Turned back on, it shows 8 and not the 5 written while it was off.
        F->SegDevMenu->trigger();
        QVERIFY(F->SegDisplay()->isVisible());
        QCOMPARE(F->SegDisplay()->Segment2->Digit(), 8);
    }

    // The CPU monitor shows only when asked (Game > CPU Monitor), never by
    // itself at Play, and a new game shows the new machine's registers.
    void monitorWhenAsked() {
        Started();
        TMonitorForm monitor;
        monitor.SetInspected(&F->MOS6502());
        F->SetMonitor(&monitor);
        // Reads column 1 of the named row, or an empty string if there is no such row.
        const auto shown = [&monitor](const char *Row) {
            QTreeWidgetItem *row = monitor.CPUMonitor()->FindRow(QLatin1String(Row));
            return row ? row->text(1) : QString();
        };
        Put(0x0200, {0xA9, 0x42, 0x4C, 0x02, 0x02}); // LDA #$42; JMP *
        F->PlayBtn->trigger();
        QTRY_COMPARE(F->MOS6502().RegA(), quint8(0x42));
        // Play alone does not show the monitor.
        QVERIFY(!monitor.isVisible());
        F->StopBtn->trigger();
        F->MonitorMenu->trigger();
        QVERIFY(monitor.isVisible());
        QCOMPARE(shown("RegA"), QStringLiteral("$42"));
        // PC is $0202 because JMP * jumps back to its own address.
        QCOMPARE(shown("RegPC"), QStringLiteral("$0202"));

        // After a new game the rows show the new machine: A is $00, and PC is formatted as four
        // upper-case hex digits of the new PC.
        F->StartNewGame(gtAdvanced);
        QCOMPARE(shown("RegA"), QStringLiteral("$00"));
        QCOMPARE(shown("RegPC"),
                 QStringLiteral("$%1").arg(F->MOS6502().RegPC(), 4, 16, QChar('0')).toUpper());
        F->SetMonitor(nullptr);
    }

    // Turning the storage device on checks and disables its item, puts $CF at $AFDC and activates
    // the memory card.
    void cffa1Menu() {
        Started();
        F->CFFA1DevMenu->trigger();
        QVERIFY(F->CFFA1DevMenu->isChecked() && !F->CFFA1DevMenu->isEnabled());
        QCOMPARE(Mem()[0xAFDC], uint8_t(0xCF));
        QVERIFY(F->Memcard().Active());
    }

    void memoryViews_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("address");
        QTest::newRow("zero page") << "ZPMenu" << 0x0000;
        QTest::newRow("stack") << "StackMenu" << 0x0100;
        QTest::newRow("C stack") << "CStackMenu" << 0x4F00;
        QTest::newRow("program") << "ProgMenu" << 0x5000;
        QTest::newRow("I/O, as far as it scrolls") << "IOMenu" << 0xFF00;
    }
    void memoryViews() {
        QFETCH(QString, item);
        QFETCH(int, address);
        Started();
        // The program row expects $5000, the reset vector set here.
        F->MOS6502().SetVectorRST(0x5000);
        const QMap<QString, QAction *> items = {{"ZPMenu", F->ZPMenu},
                                                {"StackMenu", F->StackMenu},
                                                {"CStackMenu", F->CStackMenu},
                                                {"ProgMenu", F->ProgMenu},
                                                {"IOMenu", F->IOMenu}};
        // Asking for $FFFF leaves the viewer at the highest start it can reach; each expected
        // address is capped at that value, e.g. if that were $FF80, the I/O row would expect $FF80
        // instead of $FF00.
        F->ShowAddress(0xFFFF); // the furthest the viewer can scroll
        const int last = F->ViewAddress();
        items[item]->trigger();
        QCOMPARE(int(F->ViewAddress()), qMin(address, last));
        // These items only move the viewer and do not stay checked.
        QVERIFY(!items[item]->isChecked());
    }

    // The BASIC Memory views show where a program's parts lie: after a run,
    // each view's row holds the line, the variable, the array and the string.
    void basicMemoryViewsFollowTheProgram() {
        // A sandbox game with the clock unpaced, so RunHeadless can run the typed program and RUN
        // in one call of up to 20'000'000.
        Started();
        F->StartNewGame(gtSandbox);
        F->Clock().SetPaced(false);
        F->Konsole->Model().TypeAhead("10 DIM B(3):A=7:C$=\"HI\"+\"!\"\rRUN\r");
        F->Clock().SetRunning(true);
        F->Clock().RunHeadless(20'000'000);
        // "RUN" followed by "Ready" shows that the program ran to its end.
        QVERIFY2(F->Konsole->Text().contains(QLatin1String("\nRUN\nReady\n")),
                 qPrintable(F->Konsole->Text()));
        // Triggers a view and reports whether the 32 bytes starting at the viewer's address
        // contain the given bytes.
        const auto shows = [this](QAction *Item, const QByteArray &Bytes) {
            Item->trigger();
            const uint16_t at = F->ViewAddress();
            const QByteArray row(reinterpret_cast<const char *>(Mem()) + at, 32);
            return row.contains(Bytes);
        };
        QVERIFY(shows(F->MemStartMenu, QByteArray("\x0A\x00", 2))); // line 10
        QVERIFY(shows(F->VarsStartMenu, QByteArray("A")));
        QVERIFY(shows(F->AryStartMenu, QByteArray("B")));
        QVERIFY(shows(F->StrStartMenu, QByteArray("HI!")));
    }

    // Speed, the register option, console text, memory and PC are saved, then all changed;
    // LoadState must bring each back, with the core stopped.
    void saveAndLoadRestoreTheGame() {
        Started();
        F->FastMenu->trigger();
        F->UpdateRegMenu->setChecked(false);
        F->Konsole->Write(QStringLiteral("HELLO"));
        Mem()[0x1234] = 0x56;
        F->MOS6502().SetRegPC(0x2345);
        const QString file = FDir.filePath(QStringLiteral("States/game.sav"));
        F->Session().SaveGame(file);
        // Saving reports itself in the first status panel.
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("State saved."));

        F->SlowMenu->trigger();
        F->UpdateRegMenu->setChecked(true);
        F->Konsole->ClearScreen();
        Mem()[0x1234] = 0;
        F->Machine().LoadState(file);
        QVERIFY(F->FastMenu->isChecked());
        QCOMPARE(F->Clock().Speed(), spFast);
        QVERIFY(!F->UpdateRegMenu->isChecked());
        QCOMPARE(F->Konsole->Text(), QStringLiteral("HELLO"));
        QCOMPARE(Mem()[0x1234], uint8_t(0x56));
        QCOMPARE(F->MOS6502().RegPC(), quint16(0x2345));
        QVERIFY(!F->MOS6502().Running());
    }

    // A card file is made when a program first uses it: "(new)" only while
    // the storage device is on to make it.
    void cardShownAsNewWhileTheDeviceCanMakeIt() {
        // The state is saved with the storage device on; the card file is then removed before
        // loading it again.
        Started();
        QCOMPARE(F->StatusPanels[1]->text(), QStringLiteral("Cards/CFFA1.kmc"));
        F->CFFA1DevMenu->trigger();
        F->Session().SaveGame(QStringLiteral("States/device.sav"));
        QFile::remove(QStringLiteral("Cards/CFFA1.kmc"));
        F->Machine().LoadState(QStringLiteral("States/device.sav"));
        // With the device on, the card can be made, so it shows as "(new)".
        QCOMPARE(F->StatusPanels[1]->text(), QStringLiteral("Cards/CFFA1.kmc (new)"));
        // Exactly one error: the card named by the state is missing.
        QCOMPARE(FErrors.size(), 1); // the state's card is missing: said, not made
    }

    // A state saved with text, PC $2345 and real time must be restored by a new window started
    // with "-s file".
    void commandLineState() {
        Started();
        F->Konsole->Write(QStringLiteral("SAVED"));
        F->MOS6502().SetRegPC(0x2345);
        F->RealtimeMenu->trigger();
        const QString file = FDir.filePath(QStringLiteral("States/cl.sav"));
        F->Session().SaveGame(file);
        F.reset();
        FreeM6502();
        // The core is stopped and the registers come from the state, so the status line shows PC
        // $2345 at once.
        Create({QStringLiteral("-s"), file});
        QCOMPARE(F->Konsole->Text(), QStringLiteral("SAVED"));
        QVERIFY2(F->StatusPanels[2]->text().startsWith(QLatin1String("Program Counter: $2345")),
                 qPrintable(F->StatusPanels[2]->text()));
        QCOMPARE(F->StatusPanels[1]->text(), QStringLiteral("Cards/CFFA1.kmc")); // not new: unused
        QVERIFY(F->RealtimeMenu->isChecked());
        QVERIFY(!F->MOS6502().Running());
        QVERIFY(FErrors.isEmpty());
    }

    // A card holding a loop at $2000 is made, then a new window is started with --card and --run.
    void commandLineCardBootsAndPlays() {
        Started();
        // A card with a bootable program: INX; JMP $2000.
        F->Memcard().SetActive(false);
        // The next WriteProgramToCard writes into Cards/boot.kmc.
        F->Memcard().SetFilename(QStringLiteral("Cards/boot.kmc"));
        QFile program(FDir.filePath(QStringLiteral("loop.bin")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write(QByteArray("\xE8\x4C\x00\x20", 4));
        program.close();
        F->Machine().WriteProgramToCard(program.fileName(), 0x2000);
        F->Memcard().SetActive(false);
        F.reset();
        FreeM6502();
        // The card's program becomes the reset vector, and --run presses Play: Stop is enabled and
        // the core runs.
        Create({QStringLiteral("--card=Cards/boot.kmc"), QStringLiteral("--run=x.smc")});
        QCOMPARE(F->StatusPanels[1]->text(), QStringLiteral("Cards/boot.kmc"));
        QCOMPARE(F->MOS6502().VectorRST(), quint16(0x2000));
        QVERIFY(F->StopBtn->isEnabled()); // Play was pressed
        QVERIFY(F->MOS6502().Running());
        // 50 ms later the console is still enabled, while the game keeps running.
        QTest::qWait(50);
        QVERIFY(F->Konsole->isEnabled());
        F->StopBtn->trigger();
    }

    // A scenario program run through the main window: its game call reaches
    // the machine, its print reaches the runner's console, and it ends.
    void scenarioProgramDrivesTheGame() {
        Create();
        {
            TSCRunnerForm runner(F->Session().Runner());
            QTRY_VERIFY(F->Konsole->isEnabled());
            QFile program(FDir.filePath(QStringLiteral("scenario.bin")));
            QVERIFY(program.open(QIODevice::WriteOnly));
            // LDA #$D0; JSR $FFC3; argument word $FFC0 := msg; JSR $FFD4; JSR $FFF0; msg: "HI"
            program.write(QByteArray("\xA9\xD0\x20\xC3\xFF\xA9\x15\x8D\xC0\xFF\xA9\xF0\x8D\xC1\xFF"
                                     "\x20\xD4\xFF\x20\xF0\xFFHI\x00",
                                     24));
            program.close();
            // Run through the session: the game call turns the storage device on, the print
            // reaches the runner's console, and the runner's core ends as csScenario.
            F->Session().RunScenario(program.fileName(), true);
            QTRY_VERIFY(!runner.Active());
            QVERIFY(F->CFFA1DevMenu->isChecked() && !F->CFFA1DevMenu->isEnabled());
            QVERIFY2(runner.Konsole->Text().contains(QStringLiteral("HI")),
                     qPrintable(runner.Konsole->Text()));
            QCOMPARE(runner.MOS6502().Core(), quint8(csScenario));
            QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("Scenario ended."));
        }
        // The runner form was destroyed at the end of the block, before the window is reset here.
        F.reset();
        FreeM6502();

        // The same scenario card from the command line, at the first activation.
        QVERIFY(QFile::exists(QStringLiteral("Scenarios/scenario.smc")));
        // "-r card" runs the scenario at the first activation; the runner form is made and cleared
        // before show(), so any "HI" comes from this run.
        F = std::make_unique<TSimForm>(
            QStringList{QStringLiteral("-r"), QStringLiteral("Scenarios/scenario.smc")});
        TSCRunnerForm runner(F->Session().Runner());
        runner.Konsole->ClearScreen();
        F->show();
        QTRY_VERIFY(F->CFFA1DevMenu->isChecked());
        QTRY_VERIFY(runner.Konsole->Text().contains(QStringLiteral("HI")));
        // When the scenario has ended, Play is available again.
        QVERIFY(F->PlayBtn->isEnabled());
        F.reset();
    }

    // Checks the dialog's fixed layout first, then injects it so WhenShown can answer it.
    void newGameDialog() {
        Started();
        TNewGameForm dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New Game"));
        QCOMPARE(dialog.size(), QSize(450, 311));
        QVERIFY(dialog.Label1->font().bold());
        QCOMPARE(dialog.ScenarioBtn->text(), QStringLiteral("New Scenario Game"));
        QCOMPARE(dialog.SandboxBtn->text(), QStringLiteral("New Sandbox Game"));
        QCOMPARE(dialog.AdvSandboxBtn->text(), QStringLiteral("Advanced Sandbox Game"));
        QCOMPARE(dialog.LoadBtn->text(), QStringLiteral("Load Existing Game"));
        for (QPushButton *b :
             {dialog.ScenarioBtn, dialog.SandboxBtn, dialog.AdvSandboxBtn, dialog.LoadBtn})
            QCOMPARE(b->size(), QSize(216, 40));
        F->SetNewGameForm(&dialog);

        // Cancelled: the game and its console stay as they were.
        F->Konsole->Write(QStringLiteral("OLD"));
        Mem()[0x3000] = 0x42;
        // Reject: the console text and the byte at $3000 stay as they were.
        WhenShown(dialog, [&] { dialog.reject(); });
        F->NewBtn->trigger();
        QCOMPARE(F->Konsole->Text(), QStringLiteral("OLD"));
        QCOMPARE(Mem()[0x3000], uint8_t(0x42));

        // Advanced sandbox after a game that printed: an empty machine.
        WhenShown(dialog, [&] { dialog.AdvSandboxBtn->click(); });
        F->NewMenu->trigger();
        QCOMPARE(dialog.GameType, gtAdvanced);
        QVERIFY(F->Konsole->Text().isEmpty());
        QCOMPARE(Mem()[0x3000], uint8_t(0));
        QVERIFY(F->PlayBtn->isEnabled() && F->SpeedMenu->isEnabled());
        F->SetNewGameForm(nullptr);
    }

    // Each row names how the first activation's dialog is answered.
    void firstActivationAsksHowToStart_data() {
        QTest::addColumn<QString>("choice");
        QTest::newRow("load existing game") << "load";
        QTest::newRow("cancel and quit") << "cancel";
        QTest::newRow("cancel, stay, then the sandbox") << "stay";
        QTest::newRow("sandbox") << "sandbox";
    }
    // The dialog and the two hooks are set before show(), because the first activation runs during
    // show().
    void firstActivationAsksHowToStart() {
        QFETCH(QString, choice);
        TNewGameForm dialog;
        F = std::make_unique<TSimForm>();
        F->SetNewGameForm(&dialog);
        F->Konsole->Write(QStringLiteral("STATE"));
        // A state is saved before the first activation, for the "load" row to open.
        F->Session().SaveGame(QStringLiteral("States/first.sav"));
        F->Konsole->ClearScreen();
        F->AskOpenFile = [] { return QStringLiteral("States/first.sav"); };
        int quitQuestions = 0;
        // For "stay", the first quit question declines to quit and arranges a Sandbox click for
        // the dialog shown next; choice is changed so any later question quits.
        F->AskQuit = [&] {
            ++quitQuestions;
            if (choice == QLatin1String("stay")) {
                WhenShown(dialog, [&] { dialog.SandboxBtn->click(); });
                choice = QStringLiteral("sandbox");
                return false;
            }
            return true;
        };
        // Captures choice by reference: for "stay" choice is still "stay" when the dialog first
        // shows, so it is rejected and the quit question follows.
        WhenShown(dialog, [&] {
            if (choice == QLatin1String("load"))
                dialog.LoadBtn->click();
            else if (choice == QLatin1String("sandbox"))
                dialog.SandboxBtn->click();
            else
                dialog.reject();
        });
        // Taken before show(), because AskQuit changes choice during it.
        const bool stays = choice == QLatin1String("stay");
        F->show();
        if (choice == QLatin1String("load")) {
            QTRY_COMPARE(F->Konsole->Text(), QStringLiteral("STATE")); // sandbox, then open
            QVERIFY(F->PlayBtn->isEnabled());
        } else if (stays || choice == QLatin1String("sandbox")) {
            // The built-in state is written to States/sandbox.sav and loaded.
            QTRY_VERIFY(F->Konsole->Text().trimmed().endsWith(QLatin1String("\nReady")));
            // Only the "stay" row was asked about quitting, once.
            QCOMPARE(quitQuestions, stays ? 1 : 0);
            QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join('\n')));
            QVERIFY(QFileInfo::exists(QStringLiteral("States/sandbox.sav")));
            QCOMPARE(F->Clock().Speed(), spRealtime);
            QVERIFY(F->RealtimeMenu->isChecked());
            QVERIFY(F->BasicMenu->isEnabled() && F->EditorBtn->isEnabled());
            // In the sandbox these controls are disabled.
            for (QAction *off : {F->SpeedMenu->menuAction(), F->OpenBtn, F->SaveBtn, F->ResetMenu,
                                 F->BrkMenu, F->NMIMenu})
                QVERIFY(!off->isEnabled());
            // The sandbox runs BASIC at once, in real time; it answers a typed
            // PRINT, and Ctrl+C stops a program that never ends. The machine
            // holds one key, so keys come at a person's pace.
            QVERIFY(F->StopBtn->isEnabled() && !F->PlayBtn->isEnabled());
            const QString typed = QStringLiteral("print 6*7\r10 goto 10\rrun\r\x03");
            for (const QChar c : typed) {
                QTest::qWait(40);
                if (c == QLatin1Char('\r'))
                    QTest::keyClick(F->Konsole, Qt::Key_Return);
                else if (c == QLatin1Char('\x03'))
                    QTest::keyClick(F->Konsole, Qt::Key_C, Qt::ControlModifier);
                else
                    QTest::keyClicks(F->Konsole, QString(c));
            }
            // Up to 10 s, because the keys arrive 40 ms apart and BASIC runs in real time.
            QTRY_VERIFY_WITH_TIMEOUT(F->Konsole->Text().contains(QLatin1String("Break in line 10")),
                                     10000);
            F->StopBtn->trigger();
            const QString text = F->Konsole->Text();
            // The echoed line is upper case and the answer follows it on the next line.
            QVERIFY2(text.contains(QLatin1String("PRINT 6*7\n 42")), qPrintable(text));
            QVERIFY2(text.contains(QLatin1String("RUN\nBreak in line 10\nReady")),
                     qPrintable(text));
        } else {
            // The "cancel" row: quitting is allowed, so the window closes.
            QTRY_VERIFY(!F->isVisible()); // the program ends
        }
    }

    // A save state, a card with an upper-case .SAV ending, and a card; each is opened through
    // AskOpenFile and the Open button or menu.
    void openGameFile() {
        Started();
        // A save state, a card named GAME.SAV (upper case: a card), a card.
        F->Konsole->Write(QStringLiteral("STATE"));
        F->Session().SaveGame(QStringLiteral("States/open.sav"));
        F->Konsole->ClearScreen();
        QFile program(FDir.filePath(QStringLiteral("prog.bin")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write(QByteArray("\xEA\x00", 2));
        program.close();
        // Both cards get the NOP at $2400 and are switched off after writing.
        for (const char *card : {"Cards/GAME.SAV", "Cards/boot2.kmc"}) {
            F->Machine().SwitchCard(QLatin1String(card), QLatin1String(card));
            F->Machine().WriteProgramToCard(program.fileName(), 0x2400);
            F->Memcard().SetActive(false);
        }

        F->AskOpenFile = [] { return QStringLiteral("States/open.sav"); };
        F->OpenBtn->trigger();
        QCOMPARE(F->Konsole->Text(), QStringLiteral("STATE"));

        F->AskOpenFile = [] { return QStringLiteral("Cards/GAME.SAV"); };
        F->OpenMenu->trigger();
        // A card shows as its file name without the folder, and boots its program at $2400.
        QCOMPARE(F->StatusPanels[1]->text(), QStringLiteral("GAME.SAV"));
        QCOMPARE(F->MOS6502().RegPC(), quint16(0x2400));
        QCOMPARE(Mem()[0x2400], uint8_t(0xEA));

        // Cleared so that the next check proves the second card loaded its program again.
        Mem()[0x2400] = 0;
        F->AskOpenFile = [] { return QStringLiteral("Cards/boot2.kmc"); };
        F->OpenBtn->trigger();
        QCOMPARE(F->StatusPanels[1]->text(), QStringLiteral("boot2.kmc"));
        QCOMPARE(Mem()[0x2400], uint8_t(0xEA));
        QVERIFY(!F->MOS6502().Running()); // the user presses Play

        // An empty name means the dialog was cancelled; the card stays.
        F->AskOpenFile = [] { return QString(); }; // cancelled: nothing changes
        F->OpenBtn->trigger();
        QCOMPARE(F->StatusPanels[1]->text(), QStringLiteral("boot2.kmc"));
        // Resetting the hook restores the window's own Open dialog for later tests.
        F->AskOpenFile = nullptr;
    }

    // Memory > Load Program says what it loaded and where, and shows it; a
    // program that ended starts again at Play, one that was stopped goes on.
    void loadedProgramsStartAndStartAgain() {
        // BASIC loads at $5000, says so, puts PC there and shows $5000 in the hex viewer.
        Started();
        F->LoadBasMenu->trigger();
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("BASIC loaded at $5000: press Play."));
        QVERIFY2(F->StatusPanels[2]->text().startsWith(QLatin1String("Program Counter: $5000")),
                 qPrintable(F->StatusPanels[2]->text()));
        QCOMPARE(F->HexEditor->ViewAddress(), 0x5000u);

        // A raw binary opened this way loads at $2000.
        QVERIFY(WriteFile(QStringLiteral("twice.bin"), QByteArray("\xE8\x00", 2))); // INX; BRK
        F->AskOpenFile = [] { return QStringLiteral("twice.bin"); };
        F->OpenBtn->trigger();
        F->AskOpenFile = nullptr;
        QCOMPARE(F->StatusPanels[0]->text(),
                 QStringLiteral("\"twice.bin\" loaded at $2000: press Play."));
        F->MOS6502().SetRegX(0);
        F->PlayBtn->trigger();
        QTRY_VERIFY(!F->MOS6502().Running());
        // One INX ran before BRK ended the program.
        QCOMPARE(F->MOS6502().RegX(), quint8(1));
        // Once a program has ended, Play's tooltip offers to start it again at its load address.
        QTRY_VERIFY2(F->PlayBtn->toolTip().contains(QLatin1String("again at $2000")),
                     qPrintable(F->PlayBtn->toolTip()));
        F->PlayBtn->trigger();
        // The second Play starts at $2000 again, so X becomes 2.
        QCOMPARE(F->StatusPanels[0]->text(), QStringLiteral("Program started again at $2000."));
        QTRY_VERIFY(!F->MOS6502().Running());
        QCOMPARE(F->MOS6502().RegX(), quint8(2));

        // A loop that is stopped, not ended: Play's tooltip goes back to "Play", and Play goes on
        // inside $0200..$0203 instead of going back to $2000.
        Put(0x0200, {0xE8, 0x4C, 0x00, 0x02}); // INX; JMP $0200: stopped, not ended
        F->PlayBtn->trigger();
        QTRY_VERIFY(F->MOS6502().RegX() > 10);
        F->StopBtn->trigger();
        QCOMPARE(F->PlayBtn->toolTip(), QStringLiteral("Play"));
        F->PlayBtn->trigger();
        QVERIFY(F->MOS6502().RegPC() >= 0x0200 && F->MOS6502().RegPC() < 0x0204);
        F->StopBtn->trigger();
    }

    // However a game starts, it has its controls: a saved game loaded after
    // a sandbox or a scenario game can be saved again, its speed changed,
    // its memory and devices used. A greyed Save says why.
    void loadedGameHasItsControls_data() {
        // The game type started first, and a word the greyed Save's tooltip must contain.
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("why");
        QTest::newRow("after a sandbox game") << int(gtSandbox) << "Advanced Sandbox Game";
        QTest::newRow("after a scenario game") << int(gtScenario) << "scenario game";
    }
    // Starts the given game type with the scenario card, then loads a saved game through the
    // dialog's Load button; after that every listed control must be enabled.
    void loadedGameHasItsControls() {
        QFETCH(int, before);
        QFETCH(QString, why);
        MakeOpenFixtures();
        Started();
        TNewGameForm dialog;
        TSCRunnerForm runner(F->Session().Runner());
        F->SetNewGameForm(&dialog);
        F->StartNewGame(TGameType(before), QStringLiteral("Scenarios/hello.smc"));
        // The scenario program must end first.
        QTRY_VERIFY(!runner.Active());
        QVERIFY(!F->SaveBtn->isEnabled());
        // The tooltip is read from the toolbar button as well as the action.
        QVERIFY2(F->ToolBar->widgetForAction(F->SaveBtn)->toolTip().contains(why),
                 qPrintable(F->SaveBtn->toolTip()));
        QVERIFY(F->SaveMenu->toolTip().contains(why));

        F->AskOpenFile = [] { return QStringLiteral("States/fromfile.sav"); };
        WhenShown(dialog, [&] { dialog.LoadBtn->click(); });
        F->NewMenu->trigger();
        F->AskOpenFile = nullptr;
        // The console text saved in MakeOpenFixtures shows that the state loaded.
        QCOMPARE(F->Konsole->Text(), QStringLiteral("FROM FILE"));
        for (QAction *on :
             {F->OpenBtn, F->OpenMenu, F->SaveBtn, F->SaveMenu, F->RecentMenu->menuAction(),
              F->SpeedMenu->menuAction(), F->ResetMenu, F->BrkMenu, F->NMIMenu,
              F->MemoryMenu->menuAction(), F->DevicesMenu->menuAction(), F->PlayBtn})
            QVERIFY2(on->isEnabled(), qPrintable(on->text()));
        // Once the game can be saved, the button's tooltip is the plain caption again.
        QCOMPARE(F->ToolBar->widgetForAction(F->SaveBtn)->toolTip(),
                 QStringLiteral("Save Game..."));
        F->SetNewGameForm(nullptr);
    }

    // "vantrel FILE" opens the file as the Open dialog would, at the first
    // activation, in an advanced sandbox game, and lists it as recent. The
    // ending counts in any letter case; a save state is known by its header.
    // The status bar shows the registers of what was opened at once.
    void commandLineFileOpensByKind_data() {
        // -1 in address means no NOP is checked; an empty card means panel 1 is not checked.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("address");  // where a NOP is loaded, or -1
        QTest::addColumn<QString>("card"); // status panel 1, or empty
        QTest::newRow("save state") << "States/fromfile.sav" << -1 << QString();
        QTest::newRow("save state, upper-case ending") << "States/FROMFILE.SAV" << -1 << QString();
        QTest::newRow("save state known by its header")
            << "States/fromfile.game" << -1 << QString();
        QTest::newRow("card") << "Cards/open.kmc" << 0x2400 << "open.kmc";
        QTest::newRow("scenario card") << "Scenarios/hello.smc" << -1 << QString();
        QTest::newRow("program") << "open.prg" << 0x2400 << QString();
        QTest::newRow("program, upper-case ending") << "OPEN.PRG" << 0x2400 << QString();
        QTest::newRow("binary") << "open.bin" << 0x2000 << QString();
    }
    void commandLineFileOpensByKind() {
        QFETCH(QString, file);
        QFETCH(int, address);
        QFETCH(QString, card);
        MakeOpenFixtures();
        TRecentFiles(SettingsFilePath()).Clear();
        // An absolute path, which is what the recent list holds.
        const QString path = FDir.filePath(file);
        F = std::make_unique<TSimForm>(QStringList{path});
        TSCRunnerForm runner(F->Session().Runner());
        // Cleared before show(), so a "HI" can only come from this window's scenario run.
        runner.Konsole->ClearScreen();
        F->show();
        // The file appearing at the head of the recent list marks that the first activation has
        // opened it.
        QTRY_COMPARE(TRecentFiles(SettingsFilePath()).Files().value(0), path);
        QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join('\n')));
        QVERIFY(F->Konsole->isEnabled());
        const QString registers = F->StatusPanels[2]->text();
        // States restore the console text, keep the default card and show PC $1234 and A $56 in
        // the register line.
        if (file.startsWith(QLatin1String("States/"))) {
            QCOMPARE(F->Konsole->Text(), QStringLiteral("FROM FILE"));
            QCOMPARE(F->StatusPanels[1]->text(), QStringLiteral("Cards/CFFA1.kmc"));
            QVERIFY2(registers.startsWith(QLatin1String("Program Counter: $1234 | A: $56")),
                     qPrintable(registers));
        }
        if (file.endsWith(QLatin1String(".smc")))
            QTRY_VERIFY(runner.Konsole->Text().contains(QStringLiteral("HI")));
        if (address >= 0) {
            QCOMPARE(Mem()[address], uint8_t(0xEA));
            // arg() gives lower-case hex, but $2400 and $2000 contain no letters, so the status
            // text matches as it is.
            QVERIFY2(
                registers.startsWith(
                    QStringLiteral("Program Counter: $%1").arg(address, 4, 16, QLatin1Char('0'))),
                qPrintable(registers));
        }
        if (!card.isEmpty()) QCOMPARE(F->StatusPanels[1]->text(), card);
        QCOMPARE(RecentItems(), QStringList{path});
    }

    // A missing file is reported once, by name, and the game still starts.
    void commandLineFileMissing() {
        Create({QStringLiteral("nothing.sav")});
        QTRY_VERIFY(F->Konsole->isEnabled()); // the game starts all the same
        QCOMPARE(FErrors.size(), 1);
        QVERIFY(FErrors.first().contains(QStringLiteral("nothing.sav")));
    }

    // A file dropped anywhere on the window, the console included, opens as
    // from the Open dialog; other files, or a drop while opening is not
    // allowed, change nothing.
    void dropOpensAFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("opened");
        QTest::newRow("program") << "drop.bin" << true << true;
        QTest::newRow("not a kind the window opens") << "drop.txt" << true << false;
        QTest::newRow("while opening is not allowed") << "drop.bin" << false << false;
    }
    void dropOpensAFile() {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        QFETCH(bool, opened);
        Started();
        // The same two bytes under each name; only the ending differs between the first two rows.
        QVERIFY(WriteFile(name, QByteArray("\xEA\x00", 2)));
        Mem()[0x2000] = 0;
        F->OpenMenu->setEnabled(allowed);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(FDir.filePath(name))});
        // Finds the widget under the console's centre and walks up to the first widget that
        // accepts drops; it must be the window itself, so drops on the console reach the window.
        const QPoint at = F->Konsole->mapTo(F.get(), F->Konsole->rect().center());
        QWidget *target = F->childAt(at);
        while (target && !target->acceptDrops())
            target = target->parentWidget();
        QCOMPARE(target, F.get());

        // The enter event starts out not accepted, so it counts as accepted only if the window
        // takes the file.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(target, &enter);
        QCOMPARE(enter.isAccepted(), opened);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // A dropped raw binary loads at $2000; otherwise memory stays zero.
        QCOMPARE(Mem()[0x2000], uint8_t(opened ? 0xEA : 0));
        // No row reports an error, not even the .txt one.
        QVERIFY(FErrors.isEmpty());
    }

    // Open Recent: the last ten files, newest first; a missing one leaves the
    // list when chosen and nothing is opened; saving a game adds it.
    void openRecent() {
        TRecentFiles(SettingsFilePath()).Clear();
        Started();
        QVERIFY(!F->RecentMenu->actions().first()->isEnabled()); // "No Recent Files"
        QStringList opened;
        for (int i = 1; i <= 11; ++i) {
            const QString file = FDir.filePath(QStringLiteral("recent%1.bin").arg(i));
            QVERIFY(WriteFile(file, QByteArray(1, char(i))));
            QVERIFY(F->OpenFile(file));
            opened.prepend(file);
        }
        QCOMPARE(RecentItems(), opened.mid(0, 10));
        // Items are numbered with mnemonics, "&1 " for the first and "1&0 " for the tenth, and
        // show native separators.
        QCOMPARE(F->RecentMenu->actions().first()->text(),
                 QStringLiteral("&1 ") + QDir::toNativeSeparators(opened.first()));
        QVERIFY(F->RecentMenu->actions().at(9)->text().startsWith(QStringLiteral("1&0 ")));

        const QString gone = FDir.filePath(QStringLiteral("recent5.bin"));
        // Removed after it was listed: choosing it reports one error naming it, takes it off both
        // the menu and the settings, and loads nothing.
        QVERIFY(QFile::remove(gone));
        Mem()[0x2000] = 0;
        RecentItem(gone)->trigger();
        QCOMPARE(FErrors.size(), 1);
        QVERIFY(FErrors.first().contains(QStringLiteral("recent5.bin")));
        QVERIFY(!RecentItems().contains(gone));
        QVERIFY(!TRecentFiles(SettingsFilePath()).Files().contains(gone));
        QCOMPARE(RecentItems().size(), 9);
        QCOMPARE(Mem()[0x2000], uint8_t(0));

        // File i holds the byte i, so choosing recent3.bin puts 3 at $2000 and moves it to the
        // top.
        const QString again = FDir.filePath(QStringLiteral("recent3.bin"));
        RecentItem(again)->trigger();
        QCOMPARE(Mem()[0x2000], uint8_t(3));
        QCOMPARE(RecentItems().first(), again);

        // Saving lists the state under its absolute path at the top.
        F->Session().SaveGame(QStringLiteral("States/recent.sav"));
        QCOMPARE(RecentItems().first(), FDir.filePath(QStringLiteral("States/recent.sav")));
        // Clear empties both the menu and the stored list.
        F->ClearRecentMenu->trigger();
        QVERIFY(RecentItems().isEmpty());
        QVERIFY(TRecentFiles(SettingsFilePath()).Files().isEmpty());
    }

    // An unknown option is reported once, by name.
    void badCommandLineIsReported() {
        Create({QStringLiteral("--bogus")});
        QCOMPARE(FErrors.size(), 1);
        QVERIFY(FErrors.first().contains(QStringLiteral("bogus")));
        QTRY_VERIFY(F->Konsole->isEnabled()); // start-up goes on
    }
};

// Builds the QApplication and runs the private slots as tests; the .moc include is needed because
// this Q_OBJECT class is defined in the .cpp.
QTEST_MAIN(TestSimForm)
#include "tst_simform.moc"
