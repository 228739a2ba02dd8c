// The CFFA1 storage device driven by 6502 programs made from the input: a
// series of device calls with fuzzed parameters, names and data, then the
// rest of the input run as raw code. Whatever the program did, the card file
// opens again afterwards and holds what the device showed.
#include "FuzzSupport.h"

#include "MemCard.h"

#include <QFile>

#include <cstring>

namespace {

TGameMachine *Machine = nullptr;
const QString Path = QStringLiteral("Cards/device.kmc");

constexpr uint16_t CodeAt = 0x2000;
constexpr uint16_t NamesAt = 0x0400; // 32 bytes for each call's name
constexpr uint16_t DataAt = 0x3000;
constexpr uint16_t RawCodeAt = 0x6000;
constexpr int CallSize = 8;
constexpr int MaxCalls = 32;

class Code {
public:
    explicit Code(uint8_t *Memory) : FMem(Memory) {}
    void Byte(uint8_t B) { FMem[FAt++] = B; }
    void Store(uint8_t Value, uint8_t ZeroPage) { // LDA #v; STA zp
        Byte(0xA9), Byte(Value), Byte(0x85), Byte(ZeroPage);
    }
    void Jsr(uint16_t To) { Byte(0x20), Byte(uint8_t(To)), Byte(uint8_t(To >> 8)); }

private:
    uint8_t *FMem;
    uint16_t FAt = CodeAt;
};

uint8_t CommandFor(uint8_t Selector) {
    static const uint8_t commands[] = {CFFA1::cmdShowError, CFFA1::cmdDirStart, CFFA1::cmdDirNext,
                                       CFFA1::cmdWrite,     CFFA1::cmdRead,     CFFA1::cmdFormat};
    return Selector < 0xF0 ? commands[Selector % std::size(commands)] : uint8_t(Selector << 4);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    FuzzSetUp(argc, argv);
    Machine = &FuzzMachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    if (Size < 1) return 0;
    Machine->InitMachine();
    QFile::remove(Path);
    TLazMemcard &card = Machine->Memcard();
    card.SetFilename(Path);
    card.SetBlocksize(quint16(512 * (1 + Data[0] % 8)));
    T6502 &cpu = Machine->MOS6502();
    uint8_t *m = cpu.Memory();
    std::memset(m, 0, 0x10000);
    Machine->EnableCFFA1();

    // Calls: command, buffer, length, name length; names and data follow.
    const size_t calls = std::min<size_t>((Size - 1) / CallSize, MaxCalls);
    const uint8_t *rest = Data + 1 + calls * CallSize;
    const size_t restSize = Size - 1 - calls * CallSize;
    std::memcpy(m + DataAt, rest, std::min<size_t>(restSize, 0x1000));
    std::memcpy(m + RawCodeAt, rest, std::min<size_t>(restSize, 0x1000));
    Code code(m);
    for (size_t i = 0; i < calls; ++i) {
        const uint8_t *c = Data + 1 + i * CallSize;
        const uint16_t name = uint16_t(NamesAt + 32 * i);
        const size_t nameLength = std::min<size_t>(c[6] % 32, restSize);
        std::memcpy(m + name + 1, rest, nameLength); // may hold zeros: shorter names
        m[name + 1 + std::min<size_t>(nameLength, 30)] = 0;
        code.Store(c[1], CFFA1::BufferPtr);
        code.Store(c[2], CFFA1::BufferPtr + 1);
        code.Store(uint8_t(name), CFFA1::NamePtr);
        code.Store(uint8_t(name >> 8), CFFA1::NamePtr + 1);
        code.Store(c[3], CFFA1::FileLength);
        code.Store(c[4] & c[5], CFFA1::FileLength + 1); // mostly short files
        code.Byte(0xA2), code.Byte(CommandFor(c[0]));   // LDX #command
        code.Jsr(CFFA1::Entry);
        if (c[7] == 0xFF) code.Jsr(CFFA1::SaveZP);
        if (c[7] == 0xFE) code.Jsr(CFFA1::RestoreZP);
    }
    code.Byte(0x4C), code.Byte(uint8_t(RawCodeAt)), code.Byte(uint8_t(RawCodeAt >> 8));
    cpu.SetVectorIRQ(0xFFF0); // BRK ends the program
    cpu.Registers()->PC = CodeAt;
    cpu.Registers()->S = 0xFF;
    cpu.SetRunning(true);
    cpu.Binding()->RunFor(cpu.Core(), 20000);
    cpu.SetRunning(false);

    // The card always opens again and holds what the device last listed.
    const QStringList shown = card.Active() ? card.BlockList() : QStringList();
    const bool active = card.Active();
    try {
        card.SetActive(false);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        FUZZ_CHECK(!"the card could not be written");
    }
    if (!active) return 0;
    try {
        TMemCard reopened(Path, 512);
        FUZZ_CHECK(reopened.GetBlockList() == shown);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        FUZZ_CHECK(!"the card does not open again");
    }
    return 0;
}
