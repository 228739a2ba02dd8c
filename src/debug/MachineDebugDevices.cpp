/*
 * Tells the step recorder what the game and scenario cores' traps do: the device state to save and
 * restore around a step, which addresses a key poll may write, and what kind of effect a trapped
 * access or call had. For the game core, RestoreState rebuilds the console mode, the capitals
 * switch and the segment digits from the bytes at their ports, so it has to run after memory has
 * been rewound. The scenario core keeps no state and only sorts its calls and the byte after
 * GameSpeed into effects.
 */
#include "MachineDebugDevices.h"

#include "GameMachine.h"
#include "MachineContract.h"

QByteArray TGameDebugDevices::SaveState() const {
    // The whole state is one byte, 1 or 0, for the key-waiting flag; RestoreState reads only
    // State[0].
    return QByteArray(1, FMachine.KeyWaiting() ? '\1' : '\0');
}

void TGameDebugDevices::RestoreState(const QByteArray &State) {
    using namespace MemoryMap;
    // An empty array leaves the flag and the console as they are.
    if (State.isEmpty()) return;
    FMachine.SetKeyWaiting(State[0] != 0);
    const uint8_t *mem = FMachine.MOS6502().Memory();
    TKonsoleModel &console = FMachine.Host().Console();
    // A mode byte above kmRaw is not turned into a mode, so the console keeps its current one.
    if (mem[TerminalMode] <= kmRaw) console.SetMode(TKonsoleMode(mem[TerminalMode]));
    console.SetEnforceCaps(mem[UpperCaseInput] != 0);
    if (FMachine.SegDisplayEnabled())
        for (int i = 0; i < SegmentDigits; ++i)
            FMachine.Host().SetSegmentDigit(i + 1, mem[SegmentDigit1 + i]);
}

int TGameDebugDevices::TrapWrites(uint16_t Address, const uint8_t *, uint16_t *Bytes,
                                  int Max) const {
    using namespace MemoryMap;
    // Only command mode hands a whole line to memory.
    if (Address != KeyReady || FMachine.Host().Console().Mode() == kmCommand || Max < 1) return -1;
    // Outside command mode a KeyReady poll writes only that port, so the recorder compares this
    // one byte instead of all memory; -1 keeps the whole compare.
    Bytes[0] = KeyIn;
    return 1;
}

uint8_t TGameDebugDevices::Effects(const TExecutedInstruction &Step, uint16_t Address,
                                   bool Call) const {
    using namespace MemoryMap;
    if (Call) {
        switch (Address) {
        case StrOut: return seConsole;
        case CFFA1::Dispatch: return seCard;
        case KernelCall: return seHostCall; // may show a message
        default: return 0;
        }
    }
    // Plain accesses: the output ports are console effects, and KeyReady counts as keys only when
    // the step changed memory.
    switch (Address) {
    case CharOut:
    case DecimalOut:
    case HexOut: return seConsole;
    // A key or a command line fetched while the program waited.
    case KeyReady: return Step.Changes.isEmpty() ? 0 : seKeys;
    default: return 0;
    }
}

uint8_t TScenarioDebugDevices::Effects(const TExecutedInstruction &, uint16_t Address,
                                       bool Call) const {
    using namespace ScenarioMap;
    if (Call) {
        switch (Address) {
        case PrintCall: return seConsole;
        case TitleCall:
        case ScenarioCall:
        case GameCall:
        case EndCall: return seHostCall;
        default: return 0;
        }
    }
    return Address == GameSpeed + 1 ? seHostCall : 0;
}
