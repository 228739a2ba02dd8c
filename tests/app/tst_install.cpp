// `cmake --install` into a temporary prefix, and the installed tree checked
// the way a desktop reads it.
#include "FileBytes.h"
#include "RunProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString kAppId = QStringLiteral(VANTREL_APP_ID);

// A value of the build's CMake cache.
QString CacheValue(const QString &Name) {
    const QString cache =
        QString::fromUtf8(ReadFile(QStringLiteral(VANTREL_BINARY_DIR "/CMakeCache.txt")));
    const QRegularExpression line(QStringLiteral("^%1:[A-Z]+=(.*)$").arg(Name),
                                  QRegularExpression::MultilineOption);
    return line.match(cache).captured(1).trimmed();
}

// The MIME types the XML defines: type -> its globs and whether a magic
// string at offset 0 is given (the string).
struct TMimeType {
    QStringList Globs;
    bool CaseSensitive = true;
    QString Magic;
};

QMap<QString, TMimeType> ReadMimeXml(const QString &Path, QString &Error) {
    QFile file(Path);
    QMap<QString, TMimeType> types;
    if (!file.open(QIODevice::ReadOnly)) {
        Error = file.errorString();
        return types;
    }
    QXmlStreamReader xml(&file);
    QString current;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("mime-type")) {
            current = a.value(QLatin1String("type")).toString();
            types[current];
        } else if (xml.name() == QLatin1String("glob")) {
            types[current].Globs << a.value(QLatin1String("pattern")).toString();
            types[current].CaseSensitive &=
                a.value(QLatin1String("case-sensitive")) == QLatin1String("true");
        } else if (xml.name() == QLatin1String("match") &&
                   a.value(QLatin1String("offset")) == QLatin1String("0")) {
            types[current].Magic = a.value(QLatin1String("value")).toString();
        }
    }
    if (xml.hasError()) Error = xml.errorString();
    return types;
}

// The "Key=" line of the desktop entry's main group.
QString DesktopValue(const QByteArray &Entry, const QString &Key) {
    for (const QString &line : QString::fromUtf8(Entry).split(u'\n'))
        if (line.startsWith(Key + u'=')) return line.mid(Key.size() + 1);
    return {};
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FPrefix;
    QString P(const QString &Relative) const { return FPrefix.filePath(Relative); }
    static void ProgramRows() {
        QTest::addColumn<QString>("program");
        QTest::newRow("vantrel") << "vantrel";
        QTest::newRow("vantrel-run") << "vantrel-run";
    }

private slots:
    void initTestCase() {
        QVERIFY(FPrefix.isValid());
        const RunResult r =
            RunProcess(QStringLiteral(CMAKE_COMMAND),
                       {QStringLiteral("--install"), QStringLiteral(VANTREL_BINARY_DIR),
                        QStringLiteral("--prefix"), FPrefix.path()},
                       {}, FPrefix.path());
        QVERIFY2(r.finished && r.code == 0, r.out + r.err);
    }

    void filesInPlace_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        for (const char *tool : {"vantrel", "vantrel-run", "vantrel-mkcard"})
            QTest::newRow(tool) << QStringLiteral("bin/") + QLatin1String(tool) << true;
        QTest::newRow("desktop entry")
            << QStringLiteral("share/applications/%1.desktop").arg(kAppId) << false;
        QTest::newRow("metainfo") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId)
                                  << false;
        QTest::newRow("MIME types")
            << QStringLiteral("share/mime/packages/%1.xml").arg(kAppId) << false;
        QTest::newRow("vantrel-run manual") << "share/man/man1/vantrel-run.1.gz" << false;
        QTest::newRow("vantrel manual") << "share/man/man1/vantrel.1.gz" << false;
    }
    void filesInPlace() {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo info(P(path));
        QVERIFY2(info.isFile() && info.size() > 0, qPrintable(path));
        QCOMPARE(info.isExecutable(), executable);
    }

    // Every picture at every theme size: the program's icon and one for each
    // file kind, square, drawn (not blank).
    void iconsAtEverySize_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
            QTest::addRow("%dx%d", size, size) << size;
    }
    void iconsAtEverySize() {
        QFETCH(int, size);
        const QString dir = P(QStringLiteral("share/icons/hicolor/%1x%1/").arg(size));
        const QStringList names = {QStringLiteral("apps/%1.png").arg(kAppId),
                                   QStringLiteral("mimetypes/application-x-vantrel-card.png"),
                                   QStringLiteral("mimetypes/application-x-vantrel-scenario.png"),
                                   QStringLiteral("mimetypes/application-x-vantrel-state.png")};
        QSet<QByteArray> distinct;
        for (const QString &name : names) {
            const QImage image(dir + name);
            QVERIFY2(!image.isNull(), qPrintable(name));
            QCOMPARE(image.size(), QSize(size, size));
            int opaque = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    opaque += qAlpha(image.pixel(x, y)) > 128;
            QVERIFY2(opaque > size * size / 4, qPrintable(name));
            distinct.insert(ReadFile(dir + name));
        }
        QCOMPARE(distinct.size(), names.size());
    }

    void desktopEntry() {
        const QString path = P(QStringLiteral("share/applications/%1.desktop").arg(kAppId));
        const QByteArray entry = ReadFile(path);
        QCOMPARE(DesktopValue(entry, QStringLiteral("Exec")), QStringLiteral("vantrel %f"));
        QCOMPARE(DesktopValue(entry, QStringLiteral("Icon")), kAppId);
        const QStringList categories =
            DesktopValue(entry, QStringLiteral("Categories")).split(u';', Qt::SkipEmptyParts);
        QVERIFY(categories.contains(QStringLiteral("Education")));
        QVERIFY(categories.contains(QStringLiteral("Development")));
        const QString validator =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed");
        const RunResult r = RunProcess(validator, {path}, {}, FPrefix.path());
        QVERIFY2(r.finished && r.code == 0, r.out + r.err);
        QVERIFY2(!r.out.contains("error") && !r.out.contains("warning"), r.out);
    }

    void metainfoValidates() {
        const QString path = P(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId));
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        if (validator.isEmpty()) QSKIP("appstreamcli is not installed");
        const RunResult r =
            RunProcess(validator, {QStringLiteral("validate"), QStringLiteral("--no-net"), path},
                       {}, FPrefix.path());
        QVERIFY2(r.finished && r.code == 0, r.out + r.err);
    }

    // The types the MIME XML defines are those the desktop entry opens, a
    // desktop that reads the installed tree names each file kind by them, and
    // a saved game is known by its header whatever its name.
    void mimeTypesAgreeWithTheDesktopEntry() {
        QString error;
        const QMap<QString, TMimeType> types =
            ReadMimeXml(P(QStringLiteral("share/mime/packages/%1.xml").arg(kAppId)), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QByteArray entry =
            ReadFile(P(QStringLiteral("share/applications/%1.desktop").arg(kAppId)));
        const QStringList opened =
            DesktopValue(entry, QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
        QCOMPARE(QSet<QString>(opened.begin(), opened.end()),
                 QSet<QString>(types.keyBegin(), types.keyEnd()));
        for (const TMimeType &type : types)
            QVERIFY(type.CaseSensitive); // as the program decides by name
        QCOMPARE(types.value(QStringLiteral("application/x-vantrel-state")).Magic,
                 QStringLiteral("STZ*"));

        // The installed tree first, the system's types after it.
        qputenv("XDG_DATA_HOME", P(QStringLiteral("nothing")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS",
                (P(QStringLiteral("share")) + ":/usr/local/share:/usr/share").toLocal8Bit());
        QTemporaryDir files;
        QVERIFY(files.isValid());
        const struct {
            const char *Name;
            QByteArray Bytes;
            const char *Type;
        } cases[] = {
            {"game.sav", QByteArray("STZ*") + QByteArray(40, '\0'), "application/x-vantrel-state"},
            {"game-without-ending", QByteArray("STZ*") + QByteArray(40, '\1'),
             "application/x-vantrel-state"},
            {"CFFA1.kmc", QByteArray("KMC*\x01\x08\x00", 7) + QByteArray(600, '\0'),
             "application/x-vantrel-card"},
            {"Lesson1.smc", QByteArray("KMC*\x01\x08\x00", 7) + QByteArray(600, '\0'),
             "application/x-vantrel-scenario"},
        };
        QMimeDatabase db;
        for (const auto &c : cases) {
            const QString path = files.filePath(QLatin1String(c.Name));
            QVERIFY(WriteFile(path, c.Bytes));
            QCOMPARE(db.mimeTypeForFile(path).name(), QLatin1String(c.Type));
        }
        QVERIFY(db.mimeTypeForName(QStringLiteral("application/x-vantrel-scenario"))
                    .inherits(QStringLiteral("application/x-vantrel-card")));
    }

    void manualPagesRender_data() { ProgramRows(); }
    // Rendered without warnings, naming every option the program's --help
    // lists; vantrel-run's page names every exit code.
    void manualPagesRender() {
        QFETCH(QString, program);
        const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
        if (man.isEmpty()) QSKIP("man is not installed");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(man,
                {QStringLiteral("--warnings"), QStringLiteral("-P"), QStringLiteral("cat"),
                 QStringLiteral("-l"), P(QStringLiteral("share/man/man1/%1.1.gz").arg(program))});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        const QByteArray warnings = p.readAllStandardError();
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(warnings.isEmpty(), warnings);
        QVERIFY2(text.contains(QStringLiteral("NAME")) && text.contains(QStringLiteral("OPTIONS")),
                 qPrintable(text));
        const RunResult help = RunProcess(P(QStringLiteral("bin/") + program),
                                          {QStringLiteral("--help")}, {}, FPrefix.path());
        QCOMPARE(help.code, 0);
        const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
        QStringList listed;
        for (const auto &m : option.globalMatch(QString::fromUtf8(help.out)))
            listed << m.captured();
        QVERIFY(listed.contains(QStringLiteral("--version")));
        for (const QString &name : listed)
            QVERIFY2(text.contains(name), qPrintable(name));
        if (program != QLatin1String("vantrel-run")) return;
        const QString status = text.section(QStringLiteral("EXIT STATUS"), 1);
        for (const char *code : {"0 ", "1 ", "2 ", "3 "})
            QVERIFY2(status.contains(QStringLiteral("\n       ") + QLatin1String(code)), code);
        QVERIFY(status.contains(QStringLiteral("--max-cycles")));
        QVERIFY(status.contains(QStringLiteral("breakpoint or watchpoint")));
    }

    // The installed programs answer --version with the project's version,
    // without a display.
    void versionOption_data() { ProgramRows(); }
    void versionOption() {
        QFETCH(QString, program);
        const QString version = CacheValue(QStringLiteral("CMAKE_PROJECT_VERSION"));
        QVERIFY(!version.isEmpty());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        p.setProcessEnvironment(env);
        p.start(P(QStringLiteral("bin/") + program), {QStringLiteral("--version")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), program + u' ' + version + u'\n');
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
