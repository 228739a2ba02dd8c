// What the program remembers between runs in the settings file, beyond the
// places of its windows: the speed chosen last and the code editor's file.
#pragma once

#include "MachineClock.h"

#include <QObject>
#include <QString>

class TEditorForm;
class TSimForm;

class TSessionMemory : public QObject {
    Q_OBJECT

public:
    // An advanced sandbox game starts at the speed chosen last; the editor
    // opens its last file when it is first shown.
    TSessionMemory(TSimForm &Sim, TEditorForm &Editor, const QString &SettingsFile,
                   QObject *parent = nullptr);
    ~TSessionMemory() override; // keeps the editor's file

    // The speed kept in SettingsFile, else Default.
    static TSpeed LastSpeed(const QString &SettingsFile, TSpeed Default);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void KeepEditorFile();
    void RestoreEditorFile();

    TEditorForm &FEditor;
    QString FSettingsFile;
    bool FEditorShown = false; // only a shown editor's file is kept
};
