/*
 * Reads and writes a card's boot program, which is split over the bootable block and numbered part
 * blocks when it outgrows one block. BootProgramBlocks finds the chain by title and
 * ReadBootProgram joins it. StoreBootProgram checks all space and plans every block write and
 * cleared record first, then hands them to the card's SaveBlocks as one change. Several helpers
 * select blocks, so the card's Block, Header and BlockID change as they run.
 */
#include "BootProgram.h"

#include <QRegularExpression>

#include <algorithm>

bool HasPartLoader(const TProgramBlock &Program) {
    // $4C is the 6502 JMP absolute opcode; only the bytes kept in the bootable block are searched
    // for a part title.
    return Program.Load == 0x2000 && !Program.Code.isEmpty() &&
           uint8_t(Program.Code.at(0)) == 0x4C &&
           Program.Code.left(BootFirstBytes).contains("BOOT PART ");
}

QString BootPartTitle(int Part) {
    return QStringLiteral("BOOT PART %1").arg(Part);
}

int BootPartOf(const QString &Title) {
    static const QRegularExpression part(QStringLiteral("^BOOT PART ([1-9][0-9]?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = part.match(Title);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    // Only parts 2 to BootLastPart count, so "BOOT PART 1" and "boot part 05" both give 0.
    return n >= 2 && n <= BootLastPart ? n : 0;
}

QList<int> BootProgramBlocks(const TLazMemcard &Card) {
    if (!Card.Active()) return {};
    TBlockHeader rec;
    // FindBlock is not const because it fills the card's Header.
    const int boot = const_cast<TLazMemcard &>(Card).FindBlock(btBootable);
    if (boot == 0) return {};
    QList<int> blocks{boot};
    for (int part = 2; part <= BootLastPart; ++part) {
        const int index = Card.IndexOfTitle(BootPartTitle(part));
        if (index < 0) break;
        // Titles are indexed from 0, block numbers from 1.
        blocks.append(index + 1);
    }
    return blocks;
}

TProgramBlock ReadBootProgram(TLazMemcard &Card) {
    const QList<int> blocks = BootProgramBlocks(Card);
    if (blocks.isEmpty()) return {};
    Card.SetBlockID(quint8(blocks.first()));
    TProgramBlock program = ReadProgramBlock(Card);
    for (qsizetype i = 1; i < blocks.size(); ++i) {
        Card.SetBlockID(quint8(blocks.at(i)));
        // A part adds only its DataSize bytes, capped by the block, so the unused tail of the last
        // part is not appended.
        program.Code +=
            Card.Block.left(std::min<qsizetype>(Card.Header.DataSize, Card.Block.size()));
    }
    return program;
}

namespace {
TBlockHeader ProgramHeader(const QString &Title, quint8 BlockType, quint8 AppType, qsizetype Size) {
    TBlockHeader h;
    h.Title = Title.left(CardTitleMax);
    h.BlockType = BlockType;
    h.AppType = AppType;
    h.DataSize = quint16(Size);
    return h;
}

bool IsFree(const TLazMemcard &Card, int Index) {
    TBlockHeader rec;
    // Selecting the block changes the card's Block, Header and BlockID.
    const_cast<TLazMemcard &>(Card).SetBlockID(quint8(Index));
    rec = Card.Header;
    // Same rule as TMemCard::FindFreeBlock: a free record that carries an application type does
    // not count.
    return rec.BlockType == btFreeSpace && rec.AppType == 0;
}
} // namespace

void StoreBootProgram(TLazMemcard &Card, const QString &Title, quint8 AppType,
                      const TProgramBlock &Program) {
    const int blockSize = Card.Blocksize();
    const qsizetype size = Program.Code.size();
    const bool whole = size + 2 <= blockSize;
    // For example, a 10000-byte program in 4096-byte blocks is not whole (10002 > 4096). The 5906
    // bytes past the first 4094 need (5906 + 4095) / 4096 = 2 parts, of 4096 and 1810 bytes.
    const int parts = whole ? 0 : int((size - BootFirstBytes + BootPartBytes - 1) / BootPartBytes);
    if (!whole && (!HasPartLoader(Program) || size > 0xFFFF))
        throw ECardBlockError("Not enough space in block!");
    if (!whole && blockSize != BootBlockSize)
        throw ECardBlockError(
            QStringLiteral("A program of %1 bytes needs a card of %2-byte blocks.")
                .arg(size)
                .arg(BootBlockSize)
                .toStdString());
    if (1 + parts > CardLastDataBlock)
        throw ECardBlockError(
            QStringLiteral("A program of %1 bytes does not fit a card.").arg(size).toStdString());

    // Blocks it may take: the bootable block, the earlier parts, free blocks.
    QList<int> earlier = BootProgramBlocks(Card);
    int boot = earlier.isEmpty() ? 0 : earlier.takeFirst();
    // Parts are collected past a missing number too, so no block of an earlier program is left
    // titled as a part.
    for (int part = 2; part <= BootLastPart; ++part) { // parts left behind a gap too
        const int index = Card.IndexOfTitle(BootPartTitle(part));
        if (index >= 0 && !earlier.contains(index + 1)) earlier.append(index + 1);
    }
    QList<int> room = earlier;
    for (int i = CardFirstDataBlock; i <= CardLastDataBlock; ++i)
        if (i != boot && !room.contains(i) && IsFree(Card, i)) room.append(i);
    // With no bootable block, the first free block becomes it and is taken out of the room left
    // for parts.
    if (boot == 0) {
        boot = Card.FindFreeBlock();
        if (boot == 0) throw ECardBlockError("The card has neither a bootable nor a free block.");
        room.removeOne(boot);
    }
    if (room.size() < parts)
        throw ECardBlockError(
            QStringLiteral("Not enough free blocks on the card: the program needs %1 besides "
                           "the bootable one, %2 can be used.")
                .arg(parts)
                .arg(room.size())
                .toStdString());
    // Sorted so the parts take ascending blocks, the lowest for part 2.
    std::sort(room.begin(), room.end());

    // Bytes past the program stay as the block held them.
    const auto blockBytes = [&Card](int Index) {
        // Reads the block's current bytes, so whatever lies past the new data stays.
        Card.SetBlockID(quint8(Index));
        return Card.Block;
    };
    QList<TLazMemcard::TBlockWrite> writes;
    QByteArray first = blockBytes(boot);
    first[0] = char(Program.Load & 0xFF);
    first[1] = char(Program.Load >> 8);
    const QByteArray head = Program.Code.left(blockSize - 2);
    first.replace(2, head.size(), head);
    // For a whole program the header's DataSize records FileSize when it is known (not negative);
    // for a split one, the bytes held in the bootable block.
    const qsizetype recorded = whole && Program.FileSize >= 0 ? Program.FileSize : head.size();
    if (recorded > 0xFFFF) throw ECardBlockError("Not enough space in block!");
    writes.append({boot, first, ProgramHeader(Title, btBootable, AppType, recorded)});
    for (int part = 0; part < parts; ++part) {
        const QByteArray bytes =
            Program.Code.mid(BootFirstBytes + qsizetype(part) * BootPartBytes, BootPartBytes);
        QByteArray data = blockBytes(room.at(part));
        data.replace(0, bytes.size(), bytes);
        writes.append({room.at(part), data,
                       ProgramHeader(BootPartTitle(part + 2), btProgram, AppType, bytes.size())});
    }
    QList<int> cleared;
    for (int index : earlier)
        if (!room.mid(0, parts).contains(index)) cleared.append(index);
    Card.SaveBlocks(writes, cleared);
}
