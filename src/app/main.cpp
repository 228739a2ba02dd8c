// Vantrel: the 6502 Trinket desktop machine.
#include "Application.h"
#include "CommandLine.h"
#include "ErrorBox.h"
#include "M6502.h"
#include "SimForm.h"
#include "Version.h"
#include "Windows.h"
#include "Workspace.h"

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
// workspace (created with its stock files); files named on the command line
// keep naming the same files.
QStringList EnterWorkspace(QStringList Arguments) {
    const QString started = QDir::currentPath();
    const QString workspace = WorkspaceFor(started, WorkspaceConfigFile());
    if (workspace == started) return Arguments;
    if (!QDir().mkpath(workspace) || !QDir::setCurrent(workspace)) {
        ShowErrorBox(
            QStringLiteral("Cannot use the workspace folder \"%1\"; working in \"%2\".")
                .arg(QDir::toNativeSeparators(workspace), QDir::toNativeSeparators(started)));
        return Arguments;
    }
    return AbsoluteFileArguments(Arguments, started);
}

} // namespace

int main(int argc, char *argv[]) {
    if (AnswerOnTerminal(argc, argv)) return 0;
    TVantrelApplication app(argc, argv);
    int status = 0;
    {
        const QStringList arguments = EnterWorkspace(app.arguments().mid(1));
        const QStringList missing = SetUpWorkspace();
        if (!missing.isEmpty())
            ShowErrorBox(QStringLiteral("Cannot create the folders: %1").arg(missing.join(", ")));
        TWindows windows(arguments);
        windows.SimForm->show();
        status = app.exec();
    }
    FreeM6502();
    return status;
}
