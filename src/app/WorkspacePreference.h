// The workspace row of the preferences: the folder the program works in when
// it starts outside a workspace, kept in the per-user file.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class TPrefsForm;

class TWorkspacePreference : public QWidget {
    Q_OBJECT

public:
    TWorkspacePreference(const QString &ConfigFile, QWidget *parent = nullptr);

    // Adds the row to the preferences dialog, above its Close button.
    static TWorkspacePreference *AddTo(TPrefsForm &Prefs, const QString &ConfigFile);
    static constexpr int RowHeight = 46;

    QLabel *Label;
    QLineEdit *Folder;
    QToolButton *BrowseBtn;
    QLabel *Note;
    // Asks for a folder, starting at the given one; empty: cancelled. Tests
    // replace it.
    std::function<QString(const QString &Start)> AskFolder;

    // Keeps the typed folder (empty: the default) and shows it as kept.
    void FolderEditingDone();
    void BrowseBtnClick();

private:
    QString FConfigFile;
};

// The note shown the first time the program works elsewhere than in the
// folder it was started in: the user may make that folder the workspace.
class TWorkspaceNote : public QMessageBox {
    Q_OBJECT

public:
    TWorkspaceNote(const QString &Started, const QString &Workspace, QWidget *parent = nullptr);

    QPushButton *UseStartBtn, *UseWorkspaceBtn;
    // Shows the note; true when the start folder is chosen.
    bool Ask();
};
