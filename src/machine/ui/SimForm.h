// The main window: the game machine with its console, memory viewer, menus,
// tool bar, status bar and run control.
#pragma once

#include "GameSession.h"
#include "MachineHost.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class TKonsole;
class THexView;
class TMonitorForm;
class TSegDisplayDevice;
class TNewGameForm;

class TSimForm : public QMainWindow, public IMachineHost {
    Q_OBJECT

public:
    // A view over Session, which must outlive the window. Arguments: the
    // program's command line (without the program name).
    explicit TSimForm(TGameSession &Session, const QStringList &Arguments = {},
                      QWidget *parent = nullptr);
    // Over a session of its own.
    explicit TSimForm(const QStringList &Arguments = {}, QWidget *parent = nullptr);
    ~TSimForm() override;

    TGameSession &Session() { return FSession; }
    TGameMachine &Machine() { return FSession.Machine(); }
    TMachineClock &Clock() { return FSession.Clock(); }
    T6502 &MOS6502() { return FSession.MOS6502(); }
    TLazMemcard &Memcard() { return Machine().Memcard(); }
    void SetMonitor(TMonitorForm *Monitor);
    void SetPreferences(QDialog *Prefs) { FPrefs = Prefs; }
    // A window that closes with this one even while hidden (it may ask
    // about unsaved work).
    void CloseWith(QWidget *Window) { FClosedWith << Window; }

    // Code editor: the menu item and the button ask for it.
    void EditorMenuClick() { emit EditorWanted(); }
    // After a built program started: the keyboard goes to the game console.
    void FocusGame();

signals:
    void EditorWanted();

public:
    // Controls, named as in the design.
    TKonsole *Konsole;
    THexView *HexEditor;
    QSplitter *Splitter;
    QToolBar *ToolBar;
    QLabel *StatusPanels[3];
    QLabel *SpeedPanel;     // the speed in force
    QLabel *WorkspacePanel; // the folder the program works in
    QAction *NewBtn, *OpenBtn, *SaveBtn, *PlayBtn, *StopBtn, *EditorBtn;
    QMenu *FileMenu, *RecentMenu, *GameMenu, *SpeedMenu, *MemoryMenu, *LoadBinMenu, *MemOptMenu,
        *BasicMenu, *DevicesMenu, *HelpMenu;
    QAction *NewMenu, *OpenMenu, *SaveMenu, *EditorMenu, *PrefsMenu, *ExitMenu;
    QAction *ClearRecentMenu;
    QAction *VerySlowMenu, *SlowMenu, *NormalMenu, *FastMenu, *UltraMenu, *RealtimeMenu;
    QAction *ResetMenu, *BrkMenu, *NMIMenu;
    QAction *DebuggerMenu, *DebuggerBtn; // the application opens its Debugger window
    QAction *MonitorMenu;                // shows the CPU monitor
    QAction *LoadBasMenu, *LoadKrnlMenu, *UpdateCycleMenu, *UpdateRegMenu;
    QAction *BasBufMenu, *MemStartMenu, *VarsStartMenu, *AryStartMenu, *StrStartMenu;
    QAction *ZPMenu, *StackMenu, *CStackMenu, *ProgMenu, *ProgDataMenu, *HeapMenu, *ScDataMenu,
        *IOMenu;
    QAction *CFFA1DevMenu, *SegDevMenu;
    QAction *Help6502Menu, *HelpBASICMenu, *AboutMenu;
    QActionGroup *SpeedGroup;
    TSegDisplayDevice *SegDisplay() const { return FSegDisplay; }

    // Run control: the machine clock runs the cores; the window follows it.
    void SetSpeed(TSpeed Speed);
    void RealtimeMenuClick();
    void PlayBtnClick();
    void StopBtnClick();
    void MOS6502Cycle();
    // The register line, and the CPU monitor while the machine stands.
    void ShowRegisters();
    QString RegisterLine() const;

    void AboutMenuClick();
    void LoadBasMenuClick();
    void LoadKrnlMenuClick();

    // Games and files.
    // A new game; a scenario game runs Scenario (or asks for one).
    void StartNewGame(TGameType GameType, const QString &Scenario = {});
    void AllowEditor();
    // The New Game dialog; true when a game started or a file was opened.
    bool AskNewGame(bool FirstStart);
    // Asks whether to quit at the first start; tests replace it.
    std::function<bool()> AskQuit;
    void NewBtnClick();
    void OpenGameFile();
    // Opens a file by its kind, as the Open dialog does, and lists it among
    // the recent files. False when it does not exist or is not opened.
    bool OpenFile(const QString &FileName);
    // A file of the Open Recent menu; a missing one leaves the list.
    void OpenRecentFile(const QString &FileName);
    void UpdateRecentMenu();
    void SetNewGameForm(TNewGameForm *Form) { FNewGame = Form; }
    // Asks for a scenario card to play; empty: cancelled, or none to ask.
    std::function<QString()> ChooseScenario;
    // Asks for a file to open; tests replace it. Empty: cancelled.
    std::function<QString()> AskOpenFile;
    void EnableControls(bool E);
    // The controls of a kind of game, however it started (a new game, an
    // opened file).
    void SetGameControls(TGameType GameType);
    void SaveBtnClick();

    // IMachineHost.
    TKonsoleModel &Console() override;
    void SetStatus(const QString &Text) override;
    // Shown over the status bar's panels for a while.
    void Notice(const QString &Text) override;
    void SetCardName(const QString &Name) override;
    void RefreshViewer() override;
    void ShowAddress(uint16_t Address) override;
    uint16_t ViewAddress() const override;
    bool UpdateCycle() const override;
    void SetUpdateCycle(bool On) override;
    bool UpdateReg() const override;
    void SetUpdateReg(bool On) override;
    void ShowSegmentDisplay() override;
    void SetSegmentDigit(int Digit, uint8_t Value) override;
    void DevicesChanged() override;
    bool ScenarioActive() const override;
    void ScenarioConsoleLine(const QString &) override {}
    void ScenarioWait() override {}
    void ReportError(const QString &Message) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    QAction *ViewItem(QMenu *Menu, const QString &Caption, std::function<uint16_t()> Address);
    void FormShow();
    void FormActivate();
    void ControlsChanged(TGameType GameType);
    void GameStarted();
    void FileUsed(const QString &FileName);
    void ShowSpeed(TSpeed Speed);
    void UpdateRunControls();
    void SetPlayAllowed(bool On);
    void ShowPlayTip();
    void ScenarioActiveChanged(bool Active);
    void ShowCardName();
    std::unique_ptr<TGameSession> FOwnSession;
    TGameSession &FSession;
    QPointer<TMonitorForm> FMonitor;
    QPointer<QDialog> FPrefs;
    TNewGameForm *FNewGame = nullptr;
    QList<QPointer<QWidget>> FClosedWith;
    TSegDisplayDevice *FSegDisplay = nullptr;
    QStringList FArguments;
    bool FShown = false;
    bool FPlayAllowed = false; // a game is set up: Play may start it
    bool FGameStarted = false; // the speed is shown once a game runs at one
    QString FCardName;
};
