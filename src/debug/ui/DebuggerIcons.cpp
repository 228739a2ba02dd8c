/*
 * Draws the Debugger's beetle icon in code instead of loading an image: Beetle paints one
 * transparent square pixmap of a given size from coordinates on a 16-unit grid, and DebuggerIcon
 * collects 16, 24 and 32 pixel versions into one QIcon so Qt can choose the closest size.
 */
#include "DebuggerIcons.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Drawn on a 16 x 16 grid, scaled to the pixmap.
QPixmap Beetle(int Size) {
    QPixmap pm(Size, Size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The whole drawing scales with Size: at 24 the factor is 1.5, so the body, 8.4 units wide,
    // comes out 12.6 pixels wide.
    p.scale(Size / 16.0, Size / 16.0);
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 1.0, Qt::SolidLine, Qt::RoundCap));
    // Legs and feelers.
    for (qreal y : {7.0, 9.5, 12.0}) {
        p.drawLine(QPointF(4.5, y - 1), QPointF(1.5, y));
        p.drawLine(QPointF(11.5, y - 1), QPointF(14.5, y));
    }
    p.drawLine(QPointF(7, 3), QPointF(5, 0.8));
    p.drawLine(QPointF(9, 3), QPointF(11, 0.8));
    // Head and body with the line between the wings.
    p.setBrush(ink);
    p.drawEllipse(QRectF(5.5, 2.2, 5, 3.6));
    p.setBrush(QColor(200, 40, 30));
    p.drawEllipse(QRectF(3.8, 4.8, 8.4, 10.4));
    p.drawLine(QPointF(8, 5.2), QPointF(8, 14.8));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (const QPointF &c :
         {QPointF(6.2, 8), QPointF(9.8, 8), QPointF(6.4, 11.6), QPointF(9.6, 11.6)})
        p.drawEllipse(c, 0.9, 0.9);
    return pm;
}

} // namespace

QIcon DebuggerIcon() {
    QIcon icon;
    for (int size : {16, 24, 32})
        icon.addPixmap(Beetle(size));
    return icon;
}
