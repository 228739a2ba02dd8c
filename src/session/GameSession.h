// One game session without windows: the game machine and its clock, the
// scenario runner wired to the game core, and every way a game starts
// (a new game, an opened file, a save state, a program the editor built,
// the command line), the debug session over both cores and the runner of the
// editor's builds. Windows show it and send it requests; vantrel-run drives
// the same session on a terminal.
#pragma once

#include "BuildRunner.h"
#include "DebugSession.h"
#include "FileKind.h"
#include "GameMachine.h"
#include "MachineHost.h"
#include "ScenarioRunner.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TGameSession : public QObject, private IMachineHost {
    Q_OBJECT

public:
    // The game core and the scenario core take their slots of Binding.
    explicit TGameSession(TM6502 &Binding, QObject *parent = nullptr);
    ~TGameSession() override;

    TGameMachine &Machine() { return FMachine; }
    TMachineClock &Clock() { return FMachine.Clock(); }
    T6502 &MOS6502() { return FMachine.MOS6502(); }
    TScenarioRunner &Runner() { return FRunner; }
    TDebugSession &Debug() { return FDebug; }
    TBuildRunner &Builder() { return FBuilder; }

    // The breakpoints by line of a source (the editor's margin); a program
    // built with debug information stops at those of its sources.
    void SetLineBreakpoints(const QString &SourcePath, const QList<int> &Lines);

    // The screen the machine talks to (status, viewer, console, devices);
    // the session answers the scenario questions itself. Without a view the
    // console is a model of the session's own and notices go nowhere.
    void SetView(IMachineHost *View);
    IMachineHost *View() const { return FView; }
    // The game console: the view's, or the session's own.
    TKonsoleModel &GameConsole() { return Console(); }

    // The speed an advanced game starts at.
    TSpeed StartSpeed = spRealtime;
    // Programs the editor builds run from a card of their own
    // ("Cards/NAME.kmc") instead of the main card.
    bool OwnCard() const { return FOwnCard; }
    void SetOwnCard(bool On) { FOwnCard = On; }
    // The card a built program goes to with OwnCard.
    static QString OwnCardOf(const QString &ProgramFile);

    // Games. A new game sets the machine up anew; a scenario game runs the
    // scenario card Scenario (none: the game waits locked, no scenario).
    void StartNewGame(TGameType GameType, const QString &Scenario = {});
    // BASIC waiting at its prompt, running at once.
    void StartSandboxGame();
    // Runs a scenario card (or, with Program, a scenario program file).
    void RunScenario(const QString &FileName, bool Program = false);
    // Another game takes the machine: a scenario still running ends.
    void EndScenario();
    bool ScenarioRunning() const { return FRunner.Active(); }

    // Opens a file by its kind, as the Open dialog does. False (and an
    // error told to the view) when it does not exist.
    bool OpenFile(const QString &FileName);
    // What Load did with a file.
    enum TLoaded { ldState, ldScenario, ldProgram, ldCard, ldEmptyCard };
    // Loads a file as Kind says: a save state, a scenario card into the
    // runner, a program (a raw binary at LoadAddress), or a card booted
    // from its bootable block.
    TLoaded Load(const QString &FileName, TFileKind Kind,
                 uint16_t LoadAddress = MemoryMap::ProgramLoad);
    void SaveGame(const QString &FileName);
    void LoadBasic();
    void LoadKernel();

    // A program the editor has built: a scenario program runs in the
    // scenario runner; game code goes to the bootable block of the main
    // card (or of its own card), loaded at $2000, and starts. False when it
    // could not be written or started (the view was told why).
    bool RunBuiltProgram(const QString &FileName, bool ScenarioProgram = false);
    // Game code onto Card (empty: the main card), booted at $2000 with BRK
    // ending it, and started; false when it could not be written.
    bool TestProgram(const QString &FileName, const QString &Card = {});

    // Play: a program that ended starts again from its beginning.
    void Play();
    void Stop();

    // The command line (without the program name). A card or a save state
    // starts at once (true); otherwise the FILE to open and the scenario to
    // run wait for StartPending, at the window's first activation.
    bool ApplyCommandLine(const QStringList &Arguments, QString *Error = nullptr);
    bool StartIsPending() const { return FStartPending; }
    // Opens the pending FILE or runs the pending scenario; false when the
    // command line named neither (the window asks how to start).
    bool StartPending();

signals:
    // The controls of a kind of game, however it started; gtNone: a new game
    // set up, nothing to use yet.
    void ControlsChanged(TGameType GameType);
    // A game started or a file was opened: the view shows the machine anew.
    void GameStarted();
    // A file opened or saved (for the recent files).
    void FileUsed(const QString &FileName);
    // A game program the editor built is about to run, its debug information
    // (found beside it) in the debug session.
    void ProgramStarting(const QString &FileName);
    // A scenario started or ended.
    void ScenarioActiveChanged(bool Active);

private:
    void StartScenarioGame(const QString &Scenario);
    // Says what was loaded and where it starts, and shows it.
    void ProgramLoaded(const QString &What);

    // IMachineHost: the view's, or the session's own quiet screen.
    TKonsoleModel &Console() override;
    void SetStatus(const QString &Text) override;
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
    void ScenarioConsoleLine(const QString &Line) override;
    void ScenarioWait() override;
    void ReportError(const QString &Message) override;
    void KeyWanted() override;

    IMachineHost *FView = nullptr;
    TKonsoleModel FOwnConsole;
    uint16_t FViewAddress = 0;
    bool FUpdateCycle = true;
    bool FUpdateReg = true;
    TGameMachine FMachine;
    TScenarioRunner FRunner; // after the machine: it goes first
    TDebugSession FDebug;
    TBuildRunner FBuilder;
    bool FOwnCard = false;
    bool FStartPending = false;
    QString FRunOption;  // the scenario card of the command line
    QString FOpenOption; // the file of the command line
};
