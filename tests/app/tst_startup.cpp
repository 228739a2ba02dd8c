// What start-up decides before any window: the folder to work in, and the
// files the command line names once the current directory has changed.
#include "CommandLine.h"
#include "FileBytes.h"
#include "Workspace.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // A folder the program made, or an empty one, is a workspace; a folder
    // the user keeps other things in is not, nor is one that is not there.
    void isWorkspace_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<bool>("workspace");
        QTest::newRow("empty (./run.sh's first start)") << QStringList() << QStringList() << true;
        QTest::newRow("settings file")
            << QStringList{"Vantrel.ini", "notes.txt"} << QStringList() << true;
        QTest::newRow("kernel card") << QStringList{"KERNEL.kmc"} << QStringList() << true;
        QTest::newRow("game sources") << QStringList() << QStringList{"Sources/Game"} << true;
        QTest::newRow("a home: hidden files")
            << QStringList{".bashrc"} << QStringList{".config"} << false;
        QTest::newRow("other things")
            << QStringList{"notes.txt"} << QStringList{"Sources", "Cards"} << false;
        QTest::newRow("settings file of another case")
            << QStringList{"vantrel.ini"} << QStringList() << false;
    }
    void isWorkspace() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(bool, workspace);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString &folder : folders)
            QVERIFY(QDir(dir.path()).mkpath(folder));
        for (const QString &file : files)
            QVERIFY(WriteFile(dir.filePath(file), "x"));
        QCOMPARE(IsWorkspace(dir.path()), workspace);
        QVERIFY(!IsWorkspace(dir.filePath(QStringLiteral("missing"))));
    }

    // Outside a workspace: the documents folder's "Vantrel", or the folder
    // the preferences keep; an empty choice goes back to the default.
    void workspaceOutsideAWorkspace() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("config/vantrel.ini"));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("notes.txt")), "x"));
        QVERIFY(DefaultUserWorkspace().endsWith(QStringLiteral("/Vantrel")));
        QVERIFY(DefaultUserWorkspace().startsWith(QDir::homePath()));
        QCOMPARE(WorkspaceFor(dir.path(), config), DefaultUserWorkspace());

        QVERIFY(SetUserWorkspace(config, dir.filePath(QStringLiteral("mine/../games"))));
        QCOMPARE(WorkspaceFor(dir.path(), config), dir.filePath(QStringLiteral("games")));
        QVERIFY(SetUserWorkspace(config, QStringLiteral("Trinket"))); // relative: to the home
        QCOMPARE(UserWorkspace(config), QDir::home().filePath(QStringLiteral("Trinket")));

        const QString workspace = dir.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(workspace)); // empty: a workspace, used as it is
        QCOMPARE(WorkspaceFor(workspace, config), workspace);

        QVERIFY(SetUserWorkspace(config, QString()));
        QCOMPARE(UserWorkspace(config), DefaultUserWorkspace());
    }

    // Moving away from a start folder that holds other files asks once
    // (remembered per user) whether to work there after all.
    void choosingTheWorkspaceAsksOnce() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString started = dir.filePath(QStringLiteral("photos"));
        const QString games = dir.filePath(QStringLiteral("games"));
        QVERIFY(QDir().mkpath(started));
        QVERIFY(WriteFile(started + QStringLiteral("/cat.jpg"), "x"));
        const QString config = dir.filePath(QStringLiteral("config/vantrel.ini"));
        QVERIFY(SetUserWorkspace(config, games));
        QStringList asked;
        const auto answer = [&asked](bool Yes) {
            return [&asked, Yes](const QString &Started, const QString &Workspace) {
                asked << Started + QStringLiteral(" > ") + Workspace;
                return Yes;
            };
        };
        TWorkspaceStart start = ChooseWorkspace(started, config, answer(false));
        QCOMPARE(start.Folder, games);
        QVERIFY(start.Moved());
        QCOMPARE(asked, QStringList{started + QStringLiteral(" > ") + games});
        QVERIFY(start.Message().contains(games) && start.Message().contains(started));
        start = ChooseWorkspace(started, config, answer(true)); // the first time only
        QCOMPARE(start.Folder, games);
        QCOMPARE(asked.size(), 1);

        const QString otherUser = dir.filePath(QStringLiteral("other/vantrel.ini"));
        start = ChooseWorkspace(started, otherUser, answer(true));
        QCOMPARE(start.Folder, started);
        QVERIFY(!start.Moved());
        QCOMPARE(asked.size(), 2);

        const QString workspace = dir.filePath(QStringLiteral("work")); // empty: nothing to ask
        QVERIFY(QDir().mkpath(workspace));
        start = ChooseWorkspace(workspace, dir.filePath(QStringLiteral("third/vantrel.ini")),
                                answer(false));
        QCOMPARE(start.Folder, workspace);
        QCOMPARE(asked.size(), 2);
    }

    void absoluteFileArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("file") << QStringList{"game.sav"} << QStringList{"--", "/base/game.sav"};
        QTest::newRow("options, short and long")
            << QStringList{"-s", "States/a.sav", "--card=../x.kmc", "-r", "/abs/s.smc"}
            << QStringList{"--card=/x.kmc", "--state=/base/States/a.sav", "--run=/abs/s.smc"};
        QTest::newRow("file that looks like an option")
            << QStringList{"--", "-odd.prg"} << QStringList{"--", "/base/-odd.prg"};
        QTest::newRow("rejected: left to the window to report")
            << QStringList{"--bogus", "a.bin"} << QStringList{"--bogus", "a.bin"};
    }
    void absoluteFileArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(AbsoluteFileArguments(arguments, QStringLiteral("/base")), expected);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
