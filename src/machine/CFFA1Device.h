// The CFFA1 CompactFlash device: firmware stubs, identification bytes and the
// API behind the call trap at $9012. Files are blocks of the main card.
#pragma once

#include "Cpu6502.h"
#include "LazMemcard.h"
#include "MachineContract.h"
#include "MachineHost.h"

#include <QString>

#include <array>

class TCFFA1Device {
public:
    TCFFA1Device(T6502 &Cpu, TLazMemcard &Card, IMachineHost &Host);

    // Writes the stubs and identification bytes (the caller registers the
    // call traps and activates the card).
    void WriteFirmware();
    // True when memory holds the identification bytes.
    bool Present() const;

    void CFFA1Dispatch();
    void SaveZeroPage();
    void RestoreZeroPage();

    const QString &LastError() const { return FLastError; }
    uint8_t DirIndex() const { return FDirIndex; }

private:
    void Fail(const QString &Message);
    void OpenCard();
    void DirNext();
    void WriteFile();
    void ReadFile();
    void DeleteFile();
    QString FileName() const;
    uint8_t *Mem() const { return FCpu.Memory(); }

    T6502 &FCpu;
    TLazMemcard &FCard;
    IMachineHost &FHost;
    QString FLastError;
    uint8_t FDirIndex = 0;
    std::array<uint8_t, 255> FZeroPageCopy{};
};
