#include "SimForm.h"

#include "AboutForm.h"
#include "AtomicFile.h"
#include "EditorForm.h"
#include "ErrorBox.h"
#include "HexText.h"
#include "HexView.h"
#include "Icons.h"
#include "Konsole.h"
#include "MonitorForm.h"
#include "NewGameForm.h"
#include "RealtimePacer.h"
#include "Resources.h"
#include "SCRunnerForm.h"
#include "ScenarioChooser.h"
#include "SegDisplayDevice.h"
#include "SegmentDisplay.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

using namespace MemoryMap;

namespace {
// Real time: refresh period and event period.
constexpr qint64 RefreshMs = 16;
constexpr qint64 EventMs = 5;

QAction *CheckItem(QMenu *menu, const QString &caption, bool checked) {
    QAction *a = menu->addAction(caption);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}
} // namespace

TSimForm::TSimForm(const QStringList &Arguments, QWidget *parent)
    : QMainWindow(parent), FMachine(*this), FArguments(Arguments) {
    setWindowTitle(QStringLiteral("Vantrel"));
    resize(1150, 464);
    setAttribute(Qt::WA_DeleteOnClose, false);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Konsole = new TKonsole(Splitter);
    QFont konsoleFont(QStringLiteral("Monospace"));
    konsoleFont.setPixelSize(20);
    Konsole->setFont(konsoleFont);
    Konsole->SetKonsoleMode(kmRaw);
    Konsole->SetEnforceCaps(false);
    Konsole->SetText(QStringLiteral("Konsole"));
    Konsole->setEnabled(false);
    Konsole->OnCharacter = [this](TKonsole *, char &key) { FMachine.KonsoleCharacter(key); };
    Konsole->OnCommand = [this](TKonsole *, const QString &cmd, const QString &params) {
        FMachine.KonsoleCommand(cmd, params);
    };
    HexEditor = new THexView(Splitter);
    HexEditor->setEnabled(false);
    Splitter->addWidget(Konsole);
    Splitter->addWidget(HexEditor);
    Splitter->setSizes({497, 1150 - 497});
    Splitter->setChildrenCollapsible(false);
    setCentralWidget(Splitter);

    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    connect(EditorMenu, &QAction::triggered, this, &TSimForm::EditorMenuClick);
    connect(EditorBtn, &QAction::triggered, this, &TSimForm::EditorMenuClick);

    CPUTimer.setInterval(1000);
    connect(&CPUTimer, &QTimer::timeout, this, &TSimForm::CPUTimerTimer);

    // FormCreate
    FMachine.InitMachine();
    if (HasResource(QStringLiteral("BASIC")))
        FMachine.SetBasicImage(Resource(QStringLiteral("BASIC")));
    SetStatus(QStringLiteral("Ready."));
    HexEditor->SetData(MOS6502().Memory(), TM6502::MemorySize);
}

void TSimForm::SetMonitor(TMonitorForm *Monitor) {
    FMonitor = Monitor;
}

TSimForm::~TSimForm() {
    CPUTimer.stop();
    MOS6502().SetRunning(false);
}

void TSimForm::BuildMenus() {
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    NewMenu = FileMenu->addAction(QStringLiteral("&New Game..."));
    OpenMenu = FileMenu->addAction(QStringLiteral("&Open Saved Game..."));
    SaveMenu = FileMenu->addAction(QStringLiteral("&Save Game..."));
    FileMenu->addSeparator();
    EditorMenu = FileMenu->addAction(QStringLiteral("Code &Editor"));
    PrefsMenu = FileMenu->addAction(QStringLiteral("&Preferences"));
    FileMenu->addSeparator();
    ExitMenu = FileMenu->addAction(QStringLiteral("E&xit"));
    connect(SaveMenu, &QAction::triggered, this, &TSimForm::SaveBtnClick);
    connect(NewMenu, &QAction::triggered, this, &TSimForm::NewBtnClick);
    connect(OpenMenu, &QAction::triggered, this, &TSimForm::OpenGameFile);
    connect(ExitMenu, &QAction::triggered, this, &QWidget::close);
    connect(PrefsMenu, &QAction::triggered, this, [this] {
        if (FPrefs) FPrefs->exec();
    });

    GameMenu = menuBar()->addMenu(QStringLiteral("&Game"));
    SpeedMenu = GameMenu->addMenu(QStringLiteral("&Speed"));
    SpeedGroup = new QActionGroup(this);
    const struct {
        QAction **item;
        const char *caption;
        int interval;
    } speeds[] = {
        {&VerySlowMenu, "&Very Slow", 1000}, {&SlowMenu, "&Slow", 500},
        {&NormalMenu, "&Normal", 250},       {&FastMenu, "&Fast", 100},
        {&UltraMenu, "&Ultra Fast", 50},     {&RealtimeMenu, "&Real-time", RealtimeInterval}};
    for (const auto &s : speeds) {
        QAction *a = CheckItem(SpeedMenu, QString::fromLatin1(s.caption), false);
        a->setData(s.interval);
        SpeedGroup->addAction(a);
        *s.item = a;
        const int interval = s.interval;
        connect(a, &QAction::triggered, this, [this, interval] {
            if (interval == RealtimeInterval)
                RealtimeMenuClick();
            else
                SetSpeed(interval);
        });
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

    MemoryMenu = menuBar()->addMenu(QStringLiteral("&Memory"));
    LoadBinMenu = MemoryMenu->addMenu(QStringLiteral("&Load Program..."));
    LoadBasMenu = LoadBinMenu->addAction(QStringLiteral("Enhanced &BASIC"));
    LoadKrnlMenu = LoadBinMenu->addAction(QStringLiteral("Simple &Kernel"));
    connect(LoadBasMenu, &QAction::triggered, this, [this] { FMachine.LoadBasic(); });
    connect(LoadKrnlMenu, &QAction::triggered, this, &TSimForm::LoadKrnlMenuClick);
    MemOptMenu = MemoryMenu->addMenu(QStringLiteral("Memory &Options..."));
    UpdateCycleMenu = CheckItem(MemOptMenu, QStringLiteral("Update &Viewer on Cycle"), true);
    UpdateRegMenu = CheckItem(MemOptMenu, QStringLiteral("Update &Registers on Cycle"), true);
    MemoryMenu->addSeparator();
    BasicMenu = MemoryMenu->addMenu(QStringLiteral("&BASIC Memory"));
    BasicMenu->setEnabled(false);
    uint8_t *mem = MOS6502().Memory();
    BasBufMenu = ViewItem(BasicMenu, QStringLiteral("&EhBASIC Buffer"), [] { return 0x0300; });
    MemStartMenu = ViewItem(BasicMenu, QStringLiteral("Start of &Memory"),
                            [mem] { return uint16_t(mem[0x7A] << 8); });
    VarsStartMenu = ViewItem(BasicMenu, QStringLiteral("Start of &Vars"),
                             [mem] { return uint16_t(mem[0x7B] << 8); });
    AryStartMenu = ViewItem(BasicMenu, QStringLiteral("Start of &Arrays"),
                            [mem] { return uint16_t(mem[0x80] << 8); });
    StrStartMenu = ViewItem(BasicMenu, QStringLiteral("Start of &Strings"),
                            [mem] { return uint16_t(mem[0x82] << 8); });
    ZPMenu = ViewItem(MemoryMenu, QStringLiteral("&Zero Page"), [] { return 0x0000; });
    StackMenu = ViewItem(MemoryMenu, QStringLiteral("&Stack"), [] { return 0x0100; });
    CStackMenu = ViewItem(MemoryMenu, QStringLiteral("&C Stack"), [] { return 0x4F00; });
    ProgMenu = ViewItem(MemoryMenu, QStringLiteral("&Program Code"),
                        [this] { return MOS6502().VectorRST(); });
    ProgDataMenu = ViewItem(MemoryMenu, QStringLiteral("Program &Data"), [] { return 0x4000; });
    HeapMenu = ViewItem(MemoryMenu, QStringLiteral("C &Heap Memory"), [] { return 0x3000; });
    ScDataMenu = ViewItem(MemoryMenu, QStringLiteral("Scenario Program"), [] { return 0xF000; });
    IOMenu = ViewItem(MemoryMenu, QStringLiteral("Memory Mapped &I/O"), [] { return 0xFF00; });

    DevicesMenu = menuBar()->addMenu(QStringLiteral("&Devices"));
    CFFA1DevMenu = CheckItem(DevicesMenu, QStringLiteral("&CFFA1 Storage"), false);
    SegDevMenu = CheckItem(DevicesMenu, QStringLiteral("&Segmented Display"), false);
    connect(CFFA1DevMenu, &QAction::triggered, this, [this] { FMachine.EnableCFFA1(); });
    connect(SegDevMenu, &QAction::triggered, this, [this] { FMachine.EnableSegDisplay(); });

    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    Help6502Menu = HelpMenu->addAction(QStringLiteral("&6502 Assembly"));
    HelpBASICMenu = HelpMenu->addAction(QStringLiteral("&EhBASIC Help"));
    HelpMenu->addSeparator();
    AboutMenu = HelpMenu->addAction(QStringLiteral("&About"));
    connect(AboutMenu, &QAction::triggered, this, &TSimForm::AboutMenuClick);
}

void TSimForm::AboutMenuClick() {
    TAboutForm about;
    about.AddNote(QStringLiteral("Pre-release BETA Build."));
    about.exec();
}

void TSimForm::LoadKrnlMenuClick() {
    if (Memcard().Filename() != QLatin1String("KERNEL.kmc"))
        FMachine.SwitchCard(QStringLiteral("KERNEL.kmc"), QStringLiteral("KERNEL.kmc"));
    MOS6502().SetVectorIRQ(Halt);
    FMachine.BootFromCard();
    RefreshViewer();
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
}

// Run control ----------------------------------------------------------------

void TSimForm::SetSpeed(int Interval) {
    MemOptMenu->setEnabled(true);
    CPUTimer.setInterval(Interval);
    if (MOS6502().Running()) MOS6502().SetRunning(false); // also ends the real-time loop
    if (FMachine.IsRunning()) {
        CPUTimer.start();
        MOS6502().SetRunning(true);
    }
}

void TSimForm::RealtimeMenuClick() {
    MemOptMenu->setEnabled(false);
    CPUTimer.setInterval(RealtimeInterval);
    if (FMachine.IsRunning()) RunRealtime();
}

void TSimForm::PlayBtnClick() {
    PlayBtn->setEnabled(false);
    StopBtn->setEnabled(true);
    if (FMonitor) FMonitor->show();
    FMachine.SetRunningFlag(true);
    CPUTimer.start();
    if (CPUTimer.interval() == RealtimeInterval)
        RunRealtime();
    else
        MOS6502().SetRunning(true);
}

void TSimForm::StopBtnClick() {
    StopTimer();
    FMachine.SetRunningFlag(false);
    MOS6502().SetRunning(false);
    StopBtn->setEnabled(false);
    PlayBtn->setEnabled(true);
}

void TSimForm::CPUTimerTimer() {
    const bool running = FMachine.IsRunning();
    if (running && CPUTimer.interval() == RealtimeInterval) return;
    if (!running) {
        StopBtn->setEnabled(false);
        PlayBtn->setEnabled(true);
        StopTimer();
        return;
    }
    MOS6502().Step();
    MOS6502Cycle();
}

void TSimForm::CPUTimerStopTimer() {
    if (!FMachine.IsRunning()) {
        StopBtn->setEnabled(false);
        PlayBtn->setEnabled(true);
    }
}

void TSimForm::StopTimer() {
    CPUTimer.stop();
    CPUTimerStopTimer();
}

void TSimForm::MOS6502Cycle() {
    if (!StopBtn->isEnabled()) {
        if (!MOS6502().Running()) return;
        StopBtn->setEnabled(true); // started by something other than Play
        PlayBtn->setEnabled(false);
    }
    // While a real-time loop (ours or the runner's) paces the cores, the
    // displays follow at most 60 times a second.
    if (FInRealtime || (FRunner && FRunner->Runner().Pacing())) {
        RealtimeRefresh(false);
        return;
    }
    ShowRegisters();
    if (CPUTimer.interval() == RealtimeInterval) return;
    if (UpdateCycleMenu->isChecked()) RefreshViewer();
    if (UpdateRegMenu->isChecked() && FMonitor) FMonitor->RefreshValues();
}

void TSimForm::RealtimeRefresh(bool Force) {
    if (!Force && FRefreshClock.isValid() && FRefreshClock.elapsed() < RefreshMs) return;
    FRefreshClock.start();
    ShowRegisters();
    RefreshViewer();
    if (FMonitor && FMonitor->isVisible()) FMonitor->RefreshValues();
}

// The game core at the speed of a real 1 MHz 6502: each slice of at most 1 ms
// of machine time runs once the wall clock has reached it; events are
// processed every few milliseconds, and the loop ends as soon as the core
// stops or the speed changes.
void TSimForm::RunRealtime() {
    if (FInRealtime) return; // the loop already running goes on at this speed
    FInRealtime = true;
    T6502 &cpu = MOS6502();
    TM6502 &binding = *cpu.Binding();
    const uint8_t core = cpu.Core();
    cpu.SetRunning(true);
    TRealtimePacer pacer;
    pacer.Start(binding.CycleCount(core));
    qint64 lastEvents = 0;
    FRefreshClock.invalidate();
    while (cpu.Running() && CPUTimer.interval() == RealtimeInterval) {
        const uint64_t target = pacer.Next(binding.CycleCount(core));
        while (cpu.Running() && binding.CycleCount(core) < target) {
            binding.Step();
            MOS6502Cycle();
        }
        if (pacer.ElapsedMs() - lastEvents >= EventMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            lastEvents = pacer.ElapsedMs();
        }
    }
    FInRealtime = false;
    RealtimeRefresh(true);
}

QString TSimForm::RegisterLine() const {
    const TCPURegisters *r = const_cast<TSimForm *>(this)->MOS6502().Registers();
    return QStringLiteral("Program Counter: $%1 | A: $%2 | X: $%3 | Y: $%4")
        .arg(Hex(r->PC, 4), Hex(r->A, 2), Hex(r->X, 2), Hex(r->Y, 2));
}

void TSimForm::ShowRegisters() {
    StatusPanels[2]->setText(RegisterLine());
}

// Games and files --------------------------------------------------------------

void TSimForm::StartNewGame(int GameType) {
    StopTimer();
    if (!Konsole->Text().isEmpty()) {
        MOS6502().ClearMemory();
        FMachine.InitMachine();
    }
    MOS6502().Reset();
    EnableControls(false);
    PlayBtn->setEnabled(false);
    StopBtn->setEnabled(false);
    Konsole->setEnabled(true);
    HexEditor->setEnabled(true);
    RefreshViewer();
    QCoreApplication::processEvents();
    switch (GameType) {
    case 1: StartScenarioGame(); break;
    case 2: StartSandboxGame(); break;
    case 3: EnableControls(true); break;
    default: break;
    }
}

void TSimForm::StartScenarioGame() {
    const QString path = FChooser ? FChooser->Choose() : QString();
    if (path.isEmpty()) {
        close(); // no scenario chosen: the program ends
        return;
    }
    StopTimer();
    MOS6502().SetRunning(false);
    RunScenario(path);
    PlayBtn->setEnabled(true);
    SpeedMenu->setEnabled(false);
}

void TSimForm::StartSandboxGame() {
    const QString path = QDir::currentPath() + QStringLiteral("/States/sandbox.sav");
    if (!QFileInfo::exists(path)) {
        const QString error = WriteFileAtomically(path, Resource(QStringLiteral("SANDBOX")));
        if (!error.isEmpty())
            throw ELoadError(QStringLiteral("Cannot write \"%1\": %2").arg(path, error));
    }
    FMachine.LoadState(path);
    PlayBtn->setEnabled(true);
    MemoryMenu->setEnabled(true);
    DevicesMenu->setEnabled(true);
    BasicMenu->setEnabled(true);
    EditorMenu->setEnabled(true);
    EditorBtn->setEnabled(true);
    if (FEditor) FEditor->SetLocked(false);
}

void TSimForm::NewBtnClick() {
    if (MOS6502().Running()) MOS6502().SetRunning(false);
    if (!FNewGame) return;
    FNewGame->GameType = 0;
    if (FNewGame->exec() == TNewGameForm::mrOK) StartNewGame(FNewGame->GameType);
}

void TSimForm::OpenGameFile() {
    const QString file =
        AskOpenFile
            ? AskOpenFile()
            : QFileDialog::getOpenFileName(this, QString(), QDir::currentPath(),
                                           QStringLiteral("Memory Cards (*.kmc);;Saved State "
                                                          "(*.sav);;Scenario (*.smc)"));
    if (file.isEmpty()) return;
    FMachine.SetRunningFlag(false);
    StopTimer();
    MOS6502().SetRunning(false);
    const QString kind = file.right(4); // compared exactly: "GAME.SAV" is a card
    if (kind == QLatin1String(".sav")) {
        FMachine.LoadState(file);
    } else if (kind == QLatin1String(".smc")) {
        RunScenario(file);
    } else {
        FMachine.SwitchCard(file, QFileInfo(file).fileName());
        FMachine.BootFromCard();
        RefreshViewer();
    }
}

void TSimForm::EnableControls(bool E) {
    for (QAction *a : {OpenBtn, SaveBtn, PlayBtn, EditorBtn, ResetMenu, BrkMenu, NMIMenu, OpenMenu,
                       SaveMenu, EditorMenu})
        a->setEnabled(E);
    StopBtn->setEnabled(false);
    for (QMenu *m : {DevicesMenu, MemoryMenu, SpeedMenu})
        m->setEnabled(E);
    BasicMenu->setEnabled(false);
    if (FEditor) {
        FEditor->SetLocked(!E);
        FEditor->GameModeMenu->trigger();
    }
}

void TSimForm::SaveBtnClick() {
    QFileDialog dialog(this, QStringLiteral("Save game as..."),
                       QDir::currentPath() + QStringLiteral("/States"),
                       QStringLiteral("Save State (*.sav)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("sav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveGame(dialog.selectedFiles().first());
}

void TSimForm::SaveGame(const QString &FileName) {
    FMachine.SaveState(FileName);
    SetStatus(QStringLiteral("State saved."));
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
    if (event->type() == QEvent::WindowActivate && FStartPending)
        QTimer::singleShot(0, this, &TSimForm::FormActivate);
    return result;
}

void TSimForm::FormShow() {
    setWindowIcon(AppIcon());
    // The divider at 497 once the splitter has its real width.
    Splitter->setSizes({497, qMax(0, Splitter->width() - Splitter->handleWidth() - 497)});
    QCommandLineParser parser;
    parser.addOptions({{{QStringLiteral("c"), QStringLiteral("card")},
                        QStringLiteral("Memory card to boot."),
                        QStringLiteral("FILE")},
                       {{QStringLiteral("s"), QStringLiteral("state")},
                        QStringLiteral("Save state to load."),
                        QStringLiteral("FILE")},
                       {{QStringLiteral("r"), QStringLiteral("run")},
                        QStringLiteral("Scenario card to run."),
                        QStringLiteral("FILE")}});
    if (!parser.parse(QStringList{QCoreApplication::applicationFilePath()} + FArguments))
        ShowErrorBox(parser.errorText());
    if (parser.isSet(QStringLiteral("card"))) {
        const QString card = parser.value(QStringLiteral("card"));
        StartNewGame(3);
        FStartPending = false;
        Memcard().SetActive(false);
        Memcard().SetFilename(card);
        Memcard().SetActive(true);
        SetCardName(card);
        FMachine.BootFromCard();
        RefreshViewer();
        PlayBtnClick();
    } else if (parser.isSet(QStringLiteral("state"))) {
        FStartPending = false;
        StartNewGame(3);
        FMachine.LoadState(parser.value(QStringLiteral("state")));
    } else {
        FStartPending = true;
        FRunOption = parser.value(QStringLiteral("run"));
    }
}

// The first activation asks how to start (without a New Game dialog, as in
// tests, it starts an advanced sandbox game), or runs the command line's
// scenario card.
void TSimForm::FormActivate() {
    if (!FStartPending) return;
    FStartPending = false;
    if (!FRunOption.isEmpty()) {
        StartNewGame(3);
        RunScenario(FRunOption);
        PlayBtn->setEnabled(true);
        return;
    }
    if (!FNewGame) {
        StartNewGame(3);
        return;
    }
    FNewGame->GameType = 0;
    switch (FNewGame->exec()) {
    case TNewGameForm::mrOK: StartNewGame(FNewGame->GameType); break;
    case TNewGameForm::mrYes:
        StartNewGame(3);
        OpenGameFile();
        break;
    default: close(); break; // no choice: the program ends
    }
}

void TSimForm::SetRunner(TSCRunnerForm *Runner) {
    FRunner = Runner;
}

void TSimForm::AttachRunner() {
    if (!FRunner) return;
    FRunner->SetGameCPU(&MOS6502());
    FRunner->SetOnUpdate([this](QObject *) { FMachine.GameAPICall(0x10); });
    FRunner->SetOnGameAPI([this](uint8_t code) { FMachine.GameAPICall(code); });
    FRunner->SetOnCycle([this](QObject *) { MOS6502Cycle(); });
}

void TSimForm::RunScenario(const QString &FileName, bool Program) {
    if (!FRunner) return;
    AttachRunner();
    SetStatus(QStringLiteral("Scenario running..."));
    if (Program)
        FRunner->StartProgram(FileName);
    else
        FRunner->StartCard(FileName);
}

bool TSimForm::ScenarioActive() const {
    return FRunner && FRunner->Active();
}

void TSimForm::ScenarioConsoleLine(const QString &Line) {
    if (FRunner) FRunner->ConsoleWriteLn(Line);
}

void TSimForm::ScenarioWait() {
    if (FRunner) FRunner->MOS6502().SetRunning(false);
}

void TSimForm::closeEvent(QCloseEvent *event) {
    CPUTimer.stop();
    MOS6502().SetRunning(false);
    if (FRunner && FRunner->MOS6502().Running()) FRunner->MOS6502().SetRunning(false);
    FMachine.SetRunningFlag(false);
    event->accept();
}

// IMachineHost ---------------------------------------------------------------

void TSimForm::ConsoleWrite(const QString &S) {
    Konsole->Write(S);
}
void TSimForm::ConsoleWriteLn(const QString &S) {
    Konsole->WriteLn(S);
}
void TSimForm::ConsoleClear() {
    Konsole->ClearScreen();
}
QString TSimForm::ConsoleText() const {
    return Konsole->Text();
}
void TSimForm::SetConsoleText(const QString &Text) {
    Konsole->SetText(Text);
}
TKonsoleMode TSimForm::ConsoleMode() const {
    return Konsole->GetKonsoleMode();
}
void TSimForm::SetConsoleMode(TKonsoleMode Mode) {
    Konsole->SetKonsoleMode(Mode);
}
bool TSimForm::EnforceCaps() const {
    return Konsole->GetEnforceCaps();
}
void TSimForm::SetEnforceCaps(bool On) {
    Konsole->SetEnforceCaps(On);
}
void TSimForm::SetStatus(const QString &Text) {
    StatusPanels[0]->setText(Text);
}
void TSimForm::SetCardName(const QString &Name) {
    StatusPanels[1]->setText(Name);
}

void TSimForm::RefreshViewer() {
    HexEditor->SetData(MOS6502().Memory(), TM6502::MemorySize);
}
void TSimForm::ShowAddress(uint16_t Address) {
    HexEditor->ShowAddress(Address);
}
uint16_t TSimForm::ViewAddress() const {
    return uint16_t(HexEditor->ViewAddress());
}

void TSimForm::SetTimerInterval(int Ms) {
    CPUTimer.setInterval(Ms);
    for (QAction *a : SpeedGroup->actions())
        if (a->data().toInt() == Ms) {
            a->setChecked(true);
            return;
        }
    if (QAction *checked = SpeedGroup->checkedAction()) {
        SpeedGroup->setExclusive(false);
        checked->setChecked(false);
        SpeedGroup->setExclusive(true);
    }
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
    CFFA1DevMenu->setChecked(FMachine.CFFA1Installed());
    CFFA1DevMenu->setEnabled(!FMachine.CFFA1Installed());
    if (FMachine.SegDisplayEnabled()) {
        SegDevMenu->setChecked(true);
        SegDevMenu->setEnabled(false);
    }
    BasicMenu->setEnabled(FMachine.BasicLoaded());
}

void TSimForm::ReportError(const QString &Message) {
    ShowErrorBox(Message);
}

// Code editor ------------------------------------------------------------------

void TSimForm::SetEditor(TEditorForm *Editor) {
    FEditor = Editor;
}

TEditorForm *TSimForm::Editor() const {
    return FEditor;
}

void TSimForm::EditorMenuClick() {
    if (!FEditor) return;
    FEditor->OnTest = [this](const QString &BinPath) { EditorRunProgram(BinPath); };
    FEditor->show();
    FEditor->raise();
    FEditor->activateWindow();
}

// Runs a program the editor has just built: game code from the bootable block
// of the main card (or of its own card), loaded at $2000.
void TSimForm::EditorRunProgram(const QString &FileName) {
    if (FEditor && FEditor->Mode() == cmScenario) {
        if (!FRunner) {
            ShowErrorBox(QStringLiteral("The scenario runner is not available."));
            return;
        }
        FEditor->hide();
        StopTimer();
        PlayBtn->setEnabled(false);
        StopBtn->setEnabled(false);
        MOS6502().SetRunning(false);
        RunScenario(FileName, true);
        return;
    }
    if (FEditor) FEditor->hide();
    CPUTimer.start();
    try {
        if (FEditor && FEditor->OwnCardMenu->isChecked()) {
            const QString card = QStringLiteral("Cards/") + QFileInfo(FileName).completeBaseName() +
                                 QStringLiteral(".kmc");
            FMachine.SwitchCard(card, card);
        }
        FMachine.WriteProgramToCard(FileName, ProgramLoad);
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
        return;
    }
    MOS6502().SetVectorIRQ(Halt);
    FMachine.BootFromCard();
    RefreshViewer();
    PlayBtnClick();
}
