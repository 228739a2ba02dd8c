// BASIC on the game machine where the headless runner cannot go: interrupts
// from outside (the main window's Brk / IRQ and NMI) and a reset.
#include "MachineFixture.h"
#include "Resources.h"
#include "SaveState.h"

#include <QtTest>

using namespace machinetest;

class TestBasicMachine : public QObject {
    Q_OBJECT
    MachineFixture F;

    void Type(const QByteArray &Keys) {
        for (char c : Keys)
            F.Host->PendingKeys.enqueue(c);
    }
    void Run(uint64_t Cycles) {
        F.Cpu().SetRunning(true);
        F.Cpu().Binding()->RunFor(F.Cpu().Core(), Cycles);
    }
    QString Console() const { return F.Host->Konsole.Text(); }

private slots:
    void init() {
        F.SetUp();
        F.Machine->SetBasicImage(Resource(QStringLiteral("BASIC")));
    }
    void cleanup() { F.TearDown(); }

    void interrupts_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<bool>("nmi");
        QTest::addColumn<QString>("expected");
        QTest::newRow("IRQ breaks")
            << QByteArray("10 GOTO 10\n") << false << "Break in line 10\nReady";
        QTest::newRow("NMI breaks")
            << QByteArray("10 A=A+1:GOTO 10\n") << true << "Break in line 10\nReady";
        QTest::newRow("IRQ handler")
            << QByteArray("10 ON IRQ 100\n20 IF PEEK(4096)=0 THEN 20\n30 PRINT \"BACK\"\n"
                          "40 END\n100 PRINT \"TICK\":POKE 4096,1:RETIRQ\n")
            << false << "TICK\nBACK\nReady";
        QTest::newRow("NMI handler")
            << QByteArray("10 ON NMI 100\n20 IF PEEK(4096)=0 THEN 20\n30 PRINT \"BACK\"\n"
                          "40 END\n100 PRINT \"NMI\":POKE 4096,1:RETURN\n")
            << true << "NMI\nBACK\nReady";
    }
    // The program runs a while, the interrupt comes from outside, and BASIC
    // breaks or runs the handler; CONT goes on after a break.
    void interrupts() {
        QFETCH(QByteArray, program);
        QFETCH(bool, nmi);
        QFETCH(QString, expected);
        F.Machine->ApplyState(TSaveState::Decode(Resource(QStringLiteral("SANDBOX"))));
        F.Mem()[0x1000] = 0;
        Type("NEW\n" + program + "RUN\n");
        Run(3'000'000);
        QVERIFY(F.Host->PendingKeys.isEmpty());
        const qsizetype before = Console().size();
        if (nmi)
            F.Cpu().NMI();
        else
            F.Cpu().IRQ();
        Run(1'000'000);
        QCOMPARE(Console().mid(before).trimmed(), expected);
        if (expected.startsWith(QLatin1String("Break"))) {
            Type("CONT\n");
            Run(1'000'000);
            QVERIFY(!Console().trimmed().endsWith(QLatin1String("Ready"))); // running again
        }
    }

    // Ctrl+C typed while a program runs (or waits) stops it; the key is taken.
    void ctrlCBreaks_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("loop") << QByteArray("10 A=A+1:GOTO 10\n");
        QTest::newRow("WAIT") << QByteArray("10 WAIT 4096,1\n");
    }
    void ctrlCBreaks() {
        QFETCH(QByteArray, program);
        F.Machine->ApplyState(TSaveState::Decode(Resource(QStringLiteral("SANDBOX"))));
        F.Mem()[0x1000] = 0;
        Type("NEW\n" + program + "RUN\n");
        Run(3'000'000);
        const qsizetype before = Console().size();
        char ctrlC = 3;
        F.Machine->KonsoleCharacter(ctrlC);
        Run(1'000'000);
        QCOMPARE(Console().mid(before).trimmed(), QStringLiteral("Break in line 10\nReady"));
        QVERIFY(!F.Machine->KeyWaiting());
        // The prompt takes a new line as usual.
        Type("PRINT 5\n");
        Run(1'000'000);
        QVERIFY2(Console().trimmed().endsWith(QLatin1String("PRINT 5\n 5 \nReady")),
                 qPrintable(Console()));
    }

    // A busy session (cold start, strings and their clean-up, arrays, errors,
    // LIST) writes nothing into the CFFA1 firmware area, the identification
    // bytes or page $FF beyond the console ports and the vectors.
    void staysOutOfForeignAreas() {
        const QByteArray fill = Pattern(0x10000, 5);
        F.Poke(0, fill);
        F.Machine->LoadBasic();
        Type("C\n\n"
             "10 DIM A$(50),B(20,3)\n"
             "20 FOR I=1 TO 400:A$(I AND 31)=A$(I AND 31)+CHR$(65+I-INT(I/26)*26)\n"
             "30 IF LEN(A$(I AND 31))>200 THEN A$(I AND 31)=MID$(A$(I AND 31),3)\n"
             "40 B(I AND 15,I AND 3)=SQR(I)*SIN(I):NEXT\n"
             "50 PRINT FRE(0);LEN(A$(7));HEX$(PEEK(1025))\n"
             "60 X=1/0\n"
             "RUN\nLIST\n");
        Run(200'000'000);
        QVERIFY2(Console().contains(QLatin1String("?Division by zero Error in line 60")),
                 qPrintable(Console()));
        const auto unchanged = [&](int From, int To) {
            for (int a = From; a <= To; ++a)
                if (F.Mem()[a] != uint8_t(fill[a]))
                    return QStringLiteral("$%1 changed").arg(a, 4, 16, QLatin1Char('0'));
            return QString();
        };
        for (const auto &[from, to] : {std::pair{0x9000, 0x91FF}, std::pair{0xAFDC, 0xAFDD},
                                       std::pair{0xFF00, 0xFFCF}, std::pair{0xFFE6, 0xFFF9}}) {
            const QString change = unchanged(from, to);
            QVERIFY2(change.isEmpty(), qPrintable(change));
        }
    }

    // A reset restarts the image; a warm start keeps the program.
    void warmStartAfterReset() {
        F.Machine->LoadBasic();
        Type("C\n$3000\n10 PRINT \"KEPT\"\n");
        Run(5'000'000);
        QVERIFY(Console().contains(QLatin1String("11263 Bytes free")));
        F.Host->Konsole.Clear();
        F.Cpu().Reset();
        Type("W\nRUN\n");
        Run(5'000'000);
        QVERIFY2(Console().contains(QLatin1String("RUN\nKEPT\n")), qPrintable(Console()));
        QCOMPARE(F.PeekWord(0x85), uint16_t(0x3000)); // the memory size stays
    }
};

QTEST_GUILESS_MAIN(TestBasicMachine)
#include "tst_basicmachine.moc"
