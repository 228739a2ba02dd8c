#include "SimForm.h"

#include "AboutForm.h"
#include "ErrorBox.h"
#include "FileKind.h"
#include "HexText.h"
#include "HexView.h"
#include "Icons.h"
#include "Konsole.h"
#include "MonitorForm.h"
#include "NewGameForm.h"
#include "RecentFiles.h"
#include "Resources.h"
#include "SegDisplayDevice.h"
#include "SegmentDisplay.h"
#include "Settings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

using namespace MemoryMap;

namespace {
QAction *CheckItem(QMenu *menu, const QString &caption, bool checked) {
    QAction *a = menu->addAction(caption);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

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

void TSimForm::BuildMenus() {
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->setToolTipsVisible(true); // why an item is greyed
    NewMenu = FileMenu->addAction(QStringLiteral("&New Game..."));
    OpenMenu = FileMenu->addAction(QStringLiteral("&Open Saved Game..."));
    RecentMenu = FileMenu->addMenu(QStringLiteral("Open &Recent"));
    ClearRecentMenu = new QAction(QStringLiteral("&Clear List"), this);
    connect(ClearRecentMenu, &QAction::triggered, this, [this] {
        TRecentFiles(SettingsFilePath()).Clear();
        UpdateRecentMenu();
    });
    UpdateRecentMenu();
    SaveMenu = FileMenu->addAction(QStringLiteral("&Save Game..."));
    FileMenu->addSeparator();
    EditorMenu = FileMenu->addAction(QStringLiteral("Code &Editor"));
    PrefsMenu = FileMenu->addAction(QStringLiteral("&Preferences"));
    FileMenu->addSeparator();
    ExitMenu = FileMenu->addAction(QStringLiteral("E&xit"));
    connect(SaveMenu, &QAction::triggered, this, &TSimForm::SaveBtnClick);
    connect(NewMenu, &QAction::triggered, this, &TSimForm::NewBtnClick);
    connect(OpenMenu, &QAction::triggered, this, &TSimForm::OpenGameFile);
    connect(ExitMenu, &QAction::triggered, this, &QWidget::close); // closes every window
    connect(PrefsMenu, &QAction::triggered, this, [this] {
        if (FPrefs) FPrefs->exec();
        Konsole->Model().SetMaxLines(GetConsoleLines());
    });

    GameMenu = menuBar()->addMenu(QStringLiteral("&Game"));
    SpeedMenu = GameMenu->addMenu(QStringLiteral("&Speed"));
    SpeedGroup = new QActionGroup(this);
    const struct {
        QAction **item;
        const char *caption;
        TSpeed speed;
    } speeds[] = {
        {&VerySlowMenu, "&Very Slow", spVerySlow}, {&SlowMenu, "&Slow", spSlow},
        {&NormalMenu, "&Normal", spNormal},        {&FastMenu, "&Fast", spFast},
        {&UltraMenu, "&Ultra Fast", spUltra},      {&RealtimeMenu, "&Real-time", spRealtime}};
    for (const auto &s : speeds) {
        QAction *a = CheckItem(SpeedMenu, QString::fromLatin1(s.caption), false);
        a->setData(int(s.speed));
        SpeedGroup->addAction(a);
        *s.item = a;
        const TSpeed speed = s.speed;
        connect(a, &QAction::triggered, this, [this, speed] { SetSpeed(speed); });
    }
    GameMenu->addSeparator();
    ResetMenu = GameMenu->addAction(QStringLiteral("&Reset CPU"));
    BrkMenu = GameMenu->addAction(QStringLiteral("&Brk / IRQ"));
    BrkMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    BrkMenu->setShortcutContext(Qt::ApplicationShortcut);
    NMIMenu = GameMenu->addAction(QStringLiteral("&NMI"));
    connect(ResetMenu, &QAction::triggered, this, [this] { MOS6502().Reset(); });
    connect(BrkMenu, &QAction::triggered, this, [this] { MOS6502().IRQ(); });
    connect(NMIMenu, &QAction::triggered, this, [this] { MOS6502().NMI(); });
    GameMenu->addSeparator();
    DebuggerMenu = GameMenu->addAction(QStringLiteral("&Debugger"));
    DebuggerMenu->setShortcut(QKeySequence(Qt::Key_F12));
    MonitorMenu = GameMenu->addAction(QStringLiteral("CPU &Monitor"));
    connect(MonitorMenu, &QAction::triggered, this, [this] {
        if (!FMonitor) return;
        FMonitor->RefreshValues();
        FMonitor->show();
        FMonitor->raise();
    });

    MemoryMenu = menuBar()->addMenu(QStringLiteral("&Memory"));
    LoadBinMenu = MemoryMenu->addMenu(QStringLiteral("&Load Program"));
    LoadBasMenu = LoadBinMenu->addAction(QStringLiteral("Trinket Enhanced &BASIC"));
    LoadKrnlMenu = LoadBinMenu->addAction(QStringLiteral("Simple &Kernel"));
    connect(LoadBasMenu, &QAction::triggered, this, &TSimForm::LoadBasMenuClick);
    connect(LoadKrnlMenu, &QAction::triggered, this, &TSimForm::LoadKrnlMenuClick);
    MemOptMenu = MemoryMenu->addMenu(QStringLiteral("Memory &Options"));
    UpdateCycleMenu = CheckItem(MemOptMenu, QStringLiteral("Update &Viewer on Cycle"), true);
    UpdateRegMenu = CheckItem(MemOptMenu, QStringLiteral("Update &Registers on Cycle"), true);
    MemoryMenu->addSeparator();
    BasicMenu = MemoryMenu->addMenu(QStringLiteral("&BASIC Memory"));
    BasicMenu->setEnabled(false);
    const auto fixed = [](uint16_t Address) { return [Address] { return Address; }; };
    // Where one of BASIC's pointers points now.
    const auto pointer = [this](uint16_t Pointer) {
        return [this, Pointer] { return MOS6502().ReadWord(Pointer); };
    };
    BasBufMenu = ViewItem(BasicMenu, QStringLiteral("BASIC &Input Buffer"),
                          fixed(BasicPointers::InputBuffer));
    MemStartMenu = ViewItem(BasicMenu, QStringLiteral("Start of &Memory"),
                            pointer(BasicPointers::ProgramStart));
    VarsStartMenu =
        ViewItem(BasicMenu, QStringLiteral("Start of &Vars"), pointer(BasicPointers::VarsStart));
    AryStartMenu = ViewItem(BasicMenu, QStringLiteral("Start of &Arrays"),
                            pointer(BasicPointers::ArraysStart));
    StrStartMenu = ViewItem(BasicMenu, QStringLiteral("Start of &Strings"),
                            pointer(BasicPointers::StringsStart));
    ZPMenu = ViewItem(MemoryMenu, QStringLiteral("&Zero Page"), fixed(ZeroPage));
    StackMenu = ViewItem(MemoryMenu, QStringLiteral("&Stack"), fixed(StackPage));
    CStackMenu = ViewItem(MemoryMenu, QStringLiteral("&C Stack"), fixed(CStack));
    ProgMenu = ViewItem(MemoryMenu, QStringLiteral("&Program Code"),
                        [this] { return MOS6502().VectorRST(); });
    ProgDataMenu = ViewItem(MemoryMenu, QStringLiteral("Program &Data"), fixed(ProgramData));
    HeapMenu = ViewItem(MemoryMenu, QStringLiteral("C &Heap Memory"), fixed(HeapStart));
    ScDataMenu =
        ViewItem(MemoryMenu, QStringLiteral("Scenario Program"), fixed(ScenarioMap::ProgramStart));
    IOMenu = ViewItem(MemoryMenu, QStringLiteral("Memory Mapped &I/O"), fixed(IOPage));

    DevicesMenu = menuBar()->addMenu(QStringLiteral("&Devices"));
    CFFA1DevMenu = CheckItem(DevicesMenu, QStringLiteral("&CFFA1 Storage"), false);
    SegDevMenu = CheckItem(DevicesMenu, QStringLiteral("&Segmented Display"), false);
    connect(CFFA1DevMenu, &QAction::triggered, this, [this] { Machine().EnableCFFA1(); });
    connect(SegDevMenu, &QAction::triggered, this, [this] { Machine().EnableSegDisplay(); });

    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    Help6502Menu = HelpMenu->addAction(QStringLiteral("&6502 Assembly"));
    HelpBASICMenu = HelpMenu->addAction(QStringLiteral("Trinket Enhanced &BASIC"));
    HelpMenu->addSeparator();
    AboutMenu = HelpMenu->addAction(QStringLiteral("&About"));
    connect(AboutMenu, &QAction::triggered, this, &TSimForm::AboutMenuClick);
}

void TSimForm::AboutMenuClick() {
    TAboutForm about;
    about.AddNote(QStringLiteral("Pre-release BETA Build."));
    about.exec();
}

void TSimForm::LoadBasMenuClick() {
    FSession.LoadBasic();
    ShowRegisters();
}

void TSimForm::LoadKrnlMenuClick() {
    FSession.LoadKernel();
    ShowRegisters();
}

QAction *TSimForm::ViewItem(QMenu *Menu, const QString &Caption,
                            std::function<uint16_t()> Address) {
    QAction *a = Menu->addAction(Caption);
    connect(a, &QAction::triggered, this, [this, Address = std::move(Address)] {
        ShowAddress(Address());
        RefreshViewer();
    });
    return a;
}

void TSimForm::BuildToolBar() {
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(16, 16));
    auto button = [this](int image, const QString &hint) {
        QAction *a = ToolBar->addAction(ToolIcon(image), hint);
        a->setToolTip(hint);
        return a;
    };
    NewBtn = button(0, QStringLiteral("New Game..."));
    OpenBtn = button(1, QStringLiteral("Open Saved Game..."));
    SaveBtn = button(2, QStringLiteral("Save Game..."));
    ToolBar->addSeparator();
    PlayBtn = button(3, QStringLiteral("Play"));
    StopBtn = button(4, QStringLiteral("Stop"));
    ToolBar->addSeparator();
    EditorBtn = button(5, QStringLiteral("Code Editor"));
    DebuggerBtn = ToolBar->addAction(QStringLiteral("Debugger"));
    DebuggerBtn->setToolTip(QStringLiteral("Debugger (F12)"));
    StopBtn->setEnabled(false);
    connect(PlayBtn, &QAction::triggered, this, &TSimForm::PlayBtnClick);
    connect(StopBtn, &QAction::triggered, this, &TSimForm::StopBtnClick);
    connect(SaveBtn, &QAction::triggered, this, &TSimForm::SaveBtnClick);
    connect(NewBtn, &QAction::triggered, this, &TSimForm::NewBtnClick);
    connect(OpenBtn, &QAction::triggered, this, &TSimForm::OpenGameFile);
}

void TSimForm::BuildStatusBar() {
    const int widths[3] = {200, 200, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    StatusPanels[1]->setText(QStringLiteral("CFFA1.kmc"));
    WorkspacePanel = new QLabel(this);
    WorkspacePanel->setText(QStringLiteral("Workspace: ") + QDir::current().dirName());
    WorkspacePanel->setToolTip(QDir::toNativeSeparators(QDir::currentPath()));
    statusBar()->addPermanentWidget(WorkspacePanel);
    SpeedPanel = new QLabel(this);
    statusBar()->addPermanentWidget(SpeedPanel);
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

// A program that ended starts again from its beginning.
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

// How to start: a game (a scenario game once its card is chosen) or a file.
// At the first start a cancel asks whether to quit; later it keeps the game.
bool TSimForm::AskNewGame(bool FirstStart) {
    for (;;) {
        FNewGame->GameType = gtNone;
        const int result = FNewGame->exec();
        if (result == TNewGameForm::mrOK) {
            QString scenario;
            if (FNewGame->GameType == gtScenario) {
                scenario = ChooseScenario ? ChooseScenario() : QString();
                if (scenario.isEmpty()) {
                    if (FirstStart) continue; // back to the choice of game
                    return false;
                }
            }
            StartNewGame(FNewGame->GameType, scenario);
            return true;
        }
        if (result == TNewGameForm::mrYes) {
            if (FirstStart) StartNewGame(gtAdvanced);
            OpenGameFile();
            return true;
        }
        if (!FirstStart) return false;
        if (AskQuit ? AskQuit()
                    : QMessageBox::question(this, QStringLiteral("Vantrel"),
                                            QStringLiteral("Quit Vantrel?")) == QMessageBox::Yes) {
            close();
            return false;
        }
    }
}

void TSimForm::NewBtnClick() {
    if (!FNewGame) return;
    const bool wasRunning = MOS6502().Running();
    MOS6502().SetRunning(false);
    if (!AskNewGame(false) && wasRunning) MOS6502().SetRunning(true);
}

void TSimForm::OpenGameFile() {
    const QString file =
        AskOpenFile
            ? AskOpenFile()
            : QFileDialog::getOpenFileName(
                  this, QString(), QDir::currentPath(),
                  QStringLiteral("All game files (*.sav *.kmc *.smc *.prg *.bin);;Saved Games "
                                 "(*.sav);;Memory Cards (*.kmc);;Scenarios (*.smc);;Programs "
                                 "(*.prg *.bin)"));
    if (!file.isEmpty()) OpenFile(file);
}

bool TSimForm::OpenFile(const QString &FileName) {
    return FSession.OpenFile(FileName);
}

void TSimForm::OpenRecentFile(const QString &FileName) {
    if (!QFileInfo(FileName).isFile()) {
        TRecentFiles(SettingsFilePath()).Remove(FileName);
        UpdateRecentMenu();
        ShowErrorBox(QStringLiteral("\"%1\" no longer exists; it has left the recent files.")
                         .arg(QDir::toNativeSeparators(FileName)));
        return;
    }
    OpenFile(FileName);
}

void TSimForm::UpdateRecentMenu() {
    RecentMenu->clear();
    const QStringList files = TRecentFiles(SettingsFilePath()).Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        QString caption = QDir::toNativeSeparators(file);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        QAction *item = RecentMenu->addAction(number + u' ' + caption);
        item->setData(file);
        connect(item, &QAction::triggered, this, [this, file] { OpenRecentFile(file); });
    }
    if (files.isEmpty())
        RecentMenu->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
    RecentMenu->addSeparator();
    RecentMenu->addAction(ClearRecentMenu);
    ClearRecentMenu->setEnabled(!files.isEmpty());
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

void TSimForm::SaveBtnClick() {
    QFileDialog dialog(this, QStringLiteral("Save game as..."),
                       QDir::currentPath() + QStringLiteral("/States"),
                       QStringLiteral("Save State (*.sav)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("sav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    FSession.SaveGame(dialog.selectedFiles().first());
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
