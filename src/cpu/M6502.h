// The binding over the 6502 core: one shared 64 KiB memory, up to 32 cores,
// a run flag and read/write/call handlers per core slot.
#pragma once

#include "core6502.h"

#include <QBuffer>
#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TM6502;

// A trap handler: (Sender = the binding, trapped address, written byte or 0).
// Read: the low 8 bits of the result are the byte read. Write: the handler
// stores the byte itself if it wants it stored. Call: the address at which
// execution continues.
using T6502Event = std::function<int32_t(TM6502 *Sender, uint16_t addr, uint8_t data)>;

enum TCallbackKind : int { ckRead = 0, ckWrite = 1, ckCall = 2 };

class TM6502 {
public:
    static constexpr int MaxCores = 32;
    static constexpr uint8_t NoCore = 255;
    static constexpr int MemorySize = 0x10000;

    TM6502(); // throws when an instance exists already
    ~TM6502();
    TM6502(const TM6502 &) = delete;
    TM6502 &operator=(const TM6502 &) = delete;

    // Throws std::out_of_range for a slot number past the last.
    static void CheckIndex(uint8_t Index);

    uint8_t AddCore();
    // Puts a core into slot Index unless one is there already.
    void AddCoreAt(uint8_t Index);
    void DeleteCore(uint8_t Index);
    uint8_t CoreCount() const;
    void SetCoreCount(uint8_t N);
    TCPURegisters *CoreRegisters(uint8_t Index) const;
    void SetEnabled(uint8_t Index, bool Value);
    bool Enabled(uint8_t Index) const;
    // Told of every change of a run flag (the machine clock wakes up).
    using TRunFlagObserver = std::function<void(uint8_t Index, bool On)>;
    void SetRunFlagObserver(TRunFlagObserver Observer) { FRunFlagObserver = std::move(Observer); }
    bool Occupied(uint8_t Index) const;

    void Step();
    // Steps until the slot's run flag is cleared, Cycles of the slot have
    // passed or, with StopAtLoop, the slot executes an instruction that leaves
    // its PC unchanged. Returns the instructions the slot executed.
    uint64_t RunFor(uint8_t Index, uint64_t Cycles, bool StopAtLoop = false);
    void Reset(uint8_t Index);
    void NMI(uint8_t Index);
    void IRQ(uint8_t Index);
    // Cycles of the slot's last instruction and the sum since its creation.
    int LastCycles(uint8_t Index) const;
    uint64_t CycleCount(uint8_t Index) const;

    void SetCallback(uint8_t Index, int Kind, uint16_t Address);
    void SetReadHandler(uint8_t Index, T6502Event Handler);
    void SetWriteHandler(uint8_t Index, T6502Event Handler);
    void SetCallHandler(uint8_t Index, T6502Event Handler);

    uint16_t ReadWord(uint8_t Index, uint16_t Address) const;
    void WriteWord(uint8_t Index, uint16_t Address, uint16_t Value);
    uint8_t PopByte(uint8_t Index);
    uint16_t PopReturnAddress(uint8_t Index);

    // Transfers into memory stop at $FFFF; bytes beyond are dropped. The
    // loaders return the number of bytes that reached memory.
    void ClearMemory();
    void WriteString(const QByteArray &S, uint16_t Address);
    QByteArray ReadString(uint16_t Address) const; // up to a zero byte or $FFFF
    size_t LoadPRG(QIODevice &Stream);             // throws before touching memory if under 2 bytes
    size_t LoadAt(QIODevice &Stream, uint16_t Address);
    size_t LoadBytes(QIODevice &Stream, uint16_t Address, uint16_t Count);

    // A read-only stream over the live memory.
    QIODevice &MemoryStream();
    uint8_t *Memory() { return FMemory.get(); }
    const uint8_t *Memory() const { return FMemory.get(); }

private:
    static int ReadTrampoline(TCoreRecord *core, uint16_t addr, uint8_t data);
    static int WriteTrampoline(TCoreRecord *core, uint16_t addr, uint8_t data);
    static int CallTrampoline(TCoreRecord *core, uint16_t addr, uint8_t data);
    int IndexOfCore(const TCoreRecord *core) const;
    TCoreRecord *CoreAt(uint8_t Index) const; // throws for a bad or empty slot
    void UpdateActive(uint8_t Index);
    template <bool StopAtLoop> uint64_t RunLoop(uint8_t Index, uint64_t Cycles);
    size_t LoadInto(QIODevice &Stream, uint16_t Address, qint64 MaxCount);

    std::unique_ptr<uint8_t[]> FMemory;
    QBuffer FMemoryStream;
    std::array<TCoreRecord *, MaxCores> FCores{};
    std::array<bool, MaxCores> FRunFlags{};
    std::array<T6502Event, MaxCores> FReadHandlers;
    std::array<T6502Event, MaxCores> FWriteHandlers;
    std::array<T6502Event, MaxCores> FCallHandlers;
    std::array<int, MaxCores> FLastCycles{};
    std::array<uint64_t, MaxCores> FCycleCount{};
    TRunFlagObserver FRunFlagObserver;
    uint32_t FActive = 0; // bit n: slot n occupied and its run flag set
    uint64_t FBudget = 0; // cycles left to RunFor while only its core runs
};

// The single binding, created on first use.
TM6502 *GetM6502();
// Destroys the single binding if it exists (program end, tests).
void FreeM6502();
