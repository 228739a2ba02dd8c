// Workspace folders, stock files and the named resources.
#include "Resources.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// TestWorkspace checks two things: that Resource finds named data whatever the case of the name,
// and that SetUpWorkspace creates the workspace folders and stock files without overwriting a file
// the user already has.
class TestWorkspace : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a resource name, written in a different mix of case, with the file under the
    // source tree whose bytes it must equal. The last row shows that a name can map to a file
    // outside resources/.
    void resourcesByNameIgnoringCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("sim.h") << "sim_header"
                               << "resources/headers/sim.h";
        QTest::newRow("scenario.h") << "SC_HEADER"
                                    << "resources/headers/scenario.h";
        QTest::newRow("C template") << "Tmpl_C"
                                    << "resources/templates/template.c";
        QTest::newRow("assembly template") << "TMPL_ASM"
                                           << "resources/templates/template.s";
        QTest::newRow("C template with files") << "tmpl_c_files"
                                               << "guest/examples/files.c";
    }
    void resourcesByNameIgnoringCase() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        // The path is prefixed with VANTREL_SOURCE_DIR, so the test compares against the
        // checked-in file rather than anything in the current directory.
        QFile source(QStringLiteral(VANTREL_SOURCE_DIR "/") + file);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(Resource(name), source.readAll());
        // An unknown name must throw std::runtime_error rather than return empty data.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Resource(QStringLiteral("NO_SUCH")));
    }

    void templatesHaveTheirLineCounts() {
        // split yields one more piece than there are newlines, so six LF-terminated lines give 7
        // pieces, the last of them empty.
        QCOMPARE(QString::fromLatin1(Resource(QStringLiteral("TMPL_C"))).split('\n').size(), 7);
        QCOMPARE(QString::fromLatin1(Resource(QStringLiteral("TMPL_ASM"))).split('\n').size(), 30);
    }

    // SetUpWorkspace works with relative paths, so a fresh temporary directory is made current and
    // the old directory is restored at the end.
    void setUpCreatesFoldersAndStockFiles() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        // A clib/game.cfg holding user content exists before setup, so the test can show that
        // setup keeps it.
        QVERIFY(QDir().mkpath(QStringLiteral("clib")));
        QFile kept(QStringLiteral("clib/game.cfg"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("mine");
        kept.close();

        // SetUpWorkspace returns the paths it could not create, and the failure message lists
        // them.
        const QStringList failed = SetUpWorkspace();
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(", ")));
        for (const QString &folder : WorkspaceFolders())
            QVERIFY(QDir(folder).exists());
        // Only a sample of names is checked for membership, not the whole StockFiles list.
        for (const char *name :
             {"clib/game.lib", "clib/game.cfg", "clib/gamebig.cfg", "clib/scenario.lib",
              "clib/scenario.cfg", "Scenarios/FirstSteps.smc", "Scenarios/SegmentCounter.smc",
              "Scenarios/SaveAndLoad.smc", "Scenarios/Course/Lesson1.smc",
              "Scenarios/Course/Lesson8.smc", "KERNEL.kmc"})
            QVERIFY2(StockFiles().contains(QLatin1String(name)), name);
        // Each stock file must be readable and equal the resource named by its own relative path;
        // the pre-existing game.cfg is the exception.
        for (const QString &file : StockFiles()) {
            QFile f(file);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
            if (file == QLatin1String("clib/game.cfg"))
                QCOMPARE(f.readAll(), QByteArray("mine")); // never overwritten
            else
                QCOMPARE(f.readAll(), Resource(file));
        }
        // The game.lib resource must be byte-identical to the one produced in the build directory.
        QFile built(QStringLiteral(VANTREL_BINARY_DIR "/clib/game.lib"));
        QVERIFY(built.open(QIODevice::ReadOnly));
        QCOMPARE(Resource(QStringLiteral("clib/game.lib")), built.readAll());
        QVERIFY(QDir::setCurrent(old));
    }
};

QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"
