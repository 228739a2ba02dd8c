// One entry per opcode, in opcode order.
#include "OpcodeTable.h"

namespace {

constexpr auto Imp = TAddressMode::Implied;
constexpr auto Acc = TAddressMode::Accumulator;
constexpr auto Imm = TAddressMode::Immediate;
constexpr auto Zp = TAddressMode::ZeroPage;
constexpr auto Zpx = TAddressMode::ZeroPageX;
constexpr auto Zpy = TAddressMode::ZeroPageY;
constexpr auto Abs = TAddressMode::Absolute;
constexpr auto Abx = TAddressMode::AbsoluteX;
constexpr auto Aby = TAddressMode::AbsoluteY;
constexpr auto Ind = TAddressMode::Indirect;
constexpr auto Izx = TAddressMode::IndexedIndirect;
constexpr auto Izy = TAddressMode::IndirectIndexed;
constexpr auto Rel = TAddressMode::Relative;

constexpr auto Stable = TOpcodeStatus::Stable;
constexpr auto Unstable = TOpcodeStatus::Unstable;
constexpr auto Jam = TOpcodeStatus::Jam;

constexpr bool Cross = true;
constexpr bool NoCross = false;

// "NZC" -> the N, Z and C bits.
constexpr uint8_t FlagBits(const char *Names) {
    uint8_t bits = 0;
    for (; *Names; ++Names) {
        switch (*Names) {
        case 'N': bits |= sbN; break;
        case 'V': bits |= sbV; break;
        case 'D': bits |= sbD; break;
        case 'I': bits |= sbI; break;
        case 'Z': bits |= sbZ; break;
        case 'C': bits |= sbC; break;
        default: throw "unknown flag"; // not a constant expression: stops the build
        }
    }
    return bits;
}

constexpr TOpcodeInfo Doc(const char *Mnemonic, TAddressMode Mode, int Cycles, const char *Flags,
                          bool PageCross) {
    return {Mnemonic,
            Mode,
            uint8_t(ModeLength(Mode)),
            uint8_t(Cycles),
            PageCross,
            FlagBits(Flags),
            TOpcodeStatus::Documented,
            ""};
}

constexpr TOpcodeInfo Und(const char *Mnemonic, TAddressMode Mode, int Cycles, const char *Flags,
                          bool PageCross, TOpcodeStatus Status, const char *Effect) {
    return {Mnemonic, Mode,  uint8_t(ModeLength(Mode)), uint8_t(Cycles), PageCross, FlagBits(Flags),
            Status,   Effect};
}

// What the core does for each undocumented mnemonic.
constexpr const char *kSlo = "ASL on memory, then ORA of the result into A";
constexpr const char *kRla = "ROL on memory, then AND of the result into A";
constexpr const char *kSre = "LSR on memory, then EOR of the result into A";
constexpr const char *kRra = "ROR on memory, then ADC of the result to A";
constexpr const char *kDcp = "DEC on memory, then CMP of A with the result";
constexpr const char *kIsc = "INC on memory, then SBC of the result from A";
constexpr const char *kLax = "loads the value into A and X";
constexpr const char *kSax = "stores A AND X; no flags change";
constexpr const char *kAnc = "AND into A, then C takes bit 7 of the result";
constexpr const char *kAlr = "AND into A, then LSR A";
constexpr const char *kArr = "AND into A, then ROR A; C from bit 6, V from bit 6 XOR bit 5 "
                             "(decimal mode adjusts the result)";
constexpr const char *kSbx = "X = (A AND X) - operand, flags as CMP; A unchanged";
constexpr const char *kSbcImm = "the same as SBC #imm";
constexpr const char *kNop = "does nothing; an operand is read and ignored";
constexpr const char *kJam = "stops the processor: PC stays on the opcode, each step counts 2 "
                             "cycles, only reset leaves it";
constexpr const char *kAne = "A = (A OR $EE) AND X AND operand";
constexpr const char *kLxa = "A = X = (A OR $EE) AND operand";
constexpr const char *kLas = "A = X = S = memory AND S";
constexpr const char *kSha = "stores A AND X AND (high byte of the address + 1); when the "
                             "index crosses a page, that value becomes the high byte of the "
                             "address";
constexpr const char *kShx = "stores X AND (high byte of the address + 1); when the index "
                             "crosses a page, that value becomes the high byte of the address";
constexpr const char *kShy = "stores Y AND (high byte of the address + 1); when the index "
                             "crosses a page, that value becomes the high byte of the address";
constexpr const char *kTas = "S = A AND X, then stores S AND (high byte of the address + 1) as "
                             "SHA does";

constexpr std::array<TOpcodeInfo, 256> Table = {{
    /* $00 */ Doc("BRK", Imp, 7, "I", NoCross),
    /* $01 */ Doc("ORA", Izx, 6, "NZ", NoCross),
    /* $02 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $03 */ Und("SLO", Izx, 8, "NZC", NoCross, Stable, kSlo),
    /* $04 */ Und("NOP", Zp, 3, "", NoCross, Stable, kNop),
    /* $05 */ Doc("ORA", Zp, 3, "NZ", NoCross),
    /* $06 */ Doc("ASL", Zp, 5, "NZC", NoCross),
    /* $07 */ Und("SLO", Zp, 5, "NZC", NoCross, Stable, kSlo),
    /* $08 */ Doc("PHP", Imp, 3, "", NoCross),
    /* $09 */ Doc("ORA", Imm, 2, "NZ", NoCross),
    /* $0A */ Doc("ASL", Acc, 2, "NZC", NoCross),
    /* $0B */ Und("ANC", Imm, 2, "NZC", NoCross, Stable, kAnc),
    /* $0C */ Und("NOP", Abs, 4, "", NoCross, Stable, kNop),
    /* $0D */ Doc("ORA", Abs, 4, "NZ", NoCross),
    /* $0E */ Doc("ASL", Abs, 6, "NZC", NoCross),
    /* $0F */ Und("SLO", Abs, 6, "NZC", NoCross, Stable, kSlo),
    /* $10 */ Doc("BPL", Rel, 2, "", NoCross),
    /* $11 */ Doc("ORA", Izy, 5, "NZ", Cross),
    /* $12 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $13 */ Und("SLO", Izy, 8, "NZC", NoCross, Stable, kSlo),
    /* $14 */ Und("NOP", Zpx, 4, "", NoCross, Stable, kNop),
    /* $15 */ Doc("ORA", Zpx, 4, "NZ", NoCross),
    /* $16 */ Doc("ASL", Zpx, 6, "NZC", NoCross),
    /* $17 */ Und("SLO", Zpx, 6, "NZC", NoCross, Stable, kSlo),
    /* $18 */ Doc("CLC", Imp, 2, "C", NoCross),
    /* $19 */ Doc("ORA", Aby, 4, "NZ", Cross),
    /* $1A */ Und("NOP", Imp, 2, "", NoCross, Stable, kNop),
    /* $1B */ Und("SLO", Aby, 7, "NZC", NoCross, Stable, kSlo),
    /* $1C */ Und("NOP", Abx, 4, "", Cross, Stable, kNop),
    /* $1D */ Doc("ORA", Abx, 4, "NZ", Cross),
    /* $1E */ Doc("ASL", Abx, 7, "NZC", NoCross),
    /* $1F */ Und("SLO", Abx, 7, "NZC", NoCross, Stable, kSlo),
    /* $20 */ Doc("JSR", Abs, 6, "", NoCross),
    /* $21 */ Doc("AND", Izx, 6, "NZ", NoCross),
    /* $22 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $23 */ Und("RLA", Izx, 8, "NZC", NoCross, Stable, kRla),
    /* $24 */ Doc("BIT", Zp, 3, "NVZ", NoCross),
    /* $25 */ Doc("AND", Zp, 3, "NZ", NoCross),
    /* $26 */ Doc("ROL", Zp, 5, "NZC", NoCross),
    /* $27 */ Und("RLA", Zp, 5, "NZC", NoCross, Stable, kRla),
    /* $28 */ Doc("PLP", Imp, 4, "NVDIZC", NoCross),
    /* $29 */ Doc("AND", Imm, 2, "NZ", NoCross),
    /* $2A */ Doc("ROL", Acc, 2, "NZC", NoCross),
    /* $2B */ Und("ANC", Imm, 2, "NZC", NoCross, Stable, kAnc),
    /* $2C */ Doc("BIT", Abs, 4, "NVZ", NoCross),
    /* $2D */ Doc("AND", Abs, 4, "NZ", NoCross),
    /* $2E */ Doc("ROL", Abs, 6, "NZC", NoCross),
    /* $2F */ Und("RLA", Abs, 6, "NZC", NoCross, Stable, kRla),
    /* $30 */ Doc("BMI", Rel, 2, "", NoCross),
    /* $31 */ Doc("AND", Izy, 5, "NZ", Cross),
    /* $32 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $33 */ Und("RLA", Izy, 8, "NZC", NoCross, Stable, kRla),
    /* $34 */ Und("NOP", Zpx, 4, "", NoCross, Stable, kNop),
    /* $35 */ Doc("AND", Zpx, 4, "NZ", NoCross),
    /* $36 */ Doc("ROL", Zpx, 6, "NZC", NoCross),
    /* $37 */ Und("RLA", Zpx, 6, "NZC", NoCross, Stable, kRla),
    /* $38 */ Doc("SEC", Imp, 2, "C", NoCross),
    /* $39 */ Doc("AND", Aby, 4, "NZ", Cross),
    /* $3A */ Und("NOP", Imp, 2, "", NoCross, Stable, kNop),
    /* $3B */ Und("RLA", Aby, 7, "NZC", NoCross, Stable, kRla),
    /* $3C */ Und("NOP", Abx, 4, "", Cross, Stable, kNop),
    /* $3D */ Doc("AND", Abx, 4, "NZ", Cross),
    /* $3E */ Doc("ROL", Abx, 7, "NZC", NoCross),
    /* $3F */ Und("RLA", Abx, 7, "NZC", NoCross, Stable, kRla),
    /* $40 */ Doc("RTI", Imp, 6, "NVDIZC", NoCross),
    /* $41 */ Doc("EOR", Izx, 6, "NZ", NoCross),
    /* $42 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $43 */ Und("SRE", Izx, 8, "NZC", NoCross, Stable, kSre),
    /* $44 */ Und("NOP", Zp, 3, "", NoCross, Stable, kNop),
    /* $45 */ Doc("EOR", Zp, 3, "NZ", NoCross),
    /* $46 */ Doc("LSR", Zp, 5, "NZC", NoCross),
    /* $47 */ Und("SRE", Zp, 5, "NZC", NoCross, Stable, kSre),
    /* $48 */ Doc("PHA", Imp, 3, "", NoCross),
    /* $49 */ Doc("EOR", Imm, 2, "NZ", NoCross),
    /* $4A */ Doc("LSR", Acc, 2, "NZC", NoCross),
    /* $4B */ Und("ALR", Imm, 2, "NZC", NoCross, Stable, kAlr),
    /* $4C */ Doc("JMP", Abs, 3, "", NoCross),
    /* $4D */ Doc("EOR", Abs, 4, "NZ", NoCross),
    /* $4E */ Doc("LSR", Abs, 6, "NZC", NoCross),
    /* $4F */ Und("SRE", Abs, 6, "NZC", NoCross, Stable, kSre),
    /* $50 */ Doc("BVC", Rel, 2, "", NoCross),
    /* $51 */ Doc("EOR", Izy, 5, "NZ", Cross),
    /* $52 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $53 */ Und("SRE", Izy, 8, "NZC", NoCross, Stable, kSre),
    /* $54 */ Und("NOP", Zpx, 4, "", NoCross, Stable, kNop),
    /* $55 */ Doc("EOR", Zpx, 4, "NZ", NoCross),
    /* $56 */ Doc("LSR", Zpx, 6, "NZC", NoCross),
    /* $57 */ Und("SRE", Zpx, 6, "NZC", NoCross, Stable, kSre),
    /* $58 */ Doc("CLI", Imp, 2, "I", NoCross),
    /* $59 */ Doc("EOR", Aby, 4, "NZ", Cross),
    /* $5A */ Und("NOP", Imp, 2, "", NoCross, Stable, kNop),
    /* $5B */ Und("SRE", Aby, 7, "NZC", NoCross, Stable, kSre),
    /* $5C */ Und("NOP", Abx, 4, "", Cross, Stable, kNop),
    /* $5D */ Doc("EOR", Abx, 4, "NZ", Cross),
    /* $5E */ Doc("LSR", Abx, 7, "NZC", NoCross),
    /* $5F */ Und("SRE", Abx, 7, "NZC", NoCross, Stable, kSre),
    /* $60 */ Doc("RTS", Imp, 6, "", NoCross),
    /* $61 */ Doc("ADC", Izx, 6, "NVZC", NoCross),
    /* $62 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $63 */ Und("RRA", Izx, 8, "NVZC", NoCross, Stable, kRra),
    /* $64 */ Und("NOP", Zp, 3, "", NoCross, Stable, kNop),
    /* $65 */ Doc("ADC", Zp, 3, "NVZC", NoCross),
    /* $66 */ Doc("ROR", Zp, 5, "NZC", NoCross),
    /* $67 */ Und("RRA", Zp, 5, "NVZC", NoCross, Stable, kRra),
    /* $68 */ Doc("PLA", Imp, 4, "NZ", NoCross),
    /* $69 */ Doc("ADC", Imm, 2, "NVZC", NoCross),
    /* $6A */ Doc("ROR", Acc, 2, "NZC", NoCross),
    /* $6B */ Und("ARR", Imm, 2, "NVZC", NoCross, Stable, kArr),
    /* $6C */ Doc("JMP", Ind, 5, "", NoCross),
    /* $6D */ Doc("ADC", Abs, 4, "NVZC", NoCross),
    /* $6E */ Doc("ROR", Abs, 6, "NZC", NoCross),
    /* $6F */ Und("RRA", Abs, 6, "NVZC", NoCross, Stable, kRra),
    /* $70 */ Doc("BVS", Rel, 2, "", NoCross),
    /* $71 */ Doc("ADC", Izy, 5, "NVZC", Cross),
    /* $72 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $73 */ Und("RRA", Izy, 8, "NVZC", NoCross, Stable, kRra),
    /* $74 */ Und("NOP", Zpx, 4, "", NoCross, Stable, kNop),
    /* $75 */ Doc("ADC", Zpx, 4, "NVZC", NoCross),
    /* $76 */ Doc("ROR", Zpx, 6, "NZC", NoCross),
    /* $77 */ Und("RRA", Zpx, 6, "NVZC", NoCross, Stable, kRra),
    /* $78 */ Doc("SEI", Imp, 2, "I", NoCross),
    /* $79 */ Doc("ADC", Aby, 4, "NVZC", Cross),
    /* $7A */ Und("NOP", Imp, 2, "", NoCross, Stable, kNop),
    /* $7B */ Und("RRA", Aby, 7, "NVZC", NoCross, Stable, kRra),
    /* $7C */ Und("NOP", Abx, 4, "", Cross, Stable, kNop),
    /* $7D */ Doc("ADC", Abx, 4, "NVZC", Cross),
    /* $7E */ Doc("ROR", Abx, 7, "NZC", NoCross),
    /* $7F */ Und("RRA", Abx, 7, "NVZC", NoCross, Stable, kRra),
    /* $80 */ Und("NOP", Imm, 2, "", NoCross, Stable, kNop),
    /* $81 */ Doc("STA", Izx, 6, "", NoCross),
    /* $82 */ Und("NOP", Imm, 2, "", NoCross, Stable, kNop),
    /* $83 */ Und("SAX", Izx, 6, "", NoCross, Stable, kSax),
    /* $84 */ Doc("STY", Zp, 3, "", NoCross),
    /* $85 */ Doc("STA", Zp, 3, "", NoCross),
    /* $86 */ Doc("STX", Zp, 3, "", NoCross),
    /* $87 */ Und("SAX", Zp, 3, "", NoCross, Stable, kSax),
    /* $88 */ Doc("DEY", Imp, 2, "NZ", NoCross),
    /* $89 */ Und("NOP", Imm, 2, "", NoCross, Stable, kNop),
    /* $8A */ Doc("TXA", Imp, 2, "NZ", NoCross),
    /* $8B */ Und("ANE", Imm, 2, "NZ", NoCross, Unstable, kAne),
    /* $8C */ Doc("STY", Abs, 4, "", NoCross),
    /* $8D */ Doc("STA", Abs, 4, "", NoCross),
    /* $8E */ Doc("STX", Abs, 4, "", NoCross),
    /* $8F */ Und("SAX", Abs, 4, "", NoCross, Stable, kSax),
    /* $90 */ Doc("BCC", Rel, 2, "", NoCross),
    /* $91 */ Doc("STA", Izy, 6, "", NoCross),
    /* $92 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $93 */ Und("SHA", Izy, 6, "", NoCross, Unstable, kSha),
    /* $94 */ Doc("STY", Zpx, 4, "", NoCross),
    /* $95 */ Doc("STA", Zpx, 4, "", NoCross),
    /* $96 */ Doc("STX", Zpy, 4, "", NoCross),
    /* $97 */ Und("SAX", Zpy, 4, "", NoCross, Stable, kSax),
    /* $98 */ Doc("TYA", Imp, 2, "NZ", NoCross),
    /* $99 */ Doc("STA", Aby, 5, "", NoCross),
    /* $9A */ Doc("TXS", Imp, 2, "", NoCross),
    /* $9B */ Und("TAS", Aby, 5, "", NoCross, Unstable, kTas),
    /* $9C */ Und("SHY", Abx, 5, "", NoCross, Unstable, kShy),
    /* $9D */ Doc("STA", Abx, 5, "", NoCross),
    /* $9E */ Und("SHX", Aby, 5, "", NoCross, Unstable, kShx),
    /* $9F */ Und("SHA", Aby, 5, "", NoCross, Unstable, kSha),
    /* $A0 */ Doc("LDY", Imm, 2, "NZ", NoCross),
    /* $A1 */ Doc("LDA", Izx, 6, "NZ", NoCross),
    /* $A2 */ Doc("LDX", Imm, 2, "NZ", NoCross),
    /* $A3 */ Und("LAX", Izx, 6, "NZ", NoCross, Stable, kLax),
    /* $A4 */ Doc("LDY", Zp, 3, "NZ", NoCross),
    /* $A5 */ Doc("LDA", Zp, 3, "NZ", NoCross),
    /* $A6 */ Doc("LDX", Zp, 3, "NZ", NoCross),
    /* $A7 */ Und("LAX", Zp, 3, "NZ", NoCross, Stable, kLax),
    /* $A8 */ Doc("TAY", Imp, 2, "NZ", NoCross),
    /* $A9 */ Doc("LDA", Imm, 2, "NZ", NoCross),
    /* $AA */ Doc("TAX", Imp, 2, "NZ", NoCross),
    /* $AB */ Und("LXA", Imm, 2, "NZ", NoCross, Unstable, kLxa),
    /* $AC */ Doc("LDY", Abs, 4, "NZ", NoCross),
    /* $AD */ Doc("LDA", Abs, 4, "NZ", NoCross),
    /* $AE */ Doc("LDX", Abs, 4, "NZ", NoCross),
    /* $AF */ Und("LAX", Abs, 4, "NZ", NoCross, Stable, kLax),
    /* $B0 */ Doc("BCS", Rel, 2, "", NoCross),
    /* $B1 */ Doc("LDA", Izy, 5, "NZ", Cross),
    /* $B2 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $B3 */ Und("LAX", Izy, 5, "NZ", Cross, Stable, kLax),
    /* $B4 */ Doc("LDY", Zpx, 4, "NZ", NoCross),
    /* $B5 */ Doc("LDA", Zpx, 4, "NZ", NoCross),
    /* $B6 */ Doc("LDX", Zpy, 4, "NZ", NoCross),
    /* $B7 */ Und("LAX", Zpy, 4, "NZ", NoCross, Stable, kLax),
    /* $B8 */ Doc("CLV", Imp, 2, "V", NoCross),
    /* $B9 */ Doc("LDA", Aby, 4, "NZ", Cross),
    /* $BA */ Doc("TSX", Imp, 2, "NZ", NoCross),
    /* $BB */ Und("LAS", Aby, 4, "NZ", Cross, Unstable, kLas),
    /* $BC */ Doc("LDY", Abx, 4, "NZ", Cross),
    /* $BD */ Doc("LDA", Abx, 4, "NZ", Cross),
    /* $BE */ Doc("LDX", Aby, 4, "NZ", Cross),
    /* $BF */ Und("LAX", Aby, 4, "NZ", Cross, Stable, kLax),
    /* $C0 */ Doc("CPY", Imm, 2, "NZC", NoCross),
    /* $C1 */ Doc("CMP", Izx, 6, "NZC", NoCross),
    /* $C2 */ Und("NOP", Imm, 2, "", NoCross, Stable, kNop),
    /* $C3 */ Und("DCP", Izx, 8, "NZC", NoCross, Stable, kDcp),
    /* $C4 */ Doc("CPY", Zp, 3, "NZC", NoCross),
    /* $C5 */ Doc("CMP", Zp, 3, "NZC", NoCross),
    /* $C6 */ Doc("DEC", Zp, 5, "NZ", NoCross),
    /* $C7 */ Und("DCP", Zp, 5, "NZC", NoCross, Stable, kDcp),
    /* $C8 */ Doc("INY", Imp, 2, "NZ", NoCross),
    /* $C9 */ Doc("CMP", Imm, 2, "NZC", NoCross),
    /* $CA */ Doc("DEX", Imp, 2, "NZ", NoCross),
    /* $CB */ Und("SBX", Imm, 2, "NZC", NoCross, Stable, kSbx),
    /* $CC */ Doc("CPY", Abs, 4, "NZC", NoCross),
    /* $CD */ Doc("CMP", Abs, 4, "NZC", NoCross),
    /* $CE */ Doc("DEC", Abs, 6, "NZ", NoCross),
    /* $CF */ Und("DCP", Abs, 6, "NZC", NoCross, Stable, kDcp),
    /* $D0 */ Doc("BNE", Rel, 2, "", NoCross),
    /* $D1 */ Doc("CMP", Izy, 5, "NZC", Cross),
    /* $D2 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $D3 */ Und("DCP", Izy, 8, "NZC", NoCross, Stable, kDcp),
    /* $D4 */ Und("NOP", Zpx, 4, "", NoCross, Stable, kNop),
    /* $D5 */ Doc("CMP", Zpx, 4, "NZC", NoCross),
    /* $D6 */ Doc("DEC", Zpx, 6, "NZ", NoCross),
    /* $D7 */ Und("DCP", Zpx, 6, "NZC", NoCross, Stable, kDcp),
    /* $D8 */ Doc("CLD", Imp, 2, "D", NoCross),
    /* $D9 */ Doc("CMP", Aby, 4, "NZC", Cross),
    /* $DA */ Und("NOP", Imp, 2, "", NoCross, Stable, kNop),
    /* $DB */ Und("DCP", Aby, 7, "NZC", NoCross, Stable, kDcp),
    /* $DC */ Und("NOP", Abx, 4, "", Cross, Stable, kNop),
    /* $DD */ Doc("CMP", Abx, 4, "NZC", Cross),
    /* $DE */ Doc("DEC", Abx, 7, "NZ", NoCross),
    /* $DF */ Und("DCP", Abx, 7, "NZC", NoCross, Stable, kDcp),
    /* $E0 */ Doc("CPX", Imm, 2, "NZC", NoCross),
    /* $E1 */ Doc("SBC", Izx, 6, "NVZC", NoCross),
    /* $E2 */ Und("NOP", Imm, 2, "", NoCross, Stable, kNop),
    /* $E3 */ Und("ISC", Izx, 8, "NVZC", NoCross, Stable, kIsc),
    /* $E4 */ Doc("CPX", Zp, 3, "NZC", NoCross),
    /* $E5 */ Doc("SBC", Zp, 3, "NVZC", NoCross),
    /* $E6 */ Doc("INC", Zp, 5, "NZ", NoCross),
    /* $E7 */ Und("ISC", Zp, 5, "NVZC", NoCross, Stable, kIsc),
    /* $E8 */ Doc("INX", Imp, 2, "NZ", NoCross),
    /* $E9 */ Doc("SBC", Imm, 2, "NVZC", NoCross),
    /* $EA */ Doc("NOP", Imp, 2, "", NoCross),
    /* $EB */ Und("SBC", Imm, 2, "NVZC", NoCross, Stable, kSbcImm),
    /* $EC */ Doc("CPX", Abs, 4, "NZC", NoCross),
    /* $ED */ Doc("SBC", Abs, 4, "NVZC", NoCross),
    /* $EE */ Doc("INC", Abs, 6, "NZ", NoCross),
    /* $EF */ Und("ISC", Abs, 6, "NVZC", NoCross, Stable, kIsc),
    /* $F0 */ Doc("BEQ", Rel, 2, "", NoCross),
    /* $F1 */ Doc("SBC", Izy, 5, "NVZC", Cross),
    /* $F2 */ Und("JAM", Imp, 2, "", NoCross, Jam, kJam),
    /* $F3 */ Und("ISC", Izy, 8, "NVZC", NoCross, Stable, kIsc),
    /* $F4 */ Und("NOP", Zpx, 4, "", NoCross, Stable, kNop),
    /* $F5 */ Doc("SBC", Zpx, 4, "NVZC", NoCross),
    /* $F6 */ Doc("INC", Zpx, 6, "NZ", NoCross),
    /* $F7 */ Und("ISC", Zpx, 6, "NVZC", NoCross, Stable, kIsc),
    /* $F8 */ Doc("SED", Imp, 2, "D", NoCross),
    /* $F9 */ Doc("SBC", Aby, 4, "NVZC", Cross),
    /* $FA */ Und("NOP", Imp, 2, "", NoCross, Stable, kNop),
    /* $FB */ Und("ISC", Aby, 7, "NVZC", NoCross, Stable, kIsc),
    /* $FC */ Und("NOP", Abx, 4, "", Cross, Stable, kNop),
    /* $FD */ Doc("SBC", Abx, 4, "NVZC", Cross),
    /* $FE */ Doc("INC", Abx, 7, "NZ", NoCross),
    /* $FF */ Und("ISC", Abx, 7, "NVZC", NoCross, Stable, kIsc),
}};

constexpr bool LengthsFollowModes() {
    for (const TOpcodeInfo &info : Table)
        if (info.Length != ModeLength(info.Mode)) return false;
    return true;
}
static_assert(LengthsFollowModes());

} // namespace

const std::array<TOpcodeInfo, 256> &OpcodeTable() {
    return Table;
}
