// Builds a game program with debug information from C and assembly sources,
// with the installed cc65 tools and the game library of this build, the way
// the code editor's build does: NAME.bin, NAME.dbg, NAME.lbl and NAME.map in
// Folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

struct TDebugBuild {
    bool Ok = false;
    QString Log; // what failed
    QString Folder;
    QString Name;
    QString Path(const char *Extension) const {
        return Folder + u'/' + Name + QLatin1String(Extension);
    }
};

inline bool RunTool(const QString &Tool, const QStringList &Arguments, const QString &Folder,
                    QString &Log) {
    QProcess process;
    process.setWorkingDirectory(Folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/") + Tool, Arguments);
    const bool ok = process.waitForFinished(60000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        Log +=
            Tool + u' ' + Arguments.join(u' ') + u'\n' + QString::fromLocal8Bit(process.readAll());
    return ok;
}

// Sources are names in VANTREL_SOURCE_DIR/tests/debug/programs, copied into
// Folder; the first names the program.
inline TDebugBuild BuildWithDebugInfo(const QString &Folder, const QStringList &Sources) {
    TDebugBuild build;
    build.Folder = Folder;
    build.Name = QFileInfo(Sources.value(0)).completeBaseName();
    const QString programs = QStringLiteral(VANTREL_SOURCE_DIR "/tests/debug/programs/");
    const QString clib = QStringLiteral(VANTREL_BINARY_DIR "/clib/");
    QDir(Folder).mkpath(QStringLiteral("build"));
    QStringList objects;
    bool anyC = false;
    for (const QString &source : Sources) {
        QFile::remove(Folder + u'/' + source);
        if (!QFile::copy(programs + source, Folder + u'/' + source)) {
            build.Log = QStringLiteral("cannot copy ") + source;
            return build;
        }
        const QString base = QStringLiteral("build/") + QFileInfo(source).completeBaseName();
        QString assembly = source;
        if (source.endsWith(QLatin1String(".c"))) {
            anyC = true;
            assembly = base + QStringLiteral(".s");
            if (!RunTool(QStringLiteral("cc65"),
                         {QStringLiteral("-g"), QStringLiteral("-O"), QStringLiteral("-o"),
                          assembly, source},
                         Folder, build.Log))
                return build;
        }
        if (!RunTool(
                QStringLiteral("ca65"),
                {QStringLiteral("-g"), QStringLiteral("-o"), base + QStringLiteral(".o"), assembly},
                Folder, build.Log))
            return build;
        objects << base + QStringLiteral(".o");
    }
    QStringList link{QStringLiteral("-C"),        clib + QStringLiteral("game.cfg"),
                     QStringLiteral("-m"),        build.Name + QStringLiteral(".map"),
                     QStringLiteral("--dbgfile"), build.Name + QStringLiteral(".dbg"),
                     QStringLiteral("-Ln"),       build.Name + QStringLiteral(".lbl"),
                     QStringLiteral("-o"),        build.Name + QStringLiteral(".bin")};
    link << objects;
    if (anyC) link << clib + QStringLiteral("game.lib");
    build.Ok = RunTool(QStringLiteral("ld65"), link, Folder, build.Log);
    return build;
}
