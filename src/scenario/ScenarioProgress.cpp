#include "ScenarioProgress.h"

#include "AtomicFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString DoneKey = QStringLiteral("done");

// The names of a well-formed file; false when it is not one.
bool ParseProgress(const QByteArray &Text, QStringList &Names) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(Text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonValue done = doc.object().value(DoneKey);
    if (!done.isArray()) return false;
    for (const QJsonValue &v : done.toArray()) {
        if (!v.isString()) return false;
        Names << v.toString();
    }
    return true;
}

} // namespace

QStringList TScenarioProgress::Done(QString &Report) const {
    Report.clear();
    QFile file(FPath);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        Report =
            QStringLiteral("Cannot read the progress file %1: %2").arg(FPath, file.errorString());
        return {};
    }
    QStringList names;
    if (ParseProgress(file.readAll(), names)) return names;
    file.close();
    Report = QStringLiteral("The progress file %1 was damaged and has been reset.").arg(FPath);
    const QString error = Write({});
    if (!error.isEmpty()) Report += QStringLiteral(" It could not be rewritten: ") + error;
    return {};
}

QStringList TScenarioProgress::Peek() const {
    QFile file(FPath);
    QStringList names;
    if (!file.open(QIODevice::ReadOnly) || !ParseProgress(file.readAll(), names)) return {};
    return names;
}

bool TScenarioProgress::IsDone(const QString &Name, QString &Report) const {
    return Done(Report).contains(Name);
}

void TScenarioProgress::MarkDone(const QString &Name, QString &Report) const {
    QStringList names = Done(Report);
    if (names.contains(Name)) return;
    names << Name;
    const QString error = Write(names);
    if (error.isEmpty()) return;
    if (!Report.isEmpty()) Report += QLatin1Char(' ');
    Report += QStringLiteral("Cannot save the progress in %1: %2").arg(FPath, error);
}

QString TScenarioProgress::Write(const QStringList &Names) const {
    QJsonObject root;
    root.insert(DoneKey, QJsonArray::fromStringList(Names));
    return WriteFileAtomically(FPath, QJsonDocument(root).toJson(QJsonDocument::Indented));
}
