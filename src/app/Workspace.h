#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The folders every part of the program uses, relative to the current directory.
QStringList WorkspaceFolders();
// The files written into the workspace when missing (relative paths).
QStringList StockFiles();
// Creates the missing folders and writes the stock files that are missing
// (never overwriting one); returns what could not be created or written.
QStringList SetUpWorkspace();

// Whether Folder is a workspace: it holds the settings file, the kernel card
// or the game sources' folder, which the program makes there, or it is an
// empty folder made to work in (as ./run.sh makes workspace/ at its first
// run). Hidden files count: a home folder is never empty.
bool IsWorkspace(const QString &Folder);

// The per-user file that keeps the workspace folder chosen in the preferences.
QString WorkspaceConfigFile();
// "Vantrel" in the user's documents folder.
QString DefaultUserWorkspace();
// The workspace used when the program starts outside one: the folder chosen
// in ConfigFile, else the default.
QString UserWorkspace(const QString &ConfigFile);
// Keeps Folder as the user's workspace; an empty Folder goes back to the
// default. False when ConfigFile cannot be written.
bool SetUserWorkspace(const QString &ConfigFile, const QString &Folder);

// The folder to work in when the program starts in Current.
QString WorkspaceFor(const QString &Current, const QString &ConfigFile);

// Where the program works, decided at start-up.
struct TWorkspaceStart {
    QString Started; // the folder the program was started in
    QString Folder;  // the folder it works in
    bool Moved() const { return Folder != Started; }
    // For the status bar once it moved: where it works, and why.
    QString Message() const;
};

// Asks whether the start folder should be the workspace after all.
using TAskStartFolder = std::function<bool(const QString &Started, const QString &Workspace)>;

// WorkspaceFor; the first time that moves away from the start folder (kept in
// ConfigFile) it asks, and the user may keep the start folder.
TWorkspaceStart ChooseWorkspace(const QString &Started, const QString &ConfigFile,
                                const TAskStartFolder &Ask);
