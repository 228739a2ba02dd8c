// The one way the program writes a number in hex.
#pragma once

#include <QString>

#include <cstdint>

// Upper-case hexadecimal with leading zeros: Hex(10, 2) is "0A"; a value
// wider than Digits keeps all its digits.
inline QString Hex(uint64_t Value, int Digits) {
    return QStringLiteral("%1").arg(Value, Digits, 16, QLatin1Char('0')).toUpper();
}

// "$2A", "$0044".
inline QString HexByte(uint8_t Value) {
    return QLatin1Char('$') + Hex(Value, 2);
}
inline QString HexWord(uint16_t Value) {
    return QLatin1Char('$') + Hex(Value, 4);
}
