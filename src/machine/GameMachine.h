// The game machine without windows: memory map, traps on the game core,
// console input, the game API, program loading and save states. A window or
// the headless runner supplies the screen through IMachineHost.
#pragma once

#include "CFFA1Device.h"
#include "Cpu6502.h"
#include "KonsoleMode.h"
#include "LazMemcard.h"
#include "MachineHost.h"
#include "SaveState.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <stdexcept>

// Machine memory map.
namespace MemoryMap {
inline constexpr uint16_t CharOut = 0xFFD0;
inline constexpr uint16_t DecimalOut = 0xFFD1;
inline constexpr uint16_t HexOut = 0xFFD2;
inline constexpr uint16_t StrOut = 0xFFD4;
inline constexpr uint16_t SegmentDigit1 = 0xFFDA; // to $FFDD
inline constexpr uint16_t KeyReady = 0xFFE0;
inline constexpr uint16_t KeyIn = 0xFFE1;
inline constexpr uint16_t TerminalMode = 0xFFE2;
inline constexpr uint16_t UpperCaseInput = 0xFFE3;
inline constexpr uint16_t CommandBuffer = 0xFFE4; // word
inline constexpr uint16_t Halt = 0xFFF0;
inline constexpr uint16_t KernelCall = 0xFFF1;
inline constexpr uint16_t ScenarioViewAddress = 0xFFC6; // word, game API $10
inline constexpr uint16_t ScenarioCardName = 0xFFC0;    // word, game API $80
inline constexpr uint16_t ProgramLoad = 0x2000;
inline constexpr uint16_t BasicLoad = 0x5000;
} // namespace MemoryMap

// A program or card that cannot be loaded; nothing was written.
class ELoadError : public std::runtime_error {
public:
    explicit ELoadError(const QString &Message) : std::runtime_error(Message.toStdString()) {}
};

class TGameMachine : public QObject {
    Q_OBJECT

public:
    static inline const QString DefaultCard = QStringLiteral("Cards/CFFA1.kmc");

    explicit TGameMachine(IMachineHost &Host, QObject *parent = nullptr);
    ~TGameMachine() override;

    // The game core's component and the main memory card.
    T6502 &MOS6502() { return *FCpu; }
    TLazMemcard &Memcard() { return *FMemcard; }
    TCFFA1Device &CFFA1() { return FCFFA1; }

    // Traps registered, console cleared and in raw mode, default card named.
    void InitMachine();

    // The trap handlers of the game core.
    int32_t MOS6502Read(uint16_t addr);
    int32_t MOS6502Write(uint16_t addr, uint8_t data);
    int32_t MOS6502Call(uint16_t addr);

    // Console input from the terminal control.
    void KonsoleCharacter(char &key);
    void KonsoleCommand(const QString &cmd, const QString &params);

    // Game API calls forwarded by the scenario runner.
    void GameAPICall(uint8_t code);

    void HaltProgram();
    void EnableSegDisplay();
    // Activates the card and installs the device.
    void EnableCFFA1();
    bool SegDisplayEnabled() const { return FSegDisplay; }
    bool CFFA1Installed() const { return FCFFA1Installed; }
    bool BasicLoaded() const { return FBasicLoaded; }
    bool KeyWaiting() const { return FKeyReady; }

    // FRunning: the user wants the game core to run.
    bool IsRunning() const { return FRunning; }
    void SetRunningFlag(bool On) { FRunning = On; }

    // Program loading. The card is activated first when it is not open.
    void BootFromCard();
    void WriteProgramToCard(const QString &FileName, uint16_t LoadAddress);
    void LoadBasic();
    void SetBasicImage(const QByteArray &Image) { FBasicImage = Image; }
    // Switches the main card to another file and names it in the status bar.
    void SwitchCard(const QString &FileName, const QString &ShownName);

    // Save states: the whole file is checked before anything changes.
    TSaveState CaptureState() const;
    void ApplyState(const TSaveState &State);
    void SaveState(const QString &FileName) const;
    void LoadState(const QString &FileName);

private:
    void RegisterTraps();
    // The device's firmware and call traps; the card is opened when used.
    void InstallCFFA1();
    // Writes the card's unwritten changes; a failure is reported.
    void FlushCard();
    void PrintString();
    void ParseNumber();
    void ActivateCard();

    IMachineHost &FHost;
    T6502 *FCpu;
    TLazMemcard *FMemcard;
    TCFFA1Device FCFFA1;
    QByteArray FBasicImage;
    bool FRunning = false;
    bool FKeyReady = false;
    bool FSegDisplay = false;
    bool FCFFA1Installed = false;
    bool FBasicLoaded = false;
};
