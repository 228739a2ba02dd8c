// The scenario runner without a window: the scenario core, its traps at
// $FFB0-$FFF0 and the scenario card. The machine clock runs the core; the
// runner window (or a terminal) supplies the console through IScenarioHost.
#pragma once

#include "Cpu6502.h"
#include "GameProbe.h"
#include "LazMemcard.h"
#include "MachineClock.h"
#include "MachineContract.h"
#include "ScenarioHost.h"
#include "ScenarioProgress.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

// A scenario that cannot start; nothing ran.
class EScenarioError : public std::runtime_error {
public:
    explicit EScenarioError(const QString &Message) : std::runtime_error(Message.toStdString()) {}
};

class TScenarioRunner : public QObject {
    Q_OBJECT

public:
    using TGameAPIEvent = std::function<void(uint8_t Code)>;
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    // Speed from a start until the scenario writes GameSpeed (the real-time marker).
    static constexpr quint16 LoopSpeed = 25;
    static inline const QString DefaultCard = QStringLiteral("SCTest.smc");
    static constexpr quint16 DefaultBlocksize = 4096;
    // Keys typed into the console wait here for the scenario (scGetKey).
    static constexpr int MaxKeys = 64;

    // The scenario core takes slot csScenario of the clock's binding, and the
    // clock drives it. The clock must outlive the runner.
    TScenarioRunner(TMachineClock &Clock, IScenarioHost &Host, QObject *parent = nullptr);
    // Without a console until SetHost gives one.
    explicit TScenarioRunner(TMachineClock &Clock, QObject *parent = nullptr);
    ~TScenarioRunner() override;

    // The scenario's console (null: none, the lines go nowhere).
    void SetHost(IScenarioHost *Host);
    IScenarioHost &Host() const { return *FHost; }

    // Set by the session that wires the runner to the game core.
    T6502 *GameCPU = nullptr; // the game core's component: target of the game-side calls
    TGameAPIEvent OnGameAPI;  // game calls ($FFC3)
    TNotifyEvent OnUpdate;    // after a bulk change of memory; sender = the runner

    // Step interval in ms: LoopSpeed from a start, then what GameSpeed says.
    quint16 Speed() const { return FSpeed; }
    // A scenario has started and not ended.
    bool Active() const { return FActive; }

    T6502 &MOS6502() { return FCpu; }
    TLazMemcard &Memcard() { return FMemcard; }
    TMachineClock &Clock() { return FClock; }
    const TScenarioProgress &Progress() const { return FProgress; }
    // The scenario core stopped itself with scSleep and waits for a key or
    // for the game core to start.
    bool Sleeping() const { return FSleeping; }
    // The scenario waits in RunGame for a program the debugger stopped.
    bool WaitsForDebugger() const { return FHeld; }

    // Both load the scenario and return; the clock runs it from then on
    // (freely, the game core in real time beside it, until the scenario
    // writes GameSpeed). A card that is not a card throws EInvalidMemcard;
    // StartProgram throws when the program cannot be stored ("Not enough
    // space in block!" and others).
    void StartCard(const QString &FileName);
    void StartProgram(const QString &FileName);
    // Ends a running scenario, as when another game takes the machine.
    void Stop();

    // Trap handlers of the scenario core.
    int32_t MOS6502Write(uint16_t addr, uint8_t data);
    int32_t MOS6502Call(uint16_t addr);

    // Every key is swallowed: while a scenario runs it waits for the
    // scenario (and wakes a sleeping one); "r" restarts the last card when idle.
    void KonsoleCharacter(char &Key);

signals:
    // A scenario started or ended.
    void ActiveChanged(bool Active);
    // The scenario recorded a goal reached (a lesson passed).
    void GoalReached(const QString &Name);

private:
    void SetActive(bool On);
    void StopScenario();
    void Replace(const std::function<void()> &Start);
    void LoadCard(const QString &FileName);
    void LoadProgram(const QString &FileName);
    void Launch(uint16_t Start);

    void ScenarioAPICall(uint8_t Code);
    void LoadFile(const QString &Name);
    void LoadBlock(const QString &Title, bool Into);
    void CopyMem();
    void PrintText(const QString &Name);
    void Sleep();
    void Wake();
    void SetGameRegs();
    void GetGameRegs();
    void RunGame();
    void FollowHeldRun();
    void GameRan();
    void GameIRQ();
    void GameOutput();
    void Progress(bool Mark);
    void EndScenario();
    void ApplyGameSpeed();
    void Update();
    QString ArgString() const;
    uint16_t Word(uint16_t Address) const { return FCpu.ReadWord(Address); }

    TMachineClock &FClock;
    QPointer<TMachineClock> FClockAlive; // the window owning the clock may go first
    IScenarioHost *FHost;
    T6502 FCpu;
    TLazMemcard FMemcard;
    TGameProbe FProbe;
    bool FHeld = false;                // the debugger stopped the program RunGame runs
    TScenarioDrive FHeldDrive = sdOff; // how the scenario ran before
    TScenarioProgress FProgress;
    QByteArray FKeys;
    quint16 FSpeed = 0;
    bool FActive = false;
    bool FSleeping = false;
};
