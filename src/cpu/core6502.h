// NMOS 6502 core with per-address read, write and call traps.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct TCPURegisters {
    uint8_t A, X, Y, P, S, Pad;
    uint16_t PC;
};

struct TCoreRecord;

typedef int (*TTrapFunction)(TCoreRecord *core, uint16_t addr, uint8_t data);

struct TCallbackTable {
    TTrapFunction read[0x10000];
    TTrapFunction write[0x10000];
    TTrapFunction call[0x10000];
};

struct TCoreRecord {
    TCPURegisters *registers;
    uint8_t *memory;
    TCallbackTable *callbacks;
};

// Null registers or callbacks make the core allocate its own (registers zero,
// table empty); null memory makes it allocate 64 KiB of zeros.
TCoreRecord *M6502_new(TCPURegisters *registers, uint8_t *memory, TCallbackTable *callbacks);
void M6502_delete(TCoreRecord *core);
void M6502_reset(TCoreRecord *core);
void M6502_nmi(TCoreRecord *core);
void M6502_irq(TCoreRecord *core);
int M6502_step(TCoreRecord *core); // one instruction; returns its clock cycles

// Runs instructions while the cycles used stay below *Budget, which is read
// before every instruction (a trap handler ends the run by setting it to 0).
// With Breaks (65536 bytes), the run also ends when the PC reaches an address
// whose byte is not zero; that instruction is not executed. Returns the
// cycles used; *Instructions, when given, gets the instructions executed.
uint64_t M6502_run(TCoreRecord *core, const volatile uint64_t *Budget, const uint8_t *Breaks,
                   uint64_t *Instructions);
// M6502_run that also ends after an instruction that leaves the PC where it
// was (a jump, branch or call to itself, a jam); *Looped, when given, gets 1
// if that ended it, else 0.
uint64_t M6502_run_until_loop(TCoreRecord *core, const volatile uint64_t *Budget,
                              const uint8_t *Breaks, uint64_t *Instructions, int *Looped);

#ifdef __cplusplus
}
#endif
