// The scenario chooser over a "Scenarios" folder: the listing and its
// pictures, what each way of closing the window returns, the description
// the selected card declares, and the lessons passed.
#include "Icons.h"
#include "MachineContract.h"
#include "ScenarioChooser.h"
#include "ScenarioInfo.h"

#include <QAbstractItemModel>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

// One block for Card: its title (its length is stored in one byte), its type byte, and its data
// (its size is stored in two bytes).
struct TBlock {
    QByteArray Title;
    quint8 Type;
    QByteArray Data;
};

// A card of 512-byte blocks holding Blocks from block 1 on.
QByteArray Card(const QList<TBlock> &Blocks) {
    constexpr int size = 512;
    QByteArray card(16 * size, '\0');
    card.replace(0, 7, QByteArray("KMC*\x01\x01\x00", 7));
    for (int i = 0; i < Blocks.size(); ++i) {
        const TBlock &b = Blocks[i];
        const int record = 7 + 26 * i;
        card[record] = char(b.Title.size());
        card.replace(record + 1, b.Title.size(), b.Title);
        card[record + 21] = char(b.Type);
        card[record + 24] = char(b.Data.size() & 0xFF);
        card[record + 25] = char(b.Data.size() >> 8);
        card.replace((i + 1) * size, b.Data.size(), b.Data);
    }
    return card;
}

// A scenario program at $F000: its load address, code that prints the
// strings Printed (indexes into Stored) in that order, then the strings as
// stored.
QByteArray Program(const QByteArrayList &Stored, const QList<int> &Printed = {}) {
    // Each printed string costs 7 bytes of code (LDA # 2, LDX # 2, JSR 3), and the RTS costs one
    // more. The two-byte load address is not loaded, so the strings start right after the code.
    // For Printed {1, 0}, codeSize is 15, so the first string is at $F00F. "Halfway there!" is 14
    // bytes plus its NUL, so the second string is at $F01E.
    const int codeSize = int(Printed.size()) * 7 + 1;
    QList<int> at; // address of each stored string
    int address = 0xF000 + codeSize;
    for (const QByteArray &s : Stored) {
        at << address;
        address += int(s.size()) + 1;
    }
    // The load address $F000, low byte first.
    QByteArray bytes = QByteArray::fromHex("00f0");
    for (int i : Printed) // LDA #<s, LDX #>s, JSR $FFD4
        bytes += QByteArray::fromHex("a9") + char(at[i] & 0xFF) + QByteArray::fromHex("a2") +
                 char(at[i] >> 8) + QByteArray::fromHex("20d4ff");
    bytes += '\x60'; // RTS, which reads as '`'
    for (const QByteArray &s : Stored)
        bytes += s + '\0';
    return bytes;
}

// True only when the file opens and every byte is written; an empty Bytes leaves an empty file.
bool WriteFile(const QString &Name, const QByteArray &Bytes) {
    QFile f(Name);
    return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
}

// Draws the icon at 16 pixels in one fixed format, so two icons compare pixel by pixel whatever
// their source.
QImage Picture(const QIcon &Icon) {
    return Icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Each test gets a fresh temporary working folder with a Scenarios tree and a new chooser. FDir
// holds that folder, FOld the working folder to return to, and FChooser the window under test.
class TstScenarioChooser : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAndListing();
    void choose_data();
    void choose();
    void description();
    void cardDescription_data();
    void cardDescription();
    void sampleCardsDescribeThemselves_data();
    void sampleCardsDescribeThemselves();
    void passedLessonsAreMarked();
    void missingFolderListsNothing();

private:
    QModelIndex Row(const QString &Name) const;
    QStringList Names() const;
    void Select(const QString &Name);

    std::unique_ptr<QTemporaryDir> FDir;
    QString FOld;
    std::unique_ptr<TScenarioChooser> FChooser;
};

// The chooser is made last, so its root is the Scenarios folder of the new working folder.
void TstScenarioChooser::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FOld = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FDir->path()));
    QDir dir(FDir->path());
    // zfolder is made before afolder, so the expected order shows a sort by name and not by
    // creation. Of the files, c.SMC and d.txt are there to be left out of the listing.
    QVERIFY(dir.mkpath(QStringLiteral("Scenarios/zfolder")));
    QVERIFY(dir.mkpath(QStringLiteral("Scenarios/afolder")));
    for (const char *name :
         {"Scenarios/afolder/inner.smc", "Scenarios/b.smc", "Scenarios/c.SMC", "Scenarios/d.txt"})
        QVERIFY(WriteFile(QString::fromLatin1(name), QByteArray()));
    FChooser = std::make_unique<TScenarioChooser>();
}

// The chooser goes first and the old working folder comes back before the temporary one is
// removed.
void TstScenarioChooser::cleanup() {
    FChooser.reset();
    QDir::setCurrent(FOld);
    FDir.reset();
}

// Searches only the rows directly under the list's root, in column 0, by shown text. It returns an
// invalid index when no row has that text, so a marked name must be given with its suffix.
QModelIndex TstScenarioChooser::Row(const QString &Name) const {
    const QAbstractItemModel *model = FChooser->ScenarioList->model();
    const QModelIndex root = FChooser->ScenarioList->rootIndex();
    for (int i = 0; i < model->rowCount(root); ++i)
        if (model->index(i, 0, root).data().toString() == Name) return model->index(i, 0, root);
    return {};
}

QStringList TstScenarioChooser::Names() const {
    const QAbstractItemModel *model = FChooser->ScenarioList->model();
    const QModelIndex root = FChooser->ScenarioList->rootIndex();
    QStringList names;
    for (int i = 0; i < model->rowCount(root); ++i)
        names.append(model->index(i, 0, root).data().toString());
    return names;
}

// The model fills in the background, so this waits for the row first. A failed wait returns from
// Select and fails the test, but the caller goes on.
void TstScenarioChooser::Select(const QString &Name) {
    QVERIFY(QTest::qWaitFor([&] { return Row(Name).isValid(); }));
    FChooser->ScenarioList->setCurrentIndex(Row(Name));
}

// Folders first, then the cards, each sorted by name; nothing that cannot be
// played. Our own pictures; a caption that fits.
void TstScenarioChooser::windowAndListing() {
    // The window must be wider than the caption in bold plus 100 pixels.
    QCOMPARE(FChooser->windowTitle(), QStringLiteral("Choose a Scenario to start!"));
    QFont bold = FChooser->font();
    bold.setBold(true);
    QVERIFY(FChooser->width() >
            QFontMetrics(bold).horizontalAdvance(FChooser->windowTitle()) + 100);
    QCOMPARE(FChooser->RootPath(), FDir->path() + QStringLiteral("/Scenarios"));
    const QStringList expected{"afolder", "zfolder", "b.smc"};
    // Up to 30 s, because the listing is read in the background.
    QTRY_COMPARE_WITH_TIMEOUT(Names(), expected, 30000);
    for (const QString &name : expected) {
        const QIcon icon = qvariant_cast<QIcon>(Row(name).data(Qt::DecorationRole));
        const int image = name.endsWith(QLatin1String("folder")) ? fiFolder : fiScenario;
        QCOMPARE(Picture(icon), Picture(FileIcon(image)));
    }
    // Without this the icon comparisons above could pass with a placeholder picture.
    QVERIFY(Picture(FileIcon(fiScenario)) != Picture(FileIcon(fiUnknown)));
    QVERIFY(FChooser->ScenarioList->editTriggers() == QAbstractItemView::NoEditTriggers);
    // The mnemonic ampersand is removed before comparing.
    QCOMPARE(FChooser->OKBtn->text().remove(u'&'), QStringLiteral("OK"));
    QCOMPARE(FChooser->CancelBtn->text().remove(u'&'), QStringLiteral("Cancel"));
}

void TstScenarioChooser::choose_data() {
    // The "ok enter esc" rows reach the last branch of choose, which checks that neither OK nor
    // Enter closes the window.
    QTest::addColumn<QString>("select"); // empty: nothing selected
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("result"); // relative to the root; empty: no choice
    QTest::newRow("double-click a card") << "b.smc"
                                         << "double-click"
                                         << "b.smc";
    QTest::newRow("OK with a card") << "b.smc"
                                    << "ok"
                                    << "b.smc";
    QTest::newRow("Enter with a card") << "b.smc"
                                       << "enter"
                                       << "b.smc";
    QTest::newRow("Esc with a card") << "b.smc"
                                     << "esc"
                                     << "";
    QTest::newRow("Cancel with a card") << "b.smc"
                                        << "cancel"
                                        << "";
    QTest::newRow("close box with a card") << "b.smc"
                                           << "close"
                                           << "";
    QTest::newRow("a card inside a folder") << "afolder"
                                            << "inner"
                                            << "afolder/inner.smc";
    QTest::newRow("nothing selected, then OK and Enter") << ""
                                                         << "ok enter esc"
                                                         << "";
    QTest::newRow("a folder, then OK and Enter") << "zfolder"
                                                 << "ok enter esc"
                                                 << "";
}

// Choose runs a modal loop, so the steps are queued with a zero timer to run inside it.
void TstScenarioChooser::choose() {
    QFETCH(QString, select);
    QFETCH(QString, action);
    QFETCH(QString, result);
    bool acted = false;
    QTimer::singleShot(0, FChooser.get(), [&] {
        QVERIFY(QTest::qWaitForWindowExposed(FChooser.get()));
        QTreeView *list = FChooser->ScenarioList;
        if (!select.isEmpty()) Select(select);
        // Set before the action so that acted shows the steps ran even when the action closes the
        // window.
        acted = true;
        // With nothing selected the index is invalid; only the click branches use this point.
        const QPoint at = list->visualRect(list->currentIndex()).center();
        if (action == QLatin1String("double-click")) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); // the first click
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else if (action == QLatin1String("ok")) {
            QTest::mouseClick(FChooser->OKBtn, Qt::LeftButton);
        } else if (action == QLatin1String("enter")) {
            QTest::keyClick(list, Qt::Key_Return);
        } else if (action == QLatin1String("esc")) {
            QTest::keyClick(list, Qt::Key_Escape);
        } else if (action == QLatin1String("cancel")) {
            QTest::mouseClick(FChooser->CancelBtn, Qt::LeftButton);
        } else if (action == QLatin1String("close")) {
            FChooser->close();
        } else if (action == QLatin1String("inner")) {
            // A double-click opens the folder and keeps the window.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            QVERIFY(FChooser->isVisible());
            // The double-click has expanded the folder instead of choosing it.
            QVERIFY(list->isExpanded(list->currentIndex()));
            const QModelIndex folder = list->currentIndex();
            // The folder's one card is loaded in the background.
            QVERIFY(QTest::qWaitFor([&] { return list->model()->rowCount(folder) == 1; }));
            list->setCurrentIndex(list->model()->index(0, 0, folder));
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // Nothing to confirm: OK is off and Enter does nothing.
            QVERIFY(!FChooser->OKBtn->isEnabled());
            QTest::mouseClick(FChooser->OKBtn, Qt::LeftButton);
            QTest::keyClick(list, Qt::Key_Return);
            QVERIFY(FChooser->isVisible());
            QTest::keyClick(list, Qt::Key_Escape);
        }
    });
    // Should the window stay open, this ends the modal loop.
    bool stayedOpen = false;
    QTimer::singleShot(10000, FChooser.get(), [&] {
        stayedOpen = true;
        FChooser->reject();
    });
    const QString chosen = FChooser->Choose();
    QVERIFY(acted);
    QVERIFY(!stayedOpen);
    QVERIFY(!FChooser->isVisible());
    // Result is relative to RootPath; an empty result expects a null string.
    QCOMPARE(chosen, result.isEmpty() ? QString() : FChooser->RootPath() + '/' + result);
}

// The panel under the list shows what the selected card declares.
void TstScenarioChooser::description() {
    // The program block prints its own string; only the description block must reach the panel.
    QVERIFY(WriteFile(
        QStringLiteral("Scenarios/b.smc"),
        Card({{"scenario", btScenario, Program({"Stray words of the program."}, {0})},
              {"description", btAnsiString, "Counter\nCount to ten on the display.\n"}})));
    QString shown;
    QTimer::singleShot(0, FChooser.get(), [&] {
        // "Pick" is part of the text shown while no card is selected.
        QVERIFY(FChooser->Description->toPlainText().contains(QStringLiteral("Pick")));
        Select(QStringLiteral("b.smc"));
        shown = FChooser->Description->toPlainText();
        QVERIFY(FChooser->OKBtn->isEnabled());
        Select(QStringLiteral("zfolder"));
        QVERIFY(!FChooser->OKBtn->isEnabled());
        QVERIFY(FChooser->Description->toPlainText().contains(QStringLiteral("Pick")));
        FChooser->reject();
    });
    // Ends by the reject above; the result is not checked here.
    FChooser->Choose();
    // The first line is the title, then a blank line, then the sentences.
    QCOMPARE(shown, QStringLiteral("Counter\n\nCount to ten on the display."));
}

void TstScenarioChooser::cardDescription_data() {
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("progress");
    // Prints the second string, then the first, so printed output differs from what is stored.
    const QByteArray scenario = Program({"Halfway there!", "Press a key ten times."}, {1, 0});
    // The block title is in capitals and the lines end in CR LF. The two sentence lines are joined
    // with a space, and the Progress line gives the goal. The size of 66 keeps the NUL, after
    // which "rest" is ignored. The example.s text block before it is passed over.
    QTest::newRow("title, sentences and goal")
        << Card({{"Counter", btScenario, scenario},
                 {"example.s", btAnsiString, "; source that is no description"},
                 {"DESCRIPTION", btAnsiString,
                  QByteArray("Counter\r\nCount to ten,\r\non the display.\r\n"
                             "Progress: Course 3\r\n\0rest",
                             66)}})
        << "Counter"
        << "Count to ten, on the display."
        << "Course 3";
    QTest::newRow("a title alone")
        << Card({{"description", btAnsiString, "Just a title"}}) << "Just a title"
        << ""
        << "";
    // The strings a program prints and other text blocks say nothing about the card.
    QTest::newRow("no description block")
        << Card({{"Counter", btScenario, scenario}, {"text", btAnsiString, "@p1\nLesson 1"}}) << ""
        << ""
        << "";
    // A block with this title but a program type gives nothing.
    QTest::newRow("a program block titled so")
        << Card({{"description", btProgram, "Not text"}}) << ""
        << ""
        << "";
    // Bytes that are no card, or none at all, give empty fields and no failure.
    QTest::newRow("not a card") << QByteArray("hello world, no card") << ""
                                << ""
                                << "";
    QTest::newRow("empty file") << QByteArray() << ""
                                << ""
                                << "";
}

// CardInfo on the bytes and ScenarioInfo on the written file must give the same fields.
void TstScenarioChooser::cardDescription() {
    QFETCH(QByteArray, card);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, progress);
    QVERIFY(WriteFile(QStringLiteral("Scenarios/x.smc"), card));
    for (const TScenarioInfo &info :
         {CardInfo(card), ScenarioInfo(QStringLiteral("Scenarios/x.smc"))}) {
        QCOMPARE(info.Title, title);
        QCOMPARE(info.Text, text);
        QCOMPARE(info.Progress, progress);
    }
}

// The cards we ship declare a title and a sentence or two; the lessons name
// their goal. Reading a card leaves it as it was.
void TstScenarioChooser::sampleCardsDescribeThemselves_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("progress");
    QTest::newRow("FirstSteps") << "FirstSteps.smc"
                                << "First Steps with BASIC"
                                << "";
    QTest::newRow("SegmentCounter") << "SegmentCounter.smc"
                                    << "Segment Counter"
                                    << "";
    QTest::newRow("SaveAndLoad") << "SaveAndLoad.smc"
                                 << "Save and Load"
                                 << "";
    // Lesson titles are only checked to start with "Lesson n of 8: "; each lesson's goal is
    // "Course n".
    for (int n = 1; n <= 8; ++n)
        QTest::newRow(qPrintable(QStringLiteral("Lesson%1").arg(n)))
            << QStringLiteral("Course/Lesson%1.smc").arg(n)
            << QStringLiteral("Lesson %1 of 8: ").arg(n) << QStringLiteral("Course %1").arg(n);
}

void TstScenarioChooser::sampleCardsDescribeThemselves() {
    QFETCH(QString, card);
    QFETCH(QString, title);
    QFETCH(QString, progress);
    const QString path = QStringLiteral(SAMPLE_CARDS_DIR "/") + card;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is read before and after ScenarioInfo to show that reading it changes nothing.
    const QByteArray before = f.readAll();
    f.close();
    const TScenarioInfo info = ScenarioInfo(path);
    QVERIFY2(info.Title.startsWith(title), qPrintable(info.Title));
    QCOMPARE(info.Progress, progress);
    // One or two sentences, and nothing of the program or its source.
    const qsizetype sentences = info.Text.count(QStringLiteral(". "));
    QVERIFY2(info.Text.endsWith(u'.') && sentences <= 1, qPrintable(info.Text));
    // Signs of program source, printed strings or block listings must not leak into the text.
    for (const char *stray : {";", "Well done", "type:", "LDA"})
        QVERIFY2(!info.Text.contains(QLatin1String(stray)), qPrintable(info.Text));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// Lessons passed are marked in the list and in the description; the
// progress file is only read, even when damaged.
void TstScenarioChooser::passedLessonsAreMarked() {
    const auto lesson = [](int N) {
        return Card(
            {{"description", btAnsiString,
              QStringLiteral("Lesson %1\nA lesson.\nProgress: Course %1\n").arg(N).toLatin1()}});
    };
    QVERIFY(WriteFile(QStringLiteral("Scenarios/l1.smc"), lesson(1)));
    QVERIFY(WriteFile(QStringLiteral("Scenarios/l2.smc"), lesson(2)));
    // "Other" names no card here, and l1 is not listed, so only l2 is marked.
    QVERIFY(WriteFile(QStringLiteral("Progress.json"), R"({"done": ["Course 2", "Other"]})"));
    // The mark is two spaces and "(passed)" after the file name.
    const QStringList marked{"afolder", "zfolder", "b.smc", "l1.smc", "l2.smc  (passed)"};
    QStringList names;
    QString description1, description2;
    QTimer::singleShot(0, FChooser.get(), [&] {
        (void)QTest::qWaitFor([&] { return Names() == marked; }, 30000); // compared below
        names = Names();
        Select(QStringLiteral("l1.smc"));
        description1 = FChooser->Description->toPlainText();
        // Set directly, as Select would also work; the row is found by its marked name.
        FChooser->ScenarioList->setCurrentIndex(Row(QStringLiteral("l2.smc  (passed)")));
        description2 = FChooser->Description->toPlainText();
        FChooser->accept();
    });
    // Accepting gives the plain path, without the mark.
    QCOMPARE(FChooser->Choose(), FChooser->RootPath() + QStringLiteral("/l2.smc"));
    QCOMPARE(names, marked);
    QCOMPARE(description1, QStringLiteral("Lesson 1\n\nA lesson."));
    // The passed note comes last, after another blank line.
    QCOMPARE(description2, QStringLiteral("Lesson 2\n\nA lesson.\n\nYou have passed this one."));

    // Read afresh at every Choose; a damaged file marks nothing and stays.
    const QByteArray damaged("{\"done\": [\"Course 1\",");
    QVERIFY(WriteFile(QStringLiteral("Progress.json"), damaged));
    const QStringList unmarked{"afolder", "zfolder", "b.smc", "l1.smc", "l2.smc"};
    // The same chooser reads the progress file again for this Choose.
    QTimer::singleShot(0, FChooser.get(), [&] {
        (void)QTest::qWaitFor([&] { return Names() == unmarked; }, 30000);
        names = Names();
        FChooser->reject();
    });
    FChooser->Choose();
    QCOMPARE(names, unmarked);
    QFile f(QStringLiteral("Progress.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The damaged file is left byte for byte.
    QCOMPARE(f.readAll(), damaged);
}

void TstScenarioChooser::missingFolderListsNothing() {
    // The new chooser is made after the folder is removed.
    QVERIFY(QDir(QStringLiteral("Scenarios")).removeRecursively());
    FChooser = std::make_unique<TScenarioChooser>();
    QCOMPARE(FChooser->ScenarioList->model()->rowCount(FChooser->ScenarioList->rootIndex()), 0);
    // Closes the window at once, so Choose returns a null string.
    QTimer::singleShot(0, FChooser.get(), [this] { FChooser->reject(); });
    QCOMPARE(FChooser->Choose(), QString());

    // A folder made later is listed by the next Choose.
    QVERIFY(QDir().mkpath(QStringLiteral("Scenarios")));
    QVERIFY(WriteFile(QStringLiteral("Scenarios/late.smc"), QByteArray()));
    // The same chooser lists the new folder at this Choose.
    QTimer::singleShot(0, FChooser.get(), [this] {
        Select(QStringLiteral("late.smc"));
        FChooser->accept();
    });
    QCOMPARE(FChooser->Choose(), FChooser->RootPath() + QStringLiteral("/late.smc"));
}

QTEST_MAIN(TstScenarioChooser)
#include "tst_scenariochooser.moc"
