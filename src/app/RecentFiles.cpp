#include "RecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
constexpr char FilesKey[] = "RecentFiles/Files";

QString Absolute(const QString &FileName) {
    return QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
}
} // namespace

QStringList TRecentFiles::Files() const {
    const QSettings settings(FSettingsFile, QSettings::IniFormat);
    QStringList files = settings.value(QLatin1String(FilesKey)).toStringList();
    files.removeAll(QString());
    files.removeDuplicates();
    return files.mid(0, MaxFiles);
}

void TRecentFiles::Add(const QString &FileName) {
    const QString file = Absolute(FileName);
    QStringList files = Files();
    files.removeAll(file);
    files.prepend(file);
    Store(files.mid(0, MaxFiles));
}

void TRecentFiles::Remove(const QString &FileName) {
    QStringList files = Files();
    files.removeAll(Absolute(FileName));
    Store(files);
}

void TRecentFiles::Clear() {
    Store({});
}

void TRecentFiles::Store(const QStringList &Files) {
    QSettings settings(FSettingsFile, QSettings::IniFormat);
    if (Files.isEmpty())
        settings.remove(QLatin1String(FilesKey));
    else
        settings.setValue(QLatin1String(FilesKey), Files);
}
