// The application's windows, one instance each, created once at start-up in a
// fixed order and owned here.
#pragma once

#include <QStringList>

#include <memory>

class TGameSession;
class TSimForm;
class TEditorForm;
class TNewGameForm;
class TCompileForm;
class TMonitorForm;
class TPrefsForm;
class TSCRunnerForm;
class TScenarioChooser;
class TMCExplorer;
class THelpBrowserForm;
class TDebuggerForm;

class TWindowPlacement;
class TSessionMemory;

struct TWindows {
    std::unique_ptr<TWindowPlacement> Placement;
    std::unique_ptr<TGameSession> GameSession; // the game every window shows
    std::unique_ptr<TSimForm> SimForm;
    std::unique_ptr<TNewGameForm> NewGameForm;
    std::unique_ptr<TEditorForm> EditorForm;
    std::unique_ptr<TCompileForm> CompileForm;
    std::unique_ptr<TMonitorForm> MonitorForm;
    std::unique_ptr<TSCRunnerForm> SCRunnerForm;
    std::unique_ptr<TMCExplorer> MCExplorer;
    std::unique_ptr<TScenarioChooser> ScenarioChooser;
    std::unique_ptr<TPrefsForm> PrefsForm;
    std::unique_ptr<THelpBrowserForm> HelpBrowserForm;
    std::unique_ptr<TDebuggerForm> DebuggerForm; // over the game core and the scenario core
    std::unique_ptr<TSessionMemory> Session;     // the speed and the editor's file

    explicit TWindows(const QStringList &Arguments);
    ~TWindows();
};

// The code editor over the session: locked while a new game is set up, its
// "own card" choice the session's, and Test running what it built.
void LinkEditor(TEditorForm &Editor, TGameSession &Session, TSimForm &Sim);
