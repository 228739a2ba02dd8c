// The settings file "Vantrel.ini": any bytes give settings in their ranges
// (the cc65 folder, console lines, the remembered speed, recent files, the
// workspace), and the recent files stay a short list of distinct names.
#include "FuzzSupport.h"

#include "MachineClock.h"
#include "RecentFiles.h"
#include "Settings.h"
#include "Workspace.h"

#include <QFile>
#include <QSettings>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    FuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    const QString path = SettingsFilePath();
    {
        QFile file(path);
        const QByteArray bytes = FuzzBytes(Data, Size);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
    }
    (void)GetCC65Directory();
    const int lines = GetConsoleLines();
    FUZZ_CHECK(lines >= MinConsoleLines && lines <= MaxConsoleLines);
    (void)GetDebugInfo();
    {
        const QSettings settings(path, QSettings::IniFormat);
        const std::optional<TSpeed> speed =
            TMachineClock::SpeedOfStoredInterval(settings.value(QStringLiteral("Machine/Speed")));
        FUZZ_CHECK(!speed || (*speed >= spVerySlow && *speed <= spRealtime));
    }
    FUZZ_CHECK(!UserWorkspace(path).isEmpty());

    TRecentFiles recent(path);
    const QStringList files = recent.Files();
    FUZZ_CHECK(files.size() <= TRecentFiles::MaxFiles);
    FUZZ_CHECK(!files.contains(QString()));
    QStringList distinct = files;
    distinct.removeDuplicates();
    FUZZ_CHECK(distinct.size() == files.size());
    recent.Add(QStringLiteral("Cards/new.kmc"));
    const QStringList after = recent.Files();
    FUZZ_CHECK(!after.isEmpty() && after.first().endsWith(QLatin1String("/Cards/new.kmc")));
    FUZZ_CHECK(after.size() <= TRecentFiles::MaxFiles);
    QFile::remove(path);
    return 0;
}
