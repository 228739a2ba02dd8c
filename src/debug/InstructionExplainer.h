// The plain-words line: one sentence of what an executed instruction did,
// with the actual values, e.g.
//   LDA $44,X read $2A from $0049 ($44 + X=$05): A=$2A, Z=0, N=0, 4 cycles
//   BNE taken to $2010 (Z=0), 3 cycles
//   JSR $2100: pushed $2005 (return address - 1), S=$FB, 6 cycles
#pragma once

#include "ExecutedInstruction.h"

#include <QString>

// MemoryAfter reads memory as it is right after the step; what the step
// changed is read back through the record's old values.
QString ExplainStep(const TExecutedInstruction &Step, const TMemoryReader &MemoryAfter,
                    const TLabelLookup &Labels = {});
