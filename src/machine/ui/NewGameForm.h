// The New Game dialog: how to start a game.
#pragma once

#include "MachineContract.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TNewGameForm : public QDialog {
    Q_OBJECT

public:
    // Modal results: a game button gives mrOK, "Load Existing Game" mrYes.
    enum TModalResult { mrCancel = 0, mrOK = 1, mrYes = 2 };

    explicit TNewGameForm(QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *ScenarioBtn, *SandboxBtn, *AdvSandboxBtn, *LoadBtn;
    // One line under each button: what the choice gives.
    QLabel *ScenarioNote, *SandboxNote, *AdvSandboxNote, *LoadNote;
    QLabel *CreditLabel;
    // 1 scenario, 2 sandbox, 3 advanced sandbox; 0 until a button sets it.
    TGameType GameType = gtNone;
};
