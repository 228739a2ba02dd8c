// What a scenario card tells about itself before it is played: the text of
// its description block, or else the first lines its scenario program prints.
// The card file is only read.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The description of the card in the file CardPath; empty when the file is no
// card or holds neither a description block nor a scenario with text.
QString ScenarioDescription(const QString &CardPath);

// The same for the bytes of a card file: the first text block (type
// btAnsiString, up to its data size or first zero byte) wins; else the
// opening lines of the first scenario block.
QString CardDescription(const QByteArray &Card);

// The sentences a 6502 program loaded at LoadAddress prints first: the
// zero-terminated strings it points at with LDA #<text / LDX #>text (or the
// other way round), in the order of the code, as C compilers and the
// template write it; strings no code points at, in the order they are
// stored, when nothing is found that way. Only lines that read like text
// count (a blank, mostly letters, no printf format); each once, at most
// MaxLines.
QStringList ProgramLines(const QByteArray &Program, quint16 LoadAddress, int MaxLines);
