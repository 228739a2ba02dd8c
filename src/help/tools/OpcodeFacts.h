// The core's opcode table as the manual presents it: mnemonic and addressing
// mode of every opcode, and what each addressing mode looks like in assembly
// source.
#pragma once

#include "OpcodeTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TModeInfo {
    TAddressMode Mode;
    const char *Key;      // short name: "zpx"
    const char *Name;     // "Zero page,X"
    const char *Bookmark; // anchor on the addressing page: "zeropagex"
    const char *Operand;  // example operand: "$44,X"
    const char *Short;    // matrix label: "zp,X"
};

struct TOpcodeFact {
    uint8_t Opcode = 0;
    std::string Mnemonic;
    TAddressMode Mode = TAddressMode::Implied;
    bool Documented = false;
};

const TModeInfo &ModeInfo(TAddressMode Mode);
const std::vector<TModeInfo> &AllModes();
// Looks a mode up by its bookmark; null when there is none.
const TModeInfo *ModeByBookmark(const std::string &Bookmark);

// All 256 opcodes in opcode order.
const std::array<TOpcodeFact, 256> &OpcodeFacts();

// Sorted, without repeats.
std::vector<std::string> DocumentedMnemonics();
std::vector<std::string> UndocumentedMnemonics();

// "LDA $4400,X", "ASL A", "CLC".
std::string SourceSyntax(const TOpcodeFact &Fact);
