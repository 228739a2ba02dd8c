// The scenario C library: programs built as the build pipeline builds them
// run at $F000 on a scenario core whose traps a stand-in for the runner
// answers, and every call through the interface is logged and compared.
#include "FileBytes.h"
#include "RunProcess.h"

#include "Cpu6502.h"
#include "HexText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr uint16_t ProgramStart = 0xF000;
constexpr uint16_t InterfaceStart = 0xFFB0;
constexpr uint16_t GameSpeedHigh = 0xFFB1;
constexpr uint16_t ArgPointer = 0xFFC0;
constexpr uint16_t ScenarioCall = 0xFFC2;
constexpr uint16_t GameCall = 0xFFC3;
constexpr uint16_t MemAddrWord = 0xFFC4;
constexpr uint16_t MonitorWord = 0xFFC6;
constexpr uint16_t VectorsStart = 0xFFCA; // NMI, RST, IRQ words up to $FFCF
constexpr uint16_t VectorsEnd = 0xFFCF;
constexpr uint16_t PrintCall = 0xFFD4;
constexpr uint16_t TitleCall = 0xFFD5;
constexpr uint16_t EndCall = 0xFFF0;
constexpr uint8_t StackTop = 0x7F; // the scenario's half of the stack page
constexpr int JunkSeed = 0x5D;

QString DollarHex(int Value, int Digits) {
    return u'$' + Hex(unsigned(Value), Digits);
}

// Bytes that differ from their neighbours and between pages.
QByteArray Pattern(int Size, int Seed) {
    QByteArray b(Size, '\0');
    for (int i = 0; i < Size; ++i)
        b[i] = char((i * 7 + (i >> 8) * 13 + Seed) & 0xFF);
    return b;
}

// Stores the program may make by itself outside its area at $F000: its zero
// page, its half of the stack page and the runner's plain words.
bool OwnStore(uint16_t Addr) {
    return (Addr >= 0x0080 && Addr <= 0x017F) || Addr == 0xFFB0 || Addr == ArgPointer ||
           Addr == ArgPointer + 1 || (Addr >= MemAddrWord && Addr <= MonitorWord + 1);
}

// Answers the scenario core's traps as the scenario runner does and logs
// each call and trapped store. The game side is played by OnWait, which
// runs at every CPUWait.
class RunnerStandIn {
public:
    QStringList Log;
    QList<uint16_t> Strays; // stores outside the program's own memory
    bool Ended = false;
    std::function<void()> OnWait;

    explicit RunnerStandIn(T6502 &Cpu) : FCpu(Cpu) {
        FCpu.SetOnWrite([this](TM6502 *, uint16_t a, uint8_t d) { return Write(a, d); });
        FCpu.SetOnCall([this](TM6502 *, uint16_t a, uint8_t) { return Call(a); });
        // Every store outside the program area is watched; the runner's own
        // write traps are among them.
        for (int a = 0; a < 0x10000; ++a)
            if (a < ProgramStart || a >= InterfaceStart) FCpu.SetCallback(ckWrite, uint16_t(a));
        for (uint16_t a : {PrintCall, TitleCall, ScenarioCall, GameCall, EndCall})
            FCpu.SetCallback(ckCall, a);
    }
    ~RunnerStandIn() {
        FCpu.SetOnWrite({});
        FCpu.SetOnCall({});
    }

private:
    uint8_t *Mem() const { return FCpu.Memory(); }
    uint16_t Word(uint16_t Addr) const { return FCpu.ReadWord(Addr); }
    QString Text() const {
        return QLatin1Char('"') +
               QString::fromLatin1(FCpu.Binding()->ReadString(Word(ArgPointer))) + QLatin1Char('"');
    }

    int32_t Write(uint16_t Addr, uint8_t Data) {
        Mem()[Addr] = Data;
        if (Addr == GameSpeedHigh) {
            Log << QStringLiteral("GameSpeed %1").arg(Word(InterfaceStart));
            FCpu.SetRunning(false); // the timer steps the scenario from now on
        } else if (Addr >= VectorsStart && Addr <= VectorsEnd) {
            Mem()[Addr + 0x30] = Data;
            Log << QStringLiteral("%1 := %2").arg(DollarHex(Addr, 4), DollarHex(Data, 2));
        } else if (!OwnStore(Addr)) {
            Strays << Addr;
        }
        return Data;
    }

    int32_t Call(uint16_t Addr) {
        const uint16_t back = FCpu.PopReturnAddress();
        switch (Addr) {
        case ScenarioCall: ScenarioApi(); break;
        case GameCall: GameApi(); break;
        case PrintCall: Log << QStringLiteral("print ") + Text(); break;
        case TitleCall: Log << QStringLiteral("title ") + Text(); break;
        case EndCall:
            Log << QStringLiteral("end");
            Ended = true;
            FCpu.SetRunning(false);
            FCpu.PopByte();
            break;
        default: break;
        }
        return back;
    }

    void ScenarioApi() {
        TCPURegisters &r = *FCpu.Registers();
        const uint16_t at = Word(MemAddrWord);
        switch (r.A) {
        case 0x20: Log << QStringLiteral("LoadPRG ") + Text(); break;
        case 0x21: Log << QStringLiteral("LoadBlock ") + Text(); break;
        case 0x22: Log << QStringLiteral("LoadBlockInto %1 at %2").arg(Text(), DollarHex(at, 4)); break;
        case 0x30:
            Mem()[at] = r.X;
            Log << QStringLiteral("SetByte %1 := %2").arg(DollarHex(at, 4), DollarHex(r.X, 2));
            break;
        case 0x31:
            r.A = Mem()[at];
            Log << QStringLiteral("GetByte %1 = %2").arg(DollarHex(at, 4), DollarHex(r.A, 2));
            break;
        case 0x35: {
            const QByteArray bytes(reinterpret_cast<const char *>(Mem() + Word(ArgPointer)), r.Y);
            std::memmove(Mem() + at, bytes.constData(), size_t(bytes.size()));
            Log << QStringLiteral("CopyMem %1 := %2")
                       .arg(DollarHex(at, 4), QString::fromLatin1(bytes.toHex(' ').toUpper()));
            break;
        }
        case 0x60: Log << QStringLiteral("CPUReset"); break;
        default: Log << QStringLiteral("Invalid API Call: %1").arg(r.A); break;
        }
    }

    void GameApi() {
        switch (FCpu.Registers()->A) {
        case 0x10:
            Log << QStringLiteral("UpdateMemoryViewer at ") + DollarHex(Word(MonitorWord), 4);
            break;
        case 0x70: Log << QStringLiteral("LoadBASIC"); break;
        case 0x80: Log << QStringLiteral("SetMemcard ") + Text(); break;
        case 0xA0: Log << QStringLiteral("CPUStart"); break;
        case 0xA1: Log << QStringLiteral("CPUStop"); break;
        case 0xA2:
            Log << QStringLiteral("CPUWait");
            FCpu.SetRunning(false);
            if (OnWait) OnWait();
            break;
        case 0xD0: Log << QStringLiteral("LoadCFFA1"); break;
        case 0xD1: Log << QStringLiteral("EnableSegDevice"); break;
        default: Log << QStringLiteral("Invalid GameAPI Call: %1").arg(FCpu.Registers()->A); break;
        }
    }

    T6502 &FCpu;
};

struct ScenarioRun {
    int Steps = 0;
    int HighestS = -1; // after the start-up's first two instructions
    int LowestS = 0x100;
};

} // namespace

class TstScenarioLib : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void programDrivesTheInterface_data();
    void programDrivesTheInterface();
    void linkKeepsBelowTheInterface_data();
    void linkKeepsBelowTheInterface();

private:
    ScenarioRun Run(const QByteArray &Image);
    int Tool(const QString &Program, const QStringList &Args, QByteArray *Err = nullptr) const;
    std::unique_ptr<T6502> FCpu;
    std::unique_ptr<RunnerStandIn> FRunner;
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstScenarioLib::init() {
    FreeM6502();
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TstScenarioLib::cleanup() {
    FRunner.reset();
    FCpu.reset();
    FreeM6502();
    FDir.reset();
}

// Starts the image as the runner does (reset vector $F000, BRK vector at the
// end call, both cores stopped but this one) and keeps stepping it: when the
// core stops without having ended (CPUWait, GameSpeed), the next timer tick
// starts it again.
ScenarioRun TstScenarioLib::Run(const QByteArray &Image) {
    FCpu = std::make_unique<T6502>();
    FCpu->SetCores(2);
    FCpu->SetCore(1);
    FRunner = std::make_unique<RunnerStandIn>(*FCpu);
    uint8_t *mem = FCpu->Memory();
    // Leftovers everywhere, the program's BSS and heap included.
    const QByteArray junk = Pattern(0x10000, JunkSeed);
    std::memcpy(mem, junk.constData(), size_t(junk.size()));
    std::memcpy(mem + ProgramStart, Image.constData(), size_t(Image.size()));
    // The game's side: what GetByte finds, and a byte that goes up by one
    // whenever the scenario waits.
    FCpu->WriteWord(MonitorWord, 0x1357);
    mem[0x0401] = 0xC3;
    mem[0x0700] = 0x3F;
    FRunner->OnWait = [mem] { ++mem[0x0700]; };
    FCpu->SetVectorRST(ProgramStart);
    FCpu->SetVectorIRQ(EndCall);
    FCpu->Reset();
    FCpu->Registers()->S = 0xE3;

    ScenarioRun r;
    constexpr int MaxSteps = 5'000'000; // a guard against a program that hangs
    for (; r.Steps < MaxSteps; ++r.Steps) {
        if (!FCpu->Running()) {
            if (FRunner->Ended) break;
            FCpu->SetRunning(true);
        }
        FCpu->Step();
        if (r.Steps >= 2) {
            r.HighestS = std::max<int>(r.HighestS, FCpu->Registers()->S);
            r.LowestS = std::min<int>(r.LowestS, FCpu->Registers()->S);
        }
    }
    return r;
}

void TstScenarioLib::programDrivesTheInterface_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("every call once")
        << QStringLiteral(SCENARIO_CALLS)
        << QStringList{QStringLiteral("title \"Library test\""), QStringLiteral("LoadBASIC"),
                       QStringLiteral("LoadCFFA1"), QStringLiteral("EnableSegDevice"),
                       QStringLiteral("LoadPRG \"Progs/game.prg\""),
                       QStringLiteral("LoadBlock \"LEVEL ONE\""),
                       QStringLiteral("LoadBlockInto \"level two\" at $3000"),
                       QStringLiteral("print \"MemAddr=3000\""), QStringLiteral("CPUReset"),
                       QStringLiteral("CPUStart"), QStringLiteral("CPUStop"),
                       QStringLiteral("UpdateMemoryViewer at $1357"),
                       QStringLiteral("SetByte $0400 := $A5"),
                       QStringLiteral("GetByte $0401 = $C3"),
                       QStringLiteral("print \"GetByte=C3\""),
                       QStringLiteral("CopyMem $0500 := 11 22 00 FE 80"), QStringLiteral("CPUWait"),
                       QStringLiteral("UpdateMemoryViewer at $0600"),
                       QStringLiteral("SetMemcard \"Cards\\other.kmc\""),
                       // The game raises the byte at $0700 by one at every wait.
                       QStringLiteral("GetByte $0700 = $40"), QStringLiteral("CPUWait"),
                       QStringLiteral("GetByte $0700 = $41"), QStringLiteral("CPUWait"),
                       QStringLiteral("GetByte $0700 = $42"), QStringLiteral("$FFCA := $34"),
                       QStringLiteral("$FFCB := $12"), QStringLiteral("$FFCC := $00"),
                       QStringLiteral("$FFCD := $04"), QStringLiteral("$FFCE := $78"),
                       QStringLiteral("$FFCF := $56"), QStringLiteral("GameSpeed 500"),
                       QStringLiteral("print \"1234 0400 5678 500\""), QStringLiteral("end")}
        << 0;
    QTest::newRow("console output and exit()")
        << QStringLiteral(SCENARIO_OUTPUT)
        << QStringList{QStringLiteral("print \"argc=1 name=\"\"\""),
                       QStringLiteral("print \"\""),
                       QStringLiteral("print \"ab\""),
                       QStringLiteral("print \"%1\"")
                           .arg(QString(QStringLiteral("0123456789")).repeated(8)),
                       QStringLiteral("print \"01234567890123456789\""),
                       QStringLiteral("print \"to stderr\""),
                       QStringLiteral("print \"partial\""),
                       QStringLiteral("end")}
        << 0x0203;
}

void TstScenarioLib::programDrivesTheInterface() {
    QFETCH(QString, program);
    QFETCH(QStringList, log);
    QFETCH(int, exitCode);
    const QByteArray image = ReadFile(program);
    QVERIFY(!image.isEmpty());
    QVERIFY(image.size() <= InterfaceStart - ProgramStart);

    const ScenarioRun r = Run(image);
    QVERIFY2(FRunner->Ended, qPrintable(FRunner->Log.join(QLatin1Char('\n'))));
    QCOMPARE(FRunner->Log, log);
    const TCPURegisters &regs = *FCpu->Registers();
    QCOMPARE(int(regs.A), exitCode & 0xFF);
    QCOMPARE(int(regs.X), exitCode >> 8);

    // The program kept to its zero page and its half of the stack page.
    QVERIFY2(FRunner->Strays.isEmpty(), qPrintable(DollarHex(FRunner->Strays.value(0), 4)));
    const uint8_t *mem = FCpu->Memory();
    const QByteArray junk = Pattern(0x10000, JunkSeed);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(mem), 0x80), junk.left(0x80));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(mem) + 0x180, 0x80), junk.mid(0x180, 0x80));
    QCOMPARE(r.HighestS, int(StackTop));
    QVERIFY2(r.LowestS >= 0x40, qPrintable(DollarHex(r.LowestS, 2))); // 64 bytes or fewer used
    // The end call pulled what it pushed: the stack is empty again.
    QCOMPARE(int(regs.S), int(StackTop));
}

int TstScenarioLib::Tool(const QString &Program, const QStringList &Args, QByteArray *Err) const {
    const RunResult r = RunProcess(Program, Args, QByteArray(), FDir->path());
    if (Err) *Err = r.err;
    return r.finished ? r.code : -1;
}

void TstScenarioLib::linkKeepsBelowTheInterface_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("size");     // of the binary when it links
    QTest::addColumn<QString>("over"); // the segment that overflows when it does not
    // $F000 up to the C stack's 256 bytes below $FFB0.
    QTest::newRow("image of 3760 bytes")
        << QStringLiteral("fits.s") << QByteArray(".code\n.res 3760, $EA\n") << 3760 << QString();
    QTest::newRow("image of 3761 bytes")
        << QStringLiteral("over.s") << QByteArray(".code\n.res 3761, $EA\n") << 0
        << QStringLiteral("CODE");
    QTest::newRow("C program with a large table")
        << QStringLiteral("table.c")
        << QByteArray("const char table[3700] = {1};\nint main(void) { return table[0]; }\n") << 0
        << QStringLiteral("RODATA");
    // BSS shares the area: a big buffer does not fit even though the image does.
    QTest::newRow("C program with a large buffer")
        << QStringLiteral("buffer.c")
        << QByteArray("#include \"scenario.h\"\nstatic char buf[3600];\n"
                      "int main(void) { buf[1] = GetByte(0x400); return buf[1]; }\n")
        << 0 << QStringLiteral("BSS");
}

void TstScenarioLib::linkKeepsBelowTheInterface() {
    QFETCH(QString, file);
    QFETCH(QByteArray, source);
    QFETCH(int, size);
    QFETCH(QString, over);
    QVERIFY(WriteFile(FDir->filePath(file), source));
    const QString name = file.left(file.size() - 2);
    const bool isC = file.endsWith(QLatin1String(".c"));
    if (isC)
        QCOMPARE(Tool(QStringLiteral(CC65),
                      {QStringLiteral("-O"), QStringLiteral("-t"), QStringLiteral("none"),
                       QStringLiteral("-I"), QStringLiteral(HEADER_DIR), file}),
                 0);
    QCOMPARE(Tool(QStringLiteral(CA65),
                  {QStringLiteral("-t"), QStringLiteral("none"), name + QLatin1String(".s")}),
             0);
    QByteArray err;
    const int rc = Tool(QStringLiteral(LD65),
                        {QStringLiteral("-C"), QStringLiteral(CLIB_DIR "/scenario.cfg"),
                         QStringLiteral("-o"), name + QLatin1String(".bin"),
                         name + QLatin1String(".o"), QStringLiteral(CLIB_DIR "/scenario.lib")},
                        &err);
    const QString bin = FDir->filePath(name + QLatin1String(".bin"));
    if (over.isEmpty()) {
        QCOMPARE(rc, 0);
        QCOMPARE(ReadFile(bin).size(), size);
        return;
    }
    QVERIFY(rc > 0);
    const QString text = QString::fromLocal8Bit(err);
    QVERIFY2(
        text.contains(QStringLiteral("Segment '%1' overflows memory area 'SCENARIO'").arg(over)),
        qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Error:")), qPrintable(text));
    QVERIFY(!QFile::exists(bin));
}

QTEST_GUILESS_MAIN(TstScenarioLib)
#include "tst_scenariolib.moc"
