// One seven-segment digit, painted at fixed pixel positions (50 x 90).
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>

// The seven segments; bit n of a TSegments value is segment n.
enum TSegment {
    sgTop,
    sgMiddle,
    sgBottom,
    sgUpperLeft,
    sgLowerLeft,
    sgUpperRight,
    sgLowerRight,
};
using TSegments = uint32_t;

inline constexpr int SegmentCount = 7;

// Area of each segment in control pixels, left/top inclusive, right/bottom
// exclusive; the outline is drawn on its outermost pixels.
struct TSegmentRect {
    int Left, Top, Right, Bottom;
};
inline constexpr std::array<TSegmentRect, SegmentCount> SegmentRects{{
    {10, 10, 40, 20}, // top
    {10, 40, 40, 50}, // middle
    {10, 70, 40, 80}, // bottom
    {0, 20, 10, 40},  // upper left
    {0, 50, 10, 70},  // lower left
    {40, 20, 50, 40}, // upper right
    {40, 50, 50, 70}, // lower right
}};

// Segments lit by the digits 0..9. The 1 uses the left verticals.
inline constexpr std::array<TSegments, 10> DigitPatterns{
    0x7D, 0x18, 0x37, 0x67, 0x6A, 0x4F, 0x5F, 0x61, 0x7F, 0x6F,
};

class TSegmentDisplay : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Digit READ Digit WRITE SetDigit)
    Q_PROPERTY(QColor BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(QColor ForegroundColor READ ForegroundColor WRITE SetForegroundColor)
    Q_PROPERTY(uint Segments READ Segments)

public:
    explicit TSegmentDisplay(QWidget *parent = nullptr);

    int Digit() const { return FDigit; }
    // Stores the value; 0..9 also selects that digit's segments, any other
    // value leaves the lit segments as they are. Repaints.
    void SetDigit(int Value);

    // Plain stores: the new colours show at the next repaint.
    QColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(const QColor &Value) { FBackgroundColor = Value; }
    QColor ForegroundColor() const { return FForegroundColor; }
    void SetForegroundColor(const QColor &Value) { FForegroundColor = Value; }

    TSegments Segments() const { return FSegments; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TSegments FSegments = 0;
    int FDigit = 0;
    QColor FBackgroundColor = Qt::black;
    QColor FForegroundColor = QColor(0xFF, 0xFF, 0xFF);
    bool FPressed = false;
};
