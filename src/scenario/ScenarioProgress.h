// The goals scenarios have reached, kept in a small file of the workspace so
// that a course remembers the lessons passed between runs. The file is JSON,
// {"done": ["Course 1", ...]}, and is always replaced as a whole.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>

class TScenarioProgress {
public:
    static inline const QString DefaultFile = QStringLiteral("Progress.json");

    explicit TScenarioProgress(QString Path = DefaultFile) : FPath(std::move(Path)) {}
    QString Path() const { return FPath; }

    // Both read the file afresh. A damaged file is reported in Report and
    // replaced by an empty one; a write that fails is reported and leaves
    // the old file as it was. Report stays empty when all went well.
    bool IsDone(const QString &Name, QString &Report) const;
    void MarkDone(const QString &Name, QString &Report) const;
    // The names reached so far.
    QStringList Done(QString &Report) const;
    // The same, only read: nothing when the file is missing or damaged.
    QStringList Peek() const;

private:
    QString Write(const QStringList &Names) const;

    QString FPath;
};
