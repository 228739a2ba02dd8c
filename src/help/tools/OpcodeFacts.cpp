#include "OpcodeFacts.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

const std::vector<TModeInfo> Modes = {
    {TMode::Implied, "imp", "Implied", "implied", "", "impl", 1},
    {TMode::Accumulator, "acc", "Accumulator", "accumulator", "A", "A", 1},
    {TMode::Immediate, "imm", "Immediate", "immediate", "#$44", "#", 2},
    {TMode::ZeroPage, "zp", "Zero page", "zeropage", "$44", "zp", 2},
    {TMode::ZeroPageX, "zpx", "Zero page,X", "zeropagex", "$44,X", "zp,X", 2},
    {TMode::ZeroPageY, "zpy", "Zero page,Y", "zeropagey", "$44,Y", "zp,Y", 2},
    {TMode::Absolute, "abs", "Absolute", "absolute", "$4400", "abs", 3},
    {TMode::AbsoluteX, "abx", "Absolute,X", "absolutex", "$4400,X", "abs,X", 3},
    {TMode::AbsoluteY, "aby", "Absolute,Y", "absolutey", "$4400,Y", "abs,Y", 3},
    {TMode::Indirect, "ind", "Indirect", "indirect", "($4400)", "(abs)", 3},
    {TMode::IndexedIndirect, "izx", "Indexed indirect (zp,X)", "indexedindirect", "($44,X)",
     "(zp,X)", 2},
    {TMode::IndirectIndexed, "izy", "Indirect indexed (zp),Y", "indirectindexed", "($44),Y",
     "(zp),Y", 2},
    {TMode::Relative, "rel", "Relative", "relative", "label", "rel", 2},
};

// One row per high nibble; a leading '*' marks an undocumented opcode.
const char *const Rows[16] = {
    "BRK imp |ORA izx |*JAM imp|*SLO izx|*NOP zp |ORA zp  |ASL zp  |*SLO zp |"
    "PHP imp |ORA imm |ASL acc |*ANC imm|*NOP abs|ORA abs |ASL abs |*SLO abs",
    "BPL rel |ORA izy |*JAM imp|*SLO izy|*NOP zpx|ORA zpx |ASL zpx |*SLO zpx|"
    "CLC imp |ORA aby |*NOP imp|*SLO aby|*NOP abx|ORA abx |ASL abx |*SLO abx",
    "JSR abs |AND izx |*JAM imp|*RLA izx|BIT zp  |AND zp  |ROL zp  |*RLA zp |"
    "PLP imp |AND imm |ROL acc |*ANC imm|BIT abs |AND abs |ROL abs |*RLA abs",
    "BMI rel |AND izy |*JAM imp|*RLA izy|*NOP zpx|AND zpx |ROL zpx |*RLA zpx|"
    "SEC imp |AND aby |*NOP imp|*RLA aby|*NOP abx|AND abx |ROL abx |*RLA abx",
    "RTI imp |EOR izx |*JAM imp|*SRE izx|*NOP zp |EOR zp  |LSR zp  |*SRE zp |"
    "PHA imp |EOR imm |LSR acc |*ALR imm|JMP abs |EOR abs |LSR abs |*SRE abs",
    "BVC rel |EOR izy |*JAM imp|*SRE izy|*NOP zpx|EOR zpx |LSR zpx |*SRE zpx|"
    "CLI imp |EOR aby |*NOP imp|*SRE aby|*NOP abx|EOR abx |LSR abx |*SRE abx",
    "RTS imp |ADC izx |*JAM imp|*RRA izx|*NOP zp |ADC zp  |ROR zp  |*RRA zp |"
    "PLA imp |ADC imm |ROR acc |*ARR imm|JMP ind |ADC abs |ROR abs |*RRA abs",
    "BVS rel |ADC izy |*JAM imp|*RRA izy|*NOP zpx|ADC zpx |ROR zpx |*RRA zpx|"
    "SEI imp |ADC aby |*NOP imp|*RRA aby|*NOP abx|ADC abx |ROR abx |*RRA abx",
    "*NOP imm|STA izx |*NOP imm|*SAX izx|STY zp  |STA zp  |STX zp  |*SAX zp |"
    "DEY imp |*NOP imm|TXA imp |*ANE imm|STY abs |STA abs |STX abs |*SAX abs",
    "BCC rel |STA izy |*JAM imp|*SHA izy|STY zpx |STA zpx |STX zpy |*SAX zpy|"
    "TYA imp |STA aby |TXS imp |*TAS aby|*SHY abx|STA abx |*SHX aby|*SHA aby",
    "LDY imm |LDA izx |LDX imm |*LAX izx|LDY zp  |LDA zp  |LDX zp  |*LAX zp |"
    "TAY imp |LDA imm |TAX imp |*LXA imm|LDY abs |LDA abs |LDX abs |*LAX abs",
    "BCS rel |LDA izy |*JAM imp|*LAX izy|LDY zpx |LDA zpx |LDX zpy |*LAX zpy|"
    "CLV imp |LDA aby |TSX imp |*LAS aby|LDY abx |LDA abx |LDX aby |*LAX aby",
    "CPY imm |CMP izx |*NOP imm|*DCP izx|CPY zp  |CMP zp  |DEC zp  |*DCP zp |"
    "INY imp |CMP imm |DEX imp |*SBX imm|CPY abs |CMP abs |DEC abs |*DCP abs",
    "BNE rel |CMP izy |*JAM imp|*DCP izy|*NOP zpx|CMP zpx |DEC zpx |*DCP zpx|"
    "CLD imp |CMP aby |*NOP imp|*DCP aby|*NOP abx|CMP abx |DEC abx |*DCP abx",
    "CPX imm |SBC izx |*NOP imm|*ISC izx|CPX zp  |SBC zp  |INC zp  |*ISC zp |"
    "INX imp |SBC imm |NOP imp |*SBC imm|CPX abs |SBC abs |INC abs |*ISC abs",
    "BEQ rel |SBC izy |*JAM imp|*ISC izy|*NOP zpx|SBC zpx |INC zpx |*ISC zpx|"
    "SED imp |SBC aby |*NOP imp|*ISC aby|*NOP abx|SBC abx |INC abx |*ISC abx",
};

std::array<TOpcodeFact, 256> BuildFacts() {
    std::array<TOpcodeFact, 256> facts;
    for (int row = 0; row < 16; ++row) {
        std::istringstream cells(Rows[row]);
        std::string cell;
        for (int col = 0; col < 16; ++col) {
            if (!std::getline(cells, cell, '|'))
                throw std::logic_error("opcode table: short row " + std::to_string(row));
            std::istringstream words(cell);
            std::string mnemonic, key;
            words >> mnemonic >> key;
            TOpcodeFact &f = facts[row * 16 + col];
            f.Opcode = uint8_t(row * 16 + col);
            f.Documented = mnemonic[0] != '*';
            f.Mnemonic = f.Documented ? mnemonic : mnemonic.substr(1);
            const auto mode = std::find_if(Modes.begin(), Modes.end(),
                                           [&](const TModeInfo &m) { return key == m.Key; });
            if (mode == Modes.end()) throw std::logic_error("opcode table: unknown mode " + key);
            f.Mode = mode->Mode;
        }
    }
    return facts;
}

std::vector<std::string> Mnemonics(bool Documented) {
    std::set<std::string> names;
    for (const TOpcodeFact &f : OpcodeFacts())
        if (f.Documented == Documented) names.insert(f.Mnemonic);
    return {names.begin(), names.end()};
}

} // namespace

const TModeInfo &ModeInfo(TMode Mode) {
    const TModeInfo &m = Modes.at(size_t(Mode));
    if (m.Mode != Mode) throw std::logic_error("mode table out of order");
    return m;
}

const std::vector<TModeInfo> &AllModes() {
    return Modes;
}

const TModeInfo *ModeByBookmark(const std::string &Bookmark) {
    for (const TModeInfo &m : Modes)
        if (Bookmark == m.Bookmark) return &m;
    return nullptr;
}

const std::array<TOpcodeFact, 256> &OpcodeFacts() {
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
    const std::string operand = ModeInfo(Fact.Mode).Operand;
    return operand.empty() ? Fact.Mnemonic : Fact.Mnemonic + " " + operand;
}
