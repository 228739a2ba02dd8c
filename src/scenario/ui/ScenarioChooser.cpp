/*
 * A modal chooser for scenario cards. A QFileSystemModel filtered to folders and ".smc" files
 * feeds TScenarioTreeModel, which adds icons and a passed mark, and a tree view shows it below
 * FRootPath, or shows an empty model when that folder is missing. Choose reloads the goals reached
 * from TScenarioProgress, reattaches the root, refreshes the description and runs the dialog. It
 * returns the selected card's path, or an empty string. SelectionChanged enables OK only while a
 * card is selected and fills the description from ScenarioInfo.
 */
#include "ScenarioChooser.h"

#include "Icons.h"
#include "ScenarioInfo.h"
#include "ScenarioProgress.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHash>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kPickHint = QStringLiteral("Pick a scenario card (.smc) and press OK.");
const QString kNoDescription = QStringLiteral("This card says nothing about itself.");
const QString kPassedMark = QStringLiteral("  (passed)");
const QString kPassed = QStringLiteral("You have passed this one.");

} // namespace

// The file system with the chooser's pictures: folders, and scenario cards;
// a card whose goal is reached is marked passed.
class TScenarioTreeModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override {
        // Only column 0's icon and name are changed; other columns and roles pass through. The
        // cast relies on the source being the chooser's QFileSystemModel.
        if (index.column() == 0 && (role == Qt::DecorationRole || role == Qt::DisplayRole)) {
            const auto *files = static_cast<const QFileSystemModel *>(sourceModel());
            const QModelIndex source = mapToSource(index);
            const bool folder = files->isDir(source);
            if (role == Qt::DecorationRole) return FileIcon(folder ? fiFolder : fiScenario);
            // A passed card shows as its file name plus "  (passed)".
            if (!folder && Passed(files->filePath(source)))
                return files->fileName(source) + kPassedMark;
        }
        return QIdentityProxyModel::data(index, role);
    }

    // The goals reached, read afresh; cards are read again when next shown.
    void SetDone(const QStringList &Done) {
        // The layout signals make views ask again for names and marks after the goal list changes.
        emit layoutAboutToBeChanged();
        FDone = Done;
        FGoals.clear();
        emit layoutChanged();
    }

    bool Passed(const QString &Card) const {
        // With no goals reached no card is read at all. Otherwise each card's goal is read once
        // and cached until the next SetDone. A card that names no goal never counts as passed.
        if (FDone.isEmpty() || TScenarioChooser::ScenarioPath(Card).isEmpty()) return false;
        auto goal = FGoals.constFind(Card);
        if (goal == FGoals.constEnd()) goal = FGoals.insert(Card, ScenarioInfo(Card).Progress);
        return !goal->isEmpty() && FDone.contains(*goal);
    }

private:
    QStringList FDone;
    mutable QHash<QString, QString> FGoals; // card path: the goal it names
};

TScenarioChooser::TScenarioChooser(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ScenarioChooser"));
    setWindowTitle(QStringLiteral("Choose a Scenario to start!"));

    FFiles = new QFileSystemModel(this);
    FFiles->setReadOnly(true);
    // Folders and cards only: nothing else can be played.
    FFiles->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::CaseSensitive);
    FFiles->setNameFilters({QStringLiteral("*.smc")});
    FFiles->setNameFilterDisables(false);
    FTree = new TScenarioTreeModel(this);
    FTree->setSourceModel(FFiles);
    // An empty model, shown when the scenario folder does not exist.
    FNoFolder = new QStandardItemModel(this);

    ScenarioList = new QTreeView(this);
    ScenarioList->setObjectName(QStringLiteral("ScenarioList"));
    ScenarioList->setHeaderHidden(true);
    ScenarioList->setRootIsDecorated(false);
    ScenarioList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ScenarioList->setSelectionMode(QAbstractItemView::SingleSelection);
    ScenarioList->setExpandsOnDoubleClick(true); // a folder opens, the window stays
    connect(ScenarioList, &QTreeView::doubleClicked, this, &TScenarioChooser::ScenarioListDblClick);

    Description = new QPlainTextEdit(this);
    Description->setObjectName(QStringLiteral("Description"));
    Description->setReadOnly(true);
    Description->setFocusPolicy(Qt::NoFocus);
    Description->setPlainText(kPickHint);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OKBtn = Buttons->button(QDialogButtonBox::Ok);
    CancelBtn = Buttons->button(QDialogButtonBox::Cancel);
    OKBtn->setEnabled(false);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ScenarioList, 3);
    layout->addWidget(Description, 2);
    layout->addWidget(Buttons);

    // Wide enough for the caption, whatever the title bar's font.
    QFont bold = font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(windowTitle());
    // At least 420 pixels wide, or the bold title's width plus 160 when that is larger.
    resize(qMax(420, title + 160), 440);

    // The root is fixed at construction from the current directory; a later change of directory
    // does not move it.
    FRootPath = QDir::currentPath() + QStringLiteral("/Scenarios");
    ApplyRoot();
}

TScenarioChooser::~TScenarioChooser() = default;

// A missing folder shows an empty list rather than the whole file system; a
// folder made later is picked up by the next Choose.
void TScenarioChooser::ApplyRoot() {
    // With the empty model, SelectedPath returns empty, so SelectionChanged disables OK and shows
    // the hint.
    if (!QFileInfo(FRootPath).isDir()) {
        ScenarioList->setModel(FNoFolder);
        SelectionChanged();
        return;
    }
    // Already showing the folder: returning here keeps the selection signals from being connected
    // a second time, which would run SelectionChanged twice per change.
    if (ScenarioList->model() == FTree) return;
    const QModelIndex root = FFiles->setRootPath(FRootPath);
    ScenarioList->setModel(FTree);
    ScenarioList->setRootIndex(FTree->mapFromSource(root));
    // Only the name column stays; the size, type and date columns are hidden.
    for (int column = 1; column < FTree->columnCount(); ++column)
        ScenarioList->hideColumn(column);
    // Sorted by name, folders before files.
    ScenarioList->setSortingEnabled(true);
    ScenarioList->sortByColumn(0, Qt::AscendingOrder);
    connect(ScenarioList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TScenarioChooser::SelectionChanged);
    connect(ScenarioList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TScenarioChooser::SelectionChanged);
}

void TScenarioChooser::SelectionChanged() {
    // ScenarioPath turns a folder or any other file into an empty string, so OK stays off for it.
    const QString card = ScenarioPath(SelectedPath());
    OKBtn->setEnabled(!card.isEmpty());
    if (card.isEmpty()) {
        Description->setPlainText(kPickHint);
        return;
    }
    const TScenarioInfo info = ScenarioInfo(card);
    QString text = info.IsEmpty() ? kNoDescription : info.Description();
    if (FTree->Passed(card)) text += QStringLiteral("\n\n") + kPassed;
    Description->setPlainText(text);
}

void TScenarioChooser::ScenarioListDblClick(const QModelIndex &Index) {
    // Double-clicking a folder only expands it; only a card closes the dialog as accepted.
    if (Index.isValid() && !ScenarioPath(SelectedPath()).isEmpty()) accept();
}

QString TScenarioChooser::SelectedPath() const {
    if (ScenarioList->model() != FTree) return QString();
    const QModelIndexList rows = ScenarioList->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) return QString();
    return FFiles->filePath(FTree->mapToSource(rows.first()));
}

QString TScenarioChooser::ScenarioPath(const QString &Path) {
    // Letter case counts: "a.smc" passes, "a.SMC" gives an empty string.
    return Path.endsWith(QLatin1String(".smc"), Qt::CaseSensitive) ? Path : QString();
}

QString TScenarioChooser::Choose() {
    // Refreshing the goals first clears the cached goals, so marks and the "passed" note reflect
    // progress made since the last Choose.
    FTree->SetDone(TScenarioProgress().Peek());
    ApplyRoot();
    SelectionChanged();
    ScenarioList->setFocus();
    if (exec() != QDialog::Accepted) return QString();
    return ScenarioPath(SelectedPath());
}
