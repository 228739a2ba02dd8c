// BASIC test cases: files of "=== name" blocks, the typed lines, "---", and
// the exact output expected; and running typed input on vantrel-run.
#pragma once

#include "RunProcess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

struct TBasicCase {
    QString Name;
    QByteArray Input;   // typed at the Ready prompt, one LF per line
    QString Expected;   // the output after the echoed RUN (or all of it)
    bool CFFA1 = false; // run with the storage device on a fresh card
};

inline std::vector<TBasicCase> ReadBasicCases(const QString &Path) {
    QFile file(Path);
    std::vector<TBasicCase> cases;
    if (!file.open(QIODevice::ReadOnly)) return cases;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression header(QStringLiteral("^=== (.*?)( \\[cffa1\\])?$"));
    TBasicCase *current = nullptr;
    bool inExpected = false;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = header.match(line);
        if (m.hasMatch()) {
            cases.push_back({m.captured(1), {}, {}, !m.captured(2).isEmpty()});
            current = &cases.back();
            inExpected = false;
        } else if (!current) {
            continue; // text before the first case
        } else if (!inExpected && line == QLatin1String("---")) {
            inExpected = true;
        } else if (inExpected) {
            current->Expected += line + QLatin1Char('\n');
        } else {
            current->Input += line.toLatin1() + '\n';
        }
    }
    return cases;
}

// The part of a transcript a case compares: after the echoed line "RUN" when
// the input has one; trailing spaces of lines and trailing blank lines dropped.
inline QString ComparedOutput(const QString &Transcript, const QByteArray &Input) {
    QString text = Transcript;
    const bool hasRun = Input.startsWith("RUN\n") || Input.contains("\nRUN\n");
    if (hasRun) {
        const qsizetype at =
            text.startsWith(QLatin1String("RUN\n")) ? 0 : text.indexOf(QLatin1String("\nRUN\n"));
        text = at < 0 ? QString() : text.mid(at + (at == 0 ? 4 : 5));
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines) {
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

// Runs typed input on the built-in BASIC from its Ready prompt, with the
// storage device on a fresh card in Dir when asked.
inline RunResult RunBasic(const QByteArray &Input, bool CFFA1, const QString &Dir) {
    QStringList args{QStringLiteral("--basic"), QStringLiteral("--max-cycles"),
                     QStringLiteral("3000000000")};
    if (CFFA1) {
        const QString card = Dir + QStringLiteral("/test.kmc");
        QFile::remove(card);
        args << QStringLiteral("--cffa1") << QStringLiteral("--card") << card;
    }
    return RunProcess(QStringLiteral(VANTREL_RUN), args, Input, Dir);
}
