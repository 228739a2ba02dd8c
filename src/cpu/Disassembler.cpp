#include "Disassembler.h"

namespace {

// The label of Address if there is one, else the address in hex.
QString Name(uint16_t Address, int Digits, const TLabelLookup &Labels) {
    if (Labels) {
        const QString label = Labels(Address);
        if (!label.isEmpty()) return label;
    }
    return QLatin1Char('$') + Hex(Address, Digits);
}

} // namespace

QString TDisassembly::Text() const {
    return Operand.isEmpty() ? Mnemonic : Mnemonic + QLatin1Char(' ') + Operand;
}

QString TDisassembly::BytesText() const {
    QString s;
    for (int i = 0; i < Length; ++i) {
        if (i) s += QLatin1Char(' ');
        s += Hex(Bytes[i], 2);
    }
    return s;
}

TDisassembly Disassemble(uint16_t Address, const uint8_t (&Bytes)[3], const TLabelLookup &Labels) {
    TDisassembly d;
    d.Address = Address;
    d.Info = &OpcodeInfo(Bytes[0]);
    d.Length = d.Info->Length;
    for (int i = 0; i < d.Length; ++i)
        d.Bytes[i] = Bytes[i];
    d.Mnemonic = QLatin1String(d.Info->Mnemonic);
    if (!d.Info->Documented()) d.Mnemonic.prepend(QLatin1Char(UndocumentedMark));

    const uint8_t zp = Bytes[1];
    const uint16_t word = uint16_t(Bytes[1] | Bytes[2] << 8);
    auto zeroPage = [&](const char *Before, const char *After) {
        d.HasAddress = true;
        d.OperandAddress = zp;
        d.Operand = QLatin1String(Before) + Name(zp, 2, Labels) + QLatin1String(After);
    };
    auto absolute = [&](const char *Before, const char *After) {
        d.HasAddress = true;
        d.OperandAddress = word;
        d.Operand = QLatin1String(Before) + Name(word, 4, Labels) + QLatin1String(After);
    };
    switch (d.Info->Mode) {
    case TAddressMode::Implied: break;
    case TAddressMode::Accumulator: d.Operand = QStringLiteral("A"); break;
    case TAddressMode::Immediate: d.Operand = QLatin1Char('#') + HexByte(zp); break;
    case TAddressMode::ZeroPage: zeroPage("", ""); break;
    case TAddressMode::ZeroPageX: zeroPage("", ",X"); break;
    case TAddressMode::ZeroPageY: zeroPage("", ",Y"); break;
    case TAddressMode::IndexedIndirect: zeroPage("(", ",X)"); break;
    case TAddressMode::IndirectIndexed: zeroPage("(", "),Y"); break;
    case TAddressMode::Absolute: absolute("", ""); break;
    case TAddressMode::AbsoluteX: absolute("", ",X"); break;
    case TAddressMode::AbsoluteY: absolute("", ",Y"); break;
    case TAddressMode::Indirect: absolute("(", ")"); break;
    case TAddressMode::Relative: {
        d.HasAddress = true;
        d.OperandAddress = uint16_t(Address + 2 + int8_t(zp));
        d.Operand = Name(d.OperandAddress, 4, Labels);
        break;
    }
    }
    return d;
}

TDisassembly Disassemble(uint16_t Address, const TMemoryReader &Read, const TLabelLookup &Labels) {
    uint8_t bytes[3] = {Read(Address), 0, 0};
    const int length = OpcodeInfo(bytes[0]).Length;
    for (int i = 1; i < length; ++i)
        bytes[i] = Read(uint16_t(Address + i));
    return Disassemble(Address, bytes, Labels);
}

QString FlagLetters(uint8_t P) {
    static const char letters[] = "nv-bdizc";
    QString s;
    for (int bit = 7, i = 0; bit >= 0; --bit, ++i) {
        const char c = letters[i];
        s += (P >> bit & 1) && c != '-' ? QLatin1Char(char(c - 'a' + 'A')) : QLatin1Char(c);
    }
    return s;
}

QString TraceLine(const TDisassembly &Instruction, const TCPURegisters &Before,
                  uint64_t CyclesBefore, int Cycles) {
    return QStringLiteral("%1  %2 %3 A:%4 X:%5 Y:%6 S:%7 P:%8 %9  cyc:%10 +%11")
        .arg(Hex(Instruction.Address, 4), Instruction.BytesText().leftJustified(8),
             Instruction.Text().leftJustified(17), Hex(Before.A, 2), Hex(Before.X, 2),
             Hex(Before.Y, 2), Hex(Before.S, 2), Hex(Before.P, 2), FlagLetters(Before.P))
        .arg(CyclesBefore)
        .arg(Cycles);
}
