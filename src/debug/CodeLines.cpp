#include "CodeLines.h"

#include <algorithm>

std::vector<TDisassembly> CodeLinesFrom(const TMemoryReader &Read, uint16_t Address, int Count,
                                        const TLabelLookup &Labels) {
    std::vector<TDisassembly> lines;
    lines.reserve(size_t(std::max(0, Count)));
    uint32_t at = Address;
    for (int i = 0; i < Count && at <= 0xFFFF; ++i) {
        lines.push_back(Disassemble(uint16_t(at), Read, Labels));
        at += uint32_t(lines.back().Length);
    }
    return lines;
}

uint16_t PreviousInstruction(const TMemoryReader &Read, uint16_t Address) {
    if (Address == 0) return 0;
    // Decoding from a few bytes further back falls into step with the real
    // instruction boundaries within a few instructions; the start that meets
    // Address from the farthest back is the most likely one.
    constexpr int Lookback = 24;
    const int first = std::max(0, int(Address) - Lookback);
    for (int start = first; start < Address; ++start) {
        int at = start, previous = -1;
        while (at < Address) {
            previous = at;
            at += OpcodeInfo(Read(uint16_t(at))).Length;
        }
        if (at == Address && previous >= 0) return uint16_t(previous);
    }
    return uint16_t(Address - 1);
}

uint16_t InstructionsBefore(const TMemoryReader &Read, uint16_t Address, int Lines) {
    for (int i = 0; i < Lines && Address > 0; ++i)
        Address = PreviousInstruction(Read, Address);
    return Address;
}
