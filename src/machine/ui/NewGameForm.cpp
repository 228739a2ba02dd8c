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
    const struct {
        QPushButton **button;
        const char *caption;
        int x, y;
        TGameType gameType;
        int result;
    } buttons[] = {
        {&ScenarioBtn, "New Scenario Game", 6, 70, gtScenario, mrOK},
        {&SandboxBtn, "New Sandbox Game", 228, 70, gtSandbox, mrOK},
        {&AdvSandboxBtn, "Advanced Sandbox Game", 6, 140, gtAdvanced, mrOK},
        {&LoadBtn, "Load Existing Game", 228, 140, gtNone, mrYes},
    };
    for (const auto &b : buttons) {
        QPushButton *button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setGeometry(b.x, b.y, 216, 40);
        button->setAutoDefault(false);
        const TGameType gameType = b.gameType;
        const int result = b.result;
        connect(button, &QPushButton::clicked, this, [this, gameType, result] {
            if (gameType != gtNone) GameType = gameType;
            done(result);
        });
        *b.button = button;
    }
    CreditLabel = new QLabel(QStringLiteral("6502 Trinket - made by the Vantrel developers for "
                                            "everyone who wants to learn the 6502."),
                             this);
    CreditLabel->setGeometry(6, 270, 438, 32);
    CreditLabel->setWordWrap(true);
    CreditLabel->setAlignment(Qt::AlignCenter);
}
