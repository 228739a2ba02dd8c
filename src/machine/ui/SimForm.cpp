#include "SimForm.h"

#include "ErrorBox.h"
#include "FileKind.h"
#include "HexText.h"
#include "HexView.h"
#include "Icons.h"
#include "Konsole.h"
#include "MonitorForm.h"
#include "RecentFiles.h"
#include "SegDisplayDevice.h"
#include "SegmentDisplay.h"
#include "Settings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>

using namespace MemoryMap;

namespace {
// The first local file of a drop, when the window opens files of its kind.
QString DroppedFile(const QMimeData *Data) {
    if (!Data || !Data->hasUrls()) return {};
    for (const QUrl &url : Data->urls())
        if (url.isLocalFile() && FileKindOf(url.toLocalFile()) != fkOther) return url.toLocalFile();
    return {};
}
} // namespace

TSimForm::TSimForm(const QStringList &Arguments, QWidget *parent)
    : TSimForm(*new TGameSession(*GetM6502()), Arguments, parent) {
    FOwnSession.reset(&FSession);
}

TSimForm::TSimForm(TGameSession &Session, const QStringList &Arguments, QWidget *parent)
    : QMainWindow(parent), FSession(Session), FArguments(Arguments) {
    FSession.SetView(this);
    setWindowTitle(QStringLiteral("Vantrel"));
    resize(1150, 464);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Konsole = new TKonsole(Splitter);
    QFont konsoleFont(QStringLiteral("Monospace"));
    konsoleFont.setPixelSize(20);
    Konsole->setFont(konsoleFont);
    Konsole->SetKonsoleMode(kmRaw);
    Konsole->SetEnforceCaps(false);
    Konsole->SetText(QStringLiteral("Konsole"));
    Konsole->Model().SetMaxLines(GetConsoleLines());
    Konsole->setEnabled(false);
    Konsole->OnCharacter = [this](TKonsole *, char &key) { Machine().KonsoleCharacter(key); };
    Konsole->OnCommand = [this](TKonsole *, const QString &cmd, const QString &params) {
        Machine().KonsoleCommand(cmd, params);
    };
    HexEditor = new THexView(Splitter);
    HexEditor->setEnabled(false);
    Splitter->addWidget(Konsole);
    Splitter->addWidget(HexEditor);
    Splitter->setSizes({497, 1150 - 497});
    Splitter->setChildrenCollapsible(false);
    setCentralWidget(Splitter);
    // Files dropped anywhere on the window reach the window.
    for (QAbstractScrollArea *view :
         std::initializer_list<QAbstractScrollArea *>{Konsole, HexEditor}) {
        view->setAcceptDrops(false);
        view->viewport()->setAcceptDrops(false);
    }

    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    connect(EditorMenu, &QAction::triggered, this, &TSimForm::EditorMenuClick);
    connect(EditorBtn, &QAction::triggered, this, &TSimForm::EditorMenuClick);

    connect(&FSession, &TGameSession::ControlsChanged, this, &TSimForm::ControlsChanged);
    connect(&FSession, &TGameSession::GameStarted, this, &TSimForm::GameStarted);
    connect(&FSession, &TGameSession::FileUsed, this, &TSimForm::FileUsed);
    connect(&FSession, &TGameSession::ScenarioActiveChanged, this,
            &TSimForm::ScenarioActiveChanged);

    TMachineClock &clock = Machine().Clock();
    connect(&clock, &TMachineClock::RunningChanged, this, &TSimForm::UpdateRunControls);
    // Whatever stopped the core (Stop, the halt, a breakpoint), the status says so.
    connect(&clock, &TMachineClock::RunningChanged, this, [this](bool On) {
        if (!On && !ScenarioActive()) SetStatus(QStringLiteral("CPU Stopped."));
    });
    connect(&clock, &TMachineClock::SpeedChanged, this, &TSimForm::ShowSpeed);
    connect(&clock, &TMachineClock::Refresh, this, &TSimForm::MOS6502Cycle);
    ShowSpeed(clock.Speed());

    Machine().InitMachine(); // on this screen: the console cleared, the card named
    SetStatus(QStringLiteral("Ready."));
    HexEditor->SetData(MOS6502().Memory(), TM6502::MemorySize);
}

void TSimForm::SetMonitor(TMonitorForm *Monitor) {
    FMonitor = Monitor;
}

TSimForm::~TSimForm() {
    MOS6502().SetRunning(false);
    FSession.SetView(nullptr);
}

void TSimForm::LoadBasMenuClick() {
    FSession.LoadBasic();
    ShowRegisters();
}

void TSimForm::LoadKrnlMenuClick() {
    FSession.LoadKernel();
    ShowRegisters();
}

// Run control ----------------------------------------------------------------

void TSimForm::SetSpeed(TSpeed Speed) {
    Machine().Clock().SetSpeed(Speed);
}

void TSimForm::RealtimeMenuClick() {
    SetSpeed(spRealtime);
}

// The Speed menu, the status bar and the option items follow the clock.
// Before the first game no speed is in force yet: the status bar names none.
void TSimForm::ShowSpeed(TSpeed Speed) {
    for (QAction *a : SpeedGroup->actions())
        if (a->data().toInt() == int(Speed)) {
            a->setChecked(true);
            SpeedPanel->setText(FGameStarted
                                    ? QStringLiteral("Speed: ") + a->text().remove(QLatin1Char('&'))
                                    : QString());
        }
    MemOptMenu->setEnabled(Speed != spRealtime);
}

void TSimForm::PlayBtnClick() {
    FSession.Play();
}

void TSimForm::StopBtnClick() {
    FSession.Stop();
}

// Play and Stop follow the game core's run state, whoever changed it, and
// so does the status message outside a scenario.
void TSimForm::UpdateRunControls() {
    const bool running = Machine().Clock().Running();
    PlayBtn->setEnabled(FPlayAllowed && !running);
    ShowPlayTip();
    StopBtn->setEnabled(running);
    if (running && !ScenarioActive()) SetStatus(QStringLiteral("CPU Running."));
}

// Play says when it starts an ended program again.
void TSimForm::ShowPlayTip() {
    PlayBtn->setToolTip(Machine().ProgramEnded() && !ScenarioActive()
                            ? QStringLiteral("Play: the program ended; start it again at $%1")
                                  .arg(Hex(MOS6502().VectorRST(), 4))
                            : QStringLiteral("Play"));
}

void TSimForm::SetPlayAllowed(bool On) {
    FPlayAllowed = On;
    UpdateRunControls();
}

// After the clock's steps: the register line always, the viewer and the
// monitor as the options say (in real time they always follow, as often as
// the clock refreshes).
void TSimForm::MOS6502Cycle() {
    ShowRegisters();
    ShowCardName();
    const bool realtime = Machine().Clock().Speed() == spRealtime;
    if (realtime || UpdateCycleMenu->isChecked()) RefreshViewer();
    if ((realtime || UpdateRegMenu->isChecked()) && FMonitor && FMonitor->isVisible())
        FMonitor->RefreshValues();
}

QString TSimForm::RegisterLine() const {
    const TCPURegisters *r = const_cast<TSimForm *>(this)->MOS6502().Registers();
    return QStringLiteral("Program Counter: $%1 | A: $%2 | X: $%3 | Y: $%4")
        .arg(Hex(r->PC, 4), Hex(r->A, 2), Hex(r->X, 2), Hex(r->Y, 2));
}

void TSimForm::ShowRegisters() {
    StatusPanels[2]->setText(RegisterLine());
    ShowPlayTip();
    // While the machine runs the monitor follows as the options say.
    if (!Machine().Clock().Running() && FMonitor && FMonitor->isVisible())
        FMonitor->RefreshValues();
}

// Games and files --------------------------------------------------------------

void TSimForm::StartNewGame(TGameType GameType, const QString &Scenario) {
    const QString scenario = GameType == gtScenario && Scenario.isEmpty() && ChooseScenario
                                 ? ChooseScenario()
                                 : Scenario;
    FSession.StartNewGame(GameType, scenario);
}

// A new game set up (nothing usable yet), or the controls of its kind.
void TSimForm::ControlsChanged(TGameType GameType) {
    if (GameType != gtNone) {
        SetGameControls(GameType);
        return;
    }
    EnableControls(false);
    Konsole->setEnabled(true);
    HexEditor->setEnabled(true);
}

void TSimForm::GameStarted() {
    FGameStarted = true;
    ShowSpeed(Clock().Speed());
    ShowRegisters();
    RefreshViewer();
    Konsole->setFocus();
}

void TSimForm::FileUsed(const QString &FileName) {
    TRecentFiles(SettingsFilePath()).Add(FileName);
    UpdateRecentMenu();
}

// The code editor opens and edits, in game mode.
void TSimForm::AllowEditor() {
    EditorMenu->setEnabled(true);
    EditorBtn->setEnabled(true);
}

bool TSimForm::OpenFile(const QString &FileName) {
    return FSession.OpenFile(FileName);
}

void TSimForm::EnableControls(bool E) {
    for (QAction *a : {OpenBtn, SaveBtn, EditorBtn, ResetMenu, BrkMenu, NMIMenu, OpenMenu,
                       RecentMenu->menuAction(), SaveMenu, EditorMenu})
        a->setEnabled(E);
    SetPlayAllowed(E);
    for (QMenu *m : {DevicesMenu, MemoryMenu, SpeedMenu})
        m->setEnabled(E);
    BasicMenu->setEnabled(false);
}

void TSimForm::SetGameControls(TGameType GameType) {
    EnableControls(GameType == gtAdvanced);
    // Why Save is greyed, on its button and menu item.
    const QString noSave =
        GameType == gtSandbox
            ? QStringLiteral("A sandbox game cannot be saved: start an Advanced Sandbox Game "
                             "(File > New Game...) to save your work.")
        : GameType == gtScenario ? QStringLiteral("A scenario game cannot be saved.")
                                 : QString();
    SaveBtn->setToolTip(noSave.isEmpty() ? SaveBtn->text() : noSave);
    SaveMenu->setToolTip(noSave);
    SaveMenu->setStatusTip(noSave);
    if (GameType == gtAdvanced) {
        DevicesChanged(); // the BASIC menu as the game has BASIC
        return;
    }
    SetPlayAllowed(true);
    AllowEditor(); // lessons check programs written in the editor
    if (GameType == gtSandbox)
        for (QMenu *m : {MemoryMenu, DevicesMenu, BasicMenu})
            m->setEnabled(true);
}

// Window events ----------------------------------------------------------------

void TSimForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (FShown) return;
    FShown = true;
    FormShow();
}

bool TSimForm::event(QEvent *event) {
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && FSession.StartIsPending())
        QTimer::singleShot(0, this, &TSimForm::FormActivate);
    return result;
}

void TSimForm::FormShow() {
    setWindowIcon(AppIcon());
    // The divider at 497 once the splitter has its real width.
    Splitter->setSizes({497, qMax(0, Splitter->width() - Splitter->handleWidth() - 497)});
    QString error;
    FSession.ApplyCommandLine(FArguments, &error);
    if (!error.isEmpty()) ShowErrorBox(error);
}

// The first activation opens the command line's file, or runs its scenario
// card, or asks how to start (without a New Game dialog, as in tests, it
// starts an advanced sandbox game).
void TSimForm::FormActivate() {
    if (!FSession.StartIsPending() || FSession.StartPending()) return;
    if (!FNewGame) {
        StartNewGame(gtAdvanced);
        return;
    }
    AskNewGame(true);
}

// While a scenario runs it sets the speed; once it ends, the game goes on at
// that speed and the user may change it.
void TSimForm::ScenarioActiveChanged(bool Active) {
    SpeedMenu->setEnabled(!Active);
    if (!Active) SetStatus(QStringLiteral("Scenario ended."));
}

bool TSimForm::ScenarioActive() const {
    return FSession.ScenarioRunning();
}

// Exit, or closing this window, ends the program: every other window closes
// (the editor asks about its unsaved file, shown or not) and the event loop
// ends, whatever window stays behind.
void TSimForm::closeEvent(QCloseEvent *event) {
    MOS6502().SetRunning(false);
    if (FSession.Runner().MOS6502().Running()) FSession.Runner().MOS6502().SetRunning(false);
    event->accept();
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && (w->isVisible() || FClosedWith.contains(w))) windows << w;
    for (const QPointer<QWidget> &w : windows) {
        if (!w) continue;
        w->close();
        if (w) w->hide(); // one that keeps itself open on close
    }
    QCoreApplication::quit();
}

// Files dropped on the window open as from the Open dialog, while it may be used.
void TSimForm::dragEnterEvent(QDragEnterEvent *event) {
    if (OpenMenu->isEnabled() && !DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TSimForm::dropEvent(QDropEvent *event) {
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty() || !OpenMenu->isEnabled()) return;
    event->acceptProposedAction();
    OpenFile(file);
}

// IMachineHost ---------------------------------------------------------------

TKonsoleModel &TSimForm::Console() {
    return Konsole->Model();
}
void TSimForm::SetStatus(const QString &Text) {
    StatusPanels[0]->setText(Text);
}
void TSimForm::Notice(const QString &Text) {
    statusBar()->showMessage(Text, 15000);
}

// A card that does not exist yet is made when a program first uses it: with
// the storage device on, it is shown as new.
void TSimForm::SetCardName(const QString &Name) {
    FCardName = Name;
    ShowCardName();
}

void TSimForm::ShowCardName() {
    const bool exists = Memcard().Active() || QFileInfo::exists(Memcard().Filename());
    StatusPanels[1]->setText(
        exists || !Machine().CFFA1Installed() ? FCardName : FCardName + QStringLiteral(" (new)"));
    StatusPanels[1]->setToolTip(exists ? QString()
                                       : QStringLiteral("The card file is made when a program "
                                                        "first uses it."));
}

void TSimForm::RefreshViewer() {
    HexEditor->SetData(MOS6502().Memory(), TM6502::MemorySize);
    ShowCardName();
}
void TSimForm::ShowAddress(uint16_t Address) {
    HexEditor->ShowAddress(Address);
}
uint16_t TSimForm::ViewAddress() const {
    return uint16_t(HexEditor->ViewAddress());
}

bool TSimForm::UpdateCycle() const {
    return UpdateCycleMenu->isChecked();
}
void TSimForm::SetUpdateCycle(bool On) {
    UpdateCycleMenu->setChecked(On);
}
bool TSimForm::UpdateReg() const {
    return UpdateRegMenu->isChecked();
}
void TSimForm::SetUpdateReg(bool On) {
    UpdateRegMenu->setChecked(On);
}

void TSimForm::ShowSegmentDisplay() {
    if (!FSegDisplay) FSegDisplay = new TSegDisplayDevice(this);
    FSegDisplay->show();
}

void TSimForm::SetSegmentDigit(int Digit, uint8_t Value) {
    if (!FSegDisplay) return;
    TSegmentDisplay *digits[] = {FSegDisplay->Segment1, FSegDisplay->Segment2,
                                 FSegDisplay->Segment3, FSegDisplay->Segment4};
    if (Digit >= 1 && Digit <= 4) digits[Digit - 1]->SetDigit(Value);
}

void TSimForm::DevicesChanged() {
    ShowCardName();
    CFFA1DevMenu->setChecked(Machine().CFFA1Installed());
    CFFA1DevMenu->setEnabled(!Machine().CFFA1Installed());
    const bool segments = Machine().SegDisplayEnabled();
    SegDevMenu->setChecked(segments);
    SegDevMenu->setEnabled(!segments);
    // Switched off: the window goes and reads 8888 when switched on again.
    if (!segments && FSegDisplay) {
        FSegDisplay->hide();
        FSegDisplay->ShowAllDigits();
    }
    BasicMenu->setEnabled(Machine().BasicLoaded());
}

void TSimForm::ReportError(const QString &Message) {
    ShowErrorBox(Message);
}

void TSimForm::FocusGame() {
    raise();
    activateWindow();
    Konsole->setFocus();
}
