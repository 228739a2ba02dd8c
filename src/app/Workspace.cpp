#include "Workspace.h"

#include "AtomicFile.h"
#include "Resources.h"

#include <QDir>
#include <QFileInfo>

QStringList WorkspaceFolders() {
    return {QStringLiteral("Cards"),
            QStringLiteral("States"),
            QStringLiteral("Scenarios"),
            QStringLiteral("Scenarios/Course"),
            QStringLiteral("Sources/Game"),
            QStringLiteral("Sources/Scenarios"),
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
