// Breakpoint conditions: any text is read or refused with a reason; a
// condition's own text reads again to one that holds exactly when it does.
// The first bytes are registers and memory to judge it on.
#include "FuzzSupport.h"

#include "BreakCondition.h"

#include <cstring>

namespace {
constexpr size_t StateBytes = 8 + 16; // registers, then memory at $0000 and $FFF8

uint8_t Memory[0x10000];
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    FuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    if (Size < StateBytes) return 0;
    TCPURegisters r{};
    r.A = Data[0];
    r.X = Data[1];
    r.Y = Data[2];
    r.S = Data[3];
    r.P = Data[4];
    r.PC = uint16_t(Data[5] | Data[6] << 8);
    std::memset(Memory, Data[7], sizeof Memory);
    std::memcpy(Memory, Data + 8, 8);
    std::memcpy(Memory + 0xFFF8, Data + 16, 8);
    const QString text = QString::fromUtf8(FuzzBytes(Data + StateBytes, Size - StateBytes));

    QString error;
    const std::optional<TBreakCondition> condition = TBreakCondition::Parse(text, &error);
    if (!condition) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(condition->IsEmpty() == condition->Text().isEmpty());
    const std::optional<TBreakCondition> again = TBreakCondition::Parse(condition->Text());
    FUZZ_CHECK(again && again->Text() == condition->Text());
    // The same verdicts on this state and on states that differ in one place.
    for (int change = 0; change < 8; ++change) {
        TCPURegisters s = r;
        switch (change) {
        case 1: s.A ^= 0x80; break;
        case 2: s.X = uint8_t(s.X + 1); break;
        case 3: s.Y = 0; break;
        case 4: s.P ^= 0xFF; break;
        case 5: s.PC = uint16_t(s.PC - 1); break;
        case 6: s.S = 0xFF; break;
        case 7: Memory[Data[5]] ^= 0x01; break;
        default: break;
        }
        FUZZ_CHECK(condition->Holds(s, Memory) == again->Holds(s, Memory));
    }
    return 0;
}
