// The parts of a line of ca65 assembly as the code editor colours them:
// comments, strings, numbers, directives, labels and instruction mnemonics.
#pragma once

#include <QByteArrayView>
#include <QList>

enum TCa65Style : int {
    csDefault,   // symbols used as operands, blanks, anything else
    csComment,   // from ';' to the end of the line
    csMnemonic,  // an instruction of the 6502 at the start of a statement
    csDirective, // ".byte", ".segment", ...
    csLabel,     // "name:", "@local:", ":" and "NAME =" definitions
    csNumber,    // $hex, %binary, decimal
    csString,    // "text" and 'c'
    csOperator,  // # < > ( ) , + - ...
    Ca65StyleCount
};

struct TCa65Span {
    int Start = 0;
    int Length = 0;
    TCa65Style Style = csDefault;

    bool operator==(const TCa65Span &) const = default;
};

// True for an instruction name the core knows, in any letter case.
bool IsMnemonic(QByteArrayView Word);

// The spans of one line (without its line end) in order, covering every
// byte; neighbouring bytes of one style form one span.
QList<TCa65Span> Ca65Spans(QByteArrayView Line);
