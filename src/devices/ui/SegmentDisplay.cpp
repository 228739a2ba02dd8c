#include "SegmentDisplay.h"

#include <QMouseEvent>
#include <QPainter>

TSegmentDisplay::TSegmentDisplay(QWidget *parent) : QWidget(parent) {
    // The whole area is painted on every repaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(50, 90);
}

void TSegmentDisplay::SetDigit(int Value) {
    FDigit = Value;
    if (Value >= 0 && Value <= 9) FSegments = DigitPatterns[Value];
    update();
}

void TSegmentDisplay::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), FBackgroundColor);

    // A one-pixel red outline around each lit segment, filled with the
    // foreground colour. Positions do not scale with the control's size.
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(FForegroundColor);
    for (int bit = 0; bit < SegmentCount; ++bit) {
        if (!(FSegments & (TSegments(1) << bit))) continue;
        const TSegmentRect &r = SegmentRects[bit];
        // A 1-pixel pen covers width + 1 columns: this spans Left..Right - 1.
        painter.drawRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
    }
}

void TSegmentDisplay::mousePressEvent(QMouseEvent *event) {
    FPressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TSegmentDisplay::mouseReleaseEvent(QMouseEvent *event) {
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    FPressed = false;
    QWidget::mouseReleaseEvent(event);
    if (click) emit clicked();
}
