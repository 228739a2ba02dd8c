// The "follow address" of the debugger's memory view: an address, a
// register (PC; S follows the stack top at $0100 + S; A, X, Y as a zero-page
// address), or a zero-page pointer "(zp)" whose word is followed.
#pragma once

#include "core6502.h"

#include <QString>

#include <cstdint>
#include <optional>

std::optional<uint16_t> FollowAddress(const QString &Text, const TCPURegisters &Registers,
                                      const uint8_t *Memory);
