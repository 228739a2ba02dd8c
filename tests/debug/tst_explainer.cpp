// The plain-words line: instructions of every mode and kind run on a real
// core, recorded before and after, and explained.
#include "CoreFixture.h"
#include "InstructionExplainer.h"

#include <QHash>
#include <QtTest>

using namespace flag;

// Table rows name only the fields they set; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Selects what a row sets up besides the code: a call handler, a write handler, an interrupt
// raised in place of an instruction, or nothing, in which case one instruction is stepped.
enum Trap { NoTrap, CallTrap, WriteTrap, Irq, Nmi };

// One table row. Rows use designated initializers, which C++ requires in declaration order, so
// reordering these fields breaks every row that names them.
struct ExplainCase {
    std::vector<uint8_t> code;
    uint16_t org = 0x2000;
    // Plain ints so rows can write literals; sentences() narrows each one to uint8_t. P starts
    // with only U set and S at $FD.
    int a = 0, x = 0, y = 0, p = U, s = 0xFD;
    Pokes mem;
    // The exact expected explanation, compared after conversion from Latin-1.
    const char *sentence = "";
    Trap trap = NoTrap;
    // Address the handler is installed at; read only for CallTrap and WriteTrap rows.
    uint16_t trapAt = 0;
    // When true, ExplainStep gets a lookup over kLabels; otherwise it gets an empty TLabelLookup.
    bool labels = false;
};

// A routine the machine answers itself: pulls the return address, sets A.
int callTrap(TCoreRecord *core, uint16_t, uint8_t) {
    // Pulls the two bytes JSR pushed, low byte first from $0100|S after incrementing S, and
    // returns that address + 1. Example: JSR at $2003 pushes $2005 and leaves S=$FB; this pulls it
    // back to S=$FD and returns $2006, which is what the "answered by the machine" row expects.
    TCPURegisters *r = core->registers;
    const uint8_t lo = core->memory[0x100 | ++r->S];
    const uint8_t hi = core->memory[0x100 | ++r->S];
    r->A = 0x77;
    // The mask keeps a pushed $FFFF from giving $10000.
    return ((hi << 8 | lo) + 1) & 0xFFFF;
}

// An output port: takes the byte, stores nothing.
int writeTrap(TCoreRecord *, uint16_t, uint8_t data) {
    // The write row built on this expects no "replacing" clause, unlike ordinary stores.
    return data;
}

// $2010 is the target of BNE $0E from $2000 ($2002 + $0E), and $2100 is the JSR target used by the
// label rows.
const QHash<uint16_t, QString> kLabels = {{0x2010, QStringLiteral("loop")},
                                          {0x2100, QStringLiteral("print")}};

// One step recorded the way a history records it.
TExecutedInstruction record(CoreFixture &cpu, Trap kind) {
    // Bytes, registers and memory are captured before the step, so the explainer can see values
    // the step later overwrites.
    TExecutedInstruction step;
    TCPURegisters &r = cpu.regs();
    step.Address = r.PC;
    // Always copies three bytes whatever the instruction length; the uint16_t cast wraps reads
    // past $FFFF back to $0000.
    for (int i = 0; i < 3; ++i)
        step.Bytes[i] = cpu.mem()[uint16_t(r.PC + i)];
    step.Before = r;
    // A fixed count, so TraceLine output shows cyc:1000 in every test.
    step.CyclesBefore = 1000;
    // Full 64 KiB copy, diffed against memory after the step to build Changes.
    const std::vector<uint8_t> before = cpu.snapshot();
    // Interrupt rows execute no instruction: Kind marks the step, Cycles is never set, and the
    // expected IRQ and NMI sentences carry no cycle count. The NOP at org is never run, so the
    // pushed PC is org itself.
    if (kind == Irq || kind == Nmi) {
        step.Kind = kind == Irq ? TStepKind::Irq : TStepKind::Nmi;
        kind == Irq ? M6502_irq(cpu.core()) : M6502_nmi(cpu.core());
    } else {
        step.Cycles = cpu.step();
    }
    step.After = r;
    // Scans every address in ascending order and appends address, old byte and new byte for each
    // byte that differs.
    for (int a = 0; a < 0x10000; ++a)
        if (cpu.mem()[a] != before[a]) step.Changes.append({uint16_t(a), before[a], cpu.mem()[a]});
    return step;
}

} // namespace

// Lets a QtTest column hold ExplainCase values.
Q_DECLARE_METATYPE(ExplainCase)

class TestExplainer : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs this with sentences() by its _data suffix and runs sentences() once per row.
    void sentences_data();
    void sentences();
    void readsMemoryAsItWasBefore();
};

void TestExplainer::sentences_data() {
    QTest::addColumn<ExplainCase>("c");
    // Each row is one ExplainCase under a test name; fields it omits keep the defaults above.
    auto row = [](const char *name, const ExplainCase &c) { QTest::newRow(name) << c; };

    // Loads through every addressing mode.
    row("LDA zp,X", {.code = {0xB5, 0x44},
                     .x = 0x05,
                     .mem = {{0x0049, 0x2A}},
                     .sentence = "LDA $44,X read $2A from $0049 ($44 + X=$05): A=$2A, Z=0, N=0, "
                                 "4 cycles"});
    // Z=1 follows from the loaded $00, not from the $55 already in A.
    row("LDA #imm",
        {.code = {0xA9, 0x00}, .a = 0x55, .sentence = "LDA #$00: A=$00, Z=1, N=0, 2 cycles"});
    row("LDA abs", {.code = {0xAD, 0x34, 0x12},
                    .mem = {{0x1234, 0x80}},
                    .sentence = "LDA $1234 read $80 from $1234: A=$80, Z=0, N=1, 4 cycles"});
    // $12F0 + $20 = $1310 moves the high byte from $12 to $13, which costs the extra cycle: 4 + 1
    // = 5.
    row("LDA abs,X page crossed", {.code = {0xBD, 0xF0, 0x12},
                                   .x = 0x20,
                                   .mem = {{0x1310, 0x01}},
                                   .sentence = "LDA $12F0,X read $01 from $1310 ($12F0 + X=$20): "
                                               "A=$01, Z=0, N=0, 5 cycles (+1 cycle, page "
                                               "crossed)"});
    row("LDA abs,Y", {.code = {0xB9, 0x00, 0x12},
                      .y = 0x05,
                      .mem = {{0x1205, 0x7F}},
                      .sentence = "LDA $1200,Y read $7F from $1205 ($1200 + Y=$05): A=$7F, Z=0, "
                                  "N=0, 4 cycles"});
    // $40 + X=$04 gives $44; the pointer bytes $34 and $12 there form $1234.
    row("LDA (zp,X)", {.code = {0xA1, 0x40},
                       .x = 0x04,
                       .mem = {{0x0044, 0x34}, {0x0045, 0x12}, {0x1234, 0x2A}},
                       .sentence = "LDA ($40,X) read $2A from $1234 (pointer at $0044 = $40 + "
                                   "X=$04): A=$2A, Z=0, N=0, 6 cycles"});
    // Pointer $12FF + Y=$02 = $1301 crosses into page $13, so the cycle count becomes 5 + 1 = 6.
    row("LDA (zp),Y page crossed",
        {.code = {0xB1, 0x30},
         .y = 0x02,
         .mem = {{0x0030, 0xFF}, {0x0031, 0x12}, {0x1301, 0x2A}},
         .sentence = "LDA ($30),Y read $2A from $1301 ($12FF from the pointer at $0030, + "
                     "Y=$02): A=$2A, Z=0, N=0, 6 cycles (+1 cycle, page crossed)"});
    // $F0 + $20 = $110, which is kept within page zero as $0010.
    row("LDX zp,Y wraps", {.code = {0xB6, 0xF0},
                           .y = 0x20,
                           .mem = {{0x0010, 0x07}},
                           .sentence = "LDX $F0,Y read $07 from $0010 ($F0 + Y=$20, wrapped "
                                       "within page zero): X=$07, Z=0, N=0, 4 cycles"});

    // Stores.
    row("STA abs,Y", {.code = {0x99, 0x00, 0x02},
                      .a = 0x2A,
                      .y = 0x05,
                      .sentence = "STA $0200,Y wrote $2A to $0205 ($0200 + Y=$05), replacing $00, "
                                  "5 cycles"});
    // WriteTrap row: the explanation omits the replaced byte.
    row("STA to an output port", {.code = {0x8D, 0xD0, 0xFF},
                                  .a = 0x41,
                                  .sentence = "STA $FFD0 wrote $41 to $FFD0, 4 cycles",
                                  .trap = WriteTrap,
                                  .trapAt = 0xFFD0});

    // Arithmetic and logic.
    row("ADC binary", {.code = {0x69, 0x10},
                       .a = 0x24,
                       .p = U | C,
                       .sentence = "ADC #$10: A=$35 ($24 + $10 + C=1), C=0, Z=0, V=0, N=0, 2 "
                                   "cycles"});
    // Two positive operands give $A0, which has bit 7 set, so V=1 and N=1.
    row("ADC overflow", {.code = {0x69, 0x50},
                         .a = 0x50,
                         .sentence = "ADC #$50: A=$A0 ($50 + $50 + C=0), C=0, Z=0, V=1, N=1, 2 "
                                     "cycles"});
    row("ADC decimal", {.code = {0x69, 0x23},
                        .a = 0x19,
                        .p = U | D,
                        .sentence = "ADC #$23: A=$42 (decimal: $19 + $23 + C=0), C=0, Z=0, V=0, "
                                    "N=0, 2 cycles"});
    // $99 + $01 in decimal is 100, which is reported as A=$00 with C=1; the expected Z and N are
    // the ones the core left, not flags worked out from $00.
    row("ADC decimal carry out", {.code = {0x69, 0x01},
                                  .a = 0x99,
                                  .p = U | D,
                                  .sentence = "ADC #$01: A=$00 (decimal: $99 + $01 + C=0), C=1, "
                                              "Z=0, V=0, N=1, 2 cycles"});
    row("SBC decimal", {.code = {0xE9, 0x15},
                        .a = 0x42,
                        .p = U | D | C,
                        .sentence = "SBC #$15: A=$27 (decimal: $42 - $15, C=1: no borrow), C=1, "
                                    "Z=0, V=0, N=0, 2 cycles"});
    // With C=0 the subtraction borrows: $10 - $20 = $F0, and $F0 - 1 = $EF.
    row("SBC borrow", {.code = {0xE9, 0x20},
                       .a = 0x10,
                       .sentence = "SBC #$20: A=$EF ($10 - $20 - 1, C=0: borrow), C=0, Z=0, V=0, "
                                   "N=1, 2 cycles"});
    row("AND", {.code = {0x29, 0x0F},
                .a = 0x25,
                .sentence = "AND #$0F: A=$05 ($25 AND $0F), Z=0, N=0, 2 cycles"});
    row("ORA zp", {.code = {0x05, 0x44},
                   .a = 0x01,
                   .mem = {{0x0044, 0x80}},
                   .sentence = "ORA $44 read $80 from $0044: A=$81 ($01 OR $80), Z=0, N=1, 3 "
                               "cycles"});
    // Equal values give C=1 and Z=1.
    row("CMP zp", {.code = {0xC5, 0x44},
                   .a = 0x2A,
                   .mem = {{0x0044, 0x2A}},
                   .sentence = "CMP $44 read $2A from $0044: compared A=$2A with $2A, C=1, Z=1, "
                               "N=0, 3 cycles"});
    // $2A - $30 = $FA: no carry, and bit 7 gives N=1.
    row("CPX #imm", {.code = {0xE0, 0x30},
                     .x = 0x2A,
                     .sentence = "CPX #$30: compared X=$2A with $30, C=0, Z=0, N=1, 2 cycles"});
    // $01 AND $C0 = $00 sets Z; V and N copy bits 6 and 7 of the operand $C0.
    row("BIT", {.code = {0x24, 0x44},
                .a = 0x01,
                .mem = {{0x0044, 0xC0}},
                .sentence = "BIT $44 read $C0 from $0044: A=$01 AND $C0 = $00, Z=1, V=1, N=1, 3 "
                            "cycles"});

    // Read-modify-write.
    row("INC zp", {.code = {0xE6, 0x44},
                   .mem = {{0x0044, 0x09}},
                   .sentence = "INC $44 changed $0044 from $09 to $0A: Z=0, N=0, 5 cycles"});
    row("ASL A",
        {.code = {0x0A}, .a = 0x81, .sentence = "ASL A: A=$02 (was $81), C=1, Z=0, N=0, 2 cycles"});
    // The old C=1 enters bit 7 and the old bit 0 (0) becomes C, so $02 becomes $81. An indexed
    // read-modify-write always takes 7 cycles, with no page-cross bonus.
    row("ROR abs,X", {.code = {0x7E, 0x00, 0x12},
                      .x = 0x01,
                      .p = U | C,
                      .mem = {{0x1201, 0x02}},
                      .sentence = "ROR $1200,X changed $1201 ($1200 + X=$01) from $02 to $81: "
                                  "C=0, Z=0, N=1, 7 cycles"});

    // Registers, flags, stack.
    row("TAX", {.code = {0xAA}, .a = 0x2A, .sentence = "TAX: X=$2A, Z=0, N=0, 2 cycles"});
    row("TXS", {.code = {0x9A}, .x = 0xFF, .sentence = "TXS: S=$FF, 2 cycles"});
    row("SEC", {.code = {0x38}, .sentence = "SEC: C=1, 2 cycles"});
    row("CLD", {.code = {0xD8}, .p = U | D, .sentence = "CLD: D=0, 2 cycles"});
    // The push goes to $0100|S = $01FD, then S drops to $FC.
    row("PHA",
        {.code = {0x48}, .a = 0x2A, .sentence = "PHA: pushed A=$2A to $01FD, S=$FC, 3 cycles"});
    // P = U|I = $24 is pushed as $34 because B is set in the pushed copy.
    row("PHP", {.code = {0x08},
                .p = U | I,
                .sentence = "PHP: pushed P=$34 (with B set) to $01FD, S=$FC, 3 cycles"});
    row("PLA", {.code = {0x68},
                .s = 0xFC,
                .mem = {{0x01FD, 0x80}},
                .sentence = "PLA pulled $80 from $01FD: A=$80, S=$FD, Z=0, N=1, 4 cycles"});
    // The pulled $C3 is shown as P=$E3 because bit 5 reads as set.
    row("PLP", {.code = {0x28},
                .p = U | I,
                .s = 0xFC,
                .mem = {{0x01FD, 0xC3}},
                .sentence = "PLP pulled $C3 from $01FD: P=$E3, S=$FD, C=1, Z=1, I=0, D=0, V=1, "
                            "N=1, 4 cycles"});

    // Branches.
    row("BNE taken", {.code = {0xD0, 0x0E}, .sentence = "BNE taken to $2010 (Z=0), 3 cycles"});
    row("BNE not taken",
        {.code = {0xD0, 0x0E}, .p = U | Z, .sentence = "BNE not taken (Z=1), 2 cycles"});
    // The next PC is $20F2, and $20F2 + $20 = $2112. Leaving page $20 adds a cycle on top of the 3
    // for a taken branch.
    row("BEQ taken across a page", {.code = {0xF0, 0x20},
                                    .org = 0x20F0,
                                    .p = U | Z,
                                    .sentence = "BEQ taken to $2112 (Z=1), 4 cycles (+1 cycle, "
                                                "page crossed)"});
    // $EE is -18, so $2012 - 18 = $2000.
    row("BCC taken back",
        {.code = {0x90, 0xEE}, .org = 0x2010, .sentence = "BCC taken to $2000 (C=0), 3 cycles"});
    // With labels on, the target prints as "loop ($2010)".
    row("BNE taken to a label", {.code = {0xD0, 0x0E},
                                 .sentence = "BNE taken to loop ($2010) (Z=0), 3 cycles",
                                 .labels = true});

    // Jumps, subroutines, interrupts.
    row("JMP abs",
        {.code = {0x4C, 0x00, 0x21}, .sentence = "JMP $2100: jumped to $2100, 3 cycles"});
    // The high byte comes from $1200 rather than $1300, so the target is $2100; reading $1300
    // would have given $9900.
    row("JMP (ind) page bug",
        {.code = {0x6C, 0xFF, 0x12},
         .mem = {{0x12FF, 0x00}, {0x1200, 0x21}, {0x1300, 0x99}},
         .sentence = "JMP ($12FF) read $2100 from $12FF and $1200 (the pointer's high byte comes "
                     "from the same page): jumped to $2100, 5 cycles"});
    // JSR at $2003 pushes $2003 + 2 = $2005, taking S from $FD to $FB.
    row("JSR", {.code = {0x20, 0x00, 0x21},
                .org = 0x2003,
                .sentence = "JSR $2100: pushed $2005 (return address - 1), S=$FB, 6 cycles"});
    row("JSR to a label", {.code = {0x20, 0x00, 0x21},
                           .org = 0x2003,
                           .sentence = "JSR print: pushed $2005 (return address - 1), S=$FB, 6 "
                                       "cycles",
                           .labels = true});
    // The operand sits at $01F1-$01F2 and S=$F2. The high byte of the return address, $01, is
    // pushed to $01F2 before the target's high byte is read from there, so the low byte $34
    // combines with $01 to give $0134.
    row("JSR overwriting its operand", {.code = {0x20, 0x34, 0x12},
                                        .org = 0x01F0,
                                        .s = 0xF2,
                                        .sentence = "JSR $1234: pushed $01F2 (return address - "
                                                    "1), S=$F0, the push overwrote the target's "
                                                    "high byte at $01F2, so it jumped to $0134, 6 "
                                                    "cycles"});
    row("JSR answered by the machine",
        {.code = {0x20, 0xEE, 0xFF},
         .org = 0x2003,
         .sentence = "JSR $FFEE: pushed $2005 (return address - 1), S=$FD, 6 cycles; the machine "
                     "handled it and continued at $2006; also A=$77",
         .trap = CallTrap,
         .trapAt = 0xFFEE});
    // Pulls $05 from $01FC and $20 from $01FD; the return address is $2005 + 1 = $2006.
    row("RTS", {.code = {0x60},
                .s = 0xFB,
                .mem = {{0x01FC, 0x05}, {0x01FD, 0x20}},
                .sentence = "RTS: pulled $2005, returned to $2006, S=$FD, 6 cycles"});
    // P comes from $01FB, then the PC low and high bytes from $01FC and $01FD give $1234, and S
    // rises from $FA to $FD.
    row("RTI", {.code = {0x40},
                .p = U | I,
                .s = 0xFA,
                .mem = {{0x01FB, 0xC3}, {0x01FC, 0x34}, {0x01FD, 0x12}},
                .sentence = "RTI: pulled P=$C3 and PC=$1234, S=$FD, C=1, Z=1, I=0, D=0, V=1, "
                            "N=1, 6 cycles"});
    // Three pushes take S from $FD to $FA. P with only U set ($20) is pushed as $30 with B, and
    // the vector bytes $00 and $80 give $8000.
    row("BRK", {.code = {0x00},
                .mem = {{0xFFFE, 0x00}, {0xFFFF, 0x80}},
                .sentence = "BRK: pushed $2002 (BRK address + 2) and P=$30 (B set), S=$FA, jumped "
                            "to $8000 (vector at $FFFE), I=1, 7 cycles"});
    // Unlike BRK, the pushed P=$20 has B clear.
    row("IRQ", {.code = {0xEA},
                .mem = {{0xFFFE, 0x00}, {0xFFFF, 0x90}},
                .sentence = "IRQ: pushed $2000 and P=$20, S=$FA, jumped to $9000 (vector at "
                            "$FFFE), I=1",
                .trap = Irq});
    // P = U|I|C = $25 is pushed unchanged; NMI reads its vector from $FFFA rather than $FFFE.
    row("NMI", {.code = {0xEA},
                .p = U | I | C,
                .mem = {{0xFFFA, 0x00}, {0xFFFB, 0xA0}},
                .sentence = "NMI: pushed $2000 and P=$25, S=$FA, jumped to $A000 (vector at "
                            "$FFFA), I=1",
                .trap = Nmi});
    row("NOP", {.code = {0xEA}, .sentence = "NOP: no change, 2 cycles"});

    // Undocumented opcodes.
    row("SLO zp", {.code = {0x07, 0x44},
                   .a = 0x01,
                   .mem = {{0x0044, 0x81}},
                   .sentence = "*SLO $44 (ASL on memory, then ORA of the result into A) changed "
                               "$0044 from $81 to $02: A=$03, C=1, Z=0, N=0, 5 cycles"});
    // Undocumented opcodes are marked with "*" and followed by a description in brackets.
    row("LAX abs", {.code = {0xAF, 0x34, 0x12},
                    .mem = {{0x1234, 0x2A}},
                    .sentence = "*LAX $1234 (loads the value into A and X) read $2A from $1234: "
                                "A=$2A, X=$2A, Z=0, N=0, 4 cycles"});
    // $F0 AND $3C = $30.
    row("SAX zp", {.code = {0x87, 0x44},
                   .a = 0xF0,
                   .x = 0x3C,
                   .sentence = "*SAX $44 (stores A AND X; no flags change) wrote $30 to $0044, "
                               "replacing $00, 3 cycles"});
    // $FF AND $80 = $80, and C copies bit 7 of that result.
    row("ANC #imm", {.code = {0x0B, 0x80},
                     .a = 0xFF,
                     .sentence = "*ANC #$80 (AND into A, then C takes bit 7 of the result): "
                                 "A=$80, C=1, Z=0, N=1, 2 cycles"});
    // The high byte of $1200 is $12, and $12 + 1 = $13; $FF AND $13 = $13. $1200 + 1 does not
    // cross a page, so the address stays $1201.
    row("SHY abs,X", {.code = {0x9C, 0x00, 0x12},
                      .x = 0x01,
                      .y = 0xFF,
                      .sentence = "*SHY $1200,X (stores Y AND (high byte of the address + 1); "
                                  "when the index crosses a page, that value becomes the high "
                                  "byte of the address): wrote $13 to $1201, replacing $00, 5 "
                                  "cycles"});
    // An undocumented NOP still pays the page-cross cycle: $12F0 + $20 = $1310.
    row("NOP abs,X page crossed", {.code = {0x1C, 0xF0, 0x12},
                                   .x = 0x20,
                                   .mem = {{0x1310, 0x66}},
                                   .sentence = "*NOP $12F0,X (does nothing; an operand is read "
                                               "and ignored) read $66 from $1310 ($12F0 + X=$20): "
                                               "no change, 5 cycles (+1 cycle, page crossed)"});
    row("JAM", {.code = {0x02},
                .sentence = "*JAM (stops the processor: PC stays on the opcode, each step counts "
                            "2 cycles, only reset leaves it): PC stays at $2000, 2 cycles"});
}

void TestExplainer::sentences() {
    QFETCH(ExplainCase, c);
    CoreFixture cpu;
    cpu.poke(c.mem);
    cpu.load(c.org, c.code);
    // Handlers are installed only for trap rows, keyed by trapAt.
    if (c.trap == CallTrap) cpu.traps().call[c.trapAt] = callTrap;
    if (c.trap == WriteTrap) cpu.traps().write[c.trapAt] = writeTrap;
    // Fields in order: A, X, Y, P, S, a zero, then PC = org.
    cpu.regs() = TCPURegisters{
        uint8_t(c.a), uint8_t(c.x), uint8_t(c.y), uint8_t(c.p), uint8_t(c.s), 0, c.org};

    const TExecutedInstruction step = record(cpu, c.trap);
    // Reads memory as it is after the step; earlier values must come from the record.
    const TMemoryReader memory = [&](uint16_t a) { return cpu.mem()[a]; };
    // QHash::value returns an empty QString for addresses without a label.
    const TLabelLookup labels = [](uint16_t a) { return kLabels.value(a); };
    QCOMPARE(ExplainStep(step, memory, c.labels ? labels : TLabelLookup()),
             QString::fromLatin1(c.sentence));
}

// A store that overwrites its own operand is explained from the bytes it was
// fetched with, and the byte it replaced from the record.
void TestExplainer::readsMemoryAsItWasBefore() {
    // STA $2001 at $2000 writes $55 over the low byte of its own operand.
    CoreFixture cpu;
    cpu.load(0x2000, {0x8D, 0x01, 0x20}); // STA $2001
    cpu.regs() = TCPURegisters{0x55, 0, 0, U, 0xFD, 0, 0x2000};
    const TExecutedInstruction step = record(cpu, NoTrap);
    const TMemoryReader memory = [&](uint16_t a) { return cpu.mem()[a]; };
    // Current memory now holds $55, so an explanation built from live memory would show the wrong
    // operand.
    QCOMPARE(cpu.mem()[0x2001], uint8_t(0x55));
    // ReadBefore gives $01, the byte as it was before the step, while live memory shows $55.
    QCOMPARE(step.ReadBefore(0x2001, memory), uint8_t(0x01));
    // The operand comes from the bytes captured before the step, and "replacing $01" comes from
    // the recorded change.
    QCOMPARE(ExplainStep(step, memory),
             QStringLiteral("STA $2001 wrote $55 to $2001, replacing $01, 4 cycles"));
    // P:20 prints as "nv-bdizc", with lowercase letters for clear flags. cyc:1000 comes from
    // CyclesBefore and +4 from the step's cycles.
    QCOMPARE(TraceLine(step), QStringLiteral("2000  8D 01 20 STA $2001         A:55 X:00 Y:00 "
                                             "S:FD P:20 nv-bdizc  cyc:1000 +4"));
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestExplainer)
#include "tst_explainer.moc"
