// A game session (the machine and the scenario runner wired to it) over a
// screen and a scenario console that record everything, scenario cards made
// on the spot and a small builder for scenario programs at $F000.
#pragma once

#include "ScratchWorkDir.h"

#include "FakeHost.h"
#include "GameSession.h"
#include "M6502.h"
#include "MemCard.h"
#include "ScenarioRunner.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <memory>

namespace scenariotest {

using namespace ScenarioMap;

// Scenario code, assembled by hand from a few instructions.
class Asm {
public:
    QByteArray Code;

    Asm &Op(std::initializer_list<int> Bytes) {
        for (int b : Bytes)
            Code.append(char(b & 0xFF));
        return *this;
    }
    int Here() const { return ProgramStart + int(Code.size()); }

    Asm &Lda(int V) { return Op({0xA9, V}); }
    Asm &Ldx(int V) { return Op({0xA2, V}); }
    Asm &Ldy(int V) { return Op({0xA0, V}); }
    Asm &Sta(int A) { return Op({0x8D, A, A >> 8}); }
    Asm &Inc(int A) { return Op({0xEE, A, A >> 8}); }
    Asm &Jsr(int A) { return Op({0x20, A, A >> 8}); }
    Asm &Jmp(int A) { return Op({0x4C, A, A >> 8}); }
    Asm &Txs() { return Op({0x9A}); }
    Asm &Brk() { return Op({0x00}); }
    // A word, low byte first, as a C store writes it.
    Asm &Word(int At, int Value) { return Lda(Value).Sta(At).Lda(Value >> 8).Sta(At + 1); }
    Asm &Call(int Code) { return Lda(Code).Jsr(ScenarioCall); }
    Asm &Game(int Code) { return Lda(Code).Jsr(GameCall); }
    Asm &Print(int Text) { return Word(ArgPointer, Text).Jsr(PrintCall); }
    Asm &Speed(int Ms) { return Word(GameSpeed, Ms); }
    Asm &End() { return Jsr(EndCall); }
    Asm &Forever() { return Jmp(Here()); }
};

struct CardBlock {
    int Index;
    QString Title;
    quint8 BlockType;
    quint8 AppType;
    QByteArray Data;
    int DataSize; // -1: the length of Data
};

inline QByteArray ReadAll(const QString &Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString &Path, const QByteArray &Data) {
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size();
}

inline void MakeCard(const QString &Path, const QList<CardBlock> &Blocks, int BlockSize = 4096) {
    TMemCard card(Path, BlockSize);
    for (const CardBlock &b : Blocks) {
        QByteArray data = b.Data;
        data.resize(card.BlockSize(), '\0');
        TBlockHeader header;
        header.Title = b.Title;
        header.BlockType = b.BlockType;
        header.AppType = b.AppType;
        header.DataSize = quint16(b.DataSize < 0 ? b.Data.size() : b.DataSize);
        card.WriteBlockAndHeader(b.Index, data, header);
    }
    card.Close();
}

// The scenario block: load address, then the program.
inline CardBlock ScenarioBlock(const Asm &Program, int Index = 1, int Load = ProgramStart) {
    QByteArray data;
    data.append(char(Load & 0xFF)).append(char(Load >> 8)).append(Program.Code);
    return {Index, QStringLiteral("scenario"), btScenario, atVantrel,
            data,  int(Program.Code.size())};
}

// The runner window's side: lines, clears, showings and the caption.
class FakeScenarioConsole : public IScenarioHost {
public:
    QStringList Lines;
    int Clears = 0;
    int Shown = 0;
    QString Caption;
    std::function<void()> OnShow;

    void ConsoleWriteLn(const QString &Line) override { Lines.append(Line); }
    void ConsoleClear() override {
        ++Clears;
        Lines.clear();
    }
    void ShowRunner() override {
        ++Shown;
        if (OnShow) OnShow();
    }
    void SetCaption(const QString &Text) override { Caption = Text; }
};

// The game's screen, with a hook for the game polling for keys.
class WiredHost : public FakeHost {
public:
    // Runs whenever the game polls for a key with none waiting.
    std::function<void()> OnKeyWanted;

    void KeyWanted() override {
        FakeHost::KeyWanted();
        if (OnKeyWanted) OnKeyWanted();
    }
};

// The machine clock runs unpaced: each frame runs at once what would be due,
// so a test drives the scenario frame by frame without waiting.
class RunnerFixture {
public:
    // A scenario that never ends is stopped once both cores have run this
    // many cycles together.
    static constexpr uint64_t RunawayCycles = 60'000'000;

    std::unique_ptr<WiredHost> Host;
    std::unique_ptr<FakeScenarioConsole> Console;
    std::unique_ptr<TGameSession> Session;
    TGameMachine *Machine = nullptr;
    TScenarioRunner *Runner = nullptr;
    int Updates = 0;
    QList<uint8_t> GameCalls; // the scenario's game calls, in order
    int Frames = 0;           // frames run by RunWhile
    bool Runaway = false;
    ScratchWorkDir Work;

    void SetUp() {
        Updates = Frames = 0;
        GameCalls.clear();
        Runaway = false;
        FreeM6502();
        Host = std::make_unique<WiredHost>();
        Console = std::make_unique<FakeScenarioConsole>();
        Session = std::make_unique<TGameSession>(*GetM6502());
        Session->SetView(Host.get());
        Machine = &Session->Machine();
        Runner = &Session->Runner();
        Host->Wire(Machine);
        Machine->InitMachine();
        Machine->Clock().SetPaced(false);
        Runner->SetHost(Console.get());
        Console->ConsoleClear();
        // The session's wiring, watched.
        Runner->OnGameAPI = [this, Wired = Runner->OnGameAPI](uint8_t Code) {
            GameCalls.append(Code);
            Wired(Code);
        };
        Runner->OnUpdate = [this, Wired = Runner->OnUpdate](QObject *Sender) {
            QCOMPARE(Sender, Runner);
            ++Updates;
            Wired(Sender);
        };
    }
    // A test of its own: a scratch working folder and a new machine; on
    // leaving, whether the scenario ran away.
    void Enter() {
        Work.Enter();
        SetUp();
    }
    bool Leave() {
        const bool ranAway = Runaway;
        TearDown();
        Work.Leave();
        return !ranAway;
    }
    // The runner goes first, the binding last.
    void TearDown() {
        Host->OnKeyWanted = nullptr;
        Runner = nullptr;
        Machine = nullptr;
        Session.reset();
        Console.reset();
        Host.reset();
        FreeM6502();
    }

    T6502 &Game() const { return Machine->MOS6502(); }
    T6502 &Scenario() const { return Runner->MOS6502(); }
    TMachineClock &Clock() const { return Machine->Clock(); }
    uint8_t *Mem() const { return Machine->MOS6502().Memory(); }

    void Poke(uint16_t At, const QByteArray &Data) const {
        for (qsizetype i = 0; i < Data.size(); ++i)
            Mem()[uint16_t(At + i)] = uint8_t(Data[i]);
    }
    QByteArray Peek(uint16_t At, int Count) const {
        QByteArray b;
        for (int i = 0; i < Count; ++i)
            b.append(char(Mem()[uint16_t(At + i)]));
        return b;
    }
    // A zero-terminated string for the scenario to name.
    void Text(uint16_t At, const QByteArray &S) const { Poke(At, S + '\0'); }

    // Frames while Going says so (and the cores have not run away).
    void RunWhile(const std::function<bool()> &Going) {
        TM6502 &b = *Game().Binding();
        const uint64_t start = b.CycleCount(csGame) + b.CycleCount(csScenario);
        while (Going()) {
            if (b.CycleCount(csGame) + b.CycleCount(csScenario) - start > RunawayCycles) {
                Runaway = true;
                return;
            }
            Clock().Frame();
            ++Frames;
        }
    }
    // While the scenario runs freely: until it ends, waits or hands over to
    // its timer.
    void Settle() {
        RunWhile([this] {
            return Runner->Active() && Clock().ScenarioDrive() == sdLoop && Scenario().Running();
        });
    }
    // Until the scenario ends or nothing can move it any more.
    void Finish() {
        RunWhile([this] {
            const bool ticks = Clock().ScenarioDrive() == sdTimer && Runner->Speed() > 0;
            return Runner->Active() && (ticks || Scenario().Running());
        });
    }

    // Writes the program as the only block of a card, starts it and settles.
    void Run(const Asm &Program, const QString &Card = QStringLiteral("Scenarios/test.smc"),
             const QList<CardBlock> &Extra = {}) {
        QList<CardBlock> blocks{ScenarioBlock(Program)};
        blocks += Extra;
        MakeCard(Card, blocks);
        Runner->StartCard(Card);
        Settle();
    }
};

} // namespace scenariotest
