// The files opened or saved last, newest first, kept in the settings file.
#pragma once

#include <QString>
#include <QStringList>

class TRecentFiles {
public:
    static constexpr int MaxFiles = 10;

    explicit TRecentFiles(const QString &SettingsFile) : FSettingsFile(SettingsFile) {}

    // Read from the settings file at every call.
    QStringList Files() const;
    // Puts FileName (made absolute) first; it leaves its older place, and the
    // list keeps MaxFiles names.
    void Add(const QString &FileName);
    void Remove(const QString &FileName);
    void Clear();

private:
    void Store(const QStringList &Files);

    QString FSettingsFile;
};
