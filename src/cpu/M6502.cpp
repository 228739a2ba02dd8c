#include "M6502.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {
TM6502 *Instance = nullptr;

// Frees the binding at program end, cores in slot order before the memory.
struct BindingFinalizer {
    ~BindingFinalizer() { FreeM6502(); }
} Finalizer;

std::string SlotText(uint8_t Index) {
    return std::to_string(Index);
}
} // namespace

TM6502 *GetM6502() {
    if (!Instance) new TM6502; // registers itself; freed by FreeM6502
    return Instance;
}

void FreeM6502() {
    delete Instance;
}

TM6502::TM6502() {
    if (Instance) throw std::logic_error("Only a single instance of TM6502 can exist!");
    FMemory = std::make_unique<uint8_t[]>(MemorySize); // zero-filled
    FMemoryStream.setData(
        QByteArray::fromRawData(reinterpret_cast<const char *>(FMemory.get()), MemorySize));
    FMemoryStream.open(QIODevice::ReadOnly);
    FRunFlags.fill(true);
    FBreakResume.fill(-1);
    Instance = this;
}

TM6502::~TM6502() {
    if (Instance == this) Instance = nullptr;
    for (TCoreRecord *&core : FCores) {
        M6502_delete(core);
        core = nullptr;
    }
}

void TM6502::BadIndex(uint8_t Index) {
    throw std::out_of_range("Core index out of range: " + SlotText(Index));
}

void TM6502::MissingCore(uint8_t Index) {
    throw std::out_of_range("No core in slot " + SlotText(Index));
}

void TM6502::UpdateActive(uint8_t Index) {
    FBudget = 0; // a running RunFor looks at the flags again
    const uint32_t bit = 1u << Index;
    if (FCores[Index] && FRunFlags[Index])
        FActive |= bit;
    else
        FActive &= ~bit;
}

uint8_t TM6502::AddCore() {
    for (uint8_t i = 0; i < MaxCores; ++i) {
        if (FCores[i]) continue;
        AddCoreAt(i);
        return i;
    }
    return NoCore;
}

void TM6502::AddCoreAt(uint8_t Index) {
    CheckIndex(Index);
    if (FCores[Index]) return;
    TCoreRecord *core = M6502_new(nullptr, FMemory.get(), nullptr);
    if (!core) throw std::bad_alloc();
    FCores[Index] = core;
    FCycleCount[Index] = 0;
    FInstructionCount[Index] = 0;
    FWatches[Index].reset(); // the new core's trap table is empty
    UpdateActive(Index);
}

void TM6502::DeleteCore(uint8_t Index) {
    CheckIndex(Index);
    if (!FCores[Index]) return;
    M6502_delete(FCores[Index]);
    FCores[Index] = nullptr;
    FWatches[Index].reset();
    UpdateActive(Index);
}

uint8_t TM6502::CoreCount() const {
    uint8_t n = 0;
    for (const TCoreRecord *core : FCores)
        n += core != nullptr;
    return n;
}

void TM6502::SetCoreCount(uint8_t N) {
    const uint8_t current = CoreCount();
    if (N == current || N > 31) return;
    if (N > current) {
        for (int i = current; i < N; ++i)
            AddCore();
        return;
    }
    // Slots fill from 0 upward, so the highest ones go first.
    for (int i = MaxCores - 1; i >= 0 && CoreCount() > N; --i)
        DeleteCore(uint8_t(i));
}

void TM6502::SetEnabled(uint8_t Index, bool Value) {
    CheckIndex(Index);
    const bool changed = FRunFlags[Index] != Value;
    FRunFlags[Index] = Value;
    UpdateActive(Index);
    if (changed && FRunFlagObserver) FRunFlagObserver(Index, Value);
}

bool TM6502::Enabled(uint8_t Index) const {
    CheckIndex(Index);
    return FRunFlags[Index];
}

bool TM6502::Occupied(uint8_t Index) const {
    CheckIndex(Index);
    return FCores[Index] != nullptr;
}

void TM6502::Step() {
    // The mask is read afresh for every slot, so a run flag that a trap
    // handler changes takes effect for the slots not yet visited.
    for (unsigned i = 0; i < MaxCores; ++i) {
        const uint32_t pending = FActive & (~0u << i);
        if (!pending) break;
        i = unsigned(std::countr_zero(pending));
        if (FDebugged & (1u << i))
            StepDebug(uint8_t(i));
        else
            Execute(uint8_t(i));
    }
}

int TM6502::Execute(uint8_t Index, TCoreEvent Event) {
    TCoreRecord *core = FCores[Index];
    ICoreMonitor *monitor = FMonitors[Index];
    if (monitor) monitor->BeforeStep(Index, Event);
    int cycles = 0;
    switch (Event) {
    case TCoreEvent::Instruction:
        cycles = M6502_step(core);
        FCycleCount[Index] += unsigned(cycles);
        ++FInstructionCount[Index];
        break;
    case TCoreEvent::Irq: M6502_irq(core); break;
    case TCoreEvent::Nmi: M6502_nmi(core); break;
    case TCoreEvent::Reset: M6502_reset(core); break;
    }
    if (monitor) monitor->AfterStep(Index, Event, cycles);
    return cycles;
}

bool TM6502::BreakStops(uint8_t Index, uint16_t PC) {
    if (FBreakResume[Index] == PC) {
        FBreakResume[Index] = -1;
        return false;
    }
    if (!FBreakHandler || !FBreakHandler(Index)) return false;
    FBreakResume[Index] = PC;
    return true;
}

bool TM6502::StepDebug(uint8_t Index) {
    const uint16_t pc = FCores[Index]->registers->PC;
    const uint8_t *map = FBreakMaps[Index];
    if (map && map[pc] && BreakStops(Index, pc)) return false;
    FBreakResume[Index] = -1;
    Execute(Index);
    return true;
}

int TM6502::StepCore(uint8_t Index) {
    CoreAt(Index);
    FBreakResume[Index] = -1;
    return Execute(Index);
}

uint64_t TM6502::RunFor(uint8_t Index, uint64_t Cycles, bool StopAtLoop) {
    return StopAtLoop ? RunLoop<true>(Index, Cycles) : RunLoop<false>(Index, Cycles);
}

template <bool StopAtLoop> uint64_t TM6502::RunLoop(uint8_t Index, uint64_t Cycles) {
    TCoreRecord *core = CoreAt(Index);
    const uint32_t bit = 1u << Index;
    uint64_t remaining = Cycles, count = 0;
    while (remaining > 0 && (FActive & bit)) {
        const uint16_t pc = core->registers->PC;
        const uint64_t cycles = FCycleCount[Index];
        const uint64_t instructions = FInstructionCount[Index];
        const uint8_t *map = FBreakMaps[Index];
        bool looped = false;
        if (FActive != bit) {
            // Other cores run too: step them all, in slot order.
            Step();
            looped = core->registers->PC == pc;
        } else if (FMonitors[Index] || (map && map[pc])) {
            if (!StepDebug(Index)) break; // a breakpoint stopped it
            looped = core->registers->PC == pc;
        } else {
            // Only this core runs: the core's batched run. A change of any
            // run flag zeroes FBudget, which ends it at once; the loop then
            // looks again, as it does when it stops at a breakpoint.
            FBreakResume[Index] = -1;
            FBudget = remaining;
            uint64_t n = 0;
            int stayed = 0;
            const uint64_t done = StopAtLoop
                                      ? M6502_run_until_loop(core, &FBudget, map, &n, &stayed)
                                      : M6502_run(core, &FBudget, map, &n);
            FBudget = 0;
            FCycleCount[Index] += done;
            FInstructionCount[Index] += n;
            looped = stayed != 0;
        }
        count += FInstructionCount[Index] - instructions;
        remaining -= std::min(remaining, FCycleCount[Index] - cycles);
        if (StopAtLoop && looped) break;
    }
    return count;
}

void TM6502::Reset(uint8_t Index) {
    CoreAt(Index);
    Execute(Index, TCoreEvent::Reset);
}
void TM6502::NMI(uint8_t Index) {
    CoreAt(Index);
    Execute(Index, TCoreEvent::Nmi);
}
void TM6502::IRQ(uint8_t Index) {
    CoreAt(Index);
    Execute(Index, TCoreEvent::Irq);
}

void TM6502::SetCounts(uint8_t Index, uint64_t Cycles, uint64_t Instructions) {
    CheckIndex(Index);
    FCycleCount[Index] = Cycles;
    FInstructionCount[Index] = Instructions;
}

// Debugging ---------------------------------------------------------------------

void TM6502::UpdateDebugged(uint8_t Index) {
    const uint32_t bit = 1u << Index;
    if (FBreakMaps[Index] || FMonitors[Index])
        FDebugged |= bit;
    else
        FDebugged &= ~bit;
    FBudget = 0; // a batched run in progress looks again
}

void TM6502::SetBreakMap(uint8_t Index, const uint8_t *Map) {
    CheckIndex(Index);
    FBreakMaps[Index] = Map;
    UpdateDebugged(Index);
}

void TM6502::SetBreakResume(uint8_t Index, uint16_t Address) {
    CheckIndex(Index);
    FBreakResume[Index] = Address;
}

void TM6502::ClearBreakResume(uint8_t Index) {
    CheckIndex(Index);
    FBreakResume[Index] = -1;
}

void TM6502::SetMonitor(uint8_t Index, ICoreMonitor *Monitor) {
    CheckIndex(Index);
    FMonitors[Index] = Monitor;
    UpdateDebugged(Index);
}

ICoreMonitor *TM6502::Monitor(uint8_t Index) const {
    CheckIndex(Index);
    return FMonitors[Index];
}

void TM6502::SetWatch(uint8_t Index, uint16_t Address, bool Read, bool Write) {
    TCallbackTable *table = CoreAt(Index)->callbacks;
    std::unique_ptr<TWatchTable> &watches = FWatches[Index];
    if (!watches) {
        if (!Read && !Write) return;
        watches = std::make_unique<TWatchTable>();
    }
    uint8_t &kinds = watches->Kinds[Address];
    // The watch trampoline takes the entry's place and keeps the entry.
    const auto place = [&](bool On, uint8_t Bit, TTrapFunction &Entry, TTrapFunction &Kept,
                           TTrapFunction Watch) {
        if (On == bool(kinds & Bit)) return;
        if (On) {
            Kept = Entry;
            Entry = Watch;
            kinds |= Bit;
        } else {
            Entry = Kept;
            Kept = nullptr;
            kinds &= uint8_t(~Bit);
        }
    };
    place(Read, 1, table->read[Address], watches->Read[Address], &WatchReadTrampoline);
    place(Write, 2, table->write[Address], watches->Write[Address], &WatchWriteTrampoline);
}

void TM6502::ClearWatches(uint8_t Index) {
    CoreAt(Index);
    if (!FWatches[Index]) return;
    for (int a = 0; a < MemorySize; ++a)
        if (FWatches[Index]->Kinds[a]) SetWatch(Index, uint16_t(a), false, false);
    FWatches[Index].reset();
}

void TM6502::SetCallback(uint8_t Index, int Kind, uint16_t Address) {
    TCallbackTable *table = CoreAt(Index)->callbacks;
    // Behind a watch, the trap goes where the watch keeps the entry.
    TWatchTable *watches = FWatches[Index].get();
    const uint8_t watched = watches ? watches->Kinds[Address] : 0;
    switch (Kind) {
    case ckRead:
        (watched & 1 ? watches->Read[Address] : table->read[Address]) = &ReadTrampoline;
        break;
    case ckWrite:
        (watched & 2 ? watches->Write[Address] : table->write[Address]) = &WriteTrampoline;
        break;
    case ckCall: table->call[Address] = &CallTrampoline; break;
    default: break;
    }
}

void TM6502::SetReadHandler(uint8_t Index, T6502Event Handler) {
    CheckIndex(Index);
    FReadHandlers[Index] = std::move(Handler);
}

void TM6502::SetWriteHandler(uint8_t Index, T6502Event Handler) {
    CheckIndex(Index);
    FWriteHandlers[Index] = std::move(Handler);
}

void TM6502::SetCallHandler(uint8_t Index, T6502Event Handler) {
    CheckIndex(Index);
    FCallHandlers[Index] = std::move(Handler);
}

int TM6502::IndexOfCore(const TCoreRecord *core) const {
    for (int i = 0; i < MaxCores; ++i)
        if (FCores[i] == core) return i;
    return -1;
}

// Without a handler a trap behaves as if it were not there.
int TM6502::ReadTrampoline(TCoreRecord *core, uint16_t addr, uint8_t) {
    const int i = Instance ? Instance->IndexOfCore(core) : -1;
    if (i >= 0 && Instance->FReadHandlers[i]) return Instance->FReadHandlers[i](Instance, addr, 0);
    return core->memory[addr];
}

int TM6502::WriteTrampoline(TCoreRecord *core, uint16_t addr, uint8_t data) {
    const int i = Instance ? Instance->IndexOfCore(core) : -1;
    if (i >= 0 && Instance->FWriteHandlers[i])
        return Instance->FWriteHandlers[i](Instance, addr, data);
    core->memory[addr] = data;
    return data;
}

int TM6502::CallTrampoline(TCoreRecord *core, uint16_t addr, uint8_t) {
    const int i = Instance ? Instance->IndexOfCore(core) : -1;
    if (i >= 0 && Instance->FCallHandlers[i]) return Instance->FCallHandlers[i](Instance, addr, 0);
    return addr;
}

int TM6502::WatchReadTrampoline(TCoreRecord *core, uint16_t addr, uint8_t) {
    const int i = Instance ? Instance->IndexOfCore(core) : -1;
    if (i < 0) return core->memory[addr];
    const TTrapFunction kept = Instance->FWatches[i]->Read[addr];
    const int value = kept ? kept(core, addr, 0) : core->memory[addr];
    if (Instance->FWatchHandler) Instance->FWatchHandler(uint8_t(i), ckRead, addr, uint8_t(value));
    return value;
}

int TM6502::WatchWriteTrampoline(TCoreRecord *core, uint16_t addr, uint8_t data) {
    const int i = Instance ? Instance->IndexOfCore(core) : -1;
    if (i < 0) {
        core->memory[addr] = data;
        return data;
    }
    const TTrapFunction kept = Instance->FWatches[i]->Write[addr];
    int result = data;
    if (kept)
        result = kept(core, addr, data);
    else
        core->memory[addr] = data;
    if (Instance->FWatchHandler) Instance->FWatchHandler(uint8_t(i), ckWrite, addr, data);
    return result;
}

// Words at $FFFF take their high byte from $0000.
uint16_t TM6502::ReadWord(uint8_t Index, uint16_t Address) const {
    const uint8_t *mem = CoreAt(Index)->memory;
    return uint16_t(mem[Address] | mem[uint16_t(Address + 1)] << 8);
}

void TM6502::WriteWord(uint8_t Index, uint16_t Address, uint16_t Value) {
    uint8_t *mem = CoreAt(Index)->memory;
    mem[Address] = uint8_t(Value);
    mem[uint16_t(Address + 1)] = uint8_t(Value >> 8);
}

uint8_t TM6502::PopByte(uint8_t Index) {
    TCoreRecord *core = CoreAt(Index);
    core->registers->S = uint8_t(core->registers->S + 1);
    return core->memory[0x100 + core->registers->S];
}

uint16_t TM6502::PopReturnAddress(uint8_t Index) {
    const uint8_t lo = PopByte(Index);
    const uint8_t hi = PopByte(Index);
    return uint16_t((hi << 8 | lo) + 1); // $FFFF wraps to $0000
}

void TM6502::ClearMemory() {
    std::memset(FMemory.get(), 0, MemorySize);
}

void TM6502::WriteString(const QByteArray &S, uint16_t Address) {
    const size_t n = std::min<size_t>(size_t(S.size()), size_t(MemorySize - Address));
    std::memcpy(FMemory.get() + Address, S.constData(), n);
}

QByteArray TM6502::ReadString(uint16_t Address) const {
    const char *start = reinterpret_cast<const char *>(FMemory.get()) + Address;
    const size_t room = size_t(MemorySize - Address);
    const void *zero = std::memchr(start, 0, room);
    return QByteArray(start, qsizetype(zero ? static_cast<const char *>(zero) - start : room));
}

size_t TM6502::LoadInto(QIODevice &Stream, uint16_t Address, qint64 MaxCount) {
    const qint64 room = MemorySize - Address;
    const qint64 got =
        Stream.read(reinterpret_cast<char *>(FMemory.get()) + Address, std::min(MaxCount, room));
    return got > 0 ? size_t(got) : 0;
}

size_t TM6502::LoadPRG(QIODevice &Stream) {
    uint8_t header[2];
    if (Stream.read(reinterpret_cast<char *>(header), 2) != 2)
        throw std::runtime_error("Stream read error: a program needs a two-byte load address");
    return LoadAt(Stream, uint16_t(header[0] | header[1] << 8));
}

size_t TM6502::LoadAt(QIODevice &Stream, uint16_t Address) {
    return LoadInto(Stream, Address, MemorySize);
}

size_t TM6502::LoadBytes(QIODevice &Stream, uint16_t Address, uint16_t Count) {
    return LoadInto(Stream, Address, Count);
}

QIODevice &TM6502::MemoryStream() {
    return FMemoryStream;
}
