// The memory card explorer on temporary cards: the icon view, import, export,
// delete, properties, new cards, the binary viewer and bad card files.
#include "BinaryViewForm.h"
#include "BlockImages.h"
#include "BlockPropForm.h"
#include "BootProgram.h"
#include "CardTestUtil.h"
#include "ErrorBox.h"
#include "HexView.h"
#include "Icons.h"
#include "LazMemcard.h"
#include "MCExplorer.h"
#include "NewCardForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace cardtest;

namespace {

// Bytes 0, 1, 2, ... of the given length.
QByteArray Pattern(int Length, int Start = 0) {
    // Byte i is (Start + 7*i) & 0xFF, so Pattern(3) is 00 07 0E and the bytes repeat every 256.
    QByteArray data(Length, '\0');
    for (int i = 0; i < Length; ++i)
        data[i] = char((Start + i * 7) & 0xFF);
    return data;
}

// A fresh card of BlockSize written to Path.
void MakeCard(const QString &Path, int BlockSize) {
    // Constructing TMemCard with a path and block size writes a new card; Close releases the file
    // so the explorer can open it.
    TMemCard card(Path, BlockSize);
    card.Close();
}

// A card whose records 1..n are given (block data left zero).
void MakeCardWith(const QString &Path, const QList<TBlockHeader> &Records) {
    // Record i of the list becomes the header of block i+1 on a card of 1024-byte blocks; block
    // data stays zero.
    TMemCard card(Path, 1024);
    for (int i = 0; i < Records.size(); ++i)
        card.WriteBlockHeader(i + 1, Records.at(i));
    card.Close();
}

// Everything a test needs: a folder, an explorer with its dialogs replaced
// and the error messages it reported.
struct Fixture {
    QTemporaryDir dir;
    // Declared after dir so the folder exists before the explorer is built; the destructor resets
    // it explicitly so it is gone before the folder and the error handler go.
    std::unique_ptr<TMCExplorer> explorer = std::make_unique<TMCExplorer>();
    QStringList errors;
    QString importPath, exportPath;
    TErrorHandler previous;

    Fixture() {
        // Errors are gathered in a list instead of a message box so tests can count and read them;
        // the previous handler comes back only after the explorer is destroyed.
        previous = SetErrorHandler([this](const QString &Message) { errors << Message; });
        explorer->SetRootFolder(dir.path());
        explorer->ImportFolder = dir.path();
        // Dialogs run through replaceable callbacks so nothing blocks: import and export return
        // whatever path the test stored, empty meaning cancel, and both forms answer Rejected
        // unless a test overrides them.
        explorer->RunImportDialog = [this](QFileDialog &) { return importPath; };
        explorer->RunExportDialog = [this](QFileDialog &) { return exportPath; };
        explorer->RunBlockPropForm = [](TBlockPropForm &) { return int(QDialog::Rejected); };
        explorer->RunNewCardForm = [](TNewCardForm &) { return int(QDialog::Rejected); };
    }
    ~Fixture() {
        explorer.reset();
        SetErrorHandler(previous);
    }

    QString Path(const QString &Name) const { return dir.filePath(Name); }
    QString File(const QString &Name, const QByteArray &Data) const {
        const QString path = Path(Name);
        WriteAll(path, Data);
        return path;
    }
    // Block n is list row n-1; the view has no row for block 0.
    void Select(int Block) { explorer->CardView->setCurrentRow(Block - 1); }
    QString Caption(int Block) const { return explorer->CardView->item(Block - 1)->text(); }
    int Image(int Block) const {
        return explorer->CardView->item(Block - 1)->data(TMCExplorer::ImageIndexRole).toInt();
    }
    void Import(const QString &Path) {
        importPath = Path;
        explorer->ImportBlock();
    }
    // Closes the card so that its file holds every change.
    QByteArray CardBytes(const QString &Path) {
        // Every call closes the card, so a test that uses the explorer afterwards must reopen it.
        explorer->Memcard->SetActive(false);
        return ReadAll(Path);
    }
    QByteArray BlockBytes(const QString &Card, int Block, int BlockSize) {
        return CardBytes(Card).mid(qsizetype(Block) * BlockSize, BlockSize);
    }
    TBlockHeader Record(const QString &Card, int Block) {
        // The record of block n starts at 7 + 26*(n-1); block 3's is at offset 59.
        return TBlockHeader::FromBytes(CardBytes(Card), 7 + 26 * (Block - 1));
    }
};

// What the properties dialog showed when it was opened.
struct TShownProps {
    QString title, app, type, loadAddr, hint;
    // -1 marks values the form never reported.
    int size = -1, maximum = -1;
    bool addressShown = false, bootableShown = false, bootable = false;
};

} // namespace

// Each private slot is one test run by Qt Test; _data slots supply rows to the slot of the same
// name.
class TestMCExplorer : public QObject {
    Q_OBJECT

private slots:
    void windowLayout();
    void treeImages_data();
    void treeImages();
    void treeListsFoldersAndCards();
    void importBinary();
    void importPrg();
    void importTooLong_data();
    void importTooLong();
    void importWithoutFreeBlockOrCancelled();
    void blockImages();
    void typesSavedAsUnknown_data();
    void typesSavedAsUnknown();
    void bootableTick();
    void longTitle();
    void deleteBlock();
    void viewBlock();
    void singleClickShowsCard();
    void exportRoundTrip();
    void exportRawBlock();
    void bootProgramInPartsIsOneRow();
    void newCard();
    void newCardExistingName();
    void notACardKeepsPreviousCard();
    void hideClosesCard();
};

void TestMCExplorer::windowLayout() {
    TMCExplorer explorer;
    QCOMPARE(explorer.windowTitle(), QStringLiteral("Memory Card Explorer"));
    QCOMPARE(explorer.size(), QSize(525, 293));
    QStringList items;
    for (QAction *action : explorer.CardMenu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items, QStringList({"Import Block", "Export Block", "-", "Delete Block", "-",
                                 "Properties..."}));
    QCOMPARE(explorer.TreeMenu->actions().size(), 1);
    QCOMPARE(explorer.NewCardMenu->text(), QStringLiteral("New Card..."));
    QCOMPARE(explorer.ImportDialog->windowTitle(), QStringLiteral("Import Block..."));
    QCOMPARE(explorer.ImportDialog->nameFilters(),
             QStringList({"Binary Files (*.bin)", "Program Files (*.prg)"}));
    QCOMPARE(explorer.ExportDialog->windowTitle(), QStringLiteral("Export Block as..."));
    QCOMPARE(explorer.CardView->iconSize(), QSize(32, 32));

    explorer.show();
    explorer.resize(700, 400);
    // The tree keeps a 206-pixel column at the left and the card view takes the rest: 700 - 206 =
    // 494.
    QCOMPARE(explorer.TreeView->geometry(), QRect(0, 0, 206, 400));
    QCOMPARE(explorer.CardView->geometry(), QRect(206, 0, 494, 400));
    explorer.hide();

    // Every block picture matches the view's 32×32 icon size.
    for (int i = 0; i < BlockImageCount; ++i)
        QCOMPARE(BlockImage(i).size(), QSize(32, 32));
    // The six pictures differ from one another.
    for (int i = 0; i < BlockImageCount; ++i)
        for (int j = i + 1; j < BlockImageCount; ++j)
            QVERIFY(BlockImage(i).toImage() != BlockImage(j).toImage());
}

// Only files ending in lowercase .kmc or .smc get the card image; a folder gets the folder image
// whatever its name; any other file gives -1.
void TestMCExplorer::treeImages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("image");
    QTest::newRow("folder") << "Cards" << true << int(fiFolder);
    QTest::newRow("folder named like a card") << "old.kmc" << true << int(fiFolder);
    QTest::newRow("card") << "KERNEL.kmc" << false << int(fiMemCard);
    QTest::newRow("scenario card") << "intro.smc" << false << int(fiMemCard);
    QTest::newRow("upper-case ending") << "GAME.KMC" << false << -1;
    QTest::newRow("binary") << "hello.bin" << false << -1;
    QTest::newRow("ending only inside") << "a.kmc.bak" << false << -1;
}

void TestMCExplorer::treeImages() {
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(int, image);
    QCOMPARE(CardTreeImage(name, folder), image);
}

void TestMCExplorer::treeListsFoldersAndCards() {
    Fixture f;
    MakeCard(f.Path("a.kmc"), 1024);
    MakeCard(f.Path("b.smc"), 1024);
    f.File("c.txt", "x");
    f.File("d.KMC", "x");
    QVERIFY(QDir(f.dir.path()).mkdir("sub"));
    // c.txt and d.KMC are not listed, so the tree shows two cards and the sub folder.
    f.explorer->show(); // reads the folder afresh
    const QAbstractItemModel *model = f.explorer->TreeView->model();
    // The file system model reads the folder in the background.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(f.explorer->TreeView->rootIndex()), 3, 30000);
    const QModelIndex root = f.explorer->TreeView->rootIndex();
    QStringList names;
    for (int row = 0; row < 3; ++row)
        names << model->index(row, 0, root).data().toString();
    names.sort();
    QCOMPARE(names, QStringList({"a.kmc", "b.smc", "sub"}));
    f.explorer->hide();

    // A card made while the window was hidden shows on the next showing.
    MakeCard(f.Path("e.kmc"), 1024);
    f.explorer->show();
    QTRY_COMPARE_WITH_TIMEOUT(
        f.explorer->TreeView->model()->rowCount(f.explorer->TreeView->rootIndex()), 4, 30000);
}

void TestMCExplorer::importBinary() {
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 1024);
    const QByteArray data = Pattern(100);
    const QString bin = f.File("hello.bin", data);
    f.explorer->OpenCard(card);
    QCOMPARE(f.explorer->CardView->count(), 15);
    QCOMPARE(f.Image(1), int(biBlank));

    QString folder;
    // Records the folder the dialog opens in, which must be ImportFolder.
    f.explorer->RunImportDialog = [&](QFileDialog &Dialog) {
        folder = Dialog.directory().absolutePath();
        return bin;
    };
    f.explorer->ImportBlock();
    QCOMPARE(folder, QDir(f.dir.path()).absolutePath());
    // A .bin import goes into the first free block, titled with the file name and shown as
    // bootable.
    QCOMPARE(f.Caption(1), QStringLiteral("hello.bin"));
    QCOMPARE(f.Image(1), int(biBootable));
    QCOMPARE(f.Caption(2), QStringLiteral("NONAME"));

    TShownProps shown;
    f.explorer->RunBlockPropForm = [&](TBlockPropForm &Form) {
        // The form is shown so isVisible reports what the dialog lays out for a bootable block; it
        // is hidden again before returning Rejected.
        Form.show();
        shown.title = Form.BlockTitle->text();
        shown.app = Form.AppType->text();
        shown.type = Form.BlockType->currentText();
        shown.loadAddr = Form.LoadAddr->text();
        shown.hint = Form.DataSize->toolTip();
        shown.size = Form.DataSize->value();
        shown.maximum = Form.DataSize->maximum();
        shown.addressShown = Form.LoadAddr->isVisible();
        shown.bootableShown = Form.Bootable->isVisible();
        shown.bootable = Form.Bootable->isChecked();
        Form.hide();
        return int(QDialog::Rejected);
    };
    f.Select(1);
    f.explorer->BlockProperties();
    QCOMPARE(shown.title, QStringLiteral("hello.bin"));
    QCOMPARE(shown.app, QStringLiteral("Vantrel"));
    QCOMPARE(shown.type, QStringLiteral("Bootable 6502"));
    QCOMPARE(shown.loadAddr, QStringLiteral("$2000"));
    QCOMPARE(shown.size, 100);
    QCOMPARE(shown.maximum, 1024);
    QCOMPARE(shown.hint, QStringLiteral("100 bytes"));
    QVERIFY(shown.addressShown);
    QVERIFY(shown.bootableShown);
    QVERIFY(shown.bootable);

    const QByteArray block = f.BlockBytes(card, 1, 1024);
    // The block starts with the two load address bytes the form showed as $2000, then the 100 data
    // bytes; DataSize counts only the data.
    QCOMPARE(block.left(2), QByteArray("\x00\x20", 2));
    QCOMPARE(block.mid(2, 100), data);
    const TBlockHeader rec = f.Record(card, 1);
    QCOMPARE(rec.Title, QStringLiteral("hello.bin"));
    QCOMPARE(rec.BlockType, btBootable);
    QCOMPARE(rec.AppType, atVantrel);
    QCOMPARE(rec.DataSize, quint16(100));
    QVERIFY(f.errors.isEmpty());
}

void TestMCExplorer::importPrg() {
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 2048);
    // A .prg carries its own load address in its first two bytes, which the form shows as $C000.
    const QByteArray prg = QByteArray("\x00\xC0", 2) + Pattern(300, 5);
    f.explorer->OpenCard(card);
    f.Import(f.File("a_rather_long_program_name.prg", prg));
    // Titles are cut to 20 characters.
    const QString title = QStringLiteral("a_rather_long_progra");
    QCOMPARE(f.Caption(1), title);

    QString loadAddr;
    f.explorer->RunBlockPropForm = [&](TBlockPropForm &Form) {
        loadAddr = Form.LoadAddr->text();
        return int(QDialog::Rejected);
    };
    f.Select(1);
    f.explorer->BlockProperties();
    QCOMPARE(loadAddr, QStringLiteral("$C000"));

    const TBlockHeader rec = f.Record(card, 1);
    QCOMPARE(rec.Title, title);
    // The whole .prg, address bytes included, is stored, so DataSize is 302.
    QCOMPARE(rec.DataSize, quint16(prg.size()));
    QCOMPARE(f.BlockBytes(card, 1, 2048).left(prg.size()), prg);
}

void TestMCExplorer::importTooLong_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fits");
    QTest::newRow("bin filling the block") << "full.bin" << 1022 << true;
    QTest::newRow("bin one byte over") << "over.bin" << 1023 << false;
    QTest::newRow("prg filling the block") << "full.prg" << 1024 << true;
    QTest::newRow("prg one byte over") << "over.prg" << 1025 << false;
    QTest::newRow("prg far over") << "huge.prg" << 70000 << false;
}

void TestMCExplorer::importTooLong() {
    QFETCH(QString, name);
    QFETCH(int, length);
    QFETCH(bool, fits);
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 1024);
    const QByteArray before = ReadAll(card);
    f.explorer->OpenCard(card);
    f.Import(f.File(name, Pattern(length)));
    if (fits) {
        QVERIFY(f.errors.isEmpty());
        QCOMPARE(f.Caption(1), name);
        QCOMPARE(int(f.Record(card, 1).DataSize), length);
        return;
    }
    // One error naming the file and the 1024 limit; block 1 stays NONAME and the card is byte for
    // byte unchanged.
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors.first().contains(name) && f.errors.first().contains("1024"),
             qPrintable(f.errors.first()));
    QCOMPARE(f.Caption(1), QStringLiteral("NONAME"));
    QCOMPARE(f.CardBytes(card), before);
}

void TestMCExplorer::importWithoutFreeBlockOrCancelled() {
    Fixture f;
    const QString card = f.Path("game.kmc");
    // The first free-type record carries an application type: no free block.
    TBlockHeader taken;
    taken.Title = QStringLiteral("DATA");
    taken.BlockType = btFreeSpace;
    taken.AppType = atCFFA1;
    MakeCardWith(card, {taken});
    const QByteArray before = ReadAll(card);
    f.explorer->OpenCard(card);
    bool asked = false;
    f.explorer->RunImportDialog = [&](QFileDialog &) {
        asked = true;
        return f.File("x.bin", "abc");
    };
    f.explorer->ImportBlock();
    // With no free block the import dialog is never shown.
    QVERIFY(!asked);
    // Back to returning the stored path, so Import can pass an empty string as a cancel.
    f.explorer->RunImportDialog = [&](QFileDialog &) { return f.importPath; };

    // Cancelling the dialog changes nothing either.
    const QString card2 = f.Path("empty.kmc");
    MakeCard(card2, 1024);
    const QByteArray before2 = ReadAll(card2);
    f.explorer->OpenCard(card2);
    f.Import(QString());
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(f.CardBytes(card2), before2);
    QCOMPARE(ReadAll(card), before);

    // Without an open card the commands do nothing.
    f.Import(f.File("y.bin", "abc"));
    // The earlier CardBytes call closed card2, so these commands find no active card and change
    // nothing.
    f.explorer->DeleteBlock();
    f.explorer->BlockProperties();
    QCOMPARE(f.CardBytes(card2), before2);
}

// Each record is given an app type; the expected images depend on block type and title alone.
void TestMCExplorer::blockImages() {
    auto rec = [](const char *Title, quint8 Type) {
        TBlockHeader h;
        h.Title = QLatin1String(Title);
        h.BlockType = Type;
        h.AppType = atVantrel;
        return h;
    };
    Fixture f;
    const QString card = f.Path("scen.smc");
    MakeCardWith(card, {rec("BOOT", 26), rec("PROG", 27), rec("SCEN", 28), rec("NONAME", 28),
                        rec("BASIC", 250), rec("ODD", 7), rec("TEXT", 255), rec("NONAME", 26)});
    f.explorer->OpenCard(card);
    // Types 26, 27, 28 show the bootable, program and scenario pictures, 250 the CFFA1 picture and
    // other values biOther; a record titled NONAME shows blank whatever its type, as does block 9
    // with no record.
    const QList<int> expected = {biBootable, biProgram, biScenario, biBlank,
                                 biCFFA1,    biOther,   biOther,    biBlank};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(f.Image(i + 1), expected.at(i));
    QCOMPARE(f.Caption(3), QStringLiteral("SCEN"));
    QCOMPARE(f.Image(9), int(biBlank));
}

void TestMCExplorer::typesSavedAsUnknown_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("6502 Binary") << "6502 Binary";
    QTest::newRow("6502 Text") << "6502 Text";
    QTest::newRow("Unknown") << "Unknown";
}

// Picking one of these list entries with bootable unticked stores btUnknown, and reopening the
// form shows "Unknown".
void TestMCExplorer::typesSavedAsUnknown() {
    QFETCH(QString, item);
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 1024);
    f.explorer->OpenCard(card);
    f.Import(f.File("hello.bin", Pattern(10)));
    f.explorer->RunBlockPropForm = [&](TBlockPropForm &Form) {
        Form.BlockType->setCurrentText(item);
        Form.Bootable->setChecked(false);
        return int(QDialog::Accepted);
    };
    f.Select(1);
    f.explorer->BlockProperties();
    QCOMPARE(f.Image(1), int(biOther));

    QString shownType;
    f.explorer->RunBlockPropForm = [&](TBlockPropForm &Form) {
        shownType = Form.BlockType->currentText();
        return int(QDialog::Rejected);
    };
    f.Select(1);
    f.explorer->BlockProperties();
    QCOMPARE(shownType, QStringLiteral("Unknown"));
    QCOMPARE(f.Record(f.Path("game.kmc"), 1).BlockType, btUnknown);
}

void TestMCExplorer::bootableTick() {
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 1024);
    f.explorer->OpenCard(card);
    f.Import(f.File("hello.bin", Pattern(10)));
    f.Import(f.File("world.bin", Pattern(10)));

    // Unticked, but the list still shows "Bootable 6502": bootable again.
    f.explorer->RunBlockPropForm = [](TBlockPropForm &Form) {
        Form.Bootable->setChecked(false);
        return int(QDialog::Accepted);
    };
    f.Select(1);
    f.explorer->BlockProperties();
    QCOMPARE(f.Image(1), int(biBootable));

    // Block 2 made a scenario, then ticked: bootable.
    f.explorer->RunBlockPropForm = [](TBlockPropForm &Form) {
        Form.BlockType->setCurrentText(QStringLiteral("6502 Scenario"));
        Form.Bootable->setChecked(false);
        return int(QDialog::Accepted);
    };
    f.Select(2);
    f.explorer->BlockProperties();
    QCOMPARE(f.Image(2), int(biScenario));
    // Starting at true lets the check prove the form showed the box unticked for the scenario
    // block.
    bool ticked = true;
    f.explorer->RunBlockPropForm = [&](TBlockPropForm &Form) {
        ticked = Form.Bootable->isChecked();
        Form.Bootable->setChecked(true);
        return int(QDialog::Accepted);
    };
    f.Select(2);
    f.explorer->BlockProperties();
    QVERIFY(!ticked);
    QCOMPARE(f.Image(2), int(biBootable));

    // "Close" keeps the record as it was.
    f.explorer->RunBlockPropForm = [](TBlockPropForm &Form) {
        Form.BlockType->setCurrentText(QStringLiteral("Free Space"));
        Form.Bootable->setChecked(false);
        Form.BlockTitle->setText(QStringLiteral("CHANGED"));
        return int(QDialog::Rejected);
    };
    f.Select(2);
    f.explorer->BlockProperties();
    QCOMPARE(f.Caption(2), QStringLiteral("world.bin"));
    const TBlockHeader rec = f.Record(card, 2);
    QCOMPARE(rec.BlockType, btBootable);
    QCOMPARE(rec.AppType, atVantrel);
    QCOMPARE(rec.DataSize, quint16(10));
}

void TestMCExplorer::longTitle() {
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 1024);
    f.explorer->OpenCard(card);
    f.Import(f.File("hello.bin", Pattern(10)));
    f.explorer->RunBlockPropForm = [](TBlockPropForm &Form) {
        // 25 characters are stored as the first 20, on screen and in the record.
        Form.BlockTitle->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
        return int(QDialog::Accepted);
    };
    f.Select(1);
    f.explorer->BlockProperties();
    QCOMPARE(f.Caption(1), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    QCOMPARE(f.Record(card, 1).Title, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
}

void TestMCExplorer::deleteBlock() {
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 1024);
    f.explorer->OpenCard(card);
    const QByteArray data = Pattern(50);
    f.Import(f.File("one.bin", data));
    f.Import(f.File("two.bin", data));
    f.explorer->CardView->clearSelection();
    f.explorer->DeleteBlock(); // nothing selected
    QCOMPARE(f.Caption(1), QStringLiteral("one.bin"));
    f.Select(1);
    f.explorer->DeleteBlock();
    QCOMPARE(f.Caption(1), QStringLiteral("NONAME"));
    QCOMPARE(f.Image(1), int(biBlank));
    QCOMPARE(f.Caption(2), QStringLiteral("two.bin"));
    // The record is blank while the block bytes after the address are kept.
    QCOMPARE(f.Record(card, 1), TBlockHeader::Blank());
    QCOMPARE(f.BlockBytes(card, 1, 1024).mid(2, 50), data); // data kept
}

void TestMCExplorer::viewBlock() {
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 1024);
    f.explorer->OpenCard(card);
    const QByteArray data = Pattern(100);
    f.Import(f.File("hello.bin", data));
    QListWidget *view = f.explorer->CardView;
    view->setCurrentRow(0);
    // Emitting itemDoubleClicked runs the same slot as a double click on row 0.
    emit view->itemDoubleClicked(view->item(0));
    const auto viewers = f.explorer->findChildren<TBinaryViewForm *>();
    QCOMPARE(viewers.size(), 1);
    QCOMPARE(viewers.first()->windowTitle(), QStringLiteral("Binary File Viewer - hello.bin"));
    // A program shows at its load address: its bytes, numbered from $2000.
    const THexView *hex = viewers.first()->HexViewer;
    // The viewer gets the 100 bytes after the address bytes, numbered from the load address.
    QCOMPARE(hex->Data(), data);
    QCOMPARE(hex->BaseAddress(), 0x2000u);
    QVERIFY(hex->RowText(0).startsWith(QStringLiteral("2000  00 07 0E")));
    // Rows hold 16 bytes: row 6 starts at 0x2000 + 6*16 = 0x2060.
    QVERIFY(hex->RowText(6).startsWith(QStringLiteral("2060  ")));
    // Each view opens its own window.
    emit view->itemDoubleClicked(view->item(0));
    QCOMPARE(f.explorer->findChildren<TBinaryViewForm *>().size(), 2);

    // Any other block shows whole, from 0000.
    TBlockHeader record;
    record.Title = QStringLiteral("DATA");
    // This record is not a bootable program, so the viewer shows all 1024 bytes from 0 although
    // DataSize is 3.
    record.AppType = 207;
    record.BlockType = 250;
    record.DataSize = 3;
    const QString other = f.Path("data.kmc");
    MakeCardWith(other, {record});
    f.explorer->OpenCard(other);
    view->setCurrentRow(0);
    emit view->itemDoubleClicked(view->item(0));
    const auto all = f.explorer->findChildren<TBinaryViewForm *>();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.last()->HexViewer->Data().size(), 1024);
    QCOMPARE(all.last()->HexViewer->BaseAddress(), 0u);
    QVERIFY(all.last()->HexViewer->RowText(1).startsWith(QStringLiteral("0010  ")));
}

// One click on a card shows its blocks; a click on a folder changes nothing.
void TestMCExplorer::singleClickShowsCard() {
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 1024);
    f.explorer->OpenCard(card);
    f.Import(f.File("hello.bin", Pattern(10)));
    // Closing the card and clearing the view first means only the tree click can reopen it.
    f.explorer->Memcard->SetActive(false);
    f.explorer->CardView->clear();
    QVERIFY(QDir(f.dir.path()).mkdir("sub"));
    f.explorer->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.explorer.get()));
    QTreeView *tree = f.explorer->TreeView;
    const auto node = [&](const QString &Name) {
        const QModelIndex root = tree->rootIndex();
        for (int row = 0; row < tree->model()->rowCount(root); ++row)
            if (tree->model()->index(row, 0, root).data().toString() == Name)
                return tree->model()->index(row, 0, root);
        return QModelIndex();
    };
    // The file system model fills in the background; clicking waits until both entries exist.
    QTRY_VERIFY_WITH_TIMEOUT(node("game.kmc").isValid() && node("sub").isValid(), 30000);
    const auto click = [&](const QString &Name) {
        const QModelIndex index = node(Name);
        // Scrolling first keeps the clicked rectangle inside the viewport.
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    };
    click("sub");
    QVERIFY(!f.explorer->Memcard->Active());
    QCOMPARE(f.explorer->CardView->count(), 0);
    click("game.kmc");
    QVERIFY(f.explorer->Memcard->Active());
    QCOMPARE(QFileInfo(f.explorer->Memcard->Filename()), QFileInfo(card));
    QCOMPARE(f.explorer->CardView->count(), 15);
    QCOMPARE(f.Caption(1), QStringLiteral("hello.bin"));
    // A click on a folder leaves the open card as it was.
    click("sub");
    QCOMPARE(QFileInfo(f.explorer->Memcard->Filename()), QFileInfo(card));
    QVERIFY(f.errors.isEmpty());
}

void TestMCExplorer::exportRoundTrip() {
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 1024);
    f.explorer->OpenCard(card);
    const QByteArray data = Pattern(100);
    f.Import(f.File("hello.bin", data));

    // Cancelled: no file.
    f.exportPath.clear();
    f.Select(1);
    f.explorer->ExportBlock();

    f.exportPath = f.Path("out.prg");
    f.Select(1);
    f.explorer->ExportBlock();
    const QByteArray prg = ReadAll(f.exportPath);
    // A bootable block exports as a .prg: its address bytes, then DataSize bytes.
    QCOMPARE(prg, QByteArray("\x00\x20", 2) + data);

    // The exported program imports back to the same block bytes.
    f.Import(f.exportPath);
    QCOMPARE(f.Caption(2), QStringLiteral("out.prg"));
    QVERIFY(f.errors.isEmpty());
    const QByteArray bytes = f.CardBytes(card);
    // Block 2 (offset 2048) matches block 1 (offset 1024) over the .prg length, so the round trip
    // stores the same bytes.
    QCOMPARE(bytes.mid(2 * 1024, prg.size()), bytes.mid(1024, prg.size()));
    QCOMPARE(QDir(f.dir.path()).entryList({"*.prg"}, QDir::Files), QStringList({"out.prg"}));
}

// A boot program in parts (block 1 taken first, so they are not in a row):
// one row, exported whole and deleted whole.
void TestMCExplorer::bootProgramInPartsIsOneRow() {
    Fixture f;
    const QString card = f.Path("big.kmc");
    MakeCard(card, 4096);
    f.explorer->OpenCard(card);
    TBlockHeader file;
    file.Title = QStringLiteral("first.txt");
    file.BlockType = btBasic;
    file.AppType = atCFFA1;
    file.DataSize = 10;
    // Block 1 is taken first, so the boot program starts at block 2.
    f.explorer->Memcard->SaveBlocks({{1, Pattern(4096), file}}, {});
    // 8290 bytes, more than two 4096-byte blocks hold, so the program needs three blocks.
    QByteArray image = Pattern(4094 + 4096 + 100, 5);
    image.replace(0, 15,
                  QByteArray("\x4C\x10\x20\x00\x00"
                             "BOOT PART ",
                             15)); // the loader's marks
    StoreBootProgram(*f.explorer->Memcard, QStringLiteral("big.bin"), atVantrelCompiler,
                     {0x2000, image});
    // The card was changed directly through Memcard, so the view is rebuilt explicitly.
    f.explorer->RefreshCardView();
    QCOMPARE(f.Caption(2), QStringLiteral("big.bin (3 blocks)"));
    QCOMPARE(f.Caption(3), QStringLiteral("BOOT PART 2"));
    // Rows 2 and 3, blocks 3 and 4, hold the later parts and are hidden behind the row of block 2.
    QVERIFY(f.explorer->CardView->item(2)->isHidden());
    QVERIFY(f.explorer->CardView->item(3)->isHidden());
    QVERIFY(!f.explorer->CardView->item(0)->isHidden());
    QVERIFY(!f.explorer->CardView->item(4)->isHidden());

    f.exportPath = f.Path("big.prg");
    f.Select(2);
    f.explorer->ExportBlock();
    // Export joins the parts back into address bytes plus the whole image.
    QCOMPARE(ReadAll(f.exportPath), QByteArray("\x00\x20", 2) + image);

    f.Select(2);
    f.explorer->DeleteBlock();
    QCOMPARE(f.Caption(1), QStringLiteral("first.txt"));
    // Deleting the first part blanks all three and shows their rows again.
    for (int block : {2, 3, 4}) {
        QCOMPARE(f.Caption(block), QStringLiteral("NONAME"));
        QVERIFY(!f.explorer->CardView->item(block - 1)->isHidden());
    }
    QVERIFY(f.errors.isEmpty());
}

void TestMCExplorer::exportRawBlock() {
    Fixture f;
    const QString card = f.Path("data.kmc");
    {
        // Written directly through TMemCard so block 4 carries a non-bootable record of DataSize
        // 37 over 1024 pattern bytes.
        TMemCard mc(card, 1024);
        QByteArray block = Pattern(1024, 3);
        TBlockHeader rec;
        rec.Title = QStringLiteral("SAVED");
        rec.BlockType = btBasic;
        rec.AppType = atCFFA1;
        rec.DataSize = 37;
        mc.WriteBlockAndHeader(4, block, rec);
        mc.Close();
    }
    f.explorer->OpenCard(card);
    f.exportPath = f.Path("saved.bin");
    f.Select(4);
    f.explorer->ExportBlock();
    // A non-bootable block exports only its DataSize bytes, with no address prefix.
    QCOMPARE(ReadAll(f.exportPath), Pattern(1024, 3).left(37));

    // An existing file is replaced whole.
    WriteAll(f.exportPath, Pattern(500));
    f.Select(4);
    f.explorer->ExportBlock();
    QCOMPARE(ReadAll(f.exportPath), Pattern(1024, 3).left(37));

    // A folder that does not exist: reported, nothing written.
    f.exportPath = f.Path("missing/saved.bin");
    f.Select(4);
    f.explorer->ExportBlock();
    // The failed write is reported once, naming the path.
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.errors.first().contains("missing/saved.bin"));
}

void TestMCExplorer::newCard() {
    Fixture f;
    QString folder;
    // The callback rejects unless the form came up reset, with an empty name and 1024, so a form
    // that kept old values fails the checks that follow.
    f.explorer->RunNewCardForm = [&](TNewCardForm &Form) {
        folder = Form.BrowseDialog->directory().absolutePath();
        if (Form.Filename->text() != QString() || Form.Blocksize->currentText() != "1024")
            return int(QDialog::Rejected); // not reset
        Form.Filename->setText(f.Path("new.kmc"));
        Form.Blocksize->setCurrentText(QStringLiteral("4096"));
        return int(QDialog::Accepted);
    };
    f.explorer->NewCard();
    QCOMPARE(folder, QDir(f.dir.path()).absolutePath());
    QVERIFY(f.explorer->Memcard->Active());
    QCOMPARE(f.explorer->Memcard->Blocksize(), quint16(4096));
    QCOMPARE(f.explorer->CardView->count(), 15);
    const QByteArray bytes = f.CardBytes(f.Path("new.kmc"));
    // The file is 16 blocks of 4096, 65536 bytes.
    QCOMPARE(bytes.size(), 16 * 4096);
    QCOMPARE(bytes.left(7), QByteArray("KMC*\x01\x08\x00", 7));

    // A bare name lands in the folder the tree shows; "Close" makes nothing.
    f.explorer->RunNewCardForm = [](TNewCardForm &Form) {
        // A bare name is placed in the tree's root folder and uses the default 1024, giving 16384
        // bytes.
        Form.Filename->setText(QStringLiteral("bare.smc"));
        return int(QDialog::Accepted);
    };
    f.explorer->NewCard();
    QCOMPARE(ReadAll(f.Path("bare.smc")).size(), 16 * 1024);
    f.explorer->RunNewCardForm = [](TNewCardForm &Form) {
        Form.Filename->setText(QStringLiteral("never.kmc"));
        return int(QDialog::Rejected);
    };
    f.explorer->NewCard();
    QVERIFY(!QFile::exists(f.Path("never.kmc")));
    QVERIFY(f.errors.isEmpty());
}

// Accepting a name that already exists opens that card instead of replacing it: the block size
// stays 2048, the bytes stay as they were and no error is shown.
void TestMCExplorer::newCardExistingName() {
    Fixture f;
    const QString card = f.Path("old.kmc");
    MakeCard(card, 2048);
    f.explorer->OpenCard(card);
    f.Import(f.File("hello.bin", Pattern(100)));
    const QByteArray before = f.CardBytes(card);
    f.explorer->RunNewCardForm = [&](TNewCardForm &Form) {
        Form.Filename->setText(card);
        Form.Blocksize->setCurrentText(QStringLiteral("1024"));
        return int(QDialog::Accepted);
    };
    f.explorer->NewCard();
    QVERIFY(f.explorer->Memcard->Active());
    QCOMPARE(f.explorer->Memcard->Blocksize(), quint16(2048));
    QCOMPARE(f.Caption(1), QStringLiteral("hello.bin"));
    QCOMPARE(f.CardBytes(card), before);
    QVERIFY(f.errors.isEmpty());
}

void TestMCExplorer::notACardKeepsPreviousCard() {
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 1024);
    const QString bad = f.File("bad.kmc", QByteArray("NOPE") + QByteArray(2000, 'x'));
    const QByteArray badBefore = ReadAll(bad);
    f.explorer->OpenCard(card);
    f.Import(f.File("hello.bin", Pattern(100)));

    f.explorer->OpenCard(bad);
    QCOMPARE(f.errors,
             QStringList({"Invalid Memory Card selected! \"" + bad + "\" is not a memory card."}));
    QCOMPARE(ReadAll(bad), badBefore);
    // The card shown before is still open and usable.
    QVERIFY(f.explorer->Memcard->Active());
    QCOMPARE(f.explorer->Memcard->Filename(), card);
    QCOMPARE(f.Caption(1), QStringLiteral("hello.bin"));
    f.Import(f.File("world.bin", Pattern(10)));
    QCOMPARE(f.Caption(2), QStringLiteral("world.bin"));
    QCOMPARE(f.Record(card, 1).Title, QStringLiteral("hello.bin"));
    QCOMPARE(f.Record(card, 2).Title, QStringLiteral("world.bin"));

    // A folder is no card either.
    f.explorer->OpenCard(card);
    // The card was reopened because the Record calls closed it; opening a folder then adds a
    // second error and keeps the card.
    QVERIFY(QDir(f.dir.path()).mkdir("folder"));
    f.explorer->OpenCard(f.Path("folder"));
    QCOMPARE(f.errors.size(), 2);
    QCOMPARE(f.explorer->Memcard->Filename(), card);

    // With no card before, nothing stays open.
    Fixture g;
    // A fresh explorer with no card before ends with nothing open and an empty view.
    g.explorer->OpenCard(bad);
    QCOMPARE(g.errors.size(), 1);
    QVERIFY(!g.explorer->Memcard->Active());
    QCOMPARE(g.explorer->CardView->count(), 0);
}

void TestMCExplorer::hideClosesCard() {
    Fixture f;
    const QString card = f.Path("game.kmc");
    MakeCard(card, 1024);
    f.explorer->show();
    f.explorer->OpenCard(card);
    f.Import(f.File("hello.bin", Pattern(100)));
    // Hiding closes the card and clears the view, so the import reaches the file while the
    // explorer still exists.
    f.explorer->hide();
    QVERIFY(!f.explorer->Memcard->Active());
    QCOMPARE(f.explorer->CardView->count(), 0);
    // The file has the import although the explorer still exists.
    QCOMPARE(TBlockHeader::FromBytes(ReadAll(card), 7).Title, QStringLiteral("hello.bin"));
}

// A full application object is created because the explorer is a widget window.
QTEST_MAIN(TestMCExplorer)
#include "tst_mcexplorer.moc"
