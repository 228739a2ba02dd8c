#include "Konsole.h"

#include "KonsoleBuffer.h"

#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>

#include <utility>

namespace {
// Flushes per second are bounded by this, however often events are processed.
constexpr int FlushIntervalMs = 20;
const QChar LineBreak = QChar::ParagraphSeparator; // a new block when inserted
} // namespace

TKonsole::TKonsole(QWidget *parent) : QPlainTextEdit(parent) {
    QFont font(QStringLiteral("Monospace"), 15);
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
    // A terminal has no undo; without it long outputs cost no history either.
    setUndoRedoEnabled(false);
    FFlushTimer.setSingleShot(true);
    FFlushTimer.setInterval(FlushIntervalMs);
    connect(&FFlushTimer, &QTimer::timeout, this, &TKonsole::Flush);
}

void TKonsole::SetKonsoleMode(TKonsoleMode Value) {
    if (Value >= kmCommand && Value <= kmRaw) FKonsoleMode = Value;
}

QTextCursor TKonsole::EndCursor() const {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    return cursor;
}

template <typename Edit> void TKonsole::AtEnd(Edit edit) {
    QScrollBar *bar = verticalScrollBar();
    const bool follow = bar->value() == bar->maximum();
    QTextCursor cursor = EndCursor();
    edit(cursor);
    if (follow) bar->setValue(bar->maximum());
}

void TKonsole::DeleteLastChar(bool JoinLines) {
    const QTextCursor end = EndCursor();
    if (end.atStart() || (!JoinLines && end.atBlockStart())) return;
    AtEnd([](QTextCursor &cursor) { cursor.deletePreviousChar(); });
}

void TKonsole::Pend(const QString &S) {
    if (S.isEmpty()) return;
    FPending += S;
    if (!FFlushTimer.isActive()) FFlushTimer.start();
}

void TKonsole::Flush() {
    FFlushTimer.stop();
    if (FPending.isEmpty()) return;
    const QString text = std::exchange(FPending, QString());
    AtEnd([&text](QTextCursor &cursor) { cursor.insertText(text); });
}

void TKonsole::Write(const QString &S) {
    if (S.size() == 1) {
        switch (S.at(0).unicode()) {
        case 0x08:
            if (FPending.isEmpty()) {
                DeleteLastChar(false);
            } else {
                const QChar last = FPending.back();
                if (last != LineBreak && last != QLatin1Char('\n') && last != QLatin1Char('\r'))
                    FPending.chop(1);
            }
            return;
        case 0x0A:
        case 0x0D: Pend(QString(LineBreak)); return;
        case 0xFF: ClearScreen(); return;
        default: break;
        }
    }
    // Inserted in one piece, a CR ending one string and an LF starting the
    // next would merge into a single line break.
    if (FPending.endsWith(QLatin1Char('\r')) && S.startsWith(QLatin1Char('\n'))) Flush();
    Pend(S);
}

void TKonsole::WriteLn(const QString &S) {
    Pend(LineBreak + S);
}

void TKonsole::ClearScreen() {
    FPending.clear();
    FFlushTimer.stop();
    clear();
}

QString TKonsole::Text() const {
    const_cast<TKonsole *>(this)->Flush(); // the visible text does not change
    QString text;
    text.reserve(document()->characterCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin()) text += QLatin1Char('\n');
        text += block.text();
    }
    return text;
}

QString TKonsole::toPlainText() const {
    const_cast<TKonsole *>(this)->Flush();
    return QPlainTextEdit::toPlainText();
}

void TKonsole::SetText(const QString &Text) {
    FPending.clear();
    FFlushTimer.stop();
    TKonsoleBuffer lines;
    lines.SetText(Text);
    setPlainText(lines.Text());
    moveCursor(QTextCursor::End);
}

void TKonsole::Echo(char Key) {
    const auto code = static_cast<unsigned char>(Key);
    if (code == 0x08) {
        DeleteLastChar(true); // as a backspace typed at the end of the text
    } else if (code == 0x0D || code == 0x0A) {
        AtEnd([](QTextCursor &cursor) { cursor.insertBlock(); });
    } else if (code == 0x09 || (code >= 0x20 && code != 0x7F && (code < 0x80 || code >= 0xA0))) {
        const QString text(QChar::fromLatin1(Key));
        AtEnd([&text](QTextCursor &cursor) { cursor.insertText(text); });
    }
    // other control characters (and #0, a key the owner took) leave the text alone
}

void TKonsole::CharacterKey(char Key) {
    if (!OnCharacter) return; // taken away while a multi-character key was delivered
    if (FEnforceCaps && Key >= 'a' && Key <= 'z') Key = static_cast<char>(Key - 0x20);
    const TKeyPressEvent handler = OnCharacter; // the handler may replace itself
    handler(this, Key);
    if (FKonsoleMode == kmEcho) Echo(Key);
}

void TKonsole::Command() {
    const QString line = document()->lastBlock().text();
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    const TKonsoleEvent handler = OnCommand; // the handler may replace itself
    if (space < 0)
        handler(this, line, QString());
    else
        handler(this, line.left(space), line.mid(space + 1));
}

void TKonsole::keyPressEvent(QKeyEvent *e) {
    Flush();
    const QString text = e->text();
    // Delete reports DEL as its text on some platforms; it is an editing key, not a character.
    const bool character = !text.isEmpty() && e->key() != Qt::Key_Delete;
    if (CharacterMode()) {
        e->accept();
        // Ctrl+letter is its control code, whatever text the platform attaches.
        const Qt::KeyboardModifiers mods = e->modifiers();
        if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && e->key() >= Qt::Key_A &&
            e->key() <= Qt::Key_Z) {
            CharacterKey(static_cast<char>(e->key() - Qt::Key_A + 1));
            return;
        }
        if (!character) return;
        for (const QChar ch : text)
            if (ch.unicode() <= 0xFF) CharacterKey(static_cast<char>(ch.unicode()));
        return;
    }
    if (character && text == QLatin1String("\r") && OnCommand) {
        e->accept();
        Command();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TKonsole::inputMethodEvent(QInputMethodEvent *e) {
    Flush();
    if (!CharacterMode()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    e->accept();
    for (const QChar ch : e->commitString())
        if (ch.unicode() <= 0xFF) CharacterKey(static_cast<char>(ch.unicode()));
}
