// Save states: decoding any bytes, the canonical form a decoded state
// re-encodes to, and applying the state to the machine and running it.
#include "FuzzSupport.h"

#include "SaveState.h"

#include <QFile>

namespace {
TGameMachine *Machine = nullptr;
const QString SeedCard = QStringLiteral("Cards/fuzz.kmc");
QByteArray SeedCardBytes;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    FuzzSetUp(argc, argv);
    Machine = &FuzzMachine();
    { TMemCard card(SeedCard, 512); }
    QFile f(SeedCard);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    SeedCardBytes = f.readAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    const QByteArray file = FuzzBytes(Data, Size);
    TSaveState state;
    try {
        state = TSaveState::Decode(file);
    } catch (const ESaveStateError &) {
        return 0;
    }
    // A decoded state re-encodes to the same header and strings (the four
    // switches written as 0 or 1) and the same memory, and that form is
    // stable. The deflate bytes may differ: any valid stream is accepted.
    const QByteArray again = state.Encode();
    const qsizetype head =
        TSaveState::HeaderSize + 8 + state.CardName.size() + state.ConsoleText.size();
    QByteArray expected = file.left(head);
    for (int i = 8; i < 12; ++i)
        expected[i] = char(expected[i] != 0);
    FUZZ_CHECK(again.left(head) == expected);
    const TSaveState second = TSaveState::Decode(again);
    FUZZ_CHECK(second.Memory == state.Memory);
    FUZZ_CHECK(second.Encode() == again);

    // Applied and run, starting from a workspace with one card in it.
    QDir(QStringLiteral("Cards")).removeRecursively();
    QDir().mkdir(QStringLiteral("Cards"));
    QFile card(SeedCard);
    if (!card.open(QIODevice::WriteOnly) || card.write(SeedCardBytes) != SeedCardBytes.size())
        std::abort();
    card.close();
    try {
        Machine->ApplyState(state);
        T6502 &cpu = Machine->MOS6502();
        cpu.SetRunning(true);
        cpu.Binding()->RunFor(cpu.Core(), 3000);
        cpu.SetRunning(false);
        Machine->Memcard().SetActive(false);
    } catch (const std::exception &) {
        // Refused states and failed device calls are reported, not fatal.
    }
    // Loading never writes outside Cards: the working folder holds Cards only.
    FUZZ_CHECK(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
               QStringList{QStringLiteral("Cards")});
    return 0;
}
