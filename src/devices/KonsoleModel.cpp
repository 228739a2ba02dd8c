#include "KonsoleModel.h"

#include "MachineContract.h"

namespace {
constexpr char BS = 0x08;
constexpr char LF = 0x0A;
constexpr char CR = 0x0D;

bool Printable(unsigned char Code) {
    return Code == 0x09 || (Code >= 0x20 && Code != 0x7F && (Code < 0x80 || Code >= 0xA0));
}
} // namespace

void TKonsoleModel::Notify(TKonsoleEdit::TKind Kind, const QString &Text, int Count, bool Typed) {
    if (FObserver) FObserver->KonsoleEdited({Kind, Text, Count, Typed});
}

void TKonsoleModel::Append(const QString &S, bool Typed) {
    if (S.isEmpty()) return;
    FLineHanded = false;
    FLines.last() += S;
    if (!Typed) FInputStart = FLines.last().size();
    Notify(TKonsoleEdit::ekAppend, S, 0, Typed);
}

void TKonsoleModel::NewLine(bool Typed) {
    FLineHanded = false;
    FLines.append(QString());
    FInputStart = 0;
    Notify(TKonsoleEdit::ekNewLine, {}, 0, Typed);
    Trim();
}

void TKonsoleModel::Trim() {
    if (FMaxLines <= 0 || FLines.size() <= FMaxLines) return;
    const int drop = int(FLines.size() - FMaxLines);
    FLines.remove(0, drop);
    Notify(TKonsoleEdit::ekDropTop, {}, drop);
}

void TKonsoleModel::Write(const QString &S) {
    if (S.size() == 1) {
        switch (S.at(0).unicode()) {
        case BS:
            if (FLines.last().isEmpty()) return;
            FLines.last().chop(1);
            FInputStart = FLines.last().size();
            Notify(TKonsoleEdit::ekRemoveLast);
            return;
        case LF:
        case CR: NewLine(false); return;
        case MemoryMap::ClearScreenChar: Clear(); return;
        default: break;
        }
    }
    Append(S, false);
}

void TKonsoleModel::WriteLn(const QString &S) {
    NewLine(false);
    Append(S, false);
}

void TKonsoleModel::WriteOwnLine(const QString &S) {
    if (!FLines.last().isEmpty()) NewLine(false);
    Append(S, false);
}

void TKonsoleModel::Clear() {
    FLines = QStringList{QString()};
    FInputStart = 0;
    Notify(TKonsoleEdit::ekClear);
}

void TKonsoleModel::SetText(const QString &Text) {
    FLines = Text.split(QLatin1Char('\n'));
    for (QString &line : FLines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1); // files written with CR LF
    if (FMaxLines > 0 && FLines.size() > FMaxLines) FLines.remove(0, FLines.size() - FMaxLines);
    FInputStart = FLines.last().size();
    Notify(TKonsoleEdit::ekReset, this->Text());
}

void TKonsoleModel::SetMaxLines(int Lines) {
    FMaxLines = Lines > 0 ? Lines : 0;
    Trim();
}

void TKonsoleModel::SetMode(TKonsoleMode Mode) {
    if (Mode >= kmCommand && Mode <= kmRaw) FMode = Mode;
}

// Input ------------------------------------------------------------------------

void TKonsoleModel::TypeKey(char Key) {
    if (QueuedKeys() > 0) {
        FQueue.append(Key);
        return;
    }
    Type(Key);
}

void TKonsoleModel::Type(char Key) {
    if (!CharacterMode()) {
        CommandKey(Key);
        return;
    }
    if (FEnforceCaps && Key >= 'a' && Key <= 'z') Key = char(Key - 0x20);
    const TKeyPressEvent handler = OnCharacter; // the handler may replace itself
    handler(Key);
    if (FMode == kmEcho) Echo(Key);
}

// Echo follows the editing of a text box whose caret is at the end: BS
// removes the character before it, a line break included.
void TKonsoleModel::Echo(char Key) {
    const auto code = static_cast<unsigned char>(Key);
    if (Key == BS) {
        if (IsEmpty()) return;
        if (FLines.last().isEmpty())
            FLines.removeLast();
        else
            FLines.last().chop(1);
        FInputStart = std::min(FInputStart, FLines.last().size());
        Notify(TKonsoleEdit::ekRemoveLast, {}, 0, true);
    } else if (Key == CR || Key == LF) {
        NewLine(true);
    } else if (Printable(code)) {
        Append(QString(QChar::fromLatin1(Key)), true);
    }
    // other control characters (and #0, a key the owner took) leave the text alone
}

// Command mode: the user edits the end of the last line; BS removes only what
// was typed there, and Enter hands the line over without a line break.
void TKonsoleModel::CommandKey(char Key) {
    if (Key == CR || Key == LF) {
        if (OnCommand)
            Command();
        else
            NewLine(true);
        return;
    }
    if (Key == BS) {
        if (FLines.last().size() <= FInputStart) return;
        FLines.last().chop(1);
        Notify(TKonsoleEdit::ekRemoveLast, {}, 0, true);
        return;
    }
    if (Printable(static_cast<unsigned char>(Key))) Append(QString(QChar::fromLatin1(Key)), true);
}

void TKonsoleModel::Command() {
    const QString line = FLines.last();
    FInputStart = line.size(); // what was typed now belongs to the program
    FLineHanded = true;
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    const TCommandEvent handler = OnCommand; // the handler may replace itself
    if (space < 0)
        handler(line, QString());
    else
        handler(line.left(space), line.mid(space + 1));
}

void TKonsoleModel::TypeAhead(const QByteArray &Keys) {
    if (FQueueHead > 0 && FQueueHead == FQueue.size()) ClearQueue();
    FQueue.append(Keys);
}

bool TKonsoleModel::FeedKey() {
    if (QueuedKeys() == 0) return false;
    if (CharacterMode()) {
        Type(FQueue.at(FQueueHead++));
    } else {
        // The rest of the line goes into the text, and its Enter hands it
        // over; a line that follows one the program left as it was starts
        // a line of its own.
        if (FLineHanded) NewLine(true);
        char key;
        do {
            key = FQueue.at(FQueueHead++);
            Type(key);
        } while (key != CR && key != LF && QueuedKeys() > 0 && !CharacterMode());
    }
    if (QueuedKeys() == 0) ClearQueue();
    return true;
}

void TKonsoleModel::ClearQueue() {
    FQueue.clear();
    FQueueHead = 0;
}
