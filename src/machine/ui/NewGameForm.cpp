/*
 * Builds the fixed-size New Game dialog: a bold prompt, four start buttons with a wrapped note
 * under each, and a credit line. Each button ends the dialog with its result code. The three game
 * buttons also store their type in GameType, while Load returns mrYes so the caller can tell it
 * apart from a new game.
 */
#include "NewGameForm.h"

#include <QLabel>
#include <QPushButton>

TNewGameForm::TNewGameForm(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("New Game"));
    setFixedSize(450, 311);
    Label1 = new QLabel(QStringLiteral("Please Select an option on how to start."), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setGeometry(6, 16, 438, 24);
    Label1->setAlignment(Qt::AlignCenter);
    // Two columns at x 6 and 228, rows at y 52 and 142. A note starts 42 px below its button, so
    // the row-52 notes span y 94 to 134, clear of the next row.
    const struct {
        QPushButton **button;
        QLabel **note;
        const char *caption;
        const char *text;
        int x, y;
        TGameType gameType;
        int result;
    } buttons[] = {
        {&ScenarioBtn, &ScenarioNote, "New Scenario Game",
         "A lesson or challenge that guides you and checks your work.", 6, 52, gtScenario, mrOK},
        {&SandboxBtn, &SandboxNote, "New Sandbox Game",
         "BASIC ready at its prompt; cannot be saved.", 228, 52, gtSandbox, mrOK},
        {&AdvSandboxBtn, &AdvSandboxNote, "Advanced Sandbox Game",
         "An empty machine with every control: load, debug, save.", 6, 142, gtAdvanced, mrOK},
        {&LoadBtn, &LoadNote, "Load Existing Game",
         "Open a saved game, a memory card or a program.", 228, 142, gtNone, mrYes},
    };
    for (const auto &b : buttons) {
        QPushButton *button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setGeometry(b.x, b.y, 216, 40);
        // Enter does not press whichever start button has focus.
        button->setAutoDefault(false);
        QLabel *note = new QLabel(QString::fromLatin1(b.text), this);
        note->setGeometry(b.x + 4, b.y + 42, 208, 40);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        note->setBuddy(button);
        // Copied by value because the lambda outlives the local table that b refers to.
        const TGameType gameType = b.gameType;
        const int result = b.result;
        connect(button, &QPushButton::clicked, this, [this, gameType, result] {
            // gtNone marks Load, which leaves GameType as it was.
            if (gameType != gtNone) GameType = gameType;
            done(result);
        });
        *b.button = button;
        *b.note = note;
    }
    CreditLabel = new QLabel(QStringLiteral("6502 Trinket - made by the Vantrel developers for "
                                            "everyone who wants to learn the 6502."),
                             this);
    CreditLabel->setGeometry(6, 270, 438, 32);
    CreditLabel->setWordWrap(true);
    CreditLabel->setAlignment(Qt::AlignCenter);
}
