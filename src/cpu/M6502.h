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

// What a core does when a monitor hears of it.
enum class TCoreEvent : uint8_t { Instruction, Irq, Nmi, Reset };

// Hears of every instruction, interrupt and reset of one core slot, before
// and after, in every way the slot runs (a debugger's history, a trace).
class ICoreMonitor {
public:
    virtual ~ICoreMonitor() = default;
    virtual void BeforeStep(uint8_t Index, TCoreEvent Event) = 0;
    virtual void AfterStep(uint8_t Index, TCoreEvent Event, int Cycles) = 0;
};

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
    static void CheckIndex(uint8_t Index) {
        if (Index >= MaxCores) BadIndex(Index);
    }

    uint8_t AddCore();
    // Puts a core into slot Index unless one is there already.
    void AddCoreAt(uint8_t Index);
    void DeleteCore(uint8_t Index);
    uint8_t CoreCount() const;
    void SetCoreCount(uint8_t N);
    TCPURegisters *CoreRegisters(uint8_t Index) const { return CoreAt(Index)->registers; }
    // The core's record (registers, memory, trap table); throws for an empty slot.
    const TCoreRecord &CoreRecord(uint8_t Index) const { return *CoreAt(Index); }
    void SetEnabled(uint8_t Index, bool Value);
    bool Enabled(uint8_t Index) const;
    // Told of every change of a run flag (the machine clock wakes up).
    using TRunFlagObserver = std::function<void(uint8_t Index, bool On)>;
    void SetRunFlagObserver(TRunFlagObserver Observer) { FRunFlagObserver = std::move(Observer); }
    bool Occupied(uint8_t Index) const;

    void Step();
    // Steps until the slot's run flag is cleared, Cycles of the slot have
    // passed, a breakpoint stops it or, with StopAtLoop, the slot executes an
    // instruction that leaves its PC unchanged. While the slot runs alone
    // without a monitor, the core's batched run does the work. Returns the
    // instructions the slot executed.
    uint64_t RunFor(uint8_t Index, uint64_t Cycles, bool StopAtLoop = false);
    // One instruction of the slot alone, whatever its run flag; breakpoints
    // are not looked at, the monitor hears of it. Returns its cycles.
    int StepCore(uint8_t Index);
    void Reset(uint8_t Index);
    void NMI(uint8_t Index);
    void IRQ(uint8_t Index);
    // Cycles and instructions of the slot since its creation; a debugger
    // that rewinds the slot sets them back.
    uint64_t CycleCount(uint8_t Index) const {
        CheckIndex(Index);
        return FCycleCount[Index];
    }
    uint64_t InstructionCount(uint8_t Index) const {
        CheckIndex(Index);
        return FInstructionCount[Index];
    }
    void SetCounts(uint8_t Index, uint64_t Cycles, uint64_t Instructions);

    // Breakpoints: Map holds 65536 bytes (owned by the caller, null for
    // none). When the slot is about to execute an instruction at an address
    // whose byte is set, in any way it runs except StepCore, the break handler
    // decides: true keeps the instruction from executing (the handler stops
    // the slot, e.g. clears its run flag), and the slot's next instruction at
    // that address runs without asking again; false lets it execute.
    using TBreakHandler = std::function<bool(uint8_t Index)>;
    void SetBreakMap(uint8_t Index, const uint8_t *Map);
    void SetBreakHandler(TBreakHandler Handler) { FBreakHandler = std::move(Handler); }
    // The slot's next instruction, if it is at Address, runs without asking.
    void SetBreakResume(uint8_t Index, uint16_t Address);
    // A run starting afresh (its registers set anew) asks at its first instruction too.
    void ClearBreakResume(uint8_t Index);

    // Watchpoints on the data reads and writes of the slot's instructions
    // (operand accesses, where traps fire too; not stack pushes, pointer
    // fetches or instruction fetches). The watch handler hears of each access
    // after it happened, with the byte read or written; trap handlers at the
    // address still answer.
    using TWatchHandler =
        std::function<void(uint8_t Index, int Kind, uint16_t Address, uint8_t Value)>;
    void SetWatch(uint8_t Index, uint16_t Address, bool Read, bool Write);
    void ClearWatches(uint8_t Index);
    void SetWatchHandler(TWatchHandler Handler) { FWatchHandler = std::move(Handler); }

    // A slot with a monitor runs one instruction at a time (null: none).
    void SetMonitor(uint8_t Index, ICoreMonitor *Monitor);
    ICoreMonitor *Monitor(uint8_t Index) const;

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
    // The trap entries a watch stands in front of, per address.
    struct TWatchTable {
        std::array<uint8_t, MemorySize> Kinds{}; // bit 0: read watched, bit 1: write
        std::array<TTrapFunction, MemorySize> Read{};
        std::array<TTrapFunction, MemorySize> Write{};
    };

    static int ReadTrampoline(TCoreRecord *core, uint16_t addr, uint8_t data);
    static int WriteTrampoline(TCoreRecord *core, uint16_t addr, uint8_t data);
    static int CallTrampoline(TCoreRecord *core, uint16_t addr, uint8_t data);
    static int WatchReadTrampoline(TCoreRecord *core, uint16_t addr, uint8_t data);
    static int WatchWriteTrampoline(TCoreRecord *core, uint16_t addr, uint8_t data);
    int IndexOfCore(const TCoreRecord *core) const;
    // Throws for a bad or empty slot.
    TCoreRecord *CoreAt(uint8_t Index) const {
        CheckIndex(Index);
        if (!FCores[Index]) MissingCore(Index);
        return FCores[Index];
    }
    [[noreturn]] static void BadIndex(uint8_t Index);
    [[noreturn]] static void MissingCore(uint8_t Index);
    void UpdateActive(uint8_t Index);
    void UpdateDebugged(uint8_t Index);
    template <bool StopAtLoop> uint64_t RunLoop(uint8_t Index, uint64_t Cycles);
    // True when the break handler keeps the instruction at PC from running.
    bool BreakStops(uint8_t Index, uint16_t PC);
    // One instruction of a debugged slot: false when a breakpoint stopped it.
    bool StepDebug(uint8_t Index);
    int Execute(uint8_t Index, TCoreEvent Event = TCoreEvent::Instruction);
    size_t LoadInto(QIODevice &Stream, uint16_t Address, qint64 MaxCount);

    std::unique_ptr<uint8_t[]> FMemory;
    QBuffer FMemoryStream;
    std::array<TCoreRecord *, MaxCores> FCores{};
    std::array<bool, MaxCores> FRunFlags{};
    std::array<T6502Event, MaxCores> FReadHandlers;
    std::array<T6502Event, MaxCores> FWriteHandlers;
    std::array<T6502Event, MaxCores> FCallHandlers;
    std::array<uint64_t, MaxCores> FCycleCount{};
    std::array<uint64_t, MaxCores> FInstructionCount{};
    TRunFlagObserver FRunFlagObserver;
    uint32_t FActive = 0;   // bit n: slot n occupied and its run flag set
    uint32_t FDebugged = 0; // bit n: slot n has a break map or a monitor
    // Cycles left to RunFor's batched run; the core reads it before every
    // instruction.
    volatile uint64_t FBudget = 0;
    std::array<const uint8_t *, MaxCores> FBreakMaps{};
    std::array<int32_t, MaxCores> FBreakResume{}; // an address, or -1
    std::array<ICoreMonitor *, MaxCores> FMonitors{};
    std::array<std::unique_ptr<TWatchTable>, MaxCores> FWatches;
    TBreakHandler FBreakHandler;
    TWatchHandler FWatchHandler;
};

// The single binding, created on first use.
TM6502 *GetM6502();
// Destroys the single binding if it exists (program end, tests).
void FreeM6502();
