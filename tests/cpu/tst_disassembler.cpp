// The disassembler: every opcode against the opcode table, the notation of
// each mode with and without labels, the trace line, and a round trip of its
// output through ca65 and ld65.
#include "Disassembler.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

// The operand every mode shows for the bytes $44 $12 at $2000.
QString expectedOperand(TAddressMode mode) {
    // Operands come from the bytes $44 $12 at $2000, read low byte first. A relative target counts
    // from the next instruction: $2000 + 2 + $44 = $2046.
    switch (mode) {
    case TAddressMode::Implied: return {};
    case TAddressMode::Accumulator: return QStringLiteral("A");
    case TAddressMode::Immediate: return QStringLiteral("#$44");
    case TAddressMode::ZeroPage: return QStringLiteral("$44");
    case TAddressMode::ZeroPageX: return QStringLiteral("$44,X");
    case TAddressMode::ZeroPageY: return QStringLiteral("$44,Y");
    case TAddressMode::Absolute: return QStringLiteral("$1244");
    case TAddressMode::AbsoluteX: return QStringLiteral("$1244,X");
    case TAddressMode::AbsoluteY: return QStringLiteral("$1244,Y");
    case TAddressMode::Indirect: return QStringLiteral("($1244)");
    case TAddressMode::IndexedIndirect: return QStringLiteral("($44,X)");
    case TAddressMode::IndirectIndexed: return QStringLiteral("($44),Y");
    case TAddressMode::Relative: return QStringLiteral("$2046");
    }
    // This is reached only for a value outside the listed modes. It never equals a real operand,
    // so the comparison fails.
    return QStringLiteral("?");
}

// Used only by the notation rows that turn labels on. Each key is the operand address of one of
// those rows, and $0044 serves both the zero-page and the absolute-in-page-zero rows.
const QHash<uint16_t, QString> kLabels = {
    {0x0044, QStringLiteral("ptr")},    {0x3000, QStringLiteral("buffer")},
    {0x2010, QStringLiteral("loop")},   {0x2100, QStringLiteral("print")},
    {0x0314, QStringLiteral("vector")},
};

// An unknown address gives an empty string. The "no label known" row expects $0045 to stay
// numeric.
QString label(uint16_t address) {
    return kLabels.value(address);
}

} // namespace

class TestDisassembler : public QObject {
    Q_OBJECT

private slots:
    void allOpcodes();
    void notation_data();
    void notation();
    void wrapsAtTopOfMemory();
    void traceLine();
    void roundTrip();
};

// Checks all 256 opcodes against the opcode table, each given the same $44 $12 operand bytes at
// $2000.
void TestDisassembler::allOpcodes() {
    for (int op = 0; op < 256; ++op) {
        const TOpcodeInfo &info = OpcodeInfo(uint8_t(op));
        // Three bytes are always supplied, so one- and two-byte opcodes have spare bytes that must
        // not show up in the output.
        const uint8_t bytes[3] = {uint8_t(op), 0x44, 0x12};
        const TDisassembly d = Disassemble(0x2000, bytes);
        const QString what = QString::asprintf("opcode $%02X", op);
        // This compares pointers, so the disassembly must refer to the table entry itself and not
        // to a copy.
        QVERIFY2(d.Info == &info, qPrintable(what));
        QCOMPARE(d.Length, int(info.Length));
        // Only the bytes the opcode uses are shown. For op $A9 with length 2, "a9 44 12" becomes
        // "A9 44 12", and left(5) keeps "A9 44".
        QCOMPARE(d.BytesText(), QStringLiteral("%1 44 12")
                                    .arg(op, 2, 16, QLatin1Char('0'))
                                    .toUpper()
                                    .left(3 * info.Length - 1));
        // Undocumented opcodes carry a leading "*" before the table mnemonic.
        QCOMPARE(d.Mnemonic, (info.Documented() ? QString() : QStringLiteral("*")) + info.Mnemonic);
        QCOMPARE(d.Operand, expectedOperand(info.Mode));
        // Only implied, accumulator and immediate modes have no memory address. Every other mode,
        // relative included, reports one.
        const bool hasAddress = info.Mode != TAddressMode::Implied &&
                                info.Mode != TAddressMode::Accumulator &&
                                info.Mode != TAddressMode::Immediate;
        QCOMPARE(d.HasAddress, hasAddress);
    }
}

void TestDisassembler::notation_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("bytes");
    QTest::addColumn<bool>("labels");
    QTest::addColumn<QString>("text");
    // A value of -1 means the instruction has no operand address.
    QTest::addColumn<int>("operandAddress");

    auto row = [](const char *name, int address, QList<int> bytes, bool labels, const char *text,
                  int operandAddress = -1) {
        QTest::newRow(name) << address << bytes << labels << QString::fromLatin1(text)
                            << operandAddress;
    };
    row("zero page,X", 0x2000, {0xB5, 0x44}, false, "LDA $44,X", 0x44);
    row("immediate", 0x2000, {0xA9, 0x2A}, false, "LDA #$2A");
    row("indirect", 0x2000, {0x6C, 0x34, 0x12}, false, "JMP ($1234)", 0x1234);
    row("branch forward", 0x2000, {0xD0, 0x0E}, false, "BNE $2010", 0x2010);
    // $EE is -18, so $2010 + 2 - 18 = $2000.
    row("branch back", 0x2010, {0xF0, 0xEE}, false, "BEQ $2000", 0x2000);
    row("branch to itself", 0x2000, {0xD0, 0xFE}, false, "BNE $2000", 0x2000);
    // $FFF0 + 2 + $1E = $10010, which wraps to $0010 in 16 bits.
    row("branch wraps past $FFFF", 0xFFF0, {0x10, 0x1E}, false, "BPL $0010", 0x0010);
    row("accumulator", 0x2000, {0x0A}, false, "ASL A");
    row("absolute below $0100 keeps four digits", 0x2000, {0xAD, 0x44, 0x00}, false, "LDA $0044",
        0x0044);
    row("BRK is one byte", 0x2000, {0x00}, false, "BRK");
    row("undocumented", 0x2000, {0x07, 0x44}, false, "*SLO $44", 0x44);
    row("undocumented immediate NOP", 0x2000, {0x80, 0x44}, false, "*NOP #$44");
    row("jam", 0x2000, {0x02}, false, "*JAM");
    row("label absolute,X", 0x2000, {0xBD, 0x00, 0x30}, true, "LDA buffer,X", 0x3000);
    // $2020 + 2 - 18 = $2010, which carries the label "loop".
    row("label branch", 0x2020, {0xD0, 0xEE}, true, "BNE loop", 0x2010);
    row("label subroutine", 0x2000, {0x20, 0x00, 0x21}, true, "JSR print", 0x2100);
    row("label pointer", 0x2000, {0x6C, 0x14, 0x03}, true, "JMP (vector)", 0x0314);
    row("label zero-page pointer", 0x2000, {0x91, 0x44}, true, "STA (ptr),Y", 0x44);
    row("label on an absolute operand in page zero", 0x2000, {0x8D, 0x44, 0x00}, true, "STA ptr",
        0x44);
    row("no label known", 0x2000, {0x8D, 0x45, 0x00}, true, "STA $0045", 0x45);
    row("immediate never a label", 0x2000, {0xA9, 0x44}, true, "LDA #$44");
}

void TestDisassembler::notation() {
    QFETCH(int, address);
    QFETCH(QList<int>, bytes);
    QFETCH(bool, labels);
    QFETCH(QString, text);
    QFETCH(int, operandAddress);

    // Every cell not written below holds $EA, so bytes read past the instruction are defined.
    std::vector<uint8_t> memory(0x10000, 0xEA);
    // The uint16_t index wraps rows that start near $FFFF back to $0000.
    for (int i = 0; i < bytes.size(); ++i)
        memory[uint16_t(address + i)] = uint8_t(bytes[i]);
    const TMemoryReader read = [&](uint16_t a) { return memory[a]; };
    const TDisassembly d =
        Disassemble(uint16_t(address), read, labels ? TLabelLookup(label) : TLabelLookup());
    QCOMPARE(d.Text(), text);
    // The decoded length must match the number of bytes in the row.
    QCOMPARE(d.Length, int(bytes.size()));
    QCOMPARE(d.HasAddress, operandAddress >= 0);
    if (operandAddress >= 0) QCOMPARE(int(d.OperandAddress), operandAddress);
}

// An instruction in the last bytes of memory takes its operand from $0000.
void TestDisassembler::wrapsAtTopOfMemory() {
    // Memory is zeroed, so only the three placed bytes decide the result.
    std::vector<uint8_t> memory(0x10000, 0);
    memory[0xFFFF] = 0xAD; // LDA abs
    memory[0x0000] = 0x34;
    memory[0x0001] = 0x12;
    // The operand bytes sit at $0000 and $0001, just past $FFFF.
    const TDisassembly d = Disassemble(0xFFFF, [&](uint16_t a) { return memory[a]; });
    QCOMPARE(d.Text(), QStringLiteral("LDA $1234"));
    QCOMPARE(d.BytesText(), QStringLiteral("AD 34 12"));
}

void TestDisassembler::traceLine() {
    const uint8_t lda[3] = {0xB5, 0x44, 0};
    // The fields go A, X, Y, P, S, then a zero field, then PC, as the expected A/X/Y/S/P text
    // shows. P = $24 sets bits 5 and 2, so only "I" is upper case and bit 5 prints as "-".
    TCPURegisters r{0x00, 0x05, 0x00, 0x24, 0xFD, 0, 0x2000};
    QCOMPARE(TraceLine(Disassemble(0x2000, lda), r, 1234, 4),
             QStringLiteral("2000  B5 44    LDA $44,X         A:00 X:05 Y:00 S:FD P:24 "
                            "nv-bdIzc  cyc:1234 +4"));
    // Three bytes, a label longer than the column, all flags set.
    const uint8_t jsr[3] = {0x20, 0x00, 0x21};
    // P = $FF turns every flag letter upper case. S = $00 checks that zero values print as two
    // digits.
    r = TCPURegisters{0xFF, 0x80, 0x7F, 0xFF, 0x00, 0, 0x0314};
    // The label overflows the text column, and the register fields then follow after a single
    // space.
    const auto longName = [](uint16_t) { return QStringLiteral("a_rather_long_label"); };
    QCOMPARE(TraceLine(Disassemble(0x0314, jsr, longName), r, 0, 6),
             QStringLiteral("0314  20 00 21 JSR a_rather_long_label A:FF X:80 Y:7F S:00 P:FF "
                            "NV-BDIZC  cyc:0 +6"));
}

// Every documented opcode with sample operands, disassembled, assembled by
// ca65 and linked by ld65 at the same address, gives back the same bytes.
void TestDisassembler::roundTrip() {
    constexpr uint16_t org = 0x2000;
    std::vector<uint8_t> code;
    QString source =
        QStringLiteral(".setcpu \"6502\"\n.segment \"CODE\"\n.org $%1\n").arg(org, 4, 16);
    for (int op = 0; op < 256; ++op) {
        const TOpcodeInfo &info = OpcodeInfo(uint8_t(op));
        if (!info.Documented()) continue;
        // Branches go back and forth, absolute operands stay above page zero.
        const uint8_t b1 = info.Mode == TAddressMode::Relative ? ((op & 0x20) ? 0xF0 : 0x12)
                                                               : uint8_t(0x10 + op % 0xE0);
        // The high byte runs from $12 to $41, so absolute operands stay at $1200 or above. An
        // assembler would pick zero page for a lower address. For $AD this gives b1 = $BD and high
        // byte $2F, that is LDA $2FBD.
        const uint8_t bytes[3] = {uint8_t(op), b1, uint8_t(0x12 + op % 0x30)};
        // Each instruction is disassembled at its real place in the output, so branch targets
        // match what the linker puts there.
        const uint16_t at = uint16_t(org + code.size());
        const TDisassembly d = Disassemble(at, bytes);
        // Only the bytes the opcode uses are kept, matching what ca65 emits.
        code.insert(code.end(), bytes, bytes + d.Length);
        source += QStringLiteral("    ") + d.Text() + QLatin1Char('\n');
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto write = [&](const QString &name, const QString &text) {
        QFile f(dir.filePath(name));
        // toLatin1 gives one byte per character, so a full write equals the string length.
        return f.open(QIODevice::WriteOnly) && f.write(text.toLatin1()) == text.size();
    };
    QVERIFY(write(QStringLiteral("all.s"), source));
    // This sets up one memory area starting at org, which receives the CODE segment and is written
    // to the output file.
    QVERIFY(write(QStringLiteral("flat.cfg"),
                  QStringLiteral("MEMORY { RAM: start = $%1, size = $1000, file = %O; }\n"
                                 "SEGMENTS { CODE: load = RAM, type = rw; }\n")
                      .arg(org, 4, 16)));
    // The tool's output when it fails, else an empty string.
    auto run = [&](const QString &program, const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // Standard error and standard output are merged, so the failure text holds everything the
        // tool printed.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        // The tool gets up to 60 seconds before the test gives up on it.
        if (!p.waitForFinished(60000)) return program + QStringLiteral(" did not finish");
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return QString();
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
    };
    // CA65 and LD65 are macros naming the tool programs, turned into strings here.
    QString error = run(QStringLiteral(CA65),
                        {QStringLiteral("-o"), QStringLiteral("all.o"), QStringLiteral("all.s")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = run(QStringLiteral(LD65),
                {QStringLiteral("-C"), QStringLiteral("flat.cfg"), QStringLiteral("-o"),
                 QStringLiteral("all.bin"), QStringLiteral("all.o")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QFile bin(dir.filePath(QStringLiteral("all.bin")));
    QVERIFY(bin.open(QIODevice::ReadOnly));
    const QByteArray assembled = bin.readAll();
    // A size mismatch means some instruction assembled to a different length.
    QCOMPARE(assembled.size(), int(code.size()));
    for (size_t i = 0; i < code.size(); ++i) {
        // Only the first differing byte is reported, together with its address.
        if (uint8_t(assembled[int(i)]) != code[i])
            QFAIL(qPrintable(QStringLiteral("byte at $%1: ca65 gave $%2, expected $%3")
                                 .arg(org + i, 4, 16)
                                 .arg(uint8_t(assembled[int(i)]), 2, 16)
                                 .arg(code[i], 2, 16)));
    }
}

// The test runs its slots without creating an application object.
QTEST_APPLESS_MAIN(TestDisassembler)
#include "tst_disassembler.moc"
