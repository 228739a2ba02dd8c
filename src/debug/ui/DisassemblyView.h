// The debugger's disassembly: instructions from a top address down, the
// program counter's line marked, breakpoints in a margin that a click
// toggles, a cursor line for "run to cursor". It scrolls through all of
// memory with the wheel, the keys and the scroll bar, and follows the PC
// when told to show it.
#pragma once

#include "Disassembler.h"

#include <QAbstractScrollArea>

#include <cstdint>
#include <functional>
#include <vector>

class TDisassemblyView : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum TBreakMark { bmNone, bmEnabled, bmDisabled };
    using TBreakLookup = std::function<TBreakMark(uint16_t Address)>;

    explicit TDisassemblyView(QWidget *parent = nullptr);

    void SetMemory(TMemoryReader Read) { FRead = std::move(Read); }
    void SetBreakLookup(TBreakLookup Lookup) { FBreaks = std::move(Lookup); }
    // Names for operands and for the addresses of lines, and a note beside
    // an instruction (its source line); either may be empty.
    using TNoteLookup = std::function<QString(uint16_t Address)>;
    void SetLabels(TLabelLookup Labels);
    void SetNotes(TNoteLookup Notes);
    // What line Line shows: address, bytes, instruction, then its label and note.
    QString LineText(int Line) const;

    // Marks PC; when its line is not in sight, scrolls so that it is, a few
    // lines below the top.
    void ShowPC(uint16_t PC);
    uint16_t PC() const { return FPC; }
    // Puts Address at the top and the cursor on it.
    void GoTo(uint16_t Address);
    uint16_t TopAddress() const { return FTop; }
    uint16_t CursorAddress() const { return FCursor; }

    // The lines in sight (repaints read memory afresh).
    const std::vector<TDisassembly> &Lines() const { return FLines; }
    int LineHeight() const { return FLineHeight; }
    int MarginWidth() const { return FMargin; }
    // The line at a viewport y, or -1.
    int LineAt(int Y) const;
    // Where a click toggles the breakpoint of line Line.
    QPoint MarginPoint(int Line) const;
    QPoint TextPoint(int Line) const;

    void Reload(); // memory or breakpoints changed

signals:
    void BreakpointClicked(uint16_t Address);
    void CursorMoved(uint16_t Address);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int VisibleLines() const;
    void SetTop(uint16_t Address);
    void ScrollLines(int Lines);
    void Layout();

    TMemoryReader FRead;
    TBreakLookup FBreaks;
    TLabelLookup FLabels;
    TNoteLookup FNotes;
    std::vector<TDisassembly> FLines;
    uint16_t FTop = 0;
    uint16_t FPC = 0;
    uint16_t FCursor = 0;
    int FLineHeight = 16;
    int FCharWidth = 8;
    int FMargin = 18;
    bool FSettingScroll = false;
};
