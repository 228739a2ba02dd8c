#include "SegDisplayDevice.h"
#include "SegmentDisplay.h"

#include <QImage>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <initializer_list>

namespace {

// Segment areas as drawn: left/top inclusive, right/bottom exclusive.
struct Area {
    int Left, Top, Right, Bottom;
};
const Area kAreas[7] = {
    {10, 10, 40, 20}, // top
    {10, 40, 40, 50}, // middle
    {10, 70, 40, 80}, // bottom
    {0, 20, 10, 40},  // upper left
    {0, 50, 10, 70},  // lower left
    {40, 20, 50, 40}, // upper right
    {40, 50, 50, 70}, // lower right
};

const QColor kRed(255, 0, 0);
const QColor kBack(0, 0, 160);
const QColor kFore(255, 255, 0);

uint Bits(std::initializer_list<TSegment> Lit) {
    uint bits = 0;
    for (TSegment s : Lit)
        bits |= 1u << s;
    return bits;
}

QPoint Centre(const Area &A) {
    return {(A.Left + A.Right) / 2, (A.Top + A.Bottom) / 2};
}

QImage Render(QWidget &W) {
    return W.grab().toImage();
}

QRgb At(const QImage &Image, QPoint P) {
    return Image.pixel(P) & 0xFFFFFF;
}
QRgb Rgb(const QColor &C) {
    return C.rgb() & 0xFFFFFF;
}

// What a control of the given size must show for a set of lit segments: the
// background, and each lit segment as a red frame filled with the foreground.
QImage Expected(QSize Size, uint Lit, const QColor &Back, const QColor &Fore) {
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Back);
    for (int bit = 0; bit < 7; ++bit) {
        if (!(Lit & (1u << bit))) continue;
        const Area &a = kAreas[bit];
        for (int y = a.Top; y < a.Bottom; ++y)
            for (int x = a.Left; x < a.Right; ++x) {
                if (x >= Size.width() || y >= Size.height()) continue;
                const bool edge =
                    x == a.Left || x == a.Right - 1 || y == a.Top || y == a.Bottom - 1;
                image.setPixelColor(x, y, edge ? kRed : Fore);
            }
    }
    return image;
}

// First differing pixel, for a readable failure.
QString Difference(const QImage &Got, const QImage &Want) {
    if (Got.size() != Want.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(Got.width())
            .arg(Got.height())
            .arg(Want.width())
            .arg(Want.height());
    for (int y = 0; y < Want.height(); ++y)
        for (int x = 0; x < Want.width(); ++x)
            if ((Got.pixel(x, y) & 0xFFFFFF) != (Want.pixel(x, y) & 0xFFFFFF))
                return QStringLiteral("pixel (%1,%2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(Got.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .arg(Want.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return {};
}

// Lit segments show the foreground at their centre, unlit ones the background.
void CheckCentres(const QImage &Image, QPoint Origin, uint Lit, const QColor &Back,
                  const QColor &Fore) {
    for (int bit = 0; bit < 7; ++bit) {
        const bool lit = Lit & (1u << bit);
        const QPoint p = Origin + Centre(kAreas[bit]);
        QVERIFY2(At(Image, p) == Rgb(lit ? Fore : Back),
                 qPrintable(QStringLiteral("segment %1 at (%2,%3) should be %4")
                                .arg(bit)
                                .arg(p.x())
                                .arg(p.y())
                                .arg(lit ? "lit" : "dark")));
    }
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *Event) override {
        if (Event->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

} // namespace

class TstSegmentDisplay : public QObject {
    Q_OBJECT

private slots:
    void freshControlShowsOnlyBackground();
    void publishedProperties();
    void digitsLightTheirSegments_data();
    void digitsLightTheirSegments();
    void otherValuesKeepTheSegments_data();
    void otherValuesKeepTheSegments();
    void colourChangeWaitsForRepaint();
    void clickEvent();

    void deviceWindow();
    void deviceShowsDigitsInTheirPlaces();
    void closingOnlyHides();
};

void TstSegmentDisplay::freshControlShowsOnlyBackground() {
    TSegmentDisplay d;
    QCOMPARE(d.size(), QSize(50, 90));
    QCOMPARE(d.Digit(), 0);
    QCOMPARE(d.Segments(), 0u);
    QCOMPARE(d.BackgroundColor(), QColor(Qt::black));
    QCOMPARE(d.ForegroundColor(), QColor(0xFF, 0xFF, 0xFF));

    const QImage image = Render(d);
    const QString diff = Difference(image, Expected({50, 90}, 0, Qt::black, Qt::white));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TstSegmentDisplay::publishedProperties() {
    TSegmentDisplay d;
    const QMetaObject *mo = d.metaObject();
    for (const char *name : {"Digit", "BackgroundColor", "ForegroundColor"}) {
        const QMetaProperty p = mo->property(mo->indexOfProperty(name));
        QVERIFY2(p.isValid() && p.isWritable(), name);
    }
    // Writing through the meta-object runs the setter.
    QVERIFY(d.setProperty("Digit", 4));
    QCOMPARE(d.property("Segments").toUInt(), 0x6Au);
    QVERIFY(d.setProperty("ForegroundColor", QColor(Qt::green)));
    QCOMPARE(d.ForegroundColor(), QColor(Qt::green));
}

void TstSegmentDisplay::digitsLightTheirSegments_data() {
    QTest::addColumn<int>("digit");
    QTest::addColumn<uint>("value");
    QTest::addColumn<uint>("lit");

    QTest::newRow("0") << 0 << 0x7Du
                       << Bits({sgTop, sgBottom, sgUpperLeft, sgLowerLeft, sgUpperRight,
                                sgLowerRight});
    QTest::newRow("1") << 1 << 0x18u << Bits({sgUpperLeft, sgLowerLeft});
    QTest::newRow("2") << 2 << 0x37u
                       << Bits({sgTop, sgMiddle, sgBottom, sgLowerLeft, sgUpperRight});
    QTest::newRow("3") << 3 << 0x67u
                       << Bits({sgTop, sgMiddle, sgBottom, sgUpperRight, sgLowerRight});
    QTest::newRow("4") << 4 << 0x6Au << Bits({sgMiddle, sgUpperLeft, sgUpperRight, sgLowerRight});
    QTest::newRow("5") << 5 << 0x4Fu
                       << Bits({sgTop, sgMiddle, sgBottom, sgUpperLeft, sgLowerRight});
    QTest::newRow("6") << 6 << 0x5Fu
                       << Bits({sgTop, sgMiddle, sgBottom, sgUpperLeft, sgLowerLeft, sgLowerRight});
    QTest::newRow("7") << 7 << 0x61u << Bits({sgTop, sgUpperRight, sgLowerRight});
    QTest::newRow("8") << 8 << 0x7Fu
                       << Bits({sgTop, sgMiddle, sgBottom, sgUpperLeft, sgLowerLeft, sgUpperRight,
                                sgLowerRight});
    QTest::newRow("9") << 9 << 0x6Fu
                       << Bits(
                              {sgTop, sgMiddle, sgBottom, sgUpperLeft, sgUpperRight, sgLowerRight});
}

void TstSegmentDisplay::digitsLightTheirSegments() {
    QFETCH(int, digit);
    QFETCH(uint, value);
    QFETCH(uint, lit);
    QCOMPARE(value, lit); // the two columns describe the same pattern

    TSegmentDisplay d;
    d.SetBackgroundColor(kBack);
    d.SetForegroundColor(kFore);
    d.SetDigit(digit);
    QCOMPARE(d.Digit(), digit);
    QCOMPARE(d.Segments(), value);

    const QImage image = Render(d);
    CheckCentres(image, {0, 0}, lit, kBack, kFore);
    const QString diff = Difference(image, Expected({50, 90}, lit, kBack, kFore));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // In the device window each digit shows whole, the right verticals' last
    // column included.
    TSegDisplayDevice w;
    w.Segment3->SetDigit(digit);
    const QImage inWindow = Render(w).copy(136, 0, 50, 90);
    const QString whole = Difference(inWindow, Expected({50, 90}, lit, Qt::black, Qt::white));
    QVERIFY2(whole.isEmpty(), qPrintable(whole));
}

void TstSegmentDisplay::otherValuesKeepTheSegments_data() {
    QTest::addColumn<int>("before"); // -1: nothing assigned before
    QTest::addColumn<int>("value");
    QTest::addColumn<uint>("lit");

    QTest::newRow("3 then 12") << 3 << 12 << 0x67u;
    QTest::newRow("7 then -1") << 7 << -1 << 0x61u;
    QTest::newRow("8 then 10") << 8 << 10 << 0x7Fu;
    QTest::newRow("1 then 255") << 1 << 255 << 0x18u;
    QTest::newRow("5 then INT_MIN") << 5 << INT_MIN << 0x4Fu;
    QTest::newRow("9 then INT_MAX") << 9 << INT_MAX << 0x6Fu;
    QTest::newRow("fresh then 42") << -1 << 42 << 0u;
}

void TstSegmentDisplay::otherValuesKeepTheSegments() {
    QFETCH(int, before);
    QFETCH(int, value);
    QFETCH(uint, lit);

    TSegmentDisplay d;
    d.SetBackgroundColor(kBack);
    d.SetForegroundColor(kFore);
    if (before >= 0) d.SetDigit(before);
    d.SetDigit(value);
    QCOMPARE(d.Digit(), value);
    QCOMPARE(d.Segments(), lit);

    const QImage image = Render(d);
    CheckCentres(image, {0, 0}, lit, kBack, kFore);
    const QString diff = Difference(image, Expected({50, 90}, lit, kBack, kFore));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // A later digit takes over again.
    d.SetDigit(2);
    QCOMPARE(d.Segments(), 0x37u);
}

void TstSegmentDisplay::colourChangeWaitsForRepaint() {
    TSegmentDisplay d;
    PaintCounter counter;
    d.installEventFilter(&counter);
    d.SetDigit(3);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTRY_VERIFY(counter.Paints > 0);

    counter.Paints = 0;
    d.SetForegroundColor(kFore);
    d.SetBackgroundColor(kBack);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(counter.Paints, 0);

    // The next digit assignment repaints, in the new colours.
    d.SetDigit(3);
    QTRY_VERIFY(counter.Paints > 0);
    CheckCentres(Render(d), {0, 0}, 0x67u, kBack, kFore);
}

void TstSegmentDisplay::clickEvent() {
    TSegmentDisplay d;
    QSignalSpy clicks(&d, &TSegmentDisplay::clicked);
    QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(25, 45));
    QCOMPARE(clicks.count(), 1);
    QTest::mouseClick(&d, Qt::RightButton, {}, QPoint(25, 45));
    QCOMPARE(clicks.count(), 1);
}

void TstSegmentDisplay::deviceWindow() {
    TSegDisplayDevice w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Segmented Display"));
    QVERIFY(w.isWindow());
    QCOMPARE(w.windowType(), Qt::Tool);
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(w.size(), QSize(265, 97));
    QCOMPARE(w.minimumSize(), QSize(265, 97));
    QCOMPARE(w.maximumSize(), QSize(265, 97));
    QCOMPARE(w.palette().color(QPalette::Window), QColor(Qt::black));

    const QList<TSegmentDisplay *> digits = w.findChildren<TSegmentDisplay *>();
    QCOMPARE(digits.size(), 4);
    const TSegmentDisplay *named[] = {w.Segment1, w.Segment2, w.Segment3, w.Segment4};
    const int xs[] = {8, 72, 136, 200};
    for (int i = 0; i < 4; ++i) {
        const TSegmentDisplay *s = named[i];
        QVERIFY(s);
        QCOMPARE(s->parentWidget(), &w);
        QCOMPARE(s->objectName(), QStringLiteral("Segment%1").arg(i + 1));
        QCOMPARE(s->geometry(), QRect(xs[i], 0, 50, 90));
        QCOMPARE(s->Digit(), 8);
        QCOMPARE(s->Segments(), 0x7Fu);
        QCOMPARE(s->BackgroundColor(), QColor(Qt::black));
        QCOMPARE(s->ForegroundColor(), QColor(0xFF, 0xFF, 0xFF));
    }

    // A fresh window reads 8888.
    const QImage image = Render(w);
    QCOMPARE(image.size(), QSize(265, 97));
    for (int x : xs)
        CheckCentres(image, {x, 0}, 0x7Fu, Qt::black, Qt::white);
    // Below the digits and between them: the window's black.
    QCOMPARE(At(image, {130, 92}), Rgb(Qt::black));
    QCOMPARE(At(image, {66, 30}), Rgb(Qt::black));
}

void TstSegmentDisplay::deviceShowsDigitsInTheirPlaces() {
    TSegDisplayDevice w;
    w.Segment1->SetDigit(1);
    w.Segment2->SetDigit(2);
    w.Segment4->SetDigit(4);
    w.Segment3->SetDigit(5);   // the third from the left
    w.Segment4->SetDigit(200); // keeps the 4

    const QImage image = Render(w);
    CheckCentres(image, {8, 0}, 0x18u, Qt::black, Qt::white);
    CheckCentres(image, {72, 0}, 0x37u, Qt::black, Qt::white);
    CheckCentres(image, {136, 0}, 0x4Fu, Qt::black, Qt::white);
    CheckCentres(image, {200, 0}, 0x6Au, Qt::black, Qt::white);
}

void TstSegmentDisplay::closingOnlyHides() {
    TSegDisplayDevice w;
    QVERIFY(!w.testAttribute(Qt::WA_DeleteOnClose));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Segment2->SetDigit(6);
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    // Shown again, it keeps its digits.
    w.show();
    QVERIFY(w.isVisible());
    QCOMPARE(w.Segment2->Segments(), 0x5Fu);
    QCOMPARE(w.Segment1->Digit(), 8);
}

QTEST_MAIN(TstSegmentDisplay)
#include "tst_segmentdisplay.moc"
