#include "TerminalHost.h"

#include "GameMachine.h"

#include <unistd.h>

TTerminalHost::TTerminalHost(std::FILE *In, std::FILE *Out, std::FILE *Err)
    : FIn(In), FOut(Out), FErr(Err), FOutIsTerminal(isatty(fileno(Out))),
      FInIsTerminal(isatty(fileno(In))) {}

void TTerminalHost::Out(const QString &S) {
    const QByteArray bytes = S.toLatin1();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), FOut);
    if (!bytes.isEmpty()) FAtLineStart = bytes.endsWith('\n');
}

void TTerminalHost::ConsoleWrite(const QString &S) {
    FBuffer.Write(S);
    if (S.size() == 1) {
        switch (S.at(0).unicode()) {
        case 0x08: Out(FOutIsTerminal ? QStringLiteral("\b \b") : QStringLiteral("\b")); return;
        case 0x0A:
        case 0x0D: Out(QStringLiteral("\n")); return;
        case 0xFF: ConsoleClear(); return;
        default: break;
        }
    }
    Out(S);
}

void TTerminalHost::ConsoleWriteLn(const QString &S) {
    FBuffer.WriteLn(S);
    Out((FAtLineStart ? QString() : QStringLiteral("\n")) + S);
}

void TTerminalHost::ConsoleClear() {
    FBuffer.Clear();
    if (FOutIsTerminal) Out(QStringLiteral("\x1b[H\x1b[2J"));
    FAtLineStart = true;
}

void TTerminalHost::SetConsoleText(const QString &Text) {
    FBuffer.SetText(Text);
    if (FPrintRestoredText) Out(Text);
}

void TTerminalHost::ScenarioConsoleLine(const QString &Line) {
    std::fprintf(FErr, "%s\n", Line.toLocal8Bit().constData());
}

void TTerminalHost::ReportError(const QString &Message) {
    std::fflush(FOut);
    std::fprintf(FErr, "vantrel-run: %s\n", Message.toLocal8Bit().constData());
}

void TTerminalHost::EndInput() {
    FInputEnded = true;
    if (FMachine) FMachine->MOS6502().SetRunning(false);
}

void TTerminalHost::KeyWanted() {
    if (!FMachine || FInputEnded) return;
    std::fflush(FOut);
    if (FMode == kmCommand) {
        // One line of input is one command line.
        QByteArray line;
        int c;
        while ((c = std::fgetc(FIn)) != EOF && c != '\n')
            line.append(char(c));
        if (c == EOF && line.isEmpty()) return EndInput();
        if (line.endsWith('\r')) line.chop(1);
        const QString text = QString::fromLatin1(line);
        if (!FInIsTerminal) ConsoleWrite(text); // the typed line stays on the console
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        FMachine->KonsoleCommand(space < 0 ? text : text.left(space),
                                 space < 0 ? QString() : text.mid(space + 1));
        return;
    }
    const int c = std::fgetc(FIn);
    if (c == EOF) return EndInput();
    char key = char(c);
    if (FCaps && key >= 'a' && key <= 'z') key = char(key - 0x20);
    FMachine->KonsoleCharacter(key);
    if (FMode == kmEcho && !FInIsTerminal) ConsoleWrite(QString(QChar(uchar(key))));
}
