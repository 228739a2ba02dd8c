/*
 * Turns a program file into something deliverable, sets up a scratch card for it, and plays a
 * scenario card headless against it. BuiltProgram either passes a built file through or builds a
 * .c/.s source. ScratchGameCard copies the program's own card into a scratch folder, and StartTest
 * writes and boots the program from that copy. PlayScenario makes a terminal console the scenario
 * runner's host and runs clock frames while either CPU runs or the scenario's timer ticks.
 * Whenever the scenario waits, it feeds one key from In, and once In is exhausted it delivers the
 * program through StartTest. A scope guard detaches the host again on every exit, whether by
 * return or throw.
 */
#include "ScenarioPlay.h"

#include "BuildRunner.h"
#include "GameSession.h"
#include "ScenarioHost.h"
#include "TerminalHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

// Build and card errors are thrown as std::runtime_error so that main's std::exception handler
// prints them and exits with code 1.
std::runtime_error Error(const QString &Message) {
    return std::runtime_error(Message.toStdString());
}

// A source becomes a program here, as the code editor builds it, against
// the clib folder of the current directory (the workspace). What the tools
// said goes to stderr when there is more to read than the success.
QString BuildSource(const QString &Source) {
    // The existence of clib/game.cfg is what counts as a workspace, and the build is not attempted
    // without it.
    if (!QFileInfo::exists(QStringLiteral("clib/game.cfg")))
        throw Error(QStringLiteral("cannot build \"%1\": no clib folder here; run in a workspace "
                                   "(the folder that holds clib/)")
                        .arg(Source));
    const TBuildResult result = BuildGameProgram(Source);
    if (!result.Success)
        throw Error(
            QStringLiteral("cannot build \"%1\":\n%2").arg(Source, result.Lines.join(u'\n')));
    // A successful build that is not Clean() still has its tool lines echoed to stderr, which
    // keeps them out of the scenario output on Out; a clean build prints nothing.
    if (!result.Clean())
        for (const QString &line : result.Lines)
            std::fprintf(stderr, "%s\n", qPrintable(line));
    return result.ProgramPath;
}

bool IsSource(const QString &FileName) {
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    // Only the .s and .c suffixes count as sources, in any letter case (e.g. "main.C"), and every
    // other file is delivered unbuilt.
    return suffix == QLatin1String("s") || suffix == QLatin1String("c");
}

// The scenario's console on the terminal: whole lines, after any game
// console line left open.
class TTerminalScenarioConsole : public IScenarioHost {
public:
    TTerminalScenarioConsole(TTerminalHost &Terminal, std::FILE *Out)
        : FTerminal(Terminal), FOut(Out) {}

    // The open game console line is ended first, so a scenario line never continues a "game| "
    // line.
    void ConsoleWriteLn(const QString &Line) override {
        FTerminal.EndLine();
        std::fprintf(FOut, "%s\n", Line.toLatin1().constData());
    }
    // Clearing, showing the runner and captions have no terminal form here, so they do nothing.
    void ConsoleClear() override {}
    void ShowRunner() override {}
    void SetCaption(const QString &) override {}

private:
    TTerminalHost &FTerminal;
    std::FILE *FOut;
};

} // namespace

QString BuiltProgram(const QString &Program) {
    // Existence is checked before the suffix, so a missing source never reaches BuildSource.
    if (!QFileInfo(Program).isFile()) throw Error(QStringLiteral("no program \"%1\"").arg(Program));
    return IsSource(Program) ? BuildSource(Program) : Program;
}

QString ScratchGameCard(const QString &Program, const QString &ScratchFolder) {
    const QString card = TGameSession::OwnCardOf(Program);
    // The scratch card keeps the card's file name: card Cards/NAME.kmc with scratch folder /tmp/x
    // gives /tmp/x/NAME.kmc.
    const QString scratch = QDir(ScratchFolder).filePath(QFileInfo(card).fileName());
    // A copy left from earlier is removed first because QFile::copy does not overwrite an existing
    // file; if the program has no card, the path is returned with no file behind it.
    QFile::remove(scratch);
    if (QFileInfo::exists(card)) {
        if (!QFile::copy(card, scratch))
            throw Error(QStringLiteral("cannot copy the card \"%1\"").arg(card));
        // Owner read and write are set so the session can write the program into the copy,
        // whatever permissions the original card carries.
        QFile(scratch).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return scratch;
}

void StartTest(TGameSession &Session, const QString &Program, const QString &ScratchFolder) {
    if (!Session.TestProgram(Program, ScratchGameCard(Program, ScratchFolder)))
        throw Error(QStringLiteral("\"%1\" could not be written to the card").arg(Program));
}

TPlayEnd PlayScenario(TGameSession &Session, TTerminalHost &Terminal, const QString &Card,
                      const QString &Program, const QString &ScratchFolder, uint64_t MaxCycles,
                      std::FILE *In, std::FILE *Out) {
    TScenarioRunner &runner = Session.Runner();
    TTerminalScenarioConsole console(Terminal, Out);
    // The host is attached before RunScenario so that the scenario's first console lines already
    // reach the terminal.
    runner.SetHost(&console);
    Terminal.SetReadsInput(false); // the input is the scenario console's
    Terminal.SetLinePrefix(QStringLiteral("game| "));
    bool passed = false;
    // The connection lives on this local object, so it is cut when PlayScenario returns, before
    // the lambda's reference to passed could outlive it.
    QObject context;
    QObject::connect(&runner, &TScenarioRunner::GoalReached, &context,
                     [&passed] { passed = true; });
    // This scope guard resets the runner's host on every return or throw, so the runner never
    // keeps a pointer to the stack console.
    struct TDetach {
        TScenarioRunner &Runner;
        ~TDetach() { Runner.SetHost(nullptr); }
    } detach{runner};

    TMachineClock &clock = Session.Clock();
    clock.SetPaced(false);
    Session.RunScenario(Card);
    // The scenario's presence is checked once, right after starting it, so a card without one is
    // an error rather than an immediate peEnded.
    if (!runner.Active()) throw Error(QStringLiteral("the card \"%1\" has no scenario").arg(Card));
    T6502 &game = Session.MOS6502();
    T6502 &scenario = runner.MOS6502();
    TM6502 &binding = *game.Binding();
    // The budget counts both cores: 300 game cycles plus 200 scenario cycles make 500 against
    // MaxCycles, measured from start.
    const auto cycles = [&] { return binding.CycleCount(csGame) + binding.CycleCount(csScenario); };
    const uint64_t start = cycles();
    bool delivered = false;
    bool inputEnded = false;
    for (;;) {
        // An ended scenario is checked first in every round, so it wins over the cycle limit and
        // over the pass and fail verdicts.
        if (!runner.Active()) return peEnded;
        // A timer-driven scenario at positive speed that is not sleeping still needs frames even
        // when neither CPU runs.
        const bool ticking =
            clock.ScenarioDrive() == sdTimer && runner.Speed() > 0 && !runner.Sleeping();
        if (scenario.Running() || game.Running() || ticking) {
            if (cycles() - start >= MaxCycles) return peCycleLimit;
            clock.Frame();
            continue;
        }
        // The scenario waits: for a key, or for a program.
        if (!inputEnded) {
            std::fflush(Out);
            // Out is flushed so prompts are visible before blocking, and one byte is read per
            // wait.
            const int c = std::fgetc(In);
            if (c != EOF) {
                char key = char(c);
                // The loop continues so the key is processed before anything else is read.
                runner.KonsoleCharacter(key);
                continue;
            }
            inputEnded = true;
        }
        // This is reached only when nothing runs and In has ended: a goal reached means peEnded, a
        // waiting scenario after delivery means peFailed, and otherwise the program is delivered
        // once.
        if (passed) return peEnded;
        if (delivered) return peFailed;
        delivered = true;
        // A failed write throws out of PlayScenario, and TDetach still detaches the host.
        StartTest(Session, Program, ScratchFolder);
    }
}
