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

TScenarioRunner::TScenarioRunner(TMachineClock &Clock, IScenarioHost &Host, QObject *parent)
    : QObject(parent), FClock(Clock), FHost(Host), FCpu(Clock.Binding(), csScenario) {
    FCpu.SetOnWrite(
        [this](TM6502 *, uint16_t addr, uint8_t data) { return MOS6502Write(addr, data); });
    FCpu.SetOnCall([this](TM6502 *, uint16_t addr, uint8_t) { return MOS6502Call(addr); });
    FMemcard.SetFilename(DefaultCard);
    FMemcard.SetBlocksize(DefaultBlocksize);

    FActive = false;
    FCpu.SetRunning(true);
    FCpu.SetRunning(false); // the run flag in the binding is off
    FClock.SetScenarioCore(&FCpu);
    FHost.ConsoleClear();
    for (uint16_t a : {uint16_t(GameSpeed + 1), VectorNMI, uint16_t(VectorNMI + 1), VectorRST,
                       uint16_t(VectorRST + 1), VectorIRQ, uint16_t(VectorIRQ + 1)})
        FCpu.SetCallback(ckWrite, a);
    for (uint16_t a : {PrintCall, TitleCall, ScenarioCall, GameCall, EndCall})
        FCpu.SetCallback(ckCall, a);
}

TScenarioRunner::~TScenarioRunner() {
    if (FCpu.Running()) FCpu.SetRunning(false);
    FClock.SetScenarioCore(nullptr);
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

void TScenarioRunner::StopScenario() {
    if (FActive) {
        FCpu.SetRunning(false);
        FClock.DriveScenario(sdOff);
        SetActive(false);
    }
    FMemcard.SetActive(false);
}

void TScenarioRunner::StartCard(const QString &FileName) {
    StopScenario();
    FMemcard.SetFilename(FileName);
    FMemcard.SetActive(true);
    const int block = FMemcard.FindBlock(btScenario);
    if (block == 0) return;
    FHost.ConsoleClear();
    FMemcard.SetBlockID(quint8(block));
    const TProgramBlock program = ReadProgramBlock(FMemcard);
    FCpu.Binding()->WriteString(program.Code, program.Load);
    Launch(program.Load);
}

void TScenarioRunner::StartProgram(const QString &FileName) {
    StopScenario();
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
    FHost.ConsoleClear();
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
    FHost.ShowRunner();
    FSpeed = LoopSpeed;
    if (GameCPU) GameCPU->SetRunning(false);
    FClock.SetSpeed(spRealtime);
    FClock.DriveScenario(sdLoop);
    SetActive(true);
    FCpu.SetRunning(true);
}

void TScenarioRunner::KonsoleCharacter(char &Key) {
    const char key = Key;
    Key = 0;
    if (!FActive && key == 'r') StartCard(FMemcard.Filename());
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
            FHost.ConsoleWriteLn(ArgString());
            FHost.ShowRunner();
            break;
        case TitleCall: FHost.SetCaption(ArgString()); break;
        case ScenarioCall: ScenarioAPICall(FCpu.RegA()); break;
        case GameCall:
            if (OnGameAPI) OnGameAPI(FCpu.RegA());
            break;
        case EndCall: EndScenario(); break;
        default: break;
        }
    } catch (const std::exception &e) {
        FHost.ConsoleWriteLn(QString::fromLocal8Bit(e.what()));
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
    FHost.ConsoleWriteLn(QStringLiteral("Scenario ended."));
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
    case scCPUReset:
        if (GameCPU) GameCPU->Reset();
        break;
    default:
        FHost.ConsoleWriteLn(QStringLiteral("Invalid API Call: ") + QString::number(Code));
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
        FHost.ConsoleWriteLn(QStringLiteral("Could not load: ") + Name);
        return;
    }
    Update();
}

void TScenarioRunner::LoadBlock(const QString &Title, bool Into) {
    const int index = FMemcard.Active() ? FMemcard.IndexOfTitle(Title) : -1;
    if (index < 0) {
        FHost.ConsoleWriteLn(QStringLiteral("Could not find: ") + Title);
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

void TScenarioRunner::Update() {
    if (OnUpdate) OnUpdate(this);
}

QString TScenarioRunner::ArgString() const {
    return QString::fromLatin1(FCpu.Binding()->ReadString(Word(ArgPointer)));
}
