// The built-in BASIC image and the sandbox save state made from it.
#include "Resources.h"
#include "RunProcess.h"
#include "SaveState.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

uint16_t Word(const QByteArray &Memory, int At) {
    return uint16_t(uint8_t(Memory[At]) | uint8_t(Memory[At + 1]) << 8);
}

} // namespace

class TestSandbox : public QObject {
    Q_OBJECT
private slots:
    void imageFitsItsArea() {
        const QByteArray image = Resource(QStringLiteral("BASIC"));
        QVERIFY(!image.isEmpty());
        QVERIFY2(image.size() < 16 * 1024, qPrintable(QString::number(image.size())));
    }

    void sandboxState() {
        const TSaveState s = TSaveState::Decode(Resource(QStringLiteral("SANDBOX")));
        QCOMPARE(s.Interval, uint16_t(25));
        QVERIFY(s.UpdateCycle && s.UpdateReg && s.EnforceCaps);
        QVERIFY(!s.CFFA1);
        QCOMPARE(s.KonsoleMode, int32_t(kmRaw));
        QCOMPARE(s.CardName, QByteArray("Cards/sandbox.kmc"));
        const QList<QByteArray> lines = s.ConsoleText.trimmed().split('\n');
        QCOMPARE(lines.last(), QByteArray("Ready"));
        QVERIFY(s.ConsoleText.contains("7167 Bytes free"));

        // The image sits at $5000 and owns the reset and IRQ vectors.
        const QByteArray image = Resource(QStringLiteral("BASIC"));
        QCOMPARE(s.Memory.mid(0x5000, image.size()).size(), image.size());
        QCOMPARE(Word(s.Memory, 0xFFFC), uint16_t(0x5000));
        const uint16_t irq = Word(s.Memory, 0xFFFE);
        QVERIFY(irq >= 0x5000 && irq < 0x5000 + image.size());
        // The pointers: program, variables, arrays, end of arrays, strings,
        // string utility, end of memory.
        const uint16_t pointers[] = {0x0401, 0x0403, 0x0403, 0x0403, 0x2000, 0x2000, 0x2000};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(Word(s.Memory, 0x79 + 2 * i), pointers[i]);
        // The core waits for a key inside the interpreter.
        QVERIFY(s.Registers.PC >= 0x5000 && s.Registers.PC < 0x5000 + image.size());
    }

    // The build step refuses an image whose dialogue does not end at Ready,
    // or that never waits for a key.
    void sandboxStepRefusesBadImages_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("reason");
        // LDA #'H'; STA $FFD0; then poll for keys for ever.
        QTest::newRow("no Ready") << QByteArray::fromHex("a9488dd0ffade0ff10fb4c0550")
                                  << "did not end at Ready";
        // JMP $5000: never asks for a key.
        QTest::newRow("no key wait") << QByteArray::fromHex("4c0050") << "did not wait for a key";
    }
    void sandboxStepRefusesBadImages() {
        QFETCH(QByteArray, image);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("image.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(image);
        file.close();
        const QString out = dir.filePath(QStringLiteral("sandbox.sav"));
        const RunResult r = RunProcess(QStringLiteral(VANTREL_MKSANDBOX), {file.fileName(), out},
                                       QByteArray(), dir.path());
        QVERIFY(r.finished);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(reason.toLatin1()), r.err.constData());
        QVERIFY(!QFile::exists(out));
    }

    // The start-up dialogue run headless, and what FRE(0) then finds.
    void coldStart_data() {
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("free");
        QTest::newRow("$2000") << QByteArray("C\n$2000\n") << "7167 Bytes free"
                               << " 7165 ";
        QTest::newRow("decimal") << QByteArray("C\n4096\n") << "3071 Bytes free"
                                 << " 3069 ";
        QTest::newRow("largest") << QByteArray("C\n\n") << "19455 Bytes free"
                                 << " 19453 ";
        QTest::newRow("bad answer asked again")
            << QByteArray("C\nlots\n$2000\n") << "7167 Bytes free"
            << " 7165 ";
    }
    void coldStart() {
        QFETCH(QByteArray, answers);
        QFETCH(QString, report);
        QFETCH(QString, free);
        QTemporaryDir dir;
        const RunResult r =
            RunProcess(QStringLiteral(VANTREL_RUN),
                       {QStringLiteral("--basic-cold"), QStringLiteral("--max-cycles"),
                        QStringLiteral("100000000")},
                       answers + "PRINT FRE(0)\n", dir.path());
        QVERIFY2(r.finished && r.code == 0, r.err.constData());
        const QString out = QString::fromLatin1(r.out);
        QVERIFY2(out.contains(report), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("PRINT FRE(0)\n") + free + QLatin1String("\nReady\n")),
                 qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestSandbox)
#include "tst_sandbox.moc"
