// What the emulator core does with each opcode, measured by running it.
#pragma once

#include "OpcodeFacts.h"

#include <array>
#include <cstdint>

struct TOpcodeTiming {
    int Length = 0;          // bytes: PC advance, or the operand bytes that matter
    int Cycles = 0;          // no page crossed, branch not taken
    int PageCross = 0;       // extra cycles when the indexed address lies in another page
    int BranchTaken = 0;     // extra cycles for a taken branch
    int BranchPageCross = 0; // further extra when the branch target lies in another page
    uint8_t Flags = 0;       // status bits (N V D I Z C) that the instruction ever changed
    bool Jams = false;       // the program counter does not move
};

// Runs every opcode on the core. Throws std::runtime_error when a
// measurement contradicts the core's opcode table (length, cycles, page
// penalty, flags).
std::array<TOpcodeTiming, 256> MeasureOpcodes();
