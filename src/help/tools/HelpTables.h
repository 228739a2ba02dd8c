// HTML for the generated parts of the 6502 manual: the addressing-mode tables
// of the instructions, the opcode matrix and list, and the cross-reference
// lists. Everything comes from the encoding table and the measured timings.
#pragma once

#include "OpcodeFacts.h"
#include "OpcodeMeasure.h"

#include <array>
#include <string>

class THelpTables {
public:
    explicit THelpTables(const std::array<TOpcodeTiming, 256> &Timings) : FTimings(Timings) {}

    // Flags line and addressing-mode table of one mnemonic: its documented
    // opcodes, or its undocumented ones. Empty when it has none.
    std::string OpcodeTable(const std::string &Mnemonic, bool Documented) const;
    // 16 x 16 matrix of all opcodes.
    std::string OpcodeMatrix() const;
    // All opcodes, one row each.
    std::string OpcodeList() const;
    // Links to the documented instructions that have this addressing mode;
    // empty when the bookmark names no mode.
    std::string ModeUsers(const std::string &ModeBookmark) const;
    // Links to every documented instruction.
    std::string MnemonicIndex() const;

    // "N Z C", or "none".
    static std::string FlagNames(uint8_t Flags, bool Linked);

private:
    std::string CyclesText(const TOpcodeTiming &t) const;
    std::string CyclesShort(const TOpcodeTiming &t) const;
    std::string BranchNote() const;

    const std::array<TOpcodeTiming, 256> &FTimings;
};
