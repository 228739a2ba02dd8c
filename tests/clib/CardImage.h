// Memory card files built and read byte by byte, for tests that check what
// a program left on the card: 16 blocks, the header and the directory of
// 26-byte records in block 0.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cstdint>

namespace cardimage {

inline constexpr int RecordSize = 26;
inline constexpr char FileBlockType = char(250);
inline constexpr char FileAppType = char(207);

inline int RecordOffset(int Block) {
    return 7 + RecordSize * (Block - 1);
}

inline QByteArray Word(uint16_t Value) {
    return QByteArray(1, char(Value & 0xFF)) + char(Value >> 8);
}

// A formatted card: every record "NONAME", free.
inline QByteArray NewCard(int BlockSize = 4096) {
    QByteArray card(16 * BlockSize, '\0');
    card.replace(0, 7, QByteArray("KMC*\x01", 5) + char(BlockSize / 512) + '\0');
    for (int n = 1; n <= 16; ++n) {
        QByteArray rec(RecordSize, '\0');
        rec.replace(0, 7, QByteArray("\x06NONAME"));
        card.replace(RecordOffset(n), RecordSize, rec);
    }
    return card;
}

inline int BlockSizeOf(const QByteArray &Card) {
    return uint8_t(Card.at(5)) * 512;
}

// Stores a file as the storage device does.
inline void SetBlock(QByteArray &Card, int Block, const QByteArray &Title, const QByteArray &Data) {
    QByteArray rec(RecordSize, '\0');
    rec[0] = char(Title.size());
    rec.replace(1, Title.size(), Title);
    rec[21] = FileBlockType;
    rec[22] = FileAppType;
    rec.replace(24, 2, Word(uint16_t(Data.size())));
    Card.replace(RecordOffset(Block), RecordSize, rec);
    Card.replace(Block * BlockSizeOf(Card), Data.size(), Data);
}

using Files = QList<QPair<QByteArray, QByteArray>>; // title, data

// A card holding the files in blocks 1, 2, ...
inline QByteArray CardWith(const Files &Content, int BlockSize = 4096) {
    QByteArray card = NewCard(BlockSize);
    for (int i = 0; i < Content.size(); ++i)
        SetBlock(card, i + 1, Content.at(i).first, Content.at(i).second);
    return card;
}

// The files on a card in block order: blocks of the device's type with
// their titles and data.
inline Files FilesOn(const QByteArray &Card) {
    Files files;
    const int blockSize = BlockSizeOf(Card);
    for (int n = 1; n <= 15; ++n) {
        const QByteArray rec = Card.mid(RecordOffset(n), RecordSize);
        if (rec.size() < RecordSize || rec.at(21) != FileBlockType) continue;
        const int size = uint8_t(rec.at(24)) | uint8_t(rec.at(25)) << 8;
        files.append({rec.mid(1, uint8_t(rec.at(0))), Card.mid(n * blockSize, size)});
    }
    return files;
}

} // namespace cardimage
