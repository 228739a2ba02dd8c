/*
 * Connects the console model to the stdio streams. As the console's observer it turns each edit
 * into bytes on Out, putting an optional prefix at the start of every line. When the machine wants
 * a key, it reads one character from In, or a whole line in command mode, types it ahead into the
 * console and feeds it. SetMachine routes the console's characters and commands to the machine.
 * When In runs out while a key is wanted, input is marked ended and the machine's CPU is stopped.
 */
#include "TerminalHost.h"

#include "GameMachine.h"

#include <unistd.h>

TTerminalHost::TTerminalHost(std::FILE *In, std::FILE *Out, std::FILE *Err)
    : FIn(In), FOut(Out), FErr(Err), FOutIsTerminal(isatty(fileno(Out))),
      FInIsTerminal(isatty(fileno(In))) {
    // The observer is registered for the host's lifetime and cleared in the destructor, so the
    // console never calls a destroyed host.
    FConsole.SetObserver(this);
}

TTerminalHost::~TTerminalHost() {
    FConsole.SetObserver(nullptr);
}

void TTerminalHost::SetMachine(TGameMachine *Machine) {
    FMachine = Machine;
    // A null machine clears both callbacks, so console input then goes nowhere.
    if (!Machine) {
        FConsole.OnCharacter = nullptr;
        FConsole.OnCommand = nullptr;
        return;
    }
    FConsole.OnCharacter = [Machine](char &Key) { Machine->KonsoleCharacter(Key); };
    FConsole.OnCommand = [Machine](const QString &cmd, const QString &params) {
        Machine->KonsoleCommand(cmd, params);
    };
}

void TTerminalHost::Out(const QString &S) {
    QByteArray bytes;
    for (const QChar c : S) {
        // The prefix goes before the first character of each line: "a\nb" with prefix "game| "
        // becomes "game| a\ngame| b".
        if (FAtLineStart && !FLinePrefix.isEmpty()) bytes += FLinePrefix.toLatin1();
        bytes += c.toLatin1();
        // FAtLineStart is shared with EndLine, which uses it to know whether a line is open.
        FAtLineStart = c == QLatin1Char('\n');
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), FOut);
}

void TTerminalHost::EndLine() {
    // Nothing is printed when no line is open, so EndLine never adds a blank line.
    if (FAtLineStart) return;
    std::fputc('\n', FOut);
    FAtLineStart = true;
}

// The console's changes as terminal output. What the user typed on a
// terminal is already on it; typed input from a file or pipe is printed, so
// the output reads as the session did.
void TTerminalHost::KonsoleEdited(const TKonsoleEdit &Edit) {
    if (Edit.Typed && FInIsTerminal) return;
    switch (Edit.Kind) {
    case TKonsoleEdit::ekAppend: Out(Edit.Text); break;
    case TKonsoleEdit::ekNewLine: Out(QStringLiteral("\n")); break;
    case TKonsoleEdit::ekRemoveLast:
        // On a terminal, backspace, space, backspace erases the shown character; a file keeps a
        // lone backspace as the record.
        Out(FOutIsTerminal ? QStringLiteral("\b \b") : QStringLiteral("\b"));
        break;
    case TKonsoleEdit::ekClear:
        // The escape sequence is sent only to a real terminal, and a clear leaves a file or pipe
        // untouched.
        if (FOutIsTerminal) Out(QStringLiteral("\x1b[H\x1b[2J"));
        break;
    case TKonsoleEdit::ekReset:
        if (FPrintRestoredText) Out(Edit.Text);
        break;
    case TKonsoleEdit::ekDropTop: break;
    }
}

void TTerminalHost::ScenarioConsoleLine(const QString &Line) {
    std::fprintf(FErr, "%s\n", Line.toLocal8Bit().constData());
}

void TTerminalHost::ReportError(const QString &Message) {
    // stdout is flushed first so the error follows the console output already written when both
    // streams share a destination.
    std::fflush(FOut);
    std::fprintf(FErr, "vantrel-run: %s\n", Message.toLocal8Bit().constData());
}

void TTerminalHost::EndInput() {
    FInputEnded = true;
    // The CPU is stopped so the program does not keep asking for a key that can no longer come.
    if (FMachine) FMachine->MOS6502().SetRunning(false);
}

// In command mode one line of input is one command line; otherwise one
// character is one key.
bool TTerminalHost::ReadInput() {
    if (FConsole.Mode() == kmCommand) {
        QByteArray line;
        int c;
        while ((c = std::fgetc(FIn)) != EOF && c != '\n')
            line.append(char(c));
        // A final line without '\n' is still delivered; only EOF with nothing read reports no
        // input. A trailing '\r' is dropped and '\r' is appended as the Return key.
        if (c == EOF && line.isEmpty()) return false;
        if (line.endsWith('\r')) line.chop(1);
        FConsole.TypeAhead(line + '\r');
        return true;
    }
    const int c = std::fgetc(FIn);
    if (c == EOF) return false;
    FConsole.TypeAhead(QByteArray(1, char(c)));
    return true;
}

void TTerminalHost::KeyWanted() {
    if (!FMachine || FInputEnded) return;
    // Without reading input (as in scenario play), only keys already typed ahead are fed.
    if (!FReadsInput) {
        FConsole.FeedKey();
        return;
    }
    std::fflush(FOut);
    // In is read only when the queue is empty, so typed-ahead keys go first, and no input ends
    // input.
    if (FConsole.QueuedKeys() == 0 && !ReadInput()) return EndInput();
    FConsole.FeedKey();
}
