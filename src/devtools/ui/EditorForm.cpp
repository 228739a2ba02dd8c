#include "EditorForm.h"

#include "AboutForm.h"
#include "AtomicFile.h"
#include "BinaryViewForm.h"
#include "BuildRunner.h"
#include "Ca65Lexer.h"
#include "CompileForm.h"
#include "ErrorBox.h"
#include "Icons.h"
#include "MachineContract.h"
#include "Resources.h"

#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTreeView>

#include <exception>
#include <initializer_list>

namespace {

const QString kCaption = QStringLiteral("Code Editor");

bool EndsWithAny(const QString &Name, std::initializer_list<const char *> Endings) {
    for (const char *ending : Endings)
        if (Name.endsWith(QLatin1String(ending))) return true;
    return false;
}

} // namespace

int TreeImageIndex(const QString &Name, bool Folder) {
    if (Folder) return fiFolder;
    if (Name.endsWith(QLatin1String(".c"))) return fiCSource;
    if (Name.endsWith(QLatin1String(".h"))) return fiHeader;
    if (Name.endsWith(QLatin1String(".s"))) return fiAsmSource;
    if (EndsWithAny(Name, {".map", ".lst"})) return fiListing;
    if (Name.endsWith(QLatin1String(".cfg"))) return fiConfig;
    if (Name.endsWith(QLatin1String(".bin"))) return fiBinary;
    return -1;
}

int TreeSelectedImageIndex(const QString &Name, bool Folder) {
    return Folder ? fiOpenFolder : TreeImageIndex(Name, false);
}

// TSourceTreeModel ------------------------------------------------------------

TSourceTreeModel::TSourceTreeModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void TSourceTreeModel::SetRoot(const QString &Root) {
    FRoot = Root;
    FRootPath = QDir::cleanPath(Root);
    FParentPath = QFileInfo(FRootPath).absolutePath();
    // A fresh model reads the folders again, so new and removed files show.
    auto *files = new QFileSystemModel(this);
    files->setReadOnly(true);
    files->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    files->setRootPath(FParentPath);
    files->sort(0, Qt::AscendingOrder); // folders first, then by name
    QFileSystemModel *old = FFiles;
    FFiles = files;
    setSourceModel(files);
    delete old;
    files->index(FRootPath); // makes the top node known at once
}

QModelIndex TSourceTreeModel::RootIndex() const {
    return FFiles ? mapFromSource(FFiles->index(FRootPath)) : QModelIndex();
}

QModelIndex TSourceTreeModel::TopIndex() const {
    return FFiles ? mapFromSource(FFiles->index(FParentPath)) : QModelIndex();
}

QString TSourceTreeModel::FilePath(const QModelIndex &Index) const {
    return FFiles ? FFiles->filePath(mapToSource(Index)) : QString();
}

bool TSourceTreeModel::IsFolder(const QModelIndex &Index) const {
    return FFiles && FFiles->isDir(mapToSource(Index));
}

bool TSourceTreeModel::filterAcceptsColumn(int Column, const QModelIndex &) const {
    return Column == 0; // names only
}

bool TSourceTreeModel::filterAcceptsRow(int Row, const QModelIndex &Parent) const {
    const QModelIndex index = FFiles->index(Row, 0, Parent);
    const QString path = FFiles->filePath(index);
    if (path == FRootPath) return true;
    if (path.startsWith(FRootPath + u'/'))
        return TreeImageIndex(FFiles->fileName(index), FFiles->isDir(index)) >= 0;
    // Above the root only the way down to it.
    return path == FParentPath || FParentPath.startsWith(path.endsWith(u'/') ? path : path + u'/');
}

QIcon TSourceTreeModel::NodeIcon(int Image, int Selected) const {
    const int key = Image * FileImageCount + Selected;
    auto it = FIcons.find(key);
    if (it != FIcons.end()) return *it;
    QIcon icon;
    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
        icon.addPixmap(FileImage(Image), QIcon::Normal, state);
        icon.addPixmap(FileImage(Image), QIcon::Active, state);
        icon.addPixmap(FileImage(Selected), QIcon::Selected, state);
    }
    return FIcons.insert(key, icon).value();
}

QVariant TSourceTreeModel::data(const QModelIndex &Index, int Role) const {
    if (!Index.isValid() || !FFiles) return QSortFilterProxyModel::data(Index, Role);
    const QModelIndex source = mapToSource(Index);
    const bool folder = FFiles->isDir(source);
    switch (Role) {
    case Qt::DisplayRole:
        if (Index.column() == 0 && FFiles->filePath(source) == FRootPath) return FRoot;
        break;
    case Qt::ToolTipRole: return FFiles->filePath(source);
    case ImageIndexRole: return TreeImageIndex(FFiles->fileName(source), folder);
    case SelectedImageIndexRole: return TreeSelectedImageIndex(FFiles->fileName(source), folder);
    case Qt::DecorationRole:
        if (Index.column() != 0) break;
        return NodeIcon(TreeImageIndex(FFiles->fileName(source), folder),
                        TreeSelectedImageIndex(FFiles->fileName(source), folder));
    default: break;
    }
    return QSortFilterProxyModel::data(Index, Role);
}

// TEditorForm -----------------------------------------------------------------

TEditorForm::TEditorForm(TBuildRunner &Builder, QWidget *parent)
    : QMainWindow(parent), TreeView(new QTreeView), TreeModel(new TSourceTreeModel(this)),
      CodeEditor(new QsciScintilla), CHighlighter(new QsciLexerCPP(this)),
      AsmHighlighter(new TCa65Lexer(this)), SaveDialog(new QFileDialog(this)), FBuilder(&Builder) {
    setObjectName(QStringLiteral("EditorForm"));
    setWindowTitle(kCaption);
    resize(1000, 640);
    // Closing the main window ends the program even while the editor is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto *client = new QWidget(this);
    auto *layout = new QHBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TreeView);
    layout->addWidget(CodeEditor, 1);
    setCentralWidget(client);

    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setFixedWidth(192);
    TreeView->setModel(TreeModel);
    TreeView->setHeaderHidden(true);
    TreeView->setRootIsDecorated(false);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setIconSize(QSize(16, 16));
    connect(TreeView, &QTreeView::doubleClicked, this, &TEditorForm::TreeViewDblClick);

    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);

    SetUpEditor();
    BuildMenus();
    connect(FBuilder, &TBuildRunner::Finished, this, &TEditorForm::BuildFinished);

    // FormCreate
    FSourceRoot = QDir::currentPath() + QStringLiteral("/Sources/");
    SetMode(cmGame);
    WriteHeaderOnce(QStringLiteral("sim.h"), QStringLiteral("SIM_HEADER"));
}

TEditorForm::~TEditorForm() = default;

void TEditorForm::SetCompileForm(TCompileForm *CompileForm) {
    if (FCompileForm) disconnect(FCompileForm, nullptr, this, nullptr);
    FCompileForm = CompileForm;
    if (FCompileForm)
        connect(FCompileForm, &TCompileForm::GoToSource, this, &TEditorForm::GoToLine);
}

void TEditorForm::GoToLine(const QString &Path, int Line) {
    const auto same = [](const QString &A, const QString &B) {
        return QFileInfo(A).absoluteFilePath() == QFileInfo(B).absoluteFilePath();
    };
    if (FFileName.isEmpty() || !same(Path, FFileName)) {
        OpenFile(Path);
        if (FFileName.isEmpty() || !same(Path, FFileName)) return;
    }
    const int line = qBound(0, Line - 1, qMax(0, CodeEditor->lines() - 1));
    CodeEditor->setCursorPosition(line, 0);
    CodeEditor->ensureLineVisible(line);
    show();
    raise();
    activateWindow();
    CodeEditor->setFocus();
}

void TEditorForm::SetUpEditor() {
    CodeEditor->setObjectName(QStringLiteral("CodeEditor"));
    CodeEditor->setUtf8(true);
    CodeEditor->setEolMode(QsciScintilla::EolUnix);
    // 13 pixels, given in points: the editor component ignores pixel sizes.
    FEditorFont = QFont(QStringLiteral("Courier New"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    FEditorFont.setPointSizeF(13 * 72.0 / (dpi > 0 ? dpi : 96.0));
    FEditorFont.setFixedPitch(true);
    FEditorFont.setStyleHint(QFont::TypeWriter);
    FEditorFont.setStyleStrategy(QFont::NoAntialias);
    CodeEditor->setFont(FEditorFont); // also the font without a highlighter
    CodeEditor->SendScintilla(QsciScintillaBase::SCI_SETFONTQUALITY,
                              QsciScintillaBase::SC_EFF_QUALITY_NON_ANTIALIASED);

    // The highlighter uses one font for every style; the margins share it.
    CHighlighter->setDefaultFont(FEditorFont);
    CHighlighter->setFont(FEditorFont, -1);
    const QColor grey(128, 128, 128), blue(0, 0, 255), green(0, 128, 0), purple(128, 0, 128),
        red(255, 0, 0);
    for (int style : {QsciLexerCPP::Comment, QsciLexerCPP::CommentLine, QsciLexerCPP::CommentDoc,
                      QsciLexerCPP::CommentLineDoc, QsciLexerCPP::CommentDocKeyword,
                      QsciLexerCPP::CommentDocKeywordError, QsciLexerCPP::PreProcessorComment,
                      QsciLexerCPP::PreProcessorCommentLineDoc, QsciLexerCPP::TaskMarker})
        CHighlighter->setColor(grey, style);
    CHighlighter->setColor(blue, QsciLexerCPP::PreProcessor);
    for (int style :
         {QsciLexerCPP::Number, QsciLexerCPP::DoubleQuotedString, QsciLexerCPP::SingleQuotedString,
          QsciLexerCPP::RawString, QsciLexerCPP::VerbatimString, QsciLexerCPP::HashQuotedString,
          QsciLexerCPP::TripleQuotedVerbatimString, QsciLexerCPP::EscapeSequence})
        CHighlighter->setColor(green, style);
    CHighlighter->setColor(purple, QsciLexerCPP::Operator);
    CHighlighter->setColor(red, QsciLexerCPP::UnclosedString);
    CHighlighter->setPaper(QColor(255, 255, 255), QsciLexerCPP::UnclosedString);
    AsmHighlighter->setDefaultFont(FEditorFont);
    AsmHighlighter->setFont(FEditorFont, -1);

    // Gutter: marks, line numbers, change bars, a separator and folding.
    constexpr int changeMask = (1 << ChangedMarker) | (1 << SavedMarker);
    CodeEditor->setMargins(5);
    CodeEditor->setMarginsFont(FEditorFont);
    CodeEditor->setMarginType(0, QsciScintilla::SymbolMargin);
    CodeEditor->setMarginWidth(0, 12);
    CodeEditor->setMarginMarkerMask(0, ~QsciScintillaBase::SC_MASK_FOLDERS & ~changeMask);
    CodeEditor->setMarginType(1, QsciScintilla::NumberMargin);
    CodeEditor->setMarginMarkerMask(1, 0);
    CodeEditor->setMarginType(2, QsciScintilla::SymbolMargin);
    CodeEditor->setMarginWidth(2, 4);
    CodeEditor->setMarginMarkerMask(2, changeMask);
    CodeEditor->setMarginType(3, QsciScintilla::SymbolMarginColor);
    CodeEditor->setMarginWidth(3, 1);
    CodeEditor->setMarginMarkerMask(3, 0);
    CodeEditor->setMarginBackgroundColor(3, QColor(128, 128, 128));
    CodeEditor->setFolding(QsciScintilla::BoxedTreeFoldStyle, 4);
    CodeEditor->markerDefine(QsciScintilla::FullRectangle, ChangedMarker);
    CodeEditor->setMarkerBackgroundColor(QColor(255, 255, 0), ChangedMarker);
    CodeEditor->markerDefine(QsciScintilla::FullRectangle, SavedMarker);
    CodeEditor->setMarkerBackgroundColor(QColor(0, 128, 0), SavedMarker);
    CodeEditor->markerDefine(QsciScintilla::Circle, BreakpointMarker);
    CodeEditor->setMarkerBackgroundColor(QColor(220, 30, 30), BreakpointMarker);
    CodeEditor->setMarkerForegroundColor(QColor(140, 0, 0), BreakpointMarker);
    CodeEditor->markerDefine(QsciScintilla::Circle, DisabledBreakpointMarker);
    CodeEditor->setMarkerBackgroundColor(QColor(255, 255, 255), DisabledBreakpointMarker);
    CodeEditor->setMarkerForegroundColor(QColor(200, 30, 30), DisabledBreakpointMarker);
    CodeEditor->markerDefine(QsciScintilla::Background, StoppedMarker);
    CodeEditor->setMarkerBackgroundColor(QColor(255, 236, 140), StoppedMarker);
    CodeEditor->setMarginSensitivity(0, true);
    CodeEditor->setMarginSensitivity(1, true);
    connect(CodeEditor, &QsciScintilla::marginClicked, this,
            [this](int, int Line, Qt::KeyboardModifiers) {
                ToggleBreakpointLine(Line + 1);
                emit BreakpointsToggled();
            });
    UpdateLineNumberWidth();
    connect(CodeEditor, &QsciScintilla::linesChanged, this, &TEditorForm::UpdateLineNumberWidth);
    connect(CodeEditor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int linesAdded, int, int, int,
                   int, int) { TextModified(position, type, length, linesAdded); });

    // Empty and disabled until a program is opened or created.
    CodeEditor->setModified(false);
    CodeEditor->markerDeleteAll();
    CodeEditor->setEnabled(false);
}

void TEditorForm::BuildMenus() {
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    NewProgramMenu = FileMenu->addMenu(FileIcon(fiUnknown), QStringLiteral("&New Program..."));
    NewCMenu = NewProgramMenu->addAction(FileIcon(fiCSource), QStringLiteral("&C Program"));
    NewCFilesMenu =
        NewProgramMenu->addAction(FileIcon(fiCSource), QStringLiteral("C Program with &Files"));
    NewAsmMenu =
        NewProgramMenu->addAction(FileIcon(fiAsmSource), QStringLiteral("&Assembly Program"));
    SaveMenu = FileMenu->addAction(QStringLiteral("&Save"));
    SaveAsMenu = FileMenu->addAction(QStringLiteral("Save As..."));
    CardExplorerMenu = FileMenu->addAction(QStringLiteral("&Card Explorer"));
    CloseMenu = FileMenu->addAction(QStringLiteral("&Close"));
    SaveMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAsMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    SaveMenu->setEnabled(false);
    connect(NewCMenu, &QAction::triggered, this, &TEditorForm::NewCMenuClick);
    connect(NewCFilesMenu, &QAction::triggered, this, &TEditorForm::NewCFilesMenuClick);
    connect(NewAsmMenu, &QAction::triggered, this, &TEditorForm::NewAsmMenuClick);
    connect(SaveMenu, &QAction::triggered, this, &TEditorForm::SaveMenuClick);
    connect(SaveAsMenu, &QAction::triggered, this, &TEditorForm::SaveAsMenuClick);
    connect(CloseMenu, &QAction::triggered, this, &QWidget::close);
    // CardExplorerMenu is connected once the card explorer exists.

    CodeMenu = menuBar()->addMenu(QStringLiteral("&Code"));
    ModeMenu = CodeMenu->addMenu(QStringLiteral("&Mode"));
    ModeGroup = new QActionGroup(this);
    GameModeMenu = ModeMenu->addAction(QStringLiteral("&Game Code"));
    ScenarioModeMenu = ModeMenu->addAction(QStringLiteral("&Scenario Code"));
    for (QAction *a : {GameModeMenu, ScenarioModeMenu}) {
        a->setCheckable(true);
        ModeGroup->addAction(a);
    }
    connect(GameModeMenu, &QAction::triggered, this, &TEditorForm::GameModeMenuClick);
    connect(ScenarioModeMenu, &QAction::triggered, this, &TEditorForm::ScenarioModeMenuClick);
    MapFileMenu = CodeMenu->addAction(QStringLiteral("Generate Map File"));
    ListFileMenu = CodeMenu->addAction(QStringLiteral("Generate List File"));
    OwnCardMenu = CodeMenu->addAction(QStringLiteral("Use &Own Card"));
    for (QAction *a : {MapFileMenu, ListFileMenu, OwnCardMenu})
        a->setCheckable(true);
    OwnCardMenu->setChecked(true);
    CompileMenu = CodeMenu->addAction(QStringLiteral("&Compile"));
    CompileMenu->setShortcut(QKeySequence(Qt::Key_F9));
    TestMenu = CodeMenu->addAction(QStringLiteral("&Test"));
    TestMenu->setShortcut(QKeySequence(Qt::Key_F5));
    CompileMenu->setEnabled(false);
    TestMenu->setEnabled(false);
    connect(CompileMenu, &QAction::triggered, this, &TEditorForm::CompileMenuClick);
    connect(TestMenu, &QAction::triggered, this, &TEditorForm::TestMenuClick);

    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    Help6502Menu = HelpMenu->addAction(QStringLiteral("6502 &Assembly"));
    HelpCMenu = HelpMenu->addAction(QStringLiteral("&C Language")); // has no action
    AboutMenu = HelpMenu->addAction(QStringLiteral("&About"));
    // Help6502Menu opens the help browser (connected where the windows are made).
    connect(AboutMenu, &QAction::triggered, this, &TEditorForm::AboutMenuClick);
}

// Folders and modes -------------------------------------------------------------

void TEditorForm::SetTreeRoot(const QString &Root) {
    FTreeRoot = Root;
    if (!QDir().mkpath(Root))
        ShowErrorBox(QStringLiteral("Cannot create the folder \"%1\".").arg(Root));
    SaveDialog->setDirectory(Root);
    RefreshTree();
}

void TEditorForm::RefreshTree() {
    TreeModel->SetRoot(FTreeRoot);
    TreeView->setRootIndex(TreeModel->TopIndex());
    TreeView->expand(TreeModel->RootIndex());
}

void TEditorForm::SetMode(TCodeMode Mode) {
    FMode = Mode;
    NewCFilesMenu->setEnabled(Mode == cmGame); // scenario code has no card files
    SetTreeRoot(FSourceRoot +
                (Mode == cmGame ? QStringLiteral("Game") : QStringLiteral("Scenarios")));
}

void TEditorForm::GameModeMenuClick() {
    SetMode(cmGame);
}

void TEditorForm::ScenarioModeMenuClick() {
    SetMode(cmScenario);
    WriteHeaderOnce(QStringLiteral("scenario.h"), QStringLiteral("SC_HEADER"));
}

// Writes the resource into the tree root as Name unless that file exists.
void TEditorForm::WriteHeaderOnce(const QString &Name, const QString &ResourceName) {
    const QString path = FTreeRoot + u'/' + Name;
    if (QFileInfo::exists(path)) return;
    try {
        const QString error = WriteFileAtomically(path, Resource(ResourceName));
        if (!error.isEmpty()) ShowErrorBox(error);
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    }
}

void TEditorForm::SetLocked(bool Locked) {
    CodeEditor->setReadOnly(Locked);
    FileMenu->setEnabled(!Locked);
    CodeMenu->setEnabled(!Locked);
}

bool TEditorForm::IsLocked() const {
    return CodeEditor->isReadOnly() && !FileMenu->isEnabled() && !CodeMenu->isEnabled();
}

void TEditorForm::EnableFileCommands(bool Enabled) {
    FFileCommands = Enabled;
    UpdateCommands();
}

bool TEditorForm::IsBuilding() const {
    return FBuilder->IsRunning();
}

// A running build keeps its source as saved and its folder and mode.
void TEditorForm::UpdateCommands() {
    const bool idle = !IsBuilding();
    for (QAction *a : {SaveMenu, CompileMenu, TestMenu})
        a->setEnabled(FFileCommands && idle);
    SaveAsMenu->setEnabled(idle);
    NewProgramMenu->setEnabled(idle);
    ModeMenu->setEnabled(idle);
}

// Text ---------------------------------------------------------------------------

void TEditorForm::SetHighlighter(THighlighter Highlighter) {
    switch (Highlighter) {
    case hlC: CodeEditor->setLexer(CHighlighter); break;
    case hlAsm: CodeEditor->setLexer(AsmHighlighter); break;
    case hlNone:
        CodeEditor->setLexer(nullptr);
        CodeEditor->setFont(FEditorFont); // the plain text keeps the editor's face
        break;
    }
    CodeEditor->setMarginsFont(FEditorFont);
    UpdateLineNumberWidth();
}

void TEditorForm::ShowTemplate(const QByteArray &Text, const QString &Suffix, const QString &Kind) {
    FFileName.clear();
    SaveDialog->setDefaultSuffix(Suffix);
    CodeEditor->setText(QString::fromUtf8(Text));
    CodeEditor->setModified(false);
    CodeEditor->markerDeleteAll(ChangedMarker);
    CodeEditor->markerDeleteAll(SavedMarker);
    SetBreakpointLines({});
    CodeEditor->markerDeleteAll(StoppedMarker);
    CodeEditor->setEnabled(true);
    // Compile and Test ask for a name first (see Compile).
    EnableFileCommands(true);
    setWindowTitle(kCaption + QStringLiteral(" - new ") + Kind);
}

void TEditorForm::NewCMenuClick() {
    SetHighlighter(hlC);
    QByteArray text = Resource(QStringLiteral("TMPL_C"));
    const QByteArray include = FMode == cmGame ? QByteArrayLiteral("#include \"sim.h\"\n")
                                               : QByteArrayLiteral("#include \"scenario.h\"\n");
    const qsizetype firstLineEnd = text.indexOf('\n');
    if (firstLineEnd < 0)
        text.append('\n').append(include);
    else
        text.insert(firstLineEnd + 1, include);
    ShowTemplate(text, QStringLiteral("c"), QStringLiteral("C program"));
}

void TEditorForm::NewCFilesMenuClick() {
    if (FMode != cmGame) return;
    SetHighlighter(hlC);
    ShowTemplate(Resource(QStringLiteral("TMPL_C_FILES")), QStringLiteral("c"),
                 QStringLiteral("C program"));
}

void TEditorForm::NewAsmMenuClick() {
    SetHighlighter(hlAsm);
    ShowTemplate(Resource(QStringLiteral("TMPL_ASM")), QStringLiteral("s"),
                 QStringLiteral("assembly program"));
}

void TEditorForm::TreeViewDblClick(const QModelIndex &Index) {
    if (!Index.isValid()) return;
    OpenFile(TreeModel->FilePath(Index));
}

void TEditorForm::OpenFile(const QString &Path) {
    if (Path.endsWith(QLatin1String(".bin"))) {
        auto *viewer = new TBinaryViewForm(this); // owned by the editor
        try {
            // Numbered from where a program of this mode loads.
            viewer->LoadFile(Path,
                             FMode == cmGame ? MemoryMap::ProgramLoad : ScenarioMap::ProgramStart);
        } catch (const std::exception &e) {
            delete viewer;
            ShowErrorBox(QString::fromLocal8Bit(e.what()));
        }
        return;
    }
    if (CodeEditor->isModified()) AskSaveModified();
    if (Path.endsWith(QLatin1String(".c"))) {
        SetHighlighter(hlC);
        EnableFileCommands(true);
    } else if (Path.endsWith(QLatin1String(".h"))) {
        SetHighlighter(hlC);
    } else if (Path.endsWith(QLatin1String(".s"))) {
        SetHighlighter(hlAsm);
        EnableFileCommands(true);
    } else {
        SetHighlighter(hlNone);
        EnableFileCommands(false);
    }
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowErrorBox(QStringLiteral("Cannot open file \"%1\": %2").arg(Path, file.errorString()));
        return;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ShowErrorBox(QStringLiteral("Cannot read file \"%1\": %2").arg(Path, file.errorString()));
        return;
    }
    CodeEditor->setText(QString::fromUtf8(data));
    SetBreakpointLines({}); // another file's
    CodeEditor->markerDeleteAll(StoppedMarker);
    FFileName = Path;
    CodeEditor->setEnabled(true);
    CodeEditor->setModified(false);
    CodeEditor->markerDeleteAll(ChangedMarker);
    CodeEditor->markerDeleteAll(SavedMarker);
    ShowFileCaption();
}

void TEditorForm::ShowFileCaption() {
    setWindowTitle(kCaption + QStringLiteral(" - ") + QFileInfo(FFileName).fileName());
}

// Writes the text to Path; the modified lines become saved lines.
bool TEditorForm::WriteText(const QString &Path) {
    const QString error = WriteFileAtomically(Path, CodeEditor->text().toUtf8());
    if (!error.isEmpty()) {
        ShowErrorBox(error);
        return false;
    }
    CodeEditor->setModified(false);
    for (int line = CodeEditor->markerFindNext(0, 1u << ChangedMarker); line >= 0;
         line = CodeEditor->markerFindNext(line + 1, 1u << ChangedMarker)) {
        CodeEditor->markerDelete(line, ChangedMarker);
        CodeEditor->markerAdd(line, SavedMarker);
    }
    return true;
}

void TEditorForm::SaveMenuClick() {
    if (FFileName.isEmpty()) {
        SaveAsMenuClick();
        return;
    }
    WriteText(FFileName);
}

bool TEditorForm::SaveAsMenuClick() {
    QString path;
    if (RunSaveDialog) {
        path = RunSaveDialog(*SaveDialog);
    } else if (SaveDialog->exec() == QDialog::Accepted && !SaveDialog->selectedFiles().isEmpty()) {
        path = SaveDialog->selectedFiles().first();
    }
    if (path.isEmpty()) return false;
    FFileName = path;
    if (!WriteText(FFileName)) return false;
    RefreshTree();
    EnableFileCommands(true);
    ShowFileCaption();
    return true;
}

void TEditorForm::AskSaveModified() {
    const QString caption = QStringLiteral("Save Modified File?");
    const QString text = QStringLiteral("File modified, save changes?");
    const QMessageBox::StandardButton answer =
        AskQuestion
            ? AskQuestion(caption, text)
            : QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    // A program never saved has no file yet: the user names one.
    if (FFileName.isEmpty())
        SaveAsMenuClick();
    else
        WriteText(FFileName);
}

// Building -------------------------------------------------------------------------

// Saves, then starts the build of the file of the same name in the tree
// root. A new program is named first (Save As); cancelling that builds
// nothing. The rest follows when the build has finished.
void TEditorForm::Compile(bool ThenTest) {
    if (!CodeMenu->isEnabled() || IsBuilding()) return; // locked, or building already
    if (FFileName.isEmpty()) {
        if (!SaveAsMenuClick()) return;
    } else if (!WriteText(FFileName)) {
        return;
    }
    FTestWhenBuilt = ThenTest;
    const TBuildRequest request =
        BuildRequestFor(FTreeRoot + u'/' + QFileInfo(FFileName).fileName(), FMode,
                        MapFileMenu->isChecked(), ListFileMenu->isChecked());
    FBuilder->Start(request);
    UpdateCommands(); // off unless the build ended at once
}

void TEditorForm::BuildFinished(const TBuildResult &Result) {
    UpdateCommands();
    RefreshTree();
    if (FCompileForm)
        FCompileForm->ShowResult(Result);
    else if (!Result.StartError.isEmpty())
        ShowErrorBox(Result.StartError);
    if (!Result.Success) return;
    ShowBuilt(Result);
    if (FTestWhenBuilt && OnTest) OnTest(Result.ProgramPath);
}

void TEditorForm::CompileMenuClick() {
    Compile(false);
}

// The success and, for game code, the program's size, which a clean build
// leaves out of sight in the closed Compiler Output.
void TEditorForm::ShowBuilt(const TBuildResult &Result) {
    QString message = BuildSuccessMessage;
    if (!Result.SizeLine.isEmpty()) message += u' ' + Result.SizeLine;
    statusBar()->showMessage(message, SuccessShownMs);
}

void TEditorForm::TestMenuClick() {
    Compile(true);
}

void TEditorForm::AboutMenuClick() {
    TAboutForm about;
    about.exec();
}

// Gutter -------------------------------------------------------------------------

static constexpr unsigned BreakpointMarkers =
    1u << TEditorForm::BreakpointMarker | 1u << TEditorForm::DisabledBreakpointMarker;

QList<int> TEditorForm::BreakpointLines() const {
    QList<int> lines;
    for (int line = CodeEditor->markerFindNext(0, BreakpointMarkers); line >= 0;
         line = CodeEditor->markerFindNext(line + 1, BreakpointMarkers))
        lines.append(line + 1);
    return lines;
}

void TEditorForm::SetBreakpointLines(const QList<int> &Lines, const QList<int> &Disabled) {
    CodeEditor->markerDeleteAll(BreakpointMarker);
    CodeEditor->markerDeleteAll(DisabledBreakpointMarker);
    for (int line : Lines)
        if (line >= 1 && line <= CodeEditor->lines())
            CodeEditor->markerAdd(line - 1, Disabled.contains(line) ? DisabledBreakpointMarker
                                                                    : BreakpointMarker);
}

void TEditorForm::ToggleBreakpointLine(int Line) {
    if (Line < 1 || Line > CodeEditor->lines()) return;
    if (CodeEditor->markersAtLine(Line - 1) & BreakpointMarkers) {
        CodeEditor->markerDelete(Line - 1, BreakpointMarker);
        CodeEditor->markerDelete(Line - 1, DisabledBreakpointMarker);
    } else {
        CodeEditor->markerAdd(Line - 1, BreakpointMarker);
    }
}

void TEditorForm::ShowStoppedLine(const QString &Path, int Line) {
    CodeEditor->markerDeleteAll(StoppedMarker);
    if (FFileName.isEmpty() || Path.isEmpty() || Line < 1) return;
    if (QFileInfo(Path).absoluteFilePath() != QFileInfo(FFileName).absoluteFilePath()) return;
    CodeEditor->markerAdd(Line - 1, StoppedMarker);
    CodeEditor->ensureLineVisible(Line - 1);
}

// Marks the lines an edit touched as changed and not saved. Whole lines
// inserted before a line leave that line unchanged.
void TEditorForm::TextModified(int Position, int Type, int Length, int LinesAdded) {
    const bool inserted = Type & QsciScintillaBase::SC_MOD_INSERTTEXT;
    if (!inserted && !(Type & QsciScintillaBase::SC_MOD_DELETETEXT)) return;
    const auto lineOf = [this](int position) {
        return int(CodeEditor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    };
    const auto columnOf = [this](int position) {
        return int(CodeEditor->SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, position));
    };
    const int first = lineOf(Position);
    int last = first;
    if (inserted && LinesAdded > 0) {
        last = lineOf(Position + Length);
        if (columnOf(Position) == 0 && columnOf(Position + Length) == 0) --last;
    }
    for (int line = first; line <= last && line < CodeEditor->lines(); ++line) {
        CodeEditor->markerDelete(line, SavedMarker);
        if (!(CodeEditor->markersAtLine(line) & (1u << ChangedMarker)))
            CodeEditor->markerAdd(line, ChangedMarker);
    }
}

// Line numbers: room for at least two digits.
void TEditorForm::UpdateLineNumberWidth() {
    const int digits = qMax(2, int(QString::number(CodeEditor->lines()).size()));
    const QFontMetrics metrics(FEditorFont);
    CodeEditor->setMarginWidth(1, metrics.horizontalAdvance(QString(digits, u'0')) +
                                      metrics.averageCharWidth());
}

// Window events ---------------------------------------------------------------------

void TEditorForm::showEvent(QShowEvent *Event) {
    QMainWindow::showEvent(Event);
    setWindowIcon(FileIcon(fiAsmSource));
    SaveDialog->setDirectory(FTreeRoot);
}

void TEditorForm::closeEvent(QCloseEvent *Event) {
    if (CodeEditor->isModified()) AskSaveModified();
    if (FCompileForm) FCompileForm->hide();
    Event->accept(); // hidden, not destroyed
}
