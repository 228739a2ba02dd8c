// The scenario chooser over a "Scenarios" folder: the listing and its
// pictures, what each way of closing the window returns, and the description
// of the selected card.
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
    const int codeSize = int(Printed.size()) * 7 + 1;
    QList<int> at; // address of each stored string
    int address = 0xF000 + codeSize;
    for (const QByteArray &s : Stored) {
        at << address;
        address += int(s.size()) + 1;
    }
    QByteArray bytes = QByteArray::fromHex("00f0");
    for (int i : Printed) // LDA #<s, LDX #>s, JSR $FFD4
        bytes += QByteArray::fromHex("a9") + char(at[i] & 0xFF) + QByteArray::fromHex("a2") +
                 char(at[i] >> 8) + QByteArray::fromHex("20d4ff");
    bytes += '\x60'; // RTS, which reads as '`'
    for (const QByteArray &s : Stored)
        bytes += s + '\0';
    return bytes;
}

bool WriteFile(const QString &Name, const QByteArray &Bytes) {
    QFile f(Name);
    return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
}

QImage Picture(const QIcon &Icon) {
    return Icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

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
    void sampleCardsDescribeThemselves();
    void missingFolderListsNothing();

private:
    QModelIndex Row(const QString &Name) const;
    QStringList Names() const;
    void Select(const QString &Name);

    std::unique_ptr<QTemporaryDir> FDir;
    QString FOld;
    std::unique_ptr<TScenarioChooser> FChooser;
};

void TstScenarioChooser::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FOld = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FDir->path()));
    QDir dir(FDir->path());
    QVERIFY(dir.mkpath(QStringLiteral("Scenarios/zfolder")));
    QVERIFY(dir.mkpath(QStringLiteral("Scenarios/afolder")));
    for (const char *name :
         {"Scenarios/afolder/inner.smc", "Scenarios/b.smc", "Scenarios/c.SMC", "Scenarios/d.txt"})
        QVERIFY(WriteFile(QString::fromLatin1(name), QByteArray()));
    FChooser = std::make_unique<TScenarioChooser>();
}

void TstScenarioChooser::cleanup() {
    FChooser.reset();
    QDir::setCurrent(FOld);
    FDir.reset();
}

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

void TstScenarioChooser::Select(const QString &Name) {
    QVERIFY(QTest::qWaitFor([&] { return Row(Name).isValid(); }));
    FChooser->ScenarioList->setCurrentIndex(Row(Name));
}

// Folders first, then the cards, each sorted by name; nothing that cannot be
// played. Our own pictures; a caption that fits.
void TstScenarioChooser::windowAndListing() {
    QCOMPARE(FChooser->windowTitle(), QStringLiteral("Choose a Scenario to start!"));
    QFont bold = FChooser->font();
    bold.setBold(true);
    QVERIFY(FChooser->width() >
            QFontMetrics(bold).horizontalAdvance(FChooser->windowTitle()) + 100);
    QCOMPARE(FChooser->RootPath(), FDir->path() + QStringLiteral("/Scenarios"));
    const QStringList expected{"afolder", "zfolder", "b.smc"};
    QTRY_COMPARE_WITH_TIMEOUT(Names(), expected, 30000);
    for (const QString &name : expected) {
        const QIcon icon = qvariant_cast<QIcon>(Row(name).data(Qt::DecorationRole));
        const int image = name.endsWith(QLatin1String("folder")) ? fiFolder : fiScenario;
        QCOMPARE(Picture(icon), Picture(FileIcon(image)));
    }
    QVERIFY(Picture(FileIcon(fiScenario)) != Picture(FileIcon(fiUnknown)));
    QVERIFY(FChooser->ScenarioList->editTriggers() == QAbstractItemView::NoEditTriggers);
    QCOMPARE(FChooser->OKBtn->text().remove(u'&'), QStringLiteral("OK"));
    QCOMPARE(FChooser->CancelBtn->text().remove(u'&'), QStringLiteral("Cancel"));
}

void TstScenarioChooser::choose_data() {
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

void TstScenarioChooser::choose() {
    QFETCH(QString, select);
    QFETCH(QString, action);
    QFETCH(QString, result);
    bool acted = false;
    QTimer::singleShot(0, FChooser.get(), [&] {
        QVERIFY(QTest::qWaitForWindowExposed(FChooser.get()));
        QTreeView *list = FChooser->ScenarioList;
        if (!select.isEmpty()) Select(select);
        acted = true;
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
            QVERIFY(list->isExpanded(list->currentIndex()));
            const QModelIndex folder = list->currentIndex();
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
    QCOMPARE(chosen, result.isEmpty() ? QString() : FChooser->RootPath() + '/' + result);
}

// The panel under the list shows what the selected card says.
void TstScenarioChooser::description() {
    QVERIFY(WriteFile(QStringLiteral("Scenarios/b.smc"),
                      Card({{"INFO", btAnsiString, "Count to ten on the display."}})));
    QString shown;
    QTimer::singleShot(0, FChooser.get(), [&] {
        QVERIFY(FChooser->Description->toPlainText().contains(QStringLiteral("Pick")));
        Select(QStringLiteral("b.smc"));
        shown = FChooser->Description->toPlainText();
        QVERIFY(FChooser->OKBtn->isEnabled());
        Select(QStringLiteral("zfolder"));
        QVERIFY(!FChooser->OKBtn->isEnabled());
        QVERIFY(FChooser->Description->toPlainText().contains(QStringLiteral("Pick")));
        FChooser->reject();
    });
    FChooser->Choose();
    QCOMPARE(shown, QStringLiteral("Count to ten on the display."));
}

void TstScenarioChooser::cardDescription_data() {
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("description");
    // Stored in another order than printed, as an optimising compiler does.
    const QByteArray scenario =
        Program({"Halfway there!", "Counter", "Press a key ten times.\nThe display counts.\n",
                 "You quit at %u.\n", "Not printed, not shown."},
                {1, 1, 2, 3, 0});
    const QString lines = "Press a key ten times.\nThe display counts.\nHalfway there!";
    QTest::newRow("scenario lines in the order printed")
        << Card({{"Counter", btScenario, scenario}}) << lines;
    QTest::newRow("description block wins")
        << Card({{"Counter", btScenario, scenario},
                 {"ABOUT", btAnsiString, QByteArray("Line one\r\nLine two\0rest", 22)}})
        << "Line one\nLine two";
    QTest::newRow("empty description block falls back")
        << Card({{"ABOUT", btAnsiString, ""}, {"Counter", btScenario, scenario}}) << lines;
    QTest::newRow("no code that points: the strings as stored")
        << Card({{"S", btScenario, Program({"Go on now, player one.", "x\x01y", "Then stop."})}})
        << "Go on now, player one.\nThen stop.";
    QTest::newRow("game block only") << Card({{"game", btProgram, scenario}}) << "";
    QTest::newRow("no text in the program")
        << Card({{"S", btScenario, QByteArray::fromHex("00f0a9008d00ff60")}}) << "";
    QTest::newRow("not a card") << QByteArray("hello world, no card") << "";
    QTest::newRow("empty file") << QByteArray() << "";
}

void TstScenarioChooser::cardDescription() {
    QFETCH(QByteArray, card);
    QFETCH(QString, description);
    QCOMPARE(CardDescription(card), description);
    QVERIFY(WriteFile(QStringLiteral("Scenarios/x.smc"), card));
    QCOMPARE(ScenarioDescription(QStringLiteral("Scenarios/x.smc")), description);
}

// The cards we ship open with their titles and first instructions.
void TstScenarioChooser::sampleCardsDescribeThemselves() {
    const struct {
        const char *Card;
        const char *First;
    } samples[] = {{"FirstSteps.smc", "First Steps with BASIC"},
                   {"SegmentCounter.smc", "Segment Counter"},
                   {"SaveAndLoad.smc", "Save and Load"}};
    for (const auto &sample : samples) {
        const QString path = QStringLiteral(SAMPLE_CARDS_DIR "/") + QLatin1String(sample.Card);
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY2(!before.isEmpty(), sample.Card);
        const QStringList lines = ScenarioDescription(path).split(u'\n');
        QVERIFY2(lines.size() >= 2, sample.Card);
        QCOMPARE(lines[0], QLatin1String(sample.First));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before); // only read
    }
}

void TstScenarioChooser::missingFolderListsNothing() {
    QVERIFY(QDir(QStringLiteral("Scenarios")).removeRecursively());
    FChooser = std::make_unique<TScenarioChooser>();
    QCOMPARE(FChooser->ScenarioList->model()->rowCount(FChooser->ScenarioList->rootIndex()), 0);
    QTimer::singleShot(0, FChooser.get(), [this] { FChooser->reject(); });
    QCOMPARE(FChooser->Choose(), QString());

    // A folder made later is listed by the next Choose.
    QVERIFY(QDir().mkpath(QStringLiteral("Scenarios")));
    QVERIFY(WriteFile(QStringLiteral("Scenarios/late.smc"), QByteArray()));
    QTimer::singleShot(0, FChooser.get(), [this] {
        Select(QStringLiteral("late.smc"));
        FChooser->accept();
    });
    QCOMPARE(FChooser->Choose(), FChooser->RootPath() + QStringLiteral("/late.smc"));
}

QTEST_MAIN(TstScenarioChooser)
#include "tst_scenariochooser.moc"
