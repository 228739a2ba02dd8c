/*
 * Builds one English sentence that describes a recorded step. ExplainStep constructs a TExplainer,
 * which disassembles the step, classifies its mnemonic through the Kinds table and dispatches to a
 * handler for that kind, or to Interrupt for steps that are not instructions. Handlers fill Head,
 * Action and Results, and note which registers, flags and addresses they described and the PC they
 * expect. Sentence joins these with the cycle count, then Aside adds any register, flag, byte or
 * PC change the handler left out. Memory is read as it is after the step, and values from before
 * the step come back through ReadBefore.
 */
#include "InstructionExplainer.h"

#include <QStringList>

#include <cstring>
#include <string_view>

namespace {

// Distinct bits, so a set of registers is combined with | and tested with &.
enum TRegister : uint8_t { rA = 1, rX = 2, rY = 4, rS = 8 };

enum class TKind : uint8_t {
    Load,       // value into registers
    Store,      // register value to memory
    Logic,      // AND ORA EOR
    Arithmetic, // ADC SBC
    Compare,
    Bit,
    Modify,   // shifts, INC, DEC and the undocumented read-modify-write group
    Transfer, // implied register operations
    FlagOp,
    Push,
    Pull,
    Branch,
    Jump,
    Subroutine,
    Return,
    ReturnInterrupt,
    Break,
    NoOperation,
    Jam,
    Other, // described by what changed
};

struct TMnemonicKind {
    const char *Mnemonic;
    TKind Kind;
    // Undocumented read-modify-write opcodes that also change A carry rA here; DCP carries 0
    // because its compare writes no register.
    uint8_t Registers; // registers it writes (for Store: the register stored)
};

constexpr TMnemonicKind Kinds[] = {
    {"LDA", TKind::Load, rA},       {"LDX", TKind::Load, rX},
    {"LDY", TKind::Load, rY},       {"LAX", TKind::Load, rA | rX},
    {"STA", TKind::Store, rA},      {"STX", TKind::Store, rX},
    {"STY", TKind::Store, rY},      {"SAX", TKind::Store, rA | rX},
    {"AND", TKind::Logic, rA},      {"ORA", TKind::Logic, rA},
    {"EOR", TKind::Logic, rA},      {"ADC", TKind::Arithmetic, rA},
    {"SBC", TKind::Arithmetic, rA}, {"CMP", TKind::Compare, rA},
    {"CPX", TKind::Compare, rX},    {"CPY", TKind::Compare, rY},
    {"BIT", TKind::Bit, 0},         {"ASL", TKind::Modify, 0},
    {"LSR", TKind::Modify, 0},      {"ROL", TKind::Modify, 0},
    {"ROR", TKind::Modify, 0},      {"INC", TKind::Modify, 0},
    {"DEC", TKind::Modify, 0},      {"SLO", TKind::Modify, rA},
    {"RLA", TKind::Modify, rA},     {"SRE", TKind::Modify, rA},
    {"RRA", TKind::Modify, rA},     {"ISC", TKind::Modify, rA},
    {"DCP", TKind::Modify, 0},      {"TAX", TKind::Transfer, rX},
    {"TAY", TKind::Transfer, rY},   {"TXA", TKind::Transfer, rA},
    {"TYA", TKind::Transfer, rA},   {"TSX", TKind::Transfer, rX},
    {"TXS", TKind::Transfer, rS},   {"INX", TKind::Transfer, rX},
    {"INY", TKind::Transfer, rY},   {"DEX", TKind::Transfer, rX},
    {"DEY", TKind::Transfer, rY},   {"CLC", TKind::FlagOp, 0},
    {"SEC", TKind::FlagOp, 0},      {"CLI", TKind::FlagOp, 0},
    {"SEI", TKind::FlagOp, 0},      {"CLV", TKind::FlagOp, 0},
    {"CLD", TKind::FlagOp, 0},      {"SED", TKind::FlagOp, 0},
    {"PHA", TKind::Push, rA},       {"PHP", TKind::Push, 0},
    {"PLA", TKind::Pull, rA},       {"PLP", TKind::Pull, 0},
    {"BPL", TKind::Branch, 0},      {"BMI", TKind::Branch, 0},
    {"BVC", TKind::Branch, 0},      {"BVS", TKind::Branch, 0},
    {"BCC", TKind::Branch, 0},      {"BCS", TKind::Branch, 0},
    {"BNE", TKind::Branch, 0},      {"BEQ", TKind::Branch, 0},
    {"JMP", TKind::Jump, 0},        {"JSR", TKind::Subroutine, 0},
    {"RTS", TKind::Return, 0},      {"RTI", TKind::ReturnInterrupt, 0},
    {"BRK", TKind::Break, 0},       {"NOP", TKind::NoOperation, 0},
    {"JAM", TKind::Jam, 0},
};

// Linear search. An unlisted mnemonic becomes Other with no registers, and Other() then describes
// it by what changed.
TMnemonicKind KindOf(const char *Mnemonic) {
    for (const TMnemonicKind &k : Kinds)
        if (std::strcmp(k.Mnemonic, Mnemonic) == 0) return k;
    return {Mnemonic, TKind::Other, 0};
}

// Flags in the order they are reported.
struct TFlagName {
    uint8_t Bit;
    char Name;
};
// This order decides the order of flags in the sentence and in Aside.
constexpr TFlagName FlagOrder[] = {{sbC, 'C'}, {sbZ, 'Z'}, {sbI, 'I'},
                                   {sbD, 'D'}, {sbV, 'V'}, {sbN, 'N'}};

// Leaves out the B flag and the unused bit, so Edit and Aside never report them.
constexpr uint8_t StatusFlags = sbN | sbV | sbD | sbI | sbZ | sbC;

QString Byte(uint8_t v) {
    return HexByte(v);
}
QString Word(uint16_t v) {
    return HexWord(v);
}

// The stack lives on page one: S=$FD gives $01FD.
uint16_t StackAddress(uint8_t S) {
    return uint16_t(0x0100 | S);
}

// Where an operand lies and how the address came about.
struct TAccess {
    uint16_t Address = 0;
    QString How; // "($44 + X=$05)", empty for plain addresses
    // Set when indexing moved the effective address into another page than the base.
    bool Crossed = false;
};

class TExplainer {
public:
    // D.Info is dereferenced, so the disassembly must know the opcode. ExpectedPC starts at the
    // next instruction's address; control-flow handlers overwrite it.
    TExplainer(const TExecutedInstruction &Step, const TMemoryReader &Memory,
               const TLabelLookup &Labels)
        : S(Step), Memory(Memory), Labels(Labels), D(Disassemble(Step.Address, Step.Bytes, Labels)),
          I(*D.Info), Kind(KindOf(I.Mnemonic)), ExpectedPC(uint16_t(Step.Address + I.Length)) {}

    QString Explain() {
        if (S.Kind != TStepKind::Instruction) {
            Interrupt();
        } else {
            Head = D.Text();
            if (!I.Documented())
                Head += QStringLiteral(" (") + QLatin1String(I.Effect) + QLatin1Char(')');
            Instruction();
        }
        return Sentence();
    }

private:
    // The byte at Address as it was before the step, even if the step overwrote it.
    uint8_t Old(uint16_t Address) const { return S.ReadBefore(Address, Memory); }
    // Every value other than rA, rX and rY is read as S.
    static uint8_t Register(const TCPURegisters &Regs, uint8_t R) {
        switch (R) {
        case rA: return Regs.A;
        case rX: return Regs.X;
        case rY: return Regs.Y;
        default: return Regs.S;
        }
    }
    uint8_t RegisterBefore(uint8_t R) const { return Register(S.Before, R); }
    uint8_t RegisterAfter(uint8_t R) const { return Register(S.After, R); }
    static QString RegisterName(uint8_t R) {
        switch (R) {
        case rA: return QStringLiteral("A");
        case rX: return QStringLiteral("X");
        case rY: return QStringLiteral("Y");
        default: return QStringLiteral("S");
        }
    }

    // "A=$2A" for each register in the set, as it is after the step.
    void Registers(uint8_t Set) {
        for (uint8_t r : {rA, rX, rY, rS}) {
            if (!(Set & r)) continue;
            Results << RegisterName(r) + QLatin1Char('=') + Byte(RegisterAfter(r));
            Mentioned |= r;
        }
    }
    // "Z=0" for each flag in the set, as it is after the step.
    void Flags(uint8_t Set) {
        for (const TFlagName &f : FlagOrder) {
            if (!(Set & f.Bit)) continue;
            Results << QString(QLatin1Char(f.Name)) + ((S.After.P & f.Bit) ? "=1" : "=0");
        }
        // Every flag in Set counts as mentioned, whether or not it changed.
        MentionedFlags |= Set;
    }
    void InstructionFlags() { Flags(I.Flags); }

    // An address with its label when it has one: "loop ($2010)".
    QString Place(uint16_t Address) const {
        // An empty lookup function or an empty label gives the bare address.
        const QString label = Labels ? Labels(Address) : QString();
        return label.isEmpty() ? Word(Address) : label + QStringLiteral(" (") + Word(Address) + ')';
    }

    // Zero page wraps: base $F0 + X=$20 sums to $110 and gives $0010, with the wrap noted.
    // Absolute $20F0 + $20 gives $2110, and Crossed is set because the page moved from $20 to $21.
    TAccess Indexed(uint16_t Base, char Index, uint8_t Value, bool ZeroPage) const {
        TAccess a;
        const unsigned sum = Base + Value;
        a.Address = ZeroPage ? uint8_t(sum) : uint16_t(sum);
        a.How = QStringLiteral("(%1 + %2=%3%4)")
                    .arg(ZeroPage ? Byte(uint8_t(Base)) : Word(Base), QString(QLatin1Char(Index)),
                         Byte(Value),
                         ZeroPage && sum > 0xFF ? QStringLiteral(", wrapped within page zero")
                                                : QString());
        a.Crossed = !ZeroPage && (Base & 0xFF00) != (a.Address & 0xFF00);
        return a;
    }

    // Uses the registers and memory from before the step, because the CPU formed the address
    // before anything was written.
    TAccess Access() const {
        const uint8_t b1 = S.Bytes[1];
        const uint16_t word = uint16_t(b1 | S.Bytes[2] << 8);
        const TCPURegisters &r = S.Before;
        switch (I.Mode) {
        case TAddressMode::ZeroPage: return {b1, {}, false};
        case TAddressMode::ZeroPageX: return Indexed(b1, 'X', r.X, true);
        case TAddressMode::ZeroPageY: return Indexed(b1, 'Y', r.Y, true);
        case TAddressMode::AbsoluteX: return Indexed(word, 'X', r.X, false);
        case TAddressMode::AbsoluteY: return Indexed(word, 'Y', r.Y, false);
        case TAddressMode::IndexedIndirect: {
            // The pointer stays in page zero: b1=$FF with X=0 reads its low byte at $00FF and its
            // high byte at $0000.
            const uint8_t p = uint8_t(b1 + r.X);
            TAccess a;
            a.Address = uint16_t(Old(p) | Old(uint8_t(p + 1)) << 8);
            a.How = QStringLiteral("(pointer at %1 = %2 + X=%3)").arg(Word(p), Byte(b1), Byte(r.X));
            return a;
        }
        case TAddressMode::IndirectIndexed: {
            const uint16_t base = uint16_t(Old(b1) | Old(uint8_t(b1 + 1)) << 8);
            TAccess a;
            a.Address = uint16_t(base + r.Y);
            a.How = QStringLiteral("(%1 from the pointer at %2, + Y=%3)")
                        .arg(Word(base), Word(b1), Byte(r.Y));
            a.Crossed = (base & 0xFF00) != (a.Address & 0xFF00);
            return a;
        }
        // Absolute and the remaining memory modes use the two operand bytes as the address.
        default: return {word, {}, false};
        }
    }

    // These modes read no data byte at an operand address; Jump reads the indirect pointer itself.
    bool HasMemoryOperand() const {
        switch (I.Mode) {
        case TAddressMode::Implied:
        case TAddressMode::Accumulator:
        case TAddressMode::Immediate:
        case TAddressMode::Relative:
        case TAddressMode::Indirect: return false;
        default: return true;
        }
    }

    // " read $2A from $0049 ($44 + X=$05)"; Crossed set for indexed reads.
    QString ReadFrom(uint8_t Value, const TAccess &A) {
        // A crossed page costs a cycle only for opcodes whose timing has that penalty
        // (I.PageCross).
        Crossed = A.Crossed && I.PageCross;
        QString s = QStringLiteral(" read %1 from %2").arg(Byte(Value), Word(A.Address));
        if (!A.How.isEmpty()) s += QLatin1Char(' ') + A.How;
        return s;
    }

    // The operand's value: the immediate byte or the byte read, with the read
    // described in Action.
    uint8_t Operand() {
        // An immediate operand involves no memory read, so Action stays empty.
        if (I.Mode == TAddressMode::Immediate) return S.Bytes[1];
        const TAccess a = Access();
        const uint8_t v = Old(a.Address);
        Action = ReadFrom(v, a);
        return v;
    }

    void Instruction() {
        switch (Kind.Kind) {
        case TKind::Load: Load(); break;
        case TKind::Store: Store(); break;
        case TKind::Logic: Logic(); break;
        case TKind::Arithmetic: Arithmetic(); break;
        case TKind::Compare: Compare(); break;
        case TKind::Bit: Bit(); break;
        case TKind::Modify: Modify(); break;
        case TKind::Transfer:
            Registers(Kind.Registers);
            InstructionFlags();
            break;
        case TKind::FlagOp: InstructionFlags(); break;
        case TKind::Push: Push(); break;
        case TKind::Pull: Pull(); break;
        case TKind::Branch: Branch(); break;
        case TKind::Jump: Jump(); break;
        case TKind::Subroutine: Subroutine(); break;
        case TKind::Return: Return(); break;
        case TKind::ReturnInterrupt: ReturnInterrupt(); break;
        case TKind::Break: Break(); break;
        case TKind::NoOperation:
            // NOPs with a memory operand still read it, and the read is shown in Action.
            if (HasMemoryOperand()) Operand();
            Results << QStringLiteral("no change");
            break;
        case TKind::Jam:
            // JAM stops the CPU on the same instruction, so the expected PC is its own address.
            ExpectedPC = S.Address;
            Results << QStringLiteral("PC stays at ") + Word(S.Address);
            break;
        case TKind::Other: Other(); break;
        }
    }

    void Load() {
        if (I.Mode != TAddressMode::Immediate) {
            // The value as loaded: a read trap may have answered it.
            const uint8_t v = RegisterAfter(Kind.Registers & rA ? uint8_t(rA) : Kind.Registers);
            Action = ReadFrom(v, Access());
        }
        Registers(Kind.Registers);
        InstructionFlags();
    }

    void Store() {
        const TAccess a = Access();
        // SAX stores A AND X.
        const uint8_t v = Kind.Registers == (rA | rX) ? uint8_t(S.Before.A & S.Before.X)
                                                      : RegisterBefore(Kind.Registers);
        Action = QStringLiteral(" wrote %1 to %2").arg(Byte(v), Word(a.Address));
        if (!a.How.isEmpty()) Action += QLatin1Char(' ') + a.How;
        // Adds the old value only when the record holds a change at that address.
        if (const TMemoryChange *c = S.ChangeAt(a.Address))
            Action += QStringLiteral(", replacing ") + Byte(c->Old);
        // Explained addresses are skipped by Aside and by Other, so this write is not reported
        // twice.
        Explained << a.Address;
    }

    void Logic() {
        const uint8_t m = Operand();
        // The first letter is enough to tell AND, ORA and EOR apart.
        const char *op = I.Mnemonic[0] == 'A' ? "AND" : (I.Mnemonic[0] == 'O' ? "OR" : "EOR");
        Results << QStringLiteral("A=%1 (%2 %3 %4)")
                       .arg(Byte(S.After.A), Byte(S.Before.A), QLatin1String(op), Byte(m));
        Mentioned |= rA;
        InstructionFlags();
    }

    void Arithmetic() {
        const uint8_t m = Operand();
        const bool carry = S.Before.P & sbC;
        const QString decimal = (S.Before.P & sbD) ? QStringLiteral("decimal: ") : QString();
        QString how;
        // SBC subtracts one more when carry is clear: A=$10, M=$05, C=0 gives $10 - $05 - 1 = $0A.
        if (I.Mnemonic[0] == 'A')
            how = QStringLiteral("%1 + %2 + C=%3").arg(Byte(S.Before.A), Byte(m)).arg(int(carry));
        else if (carry)
            how = QStringLiteral("%1 - %2, C=1: no borrow").arg(Byte(S.Before.A), Byte(m));
        else
            how = QStringLiteral("%1 - %2 - 1, C=0: borrow").arg(Byte(S.Before.A), Byte(m));
        Results << QStringLiteral("A=%1 (%2%3)").arg(Byte(S.After.A), decimal, how);
        Mentioned |= rA;
        InstructionFlags();
    }

    void Compare() {
        const uint8_t m = Operand();
        // Compares change no register, so nothing is marked as mentioned and only flags follow.
        Results << QStringLiteral("compared %1=%2 with %3")
                       .arg(RegisterName(Kind.Registers), Byte(RegisterBefore(Kind.Registers)),
                            Byte(m));
        InstructionFlags();
    }

    void Bit() {
        const uint8_t m = Operand();
        Results << QStringLiteral("A=%1 AND %2 = %3")
                       .arg(Byte(S.Before.A), Byte(m), Byte(uint8_t(S.Before.A & m)));
        InstructionFlags();
    }

    void Modify() {
        // Accumulator mode changes A. In memory mode, when the record holds no change at the
        // address, the sentence says the byte was left at its old value.
        if (I.Mode == TAddressMode::Accumulator) {
            Results << QStringLiteral("A=%1 (was %2)").arg(Byte(S.After.A), Byte(S.Before.A));
            Mentioned |= rA;
        } else {
            const TAccess a = Access();
            const TMemoryChange *c = S.ChangeAt(a.Address);
            QString where = Word(a.Address);
            if (!a.How.isEmpty()) where += QLatin1Char(' ') + a.How;
            Action = c ? QStringLiteral(" changed %1 from %2 to %3")
                             .arg(where, Byte(c->Old), Byte(c->New))
                       : QStringLiteral(" left %1 at %2").arg(where, Byte(Old(a.Address)));
            Explained << a.Address;
            // Reports A for the undocumented combined opcodes; for plain shifts, INC and DEC the
            // set is empty.
            Registers(Kind.Registers);
        }
        InstructionFlags();
    }

    void Push() {
        // The pushed byte is read after the step at the old stack top: S=$FF writes $01FF and
        // leaves S=$FE.
        const uint16_t at = StackAddress(S.Before.S);
        const uint8_t v = Memory(at);
        Results << (Kind.Registers == rA
                        ? QStringLiteral("pushed A=%1 to %2").arg(Byte(v), Word(at))
                        : QStringLiteral("pushed P=%1 (with B set) to %2").arg(Byte(v), Word(at)));
        Explained << at;
        Registers(rS);
    }

    void Pull() {
        // The pull reads S+1 wrapped within page one, so S=$FF pulls from $0100.
        const uint16_t at = StackAddress(uint8_t(S.Before.S + 1));
        Action = QStringLiteral(" pulled %1 from %2").arg(Byte(Old(at)), Word(at));
        if (Kind.Registers == rA) {
            Registers(rA | rS);
        } else {
            Results << QStringLiteral("P=") + Byte(S.After.P);
            Registers(rS);
        }
        InstructionFlags();
    }

    void Branch() {
        struct TCondition {
            const char *Mnemonic;
            uint8_t Bit;
            char Flag;
            bool WhenSet;
        };
        static const TCondition conditions[] = {
            {"BPL", sbN, 'N', false}, {"BMI", sbN, 'N', true},  {"BVC", sbV, 'V', false},
            {"BVS", sbV, 'V', true},  {"BCC", sbC, 'C', false}, {"BCS", sbC, 'C', true},
            {"BNE", sbZ, 'Z', false}, {"BEQ", sbZ, 'Z', true},
        };
        // Falls back to the first entry if the mnemonic is not in the table.
        TCondition c = conditions[0];
        for (const TCondition &k : conditions)
            if (std::strcmp(k.Mnemonic, I.Mnemonic) == 0) c = k;
        const bool set = S.Before.P & c.Bit;
        const QString condition = QStringLiteral(" (%1=%2)").arg(QLatin1Char(c.Flag)).arg(int(set));
        // Only the mnemonic is used, because Action names the target with its label.
        Head = QLatin1String(I.Mnemonic);
        if (set == c.WhenSet) {
            const uint16_t target = D.OperandAddress;
            Action = QStringLiteral(" taken to ") + Place(target) + condition;
            ExpectedPC = target;
            // Crossing is judged against the address after the two-byte branch: at $20FD the next
            // address is $20FF, so a target of $2105 adds a cycle.
            Crossed = (ExpectedPC & 0xFF00) != (uint16_t(S.Address + 2) & 0xFF00);
        } else {
            Action = QStringLiteral(" not taken") + condition;
        }
    }

    void Jump() {
        if (I.Mode == TAddressMode::Indirect) {
            const uint16_t p = D.OperandAddress;
            // The pointer's high byte never leaves its page: a pointer at $30FF takes its high
            // byte from $3000.
            const uint16_t high = uint16_t((p & 0xFF00) | uint8_t(p + 1));
            ExpectedPC = uint16_t(Old(p) | Old(high) << 8);
            Action = QStringLiteral(" read %1 from %2").arg(Word(ExpectedPC), Word(p));
            if (high != uint16_t(p + 1))
                Action += QStringLiteral(" and %1 (the pointer's high byte comes from the same "
                                         "page)")
                              .arg(Word(high));
        } else {
            ExpectedPC = D.OperandAddress;
        }
        Results << QStringLiteral("jumped to ") + Place(ExpectedPC);
    }

    void Subroutine() {
        // JSR pushes the address of its own last byte, which RTS later increments.
        const uint16_t ret = uint16_t(S.Address + 2);
        // The return high byte goes to S and the low byte to S-1.
        const uint16_t high = StackAddress(S.Before.S);
        const uint16_t low = StackAddress(uint8_t(S.Before.S - 1));
        Explained << high << low;
        Results << QStringLiteral("pushed %1 (return address - 1)").arg(Word(ret));
        Registers(rS);
        ExpectedPC = D.OperandAddress;
        // The high byte of the target is fetched after the pushes: on the
        // stack page they can overwrite it.
        const uint16_t operandHigh = uint16_t(S.Address + 2);
        // For example, JSR at $01FB with S=$FD pushes high byte $01 to $01FD, which is the
        // operand's high byte, so the target becomes $01 followed by the low operand byte.
        if (operandHigh == high || operandHigh == low) {
            ExpectedPC = uint16_t(S.Bytes[1] | Memory(operandHigh) << 8);
            Results << QStringLiteral("the push overwrote the target's high byte at %1, so it "
                                      "jumped to %2")
                           .arg(Word(operandHigh), Place(ExpectedPC));
        }
    }

    void Return() {
        // RTS pulls low from S+1 and high from S+2, and continues one past the pulled address.
        const uint8_t lo = Old(StackAddress(uint8_t(S.Before.S + 1)));
        const uint8_t hi = Old(StackAddress(uint8_t(S.Before.S + 2)));
        const uint16_t pulled = uint16_t(lo | hi << 8);
        ExpectedPC = uint16_t(pulled + 1);
        Results << QStringLiteral("pulled ") + Word(pulled)
                << QStringLiteral("returned to ") + Place(ExpectedPC);
        Registers(rS);
    }

    void ReturnInterrupt() {
        // RTI pulls P from S+1 and the PC from S+2 and S+3, with no +1.
        const uint8_t p = Old(StackAddress(uint8_t(S.Before.S + 1)));
        const uint8_t lo = Old(StackAddress(uint8_t(S.Before.S + 2)));
        const uint8_t hi = Old(StackAddress(uint8_t(S.Before.S + 3)));
        ExpectedPC = uint16_t(lo | hi << 8);
        Results << QStringLiteral("pulled P=%1 and PC=%2").arg(Byte(p), Word(ExpectedPC));
        Registers(rS);
        InstructionFlags();
    }

    // BRK, IRQ and NMI: three pushes, then the vector.
    void InterruptEntry(uint16_t Return, const QString &ReturnNote, uint16_t Vector) {
        // Pushes return high at S, return low at S-1 and P at S-2; P is read after the step from
        // the third slot.
        const uint8_t s = S.Before.S;
        const uint16_t at[3] = {StackAddress(s), StackAddress(uint8_t(s - 1)),
                                StackAddress(uint8_t(s - 2))};
        Explained << at[0] << at[1] << at[2];
        const uint8_t pushedP = Memory(at[2]);
        Results << QStringLiteral("pushed %1%2 and P=%3%4")
                       .arg(Word(Return), ReturnNote, Byte(pushedP),
                            (pushedP & sbB) ? QStringLiteral(" (B set)") : QString());
        Registers(rS);
        // The vector is read from memory after the step.
        ExpectedPC = uint16_t(Memory(Vector) | Memory(uint16_t(Vector + 1)) << 8);
        Results
            << QStringLiteral("jumped to %1 (vector at %2)").arg(Place(ExpectedPC), Word(Vector));
        Flags(sbI);
    }

    void Break() {
        Head = QStringLiteral("BRK");
        // The return address skips the byte that follows the BRK opcode.
        InterruptEntry(uint16_t(S.Address + 2), QStringLiteral(" (BRK address + 2)"), 0xFFFE);
    }

    void Interrupt() {
        Head = StepKindName(S.Kind);
        if (S.Kind == TStepKind::Reset) {
            ExpectedPC = uint16_t(Memory(0xFFFC) | Memory(0xFFFD) << 8);
            Results << QStringLiteral("jumped to %1 (vector at $FFFC)").arg(Place(ExpectedPC));
            Registers(rS);
            Flags(sbI);
            return;
        }
        if (S.Kind == TStepKind::Edit) {
            Edit();
            return;
        }
        const bool irq = S.Kind == TStepKind::Irq;
        // For IRQ and NMI the step's address is the interrupted PC, so an ignored interrupt leaves
        // no unexpected PC for Aside to report.
        ExpectedPC = S.Address;
        // When neither PC nor S moved, no entry took place.
        if (S.After.PC == S.Before.PC && S.After.S == S.Before.S) {
            Results << QStringLiteral("ignored (I=1)");
            return;
        }
        // IRQ shares BRK's vector at $FFFE; NMI uses $FFFA.
        InterruptEntry(S.Address, QString(), irq ? 0xFFFE : 0xFFFA);
    }

    // Registers and bytes the user changed in the debugger.
    void Edit() {
        Head = QStringLiteral("Edited");
        // An edited PC is the expected one, so Aside does not report it as the machine's choice.
        ExpectedPC = S.After.PC;
        if (S.After.PC != S.Before.PC) Results << QStringLiteral("PC=") + Word(S.After.PC);
        uint8_t changed = 0;
        for (uint8_t r : {rA, rX, rY, rS})
            if (RegisterAfter(r) != RegisterBefore(r)) changed |= r;
        Registers(changed);
        // Only the status flags whose values differ are listed.
        Flags((S.Before.P ^ S.After.P) & StatusFlags);
        for (const TMemoryChange &c : S.Changes) {
            Results
                << QStringLiteral("%1=%2 (was %3)").arg(Word(c.Address), Byte(c.New), Byte(c.Old));
            Explained << c.Address;
        }
        if (Results.isEmpty()) Results << QStringLiteral("nothing changed");
    }

    // Undocumented opcodes without a kind of their own: what they read and
    // what changed.
    void Other() {
        // These four store-like opcodes are treated as not reading their operand.
        const bool reads = HasMemoryOperand() && I.Mnemonic != std::string_view("SHA") &&
                           I.Mnemonic != std::string_view("SHX") &&
                           I.Mnemonic != std::string_view("SHY") &&
                           I.Mnemonic != std::string_view("TAS");
        if (reads) Operand();
        for (const TMemoryChange &c : S.Changes) {
            if (Explained.contains(c.Address)) continue;
            Results << QStringLiteral("wrote %1 to %2, replacing %3")
                           .arg(Byte(c.New), Word(c.Address), Byte(c.Old));
            Explained << c.Address;
            // Only the first unexplained change is described here; any others are left for Aside.
            break; // the store itself; more would be the machine's
        }
        uint8_t changed = 0;
        for (uint8_t r : {rA, rX, rY, rS})
            if (RegisterAfter(r) != RegisterBefore(r)) changed |= r;
        if (changed)
            Registers(changed);
        else if (!I.Flags && Results.isEmpty())
            Results << QStringLiteral("no register changed");
        InstructionFlags();
    }

    // What the instruction's own description left out: registers, flags and
    // memory changed by a trap handler, a PC the machine chose.
    QString Aside() const {
        QString s;
        // A PC other than the one the handler expected means something outside the instruction
        // moved it.
        if (S.After.PC != ExpectedPC)
            s += QStringLiteral("; the machine handled it and continued at ") + Word(S.After.PC);
        QStringList also;
        for (uint8_t r : {rA, rX, rY, rS})
            if (!(Mentioned & r) && RegisterAfter(r) != RegisterBefore(r))
                also << RegisterName(r) + QLatin1Char('=') + Byte(RegisterAfter(r));
        const uint8_t flags = (S.Before.P ^ S.After.P) & StatusFlags & ~MentionedFlags;
        for (const TFlagName &f : FlagOrder)
            if (flags & f.Bit)
                also << QString(QLatin1Char(f.Name)) + ((S.After.P & f.Bit) ? "=1" : "=0");
        int more = 0;
        for (const TMemoryChange &c : S.Changes) {
            if (Explained.contains(c.Address)) continue;
            // The list holds at most six items, registers and flags included: 2 registers and 7
            // unexplained bytes list 4 bytes and then "3 more bytes".
            if (also.size() < 6)
                also << QStringLiteral("%1=%2 (was %3)")
                            .arg(Word(c.Address), Byte(c.New), Byte(c.Old));
            else
                ++more;
        }
        if (more) also << QStringLiteral("%1 more bytes").arg(more);
        if (!also.isEmpty()) s += QStringLiteral("; also ") + also.join(QStringLiteral(", "));
        return s;
    }

    QString Sentence() const {
        QStringList parts = Results;
        // Steps that are not instructions show cycles only when they took some, so an ignored
        // interrupt with 0 cycles shows none.
        if (S.Kind == TStepKind::Instruction || S.Cycles > 0) {
            QString cycles =
                QStringLiteral("%1 cycle%2").arg(S.Cycles).arg(S.Cycles == 1 ? "" : "s");
            if (Crossed) cycles += QStringLiteral(" (+1 cycle, page crossed)");
            parts << cycles;
        }
        QString s = Head + Action;
        // ": " introduces reported results; when only the cycle count follows, ", " is used, as in
        // "STA $0200 wrote $01 to $0200, 4 cycles".
        if (!parts.isEmpty())
            s += (Results.isEmpty() ? QStringLiteral(", ") : QStringLiteral(": ")) +
                 parts.join(QStringLiteral(", "));
        return s + Aside();
    }

    const TExecutedInstruction &S;
    const TMemoryReader &Memory;
    const TLabelLookup &Labels;
    const TDisassembly D;
    const TOpcodeInfo &I;
    const TMnemonicKind Kind;

    QString Head;
    QString Action;
    QStringList Results;
    // Compared with the PC after the step in Aside.
    uint16_t ExpectedPC;
    bool Crossed = false;
    uint8_t Mentioned = 0;
    uint8_t MentionedFlags = 0;
    // Addresses whose change is already described; Aside and Other leave them out.
    QList<uint16_t> Explained;
};

} // namespace

// The explainer holds references to Step, MemoryAfter and Labels, so it is built and used within
// this single call.
QString ExplainStep(const TExecutedInstruction &Step, const TMemoryReader &MemoryAfter,
                    const TLabelLookup &Labels) {
    return TExplainer(Step, MemoryAfter, Labels).Explain();
}
