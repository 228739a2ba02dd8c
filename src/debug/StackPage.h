// The stack page as a debugger shows it: the bytes above S, with the pairs
// that look like JSR return addresses marked.
#pragma once

#include <QList>

#include <cstdint>

struct TStackEntry {
    uint16_t Address = 0; // $0100 + S + 1 upwards
    uint8_t Value = 0;
    // Part of a return address: the low byte (first) or the high byte.
    bool ReturnLow = false;
    bool ReturnHigh = false;
    uint16_t ReturnTo = 0; // where the RTS goes: the pushed address + 1
    uint16_t CallAt = 0;   // the JSR that pushed it
};

// The entries from S + 1 to $01FF. A byte pair (low, high) is a return
// address when the address it holds minus 2 is a JSR opcode.
QList<TStackEntry> StackEntries(const uint8_t *Memory, uint8_t S);
