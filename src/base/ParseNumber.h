// Numbers as the machine's users write them: decimal with an optional sign,
// or hexadecimal after "$" or "0x"; spaces around the number are allowed.
// One parser for the kernel's number call, the CPU monitor, the headless
// runner's options and the build tools.
#pragma once

#include <QByteArray>
#include <QStringView>

#include <cstdint>
#include <optional>

struct TParsedNumber {
    bool Negative = false;
    bool Hex = false;
    uint64_t Magnitude = 0;
};

// The number's parts; nothing for a text that is no number or whose
// magnitude does not fit in 64 bits.
std::optional<TParsedNumber> ParseNumberText(QStringView Text);

// A number from Min to Max (a negative Min allows a sign).
std::optional<int64_t> ParseSigned(QStringView Text, int64_t Min, int64_t Max);
// A number from 0 to Max, without a minus sign.
std::optional<uint64_t> ParseUnsigned(QStringView Text, uint64_t Max);

// A 32-bit integer as the kernel reads it: decimal within the signed range,
// hexadecimal filling up to all 32 bits ("$FFFFFFFF" is -1).
std::optional<int32_t> ParseInteger(const QByteArray &Text);
