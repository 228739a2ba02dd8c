// The program's command line: -c/--card, -s/--state, -r/--run and a FILE to
// open as the Open dialog would.
#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// Adds the options and the FILE argument to Parser.
void AddProgramOptions(QCommandLineParser &Parser);

// Arguments (without the program name) with every file they name made
// absolute against Base, so that they name the same files after the current
// directory changed. Arguments the parser rejects come back unchanged.
QStringList AbsoluteFileArguments(const QStringList &Arguments, const QString &Base);
