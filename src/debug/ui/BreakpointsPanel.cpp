/*
 * Lists the debugger's breakpoints and watchpoints in one tree and turns the panel's fields into
 * new ones. Reload rebuilds every row from the debugger's two lists, breakpoints first and
 * watchpoints after them, and runs on each BreakpointsChanged signal. RefreshHits only rewrites
 * the Hits column and relies on that same row order. Each row keeps its id, and whether it is a
 * watchpoint, in its first column, so the check box and Remove know which debugger call to make.
 * FLoading is raised while code fills rows, so the itemChanged signals this causes are not taken
 * as the user's toggles.
 */
#include "BreakpointsPanel.h"

#include "DebugSession.h"
#include "ParseNumber.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

// The order matches the header labels set in the constructor; colOn also carries each row's data
// roles.
enum TColumn { colOn, colWhat, colCore, colAddress, colCondition, colHits };
// IdRole holds the debugger's id; WatchRole says whether that id is looked up among the
// watchpoints or the breakpoints.
constexpr int IdRole = Qt::UserRole;
constexpr int WatchRole = Qt::UserRole + 1;

// Any core other than csGame is shown as Scenario.
QString CoreName(uint8_t Core) {
    return Core == csGame ? QStringLiteral("Game") : QStringLiteral("Scenario");
}

// "ADDR" or "FIRST-LAST".
bool ParseRange(const QString &Text, uint16_t &First, uint16_t &Last) {
    // "$1000-$10FF" splits into two parts and "$2000" into one; a text with more than one dash is
    // rejected.
    const QStringList parts = Text.split(QLatin1Char('-'));
    if (parts.size() > 2) return false;
    const std::optional<uint64_t> a = ParseUnsigned(parts[0], 0xFFFF);
    // With one part the range is a single byte, so Last equals First; both parts are bounded to
    // 0xFFFF by ParseUnsigned.
    const std::optional<uint64_t> b = parts.size() == 2 ? ParseUnsigned(parts[1], 0xFFFF) : a;
    if (!a || !b) return false;
    First = uint16_t(*a);
    Last = uint16_t(*b);
    return true;
}

} // namespace

TBreakpointsPanel::TBreakpointsPanel(TDebugSession &Session, QWidget *parent)
    : QWidget(parent), FSession(Session), FDebugger(Session.Debugger()) {
    List = new QTreeWidget(this);
    List->setRootIsDecorated(false);
    List->setHeaderLabels({QStringLiteral("On"), QStringLiteral("Kind"), QStringLiteral("Core"),
                           QStringLiteral("Address"), QStringLiteral("Condition / access"),
                           QStringLiteral("Hits")});
    List->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    AddressEdit = new QLineEdit(this);
    AddressEdit->setPlaceholderText(
        QStringLiteral("$2000, main, counter.c:24, #120 or $1000-$10FF"));
    AddressEdit->setToolTip(
        QStringLiteral("A breakpoint: an address, a label or C function, a source line "
                       "(FILE:LINE) or a line of the BASIC program (#120). A watchpoint: an "
                       "address or a range"));
    ConditionEdit = new QLineEdit(this);
    ConditionEdit->setPlaceholderText(QStringLiteral("e.g. A=$20, X>=10, ($1000)=0"));
    HitCountEdit = new QSpinBox(this);
    HitCountEdit->setRange(1, 1'000'000);
    HitCountEdit->setPrefix(QStringLiteral("stop at hit "));
    WatchKind = new QComboBox(this);
    WatchKind->addItems(
        {QStringLiteral("read/write"), QStringLiteral("write"), QStringLiteral("read")});
    AddBreakButton = new QPushButton(QStringLiteral("Add &breakpoint"), this);
    AddWatchButton = new QPushButton(QStringLiteral("Add &watchpoint"), this);
    RemoveButton = new QPushButton(QStringLiteral("&Remove"), this);
    ErrorLabel = new QLabel(this);
    ErrorLabel->setStyleSheet(QStringLiteral("color: #a00000"));
    ErrorLabel->setWordWrap(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(List, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Address:"), this), 1, 0);
    grid->addWidget(AddressEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Condition:"), this), 1, 2);
    grid->addWidget(ConditionEdit, 1, 3);
    grid->addWidget(HitCountEdit, 2, 1);
    grid->addWidget(AddBreakButton, 2, 2, 1, 2);
    grid->addWidget(WatchKind, 3, 1);
    grid->addWidget(AddWatchButton, 3, 2, 1, 2);
    grid->addWidget(RemoveButton, 4, 0, 1, 2);
    grid->addWidget(ErrorLabel, 5, 0, 1, 4);
    grid->setColumnStretch(3, 1);

    connect(AddBreakButton, &QPushButton::clicked, this, &TBreakpointsPanel::AddBreakpoint);
    connect(AddWatchButton, &QPushButton::clicked, this, &TBreakpointsPanel::AddWatchpoint);
    connect(RemoveButton, &QPushButton::clicked, this, &TBreakpointsPanel::RemoveSelected);
    // setCheckState on rows built by Reload also emits itemChanged, hence the FLoading guard;
    // edits to columns other than the check box are ignored.
    connect(List, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item, int Column) {
        if (FLoading || Column != colOn) return;
        const bool on = Item->checkState(colOn) == Qt::Checked;
        const int id = Item->data(colOn, IdRole).toInt();
        if (Item->data(colOn, WatchRole).toBool())
            FDebugger.SetWatchpointEnabled(id, on);
        else
            FDebugger.SetBreakpointEnabled(id, on);
    });
    // Any add, removal or enabling in the debugger rebuilds the whole list.
    connect(&FDebugger, &TDebugger::BreakpointsChanged, this, &TBreakpointsPanel::Reload);
    Reload();
}

void TBreakpointsPanel::Reload() {
    FLoading = true;
    List->clear();
    for (const TBreakpoint &b : FDebugger.Breakpoints()) {
        auto *item = new QTreeWidgetItem(List);
        item->setCheckState(colOn, b.Enabled ? Qt::Checked : Qt::Unchecked);
        item->setData(colOn, IdRole, b.Id);
        item->setData(colOn, WatchRole, false);
        item->setText(colWhat, QStringLiteral("Break"));
        item->setText(colCore, CoreName(b.Core));
        item->setText(colAddress, HexWord(b.Address));
        QString condition = b.Condition.Text();
        // A hit count of 1 stops at the first hit and is not shown; e.g. "A=$20" with HitCount 5
        // shows "A=$20; from hit 5", and no condition shows just "from hit 5".
        if (b.HitCount > 1)
            condition += (condition.isEmpty() ? QString() : QStringLiteral("; ")) +
                         QStringLiteral("from hit %1").arg(b.HitCount);
        item->setText(colCondition, condition);
        item->setText(colHits, QString::number(b.Hits));
    }
    for (const TWatchpoint &w : FDebugger.Watchpoints()) {
        auto *item = new QTreeWidgetItem(List);
        item->setCheckState(colOn, w.Enabled ? Qt::Checked : Qt::Unchecked);
        item->setData(colOn, IdRole, w.Id);
        item->setData(colOn, WatchRole, true);
        item->setText(colWhat, QStringLiteral("Watch"));
        item->setText(colCore, CoreName(w.Core));
        item->setText(colAddress, WatchRangeText(w));
        item->setText(colCondition, WatchKindText(w.Kinds));
        item->setText(colHits, QString::number(w.Hits));
    }
    FLoading = false;
    // Rows that went are painted over too (a removal left them on screen).
    List->viewport()->update();
}

void TBreakpointsPanel::RefreshHits() {
    const QList<TBreakpoint> &breaks = FDebugger.Breakpoints();
    const QList<TWatchpoint> &watches = FDebugger.Watchpoints();
    // Once the row count differs from the debugger's lists, indices no longer line up, so the
    // whole list is rebuilt instead.
    if (List->topLevelItemCount() != breaks.size() + watches.size()) return Reload();
    FLoading = true;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        // Row i is breakpoint i while i < breaks.size(), then watchpoint i - breaks.size(); e.g.
        // with 3 breakpoints, row 4 is watchpoint 1.
        const int hits = i < breaks.size() ? breaks[i].Hits : watches[i - breaks.size()].Hits;
        List->topLevelItem(i)->setText(colHits, QString::number(hits));
    }
    FLoading = false;
}

void TBreakpointsPanel::AddBreakpoint() {
    QString error;
    // The session parses the place and the condition; on failure its message is shown with a
    // capital first letter and a full stop.
    if (!FSession.AddBreakpoint(AddressEdit->text(), ConditionEdit->text(), HitCountEdit->value(),
                                &error)) {
        error[0] = error[0].toUpper();
        ErrorLabel->setText(error + u'.');
        return;
    }
    ErrorLabel->clear();
}

void TBreakpointsPanel::AddWatchpoint() {
    uint16_t first = 0, last = 0;
    if (!ParseRange(AddressEdit->text(), first, last)) {
        ErrorLabel->setText(
            QStringLiteral("Give an address or a range, e.g. $FFD0 or $1000-$10FF."));
        return;
    }
    // Indexed by the combo box's items as added in the constructor: 0 read/write, 1 write, 2 read.
    static const uint8_t kinds[] = {wkReadWrite, wkWrite, wkRead};
    // The watchpoint goes on the core the debugger currently shows; the new row appears through
    // BreakpointsChanged.
    FDebugger.AddWatchpoint(FDebugger.Core(), first, last, kinds[WatchKind->currentIndex()]);
    ErrorLabel->clear();
}

void TBreakpointsPanel::RemoveSelected() {
    // With no current row nothing happens; otherwise the removal reaches the list through
    // BreakpointsChanged and Reload.
    QTreeWidgetItem *item = List->currentItem();
    if (!item) return;
    const int id = item->data(colOn, IdRole).toInt();
    if (item->data(colOn, WatchRole).toBool())
        FDebugger.RemoveWatchpoint(id);
    else
        FDebugger.RemoveBreakpoint(id);
}
