// Runs the planned tools of one build (see BuildPipeline.h) as child
// processes, one after the other, driven by their signals: no window and no
// event loop of its own. The result (the lines the tools printed, the program
// and its size) comes with Finished; RunToEnd waits for it without events,
// for callers without windows.
#pragma once

#include "BuildPipeline.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

// What to build and with what.
struct TBuildRequest {
    QString Name;    // the source's file name, ".c" or ".s", in WorkDir
    QString WorkDir; // the tools run here; the program is written here
    TCodeMode Mode = cmGame;
    bool GenerateMap = false;
    bool GenerateList = false;
    bool DebugInfo = true;
    QString CC65Directory; // joined to the tool names as it is
    QString CurrentDir;    // holds the clib folder
};

struct TBuildResult {
    TBuildRequest Request;
    bool Success = false;
    bool Cancelled = false;
    // What the window shows: the tools' lines in the order they ran and the
    // build's own ("Compilation was successful.", the program size, why the
    // build stopped). Places[i] is the source place Lines[i] names.
    QStringList Lines;
    QList<TMessagePlace> Places;
    // A tool that could not be started: the message for the user (also the
    // last of Lines).
    QString StartError;
    // The program written, absolute, when Success.
    QString ProgramPath;
    // "Program size: 11,812 of 24,576 bytes." for a game program, else empty.
    QString SizeLine;

    // A build that went through with nothing to read but its success.
    bool Clean() const;
};

// The one line of a build whose tools printed nothing.
extern const QString BuildSuccessMessage;

// The build of the source at SourcePath as the code editor makes it: in the
// source's folder, against the clib folder of the current directory, with the
// cc65 folder and the debug information choice of its settings file.
TBuildRequest BuildRequestFor(const QString &SourcePath, TCodeMode Mode, bool GenerateMap = false,
                              bool GenerateList = false);

// Builds the game program source at SourcePath (".c" or ".s") exactly as the
// code editor's Compile and Test do (BuildRequestFor; a program too large for
// one card block is linked again for several), waiting for the end without
// windows or events. On success ProgramPath is the ".bin" beside the source;
// otherwise Lines say why (compiler errors, a tool that cannot be started, a
// source of another kind).
TBuildResult BuildGameProgram(const QString &SourcePath);

class TBuildRunner : public QObject {
    Q_OBJECT

public:
    // How long one tool may run before the build gives up on it.
    static constexpr int DefaultToolTimeLimitMs = 120'000;

    explicit TBuildRunner(QObject *parent = nullptr);
    ~TBuildRunner() override;

    // Starts the build and returns true; Finished follows, possibly before
    // Start returns (a source of another kind, a build folder that cannot be
    // made, a tool that cannot be started). A request while a build runs is
    // refused: false, and the running build goes on.
    bool Start(const TBuildRequest &Request);
    // Stops the running build: its tool is killed and Finished comes at once,
    // with Cancelled set. Nothing happens when no build runs.
    void Cancel();
    bool IsRunning() const { return FRunning; }
    // The last build's result; while one runs, what it has so far.
    const TBuildResult &Result() const { return FResult; }

    void SetToolTimeLimit(int Ms) { FTimeLimitMs = Ms; }
    int ToolTimeLimit() const { return FTimeLimitMs; }

    // Runs the started build to its end, waiting on the tools without
    // processing events. Returns the result.
    const TBuildResult &WaitForFinished();
    // Starts Request and waits for its end.
    static TBuildResult RunToEnd(const TBuildRequest &Request,
                                 int ToolTimeLimitMs = DefaultToolTimeLimitMs);

signals:
    void Finished(const TBuildResult &Result);

private:
    void StartStep();
    void StepFinished(int ExitCode, QProcess::ExitStatus Status);
    void StepFailedToStart();
    void StepTimedOut();
    void AddLine(const QString &Line);
    void AddLines(const QStringList &Lines);
    void DropLinesFrom(int Row);
    void StopProcess();
    void Finish(bool Success);

    TBuildResult FResult;
    QList<TToolInvocation> FPlan;
    int FStep = 0;
    int FStepFirstLine = 0; // where the running tool's lines begin
    bool FRelinked = false;
    bool FRunning = false;
    QProcess *FProcess = nullptr; // the running tool
    QByteArray FOutput;
    QTimer FTimer;
    QDeadlineTimer FDeadline;
    int FTimeLimitMs = DefaultToolTimeLimitMs;
};
