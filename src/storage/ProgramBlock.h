// Programs on cards and in files. A program block (bootable, program or
// scenario) holds the 16-bit load address, then the program; its record's
// DataSize counts the program alone. A ".prg" file likewise begins with its
// load address; any other program file is the raw program.
#pragma once

#include "LazMemcard.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

// A program file that cannot be read; the message names the file.
class EProgramFileError : public std::runtime_error {
public:
    explicit EProgramFileError(const QString &Message)
        : std::runtime_error(Message.toStdString()) {}
};

bool IsProgramType(quint8 BlockType);

struct TProgramBlock {
    uint16_t Load = 0;
    QByteArray Code;
    // The length of the file it came from, which a card record stores as
    // DataSize: a ".prg" counts its two address bytes. -1: Code's length.
    qsizetype FileSize = -1;
};

// The program in the card's selected block: at most DataSize bytes, never
// more than the block holds.
TProgramBlock ReadProgramBlock(const TLazMemcard &Card);

// Writes the program into block Block of the open card (Title cut to 20
// characters). A program that does not fit the block is refused with
// ECardBlockError "Not enough space in block!"; nothing changes then.
void WriteProgramBlock(TLazMemcard &Card, int Block, const QString &Title, quint8 BlockType,
                       quint8 AppType, const TProgramBlock &Program);

// A program file: a ".prg" brings its load address, anything else loads at
// DefaultLoad; FileSize is the file's length. Throws EProgramFileError when the file cannot be read
// or a
// ".prg" is shorter than its address.
TProgramBlock ReadProgramFile(const QString &FileName, uint16_t DefaultLoad);
