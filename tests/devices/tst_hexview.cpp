/*
 * Tests the hex-dump widget THexView and the TBinaryViewForm window that shows a file or stream in
 * it. The helpers build counting byte ramps, make a visible view whose bottom row is only partly
 * in sight, and count or bound the pixels that differ from the background in grabbed images. The
 * tests check the row text (address, sixteen hex bytes, character column), the font, how the top
 * row is clamped, and that the top row survives SetData. They also check the moves reported by
 * ViewAddressChanged, painting, base addresses, and the form's loading, sizing, ownership and read
 * errors. Each data-driven slot gets its rows from the matching _data slot through QFETCH.
 */
#include "BinaryViewForm.h"
#include "HexView.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Size bytes counting up from First (wrapping at 256).
QByteArray Ramp(qsizetype Size, int First = 0) {
    // Qt::Uninitialized skips the fill because the loop below writes every byte.
    QByteArray data(Size, Qt::Uninitialized);
    for (qsizetype i = 0; i < Size; ++i)
        data[i] = char((First + i) & 0xFF);
    return data;
}

// A shown view about 600 x 400 whose last row in sight is cut off, so whole
// and partly visible rows differ.
std::unique_ptr<THexView> ShownView(const QByteArray &Data) {
    auto view = std::make_unique<THexView>();
    view->resize(600, 400);
    view->SetData(Data);
    view->show();
    // A window that is never exposed gives nullptr, and each caller checks for that with QVERIFY.
    if (!QTest::qWaitForWindowExposed(view.get())) return nullptr;
    // The tests treat the font's lineSpacing as the height of one row.
    const int lineHeight = QFontMetrics(view->font()).lineSpacing();
    // If the viewport holds an exact number of rows, the window grows by half a line. For example,
    // with a 16 px line and a 384 px viewport, 8 px more makes the last row partial.
    if (view->viewport()->height() % lineHeight == 0) {
        view->resize(600, 400 + lineHeight / 2);
        // The new height reaches the viewport only after the resize is processed, so the code
        // waits for it. On a timeout the view is dropped and nullptr is returned.
        if (!QTest::qWaitFor([&] { return view->viewport()->height() % lineHeight != 0; }))
            return nullptr;
    }
    return view;
}

// Pixels of Area that differ from Background.
int Ink(const QImage &Image, const QRect &Area, QRgb Background) {
    int ink = 0;
    // Clipping to the image lets callers pass areas that run past the bottom, such as everything
    // below row three in paintsVisibleRowsOnly.
    const QRect r = Area.intersected(Image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) != (Background & 0xFFFFFF)) ++ink;
    return ink;
}

// The smallest rectangle holding every pixel that differs from Background.
QRect InkBounds(const QImage &Image, QRgb Background) {
    // The rectangle starts null, and OR-ing a null QRect with a pixel rectangle gives that pixel.
    // An all-background image therefore returns a null rectangle.
    QRect bounds;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) != (Background & 0xFFFFFF))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Selects which THexView call scrolling() makes: SetTopRow or ShowAddress.
enum Call { SetTop, Show };
enum Anchor { FromStart, FromEnd }; // FromEnd: offset below the last top row

// Returns true only if the file opened for writing and every byte was written; the QFile
// destructor closes it.
bool WriteFile(const QString &Path, const QByteArray &Data) {
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(Data) == Data.size();
}

} // namespace

// Declaring the two enums as metatypes lets QTest::addColumn and QFETCH carry them through
// QVariant.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Anchor)

class TestHexView : public QObject {
    Q_OBJECT

private slots:
    void rowText_data();
    void rowText();
    void font();
    void scrolling_data();
    void scrolling();
    void setDataKeepsTopRow();
    void setDataCopies();
    void keyboardAndWheel();
    void paintsVisibleRowsOnly();
    void paintsRowText();

    void baseAddress_data();
    void baseAddress();
    void viewerLoadFile();
    void viewerTwoAtOnce();
    void viewerLoadStream();
    void viewerResizeFills_data();
    void viewerResizeFills();
    void viewerReadError_data();
    void viewerReadError();
};

void TestHexView::rowText_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");

    // Every byte is below 0x20, so the whole character column is dots. The layout is a four-digit
    // address, two spaces, the bytes in uppercase hex separated by spaces, then two spaces and the
    // characters.
    QTest::newRow("control bytes") << Ramp(16) << 0
                                   << "0000  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  "
                                      "................";
    // Only 0x20..0x7E show as themselves. 0x1F, 0x7F and every byte from 0x80 up (including 0xA0
    // and 0xFF) show as '.', and the final 0x2E is a real '.'.
    QTest::newRow("printable edges")
        << QByteArray("\x1F !09AZaz~\x7F\x80\xA0\xFF\xC3.", 16) << 0
        << "0000  1F 20 21 30 39 41 5A 61 7A 7E 7F 80 A0 FF C3 2E  . !09AZaz~......";
    // Row 1 starts at index 16, so a ramp from 0x30 gives 0x40 ('@') there.
    QTest::newRow("second row") << Ramp(48, 0x30) << 1
                                << "0010  40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F  "
                                   "@ABCDEFGHIJKLMNO";
    // The 20 bytes leave four in row 1 (0x51..0x54). Spaces pad the hex column so the characters
    // still start in the same column as in a full row.
    QTest::newRow("short last row")
        << Ramp(20, 0x41) << 1 << "0010  51 52 53 54                                      QRST";
    // 0x10000 bytes make 4096 rows, and the last one, at FFF0, still fits in four digits.
    QTest::newRow("last row of 64 KiB")
        << Ramp(0x10000) << 0xFFF
        << "FFF0  F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF  ................";
    // One byte past 64 KiB puts row 0x1000 at address 10000, which needs five digits.
    QTest::newRow("address past 64 KiB")
        << Ramp(0x10001) << 0x1000 << "10000  00                                               .";
    // The address width follows the size of the data, not the row: with 0x10010 bytes even row 1
    // reads 00010. The ramp from 0x61 puts 0x71 ('q') first in that row.
    QTest::newRow("wide addresses everywhere")
        << Ramp(0x10010, 0x61) << 1
        << "00010  71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F 80  qrstuvwxyz{|}~..";
    // A row at or past RowCount, a negative row, and empty data all give a null QString.
    QTest::newRow("past the data") << Ramp(32) << 2 << QString();
    QTest::newRow("negative row") << Ramp(32) << -1 << QString();
    QTest::newRow("no data") << QByteArray() << 0 << QString();
}

void TestHexView::rowText() {
    QFETCH(QByteArray, data);
    QFETCH(int, row);
    QFETCH(QString, expected);
    // RowText works on a view that was never shown.
    THexView view;
    view.SetData(data);
    QCOMPARE(view.RowText(row), expected);
}

void TestHexView::font() {
    THexView view;
    const QFontInfo info(view.font());
    QVERIFY(info.fixedPitch());
    // The view is expected to use a bold, fixed-pitch font of 14 pixels.
    QCOMPARE(info.pixelSize(), 14);
    QVERIFY(info.bold());
    QCOMPARE(view.font().family(), QStringLiteral("Courier"));
    // Fixed pitch as drawn: every character of a row takes the same width.
    const QFontMetrics metrics(view.font());
    // QFontInfo can report the font that was asked for, so the equal advances of dots and W's
    // confirm that the resolved font really draws every character the same width.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("....")),
             metrics.horizontalAdvance(QStringLiteral("WWWW")));
}

void TestHexView::scrolling_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<Call>("call");
    QTest::addColumn<qint64>("argument");
    QTest::addColumn<Anchor>("anchor");
    QTest::addColumn<int>("expected");

    // ShowAddress puts the row holding the address on top, so address / 16 gives the row: 0x1234
    // lands on row 0x123.
    QTest::newRow("show $0000") << 0x10000 << Show << qint64(0x0000) << FromStart << 0;
    QTest::newRow("show $0010") << 0x10000 << Show << qint64(0x0010) << FromStart << 1;
    // 0x001F is the last byte of row 1, so the top row is still 1.
    QTest::newRow("show $001F") << 0x10000 << Show << qint64(0x001F) << FromStart << 1;
    QTest::newRow("show $1234") << 0x10000 << Show << qint64(0x1234) << FromStart << 0x123;
    // Row 0xFFF lies beyond the last top row, so it clamps to lastTop (0 counted from the end).
    QTest::newRow("show $FFFF") << 0x10000 << Show << qint64(0xFFFF) << FromEnd << 0;
    // An address past the data clamps to the last top row as well.
    QTest::newRow("show past the data") << 0x10000 << Show << qint64(0x20000) << FromEnd << 0;
    // 64 bytes are four rows, which all fit, so lastTop is 0 and nothing scrolls.
    QTest::newRow("show in small data") << 64 << Show << qint64(0x0010) << FromStart << 0;
    // Negative top rows clamp to 0.
    QTest::newRow("top -5") << 0x10000 << SetTop << qint64(-5) << FromStart << 0;
    QTest::newRow("top 100") << 0x10000 << SetTop << qint64(100) << FromStart << 100;
    // SetTopRow clamps the same way as ShowAddress.
    QTest::newRow("top 4095") << 0x10000 << SetTop << qint64(4095) << FromEnd << 0;
    // With FromEnd, -1 becomes lastTop - 1, and the expected 1 becomes lastTop - 1 too, so this
    // row is within range and is kept.
    QTest::newRow("top one above the end") << 0x10000 << SetTop << qint64(-1) << FromEnd << 1;
    // With no data the top row stays 0.
    QTest::newRow("top in empty data") << 0 << SetTop << qint64(3) << FromStart << 0;
}

void TestHexView::scrolling() {
    QFETCH(int, size);
    QFETCH(Call, call);
    QFETCH(qint64, argument);
    QFETCH(Anchor, anchor);
    QFETCH(int, expected);

    // ShownView leaves a partial last row, so the check below proves VisibleRows counts whole rows
    // only.
    auto view = ShownView(Ramp(size));
    QVERIFY(view);
    // The viewport holds VisibleRows whole rows and no more.
    const int rows = view->VisibleRows();
    const int height = view->viewport()->height();
    const int lineHeight = QFontMetrics(view->font()).lineSpacing();
    QVERIFY(rows * lineHeight <= height && height < (rows + 1) * lineHeight);
    // The last top row leaves the final data row fully in sight.
    const int lastTop = std::max(0, (size + 15) / 16 - rows);
    // FromEnd turns both expected and negative arguments into offsets below lastTop.
    if (anchor == FromEnd) expected = lastTop - expected;
    if (anchor == FromEnd && argument < 0) argument = lastTop + argument;

    if (call == Show)
        view->ShowAddress(uint(argument));
    else
        view->SetTopRow(int(argument));
    QCOMPARE(view->TopRow(), expected);
    // SetData leaves the base address at 0, so the view address is always TopRow * 16.
    QCOMPARE(view->ViewAddress(), uint(expected) * 16);
}

void TestHexView::setDataKeepsTopRow() {
    auto view = ShownView(Ramp(0x10000));
    QVERIFY(view);
    // 0x2000 is far from the end, so row 0x200 goes to the top without clamping.
    view->ShowAddress(0x2000);
    QCOMPARE(view->TopRow(), 0x200);

    // Same length, from a pointer (as the memory viewer refreshes).
    const QByteArray next = Ramp(0x10000, 0x80);
    view->SetData(reinterpret_cast<const uint8_t *>(next.constData()), next.size());
    QCOMPARE(view->TopRow(), 0x200);
    QCOMPARE(view->Data(), next);
    // Index 0x2000 & 0xFF is 0, so the ramp from 0x80 starts that row with 0x80 0x81 0x82.
    QVERIFY(view->RowText(0x200).startsWith(QStringLiteral("2000  80 81 82")));

    // Other length: the top row stays where the new data allows it.
    view->SetData(Ramp(0x8000));
    QCOMPARE(view->TopRow(), 0x200);
    // 0x400 bytes give 64 rows, so the top row clamps to 64 - VisibleRows.
    view->SetData(Ramp(0x400));
    QCOMPARE(view->TopRow(), 0x40 - view->VisibleRows());
    view->SetData(Ramp(16));
    QCOMPARE(view->TopRow(), 0);
    // Growing the data again does not bring back the earlier top row.
    view->SetData(Ramp(0x10000));
    QCOMPARE(view->TopRow(), 0);
}

void TestHexView::setDataCopies() {
    THexView view;
    std::vector<uint8_t> memory(0x10000, 0x11);
    view.SetData(memory.data(), qsizetype(memory.size()));
    // Changing the source after SetData must not reach the view, so SetData has to copy the bytes.
    memory[0] = 0x22;
    QCOMPARE(uint8_t(view.Data()[0]), uint8_t(0x11));

    // A caller's copy of Data() does not change when the view is refreshed.
    const QByteArray before = view.Data();
    view.SetData(memory.data(), qsizetype(memory.size()));
    QCOMPARE(uint8_t(before[0]), uint8_t(0x11));
    // The refresh shows the new first byte, while the earlier copy kept 0x11.
    QCOMPARE(uint8_t(view.Data()[0]), uint8_t(0x22));
}

// Keys and the wheel scroll; every move of the top row is told once, with the
// new view address, and a key that cannot move it tells nothing.
void TestHexView::keyboardAndWheel() {
    auto view = ShownView(Ramp(0x10000));
    QVERIFY(view);
    const int rows = view->VisibleRows();
    // Argument 0 of each ViewAddressChanged signal is the new view address.
    QSignalSpy moved(view.get(), &THexView::ViewAddressChanged);
    // The signals a key gave.
    const auto key = [&](Qt::Key Key) {
        // Returns how many signals a single key click produced.
        const qsizetype before = moved.size();
        QTest::keyClick(view.get(), Key);
        return moved.size() - before;
    };
    // Returns -1 before any signal has arrived.
    const auto lastMove = [&] { return moved.isEmpty() ? -1 : moved.last().at(0).toInt(); };
    // PageDown moves by VisibleRows, one signal with address rows * 16.
    QCOMPARE(key(Qt::Key_PageDown), 1);
    QCOMPARE(view->TopRow(), rows);
    QCOMPARE(lastMove(), rows * 16);
    QCOMPARE(key(Qt::Key_Down), 1);
    QCOMPARE(view->TopRow(), rows + 1);
    QCOMPARE(key(Qt::Key_Up), 1);
    QCOMPARE(view->TopRow(), rows);
    QCOMPARE(key(Qt::Key_Up), 1);
    QCOMPARE(view->TopRow(), rows - 1);
    QCOMPARE(key(Qt::Key_End), 1);
    // End goes to the last top row, which is 4096 - rows for 0x10000 bytes.
    QCOMPARE(view->TopRow(), 4096 - rows);
    QCOMPARE(lastMove(), (4096 - rows) * 16);
    // Pressing End again cannot move the view, so no signal is sent.
    QCOMPARE(key(Qt::Key_End), 0);
    QCOMPARE(view->TopRow(), 4096 - rows);
    QCOMPARE(key(Qt::Key_PageUp), 1);
    // PageUp from the last top row goes back a full page of rows.
    QCOMPARE(view->TopRow(), 4096 - 2 * rows);
    QCOMPARE(key(Qt::Key_Home), 1);
    QCOMPARE(view->TopRow(), 0);
    QCOMPARE(lastMove(), 0);
    // Home at the top is a no-op and sends nothing.
    QCOMPARE(key(Qt::Key_Home), 0);
    QCOMPARE(view->TopRow(), 0);

    // One notch of the wheel down scrolls by the system's wheel lines.
    const QPointF at(50, 50);
    // An angleDelta of -120 in y is one notch of scrolling down. Starting from row 0, the top row
    // should equal wheelScrollLines.
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QCOMPARE(view->TopRow(), QApplication::wheelScrollLines());
    QCOMPARE(lastMove(), QApplication::wheelScrollLines() * 16);

    // Dragging the scroll bar, and showing an address, tell the same way.
    view->verticalScrollBar()->setSliderPosition(0x123);
    QCOMPARE(lastMove(), 0x1230);
    const qsizetype before = moved.size();
    // Showing the address already on top does not move the view, so the signal count stays the
    // same.
    view->ShowAddress(0x1230);
    QCOMPARE(moved.size(), before);
    view->ShowAddress(0x2000);
    QCOMPARE(lastMove(), 0x2000);
}

void TestHexView::paintsVisibleRowsOnly() {
    auto view = ShownView(Ramp(0x10000));
    QVERIFY(view);
    QWidget *port = view->viewport();
    // The Base palette colour is the background against which ink is counted.
    const QRgb base = port->palette().color(QPalette::Base).rgb();
    const int lineHeight = QFontMetrics(view->font()).lineSpacing();
    // Rounding up counts the partial bottom row: with a 392 px viewport and 17 px lines, 392/17 is
    // about 23.1, giving 24 rows touched by painting.
    const int touched = (port->height() + lineHeight - 1) / lineHeight;

    // grab() paints the viewport, and LastPaintedRows then reports that paint. It should cover the
    // partial row and nothing beyond it.
    const QImage top = port->grab().toImage();
    QCOMPARE(view->LastPaintedRows(), touched);
    for (int row = 0; row < view->VisibleRows(); ++row)
        QVERIFY2(Ink(top, QRect(0, row * lineHeight, port->width(), lineHeight), base) > 0,
                 qPrintable(QStringLiteral("row %1 is blank").arg(row)));

    // Scrolled: the same rows of the viewport show other bytes.
    view->ShowAddress(0x8000);
    const QImage scrolled = port->grab().toImage();
    QCOMPARE(view->LastPaintedRows(), touched);
    // At 0x8000 the same row positions hold different bytes, so the images must differ.
    QVERIFY(scrolled != top);

    // Three rows of data: three painted, nothing below them.
    view->SetData(Ramp(40));
    const QImage small = port->grab().toImage();
    QCOMPARE(view->LastPaintedRows(), 3);
    QVERIFY(Ink(small, QRect(0, 2 * lineHeight, port->width(), lineHeight), base) > 0);
    // The area runs past the bottom of the image; Ink clips it.
    QCOMPARE(Ink(small, QRect(0, 3 * lineHeight, port->width(), port->height()), base), 0);
}

void TestHexView::paintsRowText() {
    // Every printable character and a few that show as '.', over five rows.
    QByteArray data = Ramp(0x60, 0x20);
    data.append(QByteArray("\x00\x1F\x7F\x80\xFF", 5));
    auto view = ShownView(data);
    QVERIFY(view);
    // At 900 px a full row fits, and QTRY waits until the layout drops the horizontal scroll range
    // to 0.
    view->resize(900, 400); // whole rows in sight
    QTRY_COMPARE(view->horizontalScrollBar()->maximum(), 0);
    QWidget *port = view->viewport();
    const QImage shown = port->grab().toImage();

    // The same rows laid out as plain text lines in the view's font.
    QImage expected(shown.size(), shown.format());
    expected.fill(port->palette().color(QPalette::Base));
    {
        QPainter painter(&expected);
        painter.setFont(view->font());
        painter.setPen(port->palette().color(QPalette::Text));
        const QFontMetrics metrics(view->font());
        for (int row = 0; row < view->RowCount(); ++row)
            painter.drawText(QPoint(0, row * metrics.lineSpacing() + metrics.ascent()),
                             view->RowText(row));
    }
    const QRgb base = port->palette().color(QPalette::Base).rgb();
    // Cropping both images to their ink bounds removes any offset between the view's drawing
    // origin and (0, 0). The cropped pixels must then match exactly.
    const QRect shownInk = InkBounds(shown, base);
    const QRect expectedInk = InkBounds(expected, base);
    QCOMPARE(shownInk.size(), expectedInk.size());
    QVERIFY(shown.copy(shownInk) == expected.copy(expectedInk));
}

// Rows are numbered from the address the first byte belongs at, and
// addresses given to the view count from there too.
void TestHexView::baseAddress_data() {
    QTest::addColumn<uint>("base");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("address"); // as the row shows it
    // Row addresses count from the base address: 300 bytes loaded at 0x2000 start with row 2000.
    QTest::newRow("program at $2000") << 0x2000u << 300 << 0 << "2000";
    QTest::newRow("third row") << 0x2000u << 300 << 2 << "2020";
    // Rows are not aligned to multiples of 16 of the absolute address: row 1 of data loaded at
    // 0x0801 is 0x0811.
    QTest::newRow("odd load address") << 0x0801u << 40 << 1 << "0811";
    // 4096 bytes from 0xF000 make 256 rows; row 255 is at FFF0.
    QTest::newRow("scenario at $F000") << 0xF000u << 4096 << 255 << "FFF0";
    // Row 1 of data at 0xFFF0 lands on 0x10000, so the address gains a fifth digit.
    QTest::newRow("past $FFFF: more digits") << 0xFFF0u << 64 << 1 << "10000";
}

void TestHexView::baseAddress() {
    QFETCH(uint, base);
    QFETCH(int, size);
    QFETCH(int, row);
    QFETCH(QString, address);
    const QByteArray data = Ramp(size, 0x41);
    // QTemporaryDir deletes the file and folder when it goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prog.bin"));
    QVERIFY(WriteFile(path, data));
    TBinaryViewForm form;
    form.LoadFile(path, base);
    THexView &view = *form.HexViewer;
    QCOMPARE(view.BaseAddress(), base);
    QCOMPARE(view.Data(), data);
    const QString text = view.RowText(row);
    // The text before the first space is the address.
    QCOMPARE(text.section(QLatin1Char(' '), 0, 0), address);
    // For the third row, 0x41 + 2 * 16 = 0x61, and the test expects "61" right after the address
    // and its two spaces.
    const int first = (0x41 + row * 16) & 0xFF; // the row's first byte
    QCOMPARE(text.mid(address.size() + 2, 2),
             QStringLiteral("%1").arg(first, 2, 16, QLatin1Char('0')).toUpper());

    // ShowAddress takes absolute addresses. Near the end it may clamp, which is why the exact
    // check below applies only when the row reached the top.
    view.ShowAddress(base + uint(row) * 16);
    // Even when clamped, the view address stays base + TopRow * 16.
    QCOMPARE(view.ViewAddress() - base, uint(view.TopRow()) * 16);
    if (view.TopRow() == row) QCOMPARE(view.ViewAddress(), base + uint(row) * 16);
    // An address below the base clamps to the top row.
    view.ShowAddress(0); // before the first byte: the top
    QCOMPARE(view.TopRow(), 0);
    QCOMPARE(view.ViewAddress(), base);

    // A stream shown afterwards in a view of its own starts from 0 again.
    QByteArray again = data;
    QBuffer stream(&again);
    QVERIFY(stream.open(QIODevice::ReadOnly));
    TBinaryViewForm other;
    other.LoadStream(stream, QStringLiteral("raw"));
    QVERIFY(other.HexViewer->RowText(0).startsWith(QStringLiteral("0000  ")));
}

void TestHexView::viewerLoadFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The nested folders let the title check confirm that only the file name is shown, not the
    // path.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Sources/Game")));
    const QString path = dir.filePath(QStringLiteral("Sources/Game/tiles.bin"));
    const QByteArray content = Ramp(300, 7);
    QVERIFY(WriteFile(path, content));

    QWidget opener;
    TBinaryViewForm form(&opener);
    // The form is its own window even though it has a parent.
    QVERIFY(form.isWindow());
    QVERIFY(!form.isVisible());
    QCOMPARE(form.height(), 411);
    // The starting size is 411 px high and at least as wide as the view needs for a whole row.
    QCOMPARE(form.width(), qMax(566, form.HexViewer->sizeHint().width())); // a whole row
    form.LoadFile(path);
    QCOMPARE(form.windowTitle(), QStringLiteral("Binary File Viewer - tiles.bin"));
    QVERIFY(form.isVisible());
    QCOMPARE(form.HexViewer->Data(), content);
    QCOMPARE(form.HexViewer->TopRow(), 0);
    // The hex view fills the form's whole area.
    QCOMPARE(form.HexViewer->geometry(), form.rect());
}

void TestHexView::viewerTwoAtOnce() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(WriteFile(dir.filePath(QStringLiteral("one.bin")), QByteArray("first")));
    QVERIFY(WriteFile(dir.filePath(QStringLiteral("two.bin")), QByteArray("second")));

    auto opener = std::make_unique<QWidget>();
    // A QPointer becomes null when its form is deleted, which lets the test see the opener delete
    // its forms.
    QPointer<TBinaryViewForm> first = new TBinaryViewForm(opener.get()); // owned by opener
    QPointer<TBinaryViewForm> second = new TBinaryViewForm(opener.get());
    first->LoadFile(dir.filePath(QStringLiteral("one.bin")));
    second->LoadFile(dir.filePath(QStringLiteral("two.bin")));
    QVERIFY(first->isVisible() && second->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("Binary File Viewer - one.bin"));
    QCOMPARE(second->windowTitle(), QStringLiteral("Binary File Viewer - two.bin"));
    QCOMPARE(first->HexViewer->Data(), QByteArray("first"));
    QCOMPARE(second->HexViewer->Data(), QByteArray("second"));

    // Closing hides a viewer; both go with the window that opened them.
    QVERIFY(first->close());
    QVERIFY(first && !first->isVisible() && second->isVisible());
    // Deleting the opener deletes both forms it parents.
    opener.reset();
    QVERIFY(!first && !second);
}

void TestHexView::viewerLoadStream() {
    // 512 bytes are 32 rows, so row 31 starts at 01F0.
    QByteArray block = Ramp(512, 0x40);
    QBuffer stream(&block);
    QVERIFY(stream.open(QIODevice::ReadOnly));
    TBinaryViewForm form;
    form.LoadStream(stream, QStringLiteral("Block 3: LEVEL1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Binary File Viewer - Block 3: LEVEL1"));
    QVERIFY(form.isVisible());
    QCOMPARE(form.HexViewer->Data(), block);
    QCOMPARE(form.HexViewer->RowText(31).left(4), QStringLiteral("01F0"));
    // At its first size a row is seen whole, the character column included.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.HexViewer->horizontalScrollBar()->maximum(), 0);
    const int rowWidth =
        form.HexViewer->fontMetrics().horizontalAdvance(form.HexViewer->RowText(0));
    // The viewport has to be wider than the drawn width of row 0's text.
    QVERIFY(form.HexViewer->viewport()->width() > rowWidth);
}

void TestHexView::viewerResizeFills_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("larger") << QSize(900, 700);
    QTest::newRow("smaller") << QSize(250, 120);
    QTest::newRow("wide and flat") << QSize(1000, 60);
}

void TestHexView::viewerResizeFills() {
    QFETCH(QSize, size);
    // 0x1000 bytes give enough rows to need scrolling at every tested size.
    TBinaryViewForm form;
    QByteArray bytes = Ramp(0x1000);
    QBuffer stream(&bytes);
    QVERIFY(stream.open(QIODevice::ReadOnly));
    form.LoadStream(stream, QStringLiteral("x"));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(size);
    // QTRY waits until the resize is actually applied to the window.
    QTRY_COMPARE(form.size(), size);
    // The view covers the form at every size, including sizes narrower or shorter than one row.
    QCOMPARE(form.HexViewer->geometry(), QRect(QPoint(0, 0), size));
}

void TestHexView::viewerReadError_data() {
    QTest::addColumn<QString>("name");
    // Each row names a path that cannot be read as a file: a missing file, a missing folder, or a
    // directory.
    QTest::newRow("missing file") << QStringLiteral("missing.bin");
    QTest::newRow("missing folder") << QStringLiteral("nowhere/missing.bin");
    QTest::newRow("a folder") << QStringLiteral("folder.bin");
}

void TestHexView::viewerReadError() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // folder.bin is created as a directory for every row, so the "a folder" row finds one.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.bin")));
    const QString path = dir.filePath(name);

    TBinaryViewForm form;
    // A known title lets the test check that a failed load leaves the title alone.
    form.setWindowTitle(QStringLiteral("before"));
    try {
        // LoadFile must throw std::runtime_error, and the message must contain the path.
        form.LoadFile(path);
        QFAIL("no exception");
    } catch (const std::runtime_error &e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(path), e.what());
    }
    // After the error the form stays hidden.
    QVERIFY(!form.isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("before"));
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot in order.
QTEST_MAIN(TestHexView)
#include "tst_hexview.moc"
