/*
 * Turns a register name, a zero-page pointer in parentheses or a number into an address; text that
 * matches none of these gives no value.
 */
#include "FollowAddress.h"

#include "ParseNumber.h"

std::optional<uint16_t> FollowAddress(const QString &Text, const TCPURegisters &R,
                                      const uint8_t *Memory) {
    const QString t = Text.trimmed().toUpper();
    if (t == QLatin1String("PC")) return R.PC;
    // The stack lives in page one, so S = $FD gives $01FD.
    if (t == QLatin1String("S") || t == QLatin1String("SP")) return uint16_t(0x100 + R.S);
    if (t == QLatin1String("A")) return R.A;
    if (t == QLatin1String("X")) return R.X;
    if (t == QLatin1String("Y")) return R.Y;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        const std::optional<uint64_t> zp = ParseUnsigned(QStringView(t).mid(1, t.size() - 2), 0xFF);
        if (!zp) return std::nullopt;
        // The high byte wraps within page zero, so (FF) reads $FF and then $00.
        return uint16_t(Memory[*zp] | Memory[uint8_t(*zp + 1)] << 8);
    }
    const std::optional<uint64_t> address = ParseUnsigned(t, 0xFFFF);
    if (!address) return std::nullopt;
    return uint16_t(*address);
}
