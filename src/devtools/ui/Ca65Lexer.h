// The code editor's highlighter for ca65 assembly: styles the text line by
// line from the parts Ca65Syntax.h finds.
#pragma once

#include "Ca65Syntax.h"

#include <Qsci/qscilexercustom.h>

class TCa65Lexer : public QsciLexerCustom {
    Q_OBJECT

public:
    explicit TCa65Lexer(QObject *parent = nullptr);

    const char *language() const override { return "ca65"; }
    QString description(int Style) const override;
    QColor defaultColor(int Style) const override;
    void styleText(int Start, int End) override;
};
