// The course progress file: any bytes are read, or reported as damaged and
// replaced by an empty file; a goal marked done is then listed, and kept
// with those read before.
#include "FuzzSupport.h"

#include "ScenarioProgress.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    FuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    const QString path = QStringLiteral("Progress.json");
    {
        QFile file(path);
        const QByteArray bytes = FuzzBytes(Data, Size);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
    }
    const TScenarioProgress progress(path);
    QString report;
    const QStringList done = progress.Done(report);
    FUZZ_CHECK(done.isEmpty() || report.isEmpty());
    QString second;
    FUZZ_CHECK(progress.Done(second) == done); // a damaged file was reset to an empty one
    FUZZ_CHECK(second.isEmpty());
    const QString goal = QStringLiteral("Lesson \u00e9 \"1\"");
    progress.MarkDone(goal, report);
    FUZZ_CHECK(report.isEmpty());
    const QStringList after = progress.Done(report);
    FUZZ_CHECK(report.isEmpty());
    FUZZ_CHECK(after.contains(goal));
    for (const QString &name : done)
        FUZZ_CHECK(after.contains(name));
    QFile::remove(path);
    return 0;
}
