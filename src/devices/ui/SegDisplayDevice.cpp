/*
 * Sets up the segmented display window. Four TSegmentDisplay digits sit side by side, 64 pixels
 * apart, each white on black. The window is fixed-size, with a black background, and every digit
 * shows 8 from the start.
 */
#include "SegDisplayDevice.h"

#include <QPalette>

namespace {

TSegmentDisplay *MakeDigit(QWidget *Owner, const char *Name, int X) {
    auto *digit = new TSegmentDisplay(Owner); // owned by the window
    digit->setObjectName(QLatin1String(Name));
    // The full size of a digit's drawing, so the right verticals are not cut.
    digit->setGeometry(X, 0, 50, 90);
    digit->SetBackgroundColor(Qt::black);
    digit->SetForegroundColor(QColor(0xFF, 0xFF, 0xFF));
    return digit;
}

} // namespace

// Members start in declaration order, Segment1 to Segment4, left to right at x = 8, 72, 136 and
// 200.
TSegDisplayDevice::TSegDisplayDevice(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      Segment1(MakeDigit(this, "Segment1", 8)), Segment2(MakeDigit(this, "Segment2", 72)),
      Segment3(MakeDigit(this, "Segment3", 136)), Segment4(MakeDigit(this, "Segment4", 200)) {
    // This runs after the initializer list, so all four digit pointers are set.
    ShowAllDigits();
    setObjectName(QStringLiteral("SegDisplayDevice"));
    setWindowTitle(QStringLiteral("Segmented Display"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    // The last digit spans 200..249 and each is 90 tall, which fits inside 265 x 97.
    setFixedSize(265, 97);
}

void TSegDisplayDevice::ShowAllDigits() {
    for (TSegmentDisplay *digit : {Segment1, Segment2, Segment3, Segment4})
        digit->SetDigit(8);
}
