// The modal window in which the player picks a scenario card from the
// "Scenarios" folder below the current directory: folders and ".smc" cards,
// the description of the selected card, OK and Cancel.
#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QFileSystemModel;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class TScenarioTreeModel;

class TScenarioChooser : public QDialog {
    Q_OBJECT

public:
    explicit TScenarioChooser(QWidget *parent = nullptr);
    ~TScenarioChooser() override;

    QTreeView *ScenarioList;
    QPlainTextEdit *Description; // what the selected card says about itself
    QDialogButtonBox *Buttons;
    QPushButton *OKBtn, *CancelBtn;

    // Shows the window modally; the selected card's full path when the
    // player confirms one (OK, Enter, double-click), else an empty string
    // (Cancel, Esc, the close box).
    QString Choose();
    // The full path of the selected node; empty when nothing is selected.
    QString SelectedPath() const;
    // Path when it names a scenario card (".smc", letter case counts), else
    // an empty string.
    static QString ScenarioPath(const QString &Path);

    QString RootPath() const { return FRootPath; }

private:
    void ApplyRoot();
    void SelectionChanged();
    void ScenarioListDblClick(const QModelIndex &Index);

    QString FRootPath;
    QFileSystemModel *FFiles;
    TScenarioTreeModel *FTree;
    QStandardItemModel *FNoFolder;
};
