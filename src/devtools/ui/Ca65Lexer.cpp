#include "Ca65Lexer.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>

TCa65Lexer::TCa65Lexer(QObject *parent) : QsciLexerCustom(parent) {}

QString TCa65Lexer::description(int Style) const {
    switch (Style) {
    case csDefault: return QStringLiteral("Default");
    case csComment: return QStringLiteral("Comment");
    case csMnemonic: return QStringLiteral("Instruction");
    case csDirective: return QStringLiteral("Directive");
    case csLabel: return QStringLiteral("Label");
    case csNumber: return QStringLiteral("Number");
    case csString: return QStringLiteral("String");
    case csOperator: return QStringLiteral("Operator");
    default: return QString(); // no such style
    }
}

QColor TCa65Lexer::defaultColor(int Style) const {
    switch (Style) {
    case csComment: return QColor(128, 128, 128);
    case csMnemonic: return QColor(0, 0, 160);
    case csDirective: return QColor(0, 128, 128);
    case csLabel: return QColor(128, 0, 128);
    case csNumber:
    case csString: return QColor(0, 128, 0);
    case csOperator: return QColor(160, 64, 0);
    default: return QColor(0, 0, 0);
    }
}

void TCa65Lexer::styleText(int Start, int End) {
    QsciScintilla *text = editor();
    if (!text || End <= Start) return;
    // Whole lines from the one Start lies in: a word's part depends on what
    // comes before it on its line.
    const long line = text->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, Start);
    const int from = int(text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    QByteArray bytes(End - from + 1, '\0');
    text->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, from, End, bytes.data());
    bytes.chop(1);

    startStyling(from);
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype eol = bytes.indexOf('\n', pos);
        const qsizetype lineEnd = eol < 0 ? bytes.size() : eol;
        for (const TCa65Span &span : Ca65Spans(QByteArrayView(bytes).sliced(pos, lineEnd - pos)))
            setStyling(span.Length, span.Style);
        if (eol >= 0) setStyling(1, csDefault);
        pos = lineEnd + 1;
    }
}
