/*
 * Parses the user's numbers in two stages. ParseNumberText trims the text and splits it into an
 * optional sign, a "$" or "0x" hex prefix and a 64-bit magnitude. ParseSigned, ParseUnsigned and
 * ParseInteger then check that result against their ranges. The sign must come before the prefix,
 * so "-$10" parses but "$-10" does not.
 */
#include "ParseNumber.h"

#include <QString>

std::optional<TParsedNumber> ParseNumberText(QStringView Text) {
    QStringView t = Text.trimmed();
    TParsedNumber n;
    // Only one sign is taken: in "+-5" the '-' is not a digit, so the parse fails.
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        n.Negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    if (t.startsWith(u'$')) {
        n.Hex = true;
        t = t.mid(1);
    } else if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        n.Hex = true;
        t = t.mid(2);
    }
    // Texts such as "", "-" or "$" carry no digits and give nothing.
    if (t.isEmpty()) return std::nullopt;
    const unsigned base = n.Hex ? 16 : 10;
    for (const QChar c : t) {
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (n.Hex && c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (n.Hex && c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            return std::nullopt;
        // The overflow check runs before the multiply. With a magnitude of 1844674407370955161 in
        // base 10, a following digit 6 is refused while 5 still fits.
        if (n.Magnitude > (UINT64_MAX - digit) / base) return std::nullopt;
        n.Magnitude = n.Magnitude * base + digit;
    }
    return n;
}

std::optional<int64_t> ParseSigned(QStringView Text, int64_t Min, int64_t Max) {
    const std::optional<TParsedNumber> n = ParseNumberText(Text);
    if (!n) return std::nullopt;
    // "-0" goes down the positive path as 0. It is accepted whenever Max is 0 or more.
    if (!n->Negative || n->Magnitude == 0) {
        if (Max < 0 || n->Magnitude > uint64_t(Max)) return std::nullopt;
        return int64_t(n->Magnitude);
    }
    // -Min without overflowing: the magnitude of Min is -(Min + 1) + 1.
    if (Min >= 0 || n->Magnitude - 1 > uint64_t(-(Min + 1))) return std::nullopt;
    // For Min = INT64_MIN and a magnitude of 2^63, this gives -(2^63-1)-1 = INT64_MIN without ever
    // forming +2^63.
    return -int64_t(n->Magnitude - 1) - 1;
}

std::optional<uint64_t> ParseUnsigned(QStringView Text, uint64_t Max) {
    const std::optional<TParsedNumber> n = ParseNumberText(Text);
    // "-0" passes as 0, while any other negative number fails.
    if (!n || (n->Negative && n->Magnitude != 0) || n->Magnitude > Max) return std::nullopt;
    return n->Magnitude;
}

std::optional<int32_t> ParseInteger(const QByteArray &Text) {
    const QString text = QString::fromLatin1(Text);
    const std::optional<TParsedNumber> n = ParseNumberText(text);
    if (!n) return std::nullopt;
    if (n->Hex) {
        if (n->Magnitude > 0xFFFFFFFFu) return std::nullopt;
        const auto value = uint32_t(n->Magnitude); // may fill all 32 bits
        // Hex wraps within 32 bits: "$FFFFFFFF" is -1, "-$1" is 0xFFFFFFFF and so also -1, and
        // "$80000000" is INT32_MIN.
        return int32_t(n->Negative ? 0u - value : value);
    }
    // Decimal text is parsed again with the signed limits, so "2147483648" fails but "-2147483648"
    // passes.
    const std::optional<int64_t> v = ParseSigned(text, INT32_MIN, INT32_MAX);
    if (!v) return std::nullopt;
    return int32_t(*v);
}
