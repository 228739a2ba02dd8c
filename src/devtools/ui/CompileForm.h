// The compiler output window: cc65, ca65 and ld65 run one after the other as
// child processes (see BuildPipeline.h); their output fills the window, and
// a message that names a source line leads there.
#pragma once

#include "BuildPipeline.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

class TCompileForm : public QWidget {
    Q_OBJECT

public:
    explicit TCompileForm(QWidget *parent = nullptr);

    QListWidget *Messages;
    QProcess CompileProcess;  // cc65
    QProcess AssembleProcess; // ca65
    QProcess LinkProcess;     // ld65

    TCodeMode Mode = cmGame;
    bool GenerateMap = false;
    bool GenerateList = false;
    TSourceKind SourceKind = skNone;
    QString WorkDir;
    bool Success = false;

    // Makes Folder the working folder of the three tools.
    void SetWorkDir(const QString &Folder);
    // Builds Name (a file in the working folder) into a ".bin" file (and a
    // ".dbg" file unless the debug information preference is off); the
    // intermediate files go to the BuildFolder there, made when missing.
    // Returns Success. Refused (false, nothing changes) while a build is
    // running. The window comes up only with errors or warnings to show; a
    // clean build closes it.
    bool Build(const QString &Name);
    bool IsBuilding() const { return FBuilding; }

    // Starts Process, keeps events flowing and its output drained until it
    // ends, then adds its output to Messages. False when it could not start;
    // the user is told which program and which settings file to fix.
    bool RunTool(QProcess &Process);
    void ReadToolOutput(const QByteArray &Output);

    // The one line of a build without messages.
    static const QString SuccessMessage;
    // The last line of a game program's build: its size and its room
    // ("Program size: 11,812 of 24,576 bytes."); empty for other builds.
    const QString &SizeLine() const { return FSizeLine; }

signals:
    // A message naming a file of the working folder and a line was
    // double-clicked; Path is absolute, lines count from 1.
    void GoToSource(const QString &Path, int Line);

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void MessageActivated(const QListWidgetItem *Item);
    bool RunBuild(const QString &Name);
    QProcess &ProcessFor(TTool Tool);
    // Runs one tool; false when it could not start or crashed (said in Messages).
    bool RunInvocation(const TToolInvocation &Run);
    QStringList MessagesFrom(int Row) const;

    bool FBuilding = false;
    QString FSizeLine;
    QByteArray FOutput; // collected from the running tool
};
