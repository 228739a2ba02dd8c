// The block properties dialog: type list mapping, loading and saving a
// directory record, and which controls it shows.
#include "BlockPropForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

class TestBlockProp : public QObject {
    Q_OBJECT

private slots:
    void typeToIndex_data();
    void typeToIndex();
    void indexToType_data();
    void indexToType();
    void loadFromHeader();
    void smallCFFA1File();
    void saveToHeader_data();
    void saveToHeader();
    void visibility_data();
    void visibility();
};

void TestBlockProp::typeToIndex_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::newRow("free") << 0 << 0;
    QTest::newRow("ansistring") << 8 << 2;
    QTest::newRow("bootable") << 26 << 3;
    QTest::newRow("program") << 27 << 4;
    QTest::newRow("scenario") << 28 << 5;
    QTest::newRow("CFFA1 file") << 250 << 8;
    QTest::newRow("unknown 255") << 255 << 1;
    QTest::newRow("unnamed 7") << 7 << 1;
}

void TestBlockProp::typeToIndex() {
    QFETCH(int, type);
    QFETCH(int, index);
    QCOMPARE(TBlockPropForm::TypeToIndex(quint8(type)), index);
}

void TestBlockProp::indexToType_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::newRow("Free Space") << 0 << 0;
    QTest::newRow("Unknown") << 1 << 255;
    QTest::newRow("AnsiString") << 2 << 8;
    QTest::newRow("Bootable 6502") << 3 << 26;
    QTest::newRow("6502 Program") << 4 << 27;
    QTest::newRow("6502 Scenario") << 5 << 28;
    QTest::newRow("6502 Binary") << 6 << 255;
    QTest::newRow("6502 Text") << 7 << 255;
    QTest::newRow("CFFA1 File") << 8 << 250;
    QTest::newRow("no selection") << -1 << 255;
}

void TestBlockProp::indexToType() {
    QFETCH(int, index);
    QFETCH(int, type);
    QCOMPARE(int(TBlockPropForm::IndexToType(index)), type);
    TBlockPropForm form;
    if (index >= 0) {
        // The list text names the same type as the code it maps to.
        const QString text = form.BlockType->itemText(index);
        if (text != QLatin1String("6502 Binary") && text != QLatin1String("6502 Text"))
            QCOMPARE(BlockTypeName(quint8(type)), text);
    }
}

void TestBlockProp::loadFromHeader() {
    TBlockPropForm form;
    form.DataSize->setMaximum(1024);
    TBlockHeader rec;
    rec.Title = QStringLiteral("GAME");
    rec.BlockType = btBootable;
    rec.AppType = atVantrelCompiler;
    rec.DataSize = 300;
    form.LoadFromHeader(rec);
    QCOMPARE(form.BlockTitle->text(), QStringLiteral("GAME"));
    QCOMPARE(form.AppType->text(), QStringLiteral("Vantrel Compiler"));
    QCOMPARE(form.BlockType->currentText(), QStringLiteral("Bootable 6502"));
    QCOMPARE(form.DataSize->value(), 300);
    QCOMPARE(form.DataSize->text(), QStringLiteral("300 of 1024 bytes"));
    QCOMPARE(form.DataSize->toolTip(), QStringLiteral("300 bytes"));
    QVERIFY(form.Bootable->isChecked());

    // A second record replaces everything, the tick included.
    rec.Title = QStringLiteral("SAVE");
    rec.BlockType = 7;
    rec.AppType = 200;
    rec.DataSize = 5000; // more than the bar's maximum
    form.LoadFromHeader(rec);
    QCOMPARE(form.AppType->text(), QStringLiteral("$C8"));
    QCOMPARE(form.BlockType->currentText(), QStringLiteral("Unknown"));
    QCOMPARE(form.DataSize->value(), 1024);
    QCOMPARE(form.DataSize->text(), QStringLiteral("5000 of 1024 bytes"));
    QCOMPARE(form.DataSize->toolTip(), QStringLiteral("5000 bytes"));
    QVERIFY(!form.Bootable->isChecked());
}

// The note the storage scenario saves: 17 bytes written by the CFFA1 device.
void TestBlockProp::smallCFFA1File() {
    TBlockPropForm form;
    form.DataSize->setMaximum(4096);
    TBlockHeader rec;
    rec.Title = QStringLiteral("NOTE.TXT");
    rec.BlockType = btBasic;
    rec.AppType = atCFFA1;
    rec.DataSize = 17;
    form.LoadFromHeader(rec);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.AppType->text(), QStringLiteral("CFFA1 Device"));
    QCOMPARE(form.BlockType->currentText(), QStringLiteral("CFFA1 File"));
    QVERIFY(form.DataSize->isTextVisible());
    QCOMPARE(form.DataSize->text(), QStringLiteral("17 of 4096 bytes"));
    // The number fits the bar: it is drawn whole.
    QVERIFY(form.DataSize->fontMetrics().horizontalAdvance(form.DataSize->text()) <
            form.DataSize->width());
}

void TestBlockProp::saveToHeader_data() {
    QTest::addColumn<int>("loaded");    // block type loaded
    QTest::addColumn<int>("item");      // list item chosen afterwards, -2 keeps it
    QTest::addColumn<bool>("bootable"); // tick state before saving
    QTest::addColumn<int>("saved");
    QTest::newRow("bootable unticked still bootable") << 26 << -2 << false << 26;
    QTest::newRow("scenario ticked becomes bootable") << 28 << -2 << true << 26;
    QTest::newRow("scenario kept") << 28 << -2 << false << 28;
    QTest::newRow("6502 Binary") << 26 << 6 << false << 255;
    QTest::newRow("6502 Text") << 27 << 7 << false << 255;
    QTest::newRow("tick wins over list") << 0 << 8 << true << 26;
    QTest::newRow("free to CFFA1 file") << 0 << 8 << false << 250;
    QTest::newRow("unnamed code saved as 255") << 7 << -2 << false << 255;
}

void TestBlockProp::saveToHeader() {
    QFETCH(int, loaded);
    QFETCH(int, item);
    QFETCH(bool, bootable);
    QFETCH(int, saved);
    TBlockPropForm form;
    TBlockHeader rec;
    rec.Title = QStringLiteral("BLOCK");
    rec.BlockType = quint8(loaded);
    rec.AppType = atCFFA1;
    rec.Reserved = 9;
    rec.DataSize = 77;
    form.LoadFromHeader(rec);
    if (item != -2) form.BlockType->setCurrentIndex(item);
    form.Bootable->setChecked(bootable);
    TBlockHeader out = rec;
    form.SaveToHeader(out);
    QCOMPARE(int(out.BlockType), saved);
    QCOMPARE(out.Title, QStringLiteral("BLOCK"));
    QCOMPARE(out.AppType, atCFFA1);
    QCOMPARE(out.Reserved, quint8(9));
    QCOMPARE(out.DataSize, quint16(77));

    form.BlockTitle->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    form.SaveToHeader(out);
    QCOMPARE(out.Title, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
}

void TestBlockProp::visibility_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shown");
    QTest::newRow("bootable") << 26 << true;
    QTest::newRow("program") << 27 << true;
    QTest::newRow("scenario") << 28 << true;
    QTest::newRow("free") << 0 << false;
    QTest::newRow("CFFA1 file") << 250 << false;
    QTest::newRow("unknown") << 255 << false;
}

void TestBlockProp::visibility() {
    QFETCH(int, type);
    QFETCH(bool, shown);
    TBlockPropForm form;
    TBlockHeader rec;
    rec.BlockType = quint8(type);
    form.LoadFromHeader(rec);
    form.show();
    QCOMPARE(form.Label5->isVisible(), shown);
    QCOMPARE(form.LoadAddr->isVisible(), shown);
    QCOMPARE(form.Bootable->isVisible(), shown);
    QVERIFY(form.BlockTitle->isVisible());
    // Changing the list while shown leaves them as they are.
    form.BlockType->setCurrentIndex(shown ? 0 : 3);
    QCOMPARE(form.LoadAddr->isVisible(), shown);
    QCOMPARE(form.Bootable->isVisible(), shown);
    form.hide();
}

QTEST_MAIN(TestBlockProp)
#include "tst_blockprop.moc"
