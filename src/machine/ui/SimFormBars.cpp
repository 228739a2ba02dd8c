// The main window's menus, tool bar and status bar, and its recent files.
#include "SimForm.h"

#include "ErrorBox.h"
#include "Icons.h"
#include "Konsole.h"
#include "MachineContract.h"
#include "MonitorForm.h"
#include "RecentFiles.h"
#include "Settings.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

using namespace MemoryMap;

namespace {
// Adds a checkable item at the end of the menu, already checked or not, and returns it so the
// caller can keep it and connect it.
QAction *CheckItem(QMenu *menu, const QString &caption, bool checked) {
    QAction *a = menu->addAction(caption);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

} // namespace

// Builds the menu bar from left to right and keeps every action in its member, so it must run
// before anything reads those members. The Open Recent submenu is filled here once, and again by
// UpdateRecentMenu whenever the stored list changes.
void TSimForm::BuildMenus() {
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->setToolTipsVisible(true); // why an item is greyed
    NewMenu = FileMenu->addAction(QStringLiteral("&New Game..."));
    OpenMenu = FileMenu->addAction(QStringLiteral("&Open Saved Game..."));
    RecentMenu = FileMenu->addMenu(QStringLiteral("Open &Recent"));
    // Clear List is a free action owned by the window rather than an item of a menu, because
    // UpdateRecentMenu empties the Open Recent menu and appends this same action again each time.
    // It must exist before the call below, which appends it.
    ClearRecentMenu = new QAction(QStringLiteral("&Clear List"), this);
    connect(ClearRecentMenu, &QAction::triggered, this, [this] {
        // The stored list is emptied first, and the menu is rebuilt from it, so the placeholder
        // appears and Clear List greys out.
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
    // The dialog runs modally, if one was set. Afterwards the console's line limit is read again
    // from the settings, even when the dialog was cancelled or none is set.
    connect(PrefsMenu, &QAction::triggered, this, [this] {
        if (FPrefs) FPrefs->exec();
        Konsole->Model().SetMaxLines(GetConsoleLines());
    });

    GameMenu = menuBar()->addMenu(QStringLiteral("&Game"));
    SpeedMenu = GameMenu->addMenu(QStringLiteral("&Speed"));
    // A QActionGroup is exclusive by default, so checking one speed unchecks the other five.
    SpeedGroup = new QActionGroup(this);
    // Each row pairs a member with its caption and speed. The loop stores the new action through
    // the member's address, so all six speed members are set here.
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
        // The speed is copied out of the local table and captured by value, because the lambda
        // runs after this method has returned.
        const TSpeed speed = s.speed;
        connect(a, &QAction::triggered, this, [this, speed] { SetSpeed(speed); });
    }
    GameMenu->addSeparator();
    ResetMenu = GameMenu->addAction(QStringLiteral("&Reset CPU"));
    BrkMenu = GameMenu->addAction(QStringLiteral("&Brk / IRQ"));
    BrkMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // With an application-wide context, Ctrl+C raises the IRQ from any window of the program, not
    // only while this one has focus.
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
        // FMonitor is a QPointer, so it is null when no monitor was set or when the monitor has
        // been destroyed; then the item does nothing. Values are refreshed before showing so the
        // window opens on the current state.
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
    // The BASIC Memory submenu starts disabled, though its items are still built below.
    BasicMenu->setEnabled(false);
    // Both helpers make address functions for ViewItem. fixed always yields the same address.
    const auto fixed = [](uint16_t Address) { return [Address] { return Address; }; };
    // Where one of BASIC's pointers points now.
    const auto pointer = [this](uint16_t Pointer) {
        // The word is read at the pointer's address when the item is chosen, not when the menu is
        // built, so the viewer follows BASIC's layout as it is at that moment.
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
    // Program Code goes to the address held in the CPU's reset vector, read at click time.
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

// The address function is moved into the click handler. Each click evaluates it, then points the
// viewer there and redraws it, so the address can be a moving one.
QAction *TSimForm::ViewItem(QMenu *Menu, const QString &Caption,
                            std::function<uint16_t()> Address) {
    QAction *a = Menu->addAction(Caption);
    connect(a, &QAction::triggered, this, [this, Address = std::move(Address)] {
        ShowAddress(Address());
        RefreshViewer();
    });
    return a;
}

// Icons are taken by index 0 to 5, in button order. Debugger has text and no icon. New, Open and
// Save reach the same methods as their menu items.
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
    // Stop starts disabled, since nothing runs when the window is built.
    StopBtn->setEnabled(false);
    connect(PlayBtn, &QAction::triggered, this, &TSimForm::PlayBtnClick);
    connect(StopBtn, &QAction::triggered, this, &TSimForm::StopBtnClick);
    connect(SaveBtn, &QAction::triggered, this, &TSimForm::SaveBtnClick);
    connect(NewBtn, &QAction::triggered, this, &TSimForm::NewBtnClick);
    connect(OpenBtn, &QAction::triggered, this, &TSimForm::OpenGameFile);
}

void TSimForm::BuildStatusBar() {
    // The third panel gets stretch factor 1 and takes the spare width. The workspace and speed
    // labels are permanent widgets, kept at the right end of the bar.
    const int widths[3] = {200, 200, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    StatusPanels[1]->setText(QStringLiteral("CFFA1.kmc"));
    WorkspacePanel = new QLabel(this);
    // Only the last folder name of the current directory is shown, with the full native path as
    // the tooltip. Both are read once here, so a later change of directory is not reflected.
    WorkspacePanel->setText(QStringLiteral("Workspace: ") + QDir::current().dirName());
    WorkspacePanel->setToolTip(QDir::toNativeSeparators(QDir::currentPath()));
    statusBar()->addPermanentWidget(WorkspacePanel);
    SpeedPanel = new QLabel(this);
    statusBar()->addPermanentWidget(SpeedPanel);
}

void TSimForm::OpenRecentFile(const QString &FileName) {
    // isFile is false for a directory as well as for a missing path, so either case drops the
    // entry, rebuilds the menu and reports it. A file that exists goes to OpenFile.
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
    // The menu is rebuilt from scratch from the stored list each time. Each item captures its own
    // path for the click handler and keeps it as the item's data.
    RecentMenu->clear();
    const QStringList files = TRecentFiles(SettingsFilePath()).Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        QString caption = QDir::toNativeSeparators(file);
        // Ampersands are doubled so that a path shows them literally instead of making a mnemonic;
        // for example "A&B" becomes "A&&B".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Items 1 to 9 get the mnemonics &1 to &9. At i = 9 the tenth item gets "1&0", so 0 is its
        // key.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        QAction *item = RecentMenu->addAction(number + u' ' + caption);
        item->setData(file);
        connect(item, &QAction::triggered, this, [this, file] { OpenRecentFile(file); });
    }
    // An empty list shows a disabled placeholder, and Clear List is greyed out below.
    if (files.isEmpty())
        RecentMenu->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
    RecentMenu->addSeparator();
    RecentMenu->addAction(ClearRecentMenu);
    ClearRecentMenu->setEnabled(!files.isEmpty());
}
