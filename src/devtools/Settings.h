// The settings file "Vantrel.ini" in the current directory and its one value,
// the folder of the cc65 programs.
#pragma once

#include <QString>

#include <functional>

inline constexpr char SettingsFileName[] = "Vantrel.ini";
inline constexpr char DefaultCC65Directory[] = "/usr/bin/";

// The settings file in the current directory, as an absolute path.
QString SettingsFilePath();

// The cc65 folder, read from the settings file at every call; the default when
// the file, the section or the key is missing.
QString GetCC65Directory();
// Writes the cc65 folder to the settings file at once (creating the file).
// Returns false when the file cannot be written.
bool SetCC65Directory(const QString &Folder);

// How many lines the console keeps (older ones leave from the top).
inline constexpr int DefaultConsoleLines = 10000;
inline constexpr int MinConsoleLines = 100;
inline constexpr int MaxConsoleLines = 1000000;
int GetConsoleLines();
bool SetConsoleLines(int Lines);

// Whether builds also write debug information (N.dbg beside N.bin); on
// unless the settings file says otherwise.
bool GetDebugInfo();
bool SetDebugInfo(bool On);

using TFileTest = std::function<bool(const QString &Path)>;

// The folder that holds the cc65 programs, ending with exactly one "/": the
// typed folder when "cc65" lies in it, else its "bin" subfolder when "cc65"
// lies there, else the typed folder. Empty text stays empty.
QString NormaliseCC65Directory(const QString &Text, const TFileTest &IsFile);
// The same, looking at the file system.
QString NormaliseCC65Directory(const QString &Text);
