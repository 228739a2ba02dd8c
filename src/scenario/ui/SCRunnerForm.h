// The scenario runner window: the scenario's console over a runner it shows.
#pragma once

#include "ScenarioHost.h"
#include "ScenarioRunner.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class TKonsole;

// Where a window of Size goes beside Main (a frame) without covering Console,
// inside Screen: right of Main if there is room, else left of it, else right
// of Console; on a screen too small for that, at its right edge.
QRect PlaceBeside(const QRect &Main, const QRect &Console, const QSize &Size, const QRect &Screen);

class TSCRunnerForm : public QWidget, public IScenarioHost {
    Q_OBJECT

public:
    // The window becomes Runner's console while it lives.
    explicit TSCRunnerForm(TScenarioRunner &Runner, QWidget *parent = nullptr);
    ~TSCRunnerForm() override;

    // The console shows this many columns whole at the window's first size:
    // the longest lines the scenarios we ship print.
    static constexpr int Columns = 60;

    // The game console, which the window is placed beside when it first
    // comes up, so that it does not cover it.
    void SetGameConsole(QWidget *Console) { FGameConsole = Console; }

    TKonsole *Konsole;

    TScenarioRunner &Runner() { return *FRunner; }
    T6502 &MOS6502() { return FRunner->MOS6502(); }
    TLazMemcard &Memcard() { return FRunner->Memcard(); }

    void StartCard(const QString &FileName) { FRunner->StartCard(FileName); }
    void StartProgram(const QString &FileName) { FRunner->StartProgram(FileName); }
    bool Active() const { return FRunner->Active(); }
    quint16 Speed() const { return FRunner->Speed(); }

    // IScenarioHost.
    void ConsoleWriteLn(const QString &Line) override;
    void ConsoleClear() override;
    void ShowRunner() override;
    void SetCaption(const QString &Caption) override;

private:
    void PlaceBesideGame();

    QPointer<TScenarioRunner> FRunner;
    QPointer<QWidget> FGameConsole;
    bool FPlaced = false;
};
