#include "Windows.h"

#include <QAction>
#include <QDir>

#include "CompileForm.h"
#include "DebuggerForm.h"
#include "DebuggerIcons.h"
#include "EditorForm.h"
#include "GameSession.h"
#include "HelpBrowserForm.h"
#include "Icons.h"
#include "Konsole.h"
#include "M6502.h"
#include "MCExplorer.h"
#include "MonitorForm.h"
#include "NewGameForm.h"
#include "PrefsForm.h"
#include "SCRunnerForm.h"
#include "ScenarioChooser.h"
#include "SessionMemory.h"
#include "Settings.h"
#include "SimForm.h"
#include "WindowPlacement.h"
#include "Workspace.h"
#include "WorkspacePreference.h"

// Creation order: the main window first, then the other windows as listed.
// Destruction runs the other way round.
TWindows::TWindows(const QStringList &Arguments) {
    Placement = std::make_unique<TWindowPlacement>(SettingsFilePath());
    GameSession = std::make_unique<TGameSession>(*GetM6502());
    SimForm = std::make_unique<TSimForm>(*GameSession, Arguments);
    NewGameForm = std::make_unique<TNewGameForm>();
    EditorForm = std::make_unique<TEditorForm>(GameSession->Builder());
    CompileForm = std::make_unique<TCompileForm>();
    MonitorForm = std::make_unique<TMonitorForm>();
    SCRunnerForm = std::make_unique<TSCRunnerForm>(GameSession->Runner());
    MCExplorer = std::make_unique<TMCExplorer>();
    ScenarioChooser = std::make_unique<TScenarioChooser>();
    PrefsForm = std::make_unique<TPrefsForm>();
    HelpBrowserForm = std::make_unique<THelpBrowserForm>();
    DebuggerForm = std::make_unique<TDebuggerForm>(GameSession->Debug());
    MonitorForm->SetInspected(&SimForm->MOS6502());
    SimForm->SetMonitor(MonitorForm.get());
    SimForm->SetPreferences(PrefsForm.get());
    EditorForm->SetCompileForm(CompileForm.get());
    LinkEditor(*EditorForm, *GameSession, *SimForm);
    SCRunnerForm->SetGameConsole(SimForm->Konsole);
    SimForm->SetNewGameForm(NewGameForm.get());
    TScenarioChooser *chooser = ScenarioChooser.get();
    SimForm->ChooseScenario = [chooser] { return chooser->Choose(); };
    Session = std::make_unique<TSessionMemory>(*SimForm, *EditorForm, SettingsFilePath());
    TWorkspacePreference::AddTo(*PrefsForm, WorkspaceConfigFile());

    TDebuggerForm *debugger = DebuggerForm.get();
    SimForm->DebuggerBtn->setIcon(DebuggerIcon());
    for (QAction *open : {SimForm->DebuggerMenu, SimForm->DebuggerBtn})
        QObject::connect(open, &QAction::triggered, debugger, [debugger] {
            debugger->show();
            debugger->raise();
            debugger->activateWindow();
        });
    // The editor's margin and the debug session share the line breakpoints;
    // the editor shows where a program built with debug information stopped.
    TEditorForm *sourceEditor = EditorForm.get();
    TSourceDebug &source = GameSession->Debug().Source();
    QObject::connect(&source, &TSourceDebug::LineBreakpointsChanged, sourceEditor,
                     [&source, sourceEditor] {
                         const QString path = sourceEditor->FileName();
                         if (!path.isEmpty())
                             sourceEditor->SetBreakpointLines(source.LineBreakpoints(path),
                                                              source.DisabledLineBreakpoints(path));
                     });
    QObject::connect(&GameSession->Debug().Debugger(), &TDebugger::Stopped, sourceEditor,
                     [&source, sourceEditor] {
                         const TSourceLine line = source.CurrentLine();
                         sourceEditor->ShowStoppedLine(
                             line.IsValid() ? source.Info().SourcePath(line.File) : QString(),
                             line.Line);
                     });
    QObject::connect(&SimForm->Clock(), &TMachineClock::RunningChanged, sourceEditor,
                     [sourceEditor](bool Running) {
                         if (Running) sourceEditor->ShowStoppedLine({}, 0);
                     });

    THelpBrowserForm *help = HelpBrowserForm.get();
    QObject::connect(SimForm->Help6502Menu, &QAction::triggered, help,
                     &THelpBrowserForm::Show6502Help);
    QObject::connect(SimForm->HelpBASICMenu, &QAction::triggered, help,
                     &THelpBrowserForm::ShowBASICHelp);
    QObject::connect(EditorForm->Help6502Menu, &QAction::triggered, help,
                     &THelpBrowserForm::Show6502Help);

    // The editor's "Card Explorer": cards of the editor's mode, imports from its sources.
    TEditorForm *editor = EditorForm.get();
    TMCExplorer *explorer = MCExplorer.get();
    QObject::connect(editor->CardExplorerMenu, &QAction::triggered, explorer, [editor, explorer] {
        const bool game = editor->Mode() == cmGame;
        explorer->setWindowIcon(FileIcon(fiMemCard));
        explorer->SetRootFolder(QDir::current().filePath(game ? "Cards" : "Scenarios"));
        explorer->ImportFolder = QDir::cleanPath(editor->SourceRoot() + QLatin1Char('/') +
                                                 (game ? "Game" : "Scenarios"));
        explorer->show();
    });
}

TWindows::~TWindows() {
    Session.reset();
    DebuggerForm.reset();
    HelpBrowserForm.reset();
    PrefsForm.reset();
    ScenarioChooser.reset();
    MCExplorer.reset();
    SCRunnerForm.reset();
    MonitorForm.reset();
    CompileForm.reset();
    EditorForm.reset();
    NewGameForm.reset();
    SimForm.reset();
    GameSession.reset();
    Placement.reset();
}

void LinkEditor(TEditorForm &Editor, TGameSession &Session, TSimForm &Sim) {
    TEditorForm *editor = &Editor;
    TGameSession *session = &Session;
    TSimForm *sim = &Sim;
    Sim.CloseWith(editor);
    QObject::connect(&Sim, &TSimForm::EditorWanted, editor, [editor, session, sim] {
        editor->OnTest = [editor, session, sim](const QString &BinPath) {
            const bool scenario = editor->Mode() == cmScenario;
            session->SetLineBreakpoints(editor->FileName(), editor->BreakpointLines());
            editor->hide();
            // The program may wait for a key: the keyboard goes to the game console.
            if (session->RunBuiltProgram(BinPath, scenario) && !scenario) sim->FocusGame();
        };
        editor->show();
        editor->raise();
        editor->activateWindow();
    });
    QObject::connect(&Session, &TGameSession::ControlsChanged, editor, [editor](TGameType Type) {
        editor->SetLocked(Type == gtNone);
        editor->GameModeMenu->trigger();
    });
    QObject::connect(&Editor, &TEditorForm::BreakpointsToggled, &Session, [editor, session] {
        session->SetLineBreakpoints(editor->FileName(), editor->BreakpointLines());
    });
    Session.SetOwnCard(Editor.OwnCardMenu->isChecked());
    QObject::connect(Editor.OwnCardMenu, &QAction::toggled, &Session, &TGameSession::SetOwnCard);
}
