/*
 * Wraps one TPropertyGrid in a tool window that stays above its owner, and gives the grid its row
 * captions, tool tips, hexadecimal widths and flag names from kRowTexts in the constructor, before
 * any object is inspected. SetInspected hands the object to the grid and then sizes the window to
 * the rows; RefreshValues only re-reads values and leaves the size alone. The height follows the
 * rows in sight: folding a group in or out re-runs RowsHeight, and FitToRows also widens the
 * window so the first column and the widest possible value fit.
 */
#include "MonitorForm.h"

#include "PropertyGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// The widest value the grid shows: P with every flag set.
const QString kWidestValue = QStringLiteral("$FF [N,V,B,D,I,Z,C]");

// Each row: its property, the name a learner reads, what it is, and how
// it is shown. The machine's internals go under "Advanced".
struct TRowText {
    const char *Property;
    const char *Caption;
    const char *ToolTip;
    // Digits of a hexadecimal value; 0 shows the value in decimal.
    int HexDigits;
    // True puts the row under AdvancedGroup, which FitToRows leaves folded.
    bool Advanced;
};
// Property must match the object's property name exactly: the grid looks styles up by that name,
// so a misspelt entry is silently never used.
const TRowText kRowTexts[] = {
    {"Running", "Running", "True while the processor runs (Play); False stops it.", 0, false},
    {"RegA", "A (accumulator)", "The register most arithmetic and loads work on.", 2, false},
    {"RegX", "X (index)", "Index register X: counts and offsets.", 2, false},
    {"RegY", "Y (index)", "Index register Y: counts and offsets.", 2, false},
    {"RegP", "P (status flags)", "The status register P; the flags set are listed.", 2, false},
    {"RegS", "S (stack pointer)", "The next free place on the stack, in page $01.", 2, false},
    {"RegPC", "PC (program counter)", "The address of the next instruction.", 4, false},
    {"VectorNMI", "NMI vector", "Where an NMI jumps to (the word at $FFFA).", 4, false},
    {"VectorRST", "Reset vector", "Where a reset starts (the word at $FFFC).", 4, false},
    {"VectorIRQ", "IRQ/BRK vector", "Where an IRQ or BRK jumps to (the word at $FFFE).", 4, false},
    {"Cores", "Cores in use", "Fixed: core 0 runs the game, core 1 the scenario.", 0, true},
    {"Core", "This core", "Fixed: core 0 runs the game, core 1 the scenario.", 0, true},
    {"Tag", "Tag", "A number free for your own use; the machine ignores it.", 0, true},
};

// Must run before SetInspected, because the grid reads the styles only while it builds its rows.
void SetStyles(TPropertyGrid &Grid) {
    for (const TRowText &text : kRowTexts) {
        TPropertyGrid::TRowStyle style;
        style.Caption = QString::fromUtf8(text.Caption);
        style.ToolTip = QString::fromUtf8(text.ToolTip);
        style.HexDigits = text.HexDigits;
        if (text.Advanced) style.Group = TMonitorForm::AdvancedGroup;
        const QLatin1String name(text.Property);
        // Moving this window's component or changing the count would break the machine.
        style.ReadOnly = name == QLatin1String("Cores") || name == QLatin1String("Core");
        // FlagNames and FlagLetters are indexed by bit number, bit 0 (carry) first; the space at
        // bit 5 gives the unused bit no letter in the value's list, though its own row still shows
        // True or False.
        if (name == QLatin1String("RegP")) {
            style.FlagNames = {QStringLiteral("Carry (C)"),    QStringLiteral("Zero (Z)"),
                               QStringLiteral("IRQ off (I)"),  QStringLiteral("Decimal (D)"),
                               QStringLiteral("Break (B)"),    QStringLiteral("Unused (bit 5)"),
                               QStringLiteral("Overflow (V)"), QStringLiteral("Negative (N)")};
            style.FlagLetters = QStringLiteral("CZIDB VN");
        }
        Grid.SetRowStyle(name, style);
    }
}

} // namespace

// Both the caption the grid shows for the group and the key FindGroup looks it up by.
const QString TMonitorForm::AdvancedGroup = QStringLiteral("Advanced");

TMonitorForm::TMonitorForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FCPUMonitor(new TPropertyGrid(this)) {
    setObjectName(QStringLiteral("MonitorForm"));
    setWindowTitle(QStringLiteral("CPU Monitor"));
    FCPUMonitor->setObjectName(QStringLiteral("CPUMonitor"));
    SetStyles(*FCPUMonitor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FCPUMonitor);
    // Folding a group in or out keeps every row in sight.
    for (auto signal : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed})
        connect(FCPUMonitor, signal, this, [this] {
            if (isVisible()) resize(width(), RowsHeight());
        });
    // 200 x 223 is also the smallest size FitToRows and RowsHeight give the window.
    resize(200, 223);
}

void TMonitorForm::SetInspected(QObject *Object) {
    FCPUMonitor->SetInspected(Object);
    // Sizing happens after the grid has rebuilt its rows; with a null object the grid is empty and
    // FitToRows keeps the current size.
    FitToRows();
}

QObject *TMonitorForm::Inspected() const {
    return FCPUMonitor->Inspected();
}

void TMonitorForm::RefreshValues() {
    // Keeps the text of a row whose editor is open, so a running machine does not overwrite what
    // is being typed.
    FCPUMonitor->Refresh();
}

// Every row in sight, the flags unfolded and "Advanced" folded, names and
// values uncut.
void TMonitorForm::FitToRows() {
    TPropertyGrid &grid = *FCPUMonitor;
    // Nothing inspected: the window keeps its size.
    if (grid.topLevelItemCount() == 0) return;
    // Everything is unfolded first so the column fit measures every name, the advanced ones
    // included; the group is folded again afterwards.
    grid.expandAll();
    grid.resizeColumnToContents(0); // the advanced rows' names fit too
    if (QTreeWidgetItem *advanced = grid.FindGroup(AdvancedGroup)) advanced->setExpanded(false);
    // The focus frame margin on both sides plus 8 pixels of slack.
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 8;
    // The value column is sized by kWidestValue, not by the values currently shown, so the width
    // does not jump as registers change.
    const int width = grid.columnWidth(0) + grid.fontMetrics().horizontalAdvance(kWidestValue) +
                      padding + 2 * grid.frameWidth();
    resize(qMax(width, 200), RowsHeight());
}

// The height that shows every unfolded row.
int TMonitorForm::RowsHeight() const {
    const TPropertyGrid &grid = *FCPUMonitor;
    int rows = 0;
    // The iterator visits every item; a row counts when it is top level or its parent is unfolded.
    for (QTreeWidgetItemIterator it(FCPUMonitor); *it; ++it)
        if (!(*it)->parent() || (*it)->parent()->isExpanded()) ++rows;
    // Rows share one height, so row 0's height serves for all: for example 12 rows of 18 pixels
    // with a 1-pixel frame give 218, raised to 223.
    return qMax(rows * grid.sizeHintForRow(0) + 2 * grid.frameWidth(), 223);
}
