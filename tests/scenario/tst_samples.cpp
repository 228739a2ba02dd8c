// The sample scenario cards built from guest/scenarios, run headless beside
// the game machine: the scenario sets the game up, keys typed into the game
// console drive it, and the scenario notices the goal (or the game's end).
#include "Resources.h"
#include "RunnerFixture.h"

#include <QTest>

using namespace scenariotest;

namespace {

// The runner's closing console line when a scenario stops; the tests below expect it as the last
// line after the scenario's own messages.
const QString Ended = QStringLiteral("Scenario ended.");

} // namespace

// Each slot drives one sample card through the shared RunnerFixture, with keys typed into the game
// console through the host's key hook.
class TstSamples : public QObject {
    Q_OBJECT

private slots:
    // Every test row gets its own scratch folder and a freshly built machine, so cards copied or
    // written in one row never reach the next.
    void init() { F.Enter(); }
    // Leave returns false when RunWhile stopped a scenario after 60 million combined cycles of
    // both cores.
    void cleanup() { QVERIFY2(F.Leave(), "the scenario ran away"); }

    void cardsHoldScenarioAndGame_data();
    void cardsHoldScenarioAndGame();
    void segmentCounter_data();
    void segmentCounter();
    void saveAndLoad_data();
    void saveAndLoad();
    void firstSteps();

private:
    // Copies the built card into the scratch folder (the runner writes the
    // card back when the scenario ends) and returns its path there.
    QString Card(const QString &Name);
    // Starts the card; every time the game waits for a key with none typed,
    // the next key of Keys is typed into the game console. AtFirstKey runs
    // when the game first waits, before any key is typed.
    void Play(const QString &Card, const QByteArray &Keys, const std::function<void()> &AtFirstKey);

    RunnerFixture F;
    // Index of the next key of Keys to type; after Play it equals the number of keys typed, which
    // the tests compare with the whole key string.
    qsizetype FTyped = 0;
};

QString TstSamples::Card(const QString &Name) {
    const QString path = QStringLiteral("Scenarios/") + Name;
    // An empty path on a failed copy (for example a card missing from the build output) is caught
    // by Play's first check.
    if (!QFile::copy(QStringLiteral(SAMPLE_CARDS_DIR "/") + Name, path)) return {};
    // The runner writes the card back when the scenario ends, so the copy must be writable by its
    // owner.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void TstSamples::Play(const QString &CardPath, const QByteArray &Keys,
                      const std::function<void()> &AtFirstKey) {
    QVERIFY(!CardPath.isEmpty());
    FTyped = 0;
    bool first = true;
    // The hook captures Play's locals by reference, so it is valid only while Play runs; it types
    // at most one key per poll and types nothing once Keys is used up.
    F.Host->OnKeyWanted = [&] {
        // AtFirstKey runs before any key is typed, even when Keys is empty, and only on the first
        // poll.
        if (first && AtFirstKey) AtFirstKey();
        first = false;
        if (FTyped >= Keys.size()) return;
        char key = Keys.at(FTyped++);
        F.Machine->KonsoleCharacter(key);
    };
    F.Runner->StartCard(CardPath);
    // Frames run until the scenario ends or neither its timer nor its own core can move it.
    F.Finish();
    // Cleared before first, Keys and AtFirstKey go out of scope, since the hook still refers to
    // them.
    F.Host->OnKeyWanted = nullptr;
}

void TstSamples::cardsHoldScenarioAndGame_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("game");
    QTest::newRow("Segment Counter") << "SegmentCounter.smc"
                                     << "counter";
    QTest::newRow("Save and Load") << "SaveAndLoad.smc"
                                   << "notes";
}

// Block 1 is the scenario at $F000, block 2 the game at $2000 under the
// title the scenario loads.
void TstSamples::cardsHoldScenarioAndGame() {
    QFETCH(QString, card);
    QFETCH(QString, game);
    TMemCard mc(QStringLiteral(SAMPLE_CARDS_DIR "/") + card, 4096);
    TBlockHeader rec;
    // FindBlockType returns the block's number, so 1 means the scenario is the card's first block.
    QCOMPARE(mc.FindBlockType(btScenario, rec), 1);
    QCOMPARE(rec.AppType, atVantrel);
    // The load address comes first, low byte first: 00 F0 is $F000, as ScenarioBlock writes it.
    QCOMPARE(mc.ReadBlock(1).left(2), QByteArray::fromHex("00F0"));
    mc.ReadBlockHeader(2, rec);
    QCOMPARE(rec.Title, game);
    QCOMPARE(rec.BlockType, btProgram);
    const QByteArray block = mc.ReadBlock(2);
    QCOMPARE(block.left(2), QByteArray::fromHex("0020"));
    // DataSize counts the program without its two-byte load address, so it fits in the block size
    // minus 2, here at most 4094.
    QVERIFY(rec.DataSize > 0 && rec.DataSize <= mc.BlockSize() - 2);
    mc.Close();
}

void TstSamples::segmentCounter_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("last");
    QTest::newRow("ten keys") << QByteArray("abcde12345") << 10
                              << QStringList{"Halfway there!",
                                             "Well done: the display reads 0010!"};
    // q quits the game, so only x and y count and the count is 2.
    QTest::newRow("quit early") << QByteArray("xyq") << 2
                                << QStringList{"You quit at 2. Type r here to try again."};
}

void TstSamples::segmentCounter() {
    QFETCH(QByteArray, keys);
    QFETCH(int, count);
    QFETCH(QStringList, last);
    bool checkedStart = false;
    Play(Card(QStringLiteral("SegmentCounter.smc")), keys, [&] {
        // Set first, so the checks after Play prove the game waited for a key at least once.
        checkedStart = true;
        QCOMPARE(F.Console->Lines.value(0), QStringLiteral("Segment Counter"));
        QCOMPARE(F.Console->Caption, QStringLiteral("Segment Counter"));
        QVERIFY(F.Machine->SegDisplayEnabled());
        QCOMPARE(F.Host->SegmentShown, 1);
        // The game runs from its own load area, not the scenario's code at $F000.
        QVERIFY(F.Game().RegPC() >= 0x2000 && F.Game().RegPC() < 0x3000);
        QVERIFY(F.Host->Konsole.Text().contains(QStringLiteral("Press any key to count")));
        // The default $EE tells a digit that was never set apart from one that shows 0.
        QCOMPARE(F.Host->Digits.value(4, 0xEE), uint8_t(0));
    });
    QVERIFY(checkedStart);
    QCOMPARE(FTyped, keys.size());
    QVERIFY(!F.Runner->Active());
    QCOMPARE(F.Console->Lines.mid(0, 3),
             QStringList({"Segment Counter", "Click the game console and press any key ten times.",
                          "Each key counts one up on the console and on the display."}));
    // From the fourth line on come only the scenario's reactions, then its closing line.
    QCOMPARE(F.Console->Lines.mid(3), last + QStringList{Ended});
    QCOMPARE(int(F.Mem()[0x0200]), count);
    const QList<uint8_t> digits{F.Host->Digits.value(1), F.Host->Digits.value(2),
                                F.Host->Digits.value(3), F.Host->Digits.value(4)};
    // The third and fourth digits are tens and units: ten keys give 0, 0, 1, 0 and two keys give
    // 0, 0, 0, 2.
    QCOMPARE(digits, QList<uint8_t>({0, 0, uint8_t(count / 10), uint8_t(count % 10)}));
    QVERIFY(F.Host->Lines().contains(QStringLiteral("Count: %1").arg(count)));
}

void TstSamples::saveAndLoad_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QStringList>("last");
    QTest::addColumn<QStringList>("gameLines");
    const QString done = QStringLiteral("Well done: the note went to the card and came back!");
    const QString saved = QStringLiteral("Saved! Now press r to read it back.");
    QTest::newRow("save, list, read")
        << QByteArray("slr") << QStringList{saved, done}
        << QStringList{"Saved NOTE.TXT.", "Card contents:", "  1: NOTE.TXT",
                       "Read 17 bytes: \"Kept on the card.\""};
    // Upper-case keys work as their lower-case forms here: the first R finds no note, S saves it,
    // the second R reads it back.
    QTest::newRow("read before saving")
        << QByteArray("RSR") << QStringList{saved, done}
        << QStringList{"NOTE.TXT is not on the card. Press s first.", "Saved NOTE.TXT."};
    QTest::newRow("quit after saving")
        << QByteArray("sq") << QStringList{saved, "The game ended early. Type r here to try again."}
        << QStringList{"Saved NOTE.TXT.", "Bye."};
}

void TstSamples::saveAndLoad() {
    QFETCH(QByteArray, keys);
    QFETCH(QStringList, last);
    QFETCH(QStringList, gameLines);
    bool checkedStart = false;
    Play(Card(QStringLiteral("SaveAndLoad.smc")), keys, [&] {
        checkedStart = true;
        QCOMPARE(F.Console->Lines.value(0), QStringLiteral("Save and Load"));
        QVERIFY(F.Machine->CFFA1Installed());
        QCOMPARE(F.Machine->Memcard().Filename(), QStringLiteral("Cards/storage.kmc"));
        QCOMPARE(F.Host->CardName, QStringLiteral("Cards/storage.kmc"));
        QVERIFY(F.Host->Konsole.Text().contains(QStringLiteral("s: save the note")));
    });
    QVERIFY(checkedStart);
    QCOMPARE(FTyped, keys.size());
    QVERIFY(!F.Runner->Active());
    // The second scenario line names the storage card the scenario gave the game.
    QCOMPARE(F.Console->Lines.value(1),
             QStringLiteral("The game now has a CFFA1 card: Cards/storage.kmc."));
    QCOMPARE(F.Console->Lines.mid(4), last + QStringList{Ended});
    for (const QString &line : gameLines)
        QVERIFY2(F.Host->Lines().contains(line), qPrintable(line));

    // The note is on the game's card as the device writes files.
    F.Machine->Memcard().SetActive(false);
    TMemCard card(QStringLiteral("Cards/storage.kmc"), 4096);
    // indexOf counts from 0 and block numbers from 1; a missing file gives -1, which becomes 0 and
    // fails the check.
    const int index = int(card.GetBlockList().indexOf(QStringLiteral("NOTE.TXT"))) + 1;
    QVERIFY(index > 0);
    TBlockHeader rec;
    card.ReadBlockHeader(index, rec);
    QCOMPARE(rec.BlockType, btBasic);
    QCOMPARE(rec.AppType, atCFFA1);
    // 17 is the length of "Kept on the card.", the note the game reports reading.
    QCOMPARE(rec.DataSize, quint16(17));
    QCOMPARE(card.ReadBlock(index).left(17), QByteArray("Kept on the card."));
    card.Close();
}

// The BASIC tour: the scenario loads BASIC, the player answers its questions,
// types a direct command and a program, and the scenario checks both.
void TstSamples::firstSteps() {
    // The BASIC image must be set before the card starts, because the scenario loads BASIC at its
    // beginning.
    F.Machine->SetBasicImage(Resource(QStringLiteral("BASIC")));
    bool checkedStart = false;
    // Keys: C and two Enters answer the scenario's questions, then a direct POKE, a two-line
    // program and RUN.
    Play(Card(QStringLiteral("FirstSteps.smc")),
         QByteArray("C\n\nPOKE 4096,42\n10 A = 6 * 7\n20 POKE 4097, A\nRUN\n"), [&] {
             checkedStart = true;
             QCOMPARE(F.Console->Lines.value(0), QStringLiteral("First Steps with BASIC"));
             QVERIFY(F.Machine->BasicLoaded());
             // The reset vector points at $5000, where the loaded BASIC starts.
             QCOMPARE(F.Game().VectorRST(), uint16_t(0x5000));
             QVERIFY(F.Game().RegPC() >= 0x5000 && F.Game().RegPC() < 0x9000);
         });
    QVERIFY(checkedStart);
    QVERIFY(!F.Runner->Active());
    QCOMPARE(int(F.Mem()[0x1000]), 42);
    // Cells 4096 and 4097 are $1000 and $1001; the direct POKE writes 42 to the first, the
    // program's 6 * 7 = 42 to the second.
    QCOMPARE(int(F.Mem()[0x1001]), 42);
    QCOMPARE(F.Console->Lines.mid(F.Console->Lines.size() - 3),
             QStringList({"Your program worked: 6 * 7 = 42 is in cell 4097.",
                          "Type LIST to see it again. Have fun with BASIC!", Ended}));
    QVERIFY(F.Host->Konsole.Text().contains(QStringLiteral("POKE 4096,42")));
}

QTEST_MAIN(TstSamples)
#include "tst_samples.moc"
