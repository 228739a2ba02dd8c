// The same programs and keys through the window's console and through the
// headless runner's terminal: both faces show the same text.
#include "GameMachine.h"
#include "Konsole.h"
#include "M6502.h"
#include "TerminalHost.h"

#include <QTest>

#include <cstdio>
#include <initializer_list>

namespace {

QByteArray Code(std::initializer_list<int> Bytes) {
    QByteArray b;
    for (int v : Bytes)
        b.append(char(v));
    return b;
}

// The window's side of the machine: its console is the window's console.
class TWindowHost : public IMachineHost {
public:
    explicit TWindowHost(TKonsole &K) : FK(K) {}
    std::function<void()> OnKeyWanted;
    TKonsoleModel &Console() override { return FK.Model(); }
    void SetStatus(const QString &) override {}
    void SetCardName(const QString &) override {}
    void RefreshViewer() override {}
    void ShowAddress(uint16_t) override {}
    uint16_t ViewAddress() const override { return 0; }
    bool UpdateCycle() const override { return true; }
    void SetUpdateCycle(bool) override {}
    bool UpdateReg() const override { return true; }
    void SetUpdateReg(bool) override {}
    void ShowSegmentDisplay() override {}
    void SetSegmentDigit(int, uint8_t) override {}
    bool ScenarioActive() const override { return false; }
    void ScenarioConsoleLine(const QString &) override {}
    void ScenarioWait() override {}
    void ReportError(const QString &) override {}
    void KeyWanted() override {
        if (OnKeyWanted) OnKeyWanted();
    }

private:
    TKonsole &FK;
};

constexpr int MaxCycles = 2'000'000;

void Start(TGameMachine &M, const QByteArray &Program, const QByteArray &Data) {
    M.InitMachine();
    M.MOS6502().Binding()->WriteString(Program, 0x0200);
    M.MOS6502().Binding()->WriteString(Data, 0x3000);
    M.MOS6502().SetRegPC(0x0200);
    M.MOS6502().SetRegS(0xFF);
    M.Clock().SetRunning(true);
}

} // namespace

class TstConsoleFaces : public QObject {
    Q_OBJECT

private slots:
    void sameTextOnBothFaces_data();
    void sameTextOnBothFaces();
};

void TstConsoleFaces::sameTextOnBothFaces_data() {
    QTest::addColumn<QByteArray>("program"); // at $0200, ends with JSR $FFF0
    QTest::addColumn<QByteArray>("data");    // at $3000
    QTest::addColumn<QByteArray>("keys");    // CR is Enter, BS Backspace
    QTest::addColumn<QString>("text");

    const QByteArray halt = Code({0x20, 0xF0, 0xFF});
    // LDA #$00; LDX #$30; JSR $FFD4 (the string at $3000)
    const QByteArray strout = Code({0xA9, 0x00, 0xA2, 0x30, 0x20, 0xD4, 0xFF});
    // Sets the mode in A at $FFE2, then takes N keys (N in X): poll, read.
    const auto takeKeys = [&](int Mode, int N, bool Echo) {
        QByteArray b = Code({0xA9, Mode, 0x8D, 0xE2, 0xFF, 0xA2, N});
        b += Code({0x2C, 0xE0, 0xFF, 0x10, 0xFB, 0xAD, 0xE1, 0xFF}); // BIT $FFE0; BPL; LDA $FFE1
        if (Echo) b += Code({0x8D, 0xD0, 0xFF});                     // STA $FFD0
        b += Code({0xCA, 0xD0, Echo ? 0xF2 : 0xF5});                 // DEX; BNE the poll
        return b + halt;
    };

    QTest::newRow("string with a CR inside")
        << strout + halt << QByteArray("AB\rC\0", 5) << QByteArray() << QStringLiteral("AB\rC");
    QTest::newRow("single characters, decimal, hex, clear")
        << Code({0xA9, 'X',  0x8D, 0xD0, 0xFF, 0xA9, 0xFF, 0x8D, 0xD0, 0xFF, 0xA9, 200, 0x8D,
                 0xD1, 0xFF, 0xA9, 0x0D, 0x8D, 0xD0, 0xFF, 0xA9, 10,   0x8D, 0xD2, 0xFF}) +
               halt
        << QByteArray() << QByteArray() << QStringLiteral("200\n0A");
    QTest::newRow("echo mode: Backspace joins lines")
        << takeKeys(1, 5, false) << QByteArray() << QByteArray("AB\r\bC") << QStringLiteral("ABC");
    QTest::newRow("raw mode, the program echoes: Backspace never joins")
        << takeKeys(2, 5, true) << QByteArray() << QByteArray("AB\r\bC") << QStringLiteral("AB\nC");
    // Caps on ($FFE3), then echo mode.
    QTest::newRow("capitals in echo mode")
        << Code({0xA9, 0x01, 0x8D, 0xE3, 0xFF}) + takeKeys(1, 3, false) << QByteArray()
        << QByteArray("ab1") << QStringLiteral("AB1");
    // Command mode: prompt "> ", one line to $3100, printed in brackets.
    QTest::newRow("command line with its prompt")
        << Code({0xA9, 0x00, 0x85, 0x10, 0xA9, 0x31, 0x8D, 0xE5, 0xFF, 0xA9, 0x00, 0x8D, 0xE4, 0xFF,
                 0xA9, 0x00, 0x8D, 0xE2, 0xFF}) +
               strout + Code({0x2C, 0xE0, 0xFF, 0x10, 0xFB, 0xA9, '[',  0x8D, 0xD0, 0xFF, 0xA9,
                              0x00, 0xA2, 0x31, 0x20, 0xD4, 0xFF, 0xA9, ']',  0x8D, 0xD0, 0xFF}) +
               halt
        << QByteArray("> \0", 3) << QByteArray("RUN 10\r") << QStringLiteral("> RUN 10[> RUN 10]");
}

void TstConsoleFaces::sameTextOnBothFaces() {
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, keys);
    QFETCH(QString, text);

    // The window: keys are real key presses on the console, given when the
    // program asks for one (a whole line in command mode).
    QString windowText, windowShows;
    {
        FreeM6502();
        TKonsole konsole;
        konsole.show();
        TWindowHost host(konsole);
        TGameMachine machine(*GetM6502(), host);
        konsole.OnCharacter = [&machine](TKonsole *, char &Key) { machine.KonsoleCharacter(Key); };
        konsole.OnCommand = [&machine](TKonsole *, const QString &cmd, const QString &params) {
            machine.KonsoleCommand(cmd, params);
        };
        qsizetype next = 0;
        host.OnKeyWanted = [&] {
            while (next < keys.size()) {
                const char key = keys.at(next++);
                if (key == '\r')
                    QTest::keyClick(&konsole, Qt::Key_Return);
                else if (key == '\b')
                    QTest::keyClick(&konsole, Qt::Key_Backspace);
                else
                    QTest::keyClick(&konsole, key);
                if (konsole.GetKonsoleMode() != kmCommand || key == '\r') break;
            }
        };
        Start(machine, program, data);
        machine.Clock().RunHeadless(MaxCycles);
        QVERIFY2(!machine.Clock().Running(), "the program did not end");
        windowText = konsole.Text();
        QStringList shown;
        for (const QString &line : konsole.Model().Lines())
            shown << TKonsole::Shown(line);
        QCOMPARE(konsole.toPlainText(), shown.join(QLatin1Char('\n')));
        windowShows = konsole.toPlainText();
    }

    // The headless runner: keys come from its input, CR as a line end.
    QByteArray input = keys;
    input.replace('\r', '\n');
    std::FILE *in = fmemopen(input.data(), size_t(std::max<qsizetype>(1, input.size())), "r");
    if (input.isEmpty()) std::fgetc(in); // an empty input ends at once
    char *outBuffer = nullptr;
    size_t outSize = 0;
    std::FILE *out = open_memstream(&outBuffer, &outSize);
    QString headlessText;
    {
        FreeM6502();
        TTerminalHost host(in, out, stderr);
        TGameMachine machine(*GetM6502(), host);
        host.SetMachine(&machine);
        Start(machine, program, data);
        machine.Clock().RunHeadless(MaxCycles);
        QVERIFY2(!machine.Clock().Running() && !host.InputEnded(), "the program did not end");
        headlessText = host.Console().Text();
    }
    std::fclose(in);
    std::fclose(out);
    std::free(outBuffer);
    FreeM6502();

    QCOMPARE(windowText, text);
    QCOMPARE(headlessText, windowText);
    QVERIFY(!windowShows.isEmpty() || text.isEmpty());
}

QTEST_MAIN(TstConsoleFaces)
#include "tst_consolefaces.moc"
