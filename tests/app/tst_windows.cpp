// The application's windows created together: who gets which core, and the
// wiring between them.
#include "CompileForm.h"
#include "EditorForm.h"
#include "ErrorBox.h"
#include "HelpBrowserForm.h"
#include "M6502.h"
#include "MCExplorer.h"
#include "SCRunnerForm.h"
#include "SimForm.h"
#include "Windows.h"
#include "Workspace.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
