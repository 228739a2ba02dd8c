// Lines of disassembly around an address, for a view that scrolls through
// memory both ways although instructions differ in length.
#pragma once

#include "Disassembler.h"

#include <cstdint>
#include <vector>

// Count instructions from Address on, operands named by Labels when given.
std::vector<TDisassembly> CodeLinesFrom(const TMemoryReader &Read, uint16_t Address, int Count,
                                        const TLabelLookup &Labels = {});

// The start of the instruction before the one at Address: the one that ends
// at Address when decoding from further back lands there, else Address - 1.
uint16_t PreviousInstruction(const TMemoryReader &Read, uint16_t Address);

// The address Lines instructions before Address (fewer at $0000).
uint16_t InstructionsBefore(const TMemoryReader &Read, uint16_t Address, int Lines);
