// The runner window: its console, the caption and window calls of a
// scenario, and the restart key typed into the console.
#include "RunnerFixture.h"
#include "SCRunnerForm.h"

#include "Konsole.h"

#include <QTest>

using namespace scenariotest;

class TstSCRunnerForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void creation();
    void scenarioTalksThroughTheWindow();
    void typedKeys();

private:
    ScratchWorkDir FWork;
    std::unique_ptr<FakeHost> FHost;
    std::unique_ptr<TGameMachine> FMachine;
    std::unique_ptr<TSCRunnerForm> FForm;
};

// The game machine first, so that the runner takes core 1 as in the program.
void TstSCRunnerForm::init() {
    FWork.Enter();
    FreeM6502();
    FHost = std::make_unique<FakeHost>();
    FMachine = std::make_unique<TGameMachine>(*GetM6502(), *FHost);
    FHost->Wire(FMachine.get());
    FMachine->InitMachine();
    FForm = std::make_unique<TSCRunnerForm>(FMachine->Clock());
    FForm->SetGameCPU(&FMachine->MOS6502());
    FForm->SetOnGameAPI([this](uint8_t Code) { FMachine->GameAPICall(Code); });
}

void TstSCRunnerForm::cleanup() {
    FForm.reset();
    FMachine.reset();
    FHost.reset();
    FreeM6502();
    FWork.Leave();
}

void TstSCRunnerForm::creation() {
    QCOMPARE(FForm->windowTitle(), QStringLiteral("Scenario Runner"));
    QVERIFY(FForm->isWindow());
    QVERIFY(!FForm->isVisible());
    TKonsole *konsole = FForm->Konsole;
    QCOMPARE(konsole->Text(), QString()); // "Konsole" cleared at creation
    QCOMPARE(konsole->GetKonsoleMode(), kmRaw);
    QVERIFY(!konsole->GetEnforceCaps());
    QCOMPARE(konsole->font().pixelSize(), 20);
    QCOMPARE(konsole->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(konsole->palette().color(QPalette::Text), QColor(Qt::white));
    QCOMPARE(konsole->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(FForm->MOS6502().Core(), quint8(csScenario));
    QVERIFY(!FForm->Active());

    FForm->resize(500, 300);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    QCOMPARE(konsole->geometry(), FForm->rect());
}

void TstSCRunnerForm::scenarioTalksThroughTheWindow() {
    FMachine->MOS6502().Binding()->WriteString(QByteArray("Hello", 6), 0x3000);
    Asm program;
    program.Print(0x3000).Jsr(TitleCall).End();
    MakeCard(QStringLiteral("Scenarios/talk.smc"), {ScenarioBlock(program)});
    FForm->StartCard(QStringLiteral("Scenarios/talk.smc"));
    QVERIFY(FForm->isVisible());
    QTRY_VERIFY(!FForm->Active()); // the clock runs it from the event loop
    QCOMPARE(FForm->windowTitle(), QStringLiteral("Hello"));
    const QString text = FForm->Konsole->Text();
    QVERIFY2(text.endsWith(QLatin1String("Hello\nScenario ended.")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Konsole")));
    QVERIFY(!FForm->Active());
    QCOMPARE(FForm->Speed(), quint16(25));
}

// Keys never reach the console's text; "r" after the end runs the card again.
void TstSCRunnerForm::typedKeys() {
    Asm program;
    program.Inc(0x3000).End();
    MakeCard(QStringLiteral("Scenarios/again.smc"), {ScenarioBlock(program)});
    FForm->StartCard(QStringLiteral("Scenarios/again.smc"));
    QTRY_VERIFY(!FForm->Active());
    uint8_t *mem = FMachine->MOS6502().Memory();
    QCOMPARE(mem[0x3000], uint8_t(1));

    const QString ended = FForm->Konsole->Text();
    QVERIFY(ended.endsWith(QLatin1String("Scenario ended.")));
    QTest::keyClick(FForm->Konsole, Qt::Key_X);
    QCOMPARE(FForm->Konsole->Text(), ended);
    QCOMPARE(mem[0x3000], uint8_t(1));
    QTest::keyClick(FForm->Konsole, Qt::Key_R);
    QTRY_COMPARE(mem[0x3000], uint8_t(2));
    QCOMPARE(FForm->Konsole->Text(), ended);
}

QTEST_MAIN(TstSCRunnerForm)
#include "tst_scrunnerform.moc"
