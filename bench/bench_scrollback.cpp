// The console's scrollback limit over long runs:
//   headless  an hour of a 1 MHz 6502 printing numbered lines as fast as it
//             can (3.6 billion cycles), run at full speed through the console
//             model of vantrel-run: lines printed, lines kept, peak memory;
//   window    the window's console fed the printer's lines at its 1 MHz rate
//             for SECONDS, events processed every 2 ms frame: the event
//             loop's pauses and the document's size.
//
//   bench_scrollback [SECONDS [headless|window]]      (default 20 s, both)
#include "GameMachine.h"
#include "Konsole.h"
#include "M6502.h"
#include "ProcessUse.h"
#include "TerminalHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Counts in a 16-bit word at $10 and prints it in decimal, hex and a CR:
// INC $10; BNE +2; INC $11; LDA $11; STA $FFD2; LDA $10; STA $FFD2;
// LDA #$0D; STA $FFD0; JMP $0200
const uint8_t Printer[] = {0xE6, 0x10, 0xD0, 0x02, 0xE6, 0x11, 0xA5, 0x11, 0x8D, 0xD2, 0xFF, 0xA5,
                           0x10, 0x8D, 0xD2, 0xFF, 0xA9, 0x0D, 0x8D, 0xD0, 0xFF, 0x4C, 0x00, 0x02};

void Headless() {
    std::FILE *null = std::fopen("/dev/null", "w");
    std::FILE *in = std::fopen("/dev/null", "r");
    if (!null || !in) return;
    {
        TTerminalHost host(in, null, stderr);
        TGameMachine machine(*GetM6502(), host);
        host.SetMachine(&machine);
        machine.InitMachine();
        long lines = 0;
        struct TCount : IKonsoleObserver {
            long &Lines;
            explicit TCount(long &L) : Lines(L) {}
            void KonsoleEdited(const TKonsoleEdit &Edit) override {
                if (Edit.Kind == TKonsoleEdit::ekNewLine) ++Lines;
            }
        } count(lines);
        host.Console().SetObserver(&count); // only count: nothing is printed
        machine.MOS6502().Binding()->WriteString(
            QByteArray(reinterpret_cast<const char *>(Printer), sizeof Printer), 0x0200);
        machine.MOS6502().SetRegPC(0x0200);
        machine.Clock().SetRunning(true);
        QElapsedTimer wall;
        wall.start();
        const uint64_t hour = 3'600'000'000ull;
        machine.Clock().RunHeadless(hour);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        std::printf("headless  cycles=%llu (one hour at 1 MHz) in %.1f s, lines printed=%ld, "
                    "lines kept=%lld, text=%lld chars, peak=%ld MB\n",
                    (unsigned long long)hour, seconds, lines,
                    (long long)host.Console().Lines().size(),
                    (long long)host.Console().Text().size(), PeakMegabytes());
        host.Console().SetObserver(nullptr);
    }
    FreeM6502();
    std::fclose(null);
    std::fclose(in);
}

void Window(int Seconds) {
    TKonsole konsole;
    konsole.resize(800, 600);
    konsole.show();
    QApplication::processEvents();
    QElapsedTimer wall;
    wall.start();
    std::vector<double> pauses;
    long lines = 0;
    // The printer above at 1 MHz: 31 cycles a line.
    constexpr double LinesPerMs = 1000.0 / 31.0;
    while (wall.elapsed() < Seconds * 1000) {
        const long due = long(double(wall.elapsed()) * LinesPerMs);
        for (; lines < due; ++lines) {
            konsole.Write(QString::number(lines, 16).toUpper());
            konsole.Write(QStringLiteral("\r"));
        }
        QElapsedTimer pause;
        pause.start();
        QApplication::processEvents();
        pauses.push_back(double(pause.nsecsElapsed()) / 1e6);
        QThread::msleep(2); // the machine clock's frame
    }
    konsole.Flush();
    QApplication::processEvents();
    std::sort(pauses.begin(), pauses.end());
    const auto at = [&pauses](double Part) {
        return pauses.empty() ? 0.0 : pauses[size_t(Part * double(pauses.size() - 1))];
    };
    std::printf("window    %d s, lines printed=%ld, kept=%lld, document blocks=%d, event pauses "
                "median=%.1f ms p99=%.1f ms longest=%.1f ms, peak=%ld MB\n",
                Seconds, lines, (long long)konsole.Model().Lines().size(),
                konsole.document()->blockCount(), at(0.5), at(0.99), at(1.0), PeakMegabytes());
}

} // namespace

int main(int argc, char *argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const QString only = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    if (only.isEmpty() || only == QLatin1String("headless")) Headless();
    if (only.isEmpty() || only == QLatin1String("window")) Window(seconds);
    return 0;
}
