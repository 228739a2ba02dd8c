/*
 * Records one step of a 6502 core: Begin captures the registers, instruction bytes, data address
 * and the memory bytes the step can change, and End compares them afterwards to fill the step's
 * Changes. ForecastStep predicts those bytes from the opcode: stack pushes, the operand's address,
 * or all 64K when a trapped call or an unstable store may write anywhere. On a trapped step the
 * core's devices save their state around it, can narrow the compare through TrapWrites, and sort
 * out its effects. Begin and End come in pairs on one record, sharing FForecast, FOld, FSnapshot
 * and FStepDevices between them.
 */
#include "StepRecorder.h"

#include "OpcodeTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace {

constexpr uint8_t OpBRK = 0x00, OpPHP = 0x08, OpJSR = 0x20, OpPHA = 0x48, OpJMP = 0x4C;

uint16_t WordAt(const uint8_t *Memory, uint16_t Address) {
    return uint16_t(Memory[Address] | Memory[uint16_t(Address + 1)] << 8);
}

uint16_t ZeroPageWord(const uint8_t *Memory, uint8_t Address) {
    // The high byte is read from Address + 1 wrapped inside the zero page, so a pointer at $FF
    // takes its high byte from $00.
    return uint16_t(Memory[Address] | Memory[uint8_t(Address + 1)] << 8);
}

// The unstable stores whose address can take the stored value as its high byte.
bool HighByteStore(uint8_t Opcode) {
    return Opcode == 0x93 || Opcode == 0x9B || Opcode == 0x9C || Opcode == 0x9E || Opcode == 0x9F;
}

void AddStack(TStepForecast &F, uint8_t S, int Pushes) {
    for (int i = 0; i < Pushes; ++i)
        F.Addresses[F.Count++] = uint16_t(0x100 | uint8_t(S - i));
}

void CallAt(TStepForecast &F, const TCallbackTable &Traps, uint16_t Target) {
    // Only a call trap at the target matters; a trapped call can write any memory, so all of it is
    // compared.
    if (!Traps.call[Target]) return;
    F.Trap = F.TrapCall = F.WholeMemory = true;
    F.TrapAddress = Target;
}

// What a forecast looks at for each opcode.
enum TForecastKind : uint8_t { fkNone, fkOperand, fkWhole, fkPush, fkJsr, fkJmp, fkBrk };

// How an instruction with a data operand uses it: stores write, the
// read-modify-write group reads and writes, the others read.
uint8_t DataAccessOf(const char *Mnemonic) {
    static const char *const stores[] = {"STA", "STX", "STY", "SAX", "SHA", "SHX", "SHY", "TAS"};
    static const char *const modifies[] = {"ASL", "LSR", "ROL", "ROR", "INC", "DEC",
                                           "SLO", "RLA", "SRE", "RRA", "DCP", "ISC"};
    const auto among = [Mnemonic](const auto &Names) {
        return std::any_of(std::begin(Names), std::end(Names),
                           [Mnemonic](const char *n) { return std::strcmp(n, Mnemonic) == 0; });
    };
    if (among(stores)) return daWrite;
    if (among(modifies)) return daRead | daWrite;
    return daRead;
}

struct TForecastKinds {
    // Indexed by opcode and built once, on the first call to ForecastKinds.
    std::array<TForecastKind, 256> Of{};
    std::array<uint8_t, 256> Access{}; // TDataAccess bits
    TForecastKinds() {
        for (int op = 0; op < 256; ++op) {
            const TOpcodeInfo &info = OpcodeInfo(uint8_t(op));
            switch (info.Mode) {
            case TAddressMode::ZeroPage:
            case TAddressMode::ZeroPageX:
            case TAddressMode::ZeroPageY:
            case TAddressMode::Absolute:
            case TAddressMode::AbsoluteX:
            case TAddressMode::AbsoluteY:
            case TAddressMode::IndexedIndirect:
            case TAddressMode::IndirectIndexed:
                Of[size_t(op)] = fkOperand;
                Access[size_t(op)] = DataAccessOf(info.Mnemonic);
                break;
            default: break;
            }
            // These stores can write away from the operand's address, so they always get the whole
            // compare.
            if (HighByteStore(uint8_t(op))) Of[size_t(op)] = fkWhole;
        }
        // Push, JSR, JMP and BRK override the kinds taken from the addressing mode.
        Of[OpPHA] = Of[OpPHP] = fkPush;
        Of[OpJSR] = fkJsr;
        Of[OpJMP] = fkJmp;
        Of[OpBRK] = fkBrk;
    }
};

const TForecastKinds &ForecastKinds() {
    static const TForecastKinds kinds;
    return kinds;
}

// Where a store of the unstable high-byte group goes: on a page cross the
// stored value replaces the address's high byte.
uint16_t HighByteStoreAddress(uint16_t PC, const TCPURegisters &R, const uint8_t *Memory) {
    const uint8_t op = Memory[PC];
    const uint16_t base = op == 0x93 ? ZeroPageWord(Memory, Memory[uint16_t(PC + 1)])
                                     : WordAt(Memory, uint16_t(PC + 1));
    const uint8_t index = op == 0x9C ? R.X : R.Y;
    const uint8_t source = op == 0x9E ? R.X : op == 0x9C ? R.Y : uint8_t(R.A & R.X);
    const uint16_t address = uint16_t(base + index);
    // Without a page cross the address is simply base + index.
    if (((base & 0xFF) + index) <= 0xFF) return address;
    // For example, base $12F0, Y $20 and A AND X = $05 cross the page: the high byte becomes $05
    // AND $13 = $01, so the store goes to $0110 instead of $1310.
    const uint8_t value = uint8_t(source & ((base >> 8) + 1));
    return uint16_t(value << 8 | (address & 0xFF));
}

} // namespace

bool OperandAddress(uint16_t Address, const TCPURegisters &R, const uint8_t *Memory,
                    uint16_t &Effective) {
    const uint8_t opcode = Memory[Address];
    // JSR and JMP use their absolute operand as a target, not as data, so they have no data
    // address.
    if (opcode == OpJSR || opcode == OpJMP) return false;
    const uint8_t b1 = Memory[uint16_t(Address + 1)];
    const uint16_t word = WordAt(Memory, uint16_t(Address + 1));
    switch (OpcodeInfo(opcode).Mode) {
    case TAddressMode::ZeroPage: Effective = b1; return true;
    case TAddressMode::ZeroPageX: Effective = uint8_t(b1 + R.X); return true;
    case TAddressMode::ZeroPageY: Effective = uint8_t(b1 + R.Y); return true;
    case TAddressMode::Absolute: Effective = word; return true;
    case TAddressMode::AbsoluteX: Effective = uint16_t(word + R.X); return true;
    case TAddressMode::AbsoluteY: Effective = uint16_t(word + R.Y); return true;
    case TAddressMode::IndexedIndirect:
        // The pointer's zero-page address wraps: b1 $FF with X = 2 reads the pointer at $01.
        Effective = ZeroPageWord(Memory, uint8_t(b1 + R.X));
        return true;
    case TAddressMode::IndirectIndexed:
        // Y is added after the pointer is read, and the sum wraps at 64K.
        Effective = uint16_t(ZeroPageWord(Memory, b1) + R.Y);
        return true;
    default: return false;
    }
}

TStepForecast ForecastStep(const TCoreRecord &Core, TCoreEvent Event) {
    TStepForecast f;
    const TCPURegisters &r = *Core.registers;
    const uint8_t *mem = Core.memory;
    const TCallbackTable &traps = *Core.callbacks;
    switch (Event) {
    case TCoreEvent::Reset: return f;
    case TCoreEvent::Irq:
        if (r.P & sbI) return f; // ignored
        [[fallthrough]];
    case TCoreEvent::Nmi:
        // An interrupt pushes the PC and P, three bytes, and goes through its vector; a trap there
        // counts as a trapped call.
        AddStack(f, r.S, 3);
        CallAt(f, traps, WordAt(mem, Event == TCoreEvent::Irq ? 0xFFFE : 0xFFFA));
        return f;
    case TCoreEvent::Instruction: break;
    }

    const uint16_t pc = r.PC;
    const uint8_t opcode = mem[pc];
    switch (ForecastKinds().Of[opcode]) {
    case fkNone: return f;
    case fkPush: AddStack(f, r.S, 1); return f;
    case fkBrk:
        AddStack(f, r.S, 3);
        CallAt(f, traps, WordAt(mem, 0xFFFE));
        return f;
    case fkJsr:
        AddStack(f, r.S, 2);
        // On the stack page the pushes can change the target's high byte.
        if ((pc & 0xFF00) == 0x0100 || (uint16_t(pc + 2) & 0xFF00) == 0x0100) f.WholeMemory = true;
        CallAt(f, traps, WordAt(mem, uint16_t(pc + 1)));
        return f;
    // JMP writes nothing; only a call trap at its target matters.
    case fkJmp: CallAt(f, traps, WordAt(mem, uint16_t(pc + 1))); return f;
    case fkWhole: f.WholeMemory = true; break;
    case fkOperand: break;
    }
    uint16_t ea = 0;
    if (!OperandAddress(pc, r, mem, ea)) return f;
    // The operand's address is forecast for reads too; End records it only when its byte changed.
    f.Addresses[f.Count++] = ea;
    // A read or write trap there makes this a device step, compared whole unless TrapWrites
    // narrows it.
    if (traps.read[ea] || traps.write[ea]) {
        f.Trap = f.WholeMemory = true;
        f.TrapAddress = ea;
    }
    return f;
}

TStepRecorder::TStepRecorder() = default;

void TStepRecorder::SetDevices(uint8_t Slot, IDebugDevices *Devices) {
    TM6502::CheckIndex(Slot);
    FDevices[Slot] = Devices;
}

IDebugDevices *TStepRecorder::Devices(uint8_t Slot) const {
    // A slot outside the array has no devices.
    return Slot < FDevices.size() ? FDevices[Slot] : nullptr;
}

void TStepRecorder::Begin(const TM6502 &Binding, uint8_t Slot, TCoreEvent Event,
                          TExecutedInstruction &Into) {
    const TCoreRecord &core = Binding.CoreRecord(Slot);
    const TCPURegisters &r = *core.registers;
    const uint8_t *mem = core.memory;
    // The record is kept so that End writes into the same slot.
    FRecord = &Into;
    Into.Core = Slot;
    switch (Event) {
    case TCoreEvent::Instruction: Into.Kind = TStepKind::Instruction; break;
    case TCoreEvent::Irq: Into.Kind = TStepKind::Irq; break;
    case TCoreEvent::Nmi: Into.Kind = TStepKind::Nmi; break;
    case TCoreEvent::Reset: Into.Kind = TStepKind::Reset; break;
    }
    Into.Address = r.PC;
    for (int i = 0; i < 3; ++i)
        Into.Bytes[i] = Event == TCoreEvent::Instruction ? mem[uint16_t(r.PC + i)] : 0;
    Into.Before = r;
    Into.CyclesBefore = Binding.CycleCount(Slot);
    Into.InstructionsBefore = Binding.InstructionCount(Slot);
    // A slot of the history is reused: emptied without giving back storage.
    while (!Into.Changes.isEmpty())
        Into.Changes.removeLast();
    Into.Effects = 0;
    Into.DataAccess = 0;
    Into.DataAddress = 0;
    if (Event == TCoreEvent::Instruction) {
        const uint8_t opcode = mem[r.PC];
        uint16_t ea = 0;
        // The unstable stores get their page-cross address; other data instructions use the plain
        // operand address.
        if (HighByteStore(opcode)) {
            Into.DataAddress = HighByteStoreAddress(r.PC, r, mem);
            Into.DataAccess = daWrite;
        } else if (ForecastKinds().Access[opcode] && OperandAddress(r.PC, r, mem, ea)) {
            Into.DataAddress = ea;
            Into.DataAccess = ForecastKinds().Access[opcode];
        }
    }
    if (!Into.DevicesBefore.isEmpty()) Into.DevicesBefore.clear();
    if (!Into.DevicesAfter.isEmpty()) Into.DevicesAfter.clear();

    FForecast = ForecastStep(core, Event);
    // Device state is saved only around steps that touch a trap.
    FStepDevices = FForecast.Trap ? Devices(Slot) : nullptr;
    if (FStepDevices) Into.DevicesBefore = FStepDevices->SaveState();
    // A read or write trap is compared whole only for devices that may
    // write anywhere from it (a key poll runs all the time).
    if (FStepDevices && !FForecast.TrapCall) {
        // TrapWrites appends its addresses after the forecast ones, within the array's free room.
        const int room = int(std::size(FForecast.Addresses)) - FForecast.Count;
        const int n = FStepDevices->TrapWrites(FForecast.TrapAddress, mem,
                                               FForecast.Addresses + FForecast.Count, room);
        // -1 keeps the whole compare; 0 or more replaces it with the listed addresses.
        if (n >= 0) {
            FForecast.Count += n;
            FForecast.WholeMemory = false;
        }
    }
    if (FForecast.WholeMemory) {
        // The 64K snapshot buffer is made on first need and reused by later steps.
        if (!FSnapshot) FSnapshot = std::make_unique<uint8_t[]>(TM6502::MemorySize);
        std::memcpy(FSnapshot.get(), mem, TM6502::MemorySize);
        return;
    }
    for (int i = 0; i < FForecast.Count; ++i)
        FOld[i] = mem[FForecast.Addresses[i]];
}

void TStepRecorder::End(const TM6502 &Binding, int Cycles) {
    TExecutedInstruction &rec = *FRecord;
    const TCoreRecord &core = Binding.CoreRecord(rec.Core);
    const uint8_t *mem = core.memory;
    rec.After = *core.registers;
    rec.Cycles = Cycles;
    if (FStepDevices) rec.DevicesAfter = FStepDevices->SaveState();
    if (FForecast.WholeMemory) {
        // Equal blocks are skipped with one compare each.
        constexpr int Block = 64;
        const uint8_t *old = FSnapshot.get();
        // For example, a single changed byte at $0234 makes only the block $0200-$023F be compared
        // byte by byte.
        for (int at = 0; at < TM6502::MemorySize; at += Block) {
            if (std::memcmp(old + at, mem + at, Block) == 0) continue;
            for (int a = at; a < at + Block; ++a)
                if (old[a] != mem[a]) rec.Changes.append({uint16_t(a), old[a], mem[a]});
        }
    } else {
        for (int i = 0; i < FForecast.Count; ++i) {
            const uint16_t a = FForecast.Addresses[i];
            // An address listed twice, say by a push and by TrapWrites, is recorded once.
            if (mem[a] == FOld[i] || rec.ChangeAt(a)) continue;
            rec.Changes.append({a, FOld[i], mem[a]});
        }
    }
    // Effects are sorted out after Changes is filled, since the game devices' KeyReady case looks
    // at it.
    if (FStepDevices)
        rec.Effects = FStepDevices->Effects(rec, FForecast.TrapAddress, FForecast.TrapCall);
}
