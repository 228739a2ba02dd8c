// The code editor window: the source folder of the current mode as a tree, a
// C and assembly editor, the program templates, saving, and builds (run by a
// TBuildRunner it is given) shown in the compiler output window, whose program
// the main window can test-run.
#pragma once

#include "CodeMode.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>

#include <functional>

class QAction;
class QActionGroup;
class QFileDialog;
class QFileSystemModel;
class QMenu;
class QTreeView;
class QsciLexerCPP;
class QsciScintilla;
class TCa65Lexer;
class TBuildRunner;
class TCompileForm;
struct TBuildResult;

// The tree image of a node: a folder fiFolder, a file by its ending; -1 for a
// file of any other kind, which the tree does not list.
int TreeImageIndex(const QString &Name, bool Folder);
// The image of a selected node: fiOpenFolder for a folder, a file keeps its own.
int TreeSelectedImageIndex(const QString &Name, bool Folder);

// The folder tree: one top node, labelled with the root path as given, holding
// the folders and the listed files below it. The icons change when selected.
class TSourceTreeModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    enum { ImageIndexRole = Qt::UserRole + 1, SelectedImageIndexRole };

    explicit TSourceTreeModel(QObject *parent = nullptr);

    // Reads the folder Root afresh and makes it the top node.
    void SetRoot(const QString &Root);
    QString Root() const { return FRoot; }
    // The top node, and its parent (the view's root index).
    QModelIndex RootIndex() const;
    QModelIndex TopIndex() const;
    QString FilePath(const QModelIndex &Index) const;
    bool IsFolder(const QModelIndex &Index) const;

    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int Row, const QModelIndex &Parent) const override;
    bool filterAcceptsColumn(int Column, const QModelIndex &Parent) const override;

private:
    QIcon NodeIcon(int Image, int Selected) const;

    QFileSystemModel *FFiles = nullptr; // replaced by SetRoot
    QString FRoot;                      // as given
    QString FRootPath;                  // cleaned
    QString FParentPath;
    mutable QHash<int, QIcon> FIcons;
};

class TEditorForm : public QMainWindow {
    Q_OBJECT

public:
    // Asks a Yes/No question; returns the button chosen.
    using TQuestion =
        std::function<QMessageBox::StandardButton(const QString &Caption, const QString &Text)>;
    // Runs the save dialog; returns the chosen path, empty when cancelled.
    using TSaveDialogRunner = std::function<QString(QFileDialog &Dialog)>;

    // Builds go to Builder, which outlives the window.
    explicit TEditorForm(TBuildRunner &Builder, QWidget *parent = nullptr);
    ~TEditorForm() override;

    // The window that shows the results of Compile and Test.
    void SetCompileForm(TCompileForm *CompileForm);
    // Runs the builds of Compile and Test. While it runs, the commands that
    // would save, build or change what is built are disabled.
    TBuildRunner *Builder() const { return FBuilder; }
    bool IsBuilding() const;

    // Controls.
    QTreeView *TreeView;
    TSourceTreeModel *TreeModel;
    QsciScintilla *CodeEditor;
    QsciLexerCPP *CHighlighter;
    TCa65Lexer *AsmHighlighter;
    QFileDialog *SaveDialog;
    QMenu *FileMenu, *NewProgramMenu, *CodeMenu, *ModeMenu, *HelpMenu;
    QAction *NewCMenu, *NewCFilesMenu, *NewAsmMenu, *SaveMenu, *SaveAsMenu, *CardExplorerMenu,
        *CloseMenu;
    QAction *GameModeMenu, *ScenarioModeMenu, *MapFileMenu, *ListFileMenu, *OwnCardMenu,
        *CompileMenu, *TestMenu;
    QAction *Help6502Menu, *HelpCMenu, *AboutMenu;
    QActionGroup *ModeGroup;

    // Called with the full path of the built ".bin" when the build of Test
    // has succeeded.
    std::function<void(const QString &BinPath)> OnTest;
    // The save question and the save dialog; empty runs the real ones.
    TQuestion AskQuestion;
    TSaveDialogRunner RunSaveDialog;

    QString FileName() const { return FFileName; }
    QString SourceRoot() const { return FSourceRoot; }
    QString TreeRoot() const { return FTreeRoot; }
    TCodeMode Mode() const { return FMode; }

    // Locked: the text is read-only and the File and Code menus are disabled.
    void SetLocked(bool Locked);
    bool IsLocked() const;

    // Menu and tree handlers.
    void NewCMenuClick();
    void NewCFilesMenuClick(); // the example with files on the card (game code)
    void NewAsmMenuClick();
    void SaveMenuClick();
    bool SaveAsMenuClick(); // true when the text was written to a chosen file
    // Save and start the build; Test runs the program when it has been built.
    void CompileMenuClick();
    void TestMenuClick();
    void GameModeMenuClick();
    void ScenarioModeMenuClick();
    void AboutMenuClick();
    void TreeViewDblClick(const QModelIndex &Index);
    void OpenFile(const QString &Path);
    // Opens Path unless it is the open file and puts the caret on Line
    // (from 1), in sight; the editor comes to the front.
    void GoToLine(const QString &Path, int Line);

    void EnableFileCommands(bool Enabled);
    void AskSaveModified();
    void RefreshTree();

    // Change bar markers of CodeEditor.
    static constexpr int ChangedMarker = 20; // modified, not saved: yellow
    static constexpr int SavedMarker = 21;   // modified and saved: green
    // Breakpoints in the first margin (a click there or on a line number
    // toggles one; they move with their lines as the text is edited), and
    // the line where the program built from this file is stopped.
    static constexpr int BreakpointMarker = 22;
    static constexpr int StoppedMarker = 23;
    static constexpr int DisabledBreakpointMarker = 24; // a hollow dot

    // Lines count from 1; disabled breakpoints are among them.
    QList<int> BreakpointLines() const;
    void SetBreakpointLines(const QList<int> &Lines,
                            const QList<int> &Disabled = {}); // tells no one
    void ToggleBreakpointLine(int Line);
    // Marks Line when Path is the open file; anything else takes the mark away.
    void ShowStoppedLine(const QString &Path, int Line);

signals:
    // The user set or removed a breakpoint in the margin.
    void BreakpointsToggled();

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void ShowBuilt(const TBuildResult &Result);
    void BuildFinished(const TBuildResult &Result);
    void UpdateCommands();
    void BuildMenus();
    void SetUpEditor();
    void SetMode(TCodeMode Mode);
    void SetTreeRoot(const QString &Root);
    enum THighlighter { hlNone, hlC, hlAsm };
    void SetHighlighter(THighlighter Highlighter);
    // A new program: the template's text, no file yet, the commands on.
    void ShowTemplate(const QByteArray &Text, const QString &Suffix, const QString &Kind);
    void Compile(bool ThenTest);
    bool WriteText(const QString &Path);
    void WriteHeaderOnce(const QString &Name, const QString &Resource);
    void ShowFileCaption();
    void TextModified(int Position, int Type, int Length, int LinesAdded);
    void UpdateLineNumberWidth();

    // How long the status bar says that a build went through.
    static constexpr int SuccessShownMs = 8000;

    QPointer<TCompileForm> FCompileForm;
    TBuildRunner *FBuilder;
    bool FTestWhenBuilt = false;
    bool FFileCommands = false; // Save, Compile and Test, when no build runs
    QString FFileName;
    QString FSourceRoot;
    QString FTreeRoot;
    TCodeMode FMode = cmGame;
    QFont FEditorFont;
};
