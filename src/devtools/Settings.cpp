#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <QStringList>
#include <algorithm>

namespace {

constexpr char CC65Key[] = "Preferences/cc65";
constexpr char ConsoleLinesKey[] = "Preferences/ConsoleLines";
constexpr char DebugInfoKey[] = "Preferences/DebugInfo";

} // namespace

QString SettingsFilePath() {
    return QDir::current().absoluteFilePath(QString::fromLatin1(SettingsFileName));
}

QString GetCC65Directory() {
    const QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    const QVariant value = settings.value(QString::fromLatin1(CC65Key));
    if (!value.isValid()) return QString::fromLatin1(DefaultCC65Directory);
    // An unquoted value holding commas reads back as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    return value.toString();
}

int GetConsoleLines() {
    const QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    bool ok = false;
    const int lines = settings.value(QString::fromLatin1(ConsoleLinesKey)).toInt(&ok);
    return ok ? std::clamp(lines, MinConsoleLines, MaxConsoleLines) : DefaultConsoleLines;
}

bool SetConsoleLines(int Lines) {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(ConsoleLinesKey),
                      std::clamp(Lines, MinConsoleLines, MaxConsoleLines));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool GetDebugInfo() {
    const QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    return settings.value(QString::fromLatin1(DebugInfoKey), true).toBool();
}

bool SetDebugInfo(bool On) {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(DebugInfoKey), On);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool SetCC65Directory(const QString &Folder) {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(CC65Key), Folder);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString NormaliseCC65Directory(const QString &Text, const TFileTest &IsFile) {
    if (Text.isEmpty()) return Text;
    QString folder = Text;
    while (folder.endsWith(u'/'))
        folder.chop(1); // the root becomes empty and gets its "/" back below
    const QString bin = folder + QStringLiteral("/bin");
    if (!IsFile(folder + QStringLiteral("/cc65")) && IsFile(bin + QStringLiteral("/cc65")))
        folder = bin;
    return folder + u'/';
}

QString NormaliseCC65Directory(const QString &Text) {
    return NormaliseCC65Directory(Text,
                                  [](const QString &Path) { return QFileInfo(Path).isFile(); });
}
