#include "SCRunnerForm.h"

#include "Konsole.h"

#include <QFont>
#include <QVBoxLayout>

TSCRunnerForm::TSCRunnerForm(TMachineClock &Clock, QWidget *parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Scenario Runner"));
    resize(640, 400);

    Konsole = new TKonsole(this);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(20);
    Konsole->setFont(font);
    Konsole->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Konsole->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Konsole->SetText(QStringLiteral("Konsole"));
    Konsole->SetKonsoleMode(kmRaw);
    Konsole->SetEnforceCaps(false);

    // The console fills the window.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Konsole);

    FRunner = std::make_unique<TScenarioRunner>(Clock, *this);
    Konsole->OnCharacter = [this](TKonsole *, char &key) { FRunner->KonsoleCharacter(key); };
}

// The runner stops its timer and core; its card component writes an open card.
TSCRunnerForm::~TSCRunnerForm() {
    Konsole->OnCharacter = nullptr;
}

void TSCRunnerForm::ConsoleWriteLn(const QString &Line) {
    Konsole->WriteLn(Line);
}

void TSCRunnerForm::ConsoleClear() {
    Konsole->ClearScreen();
}

// Shown without taking the keyboard: the player may be typing into the game.
void TSCRunnerForm::ShowRunner() {
    if (isVisible()) return;
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
}

void TSCRunnerForm::SetCaption(const QString &Caption) {
    setWindowTitle(Caption);
}
