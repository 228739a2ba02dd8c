// The save-state file: a 24-byte header, the card name, the console text and
// the 64 KiB memory as one raw deflate stream.
#pragma once

#include "KonsoleMode.h"
#include "core6502.h"

#include <QByteArray>

#include <stdexcept>
#include <string>

// A file that is not a complete save state; nothing has been applied.
class ESaveStateError : public std::runtime_error {
public:
    explicit ESaveStateError(const std::string &Reason) : std::runtime_error(Reason) {}
};

struct TSaveState {
    static constexpr int HeaderSize = 24;
    static constexpr int MemorySize = 0x10000;

    uint16_t ViewAddress = 0;
    uint16_t Interval = 1000; // ms; 25 means real-time
    bool UpdateCycle = true;
    bool UpdateReg = true;
    bool EnforceCaps = false;
    bool CFFA1 = false;
    int32_t KonsoleMode = kmRaw;
    TCPURegisters Registers{};
    QByteArray CardName;    // bytes as stored
    QByteArray ConsoleText; // lines joined by LF
    QByteArray Memory;      // exactly 65536 bytes

    QByteArray Encode() const;
    // Whether Start (a file's first bytes) begins as a save state does.
    static bool HasSignature(const QByteArray &Start);
    // Checks everything before returning; throws ESaveStateError.
    static TSaveState Decode(const QByteArray &File);
};
