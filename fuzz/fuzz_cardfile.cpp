// Card files: any bytes opened through every read path (the card, the card
// component, booting, the CFFA1 device's listing and reads). A refused file,
// and a card that was only read, are left exactly as they were.
#include "FuzzSupport.h"

#include "MemCard.h"

#include <QFile>

namespace {
TGameMachine *Machine = nullptr;
const QString Path = QStringLiteral("Cards/input.kmc");

QByteArray ReadAll() {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void Command(uint8_t Cmd) {
    Machine->MOS6502().Memory()[CFFA1::Command] = Cmd;
    Machine->CFFA1().CFFA1Dispatch();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    FuzzSetUp(argc, argv);
    Machine = &FuzzMachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    const QByteArray bytes = FuzzBytes(Data, Size);
    {
        QFile f(Path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
    }
    try {
        TMemCard card(Path, 1024);
        card.GetBlockList();
        TBlockHeader rec;
        for (int i = 0; i <= 16; ++i) {
            card.ReadBlockHeader(i, rec);
            if (i < CardBlockCount) FUZZ_CHECK(card.ReadBlock(i).size() == card.BlockSize());
        }
        for (int type : {btFreeSpace, btBootable, btProgram, btScenario, btBasic, btUnknown})
            card.FindBlockType(quint8(type), rec);
        card.FindFreeBlock();
    } catch (const EInvalidMemcard &) {
    }
    FUZZ_CHECK(ReadAll() == bytes);

    try {
        Machine->SwitchCard(Path, Path);
        TLazMemcard &mc = Machine->Memcard();
        for (int i = 0; i <= CardLastDataBlock; ++i)
            mc.SetBlockID(quint8(i));
        Machine->BootFromCard();
        // The device lists the card and reads every title it found.
        uint8_t *m = Machine->MOS6502().Memory();
        Machine->EnableCFFA1(); // the card is open: only the device is added
        Command(CFFA1::cmdDirStart);
        for (int i = 0; i < 16; ++i)
            Command(CFFA1::cmdDirNext);
        for (const QString &title : mc.BlockList()) {
            const QByteArray name = " " + title.toLatin1() + '\0';
            std::memcpy(m + 0x0300, name.constData(), size_t(name.size()));
            m[CFFA1::NamePtr] = 0x00;
            m[CFFA1::NamePtr + 1] = 0x03;
            m[CFFA1::BufferPtr] = 0x00;
            m[CFFA1::BufferPtr + 1] = 0x10;
            Command(CFFA1::cmdRead);
        }
        mc.SetActive(false);
    } catch (const EInvalidMemcard &) {
    }
    FUZZ_CHECK(ReadAll() == bytes);
    return 0;
}
