// The console model's input rules: line editing in command mode and keys
// typed ahead (pasted text) that wait until the program asks for a key.
#include "KonsoleModel.h"

#include <QTest>

class TstKonsoleModel : public QObject {
    Q_OBJECT

private slots:
    void commandLineEditing_data();
    void commandLineEditing();
    void echoBackspaceJoinsLines();
    void typedAheadKeysWaitForTheProgram_data();
    void typedAheadKeysWaitForTheProgram();
    void typingQueuesBehindWaitingKeys();
    void clearQueueStopsAPaste();
    void scrollbackKeepsTheNewestLines();

private:
    // A model whose handlers record what reaches the program.
    struct Probe {
        TKonsoleModel M;
        QByteArray Keys;
        QStringList Commands;
        explicit Probe(TKonsoleMode Mode) {
            M.SetMode(Mode);
            M.OnCharacter = [this](char &Key) { Keys.append(Key); };
            M.OnCommand = [this](const QString &cmd, const QString &params) {
                Commands << cmd + QLatin1Char('|') + params;
            };
        }
        void Type(const QByteArray &Keys) {
            for (char k : Keys)
                M.TypeKey(k);
        }
    };
};

// Each row writes Output to the screen first, then types Typed; Text is the whole screen
// afterwards, and Commands lists each handed line as "cmd|params".
void TstKonsoleModel::commandLineEditing_data() {
    QTest::addColumn<QString>("output"); // printed by the program before typing
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("commands");

    // Two of the four backspaces remove B and A, and the other two are expected to stop at the
    // printed "> ". The handed line still includes the prompt, which splits at its space into ">"
    // and "X".
    QTest::newRow("prompt kept from backspaces")
        << "> " << QByteArray("AB\b\b\b\bX\r") << "> X" << QStringList{">|X"};
    // The line splits at its first space into "LOAD" and "GAME", and the earlier output line
    // "READY" plays no part in the command.
    QTest::newRow("typed line after output")
        << "READY\n"
        << QByteArray("LOAD GAME\r") << "READY\nLOAD GAME" << QStringList{"LOAD|GAME"};
    // Enter hands "RUN" over with empty params. The trailing backspace is expected to leave that
    // finished line on screen.
    QTest::newRow("backspace after Enter leaves the handed line")
        << "" << QByteArray("RUN\r\b") << "RUN" << QStringList{"RUN|"};
    // \x01 and \x7F never appear in Text, and with no Enter typed no command is handed over.
    QTest::newRow("control characters dropped") << ""
                                                << QByteArray("A\x01\x7F"
                                                              "B")
                                                << "AB" << QStringList{};
}

void TstKonsoleModel::commandLineEditing() {
    QFETCH(QString, output);
    QFETCH(QByteArray, typed);
    QFETCH(QString, text);
    QFETCH(QStringList, commands);
    Probe p(kmCommand);
    // Output goes through Write one character at a time, so the prompt and lines are built the way
    // a program prints them.
    for (const QChar c : output)
        p.M.Write(QString(c));
    p.Type(typed);
    QCOMPARE(p.M.Text(), text);
    QCOMPARE(p.Commands, commands);
    // In command mode every key is kept for line editing; OnCharacter never fires.
    QVERIFY(p.Keys.isEmpty());
}

// Echo edits like a text box with the caret at the end; output never joins.
void TstKonsoleModel::echoBackspaceJoinsLines() {
    Probe p(kmEcho);
    p.Type("AB\r\bC");
    QCOMPARE(p.M.Text(), QStringLiteral("ABC"));
    // Echo mode still passes all five keys to the program, Enter and backspace included, while the
    // screen joins the lines.
    QCOMPARE(p.Keys, QByteArray("AB\r\bC"));
    p.M.Write(QStringLiteral("\r"));
    p.M.Write(QStringLiteral("\b"));
    // The program's "\r" opened an empty second line, and its "\b" stayed on that line.
    QCOMPARE(p.M.Lines(), (QStringList{"ABC", ""}));
}

void TstKonsoleModel::typedAheadKeysWaitForTheProgram_data() {
    QTest::addColumn<TKonsoleMode>("mode");
    QTest::addColumn<QByteArray>("pasted");
    QTest::addColumn<QList<QByteArray>>("perFeed"); // keys the program gets at each request
    QTest::addColumn<QStringList>("commands");

    // Each FeedKey delivers exactly one queued key; the fourth request finds the queue empty and
    // delivers nothing.
    QTest::newRow("raw: one key a request")
        << kmRaw << QByteArray("AB\r") << QList<QByteArray>{"A", "B", "\r", ""} << QStringList{};
    // No raw key ever reaches the program. The two lines ending in Enter become commands, while
    // "RUN" has no Enter and stays on screen unhanded, as the Text check expects.
    QTest::newRow("command: one line a request")
        << kmCommand << QByteArray("10 PRINT\r20 END\rRUN") << QList<QByteArray>{"", "", "", ""}
        << QStringList{"10|PRINT", "20|END"};
}

void TstKonsoleModel::typedAheadKeysWaitForTheProgram() {
    QFETCH(TKonsoleMode, mode);
    QFETCH(QByteArray, pasted);
    QFETCH(QList<QByteArray>, perFeed);
    QFETCH(QStringList, commands);
    Probe p(mode);
    // TypeAhead only queues the bytes; FeedKey, standing for the program's request, releases them.
    p.M.TypeAhead(pasted);
    QVERIFY(p.Keys.isEmpty()); // nothing goes before the program asks
    QVERIFY(p.Commands.isEmpty());
    for (const QByteArray &expected : perFeed) {
        p.Keys.clear();
        p.M.FeedKey();
        QCOMPARE(p.Keys, expected);
    }
    QCOMPARE(p.Commands, commands);
    if (mode == kmCommand) QCOMPARE(p.M.Text(), QStringLiteral("10 PRINT\n20 END\nRUN"));
    // Four requests are enough to empty the queue in both rows.
    QCOMPARE(p.M.QueuedKeys(), 0);
}

void TstKonsoleModel::typingQueuesBehindWaitingKeys() {
    Probe p(kmRaw);
    p.M.TypeAhead("AB");
    // While keys wait, a live keystroke is expected to queue behind them rather than jump ahead.
    p.M.TypeKey('C');
    QVERIFY(p.Keys.isEmpty());
    // FeedKey's result is treated as "a key was fed", so this loop drains the queue, here three
    // times.
    while (p.M.FeedKey()) {
    }
    QCOMPARE(p.Keys, QByteArray("ABC"));
    p.M.TypeKey('D'); // nothing waits: straight through
    QCOMPARE(p.Keys, QByteArray("ABCD"));
}

void TstKonsoleModel::clearQueueStopsAPaste() {
    Probe p(kmEcho);
    // With 1000 keys queued, one is fed and ClearQueue drops the other 999, so the next FeedKey
    // returns false.
    p.M.TypeAhead(QByteArray(1000, 'x'));
    p.M.FeedKey();
    p.M.ClearQueue();
    QVERIFY(!p.M.FeedKey());
    QCOMPARE(p.M.Text(), QStringLiteral("x"));
}

void TstKonsoleModel::scrollbackKeepsTheNewestLines() {
    TKonsoleModel m;
    m.SetMaxLines(3);
    for (int i = 1; i <= 5; ++i)
        m.WriteLn(QString::number(i));
    QCOMPARE(m.Lines(), (QStringList{"3", "4", "5"}));
    // SetText is held to the same limit: four lines come back as the last three.
    m.SetText(QStringLiteral("a\nb\nc\nd"));
    QCOMPARE(m.Lines(), (QStringList{"b", "c", "d"}));
}

// The test needs no application object, since the model shows no widgets.
QTEST_APPLESS_MAIN(TstKonsoleModel)
#include "tst_konsolemodel.moc"
