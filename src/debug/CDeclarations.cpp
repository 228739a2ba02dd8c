/*
 * Collects variable declarations from C source text. Tokenise reduces the text to word and
 * single-character tokens with line numbers, and TParser walks them once, tracking brace depth and
 * the function whose body it is in. Only statements that start with a word from Qualifiers are
 * read as declarations; the rest are skipped. Parse replaces the previous list, and Local and
 * Global search it in source order.
 */
#include "CDeclarations.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace {

struct TToken {
    QString Text;
    int Line = 1;
    bool Word = false; // identifier, keyword or number
};

// Tokens without comments, string and character literals or preprocessor
// lines.
QList<TToken> Tokenise(const QString &Source) {
    QList<TToken> tokens;
    int line = 1;
    bool lineStart = true;
    const int n = int(Source.size());
    for (int i = 0; i < n;) {
        const QChar c = Source[i];
        if (c == u'\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Only a '#' that begins a line, after any spaces, starts a preprocessor line; a backslash
        // before the newline continues it and still counts the line.
        if (lineStart && c == u'#') { // to the end of the line, with continuations
            while (i < n && Source[i] != u'\n') {
                if (Source[i] == u'\\' && i + 1 < n && Source[i + 1] == u'\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (c == u'/' && i + 1 < n && Source[i + 1] == u'/') {
            while (i < n && Source[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && Source[i + 1] == u'*') {
            i += 2;
            // An unclosed block comment runs to the end of the text.
            while (i + 1 < n && !(Source[i] == u'*' && Source[i + 1] == u'/')) {
                if (Source[i] == u'\n') ++line;
                ++i;
            }
            i += 2;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            const int start = line;
            // A backslash skips the next character, so an escaped quote does not end the literal;
            // a newline ends it unclosed.
            for (++i; i < n && Source[i] != c && Source[i] != u'\n'; ++i)
                if (Source[i] == u'\\') ++i;
            ++i;
            tokens.append({QString(c), start, false}); // a literal stands as its quote
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_') {
            const int start = i;
            while (i < n && (Source[i].isLetterOrNumber() || Source[i] == u'_'))
                ++i;
            tokens.append({Source.mid(start, i - start), line, true});
            continue;
        }
        // Every other character is a token of its own, so "==" is two tokens.
        tokens.append({QString(c), line, false});
        ++i;
    }
    return tokens;
}

// Only these words start a declaration, so one beginning with a typedef name such as uint8_t is
// skipped as a statement.
const QSet<QString> &Qualifiers() {
    static const QSet<QString> words{"static", "register", "auto",  "extern", "const",  "volatile",
                                     "signed", "unsigned", "char",  "short",  "int",    "long",
                                     "void",   "struct",   "union", "enum",   "typedef"};
    return words;
}

constexpr qint64 MaxLength = std::numeric_limits<int>::max();

// An array length; 0 (unknown) for what is no number or above MaxLength.
qint64 ParseLength(const QString &Text) {
    bool ok = false;
    QString t = Text;
    // Integer suffixes are stripped and base 0 lets toLongLong read 0x hex and leading-0 octal:
    // "0x10UL" gives 16, while a name such as "N" gives 0.
    while (t.endsWith(u'u') || t.endsWith(u'U') || t.endsWith(u'l') || t.endsWith(u'L'))
        t.chop(1);
    const qint64 value = t.toLongLong(&ok, 0);
    return ok && value >= 0 && value <= MaxLength ? value : 0;
}

// A word that names or changes the basic type (char, int, unsigned...).
bool TypeWord(const QString &Word, TCType &Type) {
    if (Word == u"unsigned")
        Type.Unsigned = true;
    else if (Word == u"char")
        Type.Base = TCType::tbChar;
    else if (Word == u"long")
        Type.Base = TCType::tbLong;
    else if (Word == u"short" || Word == u"int") {
        // "long int" stays long, since int and short never override long; signed and void are
        // accepted without changing anything.
        if (Type.Base != TCType::tbLong) Type.Base = TCType::tbInt;
    } else if (Word != u"signed" && Word != u"void")
        return false;
    return true;
}

class TParser {
public:
    explicit TParser(const QList<TToken> &Tokens) : T(Tokens) {}

    void Run(QList<TCDeclaration> &Out) {
        int depth = 0;
        QString function;
        while (P < T.size()) {
            const QString &t = T[P].Text;
            // When the depth comes back to 0 the function name is cleared, so later declarations
            // are globals again.
            if (t == u'{') {
                ++depth;
                ++P;
            } else if (t == u'}') {
                if (--depth <= 0) {
                    depth = 0;
                    function.clear();
                }
                ++P;
            } else if (t == u';') {
                ++P;
            } else if (T[P].Word && Qualifiers().contains(t)) {
                Declaration(Out, depth, function);
            } else {
                // Anything else, including a declaration whose type is not in Qualifiers, is
                // skipped to its ';' or next brace.
                SkipStatement(depth);
            }
        }
    }

private:
    // Skips to the end of a statement (';') or to a brace, which the main
    // loop counts.
    void SkipStatement(int) {
        // Parentheses are counted so the ';'s inside "for (i = 0; i < n; ++i)" do not end the
        // statement.
        int parens = 0;
        while (P < T.size()) {
            const QString &t = T[P].Text;
            if (t == u'(') ++parens;
            if (t == u')') --parens;
            if (parens <= 0 && (t == u';' || t == u'{' || t == u'}')) {
                if (t == u';') ++P;
                return;
            }
            ++P;
        }
    }

    // Type and storage words, then declarators up to ';', or a function definition.
    void Declaration(QList<TCDeclaration> &Out, int Depth, QString &Function) {
        TCType base;
        bool typedefs = false;
        bool sawType = false;
        while (P < T.size() && T[P].Word && Qualifiers().contains(T[P].Text)) {
            const QString &w = T[P].Text;
            if (TypeWord(w, base))
                sawType = true;
            else if (w == u"typedef")
                typedefs = true;
            else if (w == u"struct" || w == u"union" || w == u"enum") {
                // An enum type is taken as int and a struct or union as unknown; the tag and any
                // body are skipped, so members are not recorded.
                base.Base = w == u"enum" ? TCType::tbInt : TCType::tbUnknown;
                sawType = true;
                ++P;
                if (P < T.size() && T[P].Word) ++P; // the tag
                if (P < T.size() && T[P].Text == u'{') SkipBraces();
                continue;
            }
            ++P;
        }
        // An unsigned type without a base word becomes unsigned int.
        if (sawType && base.Base == TCType::tbUnknown && base.Unsigned) base.Base = TCType::tbInt;
        if (!sawType) base.Base = TCType::tbInt; // "static x;" is an int
        while (P < T.size()) {
            TCType type = base;
            // Each declarator counts its own pointers from the shared base, so "char *p, c;" gives
            // a char pointer and a plain char; const or volatile after a '*' is passed over.
            while (P < T.size() && T[P].Text == u'*') {
                ++type.Pointers;
                ++P;
                while (P < T.size() && (T[P].Text == u"const" || T[P].Text == u"volatile"))
                    ++P;
            }
            // A declarator that is not a plain name, such as the "(*f)" of a function pointer,
            // ends the declaration unrecorded.
            if (P >= T.size() || !T[P].Word) {
                SkipStatement(Depth);
                return;
            }
            const TToken name = T[P++];
            if (P < T.size() && T[P].Text == u'(') {
                // A function: a definition when a body follows.
                const int open = P;
                SkipParens();
                // Only at depth 0 and followed by '{' is it a definition, whose name becomes the
                // current function; a prototype records nothing and goes on to its ',' or ';'.
                if (Depth == 0 && P < T.size() && T[P].Text == u'{') {
                    Function = name.Text;
                    Parameters(open, Out, Function);
                    return; // the main loop enters the body
                }
            } else {
                // Dimensions multiply: in "char a[4][8]" the first gives 4 and the next 4 * 8 =
                // 32; a product past MaxLength becomes 0.
                while (P < T.size() && T[P].Text == u'[') {
                    ++P;
                    type.Array = true;
                    if (P < T.size() && T[P].Text != u']') {
                        const qint64 n = ParseLength(T[P].Text);
                        const qint64 length = type.Elements ? type.Elements * n : n;
                        type.Elements = length <= MaxLength ? int(length) : 0;
                    }
                    while (P < T.size() && T[P].Text != u']')
                        ++P;
                    ++P;
                }
                // typedef declarators are parsed but not recorded; one inside braces belongs to
                // the current function.
                if (!typedefs)
                    Out.append(
                        {name.Text, type, name.Line, Depth > 0 ? Function : QString(), false});
                // Skips to the ',' or ';' that ends the initialiser, which the next lines handle.
                if (P < T.size() && T[P].Text == u'=') SkipInitialiser();
            }
            if (P < T.size() && T[P].Text == u',') {
                ++P;
                continue;
            }
            if (P < T.size() && T[P].Text == u';') ++P;
            return;
        }
    }

    void Parameters(int Open, QList<TCDeclaration> &Out, const QString &Function) {
        const int end = P; // after ')'
        int i = Open + 1;
        // Parameters are split at commas; in each, the last word that is neither a qualifier nor a
        // number is the name, so "char *s, int n[]" records s as a char pointer and n as an int
        // pointer, and "(void)" records nothing.
        while (i < end - 1) {
            TCType type;
            bool sawType = false;
            QString name;
            int line = T[i].Line;
            for (; i < end - 1 && T[i].Text != u','; ++i) {
                const QString &w = T[i].Text;
                if (TypeWord(w, type))
                    sawType = true;
                else if (w == u'*')
                    ++type.Pointers;
                else if (w == u'[')
                    type.Pointers += 1; // an array parameter is a pointer
                else if (T[i].Word && !Qualifiers().contains(w) && !w[0].isDigit()) {
                    name = w;
                    line = T[i].Line;
                }
            }
            if (sawType && type.Base == TCType::tbUnknown && type.Unsigned)
                type.Base = TCType::tbInt;
            if (!name.isEmpty()) Out.append({name, type, line, Function, true});
            ++i; // ','
        }
    }

    // From an opening bracket to after its closing one.
    void SkipNested(QChar Open, QChar Close) {
        // P must be on the opening bracket; it ends just past the matching close, or at the end of
        // the tokens if there is none.
        int depth = 0;
        do {
            if (T[P].Text == Open) ++depth;
            if (T[P].Text == Close) --depth;
            ++P;
        } while (P < T.size() && depth > 0);
    }
    void SkipParens() { SkipNested(u'(', u')'); }
    void SkipBraces() { SkipNested(u'{', u'}'); }
    void SkipInitialiser() {
        int depth = 0;
        // Brackets are counted so commas inside "f(1, 2)" or "{1, 2}" do not end the initialiser;
        // P is left on the ',' or ';' for Declaration.
        for (++P; P < T.size(); ++P) {
            const QString &t = T[P].Text;
            if (t == u'(' || t == u'{' || t == u'[') ++depth;
            if (t == u')' || t == u'}' || t == u']') --depth;
            if (depth <= 0 && (t == u',' || t == u';')) return;
        }
    }

    const QList<TToken> &T;
    int P = 0;
};

} // namespace

int TCType::ElementSize() const {
    // Any pointer is two bytes whatever it points to; an unknown base such as a struct has size 0.
    if (Pointers > 0) return 2;
    switch (Base) {
    case tbChar: return 1;
    case tbInt: return 2;
    case tbLong: return 4;
    case tbUnknown: break;
    }
    return 0;
}

int TCType::Size() const {
    if (!Array) return ElementSize();
    // An array is element size times length, capped at MaxLength; a length of 0 gives 0.
    return int(std::min<qint64>(qint64(ElementSize()) * Elements, MaxLength));
}

QString TCType::Text() const {
    QString text;
    switch (Base) {
    case tbChar: text = QStringLiteral("char"); break;
    case tbInt: text = QStringLiteral("int"); break;
    case tbLong: text = QStringLiteral("long"); break;
    case tbUnknown: text = QStringLiteral("?"); break;
    }
    if (Unsigned) text.prepend(QStringLiteral("unsigned "));
    if (Pointers) text += u' ' + QString(Pointers, u'*');
    if (Array) text += QStringLiteral(" [%1]").arg(Elements);
    return text;
}

void TCDeclarations::Parse(const QString &Source) {
    FDeclarations.clear();
    const QList<TToken> tokens = Tokenise(Source);
    TParser(tokens).Run(FDeclarations);
}

// The first match in source order, so of two same-named locals in one function the earlier wins;
// parameters are found here too.
const TCDeclaration *TCDeclarations::Local(const QString &Function, const QString &Name) const {
    for (const TCDeclaration &d : FDeclarations)
        if (d.Function == Function && d.Name == Name) return &d;
    return nullptr;
}

// Parameters carry their function's name, so they never match here.
const TCDeclaration *TCDeclarations::Global(const QString &Name) const {
    for (const TCDeclaration &d : FDeclarations)
        if (d.Function.isEmpty() && d.Name == Name) return &d;
    return nullptr;
}
