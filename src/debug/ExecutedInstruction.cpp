/*
 * Rebuilds memory as it was before a step from the step's recorded changes, and formats a step as
 * a trace line that names interrupts, resets and edits in place of the disassembly.
 */
#include "ExecutedInstruction.h"

const TMemoryChange *TExecutedInstruction::ChangeAt(uint16_t Address) const {
    for (const TMemoryChange &c : Changes)
        if (c.Address == Address) return &c;
    return nullptr;
}

uint8_t TExecutedInstruction::ReadBefore(uint16_t Address, const TMemoryReader &After) const {
    const TMemoryChange *c = ChangeAt(Address);
    // An address the step left unchanged reads the same after the step as before it.
    return c ? c->Old : After(Address);
}

QString StepKindName(TStepKind Kind) {
    switch (Kind) {
    case TStepKind::Irq: return QStringLiteral("IRQ");
    case TStepKind::Nmi: return QStringLiteral("NMI");
    case TStepKind::Reset: return QStringLiteral("RESET");
    case TStepKind::Edit: return QStringLiteral("EDIT");
    case TStepKind::Instruction: break;
    }
    return QString();
}

QString TraceLine(const TExecutedInstruction &Step, const TLabelLookup &Labels) {
    TDisassembly d = Disassemble(Step.Address, Step.Bytes, Labels);
    if (Step.Kind != TStepKind::Instruction) {
        // A step that is not an instruction keeps no operand and a zero length, so only its kind's
        // name shows.
        d.Length = 0;
        d.Mnemonic = StepKindName(Step.Kind);
        d.Operand.clear();
    }
    return TraceLine(d, Step.Before, Step.CyclesBefore, Step.Cycles);
}
