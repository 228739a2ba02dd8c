#include "BuildRunner.h"

#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString BuildSuccessMessage = QStringLiteral("Compilation was successful.");

bool TBuildResult::Clean() const {
    const int lines = int(Lines.size()) - (SizeLine.isEmpty() ? 0 : 1);
    return Success && lines == 1 && Lines.first() == BuildSuccessMessage;
}

TBuildRequest BuildRequestFor(const QString &SourcePath, TCodeMode Mode, bool GenerateMap,
                              bool GenerateList) {
    const QFileInfo source(SourcePath);
    TBuildRequest request;
    request.Name = source.fileName();
    request.WorkDir = source.absolutePath();
    request.Mode = Mode;
    request.GenerateMap = GenerateMap;
    request.GenerateList = GenerateList;
    request.DebugInfo = GetDebugInfo();
    request.CC65Directory = GetCC65Directory();
    request.CurrentDir = QDir::currentPath();
    return request;
}

TBuildResult BuildGameProgram(const QString &SourcePath) {
    const TBuildRequest request = BuildRequestFor(SourcePath, cmGame);
    TBuildResult result = TBuildRunner::RunToEnd(request);
    if (SourceKindOf(request.Name) == skNone)
        result.Lines.append(
            QStringLiteral("\"%1\" is neither a C (.c) nor an assembly (.s) source.")
                .arg(SourcePath));
    return result;
}

TBuildRunner::TBuildRunner(QObject *parent) : QObject(parent) {
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TBuildRunner::StepTimedOut);
}

TBuildRunner::~TBuildRunner() {
    StopProcess();
}

bool TBuildRunner::Start(const TBuildRequest &Request) {
    if (FRunning) return false;
    FRunning = true;
    FResult = TBuildResult{};
    FResult.Request = Request;
    FPlan = PlanBuild(Request.Name, Request.Mode, Request.GenerateMap, Request.GenerateList,
                      Request.CC65Directory, Request.CurrentDir, Request.DebugInfo);
    FStep = 0;
    FRelinked = false;
    // A source of another kind: nothing runs, nothing is said.
    if (FPlan.isEmpty()) {
        Finish(false);
        return true;
    }
    const QDir work(Request.WorkDir.isEmpty() ? QDir::currentPath() : Request.WorkDir);
    if (!work.mkpath(QLatin1String(BuildFolder))) {
        AddLine(QStringLiteral("Cannot create the folder \"%1\".")
                    .arg(work.filePath(QLatin1String(BuildFolder))));
        Finish(false);
        return true;
    }
    // Debug information of an earlier build would not fit the new program.
    if (!Request.DebugInfo)
        for (const char *extension : {".dbg", ".lbl"})
            QFile::remove(work.filePath(Request.Name.chopped(2) + QLatin1String(extension)));
    StartStep();
    return true;
}

void TBuildRunner::StartStep() {
    const TToolInvocation &run = FPlan.at(FStep);
    FOutput.clear();
    FStepFirstLine = int(FResult.Lines.size());
    auto *process = new QProcess(this);
    FProcess = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    if (!FResult.Request.WorkDir.isEmpty()) process->setWorkingDirectory(FResult.Request.WorkDir);
    process->setProgram(run.Program);
    process->setArguments(run.Arguments);
    // The output is drained as it comes, so a talkative tool never blocks.
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this, process] { FOutput += process->readAllStandardOutput(); });
    connect(process, &QProcess::finished, this, &TBuildRunner::StepFinished);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError Error) {
        if (Error == QProcess::FailedToStart) StepFailedToStart();
    });
    FDeadline = QDeadlineTimer(FTimeLimitMs);
    FTimer.start(FTimeLimitMs);
    process->start(QIODevice::ReadOnly);
}

void TBuildRunner::StepFinished(int ExitCode, QProcess::ExitStatus Status) {
    if (!FProcess) return;
    FOutput += FProcess->readAllStandardOutput();
    const TToolInvocation run = FPlan.at(FStep);
    StopProcess();
    AddLines(SplitToolOutput(FOutput));
    FOutput.clear();
    if (Status == QProcess::CrashExit) {
        AddLine(QStringLiteral("%1 ended abnormally.").arg(run.Program));
        Finish(false);
        return;
    }
    // A program larger than one card block: linked again for several.
    if (run.Tool == tlLinker && !FRelinked && FResult.Request.Mode != cmScenario && ExitCode != 0 &&
        OverflowsCardBlock(FResult.Lines.mid(FStepFirstLine))) {
        DropLinesFrom(FStepFirstLine);
        FRelinked = true;
        FPlan[FStep] = BigProgramLink(run);
        StartStep();
        return;
    }
    if (ToolStopsBuild(run.Tool, ExitCode)) {
        Finish(false);
        return;
    }
    if (++FStep < FPlan.size()) {
        StartStep();
        return;
    }
    if (FResult.Lines.isEmpty()) AddLine(BuildSuccessMessage);
    const QDir work(FResult.Request.WorkDir.isEmpty() ? QDir::currentPath()
                                                      : FResult.Request.WorkDir);
    FResult.ProgramPath = QDir::cleanPath(
        work.absoluteFilePath(FResult.Request.Name.chopped(2) + QStringLiteral(".bin")));
    if (FResult.Request.Mode != cmScenario) {
        QFile bin(FResult.ProgramPath);
        if (bin.open(QIODevice::ReadOnly)) {
            const QByteArray image = bin.readAll();
            if (!image.isEmpty()) {
                FResult.SizeLine = ProgramSizeLine(ProgramRoom(image));
                AddLine(FResult.SizeLine);
            }
        }
    }
    Finish(true);
}

void TBuildRunner::StepFailedToStart() {
    if (!FProcess) return;
    const QString program = FProcess->program();
    const QString why = FProcess->errorString();
    StopProcess();
    FResult.StartError = QStringLiteral("The program \"%1\" could not be started: %2.\n"
                                        "Set the cc65 folder in Preferences; it is kept in the "
                                        "settings file \"%3\".")
                             .arg(program, why, SettingsFilePath());
    AddLines(FResult.StartError.split(u'\n'));
    Finish(false);
}

void TBuildRunner::StepTimedOut() {
    if (!FProcess) return;
    const QString program = FProcess->program();
    StopProcess();
    AddLines(SplitToolOutput(FOutput));
    FOutput.clear();
    AddLine(QStringLiteral("%1 did not finish within %2 seconds and was stopped.")
                .arg(program)
                .arg(FTimeLimitMs / 1000.0));
    Finish(false);
}

void TBuildRunner::Cancel() {
    if (!FRunning) return;
    StopProcess();
    FResult.Cancelled = true;
    AddLine(QStringLiteral("The build was cancelled."));
    Finish(false);
}

// The process is let go of first, so none of its signals reach the build.
void TBuildRunner::StopProcess() {
    FTimer.stop();
    QProcess *process = FProcess;
    FProcess = nullptr;
    if (!process) return;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
    }
    process->deleteLater();
}

void TBuildRunner::AddLine(const QString &Line) {
    FResult.Lines.append(Line);
    FResult.Places.append(MessagePlace(Line));
}

void TBuildRunner::AddLines(const QStringList &Lines) {
    for (const QString &line : Lines)
        AddLine(line);
}

void TBuildRunner::DropLinesFrom(int Row) {
    FResult.Lines.resize(Row);
    FResult.Places.resize(Row);
}

void TBuildRunner::Finish(bool Success) {
    FResult.Success = Success;
    if (!Success) FResult.ProgramPath.clear();
    FRunning = false;
    emit Finished(FResult);
}

const TBuildResult &TBuildRunner::WaitForFinished() {
    while (FRunning) {
        if (!FProcess) { // cannot be: a running build has a tool running
            Cancel();
            break;
        }
        QProcess *process = FProcess;
        // Signals come from inside the wait: output, the tool's end and the
        // start of the next.
        if (process->waitForFinished(int(qMax<qint64>(0, FDeadline.remainingTime()))) ||
            process != FProcess)
            continue;
        if (process->state() == QProcess::NotRunning) // ended without a signal
            StepFinished(process->exitCode(), process->exitStatus());
        else if (FDeadline.hasExpired())
            StepTimedOut();
    }
    return FResult;
}

TBuildResult TBuildRunner::RunToEnd(const TBuildRequest &Request, int ToolTimeLimitMs) {
    TBuildRunner runner;
    runner.SetToolTimeLimit(ToolTimeLimitMs);
    runner.Start(Request);
    return runner.WaitForFinished();
}
