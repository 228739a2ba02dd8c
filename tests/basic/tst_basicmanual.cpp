// Every runnable example of the BASIC manual, run on vantrel-run: a
// <pre class="run"> block typed in, the <pre class="output"> after it expected.
#include "BasicCases.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString PagesDir = QStringLiteral(VANTREL_SOURCE_DIR "/resources/help/basic");

// The text of a <pre> block: tags dropped, entities decoded.
QString PlainText(QString Html) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9A-Fa-f]+);"));
    Html.remove(tag);
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &m : numeric.globalMatch(Html)) {
        out += Html.mid(last, m.capturedStart() - last);
        out += QChar(m.captured(2).toUInt(nullptr, m.captured(1).isEmpty() ? 10 : 16));
        last = m.capturedEnd();
    }
    out += Html.mid(last);
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

} // namespace

class TestBasicManual : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void examples_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        static const QRegularExpression pair(
            QStringLiteral("<pre class=\"run\">(.*?)</pre>\\s*<pre class=\"output\">(.*?)</pre>"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression run(QStringLiteral("<pre class=\"run\">"));
        const QStringList pages =
            QDir(PagesDir).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
        QVERIFY(!pages.isEmpty());
        for (const QString &page : pages) {
            QFile file(PagesDir + QLatin1Char('/') + page);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            int n = 0;
            for (const QRegularExpressionMatch &m : pair.globalMatch(html)) {
                QString typed = PlainText(m.captured(1));
                if (!typed.endsWith(QLatin1Char('\n'))) typed += QLatin1Char('\n');
                QTest::newRow(qPrintable(QStringLiteral("%1 #%2").arg(page).arg(++n)))
                    << typed.toLatin1() << PlainText(m.captured(2));
            }
            // Every run block has its output block.
            QCOMPARE(n, int(html.count(run)));
        }
    }
    void examples() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        const RunResult r = RunBasic(input, false, FDir.path());
        QVERIFY2(r.finished && r.code == 0, r.err.constData());
        QCOMPARE(ComparedOutput(QString::fromLatin1(r.out), input),
                 ComparedOutput(expected, QByteArray()));
    }
};

QTEST_GUILESS_MAIN(TestBasicManual)
#include "tst_basicmanual.moc"
