#include "GameMachine.h"

#include "AtomicFile.h"
#include "HexText.h"
#include "ParseNumber.h"

#include <QFile>
#include <QFileInfo>

using namespace MemoryMap;

TGameMachine::TGameMachine(TM6502 &Binding, IMachineHost &Host, QObject *parent)
    : QObject(parent), FHost(Host), FCpu(new T6502(Binding, csGame, this)),
      FClock(new TMachineClock(*FCpu, this)), FMemcard(new TLazMemcard(this)),
      FCFFA1(*FCpu, *FMemcard, Host) {
    FCpu->SetOnRead([this](TM6502 *, uint16_t addr, uint8_t) { return MOS6502Read(addr); });
    FCpu->SetOnWrite(
        [this](TM6502 *, uint16_t addr, uint8_t data) { return MOS6502Write(addr, data); });
    FCpu->SetOnCall([this](TM6502 *, uint16_t addr, uint8_t) { return MOS6502Call(addr); });
    FMemcard->SetFilename(DefaultCard);
    FMemcard->SetBlocksize(4096);
    // Whatever stops the game core (Stop, the halt, a scenario), the card's
    // changes reach its file.
    connect(FClock, &TMachineClock::RunningChanged, this, [this](bool On) {
        if (On) FProgramEnded = false;
        if (!On) FlushCard();
    });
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
    // A device that is off is noticed when a program uses it.
    for (int i = 0; i < SegmentDigits; ++i)
        FCpu->SetCallback(ckWrite, uint16_t(SegmentDigit1 + i));
    FCpu->SetCallback(ckRead, CFFA1::Id);
}

// Once a game, the status bar tells of a device the program uses while it is off.
void TGameMachine::NoticeDeviceOff(bool &Noticed, const QString &Message) {
    if (Noticed) return;
    Noticed = true;
    FHost.Notice(Message);
}

void TGameMachine::InitMachine() {
    FCpu->SetRunning(false);
    FKeyReady = false;
    FProgramEnded = false;
    FSegDisplayNoticed = FCFFA1Noticed = false;
    TKonsoleModel &console = FHost.Console();
    console.Clear();
    console.SetMode(kmRaw);
    console.SetEnforceCaps(false);
    RegisterTraps();
    FCpu->Memory()[TerminalMode] = kmRaw;
    FCFFA1Installed = false;
    FSegDisplay = false;
    FBasicLoaded = false;
    FHost.DevicesChanged();
    FMemcard->SetActive(false);
    FMemcard->SetFilename(DefaultCard);
    FHost.SetCardName(DefaultCard);
    emit ProgramReplaced();
}

int32_t TGameMachine::MOS6502Write(uint16_t addr, uint8_t data) {
    FCpu->Memory()[addr] = data;
    switch (addr) {
    case CharOut: FHost.Console().Write(QString(QChar(data))); break;
    case DecimalOut: FHost.Console().Write(QString::number(data)); break;
    case HexOut: FHost.Console().Write(Hex(data, 2)); break;
    case SegmentDigit1:
    case SegmentDigit1 + 1:
    case SegmentDigit1 + 2:
    case SegmentDigit1 + 3:
        if (FSegDisplay)
            FHost.SetSegmentDigit(addr - SegmentDigit1 + 1, data);
        else
            NoticeDeviceOff(FSegDisplayNoticed,
                            QStringLiteral("The program writes to the segmented display, which is "
                                           "off: Devices > Segmented Display turns it on."));
        break;
    case TerminalMode:
        if (data <= kmRaw) FHost.Console().SetMode(TKonsoleMode(data));
        break;
    case UpperCaseInput: FHost.Console().SetEnforceCaps(data != 0); break;
    default: break;
    }
    return data;
}

int32_t TGameMachine::MOS6502Read(uint16_t addr) {
    if (addr == CFFA1::Id && !FCFFA1Installed)
        NoticeDeviceOff(FCFFA1Noticed,
                        QStringLiteral("The program looks for the CFFA1 storage device, which is "
                                       "off: Devices > CFFA1 Storage turns it on."));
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
    case Halt: HaltProgram(uint16_t(result)); break;
    case KernelCall:
        if (FCpu->RegY() == kcParseNumber) ParseNumber();
        break;
    default: result = FCpu->VectorIRQ(); break;
    }
    return result;
}

void TGameMachine::PrintString() {
    const uint16_t at = uint16_t(FCpu->RegA() | FCpu->RegX() << 8);
    FHost.Console().Write(QString::fromLatin1(FCpu->Binding()->ReadString(at)));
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

void TGameMachine::HaltProgram(uint16_t ResumeAt) {
    FProgramEnded = !FHost.ScenarioActive();
    FEndPC = ResumeAt;
    if (FCpu->Running()) FCpu->SetRunning(false); // the card follows (see the constructor)
    FCpu->PopByte();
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
    case gcUpdateViewer:
        FHost.ShowAddress(FCpu->ReadWord(ScenarioMap::MonitorAddress));
        FHost.RefreshViewer();
        break;
    case gcLoadBasic: LoadBasic(); break;
    case gcSetMemcard: {
        const QString name = QString::fromLatin1(
            FCpu->Binding()->ReadString(FCpu->ReadWord(ScenarioMap::ArgPointer)));
        const QString path = QStringLiteral("Cards/") + QFileInfo(HostPath(name)).fileName();
        SwitchCard(path, path);
        break;
    }
    case gcCPUStart: FCpu->SetRunning(true); break;
    case gcCPUStop: FCpu->SetRunning(false); break;
    case gcCPUWait:
        FHost.ScenarioWait();
        FHost.SetStatus(QStringLiteral("Scenario Waiting..."));
        break;
    case gcLoadCFFA1:
        if (!FCFFA1Installed) EnableCFFA1();
        break;
    case gcEnableSegDevice:
        if (!FSegDisplay) EnableSegDisplay();
        break;
    default:
        FHost.ScenarioConsoleLine(QStringLiteral("Invalid GameAPI Call: ") + QString::number(code));
        break;
    }
}

void TGameMachine::EnableSegDisplay() {
    FHost.ShowSegmentDisplay();
    for (int i = 0; i < SegmentDigits; ++i)
        FCpu->SetCallback(ckWrite, uint16_t(SegmentDigit1 + i));
    FSegDisplay = true;
    FHost.DevicesChanged();
}

void TGameMachine::DisableSegDisplay() {
    FSegDisplay = false;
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
