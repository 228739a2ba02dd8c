/*
 * Lists the stack bytes from S + 1 to $01FF and marks each pair whose little-endian word, minus 2,
 * addresses a JSR opcode as a return address.
 */
#include "StackPage.h"

QList<TStackEntry> StackEntries(const uint8_t *Memory, uint8_t S) {
    constexpr uint8_t OpJSR = 0x20;
    QList<TStackEntry> entries;
    for (int i = S + 1; i <= 0xFF; ++i)
        entries.append({uint16_t(0x100 + i), Memory[0x100 + i]});
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        const uint16_t pushed = uint16_t(entries[i].Value | entries[i + 1].Value << 8);
        // JSR pushes its own address + 2, so the JSR sits at the pushed word - 2 and RTS goes on
        // at the word + 1.
        const uint16_t call = uint16_t(pushed - 2);
        if (Memory[call] != OpJSR) continue;
        for (qsizetype j : {i, i + 1}) {
            entries[j].ReturnTo = uint16_t(pushed + 1);
            entries[j].CallAt = call;
        }
        entries[i].ReturnLow = true;
        entries[i + 1].ReturnHigh = true;
        // A matched pair is skipped whole, so its high byte never starts another pair.
        ++i;
    }
    return entries;
}
