#include "Workspace.h"

#include "AtomicFile.h"
#include "Resources.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
constexpr char WorkspaceKey[] = "Workspace/Folder";
constexpr char AskedKey[] = "Workspace/StartFolderAsked";
} // namespace

QStringList WorkspaceFolders() {
    return {QStringLiteral("Cards"),        QStringLiteral("States"),
            QStringLiteral("Scenarios"),    QStringLiteral("Scenarios/Course"),
            QStringLiteral("Sources/Game"), QStringLiteral("Sources/Scenarios"),
            QStringLiteral("clib")};
}

QStringList StockFiles() {
    QStringList files;
    for (const QString &name : ResourceNames())
        if (name.startsWith(QLatin1String("clib/")) ||
            name.startsWith(QLatin1String("Scenarios/")) || name == QLatin1String("KERNEL.kmc"))
            files << name;
    return files;
}

QStringList SetUpWorkspace() {
    QStringList failed;
    for (const QString &folder : WorkspaceFolders())
        if (!QDir().mkpath(folder)) failed << folder;
    for (const QString &file : StockFiles()) {
        if (QFileInfo::exists(file)) continue;
        if (!WriteFileAtomically(file, Resource(file)).isEmpty()) failed << file;
    }
    return failed;
}

bool IsWorkspace(const QString &Folder) {
    const QDir dir(Folder);
    if (!dir.exists()) return false;
    if (QFileInfo(dir.filePath(QLatin1String(SettingsFileName))).isFile() ||
        QFileInfo(dir.filePath(QStringLiteral("KERNEL.kmc"))).isFile() ||
        QFileInfo(dir.filePath(QStringLiteral("Sources/Game"))).isDir())
        return true;
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .isEmpty();
}

QString WorkspaceConfigFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vantrel/vantrel.ini");
}

QString DefaultUserWorkspace() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) documents = QDir::homePath();
    return QDir::cleanPath(documents + QStringLiteral("/Vantrel"));
}

QString UserWorkspace(const QString &ConfigFile) {
    const QSettings settings(ConfigFile, QSettings::IniFormat);
    const QString folder = settings.value(QLatin1String(WorkspaceKey)).toString();
    if (folder.isEmpty()) return DefaultUserWorkspace();
    return QDir::cleanPath(QDir::home().absoluteFilePath(folder));
}

bool SetUserWorkspace(const QString &ConfigFile, const QString &Folder) {
    QSettings settings(ConfigFile, QSettings::IniFormat);
    if (Folder.isEmpty())
        settings.remove(QLatin1String(WorkspaceKey));
    else
        settings.setValue(QLatin1String(WorkspaceKey),
                          QDir::cleanPath(QDir::home().absoluteFilePath(Folder)));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString WorkspaceFor(const QString &Current, const QString &ConfigFile) {
    return IsWorkspace(Current) ? Current : UserWorkspace(ConfigFile);
}

QString TWorkspaceStart::Message() const {
    return QStringLiteral("Working in \"%1\": the start folder \"%2\" holds other files. "
                          "File > Preferences chooses the workspace.")
        .arg(QDir::toNativeSeparators(Folder), QDir::toNativeSeparators(Started));
}

TWorkspaceStart ChooseWorkspace(const QString &Started, const QString &ConfigFile,
                                const TAskStartFolder &Ask) {
    TWorkspaceStart start{Started, WorkspaceFor(Started, ConfigFile)};
    if (!start.Moved() || !Ask) return start;
    QSettings settings(ConfigFile, QSettings::IniFormat);
    if (settings.value(QLatin1String(AskedKey)).toBool()) return start;
    settings.setValue(QLatin1String(AskedKey), true);
    settings.sync();
    if (Ask(start.Started, start.Folder)) start.Folder = Started;
    return start;
}
