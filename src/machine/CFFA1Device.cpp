#include "CFFA1Device.h"

#include "HexText.h"
#include "MemCard.h"

#include <algorithm>
#include <cstring>

using namespace CFFA1;

TCFFA1Device::TCFFA1Device(T6502 &Cpu, TLazMemcard &Card, IMachineHost &Host)
    : FCpu(Cpu), FCard(Card), FHost(Host) {}

void TCFFA1Device::WriteFirmware() {
    uint8_t *m = Mem();
    m[0x9006] = 0x60;                                             // RTS
    m[0x9009] = 0x60;                                             // RTS
    const uint8_t entry[] = {0x8E, 0x00, 0x91, 0x4C, 0x12, 0x90}; // STX $9100; JMP $9012
    std::memcpy(m + Entry, entry, sizeof entry);
    m[Id] = 0xCF;
    m[Id + 1] = 0xFA;
}

bool TCFFA1Device::Present() const {
    return Mem()[Id] == 0xCF && Mem()[Id + 1] == 0xFA;
}

void TCFFA1Device::SaveZeroPage() {
    std::memcpy(FZeroPageCopy.data(), Mem(), FZeroPageCopy.size());
}

void TCFFA1Device::RestoreZeroPage() {
    std::memcpy(Mem(), FZeroPageCopy.data(), FZeroPageCopy.size());
}

void TCFFA1Device::Fail(const QString &Message) {
    FLastError = Message;
    FCpu.Registers()->P |= flagC;
}

// Cut to the length a title holds, so that saving, reading and looking up a
// long name all agree.
QString TCFFA1Device::FileName() const {
    const uint16_t at = uint16_t(FCpu.ReadWord(NamePtr) + 1);
    return QString::fromLatin1(FCpu.Binding()->ReadString(at).left(CardTitleMax));
}

void TCFFA1Device::CFFA1Dispatch() {
    const uint8_t command = Mem()[Command];
    try {
        switch (command) {
        // The message on a line of its own, without an empty line before it.
        case cmdShowError: FHost.Console().WriteOwnLine(FLastError); break;
        case cmdDirStart: FDirIndex = 0; break;
        case cmdDirNext: DirNext(); break;
        case cmdWrite: WriteFile(); break;
        case cmdRead: ReadFile(); break;
        case cmdDelete: DeleteFile(); break;
        case cmdFormat:
            OpenCard();
            FCard.Format();
            break;
        default: Fail(QStringLiteral("CFFA1 API not implemented: $") + Hex(command, 2)); break;
        }
    } catch (const std::exception &e) {
        // A card that cannot be opened or written fails the command, not the machine.
        Fail(QString::fromLocal8Bit(e.what()));
    }
}

// The card may have been closed since installation (a loaded state, a new game).
void TCFFA1Device::OpenCard() {
    if (!FCard.Active()) FCard.SetActive(true);
}

void TCFFA1Device::DirNext() {
    OpenCard();
    if (FDirIndex > 14 || FDirIndex >= FCard.BlockList().size()) {
        FCpu.WriteWord(EntryPtr, 0);
        return;
    }
    QByteArray title = FCard.BlockList().at(FDirIndex).toLatin1();
    title.append('\0');
    FCpu.Binding()->WriteString(title, DirName);
    FCpu.WriteWord(EntryPtr, DirName);
    ++FDirIndex;
}

void TCFFA1Device::WriteFile() {
    FCpu.Registers()->P &= ~flagC;
    OpenCard();
    const uint16_t buffer = FCpu.ReadWord(BufferPtr);
    const uint16_t length = FCpu.ReadWord(FileLength);
    const QString name = FileName();
    // A file is one block: a longer one is refused and the card left as it was.
    if (length > FCard.Blocksize()) {
        Fail(QStringLiteral("File too large."));
        return;
    }
    if (int(buffer) + length > 0x10000) {
        Fail(QStringLiteral("Buffer past end of memory."));
        return;
    }
    const int index = FCard.IndexOfTitle(name);
    const int block = index >= 0 ? index + 1 : FCard.FindFreeBlock();
    if (block == 0) {
        Fail(QStringLiteral("Disk Full."));
        return;
    }
    FCard.SetBlockID(quint8(block));
    FCard.Header.Title = name;
    FCard.Header.BlockType = btBasic;
    FCard.Header.AppType = atCFFA1;
    FCard.Header.Reserved = 0;
    FCard.Header.DataSize = length;
    std::memcpy(FCard.Block.data(), Mem() + buffer, length);
    FCard.SaveBlock();
}

// The file's directory record is cleared; its block becomes free.
void TCFFA1Device::DeleteFile() {
    FCpu.Registers()->P &= ~flagC;
    OpenCard();
    const int index = FCard.IndexOfTitle(FileName());
    if (index < 0) {
        Fail(QStringLiteral("file not found."));
        return;
    }
    FCard.DeleteBlock(index + 1);
}

void TCFFA1Device::ReadFile() {
    FCpu.Registers()->P &= ~flagC;
    OpenCard();
    const uint16_t buffer = FCpu.ReadWord(BufferPtr);
    const int index = FCard.IndexOfTitle(FileName());
    if (index < 0) {
        Fail(QStringLiteral("file not found."));
        return;
    }
    FCard.SetBlockID(quint8(index + 1));
    const uint16_t size = FCard.Header.DataSize;
    FCpu.WriteWord(FileLength, size);
    // Never more than the block holds, and nothing past $FFFF.
    const qsizetype count =
        std::min<qsizetype>({qsizetype(size), FCard.Block.size(), qsizetype(0x10000 - buffer)});
    std::memcpy(Mem() + buffer, FCard.Block.constData(), size_t(count));
}
