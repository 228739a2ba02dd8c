// The modal window in which the player picks a scenario card from the
// "Scenarios" folder below the current directory.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

class QFileSystemModel;
class QStandardItemModel;
class QTreeView;
class TScenarioTreeModel;

class TScenarioChooser : public QDialog {
    Q_OBJECT

public:
    explicit TScenarioChooser(QWidget *parent = nullptr);
    ~TScenarioChooser() override;

    QTreeView *ScenarioList;

    // Shows the window modally; the selected node's full path when it ends
    // in ".smc" (letter case counts), else an empty string.
    QString Choose();
    // The full path of the selected node; empty when nothing is selected.
    QString SelectedPath() const;
    // Path when it names a scenario card, else an empty string.
    static QString ScenarioPath(const QString &Path);

    QString RootPath() const { return FRootPath; }
    // The folder and page images of the tree.
    void SetImages(const QIcon &Folder, const QIcon &Page);
    QIcon FolderImage() const;
    QIcon PageImage() const;

private:
    void ApplyRoot();
    void ScenarioListDblClick();

    QString FRootPath;
    QFileSystemModel *FFiles;
    TScenarioTreeModel *FTree;
    QStandardItemModel *FNoFolder;
};
