// The program a card boots. A program that fits one block is its bootable
// block alone. A larger one (linked with gamebig.cfg) keeps its first
// BootFirstBytes bytes in the bootable block and the rest in the parts
// "BOOT PART 2", "BOOT PART 3", ...: program blocks of up to BootPartBytes
// bytes without a load address, which its loader reads through the CFFA1
// device, each right behind the one before.
#pragma once

#include "ProgramBlock.h"

#include <QList>
#include <QString>

inline constexpr int BootBlockSize = 4096;                 // the only size that holds parts
inline constexpr int BootFirstBytes = BootBlockSize - 2;   // behind the load address
inline constexpr int BootPartBytes = BootBlockSize;        // a part has no load address
inline constexpr int BootLastPart = CardLastDataBlock + 1; // part 2 .. 16: never more than fits

// True for an image that brings the loader of its parts: loaded at $2000,
// a JMP first and the parts' titles in its first block.
bool HasPartLoader(const TProgramBlock &Program);

// "BOOT PART n".
QString BootPartTitle(int Part);
// The part number of a title ("boot part 3": 3, case ignored), or 0.
int BootPartOf(const QString &Title);

// The blocks of the card's boot program: the bootable block first, then its
// parts in order; empty without a bootable block. Parts stop at the first
// one missing.
QList<int> BootProgramBlocks(const TLazMemcard &Card);

// The whole image of the boot program (bootable block and parts, as the
// loader puts them together) with the bootable block's load address.
TProgramBlock ReadBootProgram(TLazMemcard &Card);

// Stores Program as the card's boot program, titled Title: into the bootable
// block (or the first free one) and, for a program larger than one block,
// parts in the blocks of the earlier parts and free blocks. Parts of an
// earlier boot program that are left over become free. One change of the
// card: when anything does not fit, nothing is written and ECardBlockError
// says why ("Not enough space in block!" for a program over one block
// without the loader).
void StoreBootProgram(TLazMemcard &Card, const QString &Title, quint8 AppType,
                      const TProgramBlock &Program);
