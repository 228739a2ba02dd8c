// vantrel-mksandbox IMAGE OUT: starts the BASIC image on the machine, answers
// its start-up questions (cold start, memory size $2000) and saves the state
// at its first Ready prompt as the sandbox save state.
#include "GameMachine.h"
#include "TerminalHost.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr char Answers[] = "C\n$2000\n";
constexpr uint64_t CycleLimit = 200'000'000;

QByteArray ReadFile(const QString &Path) {
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("cannot read \"%1\": %2").arg(Path, file.errorString()).toStdString());
    return file.readAll();
}

QString LastLine(const QString &Text) {
    const QStringList lines = Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

int Make(const QString &ImagePath, const QString &OutPath) {
    std::FILE *in = fmemopen(const_cast<char *>(Answers), sizeof Answers - 1, "r");
    std::FILE *out = std::fopen("/dev/null", "w");
    if (!in || !out) throw std::runtime_error("cannot open the dialogue streams");
    TTerminalHost host(in, out, stderr);
    TGameMachine machine(*GetM6502(), host);
    host.SetMachine(&machine);
    machine.InitMachine();
    machine.SetBasicImage(ReadFile(ImagePath));
    machine.LoadBasic();
    machine.Clock().SetRunning(true);
    machine.Clock().RunHeadless(CycleLimit);
    std::fclose(in);
    std::fclose(out);

    const QString text = host.Console().Text();
    const auto fail = [&text](const char *why) {
        std::fprintf(stderr, "vantrel-mksandbox: %s. The console shows:\n%s\n", why,
                     text.toLocal8Bit().constData());
        return 1;
    };
    if (!host.InputEnded()) return fail("BASIC did not wait for a key after its dialogue");
    if (LastLine(text) != QLatin1String("Ready")) return fail("the dialogue did not end at Ready");
    if (!host.Console().EnforceCaps()) return fail("BASIC did not switch upper-case input on");

    TSaveState state = machine.CaptureState();
    state.ViewAddress = 0;
    state.Interval = TMachineClock::IntervalOf(spRealtime);
    state.UpdateCycle = true;
    state.UpdateReg = true;
    state.EnforceCaps = true;
    state.CFFA1 = false;
    state.KonsoleMode = kmRaw;
    state.CardName = "Cards/sandbox.kmc";
    QFile file(OutPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(state.Encode()) < 0 || !file.flush())
        throw std::runtime_error(QStringLiteral("cannot write \"%1\": %2")
                                     .arg(OutPath, file.errorString())
                                     .toStdString());
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: vantrel-mksandbox BASIC-IMAGE OUT\n");
        return 2;
    }
    int status = 1;
    try {
        status = Make(args[1], args[2]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vantrel-mksandbox: %s\n", e.what());
    }
    FreeM6502();
    return status;
}
