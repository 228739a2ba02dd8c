// The settings file, the cc65 folder normalisation and the preferences dialog.
#include "CurrentDirFixture.h"
#include "ErrorBox.h"
#include "PrefsForm.h"
#include "Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestSettings : public QObject {
    Q_OBJECT

    QStringList FErrors;

private slots:
    void initTestCase() {
        SetErrorHandler([this](const QString &Message) { FErrors.append(Message); });
    }
    void init() { FErrors.clear(); }

    void readsValueOrDefault_data();
    void readsValueOrDefault();
    void readsFileAtEveryCall();
    void writesToCurrentDirectory();
    void unwritableFileIsReported();
    void normalise_data();
    void normalise();
    void normaliseLooksForFiles();
    void dialogLayout();
    void dialogEditingDoneWrites_data();
    void dialogEditingDoneWrites();
    void dialogCloseFinishesEdit();
    void dialogWithoutEditWritesNothing();
    void dialogBrowsePicksFolder();
    void consoleLines_data();
    void consoleLines();
    void dialogConsoleLinesWrites();
    void debugInfoCheckBox();
};

// Each row sets up the settings file, or leaves it absent, and gives the expected cc65 value. A
// missing file, an empty file, another section or another key all fall back to "/usr/bin/". A key
// that is present is returned exactly as written.
void TestSettings::readsValueOrDefault_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("expected");
    const QString def = QStringLiteral("/usr/bin/");
    QTest::newRow("no file") << false << QByteArray() << def;
    QTest::newRow("empty file") << true << QByteArray() << def;
    QTest::newRow("other section") << true << QByteArray("[Other]\ncc65=/opt/x/\n") << def;
    QTest::newRow("other key") << true << QByteArray("[Preferences]\ncc=/opt/x/\n") << def;
    QTest::newRow("value") << true << QByteArray("[Preferences]\ncc65=/opt/cc65/bin/\n")
                           << QStringLiteral("/opt/cc65/bin/");
    // CRLF line ends are accepted, and the stored text is not normalised, so "/opt/cc65" comes
    // back without a trailing separator.
    QTest::newRow("value as typed")
        << true << QByteArray("[Preferences]\r\ncc65=/opt/cc65\r\n") << QStringLiteral("/opt/cc65");
    // The comma must survive, so the value is read as one string and not split the way an INI list
    // would be.
    QTest::newRow("value with comma") << true << QByteArray("[Preferences]\ncc65=/opt/a,b/bin/\n")
                                      << QStringLiteral("/opt/a,b/bin/");
    // A key that exists but is empty counts as set, so the result is an empty string and not the
    // default.
    QTest::newRow("empty value") << true << QByteArray("[Preferences]\ncc65=\n") << QString();
}

void TestSettings::readsValueOrDefault() {
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    // Each row gets a fresh fixture, and Vantrel.ini is looked up in the fixture's folder, so one
    // row's file cannot leak into another.
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    if (fileExists) QVERIFY(dir.Write(QStringLiteral("Vantrel.ini"), ini));
    QCOMPARE(GetCC65Directory(), expected);
    // Reading never creates the file.
    QCOMPARE(QFile::exists(dir.FilePath(QStringLiteral("Vantrel.ini"))), fileExists);
}

void TestSettings::readsFileAtEveryCall() {
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    QVERIFY(dir.Write(QStringLiteral("Vantrel.ini"), "[Preferences]\ncc65=/first/\n"));
    QCOMPARE(GetCC65Directory(), QStringLiteral("/first/"));
    // SetCC65Directory returns whether the write worked, and the blank and comma must round-trip
    // unchanged.
    QVERIFY(SetCC65Directory(QStringLiteral("/second, one/")));
    QCOMPARE(GetCC65Directory(), QStringLiteral("/second, one/"));
    // Changed behind the program's back (another length, so the change shows).
    QVERIFY(dir.Write(QStringLiteral("Vantrel.ini"), "[Preferences]\ncc65=/third/folder/\n"));
    // The file is read again from disk, so the value just set does not mask an outside change.
    QCOMPARE(GetCC65Directory(), QStringLiteral("/third/folder/"));
    QVERIFY(QFile::remove(dir.FilePath(QStringLiteral("Vantrel.ini"))));
    // Removing the file brings back the default at once.
    QCOMPARE(GetCC65Directory(), QStringLiteral("/usr/bin/"));
}

void TestSettings::writesToCurrentDirectory() {
    TCurrentDirFixture first;
    QVERIFY(first.IsValid());
    // The settings path is Vantrel.ini inside the folder of the live fixture.
    QCOMPARE(SettingsFilePath(), first.FilePath(QStringLiteral("Vantrel.ini")));
    QVERIFY(SetCC65Directory(QStringLiteral("/opt/my tools/")));
    // A plain INI file any program (or person) can read.
    const QSettings ini(first.FilePath(QStringLiteral("Vantrel.ini")), QSettings::IniFormat);
    // Reading the file back with QSettings in INI format shows exactly one group, Preferences,
    // with key cc65.
    QCOMPARE(ini.childGroups(), QStringList{QStringLiteral("Preferences")});
    QCOMPARE(ini.value(QStringLiteral("Preferences/cc65")).toString(),
             QStringLiteral("/opt/my tools/"));
    // The raw bytes are checked too, so the header appears literally and not only as QSettings
    // interprets it.
    QVERIFY(first.Read(QStringLiteral("Vantrel.ini")).contains("[Preferences]"));
    {
        // Another current directory has its own file.
        TCurrentDirFixture second;
        QVERIFY(second.IsValid());
        // The nested fixture's folder has no file, so the default applies, and its write must not
        // touch the first folder's file.
        QCOMPARE(GetCC65Directory(), QStringLiteral("/usr/bin/"));
        QVERIFY(SetCC65Directory(QStringLiteral("/elsewhere/")));
        QCOMPARE(GetCC65Directory(), QStringLiteral("/elsewhere/"));
    }
    // Once the second fixture is gone, reads use the first folder again, and its file still holds
    // the earlier value.
    QCOMPARE(GetCC65Directory(), QStringLiteral("/opt/my tools/"));
}

void TestSettings::unwritableFileIsReported() {
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    // A folder in the way of the file cannot be written, even by root.
    QVERIFY(QDir(dir.Path()).mkdir(QStringLiteral("Vantrel.ini")));
    QVERIFY(!SetCC65Directory(QStringLiteral("/opt/")));
    TPrefsForm form;
    form.CC65Directory->setText(QStringLiteral("/opt/"));
    // The handler is called directly, without showing the form. It must report the failure through
    // the error handler exactly once, with the settings file path in the message.
    form.CC65DirectoryEditingDone();
    QCOMPARE(FErrors.size(), 1);
    QVERIFY2(FErrors[0].contains(SettingsFilePath()), qPrintable(FErrors[0]));
}

void TestSettings::normalise_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Fake layout: flat holds cc65 directly, so only trailing separators are fixed up.
    QTest::newRow("holds cc65") << "/opt/flat"
                                << "/opt/flat/";
    QTest::newRow("holds cc65, separator") << "/opt/flat/"
                                           << "/opt/flat/";
    QTest::newRow("holds cc65, separators") << "/opt/flat///"
                                            << "/opt/flat/";
    // "/opt/kit" has no cc65, but "/opt/kit/bin/cc65" is listed, so the bin subfolder is chosen.
    QTest::newRow("bin holds cc65") << "/opt/kit"
                                    << "/opt/kit/bin/";
    QTest::newRow("bin holds cc65, separator") << "/opt/kit/"
                                               << "/opt/kit/bin/";
    // "/opt/kit/bin" holds cc65 itself, so no second "bin" is appended.
    QTest::newRow("bin picked itself") << "/opt/kit/bin"
                                       << "/opt/kit/bin/";
    // When both the folder and its bin subfolder hold cc65, the folder itself wins.
    QTest::newRow("both hold cc65") << "/opt/both"
                                    << "/opt/both/";
    // With cc65 in neither place, the text is kept and only a single trailing separator is
    // ensured.
    QTest::newRow("neither") << "/opt/none"
                             << "/opt/none/";
    QTest::newRow("neither, separator") << "/opt/none/"
                                        << "/opt/none/";
    QTest::newRow("blanks") << "/opt/my kit"
                            << "/opt/my kit/bin/";
    QTest::newRow("relative") << "tools"
                              << "tools/bin/";
    // "/" has no cc65 but "/bin/cc65" is listed, giving "/bin/" without a doubled separator.
    QTest::newRow("root") << "/"
                          << "/bin/";
    // Empty input stays empty, and no separator is added.
    QTest::newRow("empty") << ""
                           << "";
}

void TestSettings::normalise() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QSet<QString> files{"/opt/flat/cc65",     "/opt/kit/bin/cc65",    "/opt/both/cc65",
                              "/opt/both/bin/cc65", "/opt/my kit/bin/cc65", "tools/bin/cc65",
                              "/bin/cc65"};
    QStringList asked;
    // Stands in for the disk check: answers from the fixed set and records every path asked about.
    const auto isFile = [&](const QString &Path) {
        asked.append(Path);
        return files.contains(Path);
    };
    QCOMPARE(NormaliseCC65Directory(text, isFile), expected);
    // Every probed path must name the cc65 file with no "//", which proves that trailing
    // separators such as in "/opt/flat///" are trimmed before joining.
    for (const QString &path : asked)
        QVERIFY2(path.endsWith(QStringLiteral("/cc65")) && !path.contains(QStringLiteral("//")),
                 qPrintable(path));
}

void TestSettings::normaliseLooksForFiles() {
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    QVERIFY(dir.Write(QStringLiteral("flat/cc65"), "#"));
    QVERIFY(dir.Write(QStringLiteral("kit/bin/cc65"), "#"));
    // A folder named cc65 is not the program.
    QVERIFY(QDir(dir.Path()).mkpath(QStringLiteral("odd/cc65")));
    QVERIFY(dir.Write(QStringLiteral("odd/bin/cc65"), "#"));
    const QString root = dir.Path();
    // The one-argument overload checks the real file system.
    QCOMPARE(NormaliseCC65Directory(root + "/flat"), root + "/flat/");
    QCOMPARE(NormaliseCC65Directory(root + "/kit"), root + "/kit/bin/");
    // odd/cc65 is a directory, so only odd/bin/cc65 counts as the program, giving the bin
    // subfolder.
    QCOMPARE(NormaliseCC65Directory(root + "/odd/"), root + "/odd/bin/");
    // A folder that does not exist is kept, with a trailing separator added.
    QCOMPARE(NormaliseCC65Directory(root + "/missing"), root + "/missing/");
}

void TestSettings::dialogLayout() {
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    {
        TPrefsForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Preferences"));
        // Equal minimum and maximum sizes fix the window at 434 by 163.
        QCOMPARE(form.minimumSize(), QSize(434, 163));
        QCOMPARE(form.maximumSize(), QSize(434, 163));
        QCOMPARE(form.Label1->text(), QStringLiteral("CC65 Directory:"));
        QVERIFY(form.Label1->font().bold());
        // Label, line edit and browse button run left to right without overlapping.
        QVERIFY(form.Label1->geometry().right() < form.CC65Directory->geometry().left());
        QVERIFY(form.CC65Directory->geometry().right() <
                form.CC65DirectoryButton->geometry().left());
        QCOMPARE(form.CloseBtn->text(), QStringLiteral("Close"));
        QVERIFY(QRect(0, 0, 434, 163).contains(form.CloseBtn->geometry()));
        QVERIFY(QRect(0, 0, 434, 163).contains(form.CC65DirectoryButton->geometry()));
        // No settings file: the default, and no file made by showing it.
        QCOMPARE(form.CC65Directory->text(), QStringLiteral("/usr/bin/"));
        form.show();
        // Closing without an edit must not create the settings file.
        form.CloseBtn->click();
        QVERIFY(!form.isVisible());
        QVERIFY(!QFile::exists(SettingsFilePath()));
    }
    // The value is written before the second form is constructed, so the form must read settings
    // when it is built.
    QVERIFY(SetCC65Directory(QStringLiteral("/opt/cc65/bin/")));
    TPrefsForm form;
    QCOMPARE(form.CC65Directory->text(), QStringLiteral("/opt/cc65/bin/"));
    QVERIFY(FErrors.isEmpty());
}

void TestSettings::dialogEditingDoneWrites_data() {
    // "@" is replaced at run time by the fixture's folder, which is not known when the rows are
    // built.
    QTest::addColumn<QString>("typed"); // "@" stands for the test's folder
    QTest::addColumn<QString>("stored");
    QTest::newRow("bin subfolder") << "@/kit"
                                   << "@/kit/bin/";
    QTest::newRow("folder itself") << "@/flat/"
                                   << "@/flat/";
    QTest::newRow("separator added") << "@/flat"
                                     << "@/flat/";
    // Typing the default back in keeps "/usr/bin/" as the stored value.
    QTest::newRow("unchanged default") << "/usr/bin/"
                                       << "/usr/bin/";
}

void TestSettings::dialogEditingDoneWrites() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    QVERIFY(dir.Write(QStringLiteral("flat/cc65"), "#"));
    QVERIFY(dir.Write(QStringLiteral("kit/bin/cc65"), "#"));
    typed.replace(u'@', dir.Path());
    stored.replace(u'@', dir.Path());

    TPrefsForm form;
    form.show();
    // Key events need an exposed window, and the line edit needs focus.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.CC65Directory->setFocus();
    // Selecting all first makes the typed text replace the default instead of appending to it.
    form.CC65Directory->selectAll();
    QTest::keyClicks(form.CC65Directory, typed);
    // Before Return the text is exactly as typed, so normalisation happens only when editing is
    // done.
    QCOMPARE(form.CC65Directory->text(), typed);
    // Return ends the edit: the line edit shows the normalised folder and the settings hold the
    // same value.
    QTest::keyClick(form.CC65Directory, Qt::Key_Return);
    QCOMPARE(form.CC65Directory->text(), stored);
    QCOMPARE(GetCC65Directory(), stored);
    QVERIFY(FErrors.isEmpty());
}

void TestSettings::dialogCloseFinishesEdit() {
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    QVERIFY(dir.Write(QStringLiteral("kit/bin/cc65"), "#"));
    TPrefsForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.CC65Directory->setFocus();
    form.CC65Directory->selectAll();
    QTest::keyClicks(form.CC65Directory, dir.Path() + QStringLiteral("/kit"));
    // No Return is pressed, so clicking Close must still commit the pending edit, normalised from
    // kit to kit/bin/.
    QTest::mouseClick(form.CloseBtn, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(GetCC65Directory(), dir.Path() + QStringLiteral("/kit/bin/"));
}

void TestSettings::dialogWithoutEditWritesNothing() {
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    TPrefsForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.CC65Directory->setFocus();
    // Return with the text unchanged, followed by Close, must write nothing, so no file appears.
    QTest::keyClick(form.CC65Directory, Qt::Key_Return);
    QTest::mouseClick(form.CloseBtn, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QVERIFY(!QFile::exists(SettingsFilePath()));
    QCOMPARE(GetCC65Directory(), QStringLiteral("/usr/bin/"));
}

void TestSettings::dialogBrowsePicksFolder() {
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    QVERIFY(dir.Write(QStringLiteral("kit/bin/cc65"), "#"));
    TPrefsForm form;
    form.CC65Directory->setText(dir.Path());
    bool sawDialog = false;
    bool hidesHidden = false;
    // The browse dialog runs modally inside click(). This zero-delay timer fires within that
    // dialog's event loop, finds the dialog, records its filter, selects kit and accepts. If no
    // dialog is found, sawDialog stays false and the test fails.
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = form.findChild<QFileDialog *>();
        if (!dialog) return;
        sawDialog = true;
        // A filter without QDir::Hidden means hidden entries are not listed.
        hidesHidden = !(dialog->filter() & QDir::Hidden);
        dialog->setDirectory(dir.Path());
        dialog->selectFile(dir.FilePath(QStringLiteral("kit")));
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept is protected
    });
    form.CC65DirectoryButton->click();
    QVERIFY(sawDialog);
    QVERIFY(hidesHidden);
    // The picked folder goes through the same normalisation: kit holds only bin/cc65, so kit/bin/
    // is shown and stored.
    QCOMPARE(form.CC65Directory->text(), dir.Path() + QStringLiteral("/kit/bin/"));
    QCOMPARE(GetCC65Directory(), dir.Path() + QStringLiteral("/kit/bin/"));
}

void TestSettings::consoleLines_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("expected");
    // A missing or unparsable value gives 10000. Values are clamped to the range 100 to 1000000,
    // so 3 becomes 100 and 99999999 becomes 1000000.
    QTest::newRow("no value") << QByteArray("[Preferences]\ncc65=/x/\n") << 10000;
    QTest::newRow("value") << QByteArray("[Preferences]\nConsoleLines=2500\n") << 2500;
    QTest::newRow("not a number") << QByteArray("[Preferences]\nConsoleLines=many\n") << 10000;
    QTest::newRow("too small") << QByteArray("[Preferences]\nConsoleLines=3\n") << 100;
    QTest::newRow("too large") << QByteArray("[Preferences]\nConsoleLines=99999999\n") << 1000000;
}

void TestSettings::consoleLines() {
    QFETCH(QByteArray, ini);
    QFETCH(int, expected);
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    QVERIFY(dir.Write(QStringLiteral("Vantrel.ini"), ini));
    QCOMPARE(GetConsoleLines(), expected);
}

void TestSettings::dialogConsoleLinesWrites() {
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    QVERIFY(SetCC65Directory(QStringLiteral("/opt/cc65/bin/")));
    TPrefsForm form;
    // With no ConsoleLines key, the spin box starts at the default, 10000.
    QCOMPARE(form.ConsoleLines->value(), 10000);
    form.show();
    form.ConsoleLines->setFocus();
    form.ConsoleLines->selectAll();
    QTest::keyClicks(form.ConsoleLines, QStringLiteral("500"));
    // Close commits the spin box value, and the stored cc65 folder must survive that write.
    form.CloseBtn->click();
    QCOMPARE(GetConsoleLines(), 500);
    // The other preference is kept.
    QCOMPARE(GetCC65Directory(), QStringLiteral("/opt/cc65/bin/"));
    QVERIFY(FErrors.isEmpty());
}

// On without a settings file; a click writes it at once, the other
// preferences stay, and the next dialog shows it.
void TestSettings::debugInfoCheckBox() {
    TCurrentDirFixture dir;
    QVERIFY(dir.IsValid());
    // With no settings file, debug info defaults to on.
    QVERIFY(GetDebugInfo());
    {
        TPrefsForm form;
        QVERIFY(form.DebugInfo->isChecked());
        QVERIFY(!QFile::exists(SettingsFilePath()));
        // Written after the form was built, so the checkbox's write must keep a key the form never
        // loaded.
        QVERIFY(SetCC65Directory(QStringLiteral("/opt/cc65/bin/")));
        form.show();
        // The click lands 8 pixels from the left edge, at half the widget's height.
        QTest::mouseClick(form.DebugInfo, Qt::LeftButton, {},
                          QPoint(8, form.DebugInfo->height() / 2));
        QVERIFY(!form.DebugInfo->isChecked());
        // The new state is stored at once, with no Close needed.
        QVERIFY(!GetDebugInfo());
        QCOMPARE(GetCC65Directory(), QStringLiteral("/opt/cc65/bin/"));
    }
    TPrefsForm again;
    // A new form reads the stored off state.
    QVERIFY(!again.DebugInfo->isChecked());
    again.DebugInfo->click();
    QVERIFY(GetDebugInfo());
    QVERIFY(FErrors.isEmpty());
}

// QTEST_MAIN creates the QApplication that the widgets need and runs every private slot. The moc
// include is required because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
