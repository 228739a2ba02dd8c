// The console without a window: its text as lines with the terminal output
// rules, the three key modes, and a queue of keys typed ahead (pasted text)
// that the program takes one at a time. The window's console renders it; the
// headless runner prints it; both follow the same rules.
#pragma once

#include "KonsoleMode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// One change of the text, as a view that follows it needs to know it.
struct TKonsoleEdit {
    enum TKind {
        ekAppend,     // Text added to the end of the last line
        ekNewLine,    // an empty last line added
        ekRemoveLast, // the last character of the text removed (a line break when the last line was
                      // empty)
        ekClear,      // everything removed
        ekReset,      // the whole text replaced
        ekDropTop,    // Count lines removed from the top (the scrollback limit)
    };
    TKind Kind;
    QString Text;
    int Count = 0;
    bool Typed = false; // the user's typing, not the program's output
};

class IKonsoleObserver {
public:
    virtual ~IKonsoleObserver() = default;
    virtual void KonsoleEdited(const TKonsoleEdit &Edit) = 0;
};

class TKonsoleModel {
public:
    using TKeyPressEvent = std::function<void(char &Key)>;
    using TCommandEvent = std::function<void(const QString &cmd, const QString &params)>;

    static constexpr int DefaultMaxLines = 10000;

    // Receives each typed key in the character modes; the handler may change it.
    TKeyPressEvent OnCharacter;
    // Receives a typed line in command mode (and in the character modes without
    // OnCharacter).
    TCommandEvent OnCommand;

    void SetObserver(IKonsoleObserver *Observer) { FObserver = Observer; }

    // Output. Write of exactly one character: BS removes the last character
    // of the last line (lines are never joined), LF and CR each start a new
    // line, $FF clears; anything else, longer strings included, is appended
    // to the last line as it is.
    void Write(const QString &S);
    // S as a new last line.
    void WriteLn(const QString &S);
    // S on a line of its own: the last line when it is empty, else a new one.
    void WriteOwnLine(const QString &S);
    void Clear();
    // Lines separated by LF (CR LF accepted); the limit applies.
    void SetText(const QString &Text);

    // The lines joined by LF; an empty text is one empty line.
    QString Text() const { return FLines.join(QLatin1Char('\n')); }
    const QStringList &Lines() const { return FLines; }
    bool IsEmpty() const { return FLines.size() == 1 && FLines.first().isEmpty(); }

    // The most lines kept; older lines leave from the top. 0: no limit.
    int MaxLines() const { return FMaxLines; }
    void SetMaxLines(int Lines);

    TKonsoleMode Mode() const { return FMode; }
    void SetMode(TKonsoleMode Mode); // values outside the enumeration are ignored
    bool EnforceCaps() const { return FEnforceCaps; }
    void SetEnforceCaps(bool On) { FEnforceCaps = On; }

    // A key typed now. In kmEcho and kmRaw (with OnCharacter) it goes to
    // OnCharacter, upper-cased when EnforceCaps is on, and in kmEcho it is
    // then echoed into the text; otherwise it edits the last line, and Enter
    // hands that line to OnCommand. While keys typed ahead wait, it queues
    // behind them.
    void TypeKey(char Key);
    // Keys typed ahead (pasted text; LF or CR is Enter): they wait until the
    // program asks for a key (FeedKey).
    void TypeAhead(const QByteArray &Keys);
    // The program waits for a key: hands it the next queued key (in command
    // mode, the rest of the next line and its Enter). False when none waits.
    bool FeedKey();
    qsizetype QueuedKeys() const { return FQueue.size() - FQueueHead; }
    void ClearQueue();

private:
    bool CharacterMode() const { return FMode != kmCommand && OnCharacter; }
    void Type(char Key);
    void Echo(char Key);
    void CommandKey(char Key);
    void Command();
    void Append(const QString &S, bool Typed);
    void NewLine(bool Typed);
    void Notify(TKonsoleEdit::TKind Kind, const QString &Text = {}, int Count = 0,
                bool Typed = false);
    void Trim();

    QStringList FLines{QString()}; // never empty
    int FMaxLines = DefaultMaxLines;
    qsizetype FInputStart = 0; // where the user's typing begins on the last line
    bool FLineHanded = false;  // the last line went to OnCommand, and nothing followed
    TKonsoleMode FMode = kmCommand;
    bool FEnforceCaps = false;
    QByteArray FQueue;
    qsizetype FQueueHead = 0;
    IKonsoleObserver *FObserver = nullptr;
};
