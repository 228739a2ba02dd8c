// vantrel-run: the game machine without windows.
#include "DebugSession.h"
#include "FileKind.h"
#include "GameSession.h"
#include "ParseNumber.h"
#include "Resources.h"
#include "ScenarioPlay.h"
#include "SignalFlush.h"
#include "TerminalHost.h"
#include "Version.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Carries a user-facing message; main prints it after "vantrel-run: " and exits with ExitError.
struct RunError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Exit codes.
constexpr int ExitEnded = 0;      // the program ended, or input ran out while it waited
constexpr int ExitError = 1;      // bad options, or a file that cannot be run
constexpr int ExitCycleLimit = 2; // --max-cycles stopped the program
constexpr int ExitBreak = 3;      // a breakpoint or watchpoint stopped it

// The option's text must parse within 0 to max, or a RunError names the option, its text and the
// range, e.g. "--load: "x" is not a number from 0 to 65535".
uint64_t Number(const QCommandLineParser &p, const QString &option, uint64_t max) {
    const QString text = p.value(option);
    const std::optional<uint64_t> value = ParseUnsigned(text, max);
    if (!value)
        throw RunError(QStringLiteral("--%1: \"%2\" is not a number from 0 to %3")
                           .arg(option, text)
                           .arg(max)
                           .toStdString());
    return *value;
}

// "ADDR" or "FIRST-LAST", then ":r", ":w" or ":rw" (the default).
void AddWatch(TDebugger &Debugger, const QString &Text) {
    // The last colon is taken so only the final part is the kind: "$10-$1F:w" gives range
    // "$10-$1F" and kind "w", and with no colon the kind is "rw".
    const qsizetype colon = Text.lastIndexOf(QLatin1Char(':'));
    const QString range = colon < 0 ? Text : Text.left(colon);
    const QString kind = colon < 0 ? QStringLiteral("rw") : Text.mid(colon + 1).toLower();
    // A single address gives one end, so last falls back to first; three or more ends are rejected
    // below.
    const QStringList ends = range.split(QLatin1Char('-'));
    const std::optional<uint64_t> first = ParseUnsigned(ends.first(), 0xFFFF);
    const std::optional<uint64_t> last = ends.size() == 2 ? ParseUnsigned(ends[1], 0xFFFF) : first;
    // 0 marks an unknown kind, so the check below can reject it.
    const uint8_t kinds = kind == QLatin1String("r")    ? wkRead
                          : kind == QLatin1String("w")  ? wkWrite
                          : kind == QLatin1String("rw") ? wkReadWrite
                                                        : 0;
    // Every malformed part raises the same message, which shows the accepted form.
    if (!first || !last || ends.size() > 2 || !kinds)
        throw RunError(QStringLiteral("--watch: \"%1\" is not ADDR[-ADDR][:r|:w|:rw]")
                           .arg(Text)
                           .toStdString());
    // Watchpoints are always set on the game core.
    Debugger.AddWatchpoint(csGame, uint16_t(*first), uint16_t(*last), kinds);
}

// What stopped the game core (the session's stop line) and its registers.
void PrintStop(TDebugSession &Session, std::FILE *Out) {
    const TDebugger &debugger = Session.Debugger();
    const TCPURegisters &r = debugger.Registers();
    // The session's stop line comes first, then the registers in fixed-width hex, the flag letters
    // and the debugger's cycle count.
    std::fprintf(Out, "%s\n", qPrintable(Session.StopText()));
    std::fprintf(Out, "PC:%04X A:%02X X:%02X Y:%02X S:%02X P:%02X %s cyc:%llu\n", unsigned(r.PC),
                 unsigned(r.A), unsigned(r.X), unsigned(r.Y), unsigned(r.S), unsigned(r.P),
                 qPrintable(FlagLetters(r.P)), (unsigned long long)debugger.Cycles());
}

// The program a run starts with, as far as its debug information can be
// checked against it: its file name (empty: not known) and its image's size
// (negative: not known).
struct TLoadedProgram {
    // The name is empty when unknown, e.g. for a card or a BASIC run.
    QString Name;
    qint64 Size = -1;
};

// Loads the program file by its kind (FileKind.h): a scenario card boots
// its bootable block, a file of no known kind is a raw binary.
TLoadedProgram LoadProgram(TGameSession &Session, const QString &file,
                           const QCommandLineParser &p) {
    TLoadedProgram loaded;
    TFileKind kind = FileKindOf(file);
    // Both card kinds must exist before loading, and a scenario card is then loaded as a plain
    // card, booting its bootable block.
    if (kind == fkCard || kind == fkScenarioCard) {
        if (!QFileInfo::exists(file))
            throw RunError(QStringLiteral("no card \"%1\"").arg(file).toStdString());
        kind = fkCard;
    }
    // Files of no known kind are treated as raw binaries.
    if (kind == fkOther) kind = fkBinary;
    // --load (default "$2000") is read only for raw binaries and .prg programs; every other kind
    // is given MemoryMap::ProgramLoad.
    const uint16_t load = kind == fkBinary || kind == fkProgram
                              ? uint16_t(Number(p, QStringLiteral("load"), 0xFFFF))
                              : MemoryMap::ProgramLoad;
    switch (Session.Load(file, kind, load)) {
    case TGameSession::ldEmptyCard:
        throw RunError(
            QStringLiteral("the card \"%1\" has no bootable block").arg(file).toStdString());
    case TGameSession::ldCard:
        // For a card only the size is known and the name stays empty.
        loaded.Size = Session.Machine().Memcard().Header.DataSize; // the bootable block's
        break;
    // A program file gives both its name and its size on disk.
    case TGameSession::ldProgram: loaded = {file, QFileInfo(file).size()}; break;
    // Any other load result leaves both unknown, e.g. a save state.
    default: break;
    }
    // --start is applied after loading, so it replaces the PC the load set.
    if (p.isSet(QStringLiteral("start")))
        Session.MOS6502().SetRegPC(uint16_t(Number(p, QStringLiteral("start"), 0xFFFF)));
    return loaded;
}

// The debug information of --dbg; one made for another program is refused,
// or with --dbg-force used after a warning.
void LoadDebugInfo(TSourceDebug &Source, const QCommandLineParser &p,
                   const TLoadedProgram &Program) {
    const QString path = p.value(QStringLiteral("dbg"));
    QString error;
    // A --dbg file that cannot be read is always fatal.
    if (!Source.Load(path, &error))
        throw RunError(QStringLiteral("--dbg: %1").arg(error).toStdString());
    // An empty reason means the debug information fits the loaded program.
    const QString why = Source.Info().ProgramMismatch(Program.Name, Program.Size);
    if (why.isEmpty()) return;
    const QString text =
        QStringLiteral("--dbg: \"%1\" is not the program's debug information: %2").arg(path, why);
    // Without --dbg-force a mismatch is fatal; with it a warning goes to stderr and the
    // information is still used.
    if (!p.isSet(QStringLiteral("dbg-force")))
        throw RunError(
            (text + QStringLiteral(" (--dbg-force uses it all the same)")).toStdString());
    std::fprintf(stderr, "vantrel-run: warning: %s\n", qPrintable(text));
}

int Run(QCoreApplication &app) {
    // Parses the options, sets up the session for one run mode, runs it headless and maps how it
    // stopped to an exit code; bad input throws RunError.
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Runs a program on the 6502 game machine without windows.\n"
        "FILE is a memory card (.kmc, .smc: boots its bootable block), a save state (.sav),\n"
        "a program with its load address (.prg) or a raw binary (loaded at --load);\n"
        "endings in any letter case, and a save state or card is known by its first bytes.\n"
        "Instead of a FILE, --basic starts the built-in BASIC at its Ready prompt and\n"
        "--basic-cold starts it from the beginning with its start-up questions.\n"
        "Console output goes to stdout; stdin feeds keys, or whole lines in command mode.\n"
        "The run ends at the halt call (or BRK), when input ends while the program waits\n"
        "for a key, at --max-cycles, with --until-loop at an instruction that jumps to\n"
        "itself, or at a --break or --watch. Numbers are decimal, $hex or 0xhex.\n"
        "Debugging: --break stops before the instruction at ADDR, --watch right after an\n"
        "instruction reads or writes a watched address (its operand; not stack pushes);\n"
        "either prints what stopped it and the registers to stderr. --trace writes one\n"
        "line per instruction (and interrupt) to FILE: address, bytes, instruction, the\n"
        "registers before it, the cycle count before it and its cycles.\n"
        "--dbg reads the debug information the cc65 linker wrote (--dbgfile): the trace\n"
        "shows labels, and --break also takes a LABEL (or C function) or FILE:LINE.\n"
        "A --dbg file that names another output file, or other sizes, than the program\n"
        "run is refused (exit code 1) unless --dbg-force is given.\n"
        "The routines of the built-in BASIC and kernel are named in the trace, and --break\n"
        "takes them, when the run starts with them in memory; with BASIC in memory,\n"
        "--break #LINE stops before the BASIC program's line LINE runs (e.g. #120).\n"
        "--test PROGRAM (instead of a FILE) runs a program as the code editor's Test does:\n"
        "PROGRAM (.bin, .prg, or a .c or .s source, built first as the editor builds it\n"
        "with the clib folder of the current directory) is written to a scratch copy of\n"
        "its card Cards/NAME.kmc (the card itself stays as it was), booted from the card\n"
        "at $2000 and run.\n"
        "SCENARIO.smc --game PROGRAM plays a scenario card (a course lesson, a sample)\n"
        "with PROGRAM delivered as Test delivers it. The scenario's console goes to stdout,\n"
        "the game console too with each line marked \"game| \". Whenever the scenario waits,\n"
        "stdin gives it the next key; once stdin has ended, PROGRAM is delivered (once).\n"
        "The play ends when the scenario ends, or when it waits again after PROGRAM ran.\n"
        "Exit codes: 0 the program ended (halt, BRK, --until-loop, or input ran out while\n"
        "it waited for a key), or with --game the scenario reported its goal reached (a\n"
        "lesson passed) or ended without a verdict; 1 an error (bad options, a file that\n"
        "cannot be run); 2 --max-cycles stopped the program; 3 a breakpoint or watchpoint\n"
        "stopped it; 4 with --game the scenario waits again after PROGRAM ran without\n"
        "reaching its goal (a lesson failed)."));
    p.addHelpOption();
    p.addVersionOption();
    p.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The program to run."),
                            QStringLiteral("[FILE]"));
    p.addOptions({
        {QStringLiteral("load"), QStringLiteral("Load address of a raw binary (default $2000)."),
         QStringLiteral("ADDR"), QStringLiteral("$2000")},
        {QStringLiteral("start"), QStringLiteral("Start here instead of the load address."),
         QStringLiteral("ADDR")},
        {QStringLiteral("card"), QStringLiteral("Memory card of the CFFA1 device."),
         QStringLiteral("FILE")},
        {QStringLiteral("cffa1"), QStringLiteral("Install the CFFA1 storage device.")},
        {QStringLiteral("basic"), QStringLiteral("Run the built-in BASIC from its Ready prompt.")},
        {QStringLiteral("basic-cold"),
         QStringLiteral("Start the built-in BASIC with its start-up questions.")},
        {QStringLiteral("max-cycles"), QStringLiteral("Stop after N cycles."), QStringLiteral("N")},
        {QStringLiteral("until-loop"),
         QStringLiteral("Stop at an instruction that jumps to itself.")},
        {QStringLiteral("stats"),
         QStringLiteral("Print instructions, cycles, wall time and emulated MHz to stderr.")},
        {QStringLiteral("break"),
         QStringLiteral("Stop before the instruction at PLACE: an address (with --dbg also "
                        "a LABEL or FILE:LINE; a built-in routine; #LINE for a BASIC line), and "
                        "print the registers (repeatable)."),
         QStringLiteral("PLACE")},
        {QStringLiteral("dbg"),
         QStringLiteral("Debug information of the program (ld65 --dbgfile): labels and "
                        "source lines."),
         QStringLiteral("FILE")},
        {QStringLiteral("dbg-force"),
         QStringLiteral("Use the --dbg file even when it describes another program (a warning "
                        "instead of an error).")},
        {QStringLiteral("watch"),
         QStringLiteral("Stop right after an instruction reads (r), writes (w) or does either "
                        "(rw, the default) at ADDR or in ADDR-ADDR (repeatable)."),
         QStringLiteral("ADDR[:rw]")},
        {QStringLiteral("trace"), QStringLiteral("Write one trace line per instruction to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("test"),
         QStringLiteral("Run PROGRAM as the code editor's Test does (instead of a FILE)."),
         QStringLiteral("PROGRAM")},
        {QStringLiteral("game"),
         QStringLiteral("Play the scenario card FILE with PROGRAM delivered as Test delivers it."),
         QStringLiteral("PROGRAM")},
    });
    // parse() is used instead of process(), so a bad option becomes a RunError and exit code 1
    // through main, and help and version are handled here.
    if (!p.parse(app.arguments())) throw RunError(p.errorText().toStdString());
    if (p.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(p.helpText()), stdout);
        return ExitEnded;
    }
    if (p.isSet(QStringLiteral("version"))) {
        std::printf("vantrel-run %s\n", VANTREL_VERSION);
        return ExitEnded;
    }
    const QStringList files = p.positionalArguments();
    const bool basic = p.isSet(QStringLiteral("basic"));
    const bool basicCold = p.isSet(QStringLiteral("basic-cold"));
    const bool test = p.isSet(QStringLiteral("test"));
    const bool game = p.isSet(QStringLiteral("game"));
    // The flags are summed as integers, so --basic with --test gives 2 and is refused.
    if (int(basic) + int(basicCold) + int(test) + int(game) > 1)
        throw RunError("give one of --basic, --basic-cold, --test and --game");
    // The BASIC modes and --test take no FILE; a plain run and --game take exactly one, which for
    // --game is the scenario card.
    if (files.size() != ((basic || basicCold || test) ? 0 : 1))
        throw RunError((basic || basicCold || test)
                           ? "--basic, --basic-cold and --test take no FILE"
                           : "give exactly one FILE to run (see --help)");
    // The option is capped at UINT64_MAX - 1 so that UINT64_MAX means no limit when it is absent.
    const uint64_t maxCycles = p.isSet(QStringLiteral("max-cycles"))
                                   ? Number(p, QStringLiteral("max-cycles"), UINT64_MAX - 1)
                                   : UINT64_MAX;
    const bool untilLoop = p.isSet(QStringLiteral("until-loop"));

    // The host is declared before the session, so it is destroyed after the session that holds a
    // pointer to it.
    TTerminalHost host(stdin, stdout, stderr);
    TGameSession session(*GetM6502());
    session.SetView(&host);
    TGameMachine &machine = session.Machine();
    host.SetMachine(&machine);
    // Installed once the machine exists and before anything runs, the guard lasts until Run
    // returns.
    const TFlushCardOnSignals signalFlush(machine.Memcard());
    machine.InitMachine();
    machine.SetBasicImage(Resource(QStringLiteral("BASIC")));
    if (basic) {
        // The SANDBOX save state puts BASIC at its Ready prompt.
        host.SetPrintRestoredText(false); // the run starts at the Ready prompt
        machine.ApplyState(TSaveState::Decode(Resource(QStringLiteral("SANDBOX"))));
    } else if (basicCold) {
        machine.LoadBasic();
    }
    // QTemporaryDir removes the folder and the scratch card when Run returns.
    QTemporaryDir scratch; // the card a tested program is written to
    if ((test || game) && !scratch.isValid())
        throw RunError("cannot make a scratch folder for the card");
    // --game returns from this block, so --load, --card, --break, --watch and --trace are never
    // applied to it.
    if (game) {
        const QString card = files.first();
        if (!QFileInfo::exists(card))
            throw RunError(QStringLiteral("no card \"%1\"").arg(card).toStdString());
        const QString built = BuiltProgram(p.value(QStringLiteral("game")));
        const TPlayEnd end =
            PlayScenario(session, host, card, built, scratch.path(), maxCycles, stdin, stdout);
        host.Flush();
        // peEnded falls through to ExitEnded (0).
        return end == peFailed       ? ExitScenarioFailed
               : end == peCycleLimit ? ExitCycleLimit
                                     : ExitEnded;
    }
    TLoadedProgram program;
    if (test) {
        // A tested program's name is its built path, and its size is left unknown.
        program = {BuiltProgram(p.value(QStringLiteral("test"))), -1};
        StartTest(session, program.Name, scratch.path());
    } else if (!basic && !basicCold) {
        program = LoadProgram(session, files.first(), p);
    }
    // --card and --cffa1 are applied after the program has been loaded.
    if (p.isSet(QStringLiteral("card")))
        machine.SwitchCard(p.value(QStringLiteral("card")), p.value(QStringLiteral("card")));
    if (p.isSet(QStringLiteral("cffa1"))) machine.EnableCFFA1();

    T6502 &cpu = machine.MOS6502();
    TM6502 &binding = *cpu.Binding();
    TMachineClock &clock = machine.Clock();
    TDebugSession &debug = session.Debug();
    TDebugger &debugger = debug.Debugger();
    // Debug information is read after loading so the mismatch check sees the program's name and
    // size.
    if (p.isSet(QStringLiteral("dbg"))) LoadDebugInfo(debug.Source(), p, program);
    // The labels are read after --dbg is loaded and copied into the trace sink, so trace lines
    // show them.
    const TLabelLookup labels = debug.Source().Labels();
    // Each --break goes through the debug session, and the first one that fails ends the run with
    // its error.
    for (const QString &at : p.values(QStringLiteral("break"))) {
        QString error;
        if (!debug.AddBreakpoint(at, {}, 1, &error))
            throw RunError(QStringLiteral("--break: %1").arg(error).toStdString());
    }
    for (const QString &watch : p.values(QStringLiteral("watch")))
        AddWatch(debugger, watch);
    // fclose runs when Run returns or throws, and nothing is closed when no --trace was given.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> trace(nullptr, &std::fclose);
    if (p.isSet(QStringLiteral("trace"))) {
        const QString name = p.value(QStringLiteral("trace"));
        trace.reset(std::fopen(QFile::encodeName(name).constData(), "w"));
        if (!trace)
            throw RunError(QStringLiteral("--trace: cannot write \"%1\"").arg(name).toStdString());
        // Each executed step, instructions and interrupts alike, becomes one Latin-1 line in the
        // trace file.
        debugger.SetTraceSink([file = trace.get(), labels](const TExecutedInstruction &Step) {
            const QByteArray line = TraceLine(Step, labels).toLatin1();
            std::fwrite(line.constData(), 1, size_t(line.size()), file);
            std::fputc('\n', file);
        });
    }
    // The cycle count before the run, so the limit check measures only this run's cycles.
    const uint64_t startCycles = binding.CycleCount(cpu.Core());
    clock.SetRunning(true);
    QElapsedTimer wall;
    wall.start();
    // RunHeadless returns the number of instructions executed and stops at the limit, the loop
    // check, a break or the program's end.
    const uint64_t instructions = clock.RunHeadless(maxCycles, untilLoop);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    // A run counts as cut off only if the clock still runs and the budget is spent: start 1000,
    // limit 500, now 1500 and running gives ExitCycleLimit.
    const bool cutOff =
        clock.Running() && binding.CycleCount(cpu.Core()) - startCycles >= maxCycles;
    host.Flush();
    if (p.isSet(QStringLiteral("stats"))) {
        // Stats use the core's whole cycle count, so 2,000,000 cycles in 0.5 s print mhz=4.0.
        const uint64_t cycles = binding.CycleCount(cpu.Core());
        std::fprintf(stderr, "instructions=%llu cycles=%llu seconds=%.3f mhz=%.1f pc=$%04X\n",
                     (unsigned long long)instructions, (unsigned long long)cycles, seconds,
                     seconds > 0 ? double(cycles) / seconds / 1e6 : 0.0, unsigned(cpu.RegPC()));
    }
    // This happens before the stop report, so the card is written however the run ended.
    machine.Memcard().SetActive(false); // writes the card; reports a failure
    const TStopReason reason = clock.StopReason();
    // A breakpoint or watchpoint outranks the cycle limit in the exit code.
    if (reason == srBreakpoint || reason == srWatchpoint) {
        PrintStop(debug, stderr);
        return ExitBreak;
    }
    return cutOff ? ExitCycleLimit : ExitEnded;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-run"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    // ExitError stays the result if Run throws.
    int status = ExitError;
    try {
        status = Run(app);
    } catch (const std::exception &e) {
        // stdout is flushed so the error follows the console output already written.
        std::fflush(stdout);
        std::fprintf(stderr, "vantrel-run: %s\n", e.what());
    }
    // This runs on both the normal path and the error path, after Run's session, built on
    // *GetM6502(), has been destroyed.
    FreeM6502();
    return status;
}
