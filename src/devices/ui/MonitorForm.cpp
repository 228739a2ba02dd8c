#include "MonitorForm.h"

#include "PropertyGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The widest value the grid shows: P with every flag set.
const QString kWidestValue = QStringLiteral("$FF [N,V,B,D,I,Z,C]");

void SetStyles(TPropertyGrid &Grid) {
    using TStyle = TPropertyGrid::TRowStyle;
    // The machine runs the game on core 0 and the scenario on core 1: moving
    // this window's component or changing the count would break it.
    TStyle fixed;
    fixed.ReadOnly = true;
    fixed.ToolTip = QStringLiteral("Fixed: core 0 runs the game, core 1 the scenario.");
    Grid.SetRowStyle(QStringLiteral("Cores"), fixed);
    Grid.SetRowStyle(QStringLiteral("Core"), fixed);

    TStyle byte;
    byte.HexDigits = 2;
    for (const char *name : {"RegA", "RegX", "RegY", "RegS"})
        Grid.SetRowStyle(QLatin1String(name), byte);
    TStyle word;
    word.HexDigits = 4;
    for (const char *name : {"RegPC", "VectorNMI", "VectorRST", "VectorIRQ"})
        Grid.SetRowStyle(QLatin1String(name), word);

    TStyle flags = byte;
    flags.FlagNames = {QStringLiteral("Carry (C)"),    QStringLiteral("Zero (Z)"),
                       QStringLiteral("IRQ off (I)"),  QStringLiteral("Decimal (D)"),
                       QStringLiteral("Break (B)"),    QStringLiteral("Unused (bit 5)"),
                       QStringLiteral("Overflow (V)"), QStringLiteral("Negative (N)")};
    flags.FlagLetters = QStringLiteral("CZIDB VN");
    flags.ToolTip = QStringLiteral("The status register P; the flags set are listed.");
    Grid.SetRowStyle(QStringLiteral("RegP"), flags);
}

} // namespace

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
    resize(200, 223);
}

void TMonitorForm::SetInspected(QObject *Object) {
    FCPUMonitor->SetInspected(Object);
    FitToRows();
}

QObject *TMonitorForm::Inspected() const {
    return FCPUMonitor->Inspected();
}

void TMonitorForm::RefreshValues() {
    FCPUMonitor->Refresh();
}

// Every row in sight, the flags unfolded, names and values uncut.
void TMonitorForm::FitToRows() {
    TPropertyGrid &grid = *FCPUMonitor;
    if (grid.topLevelItemCount() == 0) return;
    grid.expandAll();
    grid.resizeColumnToContents(0);
    int rows = 0;
    for (int i = 0; i < grid.topLevelItemCount(); ++i)
        rows += 1 + grid.topLevelItem(i)->childCount();
    const int frame = 2 * grid.frameWidth();
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 8;
    const int width =
        grid.columnWidth(0) + grid.fontMetrics().horizontalAdvance(kWidestValue) + padding + frame;
    const int height = rows * grid.sizeHintForRow(0) + frame;
    resize(qMax(width, 200), qMax(height, 223));
}
