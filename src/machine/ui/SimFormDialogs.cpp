// The dialogs the main window owns: New Game, Open, Save and About.
#include "SimForm.h"

#include "AboutForm.h"
#include "NewGameForm.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

void TSimForm::AboutMenuClick() {
    TAboutForm about;
    about.AddNote(QStringLiteral("Pre-release BETA Build."));
    about.exec();
}

// How to start: a game (a scenario game once its card is chosen) or a file.
// At the first start a cancel asks whether to quit; later it keeps the game.
bool TSimForm::AskNewGame(bool FirstStart) {
    for (;;) {
        FNewGame->GameType = gtNone;
        const int result = FNewGame->exec();
        if (result == TNewGameForm::mrOK) {
            QString scenario;
            if (FNewGame->GameType == gtScenario) {
                scenario = ChooseScenario ? ChooseScenario() : QString();
                if (scenario.isEmpty()) {
                    if (FirstStart) continue; // back to the choice of game
                    return false;
                }
            }
            StartNewGame(FNewGame->GameType, scenario);
            return true;
        }
        if (result == TNewGameForm::mrYes) {
            if (FirstStart) StartNewGame(gtAdvanced);
            OpenGameFile();
            return true;
        }
        if (!FirstStart) return false;
        if (AskQuit ? AskQuit()
                    : QMessageBox::question(this, QStringLiteral("Vantrel"),
                                            QStringLiteral("Quit Vantrel?")) == QMessageBox::Yes) {
            close();
            return false;
        }
    }
}

void TSimForm::NewBtnClick() {
    if (!FNewGame) return;
    const bool wasRunning = MOS6502().Running();
    MOS6502().SetRunning(false);
    if (!AskNewGame(false) && wasRunning) MOS6502().SetRunning(true);
}

void TSimForm::OpenGameFile() {
    const QString file =
        AskOpenFile
            ? AskOpenFile()
            : QFileDialog::getOpenFileName(
                  this, QString(), QDir::currentPath(),
                  QStringLiteral("All game files (*.sav *.kmc *.smc *.prg *.bin);;Saved Games "
                                 "(*.sav);;Memory Cards (*.kmc);;Scenarios (*.smc);;Programs "
                                 "(*.prg *.bin)"));
    if (!file.isEmpty()) OpenFile(file);
}

void TSimForm::SaveBtnClick() {
    QFileDialog dialog(this, QStringLiteral("Save game as..."),
                       QDir::currentPath() + QStringLiteral("/States"),
                       QStringLiteral("Save State (*.sav)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("sav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    FSession.SaveGame(dialog.selectedFiles().first());
}
