#include "CompileForm.h"

#include "ErrorBox.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QResizeEvent>

const QString TCompileForm::SuccessMessage = QStringLiteral("Compilation was successful.");

TCompileForm::TCompileForm(QWidget *parent)
    : QWidget(parent, Qt::Window), Messages(new QListWidget(this)) {
    setObjectName(QStringLiteral("CompileForm"));
    setWindowTitle(QStringLiteral("Compiler Output"));
    resize(600, 240);

    Messages->setObjectName(QStringLiteral("Messages"));
    Messages->setWordWrap(false);
    Messages->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Messages->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    Messages->setGeometry(rect());
    // Double-click (or Enter) on a message goes to the line it names.
    connect(Messages, &QListWidget::itemActivated, this, &TCompileForm::MessageActivated);

    const struct {
        QProcess *Process;
        const char *Name;
    } processes[] = {{&CompileProcess, "CompileProcess"},
                     {&AssembleProcess, "AssembleProcess"},
                     {&LinkProcess, "LinkProcess"}};
    for (const auto &p : processes) {
        QProcess *process = p.Process;
        process->setObjectName(QString::fromLatin1(p.Name));
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        connect(process, &QProcess::readyReadStandardOutput, this,
                [this, process] { FOutput += process->readAllStandardOutput(); });
    }
}

QProcess &TCompileForm::ProcessFor(TTool Tool) {
    switch (Tool) {
    case tlCompiler: return CompileProcess;
    case tlAssembler: return AssembleProcess;
    case tlLinker: break;
    }
    return LinkProcess;
}

void TCompileForm::SetWorkDir(const QString &Folder) {
    if (Folder == WorkDir) return;
    CompileProcess.setWorkingDirectory(Folder);
    AssembleProcess.setWorkingDirectory(Folder);
    LinkProcess.setWorkingDirectory(Folder);
    WorkDir = Folder;
}

// The messages come to the front when there is something to read: a build
// that failed, or errors and warnings of a build that went through. A clean
// build puts away the messages of an earlier one.
bool TCompileForm::Build(const QString &Name) {
    if (FBuilding) return false;
    const bool built = RunBuild(Name);
    const int lines = Messages->count() - (FSizeLine.isEmpty() ? 0 : 1);
    const bool clean = built && lines == 1 && Messages->item(0)->text() == SuccessMessage;
    if (clean) {
        hide();
    } else if (Messages->count() > 0) {
        show();
        raise();
        activateWindow();
    }
    return built;
}

void TCompileForm::MessageActivated(const QListWidgetItem *Item) {
    const TMessagePlace place = MessagePlace(Item->text());
    if (place.File.isEmpty()) return;
    const QDir work(WorkDir.isEmpty() ? QDir::currentPath() : WorkDir);
    const QString path = QDir::cleanPath(work.absoluteFilePath(place.File));
    if (QFileInfo(path).isFile()) emit GoToSource(path, place.Line);
}

bool TCompileForm::RunBuild(const QString &Name) {
    if (FBuilding) return false;
    FBuilding = true;
    struct TBuildingFlag {
        bool &Flag;
        ~TBuildingFlag() { Flag = false; }
    } building{FBuilding};

    const bool debugInfo = GetDebugInfo();
    const QList<TToolInvocation> runs = PlanBuild(
        Name, Mode, GenerateMap, GenerateList, GetCC65Directory(), QDir::currentPath(), debugInfo);
    Success = false;
    FSizeLine.clear();
    Messages->clear();
    const TSourceKind kind = SourceKindOf(Name);
    if (kind == skNone) return false;
    SourceKind = kind;

    const QDir work(WorkDir.isEmpty() ? QDir::currentPath() : WorkDir);
    if (!work.mkpath(QLatin1String(BuildFolder))) {
        Messages->addItem(QStringLiteral("Cannot create the folder \"%1\".")
                              .arg(work.filePath(QLatin1String(BuildFolder))));
        return false;
    }
    // Debug information of an earlier build would not fit the new program.
    if (!debugInfo)
        for (const char *extension : {".dbg", ".lbl"})
            QFile::remove(work.filePath(Name.chopped(2) + QLatin1String(extension)));

    for (TToolInvocation run : runs) {
        const int before = Messages->count();
        if (!RunInvocation(run)) return false;
        const int exitCode = ProcessFor(run.Tool).exitCode();
        // A program larger than one card block: linked again for several.
        if (run.Tool == tlLinker && Mode != cmScenario && exitCode != 0 &&
            OverflowsCardBlock(MessagesFrom(before))) {
            while (Messages->count() > before)
                delete Messages->takeItem(before);
            run = BigProgramLink(run);
            if (!RunInvocation(run)) return false;
        }
        if (ToolStopsBuild(run.Tool, ProcessFor(run.Tool).exitCode())) return false;
    }
    if (Messages->count() == 0) Messages->addItem(SuccessMessage);
    Success = true;
    if (Mode != cmScenario) {
        QFile bin(work.filePath(Name.chopped(2) + QStringLiteral(".bin")));
        if (bin.open(QIODevice::ReadOnly)) {
            const QByteArray image = bin.readAll();
            if (!image.isEmpty()) {
                FSizeLine = ProgramSizeLine(ProgramRoom(image));
                Messages->addItem(FSizeLine);
            }
        }
    }
    return true;
}

bool TCompileForm::RunInvocation(const TToolInvocation &Run) {
    QProcess &process = ProcessFor(Run.Tool);
    process.setProgram(Run.Program);
    process.setArguments(Run.Arguments);
    if (!RunTool(process)) return false;
    if (process.exitStatus() == QProcess::CrashExit) {
        Messages->addItem(QStringLiteral("%1 ended abnormally.").arg(Run.Program));
        return false;
    }
    return true;
}

QStringList TCompileForm::MessagesFrom(int Row) const {
    QStringList lines;
    for (int i = Row; i < Messages->count(); ++i)
        lines.append(Messages->item(i)->text());
    return lines;
}

bool TCompileForm::RunTool(QProcess &Process) {
    FOutput.clear();
    bool failedToStart = false;
    const auto failed = connect(&Process, &QProcess::errorOccurred, this,
                                [&failedToStart](QProcess::ProcessError Error) {
                                    if (Error == QProcess::FailedToStart) failedToStart = true;
                                });
    Process.start(QIODevice::ReadOnly);
    // Events keep flowing while the tool runs; its output is collected as it comes.
    while (Process.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    disconnect(failed);

    if (failedToStart) {
        ShowErrorBox(QStringLiteral("The program \"%1\" could not be started: %2.\n"
                                    "Set the cc65 folder in Preferences; it is kept in the "
                                    "settings file \"%3\".")
                         .arg(Process.program(), Process.errorString(), SettingsFilePath()));
        return false;
    }
    FOutput += Process.readAllStandardOutput();
    ReadToolOutput(FOutput);
    FOutput.clear();
    return true;
}

void TCompileForm::ReadToolOutput(const QByteArray &Output) {
    Messages->addItems(SplitToolOutput(Output));
}

void TCompileForm::resizeEvent(QResizeEvent *Event) {
    QWidget::resizeEvent(Event);
    Messages->setGeometry(0, 0, Event->size().width(), Event->size().height());
}
