// The application's windows created together: who gets which core, and the
// wiring between them.
#include "BreakpointsPanel.h"
#include "CompileForm.h"
#include "DebuggerForm.h"
#include "DisassemblyView.h"
#include "EditorForm.h"
#include "ErrorBox.h"
#include "FileBytes.h"
#include "GameSession.h"
#include "HelpBrowserForm.h"
#include "Konsole.h"
#include "M6502.h"
#include "MCExplorer.h"
#include "PrefsForm.h"
#include "SCRunnerForm.h"
#include "SessionMemory.h"
#include "SimForm.h"
#include "Windows.h"
#include "Workspace.h"
#include "WorkspacePreference.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// Each test builds a full TWindows over the workspace in FDir. FreeM6502 is called before and
// after every test, and between two TWindows inside one test.
class TestWindows : public QObject {
    Q_OBJECT

private:
    // FDir is the current directory for the whole run and holds the workspace. FOld keeps the
    // directory the run started in, so cleanupTestCase can return to it.
    QTemporaryDir FDir;
    QString FOld;

private slots:
    void initTestCase() {
        // This is enabled before anything asks for a standard location, so every later lookup
        // already sees the test locations.
        QStandardPaths::setTestModeEnabled(true); // the per-user files stay out of the home
        QVERIFY(FDir.isValid());
        FOld = QDir::currentPath();
        QVERIFY(QDir::setCurrent(FDir.path()));
        // Errors raised through the handler appear in the test log as warnings. Later tests swap
        // in a collecting handler for a while.
        SetErrorHandler([](const QString &m) { qWarning("error box: %s", qPrintable(m)); });
        // The workspace is built in FDir, which is now the current directory. A non-empty result
        // stops the run before any test.
        QVERIFY(SetUpWorkspace().isEmpty());
    }
    void cleanupTestCase() { QDir::setCurrent(FOld); }
    void init() { FreeM6502(); }
    void cleanup() { FreeM6502(); }

    void windowsAreWiredTogether() {
        {
            // The inner block destroys this TWindows before the test ends, ahead of the FreeM6502
            // in cleanup.
            TWindows w({});
            // The main window's core is 0, the scenario runner's core 1.
            QCOMPARE(w.SimForm->MOS6502().Core(), quint8(0));
            QCOMPARE(w.SCRunnerForm->MOS6502().Core(), quint8(1));
            // Both forms report the same total of two cores while holding different core numbers.
            QCOMPARE(w.SimForm->MOS6502().Cores(), quint8(2));

            // The editor's "Card Explorer" opens the explorer on the cards of its mode.
            w.EditorForm->GameModeMenu->trigger();
            w.EditorForm->CardExplorerMenu->trigger();
            QVERIFY(w.MCExplorer->isVisible());
            // Canonical paths are compared so that a relative name and an absolute one for the
            // same folder under FDir count as equal.
            QCOMPARE(QDir(w.MCExplorer->RootFolder()).canonicalPath(),
                     QDir(QStringLiteral("Cards")).canonicalPath());
            w.MCExplorer->hide();
            w.EditorForm->ScenarioModeMenu->trigger();
            w.EditorForm->CardExplorerMenu->trigger();
            QCOMPARE(QDir(w.MCExplorer->RootFolder()).canonicalPath(),
                     QDir(QStringLiteral("Scenarios")).canonicalPath());
            // The import folder follows the mode together with the root.
            QVERIFY(w.MCExplorer->ImportFolder.endsWith(QStringLiteral("Scenarios")));
            w.MCExplorer->hide();

            // The Help menus open the help browser on either manual.
            w.SimForm->HelpBASICMenu->trigger();
            QVERIFY(w.HelpBrowserForm->isVisible());
            QCOMPARE(w.HelpBrowserForm->CurrentUrl(), QStringLiteral("help://EhBASIC/index.html"));
            w.SimForm->Help6502Menu->trigger();
            QCOMPARE(w.HelpBrowserForm->CurrentUrl(), QStringLiteral("help://6502/index.html"));
            w.HelpBrowserForm->close();
            QVERIFY(!w.HelpBrowserForm->isVisible());
            // After the browser is closed, the editor's 6502 menu brings it back and overrides the
            // BASIC page just asked for. The editor's menu therefore reaches the same browser as
            // the main window's.
            w.SimForm->HelpBASICMenu->trigger();
            w.EditorForm->Help6502Menu->trigger();
            QVERIFY(w.HelpBrowserForm->isVisible());
            QCOMPARE(w.HelpBrowserForm->CurrentUrl(), QStringLiteral("help://6502/index.html"));
        }
    }

    // The next start remembers the speed the user chose last (not one a
    // saved game set) for an empty machine, and the editor's open file, in
    // the mode of its folder.
    void nextStartRemembers() {
        // The file sits under Sources/Scenarios of the current directory. That folder is what the
        // later check on Mode expects to give cmScenario.
        const QString source = QDir::current().filePath(QStringLiteral("Sources/Scenarios/tour.s"));
        QVERIFY(WriteFile(source, "; a tour\n"));
        {
            TWindows w({});
            w.SimForm->FastMenu->trigger();
            // Fast is chosen through the menu, then the clock is set to slow directly. The next
            // TWindows must still start fast, so only the menu choice is remembered.
            w.SimForm->Clock().SetSpeed(spSlow); // as a loaded state would
            w.EditorForm->show();
            w.EditorForm->OpenFile(source);
            w.EditorForm->hide();
        }
        // The first TWindows is destroyed at the end of the block above, before this call and
        // before the next one is built.
        FreeM6502();
        {
            TWindows w({});
            QCOMPARE(w.GameSession->StartSpeed, spFast);
            w.SimForm->SetNewGameForm(nullptr); // the first activation starts an empty machine
            w.SimForm->show();
            // The empty machine is started after the form is shown, so the test polls until the
            // console is enabled.
            QTRY_VERIFY(w.SimForm->Konsole->isEnabled());
            QCOMPARE(w.SimForm->Clock().Speed(), spFast);
            w.EditorForm->show();
            // The remembered file is reopened only once the editor is shown, so the test polls for
            // its name.
            QTRY_COMPARE(w.EditorForm->FileName(), source);
            QCOMPARE(w.EditorForm->Mode(), cmScenario);
            w.EditorForm->hide();
        }
        FreeM6502();
        // A file that has gone is not opened.
        QVERIFY(QFile::remove(source));
        TWindows w({});
        w.EditorForm->show();
        // The wait gives the editor the same chance to reopen as the polls above. A name still
        // empty afterwards means the file that has gone was skipped.
        QTest::qWait(50);
        QVERIFY(w.EditorForm->FileName().isEmpty());
        w.EditorForm->hide();
    }

    // The workspace row of the preferences: shown above the Close button,
    // kept in the per-user file, empty for the default.
    // The remembered speed as the settings file has it: what is no interval
    // this program writes is not used.
    void rememberedSpeedFromTheFile_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("speed");
        // Values are intervals: 100 and 25 give fast and real time, and 480 is taken as slow.
        QTest::newRow("fast") << QByteArray("100") << int(spFast);
        QTest::newRow("real time") << QByteArray("25") << int(spRealtime);
        QTest::newRow("near slow") << QByteArray("480") << int(spSlow);
        // Each bad value must fall back to the default passed in: the int extremes, zero, a
        // negative, 60001, text and an empty string. The quotes in the row name keep the empty
        // value's row distinct.
        for (const char *bad : {"-2147483648", "2147483647", "0", "-25", "60001", "fast", ""})
            QTest::addRow("\"%s\"", bad) << QByteArray(bad) << int(spNormal);
    }
    void rememberedSpeedFromTheFile() {
        QFETCH(QByteArray, value);
        QFETCH(int, speed);
        const QString file = FDir.filePath(QStringLiteral("speed.ini"));
        QVERIFY(WriteFile(file, "[Machine]\nSpeed=" + value + '\n'));
        // spNormal is the fallback argument, which every bad row expects to get back.
        QCOMPARE(int(TSessionMemory::LastSpeed(file, spNormal)), speed);
    }

    void workspacePreference() {
        const QString config = FDir.filePath(QStringLiteral("user/vantrel.ini"));
        TPrefsForm prefs;
        const QSize before = prefs.size();
        TWorkspacePreference *row = TWorkspacePreference::AddTo(prefs, config);
        // AddTo grows the dialog by exactly one RowHeight and no more.
        QCOMPARE(prefs.size(), before + QSize(0, TWorkspacePreference::RowHeight));
        // The folder field sits inside the row widget, so its position is mapped into the dialog's
        // coordinates before it is compared with the dialog's own children.
        const QRect folder(row->Folder->mapTo(&prefs, QPoint()), row->Folder->size());
        QVERIFY(folder.top() > prefs.ConsoleLines->geometry().bottom());
        QVERIFY(prefs.CloseBtn->geometry().top() > row->geometry().bottom());
        QVERIFY(prefs.rect().contains(prefs.CloseBtn->geometry()));
        // The field shows the default workspace with native separators, although the configuration
        // keeps none.
        QCOMPARE(row->Folder->text(), QDir::toNativeSeparators(DefaultUserWorkspace()));

        const QString chosen = FDir.filePath(QStringLiteral("games"));
        row->Folder->setFocus();
        row->Folder->selectAll();
        // Focus and select-all make the typed text replace the default. Return commits it to the
        // per-user file.
        QTest::keyClicks(row->Folder, chosen);
        QTest::keyClick(row->Folder, Qt::Key_Return);
        QCOMPARE(UserWorkspace(config), chosen);

        row->AskFolder = [this](const QString &Start) {
            return Start == FDir.filePath(QStringLiteral("games")) ? FDir.filePath("other")
                                                                   : QString();
        };
        row->BrowseBtn->click();
        QCOMPARE(UserWorkspace(config), FDir.filePath(QStringLiteral("other")));
        QCOMPARE(row->Folder->text(), FDir.filePath(QStringLiteral("other")));

        row->Folder->clear();
        row->Folder->setModified(true);
        // The field is cleared and flagged as modified, then the dialog is rejected. The empty
        // edit is still kept, and empty means the default, which the field then shows again.
        prefs.done(QDialog::Rejected); // closing keeps the edit
        QCOMPARE(UserWorkspace(config), DefaultUserWorkspace());
        QCOMPARE(row->Folder->text(), QDir::toNativeSeparators(DefaultUserWorkspace()));
    }

    // File > Exit, or closing the main window, closes every window (the
    // editor asking about its unsaved file first, shown or hidden) and ends
    // the program.
    void exitEndsTheProgram_data() {
        QTest::addColumn<bool>("viaMenu");
        QTest::addColumn<bool>("editorShown");
        QTest::newRow("File > Exit") << true << true;
        QTest::newRow("closing the main window, editor hidden") << false << false;
    }
    void exitEndsTheProgram() {
        QFETCH(bool, viaMenu);
        QFETCH(bool, editorShown);
        TWindows w({});
        // Without a new-game form, the first show starts an advanced sandbox instead of asking.
        w.SimForm->SetNewGameForm(nullptr); // an advanced sandbox at the first activation
        w.SimForm->show();
        QTRY_VERIFY(w.SimForm->Konsole->isEnabled());
        w.SimForm->EditorMenuClick();
        w.EditorForm->NewCMenu->trigger();
        w.EditorForm->CodeEditor->setText(QStringLiteral("int unsaved;\n"));
        QVERIFY(w.EditorForm->CodeEditor->isModified());
        if (!editorShown) w.EditorForm->hide();
        QStringList asked;
        w.EditorForm->AskQuestion = [&asked](const QString &Caption, const QString &) {
            asked << Caption;
            return QMessageBox::No;
        };
        w.SimForm->Help6502Menu->trigger();
        w.SimForm->DebuggerMenu->trigger();
        // Every other window is opened so that the final check, which finds no visible top-level
        // widget, covers them all.
        for (QWidget *other : std::initializer_list<QWidget *>{
                 w.CompileForm.get(), w.SCRunnerForm.get(), w.MCExplorer.get()})
            other->show();
        QVERIFY(w.HelpBrowserForm->isVisible() && w.DebuggerForm->isVisible());

        // aboutToQuit is emitted when the application's loop is about to end. The spy must count
        // exactly one.
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        // The exit is queued with a zero timeout so it runs inside the exec below, not before it.
        QTimer::singleShot(0, w.SimForm.get(), [&w, viaMenu] {
            if (viaMenu)
                w.SimForm->ExitMenu->trigger();
            else
                w.SimForm->close();
        });
        QTimer giveUp; // a program that does not end
        giveUp.setSingleShot(true);
        // If the program does not end within ten seconds, exec returns 1. That fails the
        // comparison below instead of leaving the test hanging.
        connect(&giveUp, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        giveUp.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(quitting.count(), 1);
        QCOMPARE(asked, QStringList{QStringLiteral("Save Modified File?")});
        // The top-level widgets include hidden ones, and the failure message names any window
        // still visible by its title.
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));
    }

    // The first start outside a workspace may keep the start folder: the
    // note's button says so; the other keeps the workspace.
    void workspaceNoteChoosesTheFolder_data() {
        QTest::addColumn<bool>("useStart");
        QTest::newRow("use the start folder") << true;
        QTest::newRow("use the workspace") << false;
    }
    void workspaceNoteChoosesTheFolder() {
        QFETCH(bool, useStart);
        TWorkspaceNote note(QStringLiteral("/home/me/photos"), QStringLiteral("/home/me/Vantrel"));
        QVERIFY(note.text().contains(QStringLiteral("/home/me/Vantrel")));
        QVERIFY(note.informativeText().contains(QStringLiteral("/home/me/photos")));
        // Ask blocks until the note is answered, so the click is queued to run inside its loop.
        QTimer::singleShot(0, &note, [&note, useStart] { // once the note is shown
            QTest::mouseClick(useStart ? note.UseStartBtn : note.UseWorkspaceBtn, Qt::LeftButton);
        });
        // Ask returns true for the start-folder button and false for the workspace button.
        QCOMPARE(note.Ask(), useStart);
    }

    // A program started with debug information beside it that another
    // program's build left: the main window says why it is not used.
    void foreignDebugInformationIsNotUsed() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        QVERIFY(SetUpWorkspace().isEmpty());
        const QString bin = dir.filePath(QStringLiteral("prog.bin"));
        QVERIFY(WriteFile(bin, QByteArray("\xA9\x01\x00", 3))); // LDA #1; BRK
        // The debug file's segment names other.bin as its output while the program is prog.bin,
        // which is the mismatch the status bar must explain.
        QVERIFY(
            WriteFile(dir.filePath(QStringLiteral("prog.dbg")),
                      "version\tmajor=2,minor=0\n"
                      "seg\tid=0,name=\"CODE\",start=0x2000,size=3,oname=\"other.bin\",ooffs=0\n"));
        {
            TWindows w({});
            w.GameSession->RunBuiltProgram(bin);
            QCOMPARE(w.SimForm->statusBar()->currentMessage(),
                     QStringLiteral("Debug information not used: \"%1\": it describes "
                                    "\"other.bin\", not \"prog.bin\"")
                         .arg(dir.filePath(QStringLiteral("prog.dbg"))));
            QVERIFY(!w.DebuggerForm->Source().IsLoaded());
            // The machine is stopped before the block destroys the windows.
            w.SimForm->StopBtnClick();
        }
        FreeM6502();
        QVERIFY(QDir::setCurrent(old));
    }

    // A textbook C program larger than one card block, written in the editor
    // and started with Test: stored in several blocks, loaded before main.
    void largeProgramRunsFromTest() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        QStringList errors;
        // Errors are collected so that a failure shows their text. The handler stays bound to this
        // test's list.
        SetErrorHandler([&errors](const QString &m) { errors << m; });
        QVERIFY(SetUpWorkspace().isEmpty());
        {
            TWindows w({});
            TEditorForm &editor = *w.EditorForm;
            w.SimForm->EditorMenuClick();
            w.SimForm->RealtimeMenu->trigger();
            editor.NewCMenu->trigger();
            const QByteArray source = ReadFile(
                QStringLiteral(VANTREL_SOURCE_DIR "/tests/clib/programs/textbookperror.c"));
            QVERIFY(!source.isEmpty());
            editor.CodeEditor->setText(QString::fromLatin1(source));
            // The save dialog is replaced so that Save As writes book.c at the editor's tree root
            // without user input.
            editor.RunSaveDialog = [&editor](QFileDialog &) {
                return editor.TreeRoot() + QStringLiteral("/book.c");
            };
            QVERIFY(editor.SaveAsMenuClick());
            editor.TestMenu->trigger();
            // The build may take up to two minutes before the result is read.
            QTRY_VERIFY_WITH_TIMEOUT(!editor.IsBuilding(), 120000);
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
            const QString size = w.CompileForm->Result().SizeLine;
            // The size line must end with the total of 24,576 bytes.
            QVERIFY2(size.endsWith(QLatin1String(" of 24,576 bytes.")), qPrintable(size));
            const QString expected(
                QStringLiteral("Hello, file!\n2 lines\ntest.txt: No such file or directory"));
            QTRY_VERIFY2_WITH_TIMEOUT(
                w.SimForm->Konsole->Text().contains(expected),
                qPrintable(w.SimForm->Konsole->Text() + u'|' + w.SimForm->StatusPanels[0]->text()),
                30000);
            QVERIFY(
                w.SimForm->Machine().Memcard().BlockList().contains(QStringLiteral("BOOT PART 2")));
            w.SimForm->StopBtnClick();
        }
        FreeM6502();
        QVERIFY(QDir::setCurrent(old));
    }

    // A newcomer's way: a C program written in the editor, a breakpoint set
    // in its margin, Test; the program stops on that line, the debugger
    // shows it highlighted with the local variable, the editor marks it.
    void breakpointFromTheEditorStopsTheProgram() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        QStringList errors;
        SetErrorHandler([&errors](const QString &m) { errors << m; });
        QVERIFY(SetUpWorkspace().isEmpty());
        {
            TWindows w({});
            TEditorForm &editor = *w.EditorForm;
            w.SimForm->EditorMenuClick();
            w.SimForm->RealtimeMenu->trigger();
            editor.NewCMenu->trigger();
            editor.CodeEditor->setText(QStringLiteral("int total;\n"
                                                      "void main(void)\n"
                                                      "{\n"
                                                      "    int i;\n"
                                                      "    for (i = 0; i < 5; ++i)\n"
                                                      "        total += i;\n"
                                                      "}\n"));
            editor.RunSaveDialog = [&editor](QFileDialog &) {
                return editor.TreeRoot() + QStringLiteral("/count.c");
            };
            QVERIFY(editor.SaveAsMenuClick());
            // ToggleBreakpointLine and BreakpointLines count lines from 1. markersAtLine and the
            // debugger's SourceList rows count from 0, hence 5 for the same line below.
            editor.ToggleBreakpointLine(6);
            emit editor.BreakpointsToggled();
            editor.TestMenu->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!editor.IsBuilding(), 120000);
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));

            TDebuggerForm &debugger = *w.DebuggerForm;
            // The debugger window appears only once the program reaches the breakpoint, so the
            // test waits up to twenty seconds.
            QTRY_VERIFY_WITH_TIMEOUT(debugger.isVisible(), 20000);
            QTRY_VERIFY(!debugger.Debugger().Running());
            QVERIFY2(debugger.StopLabel->text().contains(QStringLiteral("count.c:6, main")),
                     qPrintable(debugger.StopLabel->text()));
            QTRY_VERIFY(debugger.SourceList->count() >= 6 &&
                        debugger.SourceList->item(5)->font().bold());
            QVERIFY(debugger.SourceList->item(5)->checkState() == Qt::Checked);
            QTreeWidgetItem *locals = debugger.VariablesTree->topLevelItem(1);
            QVERIFY(locals && locals->text(0) == QStringLiteral("Locals"));
            QCOMPARE(locals->child(0)->text(0), QStringLiteral("i"));
            // At the first stop the loop is on its first pass, so i is still 0.
            QCOMPARE(locals->child(0)->text(1), QStringLiteral("0"));
            // markersAtLine returns a bit set with one bit per marker number, so the stopped
            // marker is tested by its bit.
            QVERIFY(editor.CodeEditor->markersAtLine(5) & (1u << TEditorForm::StoppedMarker));

            // Disabled in the debugger's list, the breakpoint is a hollow dot in
            // the margin; removed there, it goes from the margin too.
            QTreeWidget *breaks = debugger.Breakpoints->List;
            QCOMPARE(breaks->topLevelItemCount(), 1);
            breaks->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            const auto marks = [&editor] {
                return editor.CodeEditor->markersAtLine(5) &
                       (1u << TEditorForm::BreakpointMarker |
                        1u << TEditorForm::DisabledBreakpointMarker);
            };
            // Unchecking the breakpoint in the list leaves only the disabled marker's bit set. The
            // line is still listed as a breakpoint.
            QCOMPARE(marks(), 1u << TEditorForm::DisabledBreakpointMarker);
            QCOMPARE(editor.BreakpointLines(), QList<int>{6});
            breaks->setCurrentItem(breaks->topLevelItem(0));
            debugger.Breakpoints->RemoveButton->click();
            // Removing the breakpoint in the debugger clears both marker bits on that line and
            // empties the list.
            QCOMPARE(marks(), 0u);
            QCOMPARE(breaks->topLevelItemCount(), 0);

            // A new sandbox game: the C program's debug information goes.
            w.SimForm->StopBtnClick();
            w.SimForm->StartNewGame(gtSandbox);
            QVERIFY(!debugger.Source().IsLoaded());
            QVERIFY(!debugger.SourcePane->isVisible());
            debugger.Code->GoTo(0x5006);
            // After the new game, the disassembly at this address must carry no ".s:" source
            // reference left from the C program.
            QVERIFY2(!debugger.Code->LineText(0).contains(QLatin1String(".s:")),
                     qPrintable(debugger.Code->LineText(0)));
            w.SimForm->StopBtnClick();
        }
        // The logging handler is put back because the collecting one refers to this function's
        // local list, which ends here.
        SetErrorHandler([](const QString &m) { qWarning("error box: %s", qPrintable(m)); });
        FreeM6502();
        QVERIFY(QDir::setCurrent(old));
    }
};

// QTEST_MAIN makes a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
