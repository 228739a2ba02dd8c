// Vantrel: the 6502 Trinket desktop machine.
#include "Application.h"
#include "CommandLine.h"
#include "ErrorBox.h"
#include "M6502.h"
#include "SimForm.h"
#include "Version.h"
#include "Windows.h"
#include "Workspace.h"
#include "WorkspacePreference.h"

#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

namespace {

// --help and --version answer on the terminal, before any window (and
// without a display). Returns true when one of them was given.
bool AnswerOnTerminal(int &argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The 6502 Trinket: a desktop machine for learning the 6502.\n"
                       "Started in a workspace folder it works there; started elsewhere it "
                       "works in the\nworkspace chosen in the preferences (by default "
                       "\"Vantrel\" in the documents folder)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    AddProgramOptions(parser);
    parser.parse(app.arguments()); // other errors are the main window's to report
    if (parser.isSet(QStringLiteral("help-all"))) parser.process(app); // prints and exits
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return true;
    }
    if (parser.isSet(version)) {
        std::printf("vantrel %s\n", VANTREL_VERSION);
        return true;
    }
    return false;
}

// Works in the current folder when it is a workspace, else in the user's
// workspace (created with its stock files), which the first time may be
// declined for the current folder; files named on the command line keep
// naming the same files. Notice: what to say at start.
QStringList EnterWorkspace(QStringList Arguments, QString &Notice) {
    const TWorkspaceStart start =
        ChooseWorkspace(QDir::currentPath(), WorkspaceConfigFile(),
                        [](const QString &Started, const QString &Workspace) {
                            return TWorkspaceNote(Started, Workspace).Ask();
                        });
    if (!start.Moved()) return Arguments;
    if (!QDir().mkpath(start.Folder) || !QDir::setCurrent(start.Folder)) {
        ShowErrorBox(QStringLiteral("Cannot use the workspace folder \"%1\"; working in \"%2\".")
                         .arg(QDir::toNativeSeparators(start.Folder),
                              QDir::toNativeSeparators(start.Started)));
        return Arguments;
    }
    Notice = start.Message();
    return AbsoluteFileArguments(Arguments, start.Started);
}

} // namespace

int main(int argc, char *argv[]) {
    if (AnswerOnTerminal(argc, argv)) return 0;
    TVantrelApplication app(argc, argv);
    int status = 0;
    {
        QString notice;
        const QStringList arguments = EnterWorkspace(app.arguments().mid(1), notice);
        const QStringList missing = SetUpWorkspace();
        if (!missing.isEmpty())
            ShowErrorBox(QStringLiteral("Cannot create the folders: %1").arg(missing.join(", ")));
        TWindows windows(arguments);
        windows.SimForm->show();
        if (!notice.isEmpty()) windows.SimForm->Notice(notice);
        status = app.exec();
    }
    FreeM6502();
    return status;
}
