#include "ScenarioRunner.h"

#include "AtomicFile.h"
#include "ProgramBlock.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <exception>

using namespace ScenarioMap;

namespace {
// Where the scenario's console goes while no window or terminal shows it.
class TQuietScenarioHost : public IScenarioHost {
public:
    void ConsoleWriteLn(const QString &) override {}
    void ConsoleClear() override {}
    void ShowRunner() override {}
    void SetCaption(const QString &) override {}
};
TQuietScenarioHost QuietHost;
} // namespace

TScenarioRunner::TScenarioRunner(TMachineClock &Clock, IScenarioHost &Host, QObject *parent)
    : TScenarioRunner(Clock, parent) {
    SetHost(&Host);
}

void TScenarioRunner::SetHost(IScenarioHost *Host) {
    FHost = Host ? Host : &QuietHost;
}

TScenarioRunner::TScenarioRunner(TMachineClock &Clock, QObject *parent)
    : QObject(parent), FClock(Clock), FClockAlive(&Clock), FHost(&QuietHost),
      FCpu(Clock.Binding(), csScenario) {
    FCpu.SetOnWrite(
        [this](TM6502 *, uint16_t addr, uint8_t data) { return MOS6502Write(addr, data); });
    FCpu.SetOnCall([this](TM6502 *, uint16_t addr, uint8_t) { return MOS6502Call(addr); });
    FMemcard.SetFilename(DefaultCard);
    FMemcard.SetBlocksize(DefaultBlocksize);

    FActive = false;
    FCpu.SetRunning(true);
    FCpu.SetRunning(false); // the run flag in the binding is off
    FClock.SetScenarioCore(&FCpu);
    FHost->ConsoleClear();
    for (uint16_t a : {uint16_t(GameSpeed + 1), VectorNMI, uint16_t(VectorNMI + 1), VectorRST,
                       uint16_t(VectorRST + 1), VectorIRQ, uint16_t(VectorIRQ + 1)})
        FCpu.SetCallback(ckWrite, a);
    for (uint16_t a : {PrintCall, TitleCall, ScenarioCall, GameCall, EndCall})
        FCpu.SetCallback(ckCall, a);
    // A sleeping scenario wakes when the game core starts (Play, Test).
    connect(&FClock, &TMachineClock::RunningChanged, this, [this](bool On) {
        if (On) Wake();
    });
    connect(&FClock, &TMachineClock::CoreStopped, this, [this](const TStopInfo &Stop) {
        if (Stop.Core == csGame) FollowHeldRun();
    });
    connect(&FClock, &TMachineClock::Refresh, this, &TScenarioRunner::FollowHeldRun);
}

TScenarioRunner::~TScenarioRunner() {
    if (FClockAlive && FProbe.Active()) FProbe.Finish(false);
    if (FCpu.Running()) FCpu.SetRunning(false);
    if (FClockAlive) FClock.SetScenarioCore(nullptr);
    // The binding outlives the component: leave no handler pointing here.
    FCpu.SetOnWrite({});
    FCpu.SetOnCall({});
}

// Starting and stopping ------------------------------------------------------

void TScenarioRunner::SetActive(bool On) {
    if (On == FActive) return;
    FActive = On;
    emit ActiveChanged(On);
}

// Quietly: Replace tells whether the scenario ended.
void TScenarioRunner::StopScenario() {
    FSleeping = false;
    FHeld = false;
    if (FProbe.Active()) FProbe.Finish(false);
    if (FActive) {
        FCpu.SetRunning(false);
        FClock.DriveScenario(sdOff);
        FActive = false;
    }
    FMemcard.SetActive(false);
}

void TScenarioRunner::Stop() {
    StopScenario();
    SetActive(false);
}

// A new scenario takes the place of a running one: only when none starts
// (or the start throws) is the old one reported ended.
void TScenarioRunner::Replace(const std::function<void()> &Start) {
    const bool replaced = FActive;
    StopScenario();
    try {
        Start();
    } catch (...) {
        if (replaced && !FActive) emit ActiveChanged(false);
        throw;
    }
    if (replaced && !FActive) emit ActiveChanged(false);
}

void TScenarioRunner::StartCard(const QString &FileName) {
    Replace([&] { LoadCard(FileName); });
}

void TScenarioRunner::StartProgram(const QString &FileName) {
    Replace([&] { LoadProgram(FileName); });
}

void TScenarioRunner::LoadCard(const QString &FileName) {
    FMemcard.SetFilename(FileName);
    FMemcard.SetActive(true);
    const int block = FMemcard.FindBlock(btScenario);
    if (block == 0) return;
    FHost->ConsoleClear();
    FMemcard.SetBlockID(quint8(block));
    const TProgramBlock program = ReadProgramBlock(FMemcard);
    FCpu.Binding()->WriteString(program.Code, program.Load);
    Launch(program.Load);
}

void TScenarioRunner::LoadProgram(const QString &FileName) {
    const QString path = HostPath(FileName);
    const QFileInfo info(path);
    FMemcard.SetFilename(QStringLiteral("Scenarios/") + info.completeBaseName() +
                         QStringLiteral(".smc"));
    FMemcard.SetActive(true);
    int block = FMemcard.FindBlock(btScenario);
    if (block == 0) block = FMemcard.FindFreeBlock();
    if (block == 0) // block 0 is the directory and is never written
        throw EScenarioError(
            QStringLiteral("The card \"%1\" has neither a scenario block nor a free block.")
                .arg(FMemcard.Filename()));
    const TProgramBlock program = ReadProgramFile(path, ProgramStart);
    WriteProgramBlock(FMemcard, block, info.fileName(), btScenario, atVantrel, program);
    FHost->ConsoleClear();
    FCpu.Binding()->WriteString(program.Code, program.Load);
    Launch(program.Load);
}

// The scenario core starts at Start and runs freely; the game core, stopped
// now, runs in real time beside it once the scenario starts it.
void TScenarioRunner::Launch(uint16_t Start) {
    // Shared memory: the game core sees these vectors too.
    FCpu.SetVectorRST(Start);
    FCpu.SetVectorIRQ(EndCall);
    FCpu.Reset();
    FHost->ShowRunner();
    FSpeed = LoopSpeed;
    FKeys.clear();
    FSleeping = false;
    if (GameCPU) GameCPU->SetRunning(false);
    FClock.SetSpeed(spRealtime);
    FClock.DriveScenario(sdLoop);
    SetActive(true);
    FCpu.SetRunning(true);
}

void TScenarioRunner::KonsoleCharacter(char &Key) {
    const char key = Key;
    Key = 0;
    if (FActive) {
        if (key != 0 && FKeys.size() < MaxKeys) FKeys.append(key);
        Wake();
        return;
    }
    if (key == 'r') StartCard(FMemcard.Filename());
}

// Traps ----------------------------------------------------------------------

int32_t TScenarioRunner::MOS6502Write(uint16_t addr, uint8_t data) {
    FCpu.Memory()[addr] = data;
    if (addr == GameSpeed + 1)
        ApplyGameSpeed();
    else if (addr >= VectorNMI && addr <= VectorIRQ + 1)
        FCpu.Memory()[HardwareVectors + (addr - VectorNMI)] = data;
    return data;
}

int32_t TScenarioRunner::MOS6502Call(uint16_t addr) {
    // Every call returns like a subroutine.
    const int32_t result = FCpu.PopReturnAddress();
    // Failures inside a call are the scenario's to see: a console line, and
    // the program goes on after the call.
    try {
        switch (addr) {
        case PrintCall:
            FHost->ConsoleWriteLn(ArgString());
            FHost->ShowRunner();
            break;
        case TitleCall: FHost->SetCaption(ArgString()); break;
        case ScenarioCall: ScenarioAPICall(FCpu.RegA()); break;
        case GameCall:
            if (OnGameAPI) OnGameAPI(FCpu.RegA());
            break;
        case EndCall: EndScenario(); break;
        default: break;
        }
    } catch (const std::exception &e) {
        FHost->ConsoleWriteLn(QString::fromLocal8Bit(e.what()));
    }
    return result;
}

// From now on one shared step per tick of GameSpeed milliseconds; a tick
// every 0 ms never comes, so the scenario stays stopped.
void TScenarioRunner::ApplyGameSpeed() {
    FSpeed = Word(GameSpeed);
    FCpu.SetRunning(false);
    FClock.DriveScenario(sdTimer, FSpeed);
}

void TScenarioRunner::EndScenario() {
    FHost->ConsoleWriteLn(QStringLiteral("Scenario ended."));
    FSleeping = false;
    FCpu.SetRunning(false);
    FClock.DriveScenario(sdOff);
    FCpu.PopByte(); // with the call's two bytes, the three a BRK pushes
    FMemcard.SetActive(false);
    SetActive(false);
}

// Scenario calls -------------------------------------------------------------

void TScenarioRunner::ScenarioAPICall(uint8_t Code) {
    uint8_t *mem = FCpu.Memory();
    switch (Code) {
    case scLoadPRG: LoadFile(ArgString()); break;
    case scLoadBlock: LoadBlock(ArgString(), false); break;
    case scLoadBlockInto: LoadBlock(ArgString(), true); break;
    case scSetByte: mem[Word(MemAddr)] = FCpu.RegX(); break;
    case scGetByte: FCpu.SetRegA(mem[Word(MemAddr)]); break;
    case scCopyMem: CopyMem(); break;
    case scWatchWrite:
        if (GameCPU) GameCPU->SetCallback(ckWrite, Word(MemAddr));
        break;
    case scPrintText: PrintText(ArgString()); break;
    case scGetKey:
        FCpu.SetRegA(FKeys.isEmpty() ? 0 : uint8_t(FKeys.front()));
        if (!FKeys.isEmpty()) FKeys.remove(0, 1);
        break;
    case scSleep: Sleep(); break;
    case scCPUReset:
        if (GameCPU) GameCPU->Reset();
        break;
    case scSetGameRegs: SetGameRegs(); break;
    case scGetGameRegs: GetGameRegs(); break;
    case scRunGame: RunGame(); break;
    case scGameIRQ: GameIRQ(); break;
    case scGameKeys: FProbe.SetKeys(ArgString().toLatin1()); break;
    case scGameOutput: GameOutput(); break;
    case scMarkDone: Progress(true); break;
    case scIsDone: Progress(false); break;
    default:
        FHost->ConsoleWriteLn(QStringLiteral("Invalid API Call: ") + QString::number(Code));
        break;
    }
}

// A file that cannot be loaded is named on the console; the scenario goes on.
void TScenarioRunner::LoadFile(const QString &Name) {
    QFile file(HostPath(Name));
    bool loaded = file.open(QIODevice::ReadOnly);
    if (loaded) {
        try {
            FCpu.Binding()->LoadPRG(file); // nothing is written from a file under 2 bytes
        } catch (const std::exception &) {
            loaded = false;
        }
    }
    if (!loaded) {
        FHost->ConsoleWriteLn(QStringLiteral("Could not load: ") + Name);
        return;
    }
    Update();
}

void TScenarioRunner::LoadBlock(const QString &Title, bool Into) {
    const int index = FMemcard.Active() ? FMemcard.IndexOfTitle(Title) : -1;
    if (index < 0) {
        FHost->ConsoleWriteLn(QStringLiteral("Could not find: ") + Title);
        return;
    }
    FMemcard.SetBlockID(quint8(index + 1));
    const QByteArray &data = FMemcard.Block;
    if (Into) {
        FCpu.Binding()->WriteString(data.left(FMemcard.Header.DataSize), Word(MemAddr));
    } else {
        // A program: its load address, then the rest of the block.
        const uint16_t load = uint16_t(uint8_t(data.at(0)) | uint8_t(data.at(1)) << 8);
        FCpu.Binding()->WriteString(data.mid(2), load);
    }
    Update();
}

// Y bytes from the argument pointer to MemAddr, overlapping or not; neither
// side reaches past $FFFF.
void TScenarioRunner::CopyMem() {
    const int source = Word(ArgPointer);
    const int target = Word(MemAddr);
    const int count =
        std::min({int(FCpu.RegY()), TM6502::MemorySize - source, TM6502::MemorySize - target});
    uint8_t *mem = FCpu.Memory();
    std::memmove(mem + target, mem + source, size_t(count));
    Update();
}

// A text block (type btAnsiString) of the scenario card titled Name, or the
// section "@Name" of one: its lines, up to the next line that begins with
// "@" or the end of the block. A := 1, or 0 when the card has neither.
void TScenarioRunner::PrintText(const QString &Name) {
    const QByteArray header = '@' + Name.toLatin1();
    QList<QByteArray> found;
    bool titled = false, sectioned = false;
    for (int id = 1; FMemcard.Active() && !titled && id <= FMemcard.BlockList().size(); ++id) {
        FMemcard.SetBlockID(quint8(id));
        if (FMemcard.Header.BlockType != btAnsiString) continue;
        QByteArray text = FMemcard.Block.left(FMemcard.Header.DataSize).replace('\r', "");
        if (text.endsWith('\n')) text.chop(1);
        const QList<QByteArray> lines = text.split('\n');
        if (FMemcard.Header.Title.compare(Name, Qt::CaseInsensitive) == 0) {
            found = lines;
            titled = true;
        } else if (!sectioned && lines.contains(header)) {
            sectioned = true;
            for (qsizetype i = lines.indexOf(header) + 1;
                 i < lines.size() && !lines.at(i).startsWith('@'); ++i)
                found << lines.at(i);
        }
    }
    if (!titled && !sectioned) {
        FHost->ConsoleWriteLn(QStringLiteral("Could not find: ") + Name);
        FCpu.SetRegA(0);
        return;
    }
    for (const QByteArray &line : found)
        FHost->ConsoleWriteLn(QString::fromLatin1(line));
    FHost->ShowRunner();
    FCpu.SetRegA(1);
}

// Returns at once when a key waits or the game core runs; otherwise the
// scenario core stops until one of them happens.
void TScenarioRunner::Sleep() {
    if (!FKeys.isEmpty() || FClock.Running()) return;
    FSleeping = true;
    FCpu.SetRunning(false);
}

void TScenarioRunner::Wake() {
    if (!FSleeping) return;
    FSleeping = false;
    if (FActive) FCpu.SetRunning(true);
}

// The record at the argument pointer: A, X, Y, P, S, PC.
void TScenarioRunner::SetGameRegs() {
    if (!GameCPU) return;
    const uint8_t *mem = FCpu.Memory();
    const uint16_t at = Word(ArgPointer);
    const auto byte = [&](int Offset) { return mem[uint16_t(at + Offset)]; };
    TCPURegisters &r = *GameCPU->Registers();
    r.A = byte(GameRegsRecord::A);
    r.X = byte(GameRegsRecord::X);
    r.Y = byte(GameRegsRecord::Y);
    r.P = byte(GameRegsRecord::P);
    r.S = byte(GameRegsRecord::S);
    r.PC = FCpu.ReadWord(uint16_t(at + GameRegsRecord::PC));
}

void TScenarioRunner::GetGameRegs() {
    if (!GameCPU) return;
    const TCPURegisters &r = *GameCPU->Registers();
    const char record[GameRegsRecord::Size] = {char(r.A), char(r.X),  char(r.Y),      char(r.P),
                                               char(r.S), char(r.PC), char(r.PC >> 8)};
    FCpu.Binding()->WriteString(QByteArray(record, sizeof record), Word(ArgPointer));
}

// At once, inside this call: the game core runs until it halts or MemAddr
// cycles (0: 65536) have passed. A := the outcome, MemAddr := the cycles run.
// Should the debugger stop the game core meanwhile, the scenario waits
// stopped until the program ends (see FollowHeldRun).
void TScenarioRunner::RunGame() {
    if (!GameCPU) return;
    const uint16_t limit = Word(MemAddr);
    if (FProbe.Start(*GameCPU, FCpu, limit ? limit : 0x10000u)) {
        GameRan();
        return;
    }
    // No tick may wake the scenario core while it waits.
    FHeld = true;
    FHeldDrive = FClock.ScenarioDrive();
    FClock.DriveScenario(sdOff);
    FHost->ConsoleWriteLn(QStringLiteral("The program stopped in the debugger: the check waits"));
    FHost->ConsoleWriteLn(QStringLiteral("until it ends (Continue or step in the debugger)."));
}

// The held run is over once the program halts or has used up its cycles;
// until then the game core stops and runs as the debugger says.
void TScenarioRunner::FollowHeldRun() {
    if (!FHeld || !FActive) return;
    if (FProbe.Halted() || FProbe.OutOfCycles()) {
        FClock.DriveScenario(FHeldDrive, FSpeed);
        GameRan();
    }
}

void TScenarioRunner::GameRan() {
    FHeld = false;
    const uint64_t ran = FProbe.Ran();
    const TRunGameResult result = FProbe.Finish();
    FCpu.SetRegA(result);
    FCpu.WriteWord(MemAddr, uint16_t(std::min<uint64_t>(ran, 0xFFFF)));
    Update();
}

// An interrupt the game program's I flag may mask: A := 1 when taken.
void TScenarioRunner::GameIRQ() {
    if (!GameCPU) return;
    const bool masked = GameCPU->Registers()->P & flagI;
    if (!masked) GameCPU->IRQ();
    FCpu.SetRegA(masked ? 0 : 1);
}

// At most Y - 1 bytes of the last run's output and a zero byte go to the
// argument pointer; A := the bytes copied.
void TScenarioRunner::GameOutput() {
    const int room = FCpu.RegY();
    if (room == 0) {
        FCpu.SetRegA(0);
        return;
    }
    const QByteArray out = FProbe.Output().left(room - 1);
    FCpu.Binding()->WriteString(out + '\0', Word(ArgPointer));
    FCpu.SetRegA(uint8_t(out.size()));
}

// Mark: the name at the argument pointer goes into the progress file.
// Otherwise A := 1 when the file holds it. Trouble with the file is told on
// the console.
void TScenarioRunner::Progress(bool Mark) {
    QString report;
    const QString name = ArgString();
    if (Mark) {
        FProgress.MarkDone(name, report);
        emit GoalReached(name);
    } else
        FCpu.SetRegA(FProgress.IsDone(name, report) ? 1 : 0);
    if (!report.isEmpty()) FHost->ConsoleWriteLn(report);
}

void TScenarioRunner::Update() {
    if (OnUpdate) OnUpdate(this);
}

QString TScenarioRunner::ArgString() const {
    return QString::fromLatin1(FCpu.Binding()->ReadString(Word(ArgPointer)));
}
