// The declared types of a C program's variables, read from its source: the
// debug file names C variables but not their types. Plain declarations are
// understood (char, short, int, long, signed/unsigned, pointers, one array
// dimension, struct and enum names as opaque); anything else is "unknown".
#pragma once

#include <QHash>
#include <QList>
#include <QString>

struct TCType {
    enum TBase { tbUnknown, tbChar, tbInt, tbLong };
    TBase Base = tbUnknown;
    bool Unsigned = false;
    int Pointers = 0; // levels of '*'
    int Elements = 0; // an array's length; 0 for none (or unknown length)
    bool Array = false;

    // Bytes of one element (a pointer is 2), and of the whole variable (at
    // most the largest int).
    int ElementSize() const;
    int Size() const;
    // "int", "unsigned char *", "char [4]".
    QString Text() const;
    bool operator==(const TCType &) const = default;
};

struct TCDeclaration {
    QString Name;
    TCType Type;
    int Line = 0;     // where it is declared (1-based)
    QString Function; // the function it belongs to; empty for a global
    bool Parameter = false;
};

class TCDeclarations {
public:
    void Parse(const QString &Source);
    const QList<TCDeclaration> &All() const { return FDeclarations; }
    // A function's parameter or local (the first of that name), or a global.
    const TCDeclaration *Local(const QString &Function, const QString &Name) const;
    const TCDeclaration *Global(const QString &Name) const;

private:
    QList<TCDeclaration> FDeclarations;
};
