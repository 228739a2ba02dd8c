#include "ExecutedInstruction.h"

const TMemoryChange *TExecutedInstruction::ChangeAt(uint16_t Address) const {
    for (const TMemoryChange &c : Changes)
        if (c.Address == Address) return &c;
    return nullptr;
}

uint8_t TExecutedInstruction::ReadBefore(uint16_t Address, const TMemoryReader &After) const {
    const TMemoryChange *c = ChangeAt(Address);
    return c ? c->Old : After(Address);
}

QString TraceLine(const TExecutedInstruction &Step, const TLabelLookup &Labels) {
    TDisassembly d = Disassemble(Step.Address, Step.Bytes, Labels);
    if (Step.Kind != TStepKind::Instruction) {
        d.Length = 0;
        d.Mnemonic = Step.Kind == TStepKind::Irq ? QStringLiteral("IRQ") : QStringLiteral("NMI");
        d.Operand.clear();
    }
    return TraceLine(d, Step.Before, Step.CyclesBefore, Step.Cycles);
}
