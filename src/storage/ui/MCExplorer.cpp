#include "MCExplorer.h"

#include "AtomicFile.h"
#include "BinaryViewForm.h"
#include "BlockImages.h"
#include "BlockPropForm.h"
#include "BootProgram.h"
#include "ErrorBox.h"
#include "HexText.h"
#include "Icons.h"
#include "NewCardForm.h"
#include "ProgramBlock.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTreeView>

#include <stdexcept>

namespace {

constexpr int kTreeWidth = 206;

std::runtime_error Error(const QString &Message) {
    return std::runtime_error(Message.toStdString());
}

} // namespace

int BlockImageIndex(const QString &Title, quint8 BlockType) {
    if (Title == QLatin1String("NONAME")) return biBlank;
    switch (BlockType) {
    case btBootable: return biBootable;
    case btProgram: return biProgram;
    case btScenario: return biScenario;
    case btBasic: return biCFFA1;
    default: return biOther;
    }
}

int CardTreeImage(const QString &Name, bool Folder) {
    if (Folder) return fiFolder;
    if (Name.endsWith(QLatin1String(".kmc")) || Name.endsWith(QLatin1String(".smc")))
        return fiMemCard;
    return -1;
}

// TCardTreeModel --------------------------------------------------------------

TCardTreeModel::TCardTreeModel(QObject *parent) : QSortFilterProxyModel(parent) {}

QModelIndex TCardTreeModel::SetRoot(const QString &Folder) {
    FRoot = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
    // A fresh model reads the folders again, so new cards show.
    auto *files = new QFileSystemModel(this);
    files->setReadOnly(true);
    files->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    files->setRootPath(FRoot);
    QFileSystemModel *old = FFiles;
    FFiles = files;
    setSourceModel(files);
    delete old;
    return mapFromSource(files->index(FRoot));
}

QString TCardTreeModel::FilePath(const QModelIndex &Index) const {
    return FFiles ? FFiles->filePath(mapToSource(Index)) : QString();
}

bool TCardTreeModel::filterAcceptsColumn(int Column, const QModelIndex &) const {
    return Column == 0;
}

bool TCardTreeModel::filterAcceptsRow(int Row, const QModelIndex &Parent) const {
    const QModelIndex index = FFiles->index(Row, 0, Parent);
    const QString path = FFiles->filePath(index);
    if (path.startsWith(FRoot + u'/'))
        return CardTreeImage(FFiles->fileName(index), FFiles->isDir(index)) >= 0;
    // Above the root only the way down to it.
    return path == FRoot || FRoot.startsWith(path.endsWith(u'/') ? path : path + u'/');
}

QVariant TCardTreeModel::data(const QModelIndex &Index, int Role) const {
    if (Role == Qt::DecorationRole && Index.isValid() && FFiles) {
        const QModelIndex source = mapToSource(Index);
        const int image = CardTreeImage(FFiles->fileName(source), FFiles->isDir(source));
        return FileIcon(image < 0 ? fiUnknown : image);
    }
    return QSortFilterProxyModel::data(Index, Role);
}

// TMCExplorer -----------------------------------------------------------------

TMCExplorer::TMCExplorer(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("MCExplorer"));
    setWindowTitle(QStringLiteral("Memory Card Explorer"));
    setWindowIcon(FileIcon(fiMemCard));

    TreeModel = new TCardTreeModel(this);
    TreeView = new QTreeView(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setModel(TreeModel);
    TreeView->setHeaderHidden(true);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);

    CardView = new QListWidget(this);
    CardView->setObjectName(QStringLiteral("CardView"));
    CardView->setViewMode(QListView::IconMode);
    CardView->setIconSize(QSize(32, 32));
    CardView->setMovement(QListView::Static);
    CardView->setResizeMode(QListView::Adjust);
    CardView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CardView->setContextMenuPolicy(Qt::CustomContextMenu);

    Memcard = new TLazMemcard(this);
    Memcard->setObjectName(QStringLiteral("Memcard"));

    CardMenu = new QMenu(this);
    CardMenu->setObjectName(QStringLiteral("CardMenu"));
    ImportMenu = CardMenu->addAction(QStringLiteral("Import Block"));
    ExportMenu = CardMenu->addAction(QStringLiteral("Export Block"));
    CardMenu->addSeparator();
    DeleteMenu = CardMenu->addAction(QStringLiteral("Delete Block"));
    CardMenu->addSeparator();
    PropertiesMenu = CardMenu->addAction(QStringLiteral("Properties..."));
    TreeMenu = new QMenu(this);
    TreeMenu->setObjectName(QStringLiteral("TreeMenu"));
    NewCardMenu = TreeMenu->addAction(QStringLiteral("New Card..."));

    ImportDialog = new QFileDialog(this, QStringLiteral("Import Block..."));
    ImportDialog->setObjectName(QStringLiteral("ImportDialog"));
    ImportDialog->setAcceptMode(QFileDialog::AcceptOpen);
    ImportDialog->setFileMode(QFileDialog::ExistingFile);
    ImportDialog->setNameFilters(
        {QStringLiteral("Binary Files (*.bin)"), QStringLiteral("Program Files (*.prg)")});
    ExportDialog = new QFileDialog(this, QStringLiteral("Export Block as..."));
    ExportDialog->setObjectName(QStringLiteral("ExportDialog"));
    ExportDialog->setAcceptMode(QFileDialog::AcceptSave);
    ExportDialog->setDefaultSuffix(QStringLiteral("bin"));

    NewCardForm = new TNewCardForm(this);
    BlockPropForm = new TBlockPropForm(this);

    connect(TreeView, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &Index) { OpenCard(TreeModel->FilePath(Index)); });
    // Selecting a card (by a click or the keys) shows its blocks.
    connect(TreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &Selected) {
                if (Selected.indexes().isEmpty()) return;
                const QModelIndex index = Selected.indexes().constFirst();
                const QString path = TreeModel->FilePath(index);
                if (QFileInfo(path).isDir()) return;
                if (Memcard->Active() && QFileInfo(Memcard->Filename()) == QFileInfo(path)) return;
                OpenCard(path);
            });
    connect(TreeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Pos) { TreeMenu->popup(TreeView->viewport()->mapToGlobal(Pos)); });
    connect(CardView, &QListWidget::itemDoubleClicked, this, [this] { ViewBlock(); });
    connect(CardView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Pos) { CardMenu->popup(CardView->viewport()->mapToGlobal(Pos)); });
    connect(ImportMenu, &QAction::triggered, this, &TMCExplorer::ImportBlock);
    connect(ExportMenu, &QAction::triggered, this, &TMCExplorer::ExportBlock);
    connect(DeleteMenu, &QAction::triggered, this, &TMCExplorer::DeleteBlock);
    connect(PropertiesMenu, &QAction::triggered, this, &TMCExplorer::BlockProperties);
    connect(NewCardMenu, &QAction::triggered, this, &TMCExplorer::NewCard);

    resize(525, 293);
}

TMCExplorer::~TMCExplorer() = default; // Memcard writes an open card

void TMCExplorer::SetRootFolder(const QString &Folder) {
    TreeView->setRootIndex(TreeModel->SetRoot(Folder));
}

QString TMCExplorer::RootFolder() const {
    return TreeModel->Root();
}

void TMCExplorer::RefreshTree() {
    if (!RootFolder().isEmpty()) SetRootFolder(RootFolder());
}

void TMCExplorer::Guarded(const std::function<void()> &Action) {
    try {
        Action();
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    }
}

QString TMCExplorer::RunFileDialog(QFileDialog &Dialog, const TFileDialogRunner &Runner) {
    if (Runner) return Runner(Dialog);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return {};
    return Dialog.selectedFiles().constFirst();
}

int TMCExplorer::SelectedBlock() const {
    if (!Memcard->Active()) return 0;
    const QList<QListWidgetItem *> items = CardView->selectedItems();
    if (items.isEmpty()) return 0;
    const int row = CardView->row(items.constFirst());
    return row >= 0 && row < CardLastDataBlock ? row + 1 : 0;
}

void TMCExplorer::CloseCard() {
    Memcard->SetActive(false);
}

void TMCExplorer::OpenCard(const QString &Path) {
    Guarded([&] {
        const QString previous = Memcard->Active() ? Memcard->Filename() : QString();
        CloseCard();
        Memcard->SetFilename(Path);
        try {
            Memcard->SetActive(true);
        } catch (...) {
            // Keep working on the card shown before.
            if (!previous.isEmpty()) {
                Memcard->SetFilename(previous);
                try {
                    Memcard->SetActive(true);
                } catch (...) {
                }
            }
            RefreshCardView();
            throw;
        }
        RefreshCardView();
    });
}

void TMCExplorer::RefreshCardView() {
    const int current = CardView->currentRow();
    CardView->clear();
    if (!Memcard->Active()) return;
    const QStringList titles = Memcard->BlockList();
    // A boot program in parts is one row: its bootable block's.
    const QList<int> boot = BootProgramBlocks(*Memcard);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        Memcard->SetBlockID(quint8(i + 1));
        const int image = BlockImageIndex(titles.at(i), Memcard->Header.BlockType);
        QString caption = titles.at(i);
        if (boot.size() > 1 && boot.first() == i + 1)
            caption += QStringLiteral(" (%1 blocks)").arg(boot.size());
        auto *item = new QListWidgetItem(BlockIcon(image), caption, CardView);
        item->setData(ImageIndexRole, image);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setHidden(boot.size() > 1 && boot.indexOf(int(i + 1)) > 0);
    }
    if (current >= 0 && current < CardView->count()) CardView->setCurrentRow(current);
}

TProgramBlock TMCExplorer::ProgramFrom(int Block) const {
    const QList<int> boot = BootProgramBlocks(*Memcard);
    if (boot.size() > 1 && boot.first() == Block) return ReadBootProgram(*Memcard);
    Memcard->SetBlockID(quint8(Block));
    return ReadProgramBlock(*Memcard);
}

void TMCExplorer::ViewBlock() {
    Guarded([&] {
        const int block = SelectedBlock();
        if (block == 0) return;
        Memcard->SetBlockID(quint8(block));
        // A program shows at its load address, without the address word;
        // any other block from its first byte.
        uint base = 0;
        QByteArray data = Memcard->Block;
        if (IsProgramType(Memcard->Header.BlockType)) {
            const TProgramBlock program = ProgramFrom(block);
            base = program.Load;
            data = program.Code;
        }
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        auto *viewer = new TBinaryViewForm(this); // owned by the explorer
        viewer->LoadStream(buffer, Memcard->Header.Title, base);
    });
}

void TMCExplorer::ImportBlock() {
    Guarded([&] {
        if (!Memcard->Active()) return;
        const int block = Memcard->FindFreeBlock();
        if (block == 0) return;
        ImportDialog->setDirectory(ImportFolder);
        const QString path = RunFileDialog(*ImportDialog, RunImportDialog);
        if (path.isEmpty()) return;

        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(
                QStringLiteral("Cannot read file \"%1\": %2").arg(path, file.errorString()));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw Error(
                QStringLiteral("Cannot read file \"%1\": %2").arg(path, file.errorString()));

        // A raw binary gets the load address $2000 in front.
        QByteArray content;
        if (path.endsWith(QLatin1String(".bin"))) content = QByteArray("\x00\x20", 2);
        content += bytes;
        if (content.size() > Memcard->Blocksize())
            throw Error(QStringLiteral("The file \"%1\" needs %2 bytes, but a block of this card "
                                       "holds %3 bytes. Nothing was imported.")
                            .arg(QFileInfo(path).fileName())
                            .arg(content.size())
                            .arg(Memcard->Blocksize()));

        Memcard->SetBlockID(quint8(block));
        Memcard->Block.replace(0, content.size(), content);
        TBlockHeader &header = Memcard->Header;
        header.Title = QFileInfo(path).fileName().left(CardTitleMax);
        header.AppType = atVantrel;
        header.BlockType = btBootable;
        header.Reserved = 0;
        header.DataSize = quint16(bytes.size());
        Memcard->SaveBlock();
        RefreshCardView();
    });
}

void TMCExplorer::ExportBlock() {
    Guarded([&] {
        const int block = SelectedBlock();
        if (block == 0) return;
        Memcard->SetBlockID(quint8(block));
        const TBlockHeader header = Memcard->Header;
        // A program leaves as a ".prg": its load address, then DataSize bytes,
        // as a loader would copy them (a boot program in parts whole). Other
        // blocks are DataSize raw bytes.
        const bool program = IsProgramType(header.BlockType);
        QByteArray data = Memcard->Block.left(int(header.DataSize));
        if (program) {
            const TProgramBlock p = ProgramFrom(block);
            data = QByteArray(1, char(p.Load & 0xFF)) + char(p.Load >> 8) + p.Code;
        }
        ExportDialog->selectFile(QFileInfo(header.Title).completeBaseName() +
                                 (program ? QStringLiteral(".prg") : QStringLiteral(".bin")));
        const QString path = RunFileDialog(*ExportDialog, RunExportDialog);
        if (path.isEmpty()) return;
        const QString reason = WriteFileAtomically(path, data);
        if (!reason.isEmpty())
            throw Error(QStringLiteral("Cannot write file \"%1\": %2").arg(path, reason));
    });
}

void TMCExplorer::DeleteBlock() {
    Guarded([&] {
        const int block = SelectedBlock();
        if (block == 0) return;
        // A boot program goes with its parts.
        QList<int> blocks = BootProgramBlocks(*Memcard);
        if (blocks.isEmpty() || blocks.first() != block) blocks = {block};
        Memcard->SaveBlocks({}, blocks);
        RefreshCardView();
    });
}

void TMCExplorer::BlockProperties() {
    Guarded([&] {
        const int block = SelectedBlock();
        if (block == 0) return;
        Memcard->SetBlockID(quint8(block));
        BlockPropForm->DataSize->setMaximum(Memcard->Blocksize());
        BlockPropForm->LoadFromHeader(Memcard->Header);
        BlockPropForm->LoadAddr->clear();
        if (IsProgramType(Memcard->Header.BlockType)) {
            const auto *b = reinterpret_cast<const uchar *>(Memcard->Block.constData());
            const int address = b[0] | (b[1] << 8);
            BlockPropForm->LoadAddr->setText(HexWord(uint16_t(address)));
        }
        const int result =
            RunBlockPropForm ? RunBlockPropForm(*BlockPropForm) : BlockPropForm->exec();
        if (result != QDialog::Accepted) return;
        BlockPropForm->SaveToHeader(Memcard->Header);
        Memcard->SaveBlock();
        RefreshCardView();
    });
}

void TMCExplorer::NewCard() {
    Guarded([&] {
        NewCardForm->Reset(RootFolder());
        const int result = RunNewCardForm ? RunNewCardForm(*NewCardForm) : NewCardForm->exec();
        if (result != QDialog::Accepted) return;
        QString name = HostPath(NewCardForm->CardFilename());
        if (name.isEmpty()) return;
        // A bare name goes into the folder the tree shows.
        if (QFileInfo(name).isRelative() && !RootFolder().isEmpty())
            name = QDir(RootFolder()).filePath(name);
        try {
            CloseCard();
            Memcard->SetFilename(name);
            Memcard->SetBlocksize(quint16(NewCardForm->CardBlocksize()));
            Memcard->SetActive(true); // an existing card is opened as it is
            Memcard->SetActive(false);
            RefreshTree();
            Memcard->SetActive(true);
        } catch (...) {
            RefreshCardView();
            throw;
        }
        RefreshCardView();
    });
}

void TMCExplorer::showEvent(QShowEvent *event) {
    RefreshTree();
    QWidget::showEvent(event);
}

void TMCExplorer::hideEvent(QHideEvent *event) {
    Guarded([&] { CloseCard(); });
    CardView->clear();
    QWidget::hideEvent(event);
}

void TMCExplorer::resizeEvent(QResizeEvent *event) {
    const QSize size = event->size();
    TreeView->setGeometry(0, 0, kTreeWidth, size.height());
    CardView->setGeometry(kTreeWidth, 0, size.width() - kTreeWidth, size.height());
    QWidget::resizeEvent(event);
}
