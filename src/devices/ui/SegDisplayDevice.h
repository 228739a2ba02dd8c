// The segmented display: a small tool window, always on top, with four digits
// (Segment1 is the leftmost). Closing it only hides it.
#pragma once

#include "SegmentDisplay.h"

#include <QWidget>

class TSegDisplayDevice : public QWidget {
    Q_OBJECT

public:
    explicit TSegDisplayDevice(QWidget *parent = nullptr);

    // Every digit 8, as a fresh window reads.
    void ShowAllDigits();

    TSegmentDisplay *Segment1;
    TSegmentDisplay *Segment2;
    TSegmentDisplay *Segment3;
    TSegmentDisplay *Segment4;
};
