// Real time as a user meets it, in the game session and the main window
// (offscreen):
//   pace    a BASIC loop runs for N seconds in real time: emulated MHz and the
//           process's CPU use while paced;
//   echo    keys typed into the console while BASIC waits at its prompt: time
//           until the echo is on screen (in the console's document);
//   gap     a scenario running freely beside the game core in real time: the
//           longest time the event loop waited between two 1 ms timer ticks.
//
//   bench_realtime [SECONDS [pace|echo|gap]]     (default 10 s, all three)
#include "GameSession.h"
#include "Konsole.h"
#include "ProcessUse.h"
#include "SimForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Waits as the application's own event loop does, without spinning.
void Wait(int Ms) {
    QEventLoop loop;
    QTimer::singleShot(Ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

uint64_t GameCycles(TGameSession &Session) {
    return Session.MOS6502().Binding()->CycleCount(csGame);
}

// BASIC from the sandbox, running "10 A=A+1:GOTO 10" in real time.
void Pace(TGameSession &Form, int Seconds) {
    Form.StartNewGame(gtSandbox);
    Form.GameConsole().TypeAhead("10 A=A+1:GOTO 10\rRUN\r");
    Form.Play();
    Wait(500); // typed, running
    const uint64_t before = GameCycles(Form);
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Wait(Seconds * 1000);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double mhz = double(GameCycles(Form) - before) / seconds / 1e6;
    std::printf("pace   wall=%.3f s emulated=%.4f MHz (%+.2f %% from 1 MHz) process-cpu=%.1f %% "
                "of one core\n",
                seconds, mhz, (mhz - 1.0) * 100.0, cpu / seconds * 100.0);
    Form.Stop();
}

// A key pressed at BASIC's prompt: BASIC reads it in raw mode and echoes it.
void Echo(TSimForm &Form) {
    Form.StartNewGame(gtSandbox);
    Form.PlayBtn->trigger();
    Wait(200);
    std::vector<double> ms;
    QTextDocument *doc = Form.Konsole->document();
    for (int i = 0; i < 40; ++i) {
        const char key = char('A' + i % 26);
        const int before = doc->characterCount();
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(QChar(key)));
        QApplication::sendEvent(Form.Konsole, &press);
        while (doc->characterCount() == before && t.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        Wait(30);
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::printf("echo   keys=%zu mean=%.2f ms median=%.2f ms max=%.2f ms\n", ms.size(),
                sum / double(ms.size()), ms[ms.size() / 2], ms.back());
    Form.StopBtn->trigger();
}

// A scenario polling the game's memory forever while the game core runs a
// busy loop in real time; a 1 ms timer measures how long events wait.
void Gap(TGameSession &Form, int Seconds) {
    Form.StartNewGame(gtAdvanced);
    // Game at $0200: INX; JMP $0200.
    uint8_t *mem = Form.MOS6502().Memory();
    const uint8_t game[] = {0xE8, 0x4C, 0x00, 0x02};
    std::copy(std::begin(game), std::end(game), mem + 0x0200);
    // Scenario at $F000: the game's reset vector, CPUReset, CPUStart, then
    // GetByte $0300 in a loop.
    QByteArray code;
    const auto op = [&code](std::initializer_list<int> b) {
        for (int v : b)
            code.append(char(v));
    };
    op({0xA9, 0x00, 0x8D, 0xCC, 0xFF}); // the game's reset vector := $0200
    op({0xA9, 0x02, 0x8D, 0xCD, 0xFF});
    op({0xA9, 0x60, 0x20, 0xC2, 0xFF}); // LDA #$60; JSR $FFC2 (CPUReset)
    op({0xA9, 0xA0, 0x20, 0xC3, 0xFF}); // LDA #$A0; JSR $FFC3 (CPUStart)
    op({0xA9, 0x00, 0x8D, 0xC4, 0xFF}); // MemAddr := $0300
    op({0xA9, 0x03, 0x8D, 0xC5, 0xFF});
    op({0xA9, 0x31, 0x20, 0xC2, 0xFF, 0x4C, 0x1E, 0xF0}); // GetByte; JMP back
    QFile file(QStringLiteral("gap.bin"));
    if (!file.open(QIODevice::WriteOnly) || file.write(code) != code.size()) return;
    file.close();
    Form.RunScenario(QStringLiteral("gap.bin"), true);

    std::vector<double> gaps;
    QElapsedTimer last;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (last.isValid()) gaps.push_back(double(last.nsecsElapsed()) / 1e6);
        last.start();
    });
    Wait(300);
    const uint64_t before = GameCycles(Form);
    QElapsedTimer wall;
    wall.start();
    tick.start();
    Wait(Seconds * 1000);
    tick.stop();
    const double mhz = double(GameCycles(Form) - before) / (double(wall.nsecsElapsed()) / 1e3);
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty())
        std::printf("gap    game=%.4f MHz ticks=%zu median=%.2f ms p99=%.2f ms max=%.2f ms\n", mhz,
                    gaps.size(), gaps[gaps.size() / 2], gaps[gaps.size() * 99 / 100], gaps.back());
    Form.EndScenario();
    Form.Stop();
}

} // namespace

int main(int argc, char *argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) return 1;
    for (const char *folder : {"Cards", "States", "Scenarios"})
        QDir().mkpath(QLatin1String(folder));
    const QString only = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    {
        TGameSession session(*GetM6502());
        if (only.isEmpty() || only == QLatin1String("pace")) Pace(session, seconds);
        if (only.isEmpty() || only == QLatin1String("gap")) Gap(session, std::min(seconds, 5));
    }
    if (only.isEmpty() || only == QLatin1String("echo")) {
        TSimForm form;
        form.show();
        // The first activation starts a game of its own: wait for it first.
        QElapsedTimer started;
        started.start();
        while (!form.Konsole->isEnabled() && started.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        Echo(form);
    }
    FreeM6502();
    return 0;
}
