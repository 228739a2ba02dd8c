// The game machine without windows: memory map, traps on the game core,
// console input, the game API, program loading and save states. A window or
// the headless runner supplies the screen through IMachineHost.
#pragma once

#include "CFFA1Device.h"
#include "Cpu6502.h"
#include "KonsoleMode.h"
#include "LazMemcard.h"
#include "MachineClock.h"
#include "MachineContract.h"
#include "MachineHost.h"
#include "ProgramBlock.h"
#include "SaveState.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <stdexcept>

// A program or card that cannot be loaded; nothing was written.
class ELoadError : public std::runtime_error {
public:
    explicit ELoadError(const QString &Message) : std::runtime_error(Message.toStdString()) {}
};

class TGameMachine : public QObject {
    Q_OBJECT

public:
    static inline const QString DefaultCard = QStringLiteral("Cards/CFFA1.kmc");

    // The game core takes slot csGame of Binding.
    TGameMachine(TM6502 &Binding, IMachineHost &Host, QObject *parent = nullptr);
    ~TGameMachine() override;

    // The game core's component, the clock that runs it, and the main card.
    T6502 &MOS6502() { return *FCpu; }
    TMachineClock &Clock() { return *FClock; }
    IMachineHost &Host() { return FHost; }
    TLazMemcard &Memcard() { return *FMemcard; }
    TCFFA1Device &CFFA1() { return FCFFA1; }

    // Game core stopped, traps registered, console cleared and in raw mode,
    // default card named.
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

    // The halt trap; the program would go on at ResumeAt.
    void HaltProgram(uint16_t ResumeAt);
    // The program ended at the halt (outside a scenario) and the core stands
    // there, not run since; RestartProgram starts it again from the reset
    // vector.
    bool ProgramEnded() const { return FProgramEnded && FCpu->RegPC() == FEndPC; }
    void RestartProgram();
    void EnableSegDisplay();
    // A new game starts without the display: its window goes, the menu is free again.
    void DisableSegDisplay();
    // Activates the card and installs the device.
    void EnableCFFA1();
    bool SegDisplayEnabled() const { return FSegDisplay; }
    bool CFFA1Installed() const { return FCFFA1Installed; }
    bool BasicLoaded() const { return FBasicLoaded; }
    bool KeyWaiting() const { return FKeyReady; }
    void SetKeyWaiting(bool On) { FKeyReady = On; } // a debugger rewinding

    // Program loading. The card is activated first when it is not open.
    // A program starts with its load address as the reset vector and BRK
    // ending it. False when the card has no bootable block.
    bool BootFromCard();
    void StartProgram(const TProgramBlock &Program);
    // A ".prg" at its own load address, any other file at LoadAddress.
    void LoadProgramFile(const QString &FileName, uint16_t LoadAddress);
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

signals:
    // Another game or program took the memory: the machine set up anew, a
    // state applied, a program or BASIC loaded.
    void ProgramReplaced();

private:
    void RegisterTraps();
    // The device's firmware and call traps; the card is opened when used.
    void InstallCFFA1();
    // Writes the card's unwritten changes; a failure is reported.
    void FlushCard();
    void PrintString();
    void ParseNumber();
    void ActivateCard();
    void NoticeDeviceOff(bool &Noticed, const QString &Message);

    IMachineHost &FHost;
    T6502 *FCpu;
    TMachineClock *FClock;
    TLazMemcard *FMemcard;
    TCFFA1Device FCFFA1;
    QByteArray FBasicImage;
    bool FKeyReady = false;
    bool FSegDisplay = false;
    bool FCFFA1Installed = false;
    bool FBasicLoaded = false;
    bool FProgramEnded = false;
    uint16_t FEndPC = 0;
    bool FSegDisplayNoticed = false;
    bool FCFFA1Noticed = false;
};
