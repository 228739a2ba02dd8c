// Speed of the game core as the machine runs it (the binding's RunFor, the
// core's batched run when one core runs alone), with the debugger's hooks:
// nothing set, ten breakpoints and two watchpoints, and the history on.
//
//   bench_debugger [--guest dormann|workload|sieve] [--mode plain|debug|history|all]
//                  [--cycles N] [--realtime MS]
//
// --realtime runs the guest paced at 1 MHz by the machine clock for MS
// milliseconds of wall time, with the history on, and prints the emulated
// clock rate and the CPU time the process used.
//
// dormann is Klaus Dormann's functional test from the conformance folder
// (skipped with a message when it is absent); workload and sieve are the
// guests of bench_core6502. Under callgrind, bench_run is the function to
// collect: it is the driving loop and everything it calls.
#include "Debugger.h"
#include "MachineClock.h"
#include "ProcessUse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Guest {
    QByteArray Image;
    uint16_t Load = 0;
    uint16_t Start = 0;
};

bool LoadGuest(const std::string &Name, Guest &G) {
    QString path;
    if (Name == "dormann") {
        const QString rel = QStringLiteral("/conformance/dormann/6502_functional_test.bin");
        path = QStringLiteral(VANTREL_SOURCE_DIR "/../shared") + rel;
        if (!QFile::exists(path)) path = QStringLiteral("/work/shared") + rel;
        G.Load = 0x0000;
        G.Start = 0x0400;
    } else if (Name == "workload" || Name == "sieve") {
        path = QString::fromUtf8(Name == "workload" ? BENCH_WORKLOAD : BENCH_SIEVE);
        G.Load = G.Start = 0x0800;
    } else {
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    G.Image = f.readAll();
    return !G.Image.isEmpty() && G.Load + G.Image.size() <= 0x10000;
}

} // namespace

// The measured loop: the machine's way of running one core.
extern "C" __attribute__((noinline)) uint64_t bench_run(TM6502 *Binding, uint64_t Cycles) {
    return Binding->RunFor(csGame, Cycles);
}

namespace {

void RunMode(const std::string &GuestName, const Guest &G, const std::string &Mode,
             uint64_t Cycles) {
    FreeM6502();
    TM6502 &binding = *GetM6502();
    T6502 game(binding, csGame);
    TMachineClock clock(game);
    clock.SetPaced(false);
    TDebugger debugger(clock);
    std::memcpy(binding.Memory() + G.Load, G.Image.constData(), size_t(G.Image.size()));
    game.Registers()->PC = G.Start;
    game.Registers()->S = 0xFF;
    if (Mode == "debug") {
        // Addresses the guests neither run nor touch: the cost is the look at
        // every instruction, the same wherever they are.
        for (int i = 0; i < 10; ++i)
            debugger.AddBreakpoint(csGame, uint16_t(0xE000 + i));
        debugger.AddWatchpoint(csGame, 0xE100, 0xE100, wkWrite);
        debugger.AddWatchpoint(csGame, 0xE200, 0xE20F, wkReadWrite);
    } else if (Mode == "history") {
        debugger.SetHistoryOn(true);
    }
    game.SetRunning(true);
    QElapsedTimer wall;
    wall.start();
    const uint64_t instructions = bench_run(&binding, Cycles);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const uint64_t cycles = binding.CycleCount(csGame);
    std::printf(
        "%-8s %-8s cycles=%llu instructions=%llu seconds=%.3f mhz=%.1f ns_per_instruction=%.1f "
        "pc=$%04X\n",
        GuestName.c_str(), Mode.c_str(), (unsigned long long)cycles,
        (unsigned long long)instructions, seconds,
        seconds > 0 ? double(cycles) / seconds / 1e6 : 0.0,
        instructions ? seconds * 1e9 / double(instructions) : 0.0, unsigned(game.RegPC()));
    std::fflush(stdout);
}

// The clock's real time with the history on.
void RunRealtime(const std::string &GuestName, const Guest &G, int Ms) {
    FreeM6502();
    TM6502 &binding = *GetM6502();
    T6502 game(binding, csGame);
    TMachineClock clock(game);
    TDebugger debugger(clock);
    debugger.SetHistoryOn(true);
    std::memcpy(binding.Memory() + G.Load, G.Image.constData(), size_t(G.Image.size()));
    game.Registers()->PC = G.Start;
    clock.SetSpeed(spRealtime);
    QElapsedTimer wall;
    const double cpu = ProcessCpuSeconds();
    wall.start();
    clock.SetRunning(true);
    QTimer::singleShot(Ms, [&] {
        clock.SetRunning(false);
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double used = ProcessCpuSeconds() - cpu;
    const double mhz = double(binding.CycleCount(csGame)) / seconds / 1e6;
    std::printf("%-8s realtime+history wall=%.3f s cycles=%llu emulated=%.4f MHz (%+.2f %% from "
                "1 MHz) cpu=%.1f %% history=%d steps\n",
                GuestName.c_str(), seconds, (unsigned long long)binding.CycleCount(csGame), mhz,
                (mhz - 1.0) * 100.0, used / seconds * 100.0, debugger.History().Size());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::string guest = "dormann", mode = "all";
    uint64_t cycles = 30'000'000;
    int realtimeMs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--guest" && i + 1 < argc)
            guest = argv[++i];
        else if (arg == "--mode" && i + 1 < argc)
            mode = argv[++i];
        else if (arg == "--cycles" && i + 1 < argc)
            cycles = std::strtoull(argv[++i], nullptr, 0);
        else if (arg == "--realtime" && i + 1 < argc)
            realtimeMs = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_debugger [--guest dormann|workload|sieve] "
                                 "[--mode plain|debug|history|all] [--cycles N] "
                                 "[--realtime MS]\n");
            return 2;
        }
    }
    Guest g;
    if (!LoadGuest(guest, g)) {
        std::fprintf(stderr, "bench_debugger: guest %s not available\n", guest.c_str());
        return 2;
    }
    if (realtimeMs > 0) {
        RunRealtime(guest, g, realtimeMs);
    } else if (mode == "all") {
        for (const char *m : {"plain", "debug", "history"})
            RunMode(guest, g, m, cycles);
    } else {
        RunMode(guest, g, mode, cycles);
    }
    FreeM6502();
    return 0;
}
