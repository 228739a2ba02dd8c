/*
 * A session that owns the game machine, a scenario runner driven by the machine's clock, and the
 * debugger. It serves as the machine's host: each IMachineHost call goes to the attached view when
 * there is one, else to its own console or stored fields. Games start through StartNewGame, files
 * through OpenFile and Load, built programs through RunBuiltProgram and TestProgram.
 * ApplyCommandLine either starts a card or a state at once, or leaves an open or run option for
 * StartPending. Starting a non-scenario game or opening a non-scenario file stops the runner
 * through EndScenario.
 */
#include "GameSession.h"

#include "AtomicFile.h"
#include "CommandLine.h"
#include "FileKind.h"
#include "HexText.h"
#include "Resources.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace MemoryMap;

TGameSession::TGameSession(TM6502 &Binding, QObject *parent)
    : QObject(parent), FMachine(Binding, *this), FRunner(FMachine.Clock()), FDebug(FMachine) {
    FOwnConsole.SetMode(kmRaw);
    FOwnConsole.OnCharacter = [this](char &Key) { FMachine.KonsoleCharacter(Key); };
    FOwnConsole.OnCommand = [this](const QString &Command, const QString &Params) {
        FMachine.KonsoleCommand(Command, Params);
    };
    // The runner's game-side calls target the machine's CPU; a bulk memory change from the
    // scenario becomes a gcUpdateViewer call.
    FRunner.GameCPU = &FMachine.MOS6502();
    FRunner.OnUpdate = [this](QObject *) { FMachine.GameAPICall(gcUpdateViewer); };
    FRunner.OnGameAPI = [this](uint8_t Code) { FMachine.GameAPICall(Code); };
    connect(&FRunner, &TScenarioRunner::ActiveChanged, this, &TGameSession::ScenarioActiveChanged);
    // Debug information that is damaged or another program's is not used.
    connect(&FDebug.Source(), &TSourceDebug::Notice, this,
            [this](const QString &Text) { Notice(Text); });
    FMachine.InitMachine();
    // The BASIC image is set only when the BASIC resource exists.
    if (HasResource(QStringLiteral("BASIC")))
        FMachine.SetBasicImage(Resource(QStringLiteral("BASIC")));
}

TGameSession::~TGameSession() {
    // The scenario is stopped before the game CPU is halted.
    FRunner.Stop();
    MOS6502().SetRunning(false);
}

void TGameSession::SetView(IMachineHost *View) {
    FView = View;
}

QString TGameSession::OwnCardOf(const QString &ProgramFile) {
    return QStringLiteral("Cards/") + QFileInfo(ProgramFile).completeBaseName() +
           QStringLiteral(".kmc");
}

// Games ------------------------------------------------------------------------

void TGameSession::StartNewGame(TGameType GameType, const QString &Scenario) {
    // The clock stops first, so nothing runs while the machine is reset. A scenario game keeps the
    // runner, because StartScenarioGame replaces what it runs.
    Clock().SetRunning(false);
    if (GameType != gtScenario) EndScenario();
    // Memory is cleared and the machine initialised again only when the console shows text.
    if (!Console().Text().isEmpty()) {
        MOS6502().ClearMemory();
        FMachine.InitMachine();
    }
    FMachine.DisableSegDisplay();
    *MOS6502().Registers() = TCPURegisters{}; // a new machine: nothing of the last game
    MOS6502().Reset();
    // The controls are reset to none first; each game type then emits its own.
    emit ControlsChanged(gtNone);
    SetStatus(QStringLiteral("Ready."));
    switch (GameType) {
    case gtScenario: StartScenarioGame(Scenario); break;
    case gtSandbox: StartSandboxGame(); break;
    case gtAdvanced:
        Clock().SetSpeed(StartSpeed);
        emit ControlsChanged(gtAdvanced);
        break;
    default: break;
    }
    emit GameStarted();
}

void TGameSession::StartScenarioGame(const QString &Scenario) {
    // An empty scenario name returns before ControlsChanged(gtScenario), so the controls stay at
    // none.
    if (Scenario.isEmpty()) return;
    MOS6502().SetRunning(false);
    RunScenario(Scenario);
    emit ControlsChanged(gtScenario);
}

// The sandbox is BASIC waiting at its prompt: it runs at once.
void TGameSession::StartSandboxGame() {
    const QString path = QDir::currentPath() + QStringLiteral("/States/sandbox.sav");
    // The sandbox state is written from the SANDBOX resource only the first time; an empty error
    // string means the write succeeded.
    if (!QFileInfo::exists(path)) {
        const QString error = WriteFileAtomically(path, Resource(QStringLiteral("SANDBOX")));
        if (!error.isEmpty())
            throw ELoadError(QStringLiteral("Cannot write \"%1\": %2").arg(path, error));
    }
    FMachine.LoadState(path);
    emit ControlsChanged(gtSandbox);
    Play();
}

void TGameSession::RunScenario(const QString &FileName, bool Program) {
    SetStatus(QStringLiteral("Scenario running..."));
    // Both start calls may throw (EInvalidMemcard and others). Only RunBuiltProgram catches here;
    // other callers pass the exception on.
    if (Program)
        FRunner.StartProgram(FileName);
    else
        FRunner.StartCard(FileName);
}

void TGameSession::EndScenario() {
    FRunner.Stop();
}

// Files ------------------------------------------------------------------------

bool TGameSession::OpenFile(const QString &FileName) {
    // A missing file is reported, and nothing is stopped or loaded.
    if (!QFileInfo(FileName).isFile()) {
        ReportError(QStringLiteral("Cannot open \"%1\": there is no such file.").arg(FileName));
        return false;
    }
    MOS6502().SetRunning(false);
    const QString name = QFileInfo(FileName).fileName();
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    const TLoaded loaded = Load(FileName, FileKindOf(FileName));
    // A scenario card keeps the scenario controls. Any other file ends the running scenario, after
    // it has loaded.
    if (loaded == ldScenario) {
        emit ControlsChanged(gtScenario);
    } else {
        EndScenario();
        emit ControlsChanged(gtAdvanced);
    }
    switch (loaded) {
    case ldState: SetStatus(QStringLiteral("State loaded.")); break;
    case ldProgram:
    case ldCard: ProgramLoaded(quoted); break;
    case ldEmptyCard: SetStatus(QStringLiteral("%1 holds no program to start.").arg(name)); break;
    case ldScenario: break;
    }
    emit GameStarted();
    emit FileUsed(FileName);
    return true;
}

TGameSession::TLoaded TGameSession::Load(const QString &FileName, TFileKind Kind,
                                         uint16_t LoadAddress) {
    switch (Kind) {
    case fkSaveState: FMachine.LoadState(FileName); return ldState;
    case fkScenarioCard: RunScenario(FileName); return ldScenario;
    case fkProgram:
    case fkBinary: FMachine.LoadProgramFile(FileName, LoadAddress); return ldProgram;
    default:
        // Every other kind is treated as a memory card: the machine switches to it and boots.
        // ldEmptyCard means the card had nothing to boot.
        FMachine.SwitchCard(FileName, QFileInfo(FileName).fileName());
        return FMachine.BootFromCard() ? ldCard : ldEmptyCard;
    }
}

void TGameSession::SaveGame(const QString &FileName) {
    FMachine.SaveState(FileName);
    SetStatus(QStringLiteral("State saved."));
    emit FileUsed(FileName);
}

void TGameSession::LoadBasic() {
    FMachine.LoadBasic();
    ProgramLoaded(QStringLiteral("BASIC"));
}

void TGameSession::LoadKernel() {
    // The card is switched only when KERNEL.kmc is not already in place; the IRQ vector is set to
    // Halt before booting.
    if (FMachine.Memcard().Filename() != QLatin1String("KERNEL.kmc"))
        FMachine.SwitchCard(QStringLiteral("KERNEL.kmc"), QStringLiteral("KERNEL.kmc"));
    MOS6502().SetVectorIRQ(Halt);
    if (FMachine.BootFromCard())
        ProgramLoaded(QStringLiteral("The kernel"));
    else
        SetStatus(QStringLiteral("KERNEL.kmc holds no program to start."));
    RefreshViewer();
}

void TGameSession::ProgramLoaded(const QString &What) {
    const uint16_t start = MOS6502().RegPC();
    // Example: PC 2048 after loading BASIC gives "BASIC loaded at $0800: press Play.", and the
    // viewer jumps there.
    SetStatus(QStringLiteral("%1 loaded at $%2: press Play.").arg(What, Hex(start, 4)));
    ShowAddress(start);
    RefreshViewer();
}

bool TGameSession::RunBuiltProgram(const QString &FileName, bool ScenarioProgram) {
    // Scenario programs go to the runner. A failure to start is reported, and the method returns
    // false.
    if (ScenarioProgram) {
        MOS6502().SetRunning(false);
        try {
            RunScenario(FileName, true);
        } catch (const std::exception &e) {
            ReportError(QString::fromLocal8Bit(e.what()));
            return false;
        }
        return true;
    }
    // With FOwnCard set, each program gets its own card: OwnCardOf("src/hello.asm") is
    // "Cards/hello.kmc".
    return TestProgram(FileName, FOwnCard ? OwnCardOf(FileName) : QString());
}

bool TGameSession::TestProgram(const QString &FileName, const QString &Card) {
    // Switching the card and writing the program share one try. On failure nothing boots and the
    // debugger's source is left unchanged.
    try {
        if (!Card.isEmpty()) FMachine.SwitchCard(Card, Card);
        FMachine.WriteProgramToCard(FileName, ProgramLoad);
    } catch (const std::exception &e) {
        ReportError(QString::fromLocal8Bit(e.what()));
        return false;
    }
    MOS6502().SetVectorIRQ(Halt);
    FMachine.BootFromCard();
    FDebug.Source().LoadFor(FileName);
    emit ProgramStarting(FileName);
    RefreshViewer();
    Play();
    return true;
}

void TGameSession::SetLineBreakpoints(const QString &SourcePath, const QList<int> &Lines) {
    if (!SourcePath.isEmpty()) FDebug.Source().SetLineBreakpoints(SourcePath, Lines);
}

// Run control ------------------------------------------------------------------

void TGameSession::Play() {
    // Restarting happens only when the program has ended and no scenario is active. PC is read
    // after the restart, so the status shows the new start.
    const bool restart = FMachine.ProgramEnded() && !FRunner.Active();
    if (restart) FMachine.RestartProgram();
    const uint16_t start = MOS6502().RegPC();
    Clock().SetRunning(true);
    if (restart) SetStatus(QStringLiteral("Program started again at $%1.").arg(Hex(start, 4)));
}

void TGameSession::Stop() {
    Clock().SetRunning(false);
    SetStatus(QStringLiteral("CPU Stopped."));
}

// The command line -------------------------------------------------------------

bool TGameSession::ApplyCommandLine(const QStringList &Arguments, QString *Error) {
    QCommandLineParser parser;
    AddProgramOptions(parser);
    // The application path is put in front, since QCommandLineParser takes the first argument as
    // the program. A parse error is recorded, but the options that did parse are still applied.
    if (!parser.parse(QStringList{QCoreApplication::applicationFilePath()} + Arguments) && Error)
        *Error = parser.errorText();
    FStartPending = false;
    if (parser.isSet(QStringLiteral("card"))) {
        const QString card = parser.value(QStringLiteral("card"));
        StartNewGame(gtAdvanced);
        TLazMemcard &memcard = FMachine.Memcard();
        // The memcard is deactivated while its file name changes, then activated again before
        // booting.
        memcard.SetActive(false);
        memcard.SetFilename(card);
        memcard.SetActive(true);
        SetCardName(card);
        FMachine.BootFromCard();
        RefreshViewer();
        Play();
        return true;
    }
    if (parser.isSet(QStringLiteral("state"))) {
        StartNewGame(gtAdvanced);
        FMachine.LoadState(parser.value(QStringLiteral("state")));
        SetStatus(QStringLiteral("State loaded."));
        emit GameStarted();
        return true;
    }
    // Nothing started: StartPending later opens the first positional argument, or failing that
    // runs the "run" scenario.
    FStartPending = true;
    FRunOption = parser.value(QStringLiteral("run"));
    FOpenOption = parser.positionalArguments().value(0);
    return false;
}

bool TGameSession::StartPending() {
    FStartPending = false;
    if (!FOpenOption.isEmpty()) {
        StartNewGame(gtAdvanced);
        OpenFile(FOpenOption);
        return true;
    }
    if (!FRunOption.isEmpty()) {
        StartNewGame(gtAdvanced);
        RunScenario(FRunOption);
        return true;
    }
    return false;
}

// IMachineHost -----------------------------------------------------------------

TKonsoleModel &TGameSession::Console() {
    // Without a view, the session's own raw console serves the machine.
    return FView ? FView->Console() : FOwnConsole;
}
void TGameSession::SetStatus(const QString &Text) {
    if (FView) FView->SetStatus(Text);
}
void TGameSession::Notice(const QString &Text) {
    if (FView) FView->Notice(Text);
}
void TGameSession::SetCardName(const QString &Name) {
    if (FView) FView->SetCardName(Name);
}
void TGameSession::RefreshViewer() {
    if (FView) FView->RefreshViewer();
}
void TGameSession::ShowAddress(uint16_t Address) {
    // The stored address is rounded down to a 16-byte row (0x1234 gives 0x1230); the view gets the
    // exact address.
    FViewAddress = uint16_t(Address & 0xFFF0);
    if (FView) FView->ShowAddress(Address);
}
uint16_t TGameSession::ViewAddress() const {
    return FView ? FView->ViewAddress() : FViewAddress;
}
bool TGameSession::UpdateCycle() const {
    return FView ? FView->UpdateCycle() : FUpdateCycle;
}
void TGameSession::SetUpdateCycle(bool On) {
    FUpdateCycle = On;
    if (FView) FView->SetUpdateCycle(On);
}
bool TGameSession::UpdateReg() const {
    return FView ? FView->UpdateReg() : FUpdateReg;
}
void TGameSession::SetUpdateReg(bool On) {
    FUpdateReg = On;
    if (FView) FView->SetUpdateReg(On);
}
void TGameSession::ShowSegmentDisplay() {
    if (FView) FView->ShowSegmentDisplay();
}
void TGameSession::SetSegmentDigit(int Digit, uint8_t Value) {
    if (FView) FView->SetSegmentDigit(Digit, Value);
}
void TGameSession::DevicesChanged() {
    if (FView) FView->DevicesChanged();
}
bool TGameSession::ScenarioActive() const {
    return FRunner.Active();
}
void TGameSession::ScenarioConsoleLine(const QString &Line) {
    FRunner.Host().ConsoleWriteLn(Line);
}
void TGameSession::ScenarioWait() {
    // Only the scenario core stops; the game core is untouched.
    FRunner.MOS6502().SetRunning(false);
}
void TGameSession::ReportError(const QString &Message) {
    if (FView) FView->ReportError(Message);
}
void TGameSession::KeyWanted() {
    // Without a view, the session's own console is asked for the key.
    if (FView)
        FView->KeyWanted();
    else
        FOwnConsole.FeedKey();
}
