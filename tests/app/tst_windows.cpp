// The application's windows created together: who gets which core, and the
// wiring between them.
#include "CompileForm.h"
#include "DebuggerForm.h"
#include "EditorForm.h"
#include "ErrorBox.h"
#include "HelpBrowserForm.h"
#include "M6502.h"
#include "MCExplorer.h"
#include "SCRunnerForm.h"
#include "SimForm.h"
#include "Windows.h"
#include "Workspace.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

class TestWindows : public QObject {
    Q_OBJECT

private slots:
    void init() { FreeM6502(); }
    void cleanup() { FreeM6502(); }

    void windowsAreWiredTogether() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        SetErrorHandler([](const QString &m) { qWarning("error box: %s", qPrintable(m)); });
        QVERIFY(SetUpWorkspace().isEmpty());
        {
            TWindows w({});
            // The main window's core is 0, the scenario runner's core 1.
            QCOMPARE(w.SimForm->MOS6502().Core(), quint8(0));
            QCOMPARE(w.SCRunnerForm->MOS6502().Core(), quint8(1));
            QCOMPARE(w.SimForm->MOS6502().Cores(), quint8(2));

            // The editor's "Card Explorer" opens the explorer on the cards of its mode.
            w.EditorForm->GameModeMenu->trigger();
            w.EditorForm->CardExplorerMenu->trigger();
            QVERIFY(w.MCExplorer->isVisible());
            QCOMPARE(QDir(w.MCExplorer->RootFolder()).canonicalPath(),
                     QDir(QStringLiteral("Cards")).canonicalPath());
            w.MCExplorer->hide();
            w.EditorForm->ScenarioModeMenu->trigger();
            w.EditorForm->CardExplorerMenu->trigger();
            QCOMPARE(QDir(w.MCExplorer->RootFolder()).canonicalPath(),
                     QDir(QStringLiteral("Scenarios")).canonicalPath());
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
            w.SimForm->HelpBASICMenu->trigger();
            w.EditorForm->Help6502Menu->trigger();
            QVERIFY(w.HelpBrowserForm->isVisible());
            QCOMPARE(w.HelpBrowserForm->CurrentUrl(), QStringLiteral("help://6502/index.html"));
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
            editor.ToggleBreakpointLine(6);
            emit editor.BreakpointsToggled();
            editor.TestMenu->trigger();
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));

            TDebuggerForm &debugger = *w.DebuggerForm;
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
            QCOMPARE(locals->child(0)->text(1), QStringLiteral("0"));
            QVERIFY(editor.CodeEditor->markersAtLine(5) & (1u << TEditorForm::StoppedMarker));
            w.SimForm->StopBtnClick();
        }
        SetErrorHandler([](const QString &m) { qWarning("error box: %s", qPrintable(m)); });
        FreeM6502();
        QVERIFY(QDir::setCurrent(old));
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
