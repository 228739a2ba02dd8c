/*
 * Shows disassembly as a scroll area whose vertical scroll bar value is the address of the top
 * line, so the bar covers all 65536 addresses rather than a count of lines. Each change of top
 * address, size, labels or notes goes through Layout, which decodes just enough lines from the
 * reader FRead; paintEvent then only draws those cached lines, marking the PC, the cursor and the
 * breakpoint state that FBreaks reports. SetTop raises FSettingScroll while it moves the bar, so
 * scrollContentsBy does not lay the lines out a second time. Clicks in the left margin report an
 * address for a breakpoint, and clicks on the text move the cursor.
 */
#include "DisassemblyView.h"

#include "CodeLines.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Lines kept above the PC when the view moves to show it.
constexpr int LinesAbovePC = 4;

QFont CodeFont() {
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

} // namespace

TDisassemblyView::TDisassemblyView(QWidget *parent) : QAbstractScrollArea(parent) {
    setFont(CodeFont());
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    const QFontMetrics fm(font());
    // Each line is two pixels taller than the font, and the margin is a little wider than a line
    // so the breakpoint dot fits.
    FLineHeight = fm.height() + 2;
    FCharWidth = fm.horizontalAdvance(QLatin1Char('0'));
    FMargin = FLineHeight + 4;
    // The range is that of a 16-bit address: dragging the bar starts decoding at whatever byte it
    // points to.
    verticalScrollBar()->setRange(0, 0xFFFF);
    verticalScrollBar()->setSingleStep(1);
    // 34 characters is the column where LineText starts the notes.
    setMinimumWidth(FMargin + 34 * FCharWidth);
}

int TDisassemblyView::VisibleLines() const {
    // The extra line is the one cut off at the bottom: a 100 pixel view with 18 pixel lines
    // decodes 5 + 1 = 6 lines.
    return std::max(1, viewport()->height() / FLineHeight + 1);
}

void TDisassemblyView::Layout() {
    FLines =
        FRead ? CodeLinesFrom(FRead, FTop, VisibleLines(), FLabels) : std::vector<TDisassembly>();
    viewport()->update();
}

void TDisassemblyView::SetLabels(TLabelLookup Labels) {
    FLabels = std::move(Labels);
    Layout();
}

void TDisassemblyView::SetNotes(TNoteLookup Notes) {
    FNotes = std::move(Notes);
    Layout();
}

QString TDisassemblyView::LineText(int Line) const {
    if (Line < 0 || Line >= int(FLines.size())) return {};
    const TDisassembly &d = FLines[size_t(Line)];
    QString text = QStringLiteral("%1  %2 %3")
                       .arg(HexWord(d.Address).mid(1), d.BytesText().leftJustified(8), d.Text());
    QString note;
    const QString label = FLabels ? FLabels(d.Address) : QString();
    if (!label.isEmpty()) note = label + u':';
    const QString source = FNotes ? FNotes(d.Address) : QString();
    if (!source.isEmpty()) note += (note.isEmpty() ? QString() : QStringLiteral("  ")) + source;
    // Padding to 34 columns lines the notes up, and paintEvent finds them again at the first "; "
    // to draw them in a second colour.
    if (!note.isEmpty()) text = text.leftJustified(34) + QStringLiteral("; ") + note;
    return text;
}

void TDisassemblyView::Reload() {
    Layout();
}

void TDisassemblyView::SetTop(uint16_t Address) {
    FTop = Address;
    // setValue would otherwise call scrollContentsBy, which would lay the lines out again.
    FSettingScroll = true;
    verticalScrollBar()->setValue(Address);
    // The page step counts addresses, not lines.
    verticalScrollBar()->setPageStep(std::max(1, VisibleLines() * 2));
    FSettingScroll = false;
    Layout();
}

void TDisassemblyView::ShowPC(uint16_t PC) {
    FPC = PC;
    Layout();
    // Fully visible lines: the last one may be cut off.
    const int full = std::max(1, viewport()->height() / FLineHeight);
    const auto end = FLines.begin() + std::min<ptrdiff_t>(full, ptrdiff_t(FLines.size()));
    const bool inSight =
        std::any_of(FLines.begin(), end, [PC](const TDisassembly &d) { return d.Address == PC; });
    if (!inSight) SetTop(InstructionsBefore(FRead, PC, std::min(LinesAbovePC, full / 3)));
}

void TDisassemblyView::GoTo(uint16_t Address) {
    FCursor = Address;
    SetTop(Address);
    emit CursorMoved(Address);
}

void TDisassemblyView::ScrollLines(int Lines) {
    if (!FRead || Lines == 0) return;
    uint16_t top = FTop;
    if (Lines > 0) {
        // Decoding Lines + 1 lines gives the line that becomes the new top at index Lines; when
        // fewer come back, the top stays where it is.
        const std::vector<TDisassembly> ahead = CodeLinesFrom(FRead, top, Lines + 1);
        if (int(ahead.size()) > Lines) top = ahead[size_t(Lines)].Address;
    } else {
        // Scrolling up cannot decode backwards, so InstructionsBefore finds the address that lies
        // -Lines instructions earlier.
        top = InstructionsBefore(FRead, top, -Lines);
    }
    SetTop(top);
}

int TDisassemblyView::LineAt(int Y) const {
    const int line = Y / FLineHeight;
    // Returns -1 for a point above the first line or below the last decoded line.
    return line >= 0 && line < int(FLines.size()) ? line : -1;
}

QPoint TDisassemblyView::MarginPoint(int Line) const {
    return QPoint(FMargin / 2, Line * FLineHeight + FLineHeight / 2);
}

QPoint TDisassemblyView::TextPoint(int Line) const {
    return QPoint(FMargin + 10 * FCharWidth, Line * FLineHeight + FLineHeight / 2);
}

void TDisassemblyView::paintEvent(QPaintEvent *) {
    QPainter p(viewport());
    const QPalette &pal = palette();
    p.fillRect(QRect(0, 0, FMargin, viewport()->height()), pal.color(QPalette::Window));
    const QFontMetrics fm(font());
    for (int i = 0; i < int(FLines.size()); ++i) {
        const TDisassembly &d = FLines[size_t(i)];
        const QRect line(FMargin, i * FLineHeight, viewport()->width() - FMargin, FLineHeight);
        // The PC's colour wins over the cursor's when both are on one line.
        if (d.Address == FPC)
            p.fillRect(line, QColor(255, 236, 140));
        else if (d.Address == FCursor)
            p.fillRect(line, pal.color(QPalette::AlternateBase));
        const TBreakMark mark = FBreaks ? FBreaks(d.Address) : bmNone;
        // The dot is a square FMargin - 8 wide at x = 4, so it is centred in the margin and
        // vertically in its line.
        const QRectF dot(4, i * FLineHeight + (FLineHeight - (FMargin - 8)) / 2.0, FMargin - 8,
                         FMargin - 8);
        p.setRenderHint(QPainter::Antialiasing);
        if (mark == bmEnabled) {
            p.setPen(QColor(140, 0, 0));
            p.setBrush(QColor(220, 30, 30));
            p.drawEllipse(dot);
        } else if (mark == bmDisabled) {
            p.setPen(QPen(QColor(200, 60, 60), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(dot);
        }
        if (d.Address == FPC) {
            // An arrow into the line.
            const qreal y = i * FLineHeight + FLineHeight / 2.0;
            const qreal x = FMargin - 3;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 160, 0));
            p.drawPolygon(QPolygonF({{x - 7, y - 4},
                                     {x - 3, y - 4},
                                     {x - 3, y - 7},
                                     {x, y},
                                     {x - 3, y + 7},
                                     {x - 3, y + 4},
                                     {x - 7, y + 4}}));
        }
        // Anti-aliasing stays on only for the dot and the arrow; the text is drawn without it.
        p.setRenderHint(QPainter::Antialiasing, false);
        // Instructions whose info says they are undocumented are drawn in brown.
        p.setPen(d.Info && !d.Info->Documented() ? QColor(150, 70, 0) : pal.color(QPalette::Text));
        const QString text = LineText(i);
        const int baseline = i * FLineHeight + (FLineHeight + fm.ascent() - fm.descent()) / 2;
        const qsizetype note = text.indexOf(QStringLiteral("; "));
        p.drawText(FMargin + FCharWidth / 2, baseline, text.left(note < 0 ? text.size() : note));
        if (note >= 0) { // label and source line, in the colour of comments
            p.setPen(QColor(0, 110, 40));
            // The notes start at note * FCharWidth, which matches the text before them only
            // because the font has a fixed pitch.
            p.drawText(FMargin + FCharWidth / 2 + int(note) * FCharWidth, baseline, text.mid(note));
        }
    }
}

void TDisassemblyView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    // The number of visible lines depends on the height, so the page step and the decoded lines
    // are renewed on every resize.
    verticalScrollBar()->setPageStep(std::max(1, VisibleLines() * 2));
    Layout();
}

void TDisassemblyView::mousePressEvent(QMouseEvent *event) {
    const int line = LineAt(int(event->position().y()));
    if (line < 0) return;
    const uint16_t address = FLines[size_t(line)].Address;
    // A click in the margin only reports the address and leaves the cursor where it is.
    if (event->position().x() < FMargin) {
        emit BreakpointClicked(address);
        return;
    }
    FCursor = address;
    viewport()->update();
    emit CursorMoved(address);
}

void TDisassemblyView::keyPressEvent(QKeyEvent *event) {
    // A page keeps two lines of overlap: 12 visible lines scroll by 10.
    const int page = std::max(1, VisibleLines() - 2);
    switch (event->key()) {
    case Qt::Key_Down: ScrollLines(1); break;
    case Qt::Key_Up: ScrollLines(-1); break;
    case Qt::Key_PageDown: ScrollLines(page); break;
    case Qt::Key_PageUp: ScrollLines(-page); break;
    // Other keys go to the scroll area, which also handles their acceptance.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
}

void TDisassemblyView::wheelEvent(QWheelEvent *event) {
    // A 120-unit mouse notch gives 3 lines; any delta under 40 scrolls nothing.
    const int steps = event->angleDelta().y() / 40; // three lines a notch
    // A positive delta, the wheel turned away from the user, scrolls towards lower addresses.
    if (steps) ScrollLines(-steps);
    event->accept();
}

// The scroll bar is the address of the top line.
void TDisassemblyView::scrollContentsBy(int, int) {
    // While SetTop moves the bar it has already set FTop and will lay the lines out itself.
    if (FSettingScroll) return;
    FTop = uint16_t(verticalScrollBar()->value());
    Layout();
}
