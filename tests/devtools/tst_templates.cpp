// The program templates built through the real pipeline (cc65 in /usr/bin and
// the stock clib files), without a window, and run on the headless machine.
#include "BuildRunner.h"
#include "CompileForm.h"
#include "CurrentDirFixture.h"
#include "ErrorBox.h"
#include "Resources.h"
#include "Workspace.h"

#include <QListWidget>
#include <QProcess>
#include <QTest>

// Each test writes source into the directory TCurrentDirFixture provides, after SetUpWorkspace has
// prepared it, and then builds it with BuildGameProgram.
class TestTemplates : public QObject {
    Q_OBJECT

private:
    // Starts the VANTREL_RUN program with the binary as its only argument and closes the program's
    // input, so a read there sees end of file instead of blocking. After 30 seconds it gives up
    // and returns "<timeout>", which then fails the output comparison; otherwise standard output
    // is decoded as Latin-1.
    static QString Run(const QString &Binary) {
        QProcess p;
        p.start(QStringLiteral(VANTREL_RUN), {Binary});
        p.closeWriteChannel();
        if (!p.waitForFinished(30000)) return QStringLiteral("<timeout>");
        return QString::fromLatin1(p.readAllStandardOutput());
    }
    // Item texts in list order; an empty list gives an empty result.
    static QStringList Lines(const QListWidget &list) {
        QStringList lines;
        for (int i = 0; i < list.count(); ++i)
            lines << list.item(i)->text();
        return lines;
    }

private slots:
    void initTestCase() {
        // Turns each error-box message into a warning, so it shows up in the test log.
        SetErrorHandler([](const QString &m) { qWarning("error box: %s", qPrintable(m)); });
    }

    // Each row gives the file name to save as, the resource holding the template source, and the
    // exact standard output expected.
    void templatesBuildAndRun_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("output");
        QTest::newRow("C") << "hello.c"
                           << "TMPL_C"
                           << "Hello World from C!\n";
        QTest::newRow("assembly") << "hello.s"
                                  << "TMPL_ASM"
                                  << "Hello World from Assembly!\n"; // its own line
    }
    void templatesBuildAndRun() {
        QFETCH(QString, name);
        QFETCH(QString, resource);
        QFETCH(QString, output);
        TCurrentDirFixture dir;
        QVERIFY(dir.IsValid());
        // An empty result from SetUpWorkspace counts as success.
        QVERIFY(SetUpWorkspace().isEmpty());
        // For a C file the include goes after the first line, at the first newline's index plus
        // one. With no newline at all, -1 + 1 puts it at position 0.
        QByteArray source = Resource(resource);
        if (name.endsWith(QLatin1String(".c"))) // the editor adds the header's include
            source.insert(source.indexOf('\n') + 1, "#include \"sim.h\"\n");
        // sim.h is written beside the source so the quoted include finds it.
        QVERIFY(dir.Write(QStringLiteral("Sources/Game/sim.h"),
                          Resource(QStringLiteral("SIM_HEADER"))));
        QVERIFY(dir.Write(QStringLiteral("Sources/Game/") + name, source));

        const TBuildResult build =
            BuildGameProgram(dir.FilePath(QStringLiteral("Sources/Game/") + name));
        QVERIFY2(build.Success, qPrintable(build.Lines.join('\n')));
        const QStringList lines = build.Lines;
        // A clean build gives exactly two lines, the success message and the size line, so any
        // extra line, a warning for instance, fails the count.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), QStringLiteral("Compilation was successful."));
        QVERIFY2(lines.last().startsWith(QStringLiteral("Program size: ")) &&
                     lines.last().endsWith(QStringLiteral(" of 4,094 bytes.")),
                 qPrintable(lines.last()));
        // Both names have a two-character extension, so dropping two characters and adding .bin
        // gives hello.bin for hello.c and for hello.s alike.
        const QString binary =
            dir.FilePath(QStringLiteral("Sources/Game/") + name.left(name.size() - 2) + ".bin");
        QCOMPARE(build.ProgramPath, binary);
        QCOMPARE(Run(binary), output);
    }

    void aBuildErrorShowsTheCompilersMessage() {
        TCurrentDirFixture dir;
        QVERIFY(SetUpWorkspace().isEmpty());
        QVERIFY(dir.Write(QStringLiteral("Sources/Game/bad.c"), "int main(){ return x; }\n"));
        const TBuildResult build =
            BuildGameProgram(dir.FilePath(QStringLiteral("Sources/Game/bad.c")));
        // The undeclared x must make the build fail.
        QVERIFY(!build.Success);
        TCompileForm form;
        form.ShowResult(build);
        QVERIFY(form.isVisible());
        // The form's message list must name the file and contain "Error", and the failed build
        // must leave no binary behind.
        const QString text = Lines(*form.Messages).join('\n');
        QVERIFY2(text.contains(QStringLiteral("bad.c")) && text.contains(QStringLiteral("Error")),
                 qPrintable(text));
        QVERIFY(!QFile::exists(dir.FilePath(QStringLiteral("Sources/Game/bad.bin"))));
    }
};

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
