/*
 * Presents the core's opcode table the way the manual needs it: a fixed list of addressing-mode
 * descriptions indexed by the mode's enum value, and an array of 256 opcode facts copied once from
 * OpcodeInfo. ModeInfo checks that the list's order still matches the enum, so a new mode's row
 * must go at its enum position. The mnemonic lists pass through a std::set, which makes them
 * sorted and free of repeats. SourceSyntax joins a mnemonic to its mode's example operand.
 */
#include "OpcodeFacts.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

// Rows must follow TAddressMode's numeric order, because ModeInfo indexes by the enum value and
// throws when a row is out of place. Implied's empty operand is what makes SourceSyntax print the
// bare mnemonic.
const std::vector<TModeInfo> Modes = {
    {TAddressMode::Implied, "imp", "Implied", "implied", "", "impl"},
    {TAddressMode::Accumulator, "acc", "Accumulator", "accumulator", "A", "A"},
    {TAddressMode::Immediate, "imm", "Immediate", "immediate", "#$44", "#"},
    {TAddressMode::ZeroPage, "zp", "Zero page", "zeropage", "$44", "zp"},
    {TAddressMode::ZeroPageX, "zpx", "Zero page,X", "zeropagex", "$44,X", "zp,X"},
    {TAddressMode::ZeroPageY, "zpy", "Zero page,Y", "zeropagey", "$44,Y", "zp,Y"},
    {TAddressMode::Absolute, "abs", "Absolute", "absolute", "$4400", "abs"},
    {TAddressMode::AbsoluteX, "abx", "Absolute,X", "absolutex", "$4400,X", "abs,X"},
    {TAddressMode::AbsoluteY, "aby", "Absolute,Y", "absolutey", "$4400,Y", "abs,Y"},
    {TAddressMode::Indirect, "ind", "Indirect", "indirect", "($4400)", "(abs)"},
    {TAddressMode::IndexedIndirect, "izx", "Indexed indirect (zp,X)", "indexedindirect", "($44,X)",
     "(zp,X)"},
    {TAddressMode::IndirectIndexed, "izy", "Indirect indexed (zp),Y", "indirectindexed", "($44),Y",
     "(zp),Y"},
    {TAddressMode::Relative, "rel", "Relative", "relative", "label", "rel"},
};

std::array<TOpcodeFact, 256> BuildFacts() {
    std::array<TOpcodeFact, 256> facts;
    for (int op = 0; op < 256; ++op) {
        const TOpcodeInfo &info = OpcodeInfo(uint8_t(op));
        // One fact per opcode, so facts[op].Opcode always equals op.
        facts[op] = {uint8_t(op), info.Mnemonic, info.Mode, info.Documented()};
    }
    return facts;
}

std::vector<std::string> Mnemonics(bool Documented) {
    // A mnemonic shared by several opcodes is inserted repeatedly but listed once, in sorted
    // order.
    std::set<std::string> names;
    for (const TOpcodeFact &f : OpcodeFacts())
        if (f.Documented == Documented) names.insert(f.Mnemonic);
    return {names.begin(), names.end()};
}

} // namespace

const TModeInfo &ModeInfo(TAddressMode Mode) {
    // at() throws std::out_of_range for an enum value beyond the table's end.
    const TModeInfo &m = Modes.at(size_t(Mode));
    if (m.Mode != Mode) throw std::logic_error("mode table out of order");
    return m;
}

const std::vector<TModeInfo> &AllModes() {
    return Modes;
}

const TModeInfo *ModeByBookmark(const std::string &Bookmark) {
    // Linear search; the returned pointer refers to the static table and stays valid for the whole
    // program.
    for (const TModeInfo &m : Modes)
        if (Bookmark == m.Bookmark) return &m;
    return nullptr;
}

const std::array<TOpcodeFact, 256> &OpcodeFacts() {
    // Function-local static: built on the first call only, with initialization guaranteed to
    // happen once.
    static const std::array<TOpcodeFact, 256> facts = BuildFacts();
    return facts;
}

std::vector<std::string> DocumentedMnemonics() {
    return Mnemonics(true);
}

std::vector<std::string> UndocumentedMnemonics() {
    return Mnemonics(false);
}

std::string SourceSyntax(const TOpcodeFact &Fact) {
    // AbsoluteX gives "LDA $4400,X"; Implied has no operand, so the result is just "CLC".
    const std::string operand = ModeInfo(Fact.Mode).Operand;
    return operand.empty() ? Fact.Mnemonic : Fact.Mnemonic + " " + operand;
}
