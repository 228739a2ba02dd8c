// The machine's console window control: shows its console model (the text
// and the terminal rules, KonsoleModel.h) and hands typed keys to it. Input
// always goes to the end of the text, as in a terminal; clicking and
// dragging only select text for copying.
#pragma once

#include "KonsoleModel.h"

#include <QElapsedTimer>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

class TKonsole : public QPlainTextEdit, private IKonsoleObserver {
    Q_OBJECT
    Q_PROPERTY(TKonsoleMode KonsoleMode READ GetKonsoleMode WRITE SetKonsoleMode)
    Q_PROPERTY(bool EnforceCaps READ GetEnforceCaps WRITE SetEnforceCaps)

public:
    using TKeyPressEvent = std::function<void(TKonsole *Sender, char &Key)>;
    using TKonsoleEvent =
        std::function<void(TKonsole *Sender, const QString &cmd, const QString &params)>;

    // An event field: assigning a handler installs it on the model.
    template <typename F> class TEvent {
    public:
        explicit TEvent(TKonsole *Owner) : FOwner(Owner) {}
        TEvent &operator=(F Handler) {
            FHandler = std::move(Handler);
            FOwner->InstallHandlers();
            return *this;
        }
        explicit operator bool() const { return bool(FHandler); }
        const F &Handler() const { return FHandler; }

    private:
        TKonsole *FOwner;
        F FHandler;
    };

    explicit TKonsole(QWidget *parent = nullptr);
    ~TKonsole() override;

    // Published events.
    TEvent<TKonsoleEvent> OnCommand{this};
    TEvent<TKeyPressEvent> OnCharacter{this};

    TKonsoleModel &Model() { return FModel; }
    const TKonsoleModel &Model() const { return FModel; }

    TKonsoleMode GetKonsoleMode() const { return FModel.Mode(); }
    void SetKonsoleMode(TKonsoleMode Value) { FModel.SetMode(Value); }
    bool GetEnforceCaps() const { return FModel.EnforceCaps(); }
    void SetEnforceCaps(bool Value) { FModel.SetEnforceCaps(Value); }

    // Terminal output (see TKonsoleModel). The window follows within a few
    // milliseconds, so a program printing one character at a time costs one
    // layout per batch, not per character.
    void Write(const QString &S) { FModel.Write(S); }
    void WriteLn(const QString &S) { FModel.WriteLn(S); }
    void ClearScreen() { FModel.Clear(); }

    // The model's text: lines joined by LF. SetText also accepts CR LF.
    QString Text() const { return FModel.Text(); }
    void SetText(const QString &Text) { FModel.SetText(Text); }
    // The text the window shows, pending output included.
    QString toPlainText() const;

    // Brings the window up to date with the model now.
    void Flush();

    // Types Text into the machine key by key, as fast as the program takes
    // keys (a line break is Enter); Esc or StopPasting ends it early.
    void Paste(const QString &Text);
    void PasteClipboard(bool Selection = false);
    void StopPasting() { FModel.ClearQueue(); }
    bool Pasting() const { return FModel.QueuedKeys() > 0; }

    // The keys of Copy and Paste, shown in the context menu.
    static const QKeySequence CopyKeys;
    static const QKeySequence PasteKeys;

    // How a character the window cannot show as such (CR or LF inside a line)
    // appears.
    static QString Shown(const QString &Line);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void InstallHandlers();
    void KonsoleEdited(const TKonsoleEdit &Edit) override;
    void Dirty(qsizetype Line);
    void StartFlush();
    void TypeText(const QString &Text);

    TKonsoleModel FModel;
    // Lines from this one on differ from the document; -1: none.
    qsizetype FDirtyFrom = -1;
    int FDroppedLines = 0; // lines the model dropped at the top since the last flush
    QTimer FFlushTimer;
    QElapsedTimer FSinceOutput; // since the model last changed
};
