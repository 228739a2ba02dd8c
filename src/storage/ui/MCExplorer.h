// The memory card explorer: the card files of a folder as a tree, the blocks
// of one card as icons, and the block commands (import, export, delete,
// properties, view) and "New Card...".
//
// Wiring: create once with the application; before showing set the tree's
// folder with SetRootFolder and ImportFolder, then show(). Hiding the window
// closes the card (its file is written).
#pragma once

#include "LazMemcard.h"
#include "ProgramBlock.h"

#include <QDialog>
#include <QSortFilterProxyModel>
#include <QString>
#include <QWidget>

#include <functional>

class QFileDialog;
class QFileSystemModel;
class QListWidget;
class QMenu;
class QAction;
class QTreeView;
class TBlockPropForm;
class TNewCardForm;

// Tree image of a node: fiFolder for a folder, fiMemCard for a name ending
// exactly in ".kmc" or ".smc", -1 (not listed) for anything else.
int CardTreeImage(const QString &Name, bool Folder);

// The file system below the root folder, folders and card files only.
class TCardTreeModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit TCardTreeModel(QObject *parent = nullptr);

    // Reads Folder afresh; returns the index whose children are its entries.
    QModelIndex SetRoot(const QString &Folder);
    QString Root() const { return FRoot; }
    QString FilePath(const QModelIndex &Index) const;

    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int Row, const QModelIndex &Parent) const override;
    bool filterAcceptsColumn(int Column, const QModelIndex &Parent) const override;

private:
    QFileSystemModel *FFiles = nullptr;
    QString FRoot;
};

class TMCExplorer : public QWidget {
    Q_OBJECT

public:
    // Runs a file dialog; returns the chosen path, empty when cancelled.
    using TFileDialogRunner = std::function<QString(QFileDialog &Dialog)>;
    // Runs a dialog modally; returns its result code.
    template <class Form> using TFormRunner = std::function<int(Form &Dialog)>;

    explicit TMCExplorer(QWidget *parent = nullptr);
    ~TMCExplorer() override;

    // The folder shown by the tree (the editor's "Cards" or "Scenarios").
    void SetRootFolder(const QString &Folder);
    QString RootFolder() const;
    // Re-reads the tree so that new cards appear (done on every showing).
    void RefreshTree();

    // Closes the open card and opens Path. A file that is not a card (or
    // cannot be read) is reported, and the card shown before is opened again.
    void OpenCard(const QString &Path);
    // Rebuilds the icons from the open card.
    void RefreshCardView();

    // User commands; each reports its errors in the error box.
    void ViewBlock();
    void ImportBlock();
    void ExportBlock();
    void DeleteBlock();
    void BlockProperties();
    void NewCard();

    // Controls.
    QTreeView *TreeView;
    TCardTreeModel *TreeModel;
    QListWidget *CardView;
    TLazMemcard *Memcard;
    QMenu *CardMenu, *TreeMenu;
    QAction *ImportMenu, *ExportMenu, *DeleteMenu, *PropertiesMenu, *NewCardMenu;
    QFileDialog *ImportDialog, *ExportDialog;
    TNewCardForm *NewCardForm;
    TBlockPropForm *BlockPropForm;

    // Initial folder of the import dialog; set by the code editor.
    QString ImportFolder;

    // Dialog runners; empty ones run the real dialogs modally.
    TFileDialogRunner RunImportDialog, RunExportDialog;
    TFormRunner<TNewCardForm> RunNewCardForm;
    TFormRunner<TBlockPropForm> RunBlockPropForm;

    // Item data role holding an icon's image index.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The block number of the selected icon, 0 when none or no card is open.
    // The program of block Block: the whole boot program when it is that
    // program's bootable block.
    TProgramBlock ProgramFrom(int Block) const;
    int SelectedBlock() const;
    void CloseCard();
    void Guarded(const std::function<void()> &Action);
    QString RunFileDialog(QFileDialog &Dialog, const TFileDialogRunner &Runner);
};
