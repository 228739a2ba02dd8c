#include "GameMachine.h"

#include "AtomicFile.h"
#include "HexText.h"
#include "ParseNumber.h"

#include <QFile>
#include <QFileInfo>

using namespace MemoryMap;

TGameMachine::TGameMachine(IMachineHost &Host, QObject *parent)
    : QObject(parent), FHost(Host), FCpu(new T6502(this)), FMemcard(new TLazMemcard(this)),
      FCFFA1(*FCpu, *FMemcard, Host) {
    // The game core is core 0; the scenario runner takes core 1.
    FCpu->SetCores(2);
    FCpu->SetCore(0);
    FCpu->SetRunning(false);
    // The second core stays stopped until a scenario runs it.
    FCpu->Binding()->SetEnabled(1, false);
    FCpu->SetOnRead([this](TM6502 *, uint16_t addr, uint8_t) { return MOS6502Read(addr); });
    FCpu->SetOnWrite(
        [this](TM6502 *, uint16_t addr, uint8_t data) { return MOS6502Write(addr, data); });
    FCpu->SetOnCall([this](TM6502 *, uint16_t addr, uint8_t) { return MOS6502Call(addr); });
    FMemcard->SetFilename(DefaultCard);
    FMemcard->SetBlocksize(4096);
    connect(FMemcard, &TLazMemcard::WriteFailed, this,
            [this](const QString &Message) { FHost.ReportError(Message); });
}

TGameMachine::~TGameMachine() {
    // The binding outlives the component: leave no handler pointing here.
    FCpu->SetOnRead({});
    FCpu->SetOnWrite({});
    FCpu->SetOnCall({});
}

void TGameMachine::RegisterTraps() {
    for (uint16_t a : {CharOut, DecimalOut, HexOut})
        FCpu->SetCallback(ckWrite, a);
    for (uint16_t a : {StrOut, Halt, KernelCall})
        FCpu->SetCallback(ckCall, a);
    FCpu->SetCallback(ckRead, KeyReady);
    for (uint16_t a : {TerminalMode, UpperCaseInput})
        FCpu->SetCallback(ckWrite, a);
}

void TGameMachine::InitMachine() {
    FRunning = false;
    FKeyReady = false;
    FHost.ConsoleClear();
    FHost.SetConsoleMode(kmRaw);
    FHost.SetEnforceCaps(false);
    RegisterTraps();
    FCpu->Memory()[TerminalMode] = kmRaw;
    FCFFA1Installed = false;
    FBasicLoaded = false;
    FHost.DevicesChanged();
    FMemcard->SetActive(false);
    FMemcard->SetFilename(DefaultCard);
    FHost.SetCardName(DefaultCard);
}

int32_t TGameMachine::MOS6502Write(uint16_t addr, uint8_t data) {
    FCpu->Memory()[addr] = data;
    switch (addr) {
    case CharOut: FHost.ConsoleWrite(QString(QChar(data))); break;
    case DecimalOut: FHost.ConsoleWrite(QString::number(data)); break;
    case HexOut: FHost.ConsoleWrite(Hex(data, 2)); break;
    case SegmentDigit1:
    case SegmentDigit1 + 1:
    case SegmentDigit1 + 2:
    case SegmentDigit1 + 3: FHost.SetSegmentDigit(addr - SegmentDigit1 + 1, data); break;
    case TerminalMode:
        if (data <= kmRaw) FHost.SetConsoleMode(TKonsoleMode(data));
        break;
    case UpperCaseInput: FHost.SetEnforceCaps(data != 0); break;
    default: break;
    }
    return data;
}

int32_t TGameMachine::MOS6502Read(uint16_t addr) {
    if (addr != KeyReady) return FCpu->Memory()[addr];
    if (!FKeyReady) FHost.KeyWanted();
    const int32_t result = FKeyReady ? 0xFF : 0x00;
    FKeyReady = false;
    return result;
}

int32_t TGameMachine::MOS6502Call(uint16_t addr) {
    // Every call trap returns like a subroutine.
    int32_t result = FCpu->PopReturnAddress();
    switch (addr) {
    case CFFA1::Dispatch: FCFFA1.CFFA1Dispatch(); break;
    case CFFA1::RestoreZP: FCFFA1.RestoreZeroPage(); break;
    case CFFA1::SaveZP: FCFFA1.SaveZeroPage(); break;
    case StrOut: PrintString(); break;
    case Halt: HaltProgram(); break;
    case KernelCall:
        if (FCpu->RegY() == 0x30) ParseNumber();
        break;
    default: result = FCpu->VectorIRQ(); break;
    }
    return result;
}

void TGameMachine::PrintString() {
    const uint16_t at = uint16_t(FCpu->RegA() | FCpu->RegX() << 8);
    FHost.ConsoleWrite(QString::fromLatin1(FCpu->Binding()->ReadString(at)));
}

void TGameMachine::ParseNumber() {
    const uint16_t at = uint16_t(FCpu->RegA() | FCpu->RegX() << 8);
    const QByteArray text = FCpu->Binding()->ReadString(at);
    const std::optional<int32_t> value = ParseInteger(text);
    if (!value) {
        // A and X stay as they were; the program continues after the call.
        FHost.ReportError(
            QStringLiteral("\"%1\" is not a valid integer value.").arg(QString::fromLatin1(text)));
        return;
    }
    FCpu->SetRegA(quint8(*value));
    FCpu->SetRegX(quint8(uint32_t(*value) >> 8));
}

void TGameMachine::HaltProgram() {
    FRunning = false;
    if (!FHost.ScenarioActive()) FHost.StopTimer();
    if (FCpu->Running()) FCpu->SetRunning(false);
    FCpu->PopByte();
    FlushCard();
    FHost.SetStatus(FHost.ScenarioActive() ? QStringLiteral("Scenario running...")
                                           : QStringLiteral("CPU Stopped."));
}

void TGameMachine::KonsoleCharacter(char &key) {
    if (key == '\r') key = '\n';
    FCpu->Memory()[KeyIn] = uint8_t(key);
    FKeyReady = true;
    FHost.RefreshViewer();
}

void TGameMachine::KonsoleCommand(const QString &cmd, const QString &params) {
    QByteArray line = (cmd + QLatin1Char(' ') + params).toLatin1();
    line.append('\0');
    FCpu->Binding()->WriteString(line, FCpu->ReadWord(CommandBuffer));
    FKeyReady = true;
    FHost.RefreshViewer();
}

void TGameMachine::GameAPICall(uint8_t code) {
    switch (code) {
    case 0x10:
        FHost.ShowAddress(FCpu->ReadWord(ScenarioViewAddress));
        FHost.RefreshViewer();
        break;
    case 0x70: LoadBasic(); break;
    case 0x80: {
        const QString name =
            QString::fromLatin1(FCpu->Binding()->ReadString(FCpu->ReadWord(ScenarioCardName)));
        const QString path = QStringLiteral("Cards/") + QFileInfo(HostPath(name)).fileName();
        SwitchCard(path, path);
        break;
    }
    case 0xA0: FCpu->SetRunning(true); break;
    case 0xA1: FCpu->SetRunning(false); break;
    case 0xA2:
        FHost.ScenarioWait();
        FHost.SetStatus(QStringLiteral("Scenario Waiting..."));
        break;
    case 0xD0:
        if (!FCFFA1Installed) EnableCFFA1();
        break;
    case 0xD1:
        if (!FSegDisplay) EnableSegDisplay();
        break;
    default:
        FHost.ScenarioConsoleLine(QStringLiteral("Invalid GameAPI Call: ") + QString::number(code));
        break;
    }
}

void TGameMachine::EnableSegDisplay() {
    FHost.ShowSegmentDisplay();
    for (int i = 0; i < 4; ++i)
        FCpu->SetCallback(ckWrite, uint16_t(SegmentDigit1 + i));
    FSegDisplay = true;
    FHost.DevicesChanged();
}

void TGameMachine::EnableCFFA1() {
    ActivateCard();
    InstallCFFA1();
}

void TGameMachine::InstallCFFA1() {
    FCFFA1.WriteFirmware();
    for (uint16_t a : {CFFA1::Dispatch, CFFA1::RestoreZP, CFFA1::SaveZP})
        FCpu->SetCallback(ckCall, a);
    FCFFA1Installed = true;
    FHost.DevicesChanged();
}

void TGameMachine::FlushCard() {
    try {
        FMemcard->Flush();
    } catch (const std::exception &e) {
        FHost.ReportError(QString::fromLocal8Bit(e.what()));
    }
}

void TGameMachine::ActivateCard() {
    if (!FMemcard->Active()) FMemcard->SetActive(true);
}

void TGameMachine::SwitchCard(const QString &FileName, const QString &ShownName) {
    FMemcard->SetActive(false);
    FMemcard->SetFilename(FileName);
    FHost.SetCardName(ShownName);
    FMemcard->SetActive(true);
}
