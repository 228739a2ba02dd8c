// Number parsing: any text; a number that is accepted reads back the same
// from its own decimal and hexadecimal forms.
#include "FuzzSupport.h"

#include "ParseNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    const std::optional<int32_t> value = ParseInteger(FuzzBytes(Data, Size));
    if (!value) return 0;
    FUZZ_CHECK(ParseInteger(QByteArray::number(*value)) == value);
    const QByteArray hex = QByteArray::number(uint32_t(*value), 16);
    FUZZ_CHECK(ParseInteger("$" + hex) == value);
    FUZZ_CHECK(ParseInteger(" 0X" + hex.toUpper() + " ") == value);
    return 0;
}
