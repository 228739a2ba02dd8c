// vantrel-run's ways in for programs the code editor tests: --test runs one
// as Test does, --game plays a scenario card with one delivered as Test
// delivers it.
#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>

class TGameSession;
class TTerminalHost;

// The program file a run delivers: a built program (.bin, .prg) as it is; a
// source is built as the code editor builds it. Throws when there is none.
QString BuiltProgram(const QString &Program);

// Where a delivered program goes: a scratch copy (in ScratchFolder) of the
// card the editor's Test writes it to, "Cards/NAME.kmc", which stays as it was.
QString ScratchGameCard(const QString &Program, const QString &ScratchFolder);

// --test: the built program (see BuiltProgram) written to its scratch card,
// booted from it and started, as Test does. Throws when it cannot be written.
void StartTest(TGameSession &Session, const QString &Program, const QString &ScratchFolder);

// The exit code of a scenario that asked for another program after the one
// delivered without passing it.
constexpr int ExitScenarioFailed = 4;

// What a scenario play came to.
enum TPlayEnd {
    peEnded,      // the scenario ended, or reported its goal reached
    peFailed,     // it waits again after the program ran, goal not reached
    peCycleLimit, // MaxCycles ran out first
};

// SCENARIO --game PROGRAM (built, see BuiltProgram): the scenario card runs headless; its console goes
// to Out, the game console too, each line marked "game| ". Whenever the
// scenario waits, it gets the next key from In; once In has ended, the
// program is delivered (once) as Test delivers it. The play ends when the
// scenario ends or reports its goal reached, or when it waits again with
// the program delivered and In ended.
TPlayEnd PlayScenario(TGameSession &Session, TTerminalHost &Terminal, const QString &Card,
                      const QString &Program, const QString &ScratchFolder, uint64_t MaxCycles,
                      std::FILE *In, std::FILE *Out);
