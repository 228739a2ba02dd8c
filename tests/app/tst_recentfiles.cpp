// The recent files list in the settings file.
#include "RecentFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestRecentFiles : public QObject {
    Q_OBJECT

private:
    // The temporary folder is made once for the whole test object, so every test function writes
    // its settings file at the same path inside it.
    QTemporaryDir FDir;
    QString Settings() const { return FDir.filePath(QStringLiteral("Vantrel.ini")); }

private slots:
    // Runs before each test function, so each one starts with no list left behind by the previous
    // test.
    void init() { QFile::remove(Settings()); }

    // Newest first; a file opened again moves up instead of showing twice.
    void newestFirstWithoutRepeats() {
        TRecentFiles recent(Settings());
        QVERIFY(recent.Files().isEmpty());
        for (const char *name : {"/w/a.sav", "/w/b.kmc", "/w/c.smc", "/w/a.sav"})
            recent.Add(QLatin1String(name));
        // Trace: a, b and c are added to give c, b, a. Adding a again moves it to the front,
        // giving a, c, b with no second a.
        QCOMPARE(recent.Files(), QStringList({"/w/a.sav", "/w/c.smc", "/w/b.kmc"}));
        // Read back from the file by another reader.
        QCOMPARE(TRecentFiles(Settings()).Files(), recent.Files());
    }

    void keepsTheLastTen() {
        TRecentFiles recent(Settings());
        for (int i = 1; i <= 12; ++i)
            recent.Add(QStringLiteral("/w/%1.bin").arg(i));
        const QStringList files = recent.Files();
        QCOMPARE(files.size(), TRecentFiles::MaxFiles);
        QCOMPARE(files.first(), QStringLiteral("/w/12.bin"));
        QCOMPARE(files.last(), QStringLiteral("/w/3.bin"));
    }

    // Names are kept absolute and come back as written, commas included.
    void namesKeptWhole() {
        const QString old = QDir::currentPath();
        // The relative name is resolved against the current directory at the time of Add.
        // Restoring the old directory before comparing shows that the stored name no longer
        // depends on it.
        QVERIFY(QDir::setCurrent(FDir.path()));
        TRecentFiles recent(Settings());
        recent.Add(QStringLiteral("States/one, two.sav"));
        QVERIFY(QDir::setCurrent(old));
        QCOMPARE(recent.Files(), QStringList{QDir(FDir.path()).filePath("States/one, two.sav")});
        // The semicolon and the equals sign have meaning in an INI file. A fresh reader must still
        // get the name back unchanged.
        recent.Add(QStringLiteral("/w/x=1;y.prg"));
        QCOMPARE(TRecentFiles(Settings()).Files().first(), QStringLiteral("/w/x=1;y.prg"));
    }

    void removeAndClear() {
        TRecentFiles recent(Settings());
        for (const char *name : {"/w/a.sav", "/w/b.kmc", "/w/c.smc"})
            recent.Add(QLatin1String(name));
        recent.Remove(QStringLiteral("/w/b.kmc"));
        // Removing the middle entry leaves the other two in their newest-first order.
        QCOMPARE(recent.Files(), QStringList({"/w/c.smc", "/w/a.sav"}));
        recent.Clear();
        QVERIFY(recent.Files().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
