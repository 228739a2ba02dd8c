// vantrel-run and its card: unchanged cards are never rewritten, and a run
// ended by SIGINT or SIGTERM still writes the card's waiting changes.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace {

QByteArray ReadFile(const QString &Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString &Path, const QByteArray &Data) {
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size();
}

// A card of 16 blocks of 1024 bytes with blank records.
QByteArray NewCard() {
    QByteArray card(16 * 1024, '\0');
    card.replace(0, 7, QByteArray("KMC*\x01\x02\x00", 7));
    for (int n = 0; n < 16; ++n)
        card.replace(7 + 26 * n, 7, QByteArray("\x06NONAME", 7));
    return card;
}

// Inode and modification time: an atomic write changes both.
QPair<qulonglong, qlonglong> Identity(const QString &Path) {
    struct stat st {};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0) return {0, 0};
    return {qulonglong(st.st_ino), qlonglong(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

} // namespace

class TstRunCard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void unchangedCardIsNotRewritten_data();
    void unchangedCardIsNotRewritten();
    void signalWritesWaitingChanges_data();
    void signalWritesWaitingChanges();

private:
    QString Path(const QString &Name) const { return FDir->filePath(Name); }
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstRunCard::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TstRunCard::unchangedCardIsNotRewritten_data() {
    QTest::addColumn<QStringList>("args"); // "CARD" stands for the card's path
    QTest::addColumn<int>("code");
    QTest::newRow("refused: no bootable block") << QStringList{"CARD"} << 1;
    QTest::newRow("device installed, card only read")
        << QStringList{"--cffa1", "--card", "CARD", "--max-cycles", "1000", PROGRAM_LOOP}
        << 2; // the cycle limit ends it
}

void TstRunCard::unchangedCardIsNotRewritten() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const QString card = Path("c.kmc");
    QVERIFY(WriteFile(card, NewCard()));
    const auto before = Identity(card);
    args.replaceInStrings(QRegularExpression("^CARD$"), card);
    QProcess p;
    p.setWorkingDirectory(FDir->path());
    p.start(VANTREL_RUN, args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), code);
    QCOMPARE(Identity(card), before);
    QCOMPARE(ReadFile(card), NewCard());
}

void TstRunCard::signalWritesWaitingChanges_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TstRunCard::signalWritesWaitingChanges() {
    QFETCH(int, signal);
    const QString card = Path("c.kmc");
    QVERIFY(WriteFile(card, NewCard()));
    QProcess p;
    p.setWorkingDirectory(FDir->path());
    p.start(VANTREL_RUN, {"--cffa1", "--card", card, PROGRAM_CARDBURST});
    QVERIFY(p.waitForStarted());
    // The first save is written at once; the second follows within microseconds.
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(card).contains("ONE"), 30000);
    QTest::qWait(300);
    QCOMPARE(p.state(), QProcess::Running);
    QVERIFY(!ReadFile(card).contains("TWO")); // still waiting in memory
    ::kill(pid_t(p.processId()), signal);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit); // ended by the signal

    const QByteArray bytes = ReadFile(card);
    QCOMPARE(bytes.size(), qsizetype(16 * 1024));
    QCOMPARE(bytes.left(7), QByteArray("KMC*\x01\x02\x00", 7));
    QCOMPARE(bytes.mid(7 + 26, 4), QByteArray("\x03TWO"));
    QCOMPARE(bytes.mid(2 * 1024, 9), QByteArray("card data"));
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"c.kmc"});
}

QTEST_GUILESS_MAIN(TstRunCard)
#include "tst_runcard.moc"
