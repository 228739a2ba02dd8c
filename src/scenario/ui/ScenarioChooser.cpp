#include "ScenarioChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QColor kInk(64, 64, 64);

// The image of a node is the same when it is selected.
QIcon SameWhenSelected(const QIcon &Icon) {
    QIcon result;
    const QList<QSize> sizes = Icon.availableSizes();
    for (const QSize &size : sizes.isEmpty() ? QList<QSize>{QSize(16, 16)} : sizes) {
        const QPixmap pixmap = Icon.pixmap(size);
        result.addPixmap(pixmap, QIcon::Normal);
        result.addPixmap(pixmap, QIcon::Selected);
    }
    return result;
}

QPixmap Canvas() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A closed folder.
QIcon DrawFolder() {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setPen(kInk);
    p.setBrush(QColor(240, 200, 80));
    p.drawPolygon(QPolygon({{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}}));
    p.drawLine(1, 6, 14, 6);
    p.end();
    return SameWhenSelected(QIcon(pixmap));
}

// A blank page with a question mark.
QIcon DrawPage() {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setPen(kInk);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
    p.drawPolyline(QPolygon({{10, 1}, {10, 4}, {13, 4}}));
    QFont font;
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(3, 4, 11, 10), Qt::AlignCenter, QStringLiteral("?"));
    p.end();
    return SameWhenSelected(QIcon(pixmap));
}

} // namespace

// The file system with the chooser's two images: the folder for nodes that
// can hold others, the page for everything else.
class TScenarioTreeModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QIcon Folder = DrawFolder();
    QIcon Page = DrawPage();

    QVariant data(const QModelIndex &index, int role) const override {
        if (role == Qt::DecorationRole && index.column() == 0) {
            const auto *files = static_cast<const QFileSystemModel *>(sourceModel());
            return files->isDir(mapToSource(index)) ? Folder : Page;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

TScenarioChooser::TScenarioChooser(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Choose a Scenario to start!"));
    resize(267, 330);

    FFiles = new QFileSystemModel(this);
    FFiles->setReadOnly(true);
    FFiles->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    FTree = new TScenarioTreeModel(this);
    FTree->setSourceModel(FFiles);
    FNoFolder = new QStandardItemModel(this);

    ScenarioList = new QTreeView(this);
    ScenarioList->setHeaderHidden(true);
    ScenarioList->setRootIsDecorated(false);
    ScenarioList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ScenarioList->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ScenarioList, &QTreeView::doubleClicked, this, &TScenarioChooser::ScenarioListDblClick);

    // The list fills the window.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScenarioList);

    FRootPath = QDir::currentPath() + QStringLiteral("/Scenarios");
    ApplyRoot();
}

TScenarioChooser::~TScenarioChooser() = default;

// A missing folder shows an empty list rather than the whole file system; a
// folder made later is picked up by the next Choose.
void TScenarioChooser::ApplyRoot() {
    if (!QFileInfo(FRootPath).isDir()) {
        ScenarioList->setModel(FNoFolder);
        return;
    }
    if (ScenarioList->model() == FTree) return;
    const QModelIndex root = FFiles->setRootPath(FRootPath);
    ScenarioList->setModel(FTree);
    ScenarioList->setRootIndex(FTree->mapFromSource(root));
    for (int column = 1; column < FTree->columnCount(); ++column)
        ScenarioList->hideColumn(column);
    // Sorted by name, folders before files.
    ScenarioList->setSortingEnabled(true);
    ScenarioList->sortByColumn(0, Qt::AscendingOrder);
}

void TScenarioChooser::SetImages(const QIcon &Folder, const QIcon &Page) {
    FTree->Folder = SameWhenSelected(Folder);
    FTree->Page = SameWhenSelected(Page);
    ScenarioList->viewport()->update();
}

QIcon TScenarioChooser::FolderImage() const {
    return FTree->Folder;
}

QIcon TScenarioChooser::PageImage() const {
    return FTree->Page;
}

void TScenarioChooser::ScenarioListDblClick() {
    close();
}

QString TScenarioChooser::SelectedPath() const {
    if (ScenarioList->model() != FTree) return QString();
    const QModelIndexList rows = ScenarioList->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) return QString();
    return FFiles->filePath(FTree->mapToSource(rows.first()));
}

QString TScenarioChooser::ScenarioPath(const QString &Path) {
    return Path.endsWith(QLatin1String(".smc"), Qt::CaseSensitive) ? Path : QString();
}

QString TScenarioChooser::Choose() {
    ApplyRoot();
    exec();
    return ScenarioPath(SelectedPath());
}
