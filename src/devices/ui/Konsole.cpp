#include "Konsole.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace {
// The window follows the model at most this often, however much is printed.
constexpr int FlushIntervalMs = 8;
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
    // The model is the text: the document only shows it.
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setFocusPolicy(Qt::StrongFocus);
    FFlushTimer.setSingleShot(true);
    connect(&FFlushTimer, &QTimer::timeout, this, &TKonsole::Flush);
    FModel.SetObserver(this);
}

TKonsole::~TKonsole() {
    FModel.SetObserver(nullptr);
}

void TKonsole::InstallHandlers() {
    if (OnCharacter)
        FModel.OnCharacter = [this](char &Key) {
            const TKeyPressEvent handler = OnCharacter.Handler(); // it may replace itself
            handler(this, Key);
        };
    else
        FModel.OnCharacter = nullptr;
    if (OnCommand)
        FModel.OnCommand = [this](const QString &cmd, const QString &params) {
            const TKonsoleEvent handler = OnCommand.Handler();
            handler(this, cmd, params);
        };
    else
        FModel.OnCommand = nullptr;
}

// The view --------------------------------------------------------------------

QString TKonsole::Shown(const QString &Line) {
    QString shown = Line;
    for (QChar &c : shown)
        if (c == QLatin1Char('\r'))
            c = QChar(0x240D); // the control pictures of CR and LF
        else if (c == QLatin1Char('\n'))
            c = QChar(0x240A);
    return shown;
}

void TKonsole::Dirty(qsizetype Line) {
    if (FDirtyFrom < 0 || Line < FDirtyFrom) FDirtyFrom = Line;
    StartFlush();
}

// Output after a quiet spell (an echoed key) shows once the current events
// are done; a stream of output is shown every FlushIntervalMs.
void TKonsole::StartFlush() {
    const bool quiet = !FSinceOutput.isValid() || FSinceOutput.elapsed() >= FlushIntervalMs;
    FSinceOutput.start();
    if (!FFlushTimer.isActive()) FFlushTimer.start(quiet ? 0 : FlushIntervalMs);
}

void TKonsole::KonsoleEdited(const TKonsoleEdit &Edit) {
    const qsizetype last = FModel.Lines().size() - 1;
    switch (Edit.Kind) {
    case TKonsoleEdit::ekClear:
    case TKonsoleEdit::ekReset:
        FDroppedLines = 0;
        FDirtyFrom = -1;
        Dirty(0);
        break;
    case TKonsoleEdit::ekDropTop:
        FDroppedLines += Edit.Count;
        if (FDirtyFrom >= 0) FDirtyFrom = std::max<qsizetype>(0, FDirtyFrom - Edit.Count);
        StartFlush();
        break;
    default: Dirty(last); break;
    }
    // A key typed shows at once, and so does a restored text.
    if (Edit.Typed || Edit.Kind == TKonsoleEdit::ekReset) Flush();
}

void TKonsole::Flush() {
    FFlushTimer.stop();
    if (FDirtyFrom < 0 && FDroppedLines == 0) return;
    QScrollBar *bar = verticalScrollBar();
    const bool follow = bar->value() == bar->maximum();
    QTextDocument *doc = document();
    QTextCursor cursor(doc);
    if (FDroppedLines > 0) {
        const int drop = std::min(FDroppedLines, doc->blockCount());
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, drop);
        if (drop == doc->blockCount())
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        FDroppedLines = 0;
    }
    if (FDirtyFrom >= 0) {
        const QStringList &lines = FModel.Lines();
        const qsizetype from = std::min<qsizetype>(FDirtyFrom, lines.size() - 1);
        QString text;
        for (qsizetype i = from; i < lines.size(); ++i) {
            if (i > from) text += LineBreak;
            text += Shown(lines.at(i));
        }
        const int blocks = doc->blockCount();
        if (from < blocks) {
            cursor.setPosition(doc->findBlockByNumber(int(from)).position());
        } else {
            cursor.movePosition(QTextCursor::End);
            text = QString(from - blocks + 1, LineBreak) + text;
        }
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.insertText(text);
        if (from == 0) moveCursor(QTextCursor::End); // a new text: the caret at its end
        FDirtyFrom = -1;
    }
    if (follow) bar->setValue(bar->maximum());
    viewport()->update();
}

QString TKonsole::toPlainText() const {
    const_cast<TKonsole *>(this)->Flush(); // the visible text does not change
    return QPlainTextEdit::toPlainText();
}

// A block cursor at the end of the text, where typing goes.
void TKonsole::paintEvent(QPaintEvent *e) {
    QPlainTextEdit::paintEvent(e);
    if (!hasFocus() || !isEnabled()) return;
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    QRect r = cursorRect(end);
    r.setWidth(std::max(2, fontMetrics().horizontalAdvance(QLatin1Char(' '))));
    QPainter p(viewport());
    QColor c = palette().color(QPalette::Text);
    c.setAlpha(160);
    p.fillRect(r, c);
}

// Keys -------------------------------------------------------------------------

void TKonsole::TypeText(const QString &Text) {
    Flush();
    for (const QChar ch : Text)
        if (ch.unicode() <= 0xFF) FModel.TypeKey(static_cast<char>(ch.unicode()));
}

void TKonsole::Paste(const QString &Text) {
    QString text = Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\n', u'\r');
    QByteArray keys;
    keys.reserve(text.size());
    for (const QChar ch : text)
        if (ch.unicode() <= 0xFF) keys.append(char(ch.unicode()));
    if (keys.isEmpty()) return;
    Flush();
    FModel.TypeAhead(keys);
}

void TKonsole::PasteClipboard(bool Selection) {
    QClipboard *clipboard = QApplication::clipboard();
    const QClipboard::Mode mode =
        Selection && clipboard->supportsSelection() ? QClipboard::Selection : QClipboard::Clipboard;
    Paste(clipboard->text(mode));
}

// Terminal keys: Ctrl+Shift+C copies and Ctrl+Shift+V pastes, so that Ctrl+C
// and Ctrl+V stay keys for the program (Ctrl+C is Break).
const QKeySequence TKonsole::CopyKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
const QKeySequence TKonsole::PasteKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_V);

void TKonsole::contextMenuEvent(QContextMenuEvent *e) {
    QMenu menu;
    QAction *copy = menu.addAction(QStringLiteral("&Copy"), this, &QPlainTextEdit::copy);
    copy->setShortcut(CopyKeys);
    copy->setEnabled(textCursor().hasSelection());
    QAction *paste = menu.addAction(QStringLiteral("&Paste"), this, [this] { PasteClipboard(); });
    paste->setShortcut(PasteKeys);
    paste->setEnabled(isEnabled() && !QApplication::clipboard()->text().isEmpty());
    menu.addSeparator();
    QAction *all = menu.addAction(QStringLiteral("Select &All"), this, &QPlainTextEdit::selectAll);
    all->setEnabled(!document()->isEmpty());
    menu.addSeparator();
    QAction *stop = menu.addAction(QStringLiteral("S&top Pasting"), this, &TKonsole::StopPasting);
    stop->setEnabled(Pasting());
    menu.exec(e->globalPos());
}

void TKonsole::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        PasteClipboard(true);
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(e);
}

void TKonsole::keyPressEvent(QKeyEvent *e) {
    // Copying: Ctrl+Shift+C always (Ctrl+C where it is no control key, as
    // in any text). Pasting: Ctrl+Shift+V and Shift+Insert always, Ctrl+V
    // where it is no control key (command mode); Esc stops a paste under way.
    const bool characterMode = FModel.Mode() != kmCommand && FModel.OnCharacter;
    const QKeySequence pressed(e->keyCombination());
    if (pressed == CopyKeys) {
        e->accept();
        copy();
        return;
    }
    if (e->matches(QKeySequence::Paste) &&
        !(characterMode && e->key() == Qt::Key_V && e->modifiers() == Qt::ControlModifier)) {
        e->accept();
        PasteClipboard();
        return;
    }
    if (pressed == PasteKeys) {
        e->accept();
        PasteClipboard();
        return;
    }
    if (e->key() == Qt::Key_Escape && Pasting()) {
        e->accept();
        StopPasting();
        return;
    }
    const QString text = e->text();
    // Delete reports DEL as its text on some platforms; it is an editing key, not a character.
    const bool character = !text.isEmpty() && e->key() != Qt::Key_Delete;
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrlLetter = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) &&
                            e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z;
    if (characterMode) {
        e->accept();
        // Ctrl+letter is its control code, whatever text the platform attaches.
        if (ctrlLetter) {
            TypeText(QString(QChar(e->key() - Qt::Key_A + 1)));
            return;
        }
        if (character) TypeText(text);
        return;
    }
    if (character && !ctrlLetter) {
        e->accept();
        TypeText(text);
        return;
    }
    QPlainTextEdit::keyPressEvent(e); // moving around, selecting, copying
}

void TKonsole::inputMethodEvent(QInputMethodEvent *e) {
    e->accept();
    TypeText(e->commitString());
}
