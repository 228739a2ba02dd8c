// The runner window: its console, the caption and window calls of a
// scenario, and the restart key typed into the console.
#include "RunnerFixture.h"
#include "SCRunnerForm.h"

#include "Konsole.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace scenariotest;

class TstSCRunnerForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void creation();
    void scenarioTalksThroughTheWindow();
    void typedKeys();
    void placeBeside_data();
    void placeBeside();
    void newTextComesToTheFront();
    void firstSizeShowsWholeLines();
    void shippedTextsFit_data();
    void shippedTextsFit();

private:
    ScratchWorkDir FWork;
    std::unique_ptr<FakeHost> FHost;
    std::unique_ptr<TGameSession> FSession;
    TGameMachine *FMachine = nullptr;
    std::unique_ptr<TSCRunnerForm> FForm;
};

// The game machine first, so that the runner takes core 1 as in the program.
void TstSCRunnerForm::init() {
    FWork.Enter();
    FreeM6502();
    FHost = std::make_unique<FakeHost>();
    FSession = std::make_unique<TGameSession>(*GetM6502());
    FSession->SetView(FHost.get());
    FMachine = &FSession->Machine();
    FHost->Wire(FMachine);
    FForm = std::make_unique<TSCRunnerForm>(FSession->Runner());
}

void TstSCRunnerForm::cleanup() {
    FForm.reset();
    FMachine = nullptr;
    FSession.reset();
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

void TstSCRunnerForm::placeBeside_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("console");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("place");
    const QRect screen(0, 0, 1280, 1024);
    const QSize runner(700, 400);
    QTest::newRow("room on the right")
        << QRect(0, 30, 500, 400) << QRect(5, 60, 250, 300) << screen << QPoint(500, 30);
    QTest::newRow("room on the left")
        << QRect(700, 30, 500, 400) << QRect(705, 60, 250, 300) << screen << QPoint(0, 30);
    QTest::newRow("over the hex view")
        << QRect(0, 0, 1150, 464) << QRect(0, 50, 497, 380) << screen << QPoint(497, 0);
    QTest::newRow("a small screen") << QRect(0, 0, 1150, 464) << QRect(0, 50, 497, 380)
                                    << QRect(0, 0, 1024, 768) << QPoint(324, 0);
    QTest::newRow("low on the screen")
        << QRect(0, 900, 500, 400) << QRect(5, 930, 250, 300) << screen << QPoint(500, 624);
}

// Beside the main window if there is room, else not over its console, and
// always on the screen.
void TstSCRunnerForm::placeBeside() {
    QFETCH(QRect, main);
    QFETCH(QRect, console);
    QFETCH(QRect, screen);
    QFETCH(QPoint, place);
    const QRect r = PlaceBeside(main, console, QSize(700, 400), screen);
    QCOMPARE(r.topLeft(), place);
    QCOMPARE(r.size(), QSize(700, 400));
    QVERIFY(screen.contains(r));
    if (screen.width() >= 1280) QVERIFY(!r.intersects(console));
}

// A scenario's text brings the window up, beside the game's console and in
// front, while the keyboard stays with the game.
void TstSCRunnerForm::newTextComesToTheFront() {
    QWidget main;
    auto *layout = new QHBoxLayout(&main);
    auto *console = new QPlainTextEdit(&main);
    console->setFixedWidth(200);
    layout->addWidget(console);
    layout->addWidget(new QPlainTextEdit(&main));
    main.setGeometry(0, 0, 400, 300);
    main.show();
    QApplication::setActiveWindow(&main);
    console->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    FForm->SetGameConsole(console);
    FForm->resize(300, 200); // the offscreen screen is small

    FMachine->MOS6502().Binding()->WriteString(QByteArray("type: POKE 4096,42", 19), 0x3000);
    Asm program;
    program.Print(0x3000).End();
    MakeCard(QStringLiteral("Scenarios/talk.smc"), {ScenarioBlock(program)});
    FForm->StartCard(QStringLiteral("Scenarios/talk.smc"));
    QTRY_VERIFY(!FForm->Active());
    QVERIFY(FForm->isVisible());
    const QRect consoleArea(console->mapToGlobal(QPoint(0, 0)), console->size());
    const auto where = [](const QRect &R) {
        return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
    };
    QVERIFY2(
        !FForm->frameGeometry().intersects(consoleArea),
        qPrintable(where(FForm->frameGeometry()) + QStringLiteral(" over ") + where(consoleArea)));

    // Put away by the user, it comes back with the next text.
    FForm->showMinimized();
    QTRY_VERIFY(FForm->isMinimized());
    QApplication::setActiveWindow(&main);
    console->setFocus();
    FForm->StartCard(QStringLiteral("Scenarios/talk.smc"));
    QTRY_VERIFY(!FForm->Active());
    QVERIFY(FForm->isVisible());
    QVERIFY(!FForm->isMinimized());
    QVERIFY(FForm->Konsole->Text().contains(QStringLiteral("type: POKE 4096,42")));
    // The offscreen platform activates every window it shows; once shown,
    // bringing it back leaves the keyboard where it was.
    QCOMPARE(QApplication::focusWidget(), console);
}

// At its first size the console shows Columns characters on one row, also
// once the scroll bar is there.
void TstSCRunnerForm::firstSizeShowsWholeLines() {
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    for (int i = 0; i < 40; ++i)
        FForm->ConsoleWriteLn(QStringLiteral("line %1").arg(i));
    const QString longest(TSCRunnerForm::Columns, QLatin1Char('x'));
    FForm->ConsoleWriteLn(longest.left(TSCRunnerForm::Columns - 10) + QStringLiteral(" and words"));
    FForm->Konsole->toPlainText(); // the text reaches the widget
    QTRY_VERIFY(FForm->Konsole->verticalScrollBar()->isVisible());
    QTextDocument *doc = FForm->Konsole->document();
    QTextBlock last = doc->lastBlock();
    while (last.isValid() && last.text().isEmpty())
        last = last.previous();
    QCOMPARE(last.text().size(), TSCRunnerForm::Columns);
    QCOMPARE(last.layout()->lineCount(), 1);
}

void TstSCRunnerForm::shippedTextsFit_data() {
    QTest::addColumn<QString>("file");
    const QString course = QStringLiteral(SCENARIO_SOURCES_DIR "/course/");
    QTest::newRow("common") << course + QStringLiteral("common.txt");
    for (int n = 1; n <= 8; ++n) {
        for (const char *name : {"text.txt", "example.s"})
            QTest::newRow(qPrintable(QStringLiteral("lesson%1 %2").arg(n).arg(name)))
                << course + QStringLiteral("lesson%1/").arg(n) + QLatin1String(name);
    }
}

// The lessons print these files line by line.
void TstSCRunnerForm::shippedTextsFit() {
    QFETCH(QString, file);
    QFile f(file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QVERIFY(lines.size() > 3);
    for (const QByteArray &line : lines)
        QVERIFY2(line.size() <= TSCRunnerForm::Columns, line.constData());
}

QTEST_MAIN(TstSCRunnerForm)
#include "tst_scrunnerform.moc"
