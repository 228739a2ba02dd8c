#include "SegDisplayDevice.h"

#include <QPalette>

namespace {

TSegmentDisplay *MakeDigit(QWidget *Owner, const char *Name, int X) {
    auto *digit = new TSegmentDisplay(Owner); // owned by the window
    digit->setObjectName(QLatin1String(Name));
    digit->setGeometry(X, 0, 49, 88);
    digit->SetBackgroundColor(Qt::black);
    digit->SetForegroundColor(QColor(0xFF, 0xFF, 0xFF));
    digit->SetDigit(8);
    return digit;
}

} // namespace

TSegDisplayDevice::TSegDisplayDevice(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      Segment1(MakeDigit(this, "Segment1", 8)), Segment2(MakeDigit(this, "Segment2", 72)),
      Segment3(MakeDigit(this, "Segment3", 136)), Segment4(MakeDigit(this, "Segment4", 200)) {
    setObjectName(QStringLiteral("SegDisplayDevice"));
    setWindowTitle(QStringLiteral("Segmented Display"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(265, 97);
}
