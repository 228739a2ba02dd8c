#include "CommandLine.h"

#include <QCommandLineParser>
#include <QDir>

namespace {
const char *const kFileOptions[] = {"card", "state", "run"};
}

void AddProgramOptions(QCommandLineParser &Parser) {
    Parser.addOptions({{{QStringLiteral("c"), QStringLiteral("card")},
                        QStringLiteral("Memory card to boot."),
                        QStringLiteral("FILE")},
                       {{QStringLiteral("s"), QStringLiteral("state")},
                        QStringLiteral("Save state to load."),
                        QStringLiteral("FILE")},
                       {{QStringLiteral("r"), QStringLiteral("run")},
                        QStringLiteral("Scenario card to run."),
                        QStringLiteral("FILE")}});
    Parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("A save state (.sav), memory card (.kmc), scenario card (.smc) or "
                       "program (.prg, .bin) to open."),
        QStringLiteral("[FILE]"));
}

QStringList AbsoluteFileArguments(const QStringList &Arguments, const QString &Base) {
    QCommandLineParser parser;
    AddProgramOptions(parser);
    if (!parser.parse(QStringList{QStringLiteral("vantrel")} + Arguments)) return Arguments;
    const QDir base(Base);
    const auto absolute = [&base](const QString &Path) {
        return Path.isEmpty() ? Path : QDir::cleanPath(base.absoluteFilePath(Path));
    };
    QStringList result;
    for (const char *name : kFileOptions)
        for (const QString &value : parser.values(QLatin1String(name)))
            result << QStringLiteral("--%1=%2").arg(QLatin1String(name), absolute(value));
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) result << QStringLiteral("--");
    for (const QString &file : files)
        result << absolute(file);
    return result;
}
