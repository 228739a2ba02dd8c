// The parts of ca65 lines as the editor colours them. Each expected line
// gives one letter per byte: d default, c comment, m mnemonic, D directive,
// l label, n number, s string, o operator.
#include "Ca65Syntax.h"

#include <QTest>

namespace {

QString Letters(const QByteArray &Line) {
    static const char kLetter[Ca65StyleCount] = {'d', 'c', 'm', 'D', 'l', 'n', 's', 'o'};
    QString letters;
    int next = 0;
    for (const TCa65Span &span : Ca65Spans(Line)) {
        if (span.Start != next || span.Length <= 0) return QStringLiteral("<gap at %1>").arg(next);
        letters += QString(span.Length, QLatin1Char(kLetter[span.Style]));
        next += span.Length;
    }
    return letters;
}

} // namespace

class TestCa65Syntax : public QObject {
    Q_OBJECT

private slots:
    void spans_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("styles");
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("instruction") << QByteArray("    lda #<msg") << "ddddmmmdooddd";
        QTest::newRow("label, instruction, comment")
            << QByteArray("loop: BNE loop ; again") << "llllldmmmddddddccccccc";
        QTest::newRow("local and unnamed labels") << QByteArray("@l: : jmp :-") << "llldldmmmdoo";
        QTest::newRow("constant") << QByteArray("CHROUT = $FFD0") << "lllllldodnnnnn";
        QTest::newRow("constant with :=") << QByteArray("N := 10") << "ldoodnn";
        QTest::newRow("directive, string, numbers")
            << QByteArray(".byte \"a;b\", %1010, 42, 0FFh") << "DDDDDdsssssodnnnnnodnnodnnnn";
        QTest::newRow("character") << QByteArray("cmp #'A'") << "mmmdosss";
        QTest::newRow("unclosed string") << QByteArray(".byte \"abc") << "DDDDDdssss";
        QTest::newRow("segment") << QByteArray(".segment \"STARTUP\"") << "DDDDDDDDdsssssssss";
        QTest::newRow("proc name") << QByteArray(".proc printmsg: near") << "DDDDDdlllllllllddddd";
        QTest::newRow("macro or unknown word first") << QByteArray("ldax 5") << "dddddn";
        QTest::newRow("mnemonic only at the start") << QByteArray("    sta tax") << "ddddmmmdddd";
        QTest::newRow("undocumented instruction") << QByteArray("lax $10") << "mmmdnnn";
        QTest::newRow("scope operator is no label") << QByteArray("jsr a::b") << "mmmddood";
        QTest::newRow("dollar without digits") << QByteArray("x = $ + $g") << "ldodododod";
        QTest::newRow("comment with non-ASCII") << QByteArray("; caf\xc3\xa9") << "ccccccc";
    }
    void spans() {
        QFETCH(QByteArray, line);
        QFETCH(QString, styles);
        QCOMPARE(Letters(line), styles);
    }

    void mnemonics() {
        for (const char *word : {"LDA", "lda", "Jsr", "brk", "NOP", "lax"})
            QVERIFY2(IsMnemonic(word), word);
        for (const char *word : {"", "LD", "LDAX", "byte", "foo"})
            QVERIFY2(!IsMnemonic(word), word);
    }
};

QTEST_GUILESS_MAIN(TestCa65Syntax)
#include "tst_ca65syntax.moc"
