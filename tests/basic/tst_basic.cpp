// The BASIC interpreter run on vantrel-run: a table of short cases with their
// exact output, and longer programs with their transcripts.
#include "BasicCases.h"
#include "RunProcess.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString CasesDir = QStringLiteral(VANTREL_SOURCE_DIR "/tests/basic/cases");
const QString ProgramsDir = QStringLiteral(VANTREL_SOURCE_DIR "/tests/basic/programs");

// Runs typed input on the built-in BASIC from its Ready prompt.
RunResult RunBasic(const QByteArray &Input, bool CFFA1, const QString &Dir) {
    QStringList args{QStringLiteral("--basic"), QStringLiteral("--max-cycles"),
                     QStringLiteral("3000000000")};
    if (CFFA1) {
        const QString card = Dir + QStringLiteral("/test.kmc");
        QFile::remove(card);
        args << QStringLiteral("--cffa1") << QStringLiteral("--card") << card;
    }
    return RunProcess(QStringLiteral(VANTREL_RUN), args, Input, Dir);
}

} // namespace

class TestBasic : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void cases_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("cffa1");
        const QStringList files =
            QDir(CasesDir).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString &f : files) {
            for (const TBasicCase &c : ReadBasicCases(CasesDir + QLatin1Char('/') + f)) {
                const QString row = f.chopped(4) + QStringLiteral(": ") + c.Name;
                QTest::newRow(qPrintable(row)) << c.Input << c.Expected << c.CFFA1;
            }
        }
    }
    void cases() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QFETCH(bool, cffa1);
        const RunResult r = RunBasic(input, cffa1, FDir.path());
        QVERIFY2(r.finished && r.code == 0, r.err.constData());
        QCOMPARE(ComparedOutput(QString::fromLatin1(r.out), input),
                 ComparedOutput(expected, QByteArray()));
    }

    // NAME.bas typed in and run, NAME.in typed while it runs, NAME.out the
    // transcript after RUN.
    void programs_data() {
        QTest::addColumn<QString>("name");
        const QStringList files =
            QDir(ProgramsDir).entryList({QStringLiteral("*.bas")}, QDir::Files, QDir::Name);
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << f.chopped(4);
    }
    void programs() {
        QFETCH(QString, name);
        const auto read = [&name](const char *ext) {
            QFile f(ProgramsDir + QLatin1Char('/') + name + QLatin1String(ext));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray input = read(".bas") + "RUN\n" + read(".in");
        const QString expected = QString::fromLatin1(read(".out"));
        QVERIFY(!expected.isEmpty());
        const RunResult r = RunBasic(input, false, FDir.path());
        QVERIFY2(r.finished && r.code == 0, r.err.constData());
        QCOMPARE(ComparedOutput(QString::fromLatin1(r.out), input),
                 ComparedOutput(expected, QByteArray()));
    }
};

QTEST_GUILESS_MAIN(TestBasic)
#include "tst_basic.moc"
