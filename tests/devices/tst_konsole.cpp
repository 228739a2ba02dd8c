/*
 * Tests TKonsole, a terminal-style text widget with a line model, batched output and three key
 * modes. Probe hooks the OnCharacter and OnCommand handlers to record what they see; Type sends
 * keys; Shown flushes pending output and reads back the document's blocks. The tests cover how
 * Write, WriteLn, SetText and ClearScreen change the model's lines and how the document catches up
 * through Flush or the event loop. They also cover key routing per mode, caps, handler changes,
 * command splitting, missing handlers, disabling, clipboard shortcuts and the context menu.
 */
#include "Konsole.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// A single 0xFF character: written alone it clears the console, inside a longer string it is kept
// as text.
const QString FF(QChar(0xFF));
// A no-break space, which must stay in the text as written.
const QString Nbsp(QChar(0xA0));

// A console with recording handlers.
struct Probe {
    TKonsole K;
    QString Received;            // keys as OnCharacter saw them, before any change
    QList<QStringList> Commands; // {cmd, params} per OnCommand call

    // Change receives Key by reference, so a test can rewrite or drop the key the console then
    // uses.
    void HookCharacter(std::function<void(char &)> Change = {}) {
        K.OnCharacter = [this, Change](TKonsole *Sender, char &Key) {
            // QCOMPARE inside a lambda records a failure and returns from the lambda only; the
            // test itself carries on.
            QCOMPARE(Sender, &K);
            // Received records the key before Change runs, so it always holds the original key.
            Received += QChar::fromLatin1(Key);
            if (Change) Change(Key);
        };
    }
    void HookCommand() {
        K.OnCommand = [this](TKonsole *Sender, const QString &cmd, const QString &params) {
            QCOMPARE(Sender, &K);
            // Stores cmd and params as one two-element list per Enter.
            Commands.append({cmd, params});
        };
    }
};

// Types each character as a key press; CR is Return, BS is Backspace.
void Type(QWidget *W, const QString &Keys) {
    for (const QChar ch : Keys) {
        if (ch == QLatin1Char('\r')) {
            // keyClick with a char sets both the key code and its text. Return and Backspace need
            // their key codes.
            QTest::keyClick(W, Qt::Key_Return);
        } else if (ch == QLatin1Char('\b')) {
            QTest::keyClick(W, Qt::Key_Backspace);
        } else if (ch.unicode() < 0x80) {
            QTest::keyClick(W, static_cast<char>(ch.unicode()));
        } else {
            // Characters from 0x80 up have no Qt::Key, so a press and release with Key_unknown
            // carry the character only as text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(W, &press);
            QApplication::sendEvent(W, &release);
        }
    }
}

QStringList Lines(const QString &Text) {
    // An empty string gives {""}, and "AB\n" gives {"AB", ""}, matching how the model keeps an
    // empty last line.
    return Text.split(QLatin1Char('\n'));
}

// The lines the window shows, as the document holds them.
QString Shown(const TKonsole &K) {
    // Flush is non-const, and without it pending output would be missing from the document.
    const_cast<TKonsole &>(K).Flush();
    QStringList lines;
    // Each QTextBlock of the document is one line.
    for (QTextBlock b = K.document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines.join(QLatin1Char('\n'));
}

// Selects the characters From..To of the console's text.
void Select(TKonsole &K, int From, int To) {
    QTextCursor c(K.document());
    // The anchor is at From and the position at To, so the selection covers From..To.
    c.setPosition(From);
    c.setPosition(To, QTextCursor::KeepAnchor);
    K.setTextCursor(c);
}

// Delete as X11 reports it: with DEL as its text.
void PressDelete(QWidget *W) {
    // Only the press is sent; that is enough for the console's key handling.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    QApplication::sendEvent(W, &press);
}

} // namespace

class TstKonsole : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void modeProperty();

    void write_data();
    void write();
    void windowFollowsModel();
    void writeLnAddsLastLine();
    void outputGoesToEndWhateverTheCaret();
    void pendingOutputReachesDocument();
    void outputAfterQuietShowsAtOnceStreamIsBatched();
    void clearAndSetTextDropPendingOutput();
    void setTextAcceptsCrLf();
    void viewAtBottomFollowsOutput();

    void characterModes_data();
    void characterModes();
    void handlerChangesEchoedKey();
    void inputMethodCommitIsTyped();
    void nonCharacterKeys();
    void modeChangesApplyToNextKey();
    void undoTakesNothingBack();

    void command_data();
    void command();
    void enterReadsLastLineWhereverTheCaret();
    void withoutHandlerKeysGoToText_data();
    void withoutHandlerKeysGoToText();
    void disabledReceivesNoKeys();

    void copyAndPasteKeys_data();
    void copyAndPasteKeys();
    void contextMenuNamesItsKeys();
};

void TstKonsole::defaults() {
    TKonsole k;
    // The console starts in kmCommand mode with caps off, a 15-point font, and white text on
    // black.
    QCOMPARE(k.GetKonsoleMode(), kmCommand);
    QCOMPARE(k.GetEnforceCaps(), false);
    QCOMPARE(k.font().family(), QStringLiteral("Monospace"));
    QCOMPARE(k.font().pointSize(), 15);
    QCOMPARE(k.palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(k.palette().color(QPalette::Text), QColor(Qt::white));
    QCOMPARE(k.Text(), QString());
    // Both handlers start empty, which sends keys to the text (see withoutHandlerKeysGoToText).
    QVERIFY(!k.OnCharacter);
    QVERIFY(!k.OnCommand);
}

void TstKonsole::modeProperty() {
    TKonsole k;
    // KonsoleMode is a property settable from a QVariant holding the enum.
    QVERIFY(k.setProperty("KonsoleMode", QVariant::fromValue(kmRaw)));
    QCOMPARE(k.GetKonsoleMode(), kmRaw);
    QCOMPARE(k.property("KonsoleMode").value<TKonsoleMode>(), kmRaw);
    // A plain int 1 converts to kmEcho.
    QVERIFY(k.setProperty("KonsoleMode", 1)); // as a form description stores it
    QCOMPARE(k.GetKonsoleMode(), kmEcho);
    // Out-of-range values are ignored and the mode stays kmEcho.
    for (int invalid : {3, -1, 0x7FFFFFFF}) {
        k.SetKonsoleMode(TKonsoleMode(invalid));
        QCOMPARE(k.GetKonsoleMode(), kmEcho);
    }
    QVERIFY(k.setProperty("EnforceCaps", true));
    QCOMPARE(k.GetEnforceCaps(), true);
}

// Each write is checked twice: batched, and with the batch flushed after
// every write so that BS works on the document itself.
void TstKonsole::write_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QStringList>("expected"); // lines

    // CR written alone starts a new line.
    QTest::newRow("characters, CR") << "" << QStringList{"A", "B", "\r", "C"} << Lines("AB\nC");
    // CR and LF each start a line when written alone, so "AB" becomes "AB", "" and "".
    QTest::newRow("CR LF leaves an empty line")
        << "AB" << QStringList{"\r", "\n"} << Lines("AB\n\n");
    QTest::newRow("LF alone") << "" << QStringList{"X", "\n", "Y"} << Lines("X\nY");
    // BS written alone removes the last character of the last line, leaving it empty.
    QTest::newRow("BS on empty last line") << "AB\nC" << QStringList{"\b"} << Lines("AB\n");
    // A second BS on the empty last line does nothing; BS from Write never goes back to the line
    // above.
    QTest::newRow("BS never joins lines") << "AB\nC" << QStringList{"\b", "\b"} << Lines("AB\n");
    QTest::newRow("BS after a new line") << "AB" << QStringList{"\r", "\b"} << Lines("AB\n");
    QTest::newRow("BS on empty text") << "" << QStringList{"\b"} << Lines("");
    // BS can remove characters that are still pending, before any flush.
    QTest::newRow("BS takes pending characters")
        << "" << QStringList{"A", "B", "\b", "C"} << Lines("AC");
    // Control characters act only when written on their own; inside a longer string BS is kept as
    // a character.
    QTest::newRow("BS inside a longer string") << "X" << QStringList{"\bA"} << Lines("X\bA");
    QTest::newRow("longer strings")
        << "" << QStringList{"Hello", " ", "World"} << Lines("Hello World");
    // 0xFF alone clears every line, so only what follows remains.
    QTest::newRow("$FF clears") << "AB\nC" << QStringList{FF, "X"} << Lines("X");
    QTest::newRow("$FF inside a string") << "" << QStringList{"A" + FF} << Lines("A" + FF);
    // Other control characters such as BEL and TAB are stored as they are.
    QTest::newRow("other control characters")
        << "" << QStringList{"A", "\a", "\t"} << Lines("A\a\t");
    QTest::newRow("no-break space kept")
        << "" << QStringList{"x", Nbsp, "y"} << Lines("x" + Nbsp + "y");
    // Writing an empty string changes nothing.
    QTest::newRow("empty string") << "AB" << QStringList{""} << Lines("AB");
    // CR and LF inside longer strings stay inside the line, so the model holds a single line.
    QTest::newRow("CR and LF inside strings stay in the line")
        << "" << QStringList{"A\r", "\nB"} << QStringList{"A\r\nB"};
}

void TstKonsole::write() {
    QFETCH(QString, initial);
    QFETCH(QStringList, writes);
    QFETCH(QStringList, expected);
    // Each row runs twice, batched and flushed after each write, and both runs must end the same.
    for (const bool flushEach : {false, true}) {
        TKonsole k;
        k.SetText(initial);
        for (const QString &s : writes) {
            k.Write(s);
            if (flushEach) k.Flush();
        }
        QCOMPARE(k.Model().Lines(), expected);
        QStringList shown = expected;
        // TKonsole::Shown maps a model line to the text the document shows for it, so the two
        // views can be compared.
        for (QString &line : shown)
            line = TKonsole::Shown(line);
        QCOMPARE(Shown(k), shown.join(QLatin1Char('\n')));
    }
}

// Random output, typing and a small scrollback limit: whenever the window
// catches up, it shows exactly the model's lines.
void TstKonsole::windowFollowsModel() {
    const QStringList singles{"A", "b", " ", "\b", "\r", "\n", FF, Nbsp, QString(QChar(0xE9))};
    // The fixed seed makes every run pick the same operations.
    QRandomGenerator random(4711);
    for (int round = 0; round < 20; ++round) {
        TKonsole k;
        // A handler that does nothing, together with kmEcho, makes typed keys echo into the text.
        k.OnCharacter = [](TKonsole *, char &) {};
        k.SetKonsoleMode(kmEcho);
        // Odd rounds limit the scrollback to 12 lines; 0 is used where no limit is checked.
        k.Model().SetMaxLines(round % 2 ? 12 : 0);
        const auto shown = [&k] {
            QStringList lines;
            for (const QString &line : k.Model().Lines())
                lines << TKonsole::Shown(line);
            return lines.join(QLatin1Char('\n'));
        };
        for (int op = 0; op < 300; ++op) {
            // Out of 100: 60 write one item, 10 write a short run, 8 call WriteLn, 8 type, 8
            // compare, 2 reset the text, and the last 4 do nothing.
            const quint32 pick = random.bounded(100);
            if (pick < 60) {
                k.Write(singles.at(random.bounded(singles.size())));
            } else if (pick < 70) {
                // bounded(1, 4) gives 1..3 copies of one lowercase letter; a third of these runs
                // start with CR.
                QString s = QString(random.bounded(1, 4), QChar(u'a' + random.bounded(26)));
                if (random.bounded(3) == 0) s.prepend(QLatin1Char('\r'));
                k.Write(s);
            } else if (pick < 78) {
                k.WriteLn(QString(random.bounded(4), QLatin1Char('L')));
            } else if (pick < 86) {
                Type(&k, random.bounded(2) ? QStringLiteral("\b") : QStringLiteral("x\r"));
            } else if (pick < 94) {
                // Shown(k) flushes first, so this compares the caught-up window with the model
                // mid-run.
                QCOMPARE(Shown(k), shown());
            } else if (pick < 96) {
                k.SetText(QStringLiteral("one\ntwo"));
            }
        }
        QCOMPARE(Shown(k), shown());
        // With a limit set, the document must never hold more than 12 blocks.
        if (k.Model().MaxLines() > 0) QVERIFY(k.document()->blockCount() <= 12);
    }
}

void TstKonsole::writeLnAddsLastLine() {
    TKonsole k;
    // WriteLn starts a new line before its text, so on empty text it gives "\nX".
    k.WriteLn("X");
    QCOMPARE(k.Text(), QStringLiteral("\nX"));
    k.SetText("Konsole");
    k.WriteLn("Ready");
    // Write continues on the line WriteLn left.
    k.Write("!");
    QCOMPARE(k.Text(), QStringLiteral("Konsole\nReady!"));
    // WriteLn("") still adds an empty last line.
    k.WriteLn("");
    QCOMPARE(k.Text(), QStringLiteral("Konsole\nReady!\n"));
}

void TstKonsole::outputGoesToEndWhateverTheCaret() {
    TKonsole k;
    k.SetText("AB\nCD");
    // Output ignores the caret, which stays at the start throughout.
    k.moveCursor(QTextCursor::Start);
    k.Write("X");
    k.Write("\r");
    k.Write("Y");
    k.Flush();
    // BS after a flush removes Y from the document's last line, leaving "CDX" and an empty line.
    k.Write("\b");
    k.Flush();
    QCOMPARE(k.Text(), QStringLiteral("AB\nCDX\n"));
    QCOMPARE(k.textCursor().position(), 0);
}

void TstKonsole::pendingOutputReachesDocument() {
    TKonsole k;
    k.Write("A");
    k.Write("\r");
    k.Write("B");
    // Read through the document, not through the console: only the event loop flushes.
    QTRY_COMPARE(k.document()->toPlainText(), QStringLiteral("A\nB"));
    k.Write("C");
    // Reading through the console already includes the pending "C", without waiting for the event
    // loop.
    QCOMPARE(k.toPlainText(), QStringLiteral("A\nBC"));
}

// An echo after a quiet spell shows with the next pass of the event loop; a
// character that follows within the flush interval waits for it.
void TstKonsole::outputAfterQuietShowsAtOnceStreamIsBatched() {
    TKonsole k;
    // The wait lets any earlier flush interval run out, so the next write counts as after a quiet
    // spell.
    QTest::qWait(20);
    k.Write("A");
    // One pass of the event loop is enough for a write after quiet.
    QCoreApplication::processEvents();
    QCOMPARE(k.document()->toPlainText(), QStringLiteral("A"));
    QElapsedTimer since;
    since.start();
    k.Write("B");
    QCoreApplication::processEvents();
    if (since.elapsed() < 8) // a loaded machine may have let the interval pass
        QCOMPARE(k.document()->toPlainText(), QStringLiteral("A"));
    // QTRY runs the event loop until the held-back B is flushed.
    QTRY_COMPARE(k.document()->toPlainText(), QStringLiteral("AB"));
}

void TstKonsole::clearAndSetTextDropPendingOutput() {
    TKonsole k;
    k.SetText("old");
    k.Write("A");
    // ClearScreen also drops the pending "A", so it never appears after the flush.
    k.ClearScreen();
    k.Flush();
    QCOMPARE(k.Text(), QString());
    k.Write("B");
    // SetText likewise drops the pending "B".
    k.SetText("new");
    k.Flush();
    QCOMPARE(k.Text(), QStringLiteral("new"));
    QCOMPARE(k.document()->toPlainText(), QStringLiteral("new"));
}

void TstKonsole::setTextAcceptsCrLf() {
    TKonsole k;
    // CR LF pairs become plain line breaks.
    k.SetText("L1\r\nL2\r\n");
    QCOMPARE(k.Text(), QStringLiteral("L1\nL2\n"));
    // Empty lines and the no-break space are kept unchanged.
    k.SetText("a\n\nb" + Nbsp);
    QCOMPARE(k.Text(), "a\n\nb" + Nbsp);
    // Typing continues at the end of a restored text.
    Probe p;
    p.K.SetText("READY\n");
    // With no handler in command mode, typed keys land after "READY\n" on the empty last line.
    Type(&p.K, "ok");
    QCOMPARE(p.K.Text(), QStringLiteral("READY\nok"));
}

void TstKonsole::viewAtBottomFollowsOutput() {
    TKonsole k;
    k.resize(300, 150);
    k.show();
    QVERIFY(QTest::qWaitForWindowExposed(&k));
    for (int i = 0; i < 100; ++i)
        k.WriteLn(QString::number(i));
    k.Flush();
    QScrollBar *bar = k.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // After output the view is scrolled to the bottom.
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(10); // the user scrolls back
    for (int i = 0; i < 20; ++i)
        k.WriteLn(QString::number(i));
    k.Flush();
    // Once the user has scrolled away from the bottom, new output leaves the position alone while
    // the range grows.
    QCOMPARE(bar->value(), 10);
    QVERIFY(bar->maximum() > 10);
}

void TstKonsole::characterModes_data() {
    QTest::addColumn<TKonsoleMode>("mode");
    QTest::addColumn<bool>("caps");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("text");

    // EnforceCaps turns a-z into uppercase before OnCharacter sees the key. Raw mode never adds
    // keys to the text.
    QTest::newRow("raw, caps") << kmRaw << true << "a"
                               << "A"
                               << "Konsole";
    QTest::newRow("raw") << kmRaw << false << "aB"
                         << "aB"
                         << "Konsole";
    QTest::newRow("raw, Enter and BS") << kmRaw << false << "\r\b"
                                       << "\r\b"
                                       << "Konsole";
    QTest::newRow("echo") << kmEcho << false << "a"
                          << "a"
                          << "Konsolea";
    // Caps change only a-z; digits and symbols pass unchanged.
    QTest::newRow("echo, caps only a-z") << kmEcho << true << "az1!{}"
                                         << "AZ1!{}"
                                         << "KonsoleAZ1!{}";
    // Latin-1 letters such as é are not uppercased.
    QTest::newRow("echo, caps leave Latin-1 letters")
        << kmEcho << true << QString(QChar(0xE9)) << QString(QChar(0xE9))
        << "Konsole" + QString(QChar(0xE9));
    // In echo mode Enter starts a new line and is passed to the handler as CR.
    QTest::newRow("echo, Enter starts a line") << kmEcho << false << "\rx"
                                               << "\rx"
                                               << "Konsole\nx";
    QTest::newRow("echo, BS deletes at the end") << kmEcho << false << "\b\b"
                                                 << "\b\b"
                                                 << "Konso";
    // A typed BS after a typed Enter joins the lines again, unlike BS written with Write.
    QTest::newRow("echo, BS as typed at the end joins lines") << kmEcho << false << "\r\b"
                                                              << "\r\b"
                                                              << "Konsole";
    QTest::newRow("echo, space and tab") << kmEcho << false << " \t"
                                         << " \t"
                                         << "Konsole \t";
    // Characters outside Latin-1 are dropped before the handler and never show.
    QTest::newRow("raw, non-Latin-1 dropped") << kmRaw << false << QStringLiteral("€a") << "a"
                                              << "Konsole";
}

void TstKonsole::characterModes() {
    QFETCH(TKonsoleMode, mode);
    QFETCH(bool, caps);
    QFETCH(QString, typed);
    QFETCH(QString, received);
    QFETCH(QString, text);
    Probe p;
    p.HookCharacter();
    p.HookCommand();
    p.K.SetText("Konsole");
    // The caret at the start has no effect: echo appends at the end.
    p.K.moveCursor(QTextCursor::Start); // echo ignores the caret too
    p.K.SetKonsoleMode(mode);
    p.K.SetEnforceCaps(caps);
    Type(&p.K, typed);
    QCOMPARE(p.Received, received);
    QCOMPARE(p.K.Text(), text);
    // Character modes never call OnCommand.
    QVERIFY(p.Commands.isEmpty());
}

void TstKonsole::handlerChangesEchoedKey() {
    Probe p;
    // The handler rewrites x to y, z to NUL and q to 0xFF, and the echo follows the rewritten key.
    p.HookCharacter([](char &Key) {
        if (Key == 'x') Key = 'y';
        if (Key == 'z') Key = '\0';
        if (Key == 'q') Key = '\xFF';
    });
    p.K.SetKonsoleMode(kmEcho);
    Type(&p.K, "xzaq");
    QCOMPARE(p.Received, QStringLiteral("xzaq"));
    // NUL echoes nothing. A typed 0xFF is echoed as a character and does not clear the text.
    QCOMPARE(p.K.Text(), "ya" + FF);
    // In raw mode nothing the handler leaves reaches the text.
    p.K.SetKonsoleMode(kmRaw);
    Type(&p.K, "x");
    // Raw mode echoes nothing, whatever the handler leaves in Key.
    QCOMPARE(p.K.Text(), "ya" + FF);
}

void TstKonsole::inputMethodCommitIsTyped() {
    Probe p;
    p.HookCharacter();
    p.K.SetKonsoleMode(kmEcho);
    p.K.SetEnforceCaps(true);
    // The committed string is handled like typed keys: a is capitalised, é kept, and the euro sign
    // dropped.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("a\u00E9\u20AC"));
    QApplication::sendEvent(&p.K, &commit);
    QCOMPARE(p.Received, QStringLiteral("A\u00E9"));
    QCOMPARE(p.K.Text(), QStringLiteral("A\u00E9"));
}

void TstKonsole::nonCharacterKeys() {
    Probe p;
    p.HookCharacter();
    p.K.SetText("Konsole");
    // Character modes: navigation and editing keys reach neither the owner nor the text.
    p.K.SetKonsoleMode(kmRaw);
    // Arrows, Home, Delete, function keys and Shift alone are neither passed to the handler nor
    // edit the text.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Home, Qt::Key_Delete, Qt::Key_F1, Qt::Key_Shift})
        QTest::keyClick(&p.K, key);
    // Shift+Insert does not insert anything in raw mode either.
    QTest::keyClick(&p.K, Qt::Key_Insert, Qt::ShiftModifier);
    PressDelete(&p.K);
    QCOMPARE(p.Received, QString());
    QCOMPARE(p.K.Text(), QStringLiteral("Konsole"));
    // The caret stays at the end of "Konsole".
    QCOMPARE(p.K.textCursor().position(), 7);
    // Command mode: they move around the text but never edit it; typing
    // goes to the end, as in a terminal.
    p.K.SetKonsoleMode(kmCommand);
    QTest::keyClick(&p.K, Qt::Key_Left);
    PressDelete(&p.K);
    QTest::keyClick(&p.K, Qt::Key_Home);
    // Left, Delete and Home move the caret without deleting anything; the typed k still lands at
    // the end.
    Type(&p.K, "k");
    QCOMPARE(p.K.Text(), QStringLiteral("Konsolek"));
    QCOMPARE(p.Received, QString());
}

void TstKonsole::modeChangesApplyToNextKey() {
    Probe p;
    p.HookCharacter();
    p.K.SetKonsoleMode(kmRaw);
    Type(&p.K, "a");
    p.K.SetKonsoleMode(kmEcho);
    Type(&p.K, "b");
    p.K.SetEnforceCaps(true);
    Type(&p.K, "c");
    p.K.SetKonsoleMode(kmCommand);
    Type(&p.K, "d");
    p.K.SetKonsoleMode(kmRaw);
    p.K.SetEnforceCaps(false);
    Type(&p.K, "e");
    // Raw passes a and e to the handler only. Echo passes b and, with caps on, C. Command mode
    // puts d in the text without calling the handler.
    QCOMPARE(p.Received, QStringLiteral("abCe"));
    QCOMPARE(p.K.Text(), QStringLiteral("bCd"));
}

// A terminal has no undo: neither typed text nor output, even after the text was replaced.
void TstKonsole::undoTakesNothingBack() {
    TKonsole k;
    for (int pass = 0; pass < 2; ++pass) {
        Type(&k, "ab");
        k.Write("X");
        k.Flush();
        // Undo changes nothing: typed keys and flushed output both stay.
        QTest::keySequence(&k, QKeySequence::Undo);
        QCOMPARE(k.Text(), QStringLiteral("abX"));
        // The second pass runs after ClearScreen, to check that clearing does not make undo
        // possible.
        k.ClearScreen();
    }
    k.SetText("new");
    Type(&k, "cd");
    QTest::keySequence(&k, QKeySequence::Undo);
    // Text restored with SetText cannot be undone either.
    QCOMPARE(k.Text(), QStringLiteral("newcd"));
}

void TstKonsole::command_data() {
    QTest::addColumn<bool>("caps");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("params");

    // The line splits at its first space: cmd is before it, params is everything after it.
    QTest::newRow("cmd and params") << false << "LOAD GAME 1"
                                    << "LOAD"
                                    << "GAME 1";
    QTest::newRow("no space") << false << "RUN"
                              << "RUN"
                              << "";
    QTest::newRow("trailing space") << false << "RUN "
                                    << "RUN"
                                    << "";
    // A leading space gives an empty cmd.
    QTest::newRow("leading space") << false << " X"
                                   << ""
                                   << "X";
    // Only the first space splits, so the second one stays at the start of params.
    QTest::newRow("two spaces") << false << "A  B"
                                << "A"
                                << " B";
    QTest::newRow("empty line") << false << ""
                                << ""
                                << "";
    // EnforceCaps does not change command mode input.
    QTest::newRow("caps ignored") << true << "load x"
                                  << "load"
                                  << "x";
}

void TstKonsole::command() {
    QFETCH(bool, caps);
    QFETCH(QString, line);
    QFETCH(QString, cmd);
    QFETCH(QString, params);
    // Return and the keypad Enter must behave the same.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        Probe p;
        p.HookCommand();
        p.HookCharacter();
        p.K.SetEnforceCaps(caps);
        // The command is read from the last line, which starts empty after "Konsole\n".
        p.K.SetText("Konsole\n");
        Type(&p.K, line);
        QTest::keyClick(&p.K, enter);
        QCOMPARE(p.Commands.size(), 1);
        QCOMPARE(p.Commands.first(), (QStringList{cmd, params}));
        QCOMPARE(p.K.Text(), "Konsole\n" + line); // Enter adds no line break
        // Command mode never calls OnCharacter.
        QVERIFY(p.Received.isEmpty());
    }
}

void TstKonsole::enterReadsLastLineWhereverTheCaret() {
    Probe p;
    p.HookCommand();
    p.K.SetText("FIRST a\nLAST b c");
    p.K.moveCursor(QTextCursor::Start);
    p.K.Write(" d"); // pending output is part of the last line
    QTest::keyClick(&p.K, Qt::Key_Return);
    // The command comes from the last line of the text even though the caret is on the first line.
    QCOMPARE(p.Commands, (QList<QStringList>{{"LAST", "b c d"}}));
    QCOMPARE(p.K.Text(), QStringLiteral("FIRST a\nLAST b c d"));
}

void TstKonsole::withoutHandlerKeysGoToText_data() {
    QTest::addColumn<TKonsoleMode>("mode");
    QTest::addColumn<bool>("onCharacter");
    QTest::addColumn<bool>("onCommand");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("commands");

    // Typed: "ab", Enter, "c" with EnforceCaps on.
    QTest::newRow("command, no OnCommand") << kmCommand << true << false << "ab\nc" << 0;
    // Without OnCharacter, raw and echo mode put keys in the text and, on Enter, call OnCommand
    // instead of adding a line break.
    QTest::newRow("raw, no OnCharacter") << kmRaw << false << true << "abc" << 1;
    QTest::newRow("echo, no OnCharacter") << kmEcho << false << true << "abc" << 1;
    // With no handlers at all the keys just edit the text.
    QTest::newRow("raw, no handlers") << kmRaw << false << false << "ab\nc" << 0;
}

void TstKonsole::withoutHandlerKeysGoToText() {
    QFETCH(TKonsoleMode, mode);
    QFETCH(bool, onCharacter);
    QFETCH(bool, onCommand);
    QFETCH(QString, text);
    QFETCH(int, commands);
    Probe p;
    if (onCharacter) p.HookCharacter();
    if (onCommand) p.HookCommand();
    p.K.SetKonsoleMode(mode);
    p.K.SetEnforceCaps(true);
    Type(&p.K, "ab\rc");
    QCOMPARE(p.K.Text(), text);
    QCOMPARE(p.Commands.size(), commands);
    // The command is the last line, "ab", with empty params.
    if (commands) QCOMPARE(p.Commands.first(), (QStringList{"ab", ""}));
    // In the command-mode row, where OnCharacter is hooked, it is still never called.
    QVERIFY(p.Received.isEmpty());
}

void TstKonsole::disabledReceivesNoKeys() {
    for (TKonsoleMode mode : {kmCommand, kmEcho, kmRaw}) {
        Probe p;
        p.HookCharacter();
        p.HookCommand();
        p.K.SetKonsoleMode(mode);
        p.K.SetText("Konsole");
        // A disabled console must not pass keys to either handler in any mode.
        p.K.setEnabled(false);
        for (int i = 0; i < 8; ++i) // press and release of each of the four keys
            QTest::ignoreMessage(QtWarningMsg, "Keyboard event not accepted by receiving widget");
        Type(&p.K, "ab\r");
        QTest::keyClick(&p.K, Qt::Key_Backspace);
        QVERIFY(p.Received.isEmpty());
        QVERIFY(p.Commands.isEmpty());
        // Write still works while the console is disabled.
        p.K.Write("\r");
        p.K.Write("out");
        QCOMPARE(p.K.Text(), QStringLiteral("Konsole\nout"));
    }
}

// Ctrl+Shift+C and Ctrl+Shift+V copy and paste in every mode; in the
// character modes Ctrl+C stays the program's Break key.
void TstKonsole::copyAndPasteKeys_data() {
    // The mode is passed as an int and cast back to TKonsoleMode in the test.
    QTest::addColumn<int>("mode");
    QTest::newRow("raw") << int(kmRaw);
    QTest::newRow("echo") << int(kmEcho);
    QTest::newRow("command") << int(kmCommand);
}

void TstKonsole::copyAndPasteKeys() {
    QFETCH(int, mode);
    Probe p;
    p.HookCharacter();
    p.HookCommand();
    p.K.SetText("HELLO WORLD");
    p.K.SetKonsoleMode(TKonsoleMode(mode));
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    // Positions 6..11 select "WORLD".
    Select(p.K, 6, 11);
    // Ctrl+Shift+C copies the selection without passing anything to OnCharacter.
    QTest::keyClick(&p.K, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("WORLD"));
    QCOMPARE(p.Received, QString());

    clipboard->setText(QStringLiteral("AB"));
    QTest::keyClick(&p.K, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    // Pasting queues the clipboard's two keys for the program; none has reached the handler yet.
    QCOMPARE(p.K.Model().QueuedKeys(), 2); // typed as the program takes keys
    QCOMPARE(p.Received, QString());
    p.K.StopPasting();

    // Command mode has no Break key to check.
    if (mode == kmCommand) return;
    Select(p.K, 0, 5);
    QTest::keyClick(&p.K, Qt::Key_C, Qt::ControlModifier);
    // Plain Ctrl+C in a character mode passes 0x03 to the handler and leaves the clipboard alone.
    QCOMPARE(p.Received, QStringLiteral("\x03"));
    QCOMPARE(clipboard->text(), QStringLiteral("AB"));
}

// The context menu names the keys that do what its items do.
void TstKonsole::contextMenuNamesItsKeys() {
    Probe p;
    p.HookCharacter();
    p.K.SetKonsoleMode(kmRaw);
    p.K.SetText("HELLO WORLD");
    p.K.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.K));
    QApplication::clipboard()->setText(QStringLiteral("x"));
    Select(p.K, 0, 5);
    QHash<QString, QKeySequence> keys;
    // The menu runs its own event loop inside sendEvent, so this timer fires while it is open to
    // read the menu, press Copy and close it.
    QTimer::singleShot(50, &p.K, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // If no popup is open, keys stays empty and the comparisons below fail.
        if (!menu) return;
        for (QAction *a : menu->actions())
            if (!a->isSeparator()) keys.insert(a->text(), a->shortcut());
        for (QAction *a : menu->actions())
            if (a->text() == QLatin1String("&Copy")) a->trigger();
        menu->close();
    });
    // A mouse-triggered context menu at (10, 10) in viewport coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            p.K.viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(p.K.viewport(), &event);
    QCOMPARE(keys.value(QStringLiteral("&Copy")), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    QCOMPARE(keys.value(QStringLiteral("&Paste")), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    // No item may use the standard Copy or Paste shortcuts.
    for (const QKeySequence &k : keys)
        QVERIFY2(k != QKeySequence(QKeySequence::Copy) && k != QKeySequence(QKeySequence::Paste),
                 qPrintable(k.toString()));
    // Choosing Copy in the menu copies the selected "HELLO".
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("HELLO"));
    // Raw mode passes nothing to the handler when the menu's Copy is used.
    QCOMPARE(p.Received, QString());
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot in order.
QTEST_MAIN(TstKonsole)
#include "tst_konsole.moc"
