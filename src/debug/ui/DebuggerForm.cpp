/*
 * The debugger's main window: a toolbar of run and step commands, the disassembly with source,
 * stop text and trace on the left, and on the right the registers, counters and tabs for stack,
 * memory, breakpoints, C variables and BASIC. The debugger's Stopped signal and the clock's
 * Refresh signal both end in Refresh, which reads registers, memory and counters again and redraws
 * every view; stops go through ScheduleRefresh, so the redraw waits for the event loop. Edits flow
 * back the other way: register boxes call SetRegisters, and checked source or BASIC lines toggle
 * line breakpoints. FLoading keeps the register boxes from writing back while Refresh fills them,
 * and history recording follows the window being shown.
 */
#include "DebuggerForm.h"

#include "BreakpointsPanel.h"
#include "DisassemblyView.h"
#include "FollowAddress.h"
#include "GameMachine.h"
#include "HexText.h"
#include "HexView.h"
#include "StackPage.h"
#include "TraceModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A fixed-pitch font keeps the hex columns and register digits lined up.
QFont FixedFont() {
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

// A list of variables: name, value, type and where the value is.
QTreeWidget *NewVariablesTree(const QString &Name, QWidget *Parent) {
    // The four columns are filled in this order by RefreshVariables and RefreshBasic.
    auto *tree = new QTreeWidget(Parent);
    tree->setObjectName(Name);
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Type"),
                           QStringLiteral("Where")});
    tree->setFont(FixedFont());
    tree->setColumnWidth(0, 120);
    tree->setColumnWidth(1, 180);
    return tree;
}

// A row's place in a tree: the names from the top down.
QString RowPath(const QTreeWidgetItem *Item) {
    // E.g. a row "x" under "Locals" gives "Locals/x"; TTreeState keys on these paths, so two
    // sibling rows with the same name share one entry.
    QString path = Item->text(0);
    for (const QTreeWidgetItem *p = Item->parent(); p; p = p->parent())
        path = p->text(0) + u'/' + path;
    return path;
}

// Visits only rows with children, the ones that can be opened, each parent before its children,
// depth first.
template <typename F> void ForEachParentRow(QTreeWidgetItem *Item, const F &Visit) {
    if (Item->childCount() == 0) return;
    Visit(Item);
    for (int i = 0; i < Item->childCount(); ++i)
        ForEachParentRow(Item->child(i), Visit);
}

template <typename F> void ForEachParentRow(QTreeWidget *Tree, const F &Visit) {
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        ForEachParentRow(Tree->topLevelItem(i), Visit);
}

} // namespace

// A variables tree is made anew at every stop: the rows the user opened or
// closed stay so, and so does the scroll position.
void TDebuggerForm::TTreeState::Save(QTreeWidget *Tree) {
    if (Tree->topLevelItemCount() == 0) return; // cleared while running: keep what was
    // Save only adds or overwrites entries, so a row missing at one stop keeps its saved state for
    // a later stop.
    ForEachParentRow(
        Tree, [this](QTreeWidgetItem *Item) { Open.insert(RowPath(Item), Item->isExpanded()); });
    Scroll = Tree->verticalScrollBar()->value();
}

// Rows whose path was never saved keep the expansion they were built with, such as the group rows
// RefreshVariables opens.
void TDebuggerForm::TTreeState::Restore(QTreeWidget *Tree) const {
    ForEachParentRow(Tree, [this](QTreeWidgetItem *Item) {
        const auto it = Open.find(RowPath(Item));
        if (it != Open.end()) Item->setExpanded(*it);
    });
    Tree->doItemsLayout(); // the scroll bar's range first
    Tree->verticalScrollBar()->setValue(Scroll);
}

namespace {

// A register as "$2A" or "$2000" that the user can change.
class THexSpinBox : public QSpinBox {
public:
    // Digits is 2 for the byte registers, giving 0 to $FF, and 4 for PC, giving 0 to $FFFF.
    THexSpinBox(int Digits, QWidget *Parent) : QSpinBox(Parent), FDigits(Digits) {
        setPrefix(QStringLiteral("$"));
        setRange(0, Digits == 2 ? 0xFF : 0xFFFF);
        setFont(FixedFont());
        setKeyboardTracking(false); // typed digits count once the edit is done
        // Room for "$" and the digits beside the arrows.
        setMinimumWidth(fontMetrics().horizontalAdvance(QString(Digits + 1, QLatin1Char('0'))) +
                        32);
    }

protected:
    // QSpinBox adds the "$" prefix itself, so only the hex digits are returned here.
    QString textFromValue(int Value) const override { return Hex(unsigned(Value), FDigits); }
    int valueFromText(const QString &Text) const override {
        // Skips the "$" and reads the rest in base 16; e.g. "$2a" gives 42.
        return QStringView(Text).mid(prefix().size()).trimmed().toInt(nullptr, 16);
    }
    // The "$" must stay and at most FDigits digits may follow; an empty digit part is Intermediate
    // so the user can clear and retype. For a byte box "$2A" is Acceptable, while "$2AB" and "$G"
    // are Invalid.
    QValidator::State validate(QString &Input, int &) const override {
        const QStringView digits = QStringView(Input).mid(prefix().size()).trimmed();
        if (!Input.startsWith(prefix()) || digits.size() > FDigits) return QValidator::Invalid;
        if (digits.isEmpty()) return QValidator::Intermediate;
        bool ok = false;
        (void)digits.toInt(&ok, 16);
        return ok ? QValidator::Acceptable : QValidator::Invalid;
    }

private:
    int FDigits;
};

QSpinBox *RegisterBox(int Digits, QWidget *Parent) {
    return new THexSpinBox(Digits, Parent);
}

// Cycles as the time they take on a 1 MHz 6502.
QString AtOneMHz(int64_t Cycles) {
    // At 1 MHz one cycle is one microsecond; e.g. 1500 cycles gives "1.500 ms" and 2500000 gives
    // "2.500000 s".
    const double us = double(Cycles);
    if (std::abs(us) < 1000) return QStringLiteral("%1 µs").arg(Cycles);
    if (std::abs(us) < 1e6) return QStringLiteral("%1 ms").arg(us / 1e3, 0, 'f', 3);
    return QStringLiteral("%1 s").arg(us / 1e6, 0, 'f', 6);
}

} // namespace

// The construction order matters: BuildBasic must run before BasicList is connected below, and the
// trace model before its list view.
TDebuggerForm::TDebuggerForm(TDebugSession &Session, QWidget *parent)
    : QMainWindow(parent), FSession(Session), FDebugger(&Session.Debugger()),
      FSource(&Session.Source()), FBasic(&Session.Basic()) {
    setWindowTitle(QStringLiteral("Debugger"));
    setObjectName(QStringLiteral("DebuggerForm"));
    resize(1100, 720);
    BuildActions();

    // Left: the code, what stopped it and what the last instruction did, the trace.
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    auto *goRow = new QHBoxLayout;
    GoToEdit = new QLineEdit(left);
    GoToEdit->setPlaceholderText(QStringLiteral("$2000, a label, FILE:LINE or #LINE of BASIC"));
    GoToEdit->setToolTip(
        QStringLiteral("An address ($2000, 0x2000 or 8192), a label or C function (main), a "
                       "source line (counter.c:24) or a line of the BASIC program (#120)"));
    GoToError = new QLabel(left);
    GoToError->setStyleSheet(QStringLiteral("color: #a00000"));
    goRow->addWidget(new QLabel(QStringLiteral("Go to:"), left));
    goRow->addWidget(GoToEdit, 1);
    goRow->addWidget(GoToError);
    leftLayout->addLayout(goRow);
    Code = new TDisassemblyView(left);
    // The lambda reads through the pointer at each call, so the view always shows memory as it is
    // at that moment.
    uint8_t *mem = FDebugger->Memory();
    Code->SetMemory([mem](uint16_t a) { return mem[a]; });
    // The marker comes from the core selected when the view asks, so after ChooseCore a Reload
    // shows the other core's breakpoints.
    Code->SetBreakLookup([this](uint16_t a) {
        const TBreakpoint *b = FDebugger->BreakpointAt(FDebugger->Core(), a);
        if (!b) return TDisassemblyView::bmNone;
        return b->Enabled ? TDisassemblyView::bmEnabled : TDisassemblyView::bmDisabled;
    });
    StopLabel = new QLabel(left);
    StopLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    StopLabel->setWordWrap(true);
    ExplanationLabel = new QLabel(left);
    ExplanationLabel->setWordWrap(true);
    ExplanationLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ExplanationLabel->setToolTip(QStringLiteral("What the instruction just executed did"));
    NotRewoundLabel = new QLabel(left);
    NotRewoundLabel->setWordWrap(true);
    NotRewoundLabel->setStyleSheet(
        QStringLiteral("background: #fff3c4; color: #5a4000; padding: 2px"));
    NotRewoundLabel->hide();
    FTrace = new TTraceModel(*FDebugger, this);
    TraceList = new QListView(left);
    TraceList->setModel(FTrace);
    TraceList->setUniformItemSizes(true);
    TraceList->setFont(FixedFont());
    TraceList->setToolTip(QStringLiteral("The history: address, bytes, instruction, the registers "
                                         "before it, the cycle count before it and its cycles"));
    // Notes come from the loaded debug info at each lookup, so they follow DebugInfoLoaded.
    Code->SetNotes([this](uint16_t a) { return FSource->Annotation(a); });
    auto *codeSplit = new QSplitter(Qt::Vertical, left);
    SourcePane = new QWidget(codeSplit);
    auto *sourceLayout = new QVBoxLayout(SourcePane);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    SourceFileLabel = new QLabel(SourcePane);
    SourceFileLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    SourceList = new QListWidget(SourcePane);
    SourceList->setObjectName(QStringLiteral("SourceList"));
    SourceList->setFont(FixedFont());
    SourceList->setUniformItemSizes(true);
    SourceList->setToolTip(QStringLiteral("The source of the current line; check a line to stop "
                                          "there"));
    sourceLayout->addWidget(SourceFileLabel);
    sourceLayout->addWidget(SourceList, 1);
    codeSplit->addWidget(SourcePane);
    // Stays hidden until DebugInfoLoaded finds debug info.
    SourcePane->hide();
    auto *codePane = new QWidget(codeSplit);
    auto *codeLayout = new QVBoxLayout(codePane);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->addWidget(Code, 1);
    codeLayout->addWidget(StopLabel);
    codeLayout->addWidget(ExplanationLabel);
    codeLayout->addWidget(NotRewoundLabel);
    codeSplit->addWidget(codePane);
    codeSplit->addWidget(TraceList);
    codeSplit->setSizes({300, 360, 160});
    leftLayout->addWidget(codeSplit, 1);

    // Right: registers, counters; stack, memory and breakpoints in tabs.
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(2, 2, 2, 2);
    rightLayout->addWidget(BuildRegisters());
    Tabs = new QTabWidget(right);
    StackList = new QListWidget(Tabs);
    StackList->setFont(FixedFont());
    Tabs->addTab(StackList, QStringLiteral("&Stack"));
    Tabs->addTab(BuildMemory(), QStringLiteral("&Memory"));
    Breakpoints = new TBreakpointsPanel(FSession, Tabs);
    Tabs->addTab(Breakpoints, QStringLiteral("&Breakpoints"));
    VariablesTree = NewVariablesTree(QStringLiteral("VariablesTree"), Tabs);
    Tabs->addTab(VariablesTree, QStringLiteral("&Variables"));
    Tabs->addTab(BuildBasic(), QStringLiteral("B&ASIC"));
    rightLayout->addWidget(Tabs, 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setSizes({600, 500});
    setCentralWidget(split);

    connect(GoToEdit, &QLineEdit::returnPressed, this, &TDebuggerForm::GoToTyped);
    connect(Code, &TDisassemblyView::BreakpointClicked, this,
            [this](uint16_t a) { FDebugger->ToggleBreakpoint(a); });
    connect(FDebugger, &TDebugger::Stopped, this, &TDebuggerForm::DebuggerStopped);
    // The disassembly reloads for every breakpoint change, even while hidden, so its markers are
    // current when shown.
    connect(FDebugger, &TDebugger::BreakpointsChanged, Code, &TDisassemblyView::Reload);
    connect(FDebugger, &TDebugger::BreakpointsChanged, this, [this] {
        if (!isVisible()) return;
        RefreshSource();
        RefreshBasic();
    });
    connect(FSource, &TSourceDebug::Loaded, this, &TDebuggerForm::DebugInfoLoaded);
    connect(SourceList, &QListWidget::itemChanged, this, &TDebuggerForm::SourceLineChanged);
    // BasicList exists only once BuildBasic has run above, so this connection must stay after the
    // tabs are built.
    connect(BasicList, &QListWidget::itemChanged, this, &TDebuggerForm::BasicLineChanged);
    TMachineClock &clock = FDebugger->Clock();
    // The clock's periodic refresh costs nothing while the window is hidden.
    connect(&clock, &TMachineClock::Refresh, this, [this] {
        if (isVisible()) Refresh();
    });
    connect(&clock, &TMachineClock::RunningChanged, this, &TDebuggerForm::RefreshActions);
    // Labels already loaded are passed now; DebugInfoLoaded passes new ones later.
    Code->SetLabels(FSource->Labels());
    FTrace->SetLabels(FSource->Labels());
    Code->ShowPC(FDebugger->Registers().PC);
}

TDebuggerForm::~TDebuggerForm() {
    // The views read the debugger: they go before it is left alone.
    delete takeCentralWidget();
}

void TDebuggerForm::BuildActions() {
    QToolBar *bar = addToolBar(QStringLiteral("Debug"));
    bar->setObjectName(QStringLiteral("DebugToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action gets its shortcuts for the whole window and a tooltip such as "Step Into (F11)",
    // built from the text without '&' and the first key, so Keys must not be empty.
    const auto action = [&](const QString &Text, const QList<QKeySequence> &Keys, auto Slot) {
        QAction *a = bar->addAction(Text);
        a->setShortcuts(Keys);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(
            QStringLiteral("%1 (%2)").arg(QString(Text).remove(QLatin1Char('&')),
                                          Keys.first().toString(QKeySequence::NativeText)));
        connect(a, &QAction::triggered, this, Slot);
        return a;
    };
    ContinueAction =
        action(QStringLiteral("&Continue"), {Qt::Key_F5}, [this] { FDebugger->Continue(); });
    PauseAction = action(QStringLiteral("&Pause"), {Qt::Key_F6, Qt::Key_Pause},
                         [this] { FDebugger->Pause(); });
    bar->addSeparator();
    StepIntoAction =
        action(QStringLiteral("Step &Into"), {Qt::Key_F11}, [this] { FDebugger->StepInto(); });
    StepOverAction =
        action(QStringLiteral("Step &Over"), {Qt::Key_F10}, [this] { FDebugger->StepOver(); });
    StepOutAction = action(QStringLiteral("Step Ou&t"), {QKeySequence(Qt::SHIFT | Qt::Key_F11)},
                           [this] { FDebugger->StepOut(); });
    RunToCursorAction =
        action(QStringLiteral("&Run to Cursor"), {QKeySequence(Qt::CTRL | Qt::Key_F10)},
               [this] { FDebugger->RunToCursor(Code->CursorAddress()); });
    StepLineOverAction = action(QStringLiteral("&Next Line"), {QKeySequence(Qt::ALT | Qt::Key_F10)},
                                [this] { FSource->StepLineOver(); });
    StepLineIntoAction =
        action(QStringLiteral("Step into &Line"), {QKeySequence(Qt::ALT | Qt::Key_F11)},
               [this] { FSource->StepLineInto(); });
    bar->addSeparator();
    StepBackAction =
        action(QStringLiteral("Step &Back"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11)},
               [this] { FDebugger->StepBack(); });
    RunBackAction =
        action(QStringLiteral("Run Bac&k"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5)},
               [this] { FDebugger->RunBack(); });
    bar->addSeparator();
    ToggleBreakAction = action(QStringLiteral("Toggle &Breakpoint"), {Qt::Key_F9},
                               [this] { FDebugger->ToggleBreakpoint(Code->CursorAddress()); });
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Core: "), bar));
    CoreBox = new QComboBox(bar);
    CoreBox->addItems({QStringLiteral("Game core"), QStringLiteral("Scenario core")});
    bar->addWidget(CoreBox);
    // ChooseCore may refuse a core that is not there and set the box back to the game core.
    connect(CoreBox, &QComboBox::currentIndexChanged, this, &TDebuggerForm::ChooseCore);
    HistoryAction = bar->addAction(QStringLiteral("Record &history"));
    HistoryAction->setCheckable(true);
    // Checked here, but recording starts only through UpdateHistory once the window is shown.
    HistoryAction->setChecked(true);
    HistoryAction->setToolTip(QStringLiteral("Keep the last 100,000 steps, for the trace and for "
                                             "stepping back"));
    connect(HistoryAction, &QAction::toggled, this, &TDebuggerForm::UpdateHistory);
}

QWidget *TDebuggerForm::BuildRegisters() {
    auto *box = new QGroupBox(QStringLiteral("Registers"), this);
    auto *grid = new QGridLayout(box);
    RegA = RegisterBox(2, box);
    RegX = RegisterBox(2, box);
    RegY = RegisterBox(2, box);
    RegS = RegisterBox(2, box);
    RegPC = RegisterBox(4, box);
    // Each register takes a pair of grid columns, A at 0 and 1 up to PC at 8 and 9, which is why
    // the flags row and the counters span 10 columns.
    const std::pair<const char *, QSpinBox *> regs[] = {
        {"A", RegA}, {"X", RegX}, {"Y", RegY}, {"S", RegS}, {"PC", RegPC}};
    int column = 0;
    for (const auto &[name, spin] : regs) {
        grid->addWidget(new QLabel(QLatin1String(name), box), 0, column, Qt::AlignRight);
        grid->addWidget(spin, 0, column + 1);
        column += 2;
        connect(spin, &QSpinBox::valueChanged, this, &TDebuggerForm::RegistersEdited);
    }
    auto *flags = new QHBoxLayout;
    flags->addWidget(new QLabel(QStringLiteral("P:"), box));
    // Indexed by bit of P: names[0] 'C' is bit 0 and names[7] 'N' bit 7; the boxes are added from
    // bit 7 down, so N comes first.
    static const char names[] = "CZIDB-VN";
    for (int bit = 7; bit >= 0; --bit) {
        FlagBoxes[bit] = new QCheckBox(QString(QLatin1Char(names[bit])), box);
        FlagBoxes[bit]->setEnabled(bit != 5); // bit 5 is always set
        flags->addWidget(FlagBoxes[bit]);
        connect(FlagBoxes[bit], &QCheckBox::toggled, this, &TDebuggerForm::RegistersEdited);
    }
    flags->addStretch(1);
    grid->addLayout(flags, 1, 0, 1, 10);
    CountersLabel = new QLabel(box);
    CountersLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CountersLabel->setWordWrap(true);
    ResetStopwatchButton = new QPushButton(QStringLiteral("Reset &stopwatch"), box);
    // The counters are redrawn here because no Refresh follows a reset.
    connect(ResetStopwatchButton, &QPushButton::clicked, this, [this] {
        FDebugger->ResetStopwatch();
        RefreshCounters();
    });
    grid->addWidget(CountersLabel, 2, 0, 1, 8);
    grid->addWidget(ResetStopwatchButton, 2, 8, 1, 2);
    return box;
}

QWidget *TDebuggerForm::BuildMemory() {
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *row = new QHBoxLayout;
    FollowEdit = new QLineEdit(page);
    FollowEdit->setPlaceholderText(QStringLiteral("$1000, PC, S, or a pointer ($FB)"));
    FollowEdit->setToolTip(QStringLiteral("The view keeps this address at its top"));
    row->addWidget(new QLabel(QStringLiteral("Follow address:"), page));
    row->addWidget(FollowEdit, 1);
    layout->addLayout(row);
    MemoryView = new THexView(page);
    layout->addWidget(MemoryView, 1);
    // The follow expression is also evaluated again at each Refresh, so "PC" or a pointer keeps
    // moving the view.
    connect(FollowEdit, &QLineEdit::returnPressed, this, &TDebuggerForm::RefreshMemory);
    return page;
}

// Showing the machine ---------------------------------------------------------

// The BASIC program above, its variables below.
QWidget *TDebuggerForm::BuildBasic() {
    BasicPane = new QWidget(Tabs);
    auto *layout = new QVBoxLayout(BasicPane);
    layout->setContentsMargins(2, 2, 2, 2);
    BasicLineLabel = new QLabel(BasicPane);
    BasicLineLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    layout->addWidget(BasicLineLabel);
    auto *split = new QSplitter(Qt::Vertical, BasicPane);
    BasicList = new QListWidget(split);
    BasicList->setObjectName(QStringLiteral("BasicList"));
    BasicList->setFont(FixedFont());
    BasicList->setUniformItemSizes(true);
    BasicList->setToolTip(QStringLiteral("The BASIC program in memory; check a line to stop "
                                         "before it runs"));
    auto *variables = new QWidget(split);
    auto *variablesLayout = new QVBoxLayout(variables);
    variablesLayout->setContentsMargins(0, 0, 0, 0);
    variablesLayout->addWidget(new QLabel(QStringLiteral("BASIC variables"), variables));
    BasicVariablesTree = NewVariablesTree(QStringLiteral("BasicVariablesTree"), variables);
    variablesLayout->addWidget(BasicVariablesTree, 1);
    split->addWidget(BasicList);
    split->addWidget(variables);
    layout->addWidget(split, 1);
    return BasicPane;
}

void TDebuggerForm::ScheduleRefresh() {
    // Stops are told from inside the run; the views follow once it returns.
    if (FRefreshPending) return;
    // Several stops before the event loop runs give a single Refresh; the zero-delay timer fires
    // once control is back in the event loop.
    FRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        FRefreshPending = false;
        Refresh();
    });
}

void TDebuggerForm::DebuggerStopped(const TStopInfo &Info) {
    // Only breakpoint and watchpoint stops bring the window to the front; stops for other reasons
    // leave it where it is.
    if (Info.Reason == srBreakpoint || Info.Reason == srWatchpoint) {
        show();
        raise();
    }
    if (FSource->UpdateBuiltIn()) Code->Reload();
    // A breakpoint reached at the start of a BASIC line switches to the BASIC tab.
    if (Info.Reason == srBreakpoint && FBasic->AtLineStart()) Tabs->setCurrentWidget(BasicPane);
    ScheduleRefresh();
}

void TDebuggerForm::Refresh() {
    const TCPURegisters &r = FDebugger->Registers();
    if (FSource->UpdateBuiltIn()) Code->Reload(); // BASIC or the kernel came or went
    RefreshRegisters();
    Code->ShowPC(r.PC);
    RefreshStack();
    RefreshMemory();
    FTrace->Reload();
    // CurrentRow is negative when no trace row is current, and then the list is not scrolled.
    if (FTrace->CurrentRow() >= 0) TraceList->scrollTo(FTrace->index(FTrace->CurrentRow()));
    const bool running = FDebugger->Running();
    StopLabel->setText(FSession.StopText());
    // The explanation of the last instruction is cleared while the machine runs.
    ExplanationLabel->setText(running ? QString() : FDebugger->Explanation());
    const QString notRewound = FDebugger->NotRewound();
    NotRewoundLabel->setText(notRewound);
    NotRewoundLabel->setVisible(!notRewound.isEmpty());
    // RefreshHits rebuilds the list itself if rows were added or removed.
    Breakpoints->RefreshHits();
    RefreshCounters();
    RefreshActions();
    RefreshSource();
    RefreshVariables();
    RefreshBasic();
}

// Source level ----------------------------------------------------------------

void TDebuggerForm::LoadDebugInfoFor(const QString &BinPath) {
    FSource->LoadFor(BinPath);
}

void TDebuggerForm::DebugInfoLoaded() {
    Code->SetLabels(FSource->Labels());
    FTrace->SetLabels(FSource->Labels());
    // -1 makes RefreshSource rebuild the list even when the new info gives the same file id.
    FSourceFile = -1;
    SourcePane->setVisible(FSource->IsLoaded());
    if (isVisible()) Refresh();
}

// The current line's file, its line highlighted; with no line of the
// program's own at the PC the file shown stays (at first the program's first
// C file).
void TDebuggerForm::RefreshSource() {
    if (!FSource->IsLoaded()) return;
    const TDebugInfo &info = FSource->Info();
    // While running, no line is current: nothing is highlighted and the file shown stays.
    TSourceLine current = FDebugger->Running() ? TSourceLine() : FSource->CurrentLine();
    if (!FSource->IsOwnFile(current.File)) current = TSourceLine(); // in the C runtime
    int file = current.IsValid() ? current.File : FSourceFile;
    // At first: the program's C file, else its own assembly source.
    for (const TDbgFile &f : info.Files())
        if (file < 0 && f.Name.endsWith(QLatin1String(".c"))) file = f.Id;
    // Each loop keeps the first match, since file is no longer negative after it; the .s search
    // runs only when no .c file exists.
    for (const TDbgFile &f : info.Files())
        if (file < 0 && f.Name.endsWith(QLatin1String(".s")) && QFileInfo(f.Name).isRelative() &&
            !f.Name.startsWith(QLatin1String("build/")))
            file = f.Id;
    // With no file to show, the list is left as it is.
    if (file < 0) return;
    const QStringList &lines = FSource->SourceLines(file);
    // Blocks itemChanged while lines are built and checked, so SourceLineChanged sees only the
    // user's clicks.
    const QSignalBlocker block(SourceList);
    // Rebuilt only when the file or its line count changes; otherwise just the checks and
    // highlight are updated, keeping the scroll.
    if (file != FSourceFile || SourceList->count() != lines.size()) {
        SourceList->clear();
        for (int i = 0; i < lines.size(); ++i) {
            auto *item = new QListWidgetItem(QStringLiteral("%1  %2").arg(i + 1, 4).arg(lines[i]),
                                             SourceList);
            item->setData(Qt::UserRole, i + 1);
            // Only lines that map to code addresses get a check box for a breakpoint.
            if (!info.AddressesOf(file, i + 1).isEmpty())
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            else
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
        FSourceFile = file;
        SourceFileLabel->setText(info.SourcePath(file));
    }
    for (int i = 0; i < SourceList->count(); ++i) {
        QListWidgetItem *item = SourceList->item(i);
        if (item->flags() & Qt::ItemIsUserCheckable)
            item->setCheckState(FSource->HasLineBreakpoint(file, i + 1) ? Qt::Checked
                                                                        : Qt::Unchecked);
        const bool here = current.IsValid() && current.Line == i + 1;
        item->setBackground(here ? QBrush(QColor(255, 236, 140)) : QBrush());
        QFont font = item->font();
        font.setBold(here);
        item->setFont(font);
        if (here) SourceList->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    }
}

void TDebuggerForm::SourceLineChanged(QListWidgetItem *Item) {
    // Items without a check box and a list with no file shown are ignored.
    if (FSourceFile < 0 || !(Item->flags() & Qt::ItemIsUserCheckable)) return;
    const int line = Item->data(Qt::UserRole).toInt();
    // Toggled only when the check and the breakpoint disagree, so a repeated signal does not flip
    // it back.
    if ((Item->checkState() == Qt::Checked) != FSource->HasLineBreakpoint(FSourceFile, line))
        FSource->ToggleLineBreakpoint(FSourceFile, line);
    Code->Reload();
}

// The BASIC tab, there while BASIC is in memory: the program with the line
// being run in bold, the variables while the machine is stopped.
void TDebuggerForm::RefreshBasic() {
    const bool present = FBasic->IsPresent();
    // The tab is hidden, not removed, so BasicPane keeps its index.
    Tabs->setTabVisible(Tabs->indexOf(BasicPane), present);
    if (!present) return;
    const bool running = FDebugger->Running();
    const int current = FBasic->CurrentLine();
    if (current < 0)
        BasicLineLabel->setText(QStringLiteral("No program line is running"));
    else if (running)
        BasicLineLabel->setText(QStringLiteral("Running line %1").arg(current));
    else if (FBasic->AtLineStart())
        BasicLineLabel->setText(QStringLiteral("Stopped before line %1").arg(current));
    else
        BasicLineLabel->setText(QStringLiteral("Stopped in line %1").arg(current));

    const QSignalBlocker block(BasicList);
    const QList<TBasicLine> program = FBasic->Program();
    // Compared with the program shown last; an unchanged program keeps the list, its selection and
    // scroll. GoToTyped searches FBasicProgram too.
    if (program != FBasicProgram) {
        BasicList->clear();
        for (const TBasicLine &line : program) {
            auto *item = new QListWidgetItem(
                QStringLiteral("%1 %2").arg(line.Number, 5).arg(line.Text), BasicList);
            item->setData(Qt::UserRole, line.Number);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
        FBasicProgram = program;
    }
    // The checks are set from the breakpoint lines at each refresh, under the signal blocker, so
    // BasicLineChanged is not called.
    const QList<int> breaks = FBasic->BreakpointLines();
    for (int i = 0; i < BasicList->count(); ++i) {
        QListWidgetItem *item = BasicList->item(i);
        const int number = item->data(Qt::UserRole).toInt();
        item->setCheckState(breaks.contains(number) ? Qt::Checked : Qt::Unchecked);
        // The current line is highlighted only while stopped.
        const bool here = !running && number == current;
        item->setBackground(here ? QBrush(QColor(255, 236, 140)) : QBrush());
        QFont font = item->font();
        font.setBold(here);
        item->setFont(font);
        if (here) BasicList->scrollToItem(item);
    }

    // Saved before clearing even while running; Save skips an empty tree, so the state from the
    // last stop survives.
    FBasicVariablesState.Save(BasicVariablesTree);
    BasicVariablesTree->clear();
    if (running) return;
    const auto add = [](QTreeWidgetItem *Item, const TBasicVariable &Variable) {
        Item->setText(0, Variable.Name);
        Item->setText(1, Variable.Value);
        Item->setText(2, Variable.Type);
        Item->setText(3, HexWord(Variable.Address));
    };
    for (const TBasicVariable &variable : FBasic->Variables()) {
        auto *item = new QTreeWidgetItem(BasicVariablesTree);
        add(item, variable);
        // Elements, such as those of an array, become child rows of their variable.
        for (const TBasicVariable &element : variable.Elements)
            add(new QTreeWidgetItem(item), element);
    }
    FBasicVariablesState.Restore(BasicVariablesTree);
}

void TDebuggerForm::BasicLineChanged(QListWidgetItem *Item) {
    const int line = Item->data(Qt::UserRole).toInt();
    const bool on = Item->checkState() == Qt::Checked;
    // Set only when the check differs from the stored breakpoint, then the disassembly is reloaded
    // to show it.
    if (on != FBasic->HasBreakpoint(line)) FBasic->SetBreakpoint(line, on);
    Code->Reload();
}

void TDebuggerForm::RefreshVariables() {
    // As for the BASIC variables: saved before clearing, rebuilt only while stopped with debug
    // info loaded.
    FVariablesState.Save(VariablesTree);
    VariablesTree->clear();
    if (!FSource->IsLoaded() || FDebugger->Running()) return;
    const auto add = [](QTreeWidgetItem *Item, const TVariableRow &Row) {
        Item->setText(0, Row.Name);
        Item->setText(1, Row.Value);
        Item->setText(2, Row.Type);
        Item->setText(3, Row.Where);
    };
    QTreeWidgetItem *globals = nullptr;
    QTreeWidgetItem *locals = nullptr;
    for (const TVariableRow &row : FSource->Variables()) {
        // A reference to the group pointer: the first row of each kind makes its group and later
        // rows reuse it; a kind with no rows gets no group.
        QTreeWidgetItem *&group = row.Local ? locals : globals;
        if (!group) {
            group = new QTreeWidgetItem(VariablesTree);
            group->setText(0, row.Local ? QStringLiteral("Locals") : QStringLiteral("Globals"));
            // Expanded by default; Restore then applies what the user chose at earlier stops.
            group->setExpanded(true);
        }
        auto *item = new QTreeWidgetItem(group);
        add(item, row);
        for (const TVariableRow &element : row.Elements)
            add(new QTreeWidgetItem(item), element);
    }
    FVariablesState.Restore(VariablesTree);
}

void TDebuggerForm::RefreshRegisters() {
    const TCPURegisters &r = FDebugger->Registers();
    // setValue and setChecked emit the signals wired to RegistersEdited; FLoading stops them from
    // writing the values back.
    FLoading = true;
    RegA->setValue(r.A);
    RegX->setValue(r.X);
    RegY->setValue(r.Y);
    RegS->setValue(r.S);
    RegPC->setValue(r.PC);
    for (int bit = 0; bit < 8; ++bit)
        FlagBoxes[bit]->setChecked(r.P >> bit & 1);
    FLoading = false;
}

void TDebuggerForm::RegistersEdited() {
    if (FLoading) return;
    TCPURegisters r = FDebugger->Registers();
    r.A = uint8_t(RegA->value());
    r.X = uint8_t(RegX->value());
    r.Y = uint8_t(RegY->value());
    r.S = uint8_t(RegS->value());
    r.PC = uint16_t(RegPC->value());
    // Bit 5 always set; e.g. C and Z checked give $23.
    uint8_t p = 0x20;
    for (int bit = 0; bit < 8; ++bit)
        if (bit != 5 && FlagBoxes[bit]->isChecked()) p |= uint8_t(1 << bit);
    r.P = p;
    const TCPURegisters &now = FDebugger->Registers();
    // now.P is compared with bit 5 forced on, so a P whose bit 5 is clear in the debugger is not
    // taken as an edit; nothing changed means no SetRegisters call.
    if (r.A == now.A && r.X == now.X && r.Y == now.Y && r.S == now.S && r.PC == now.PC &&
        r.P == (now.P | 0x20))
        return;
    FDebugger->SetRegisters(r);
}

void TDebuggerForm::RefreshStack() {
    const TCPURegisters &r = FDebugger->Registers();
    StackList->clear();
    // E.g. S=$FD shows "S=$FD: the next push goes to $01FD"; mid(1) drops the first character of
    // HexByte's text because the format has its own "$".
    StackList->addItem(QStringLiteral("S=$%1: the next push goes to %2")
                           .arg(HexByte(r.S).mid(1), HexWord(uint16_t(0x100 + r.S))));
    for (const TStackEntry &e : StackEntries(FDebugger->Memory(), r.S)) {
        QString text = QStringLiteral("%1  %2").arg(HexWord(e.Address), HexByte(e.Value));
        if (e.ReturnLow)
            text += QStringLiteral("  \u2190 return to %1 (JSR at %2)")
                        .arg(HexWord(e.ReturnTo), HexWord(e.CallAt));
        auto *item = new QListWidgetItem(text, StackList);
        // Both bytes of a return address are tinted; the low byte's row also names where it
        // returns to and the JSR.
        if (e.ReturnLow || e.ReturnHigh) item->setBackground(QColor(220, 235, 255));
    }
}

void TDebuggerForm::RefreshMemory() {
    // The whole memory is handed to the view at each refresh; an empty follow field leaves the
    // view where it is.
    MemoryView->SetData(FDebugger->Memory(), TM6502::MemorySize);
    if (FollowEdit->text().trimmed().isEmpty()) return;
    const std::optional<uint16_t> at =
        FollowAddress(FollowEdit->text(), FDebugger->Registers(), FDebugger->Memory());
    // The field turns red when the text gives no address.
    FollowEdit->setStyleSheet(at ? QString() : QStringLiteral("color: #a00000"));
    if (at) MemoryView->ShowAddress(*at);
}

void TDebuggerForm::RefreshCounters() {
    CountersLabel->setText(
        QStringLiteral("Cycles: %1   Instructions: %2   Stopwatch: %3 cycles = %4 at 1 MHz, %5 "
                       "instructions")
            .arg(FDebugger->Cycles())
            .arg(FDebugger->Instructions())
            .arg(FDebugger->StopwatchCycles())
            .arg(AtOneMHz(FDebugger->StopwatchCycles()))
            .arg(FDebugger->StopwatchInstructions()));
}

void TDebuggerForm::RefreshActions() {
    const bool running = FDebugger->Running();
    ContinueAction->setEnabled(!running);
    PauseAction->setEnabled(running);
    RunToCursorAction->setEnabled(!running);
    // Stepping and running back are offered whenever the debugger can step back, even while
    // running.
    StepBackAction->setEnabled(FDebugger->CanStepBack());
    StepLineOverAction->setEnabled(!running && FSource->IsLoaded());
    StepLineIntoAction->setEnabled(!running && FSource->IsLoaded());
    RunBackAction->setEnabled(FDebugger->CanStepBack());
}

// Commands of the window ------------------------------------------------------

// A BASIC line is shown in the BASIC tab, any other place in the disassembly.
void TDebuggerForm::GoToTyped() {
    QString error;
    const std::optional<TPlace> place = FSession.Locate(GoToEdit->text(), &error);
    if (place && place->BasicLine >= 0) {
        // RefreshBasic first, so FBasicProgram holds the program now in memory before it is
        // searched.
        RefreshBasic();
        const auto row =
            std::find_if(FBasicProgram.begin(), FBasicProgram.end(),
                         [&](const TBasicLine &l) { return l.Number == place->BasicLine; });
        if (row == FBasicProgram.end())
            error = QStringLiteral("no line %1 in the BASIC program").arg(place->BasicLine);
        else {
            Tabs->setCurrentWidget(BasicPane);
            BasicList->setCurrentRow(int(row - FBasicProgram.begin()));
            BasicList->scrollToItem(BasicList->currentItem());
        }
    } else if (place) {
        // A place that maps to several addresses, such as a source line, is shown at its first
        // one.
        Code->GoTo(place->Addresses.first());
    }
    // A failed Locate leaves its message in error; a found place clears the red.
    GoToEdit->setStyleSheet(error.isEmpty() ? QString() : QStringLiteral("color: #a00000"));
    GoToError->setText(error);
}

void TDebuggerForm::ChooseCore(int Index) {
    // Index 1 is the scenario core, any other the game core. Setting the box back to 0 emits
    // currentIndexChanged again, which selects csGame.
    const uint8_t slot = Index == 1 ? csScenario : csGame;
    if (!FDebugger->Binding().Occupied(slot)) {
        CoreBox->setCurrentIndex(0);
        return;
    }
    // The disassembly reloads so it shows the new core's breakpoints.
    FDebugger->SetCore(slot);
    Code->Reload();
    Refresh();
}

void TDebuggerForm::UpdateHistory() {
    // History is recorded only while the window is visible and the action is checked.
    FDebugger->SetHistoryOn(isVisible() && HistoryAction->isChecked());
    if (isVisible()) Refresh();
}

void TDebuggerForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    UpdateHistory();
}

// Minimising keeps the history; closing the window ends it.
void TDebuggerForm::hideEvent(QHideEvent *event) {
    QMainWindow::hideEvent(event);
    // Hide events from the window system, such as minimising, are spontaneous; a close or hide
    // from the program is not.
    if (!event->spontaneous()) FDebugger->SetHistoryOn(false);
}
