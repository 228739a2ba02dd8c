// The machine clock on its own: speeds, the run state and its signal, timed
// steps, real time in frames, and the scenario core's drive.
#include "M6502.h"
#include "MachineClock.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

#include <memory>

class TstMachineClock : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void speedOfInterval_data();
    void speedOfInterval();
    void runStateFollowsEveryChange();
    void stopToldOnce_data();
    void stopToldOnce();
    void timedSpeedStepsOncePerInterval();
    void realTimeRunsInFrames();
    void scenarioDrives_data();
    void scenarioDrives();
    void haltInsideAFrameStopsAndRefreshes();

private:
    // Game: INX; JMP $0200. Scenario: INY; JMP $0300.
    void Programs();
    uint64_t GameCycles() const { return FBinding->CycleCount(csGame); }

    TM6502 *FBinding = nullptr;
    std::unique_ptr<T6502> FGame, FScenario;
    std::unique_ptr<TMachineClock> FClock;
};

void TstMachineClock::init() {
    FreeM6502();
    FBinding = GetM6502();
    FGame = std::make_unique<T6502>(*FBinding, csGame);
    FScenario = std::make_unique<T6502>(*FBinding, csScenario);
    FScenario->SetRunning(false);
    FClock = std::make_unique<TMachineClock>(*FGame);
    Programs();
}

void TstMachineClock::cleanup() {
    FClock.reset();
    FScenario.reset();
    FGame.reset();
    FreeM6502();
}

void TstMachineClock::Programs() {
    const uint8_t game[] = {0xE8, 0x4C, 0x00, 0x02};
    const uint8_t scenario[] = {0xC8, 0x4C, 0x00, 0x03};
    std::copy(std::begin(game), std::end(game), FBinding->Memory() + 0x0200);
    std::copy(std::begin(scenario), std::end(scenario), FBinding->Memory() + 0x0300);
    FGame->SetRegPC(0x0200);
    FScenario->SetRegPC(0x0300);
}

void TstMachineClock::speedOfInterval_data() {
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("speed");
    QTest::newRow("1000") << 1000 << int(spVerySlow);
    QTest::newRow("250") << 250 << int(spNormal);
    QTest::newRow("25 is real time") << 25 << int(spRealtime);
    QTest::newRow("0 is real time") << 0 << int(spRealtime);
    QTest::newRow("nearest: 300") << 300 << int(spNormal);
    QTest::newRow("nearest: 70") << 70 << int(spUltra);
    QTest::newRow("above all: 60000") << 60000 << int(spVerySlow);
    QTest::newRow("smallest int") << std::numeric_limits<int>::min() << int(spRealtime);
    QTest::newRow("largest int") << std::numeric_limits<int>::max() << int(spVerySlow);
}

void TstMachineClock::speedOfInterval() {
    QFETCH(int, interval);
    QFETCH(int, speed);
    QCOMPARE(int(TMachineClock::SpeedOfInterval(interval)), speed);
    QCOMPARE(TMachineClock::SpeedOfInterval(TMachineClock::IntervalOf(TSpeed(speed))),
             TSpeed(speed));
}

// Play, Stop, a trap or a scenario: whoever sets the game core's flag, the
// signal follows, once per change.
void TstMachineClock::runStateFollowsEveryChange() {
    QSignalSpy spy(FClock.get(), &TMachineClock::RunningChanged);
    QVERIFY(!FClock->Running());
    FClock->SetRunning(true);
    FGame->SetRunning(true); // no change
    FGame->SetRunning(false);
    FBinding->SetEnabled(csGame, true); // straight on the binding, as a scenario call may
    QVERIFY(FGame->Running() && FClock->Running()); // the binding's flag is the one
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QCOMPARE(spy.at(2).at(0).toBool(), true);
    FScenario->SetRunning(true); // another core: no signal
    QCOMPARE(spy.size(), 3);
}

void TstMachineClock::stopToldOnce_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("text");
    QTest::newRow("a stop with its words") << 0 << int(srBreakpoint) << "Breakpoint at $0200";
    QTest::newRow("the flag cleared (the halt)") << 1 << int(srStop) << "";
    QTest::newRow("the flag cleared on the binding") << 2 << int(srStop) << "";
    QTest::newRow("a stopped core stopped") << 3 << int(srStop) << "";
    QTest::newRow("a step") << 4 << int(srStep) << "";
}

// However a core stops, the clock tells it once, with what stopped it.
void TstMachineClock::stopToldOnce() {
    QFETCH(int, how);
    QFETCH(int, reason);
    QFETCH(QString, text);
    if (how < 3) FClock->SetRunning(true);
    QList<TStopInfo> stops;
    connect(FClock.get(), &TMachineClock::CoreStopped, this,
            [&stops](const TStopInfo &Stop) { stops.append(Stop); });
    TStopInfo stop;
    stop.Reason = srBreakpoint;
    stop.Address = 0x0200;
    stop.Text = QStringLiteral("Breakpoint at $0200");
    switch (how) {
    case 0: FClock->StopCore(stop); break;
    case 1: FGame->SetRunning(false); break;
    case 2: FBinding->SetEnabled(csGame, false); break;
    case 3: FClock->StopCore(csGame, srStop); break;
    default: FClock->StepCore(csGame); break;
    }
    QCOMPARE(stops.size(), 1);
    QCOMPARE(int(stops[0].Reason), reason);
    QCOMPARE(stops[0].Core, uint8_t(csGame));
    QCOMPARE(stops[0].Text, text);
    QCOMPARE(int(FClock->StopReason()), reason);
    QVERIFY(!FClock->Running() && !FGame->Running());
}

void TstMachineClock::timedSpeedStepsOncePerInterval() {
    FClock->SetSpeed(spVerySlow);
    QSignalSpy refreshes(FClock.get(), &TMachineClock::Refresh);
    FClock->SetRunning(true);
    FClock->Frame(); // paced: the first step is one interval away
    QCOMPARE(FGame->RegX(), quint8(0));
    FClock->SetPaced(false);
    for (int i = 0; i < 6; ++i)
        FClock->Frame(); // unpaced: one step a frame, refreshed each time
    QCOMPARE(FBinding->CycleCount(csGame), uint64_t(3 * 2 + 3 * 3));
    QCOMPARE(FGame->RegX(), quint8(3));
    QCOMPARE(refreshes.size(), 6);
}

// Real time: frames from the event loop run the game core, and a speed change
// or Stop takes effect at once.
void TstMachineClock::realTimeRunsInFrames() {
    FClock->SetSpeed(spRealtime);
    FClock->SetRunning(true);
    FClock->Frame();
    QVERIFY(GameCycles() < 20000); // no more than the wall clock allows
    QTRY_VERIFY(GameCycles() > 20000);
    FClock->SetSpeed(spVerySlow);
    const uint64_t atChange = GameCycles();
    QTest::qWait(100);
    QVERIFY(GameCycles() - atChange < 10);
    FClock->SetSpeed(spRealtime);
    QTRY_VERIFY(GameCycles() - atChange > 20000);
    FClock->SetRunning(false);
    const uint64_t stopped = GameCycles();
    QTest::qWait(50);
    QCOMPARE(GameCycles(), stopped);
}

void TstMachineClock::scenarioDrives_data() {
    QTest::addColumn<int>("drive");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("gameRuns");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("scenarioMoves");
    QTest::addColumn<bool>("gameMoves");
    QTest::addColumn<bool>("lockstep"); // one shared step per frame
    QTest::newRow("loop, scenario alone")
        << int(sdLoop) << 0 << false << 1 << true << false << false;
    QTest::newRow("loop, game in real time beside it")
        << int(sdLoop) << 0 << true << 1 << true << true << false;
    QTest::newRow("timer: one shared step a tick")
        << int(sdTimer) << 5 << true << 4 << true << true << true;
    QTest::newRow("timer at 0 ms never ticks")
        << int(sdTimer) << 0 << false << 4 << false << false << false;
    QTest::newRow("off: the game runs alone")
        << int(sdOff) << 0 << true << 1 << false << true << false;
}

void TstMachineClock::scenarioDrives() {
    QFETCH(int, drive);
    QFETCH(int, interval);
    QFETCH(bool, gameRuns);
    QFETCH(int, frames);
    QFETCH(bool, scenarioMoves);
    QFETCH(bool, gameMoves);
    QFETCH(bool, lockstep);
    FClock->SetPaced(false);
    FClock->SetSpeed(spRealtime);
    FClock->SetScenarioCore(FScenario.get());
    FClock->DriveScenario(TScenarioDrive(drive), interval);
    if (drive == sdLoop) FScenario->SetRunning(true); // as the runner does; off, it stays stopped
    FClock->SetRunning(gameRuns);
    for (int i = 0; i < frames; ++i)
        FClock->Frame();
    QCOMPARE(FScenario->RegY() != 0 || FBinding->CycleCount(csScenario) > 0, scenarioMoves);
    QCOMPARE(GameCycles() > 0, gameMoves);
    if (lockstep) {
        QCOMPARE(int(FScenario->RegY()), (frames + 1) / 2);
        QCOMPARE(int(FGame->RegX()), (frames + 1) / 2);
    }
}

// BRK into a halt that stops the core from inside the frame: the run state
// and the displays follow once the frame ends.
void TstMachineClock::haltInsideAFrameStopsAndRefreshes() {
    FGame->SetOnCall([this](TM6502 *, uint16_t, uint8_t) {
        FGame->SetRunning(false);
        return int32_t(0x0400);
    });
    FGame->SetCallback(ckCall, 0xFFF0);
    FGame->SetVectorIRQ(0xFFF0);
    FBinding->Memory()[0x0203] = 0x00; // INX; JMP -> INX; BRK
    FBinding->Memory()[0x0201] = 0x00;
    QSignalSpy running(FClock.get(), &TMachineClock::RunningChanged);
    QSignalSpy refreshes(FClock.get(), &TMachineClock::Refresh);
    FClock->SetPaced(false);
    FClock->SetSpeed(spRealtime);
    FClock->SetRunning(true);
    FClock->Frame();
    QVERIFY(!FClock->Running());
    QCOMPARE(FGame->RegX(), quint8(1));
    QCOMPARE(running.size(), 2);
    QCOMPARE(refreshes.size(), 1);
    FGame->SetOnCall({});
}

QTEST_MAIN(TstMachineClock)
#include "tst_machineclock.moc"
