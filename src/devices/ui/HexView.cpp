/*
 * Paints a hex dump inside a scroll area. The vertical scroll bar's value is the top row, and the
 * horizontal one shifts the text by pixels. Changes to the data, the base address or the font pass
 * through UpdateAddressDigits, UpdateMetrics and UpdateScrollBars, which recompute the row width,
 * the pixel metrics, the glyph tables and the scroll ranges. FillRowText writes a row's characters
 * into a reused buffer for both RowText and paintEvent. Paint draws those characters as a glyph
 * run when UpdateMetrics found a monospaced raw font, and as plain text otherwise.
 */
#include "HexView.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMargin = 4; // pixels left of the address and right of the characters
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The TypeWriter hint lets Qt pick another fixed-pitch family if Courier is missing; UpdateMetrics
// checks whether the result really is monospaced.
QFont ViewerFont() {
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}

// Hex digits needed for the highest address of Size bytes from Base, at least 4.
int AddressDigitsFor(quint64 Base, qsizetype Size) {
    // Example: Base 0x1000 and Size 0x20000 give a last address of 0x20FFF. Shifted right by 16
    // that is 2, so the loop runs once and returns 5 digits. The 64-bit sum keeps a base near
    // 0xFFFFFFFF from wrapping around.
    int digits = 4;
    for (quint64 last = (Base + quint64(Size > 0 ? Size - 1 : 0)) >> 16; last != 0; last >>= 4)
        ++digits;
    return digits;
}

} // namespace

THexView::THexView(QWidget *parent) : QAbstractScrollArea(parent) {
    setFont(ViewerFont());
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // UpdateMetrics must run first, because UpdateScrollBars reads FRowHeight, FContentWidth and
    // FCharWidth.
    UpdateMetrics();
    UpdateScrollBars();
}

void THexView::SetData(const QByteArray &Data) {
    const qsizetype oldSize = FData.size();
    FData = Data;
    // When the size is unchanged, the digit count and the scroll ranges cannot change, so only a
    // repaint is needed.
    if (FData.size() != oldSize) {
        UpdateAddressDigits();
        UpdateScrollBars(); // the scroll bar clamps the top row to the new range
    }
    viewport()->update();
}

void THexView::SetBaseAddress(uint Address) {
    if (Address == FBaseAddress) return;
    FBaseAddress = Address;
    UpdateAddressDigits();
    viewport()->update();
}

void THexView::UpdateAddressDigits() {
    const int digits = AddressDigitsFor(FBaseAddress, FData.size());
    // Returning early when the digit count is unchanged avoids rebuilding the metrics and glyph
    // tables.
    if (digits == FAddressDigits) return;
    FAddressDigits = digits; // rows get wider or narrower
    UpdateMetrics();
}

void THexView::SetData(const uint8_t *Data, qsizetype Size) {
    // A zero-length input always takes the QByteArray path below.
    if (Size > 0 && Size == FData.size()) {
        // Same length: copy in place, no new buffer and no new layout.
        std::memmove(FData.data(), Data, size_t(Size));
        viewport()->update();
        return;
    }
    SetData(QByteArray(reinterpret_cast<const char *>(Data), Size));
}

int THexView::RowCount() const {
    // Rounds up: 17 bytes take 2 rows, and no data gives 0 rows.
    return int((FData.size() + BytesPerRow - 1) / BytesPerRow);
}

int THexView::VisibleRows() const {
    // Integer division counts only whole rows, and the result is at least 1 even when the viewport
    // is shorter than a row.
    return std::max(1, viewport()->height() / FRowHeight);
}

int THexView::TopRow() const {
    return verticalScrollBar()->value();
}

void THexView::SetTopRow(int Row) {
    verticalScrollBar()->setValue(Row); // clamped to the scroll bar's range
}

void THexView::ShowAddress(uint Address) {
    // Addresses below the base go to row 0. Example: base 0x800 and Address 0x835 give (0x35) / 16
    // = row 3.
    SetTopRow(Address < FBaseAddress ? 0 : int((Address - FBaseAddress) / BytesPerRow));
}

uint THexView::ViewAddress() const {
    // The uint arithmetic wraps past 0xFFFFFFFF.
    return FBaseAddress + uint(TopRow()) * BytesPerRow;
}

QString THexView::RowText(int Row) const {
    QString text;
    const int used = FillRowText(Row, text);
    // Cutting to the returned count drops the blank character columns of a short last row; a row
    // past the data becomes empty.
    text.truncate(used);
    return text;
}

int THexView::FillRowText(int Row, QString &Out) const {
    const qsizetype start = qsizetype(Row) * BytesPerRow;
    if (Row < 0 || start >= FData.size()) return 0;
    // count is 16 except on the last row, which can be 1..16.
    const int count = int(std::min<qsizetype>(BytesPerRow, FData.size() - start));
    const int chars = RowChars();
    // The buffer is resized only when the row width changes, so paint reuses the same storage from
    // row to row.
    if (Out.size() != chars) Out.resize(chars);
    QChar *p = Out.data();

    quint64 address = FBaseAddress + quint64(start);
    // Digits are written right to left, lowest nibble last.
    for (int i = FAddressDigits - 1; i >= 0; --i, address >>= 4)
        p[i] = QLatin1Char(kHexDigits[address & 15]);
    p += FAddressDigits;
    *p++ = QLatin1Char(' ');
    *p++ = QLatin1Char(' ');

    const auto *bytes = reinterpret_cast<const uint8_t *>(FData.constData()) + start;
    for (int i = 0; i < BytesPerRow; ++i) {
        if (i > 0) *p++ = QLatin1Char(' ');
        if (i < count) {
            p[0] = QLatin1Char(kHexDigits[bytes[i] >> 4]);
            p[1] = QLatin1Char(kHexDigits[bytes[i] & 15]);
        } else {
            // Missing bytes become two spaces, so the character columns stay aligned.
            p[0] = p[1] = QLatin1Char(' ');
        }
        p += 2;
    }
    *p++ = QLatin1Char(' ');
    *p++ = QLatin1Char(' ');

    for (int i = 0; i < BytesPerRow; ++i) {
        const uint8_t b = i < count ? bytes[i] : ' ';
        *p++ = QLatin1Char(b >= 32 && b <= 126 ? char(b) : '.');
    }
    // With 4 address digits a row has 4 + 2 + 47 + 2 + 16 = 71 characters. A 10-byte row returns
    // 71 - 6 = 65, leaving out its six empty character columns.
    return chars - (BytesPerRow - count);
}

QSize THexView::sizeHint() const {
    const int frame = 2 * frameWidth();
    // The height asks for room for BytesPerRow rows, that is, 16.
    return {frame + FContentWidth + verticalScrollBar()->sizeHint().width(),
            frame + BytesPerRow * FRowHeight};
}

void THexView::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));

    // Rows of the viewport that the exposed area touches, limited to the data.
    const QRect area = event->rect();
    const int top = TopRow();
    // These are viewport rows, counted from the top row. last is clamped so that rows past the
    // data are never filled; if nothing is left, the loop does not run.
    const int first = std::max(0, area.top() / FRowHeight);
    const int last = std::min(area.bottom() / FRowHeight, RowCount() - 1 - top);
    // The horizontal scroll value moves the text left by that many pixels.
    const int x = kMargin - horizontalScrollBar()->value();

    QGlyphRun run;
    run.setRawFont(FRawFont);
    int painted = 0;
    for (int i = first; i <= last; ++i, ++painted) {
        const int chars = FillRowText(top + i, FRowBuffer);
        const QPoint origin(x, i * FRowHeight + FAscent);
        // No column positions means the font failed the monospace check, so the text is drawn with
        // normal layout.
        if (FColumnPositions.empty()) {
            painter.drawText(origin, FRowBuffer);
            continue;
        }
        // Spaces leave no ink: only the other characters go into the run.
        const QChar *text = FRowBuffer.constData();
        int glyphs = 0;
        for (int c = 0; c < chars; ++c) {
            if (text[c] == QLatin1Char(' ')) continue;
            // The & 127 keeps the index inside FGlyphs; FillRowText only writes characters
            // 32..126.
            FRowGlyphs[size_t(glyphs)] = FGlyphs[text[c].unicode() & 127];
            FRowPositions[size_t(glyphs)] = FColumnPositions[size_t(c)];
            ++glyphs;
        }
        run.setRawData(FRowGlyphs.data(), FRowPositions.data(), glyphs);
        painter.drawGlyphRun(origin, run);
    }
    // Counts the rows drawn, including the plain-text fallback rows skipped by continue.
    FLastPaintedRows = painted;
}

void THexView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void THexView::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    // Home and End jump to the first and last scroll positions.
    case Qt::Key_Home: verticalScrollBar()->triggerAction(QScrollBar::SliderToMinimum); break;
    case Qt::Key_End: verticalScrollBar()->triggerAction(QScrollBar::SliderToMaximum); break;
    // Other keys keep the scroll area's own handling, such as the arrow and page keys.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void THexView::changeEvent(QEvent *event) {
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the character width and the row height, so the metrics, the glyph tables
    // and the scroll ranges are all rebuilt.
    if (event->type() == QEvent::FontChange) {
        UpdateMetrics();
        UpdateScrollBars();
        viewport()->update();
    }
}

// The viewport is repainted whole instead of being scrolled. A purely horizontal scroll does not
// move the top row, so it emits nothing.
void THexView::scrollContentsBy(int, int dy) {
    viewport()->update();
    if (dy != 0) emit ViewAddressChanged(ViewAddress());
}

void THexView::UpdateMetrics() {
    const QFontMetrics metrics(font());
    // The '0' advance is also the horizontal scroll step; the max with 1 keeps it from being zero.
    FCharWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    FRowHeight = std::max(1, metrics.lineSpacing());
    FAscent = metrics.ascent();
    FContentWidth = metrics.horizontalAdvance(QString(RowChars(), QLatin1Char('0'))) + 2 * kMargin;

    // Clearing the positions first means that every early return below leaves paint on the
    // plain-text fallback.
    FColumnPositions.clear();
    FRawFont = QRawFont::fromFont(font());
    if (!FRawFont.isValid()) return;
    QString printable;
    for (char c = 32; c <= 126; ++c)
        printable += QLatin1Char(c);
    const QList<quint32> glyphs = FRawFont.glyphIndexesForString(printable);
    // Any character without a glyph of its own cancels the fast path.
    if (glyphs.size() != printable.size()) return;
    const QList<QPointF> advances = FRawFont.advancesForGlyphIndexes(glyphs);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        // Glyph 0 is allowed only for the space at index 0, which is never drawn. Every other
        // glyph must be present and advance exactly as far as the space.
        if ((glyphs[i] == 0 && i > 0) || advances[i] != advances[0]) return;
        // FGlyphs is indexed by the character code itself, 32..126.
        FGlyphs[size_t(32 + i)] = glyphs[i];
    }
    const qreal advance = advances[0].x();
    const int chars = RowChars();
    FColumnPositions.resize(size_t(chars));
    for (int i = 0; i < chars; ++i)
        FColumnPositions[size_t(i)] = QPointF(i * advance, 0);
    // These scratch arrays are sized for a full row, the most glyphs paint can place.
    FRowGlyphs.resize(size_t(chars));
    FRowPositions.resize(size_t(chars));
}

void THexView::UpdateScrollBars() {
    const int rows = VisibleRows();
    QScrollBar *vertical = verticalScrollBar();
    // The maximum puts the last row at the bottom: 100 rows with 20 visible gives a range of
    // 0..80.
    vertical->setRange(0, std::max(0, RowCount() - rows));
    vertical->setPageStep(rows);
    vertical->setSingleStep(1);

    const int width = viewport()->width();
    QScrollBar *horizontal = horizontalScrollBar();
    // The horizontal range is the part of a row's width that does not fit in the viewport; it is 0
    // when the whole row fits.
    horizontal->setRange(0, std::max(0, FContentWidth - width));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(FCharWidth);
}
