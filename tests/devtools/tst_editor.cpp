// The code editor window driven for real on the offscreen platform, in a
// temporary workspace, with the real cc65 tools for the builds. The save
// question and the save dialog are answered by the test.
#include "BinaryViewForm.h"
#include "BuildRunner.h"
#include "Ca65Lexer.h"
#include "CompileForm.h"
#include "CurrentDirFixture.h"
#include "EditorForm.h"
#include "ErrorBox.h"
#include "HexView.h"
#include "Icons.h"
#include "Konsole.h"
#include "M6502.h"
#include "Resources.h"
#include "SimForm.h"
#include "Windows.h"
#include "Workspace.h"

#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <optional>

namespace {

// Drives the real code editor form: Create builds a compile form and an editor that share one
// build runner, swaps the save question, the save dialog and the Test hand-off for lambdas that
// record into FQuestions, FDialogs and FTests, then shows the window. Before each case, init makes
// a new temporary current directory and workspace, clears the recorders and resets the scripted
// answers to No and a cancelled dialog; cleanup destroys the editor, then the compile form, then
// the directory. Builds run in the background, so every case that compiles or tests waits on Built
// before it reads results. Errors reported through the global handler collect in FErrors, and most
// cases finish by requiring it to be empty. kProgram is the smallest C program the cases write to
// disk and compare file contents against.
const QByteArray kProgram = "int main(){\n    return 0;\n}\n";

// Both sides of an icon comparison go through one fixed pixel format, so pictures match pixel by
// pixel even when their pixmaps were stored in different formats.
QImage Picture(const QPixmap &Pixmap) {
    return Pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// "&File/&New Program.../&C Program", ... for every item of the menu bar.
void MenuPaths(const QList<QAction *> &Actions, const QString &Prefix, QStringList &Paths) {
    for (QAction *a : Actions) {
        if (a->isSeparator()) continue;
        Paths << Prefix + a->text();
        // The walk is depth first: a submenu's entries come right after the submenu's own path,
        // each prefixed with that full path and a slash, so the list keeps the menu order.
        if (a->menu()) MenuPaths(a->menu()->actions(), Prefix + a->text() + u'/', Paths);
    }
}

QString StyleFont(const QsciScintilla &Editor, int Style) {
    // Scintilla copies the font name into this buffer; zero-filling it keeps any shorter name
    // terminated for fromLatin1.
    char name[128] = {};
    Editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, Style, static_cast<void *>(name));
    return QString::fromLatin1(name);
}

} // namespace

// Each private slot is one Qt Test case; Qt calls init before and cleanup after every case and
// every data row, so no case sees another's files or windows.
class TestEditor : public QObject {
    Q_OBJECT

private:
    // Held in an optional so that init can emplace a new temporary directory for each case and
    // cleanup can drop it after the windows that use it are gone.
    std::optional<TCurrentDirFixture> FDir;
    // The editor receives this form as a raw pointer through SetCompileForm, so cleanup must reset
    // F before this one.
    std::unique_ptr<TCompileForm> FCompiler;
    // One runner for the whole test object, passed by reference to each new editor, so it outlives
    // every editor built on it.
    TBuildRunner FBuilder;
    std::unique_ptr<TEditorForm> F;
    // FQuestions holds "caption|text" per save question, FDialogs "suffix|folder" per save dialog,
    // FTests each binary path handed to Test.
    QStringList FErrors, FQuestions, FDialogs, FTests;
    // The scripted reply to the save question; init resets it to No, so a case that does not set
    // it leaves modified files unsaved.
    QMessageBox::StandardButton FAnswer = QMessageBox::No;
    QString FSaveAs; // the save dialog's choice in the tree root; empty cancels

    // Returns false when the window is never exposed; callers wrap it in QVERIFY so the case fails
    // at once instead of driving a hidden form.
    bool Create() {
        FCompiler = std::make_unique<TCompileForm>();
        F = std::make_unique<TEditorForm>(FBuilder);
        F->SetCompileForm(FCompiler.get());
        // Each question is recorded before the scripted answer is returned, so a case can check
        // both how often it was asked and with what words.
        F->AskQuestion = [this](const QString &Caption, const QString &Text) {
            FQuestions << Caption + u'|' + Text;
            return FAnswer;
        };
        // The dialog is never shown; only its default suffix and starting folder are recorded,
        // which tells a case what kind of file and which root the editor prepared.
        F->RunSaveDialog = [this](QFileDialog &Dialog) {
            FDialogs << Dialog.defaultSuffix() + u'|' + Dialog.directory().absolutePath();
            // An empty FSaveAs makes the dialog return an empty path, the cancelled case;
            // otherwise the name is joined to the tree root, e.g. "x.c" gives "<root>/x.c".
            return FSaveAs.isEmpty() ? QString() : F->TreeRoot() + u'/' + FSaveAs;
        };
        // Replaces running the program with recording its path, so the cases can see which binary
        // Test handed on and whether it handed any.
        F->OnTest = [this](const QString &BinPath) { FTests << BinPath; };
        F->show();
        return QTest::qWaitForWindowExposed(F.get());
    }
    // Waits for the build Compile or Test started, if any, to finish.
    bool Built() const {
        // Returns at once when no build is running; otherwise polls for up to two minutes, since
        // the real cc65 tools run, and returns false on timeout.
        return QTest::qWaitFor([this] { return !F->IsBuilding(); }, 120000);
    }
    QString InRoot(const QString &Name) const { return F->TreeRoot() + u'/' + Name; }
    QByteArray Read(const QString &Path) const {
        // The "<missing>" marker makes an absent file compare unequal to any expected content, the
        // empty one included.
        QFile file(Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // "111": Save, Compile and Test enabled.
    QString Commands() const {
        // One character per command in the order Save, Compile, Test, so "110" would mean Save and
        // Compile on and Test off.
        QString s;
        for (QAction *a : {F->SaveMenu, F->CompileMenu, F->TestMenu})
            s += a->isEnabled() ? u'1' : u'0';
        return s;
    }
    // The nodes below Parent, as listed.
    QStringList Listed(const QModelIndex &Parent) const {
        // Reads the model as it is now; the file model fills in the background, so callers that
        // need a full list retry with QTRY.
        QStringList names;
        for (int r = 0; r < F->TreeModel->rowCount(Parent); ++r)
            names << F->TreeModel->index(r, 0, Parent).data().toString();
        return names;
    }
    // Searches only the direct children of the root folder, not subfolders, and returns an invalid
    // index when the name is not listed yet.
    QModelIndex Node(const QString &Name) const {
        const QModelIndex root = F->TreeModel->RootIndex();
        for (int r = 0; r < F->TreeModel->rowCount(root); ++r)
            if (F->TreeModel->index(r, 0, root).data().toString() == Name)
                return F->TreeModel->index(r, 0, root);
        return {};
    }
    void Key(Qt::Key Key) {
        QTest::keyClick(F->CodeEditor, Key);
        // Lets the editor's reactions to the key, such as a started build or a save, run before
        // the case checks their effects.
        QCoreApplication::processEvents();
    }
    bool MakeActive() {
        // Shortcut keys such as F9 and F5 only reach the actions when the window is active and the
        // editor has focus.
        F->activateWindow();
        F->CodeEditor->setFocus();
        return QTest::qWaitForWindowActive(F.get());
    }

private slots:
    void initTestCase() {
        // Installed once for all cases; every error the program reports is appended to FErrors
        // instead of appearing as a message box, and init clears the list per case.
        SetErrorHandler([this](const QString &m) { FErrors << m; });
    }
    void init() {
        FErrors.clear();
        FQuestions.clear();
        FDialogs.clear();
        FTests.clear();
        FAnswer = QMessageBox::No;
        FSaveAs.clear();
        // emplace drops any previous directory fixture and creates a new one, which becomes the
        // current directory for this case.
        FDir.emplace();
        QVERIFY(FDir->IsValid());
        // SetUpWorkspace returns an error text, so an empty result means the workspace folders
        // were prepared.
        QVERIFY(SetUpWorkspace().isEmpty());
    }
    void cleanup() {
        // Order matters: the editor refers to the compile form and both work inside the temporary
        // directory, so they go first and the directory last.
        F.reset();
        FCompiler.reset();
        FDir.reset();
    }

    void startState() {
        // With Sources deleted, Create must make Sources/Game again, as checked further down.
        QVERIFY(QDir(QStringLiteral("Sources")).removeRecursively()); // folders made when missing
        QVERIFY(Create());
        QCOMPARE(F->windowTitle(), QStringLiteral("Code Editor"));
        QCOMPARE(F->SourceRoot(), QDir::currentPath() + QStringLiteral("/Sources/"));
        QCOMPARE(F->TreeRoot(), QDir::currentPath() + QStringLiteral("/Sources/Game"));
        QCOMPARE(F->Mode(), cmGame);
        QVERIFY(F->FileName().isEmpty());
        // The tree keeps a fixed 192-pixel width and the full height, and the code editor takes
        // the rest of the central widget.
        QCOMPARE(F->TreeView->width(), 192);
        QCOMPARE(F->TreeView->height(), F->centralWidget()->height());
        QCOMPARE(F->CodeEditor->width(), F->centralWidget()->width() - 192);
        QVERIFY(!F->CodeEditor->isEnabled());
        QCOMPARE(F->CodeEditor->text(), QString()); // no placeholder word
        QVERIFY(!F->CodeEditor->isModified());
        QCOMPARE(Commands(), QStringLiteral("000"));
        QVERIFY(QDir(QStringLiteral("Sources/Game")).exists());
        // The window icon is the same picture as the assembly source image.
        QCOMPARE(Picture(F->windowIcon().pixmap(16)), Picture(FileImage(fiAsmSource)));
        QCOMPARE(F->SaveDialog->directory().absolutePath(), F->TreeRoot());
        // With this option the dialog itself never asks before replacing an existing file.
        QVERIFY(F->SaveDialog->testOption(QFileDialog::DontConfirmOverwrite));

        QStringList paths;
        MenuPaths(F->menuBar()->actions(), QString(), paths);
        const QStringList expected = {"&File",
                                      "&File/&New Program...",
                                      "&File/&New Program.../&C Program",
                                      "&File/&New Program.../C Program with &Files",
                                      "&File/&New Program.../&Assembly Program",
                                      "&File/&Save",
                                      "&File/Save As...",
                                      "&File/&Card Explorer",
                                      "&File/&Close",
                                      "&Code",
                                      "&Code/&Mode",
                                      "&Code/&Mode/&Game Code",
                                      "&Code/&Mode/&Scenario Code",
                                      "&Code/Generate Map File",
                                      "&Code/Generate List File",
                                      "&Code/Use &Own Card",
                                      "&Code/&Compile",
                                      "&Code/&Test",
                                      "&Help",
                                      "&Help/6502 &Assembly",
                                      "&Help/&C Language",
                                      "&Help/&About"};
        // The complete menu bar in order, with each & accelerator as it appears in the texts, so
        // any added, removed or moved item changes this list.
        QCOMPARE(paths, expected);
        QVERIFY(!F->GameModeMenu->isChecked() && !F->ScenarioModeMenu->isChecked());
        QVERIFY(!F->MapFileMenu->isChecked() && !F->ListFileMenu->isChecked());
        // Use Own Card starts checked, unlike the map and list file options that start off.
        QVERIFY(F->OwnCardMenu->isCheckable() && F->OwnCardMenu->isChecked());
        // F9 compiles, F5 tests, Ctrl+S saves and Ctrl+Shift+S saves under a new name; later cases
        // press these keys directly.
        QCOMPARE(F->CompileMenu->shortcut(), QKeySequence(Qt::Key_F9));
        QCOMPARE(F->TestMenu->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(F->SaveMenu->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(F->SaveAsMenu->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QCOMPARE(Picture(F->NewCMenu->icon().pixmap(16)), Picture(FileImage(fiCSource)));
        QCOMPARE(Picture(F->NewAsmMenu->icon().pixmap(16)), Picture(FileImage(fiAsmSource)));

        // "&C Language" does nothing.
        const QString text = F->CodeEditor->text();
        // Triggering the help item must leave the editor's text alone, report no error and keep
        // the window open.
        F->HelpCMenu->trigger();
        QCOMPARE(F->CodeEditor->text(), text);
        QVERIFY(FErrors.isEmpty());
        QVERIFY(QApplication::topLevelWidgets().contains(F.get()));

        QVERIFY(F->NewCFilesMenu->isEnabled());
        // Switching to scenario mode creates Sources/Scenarios and moves the save dialog to the
        // new tree root.
        F->ScenarioModeMenu->trigger();
        QVERIFY(QDir(QStringLiteral("Sources/Scenarios")).exists());
        QCOMPARE(F->SaveDialog->directory().absolutePath(), F->TreeRoot());
        QVERIFY(!F->NewCFilesMenu->isEnabled()); // the example is game code
        QVERIFY(FErrors.isEmpty());
    }

    void fileImages() {
        QList<QImage> seen;
        // For every image index: 16 by 16 pixels, unlike all earlier images, and not transparent
        // at the centre or at the point left of it.
        for (int i = 0; i < FileImageCount; ++i) {
            const QImage image = Picture(FileImage(i));
            QCOMPARE(image.size(), QSize(16, 16));
            QVERIFY2(!seen.contains(image), qPrintable(QString::number(i)));
            QVERIFY(image.pixelColor(8, 8).alpha() > 0 || image.pixelColor(4, 8).alpha() > 0);
            seen << image;
        }
        // The machine image is the same picture as the application icon at 16 pixels.
        QCOMPARE(Picture(FileImage(fiMachine)), Picture(AppIcon().pixmap(16)));
        // Indexes outside 0 to FileImageCount - 1 give a null image on both ends.
        QVERIFY(FileImage(FileImageCount).isNull() && FileImage(-1).isNull());
    }

    void headersWrittenOnce() {
        // Cases that need a resource are skipped, not failed, when the build does not embed it.
        if (!HasResource(QStringLiteral("SC_HEADER"))) QSKIP("no scenario header resource");
        // A sim.h already in the game folder must survive Create unchanged.
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/sim.h"), "// mine\n"));
        QVERIFY(Create());
        QCOMPARE(Read(InRoot(QStringLiteral("sim.h"))), QByteArray("// mine\n"));
        // The scenario header is only written once scenario mode is entered.
        QVERIFY(!QFile::exists(QStringLiteral("Sources/Scenarios/scenario.h")));

        F->ScenarioModeMenu->trigger();
        QCOMPARE(F->Mode(), cmScenario);
        QVERIFY(F->ScenarioModeMenu->isChecked());
        QCOMPARE(F->TreeRoot(), QDir::currentPath() + QStringLiteral("/Sources/Scenarios"));
        const QString header = InRoot(QStringLiteral("scenario.h"));
        QCOMPARE(Read(header), Resource(QStringLiteral("SC_HEADER")));
        QVERIFY(Read(header).startsWith("extern void LoadBASIC();\nextern void LoadCFFA1();\n"));
        QVERIFY(Read(header).endsWith("extern unsigned int GameSpeed;\n"));

        // A header the user changed is kept across mode switches; only a missing header is written
        // again, as the removal below shows.
        QVERIFY(FDir->Write(QStringLiteral("Sources/Scenarios/scenario.h"), "// kept\n"));
        F->GameModeMenu->trigger();
        QCOMPARE(F->Mode(), cmGame);
        QCOMPARE(F->TreeRoot(), QDir::currentPath() + QStringLiteral("/Sources/Game"));
        QVERIFY(!QFile::exists(InRoot(QStringLiteral("scenario.h"))));
        F->ScenarioModeMenu->trigger();
        QCOMPARE(Read(header), QByteArray("// kept\n"));

        QVERIFY(QFile::remove(header));
        F->GameModeMenu->trigger();
        F->ScenarioModeMenu->trigger();
        QCOMPARE(Read(header), Resource(QStringLiteral("SC_HEADER")));
        QVERIFY(FErrors.isEmpty());
    }

    void simHeaderWrittenAtCreation() {
        QVERIFY(Create());
        // With no sim.h present, Create writes the embedded SIM_HEADER resource into the game
        // folder.
        const QByteArray sim = Read(InRoot(QStringLiteral("sim.h")));
        QCOMPARE(sim, Resource(QStringLiteral("SIM_HEADER")));
        QVERIFY(sim.startsWith("extern void clrscr();\n\nextern char cffa1_available();\n"));
        QVERIFY(sim.endsWith("extern char SegDisplay[4];\n"));
    }

    void newProgram_data() {
        QTest::addColumn<bool>("scenario");
        QTest::addColumn<QString>("kind"); // "c", "files" or "s"
        QTest::addColumn<QByteArray>("text");
        // %1 becomes the include of the mode's header; since that replacement ends in a newline
        // and %1 is followed by one, an empty line follows the include.
        const QByteArray c = "#include <stdio.h>\n%1\nint main(){\n"
                             "    puts(\"Hello World from C!\");\n    return(0);\n}\n";
        QTest::newRow("C, game") << false << "c"
                                 << QByteArray(c).replace("%1", "#include \"sim.h\"\n");
        QTest::newRow("C, scenario")
            << true << "c" << QByteArray(c).replace("%1", "#include \"scenario.h\"\n");
        QTest::newRow("C with files, game")
            << false << "files" << Resource(QStringLiteral("TMPL_C_FILES"));
        QTest::newRow("assembly, game") << false << "s" << Resource(QStringLiteral("TMPL_ASM"));
        QTest::newRow("assembly, scenario") << true << "s" << Resource(QStringLiteral("TMPL_ASM"));
    }
    void newProgram() {
        QFETCH(bool, scenario);
        QFETCH(QString, kind);
        QFETCH(QByteArray, text);
        if (scenario && !HasResource(QStringLiteral("SC_HEADER")))
            QSKIP("no scenario header resource");
        // A file open beforehand lets the case check that the new program replaces its text and
        // its name.
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/old.c"), kProgram));
        QVERIFY(Create());
        F->OpenFile(InRoot(QStringLiteral("old.c")));
        if (scenario) F->ScenarioModeMenu->trigger();
        // "s" chooses the assembly template, "c" the plain C one, anything else the C program with
        // files.
        const bool assembly = kind == QLatin1String("s");
        (assembly                     ? F->NewAsmMenu
         : kind == QLatin1String("c") ? F->NewCMenu
                                      : F->NewCFilesMenu)
            ->trigger();

        const QString shown = F->CodeEditor->text();
        QCOMPARE(shown.toUtf8(), text);
        if (assembly) {
            const QStringList lines = shown.split(u'\n');
            QCOMPARE(lines[0], QStringLiteral("STROUT = $ffd4"));
            QCOMPARE(lines[6], QStringLiteral("    .byte \"Hello World from Assembly!\", $0"));
            QCOMPARE(lines[23], QStringLiteral(".segment \"STARTUP\""));
            QCOMPARE(lines.last(), QStringLiteral("brk"));
            QVERIFY(F->CodeEditor->lexer() == F->AsmHighlighter);
            // The save dialog's default suffix follows the kind of the new program, so a bare name
            // typed in it becomes a .s or .c file.
            QCOMPARE(F->SaveDialog->defaultSuffix(), QStringLiteral("s"));
        } else {
            QVERIFY(F->CodeEditor->lexer() == F->CHighlighter);
            QCOMPARE(F->SaveDialog->defaultSuffix(), QStringLiteral("c"));
        }
        if (kind == QLatin1String("files")) QVERIFY(shown.contains(QStringLiteral("fopen(")));
        QVERIFY(F->CodeEditor->isEnabled());
        QVERIFY(!F->CodeEditor->isModified());
        QVERIFY(F->FileName().isEmpty());
        // The caption no longer names the file shown before.
        QCOMPARE(F->windowTitle(), assembly ? QStringLiteral("Code Editor - new assembly program")
                                            : QStringLiteral("Code Editor - new C program"));
        QCOMPARE(Commands(), QStringLiteral("111")); // Compile asks for a name
        // One face for the text and the margins, with either highlighter.
        QList<int> styles = {QsciScintillaBase::STYLE_LINENUMBER, 0};
        if (assembly)
            styles << csComment << csMnemonic << csDirective << csLabel << csNumber;
        else
            styles << QsciLexerCPP::Comment << QsciLexerCPP::Keyword;
        for (int style : styles)
            QCOMPARE(StyleFont(*F->CodeEditor, style), QStringLiteral("Courier New"));
        // 13 pixels on the screen: font and line height.
        QCOMPARE(QFontInfo(F->CodeEditor->font()).pixelSize(), 13);
        // The line height must be at least the 13-pixel font height.
        QVERIFY(F->CodeEditor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0) >= 13);
    }

    // The assembly highlighter colours what the file holds.
    void assemblyIsHighlighted() {
        // One line each for a constant with comment, a label with a mnemonic and character, and a
        // directive with a string and binary number.
        const QByteArray source = "CHROUT = $FFD0 ; port\n"
                                  "loop:   lda #'A'\n"
                                  "        .byte \"hi\", %101\n";
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/hi.s"), source));
        QVERIFY(Create());
        F->OpenFile(InRoot(QStringLiteral("hi.s")));
        QVERIFY(F->CodeEditor->lexer() == F->AsmHighlighter);
        // Colourising from 0 to -1 styles the whole text at once, so style values can be read
        // before any painting.
        F->CodeEditor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        // Returns the style at the first byte of the first occurrence of Text; the source is plain
        // ASCII, so its byte offsets are the editor's positions.
        const auto styleAt = [this, &source](const char *Text) {
            const int at = int(source.indexOf(Text));
            return int(F->CodeEditor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, at));
        };
        QCOMPARE(styleAt("CHROUT"), int(csLabel));
        QCOMPARE(styleAt("$FFD0"), int(csNumber));
        QCOMPARE(styleAt("; port"), int(csComment));
        QCOMPARE(styleAt("loop:"), int(csLabel));
        QCOMPARE(styleAt("lda"), int(csMnemonic));
        // The first "#" in the source is the immediate marker in "lda #'A'".
        QCOMPARE(styleAt("#"), int(csOperator));
        QCOMPARE(styleAt("'A'"), int(csString));
        QCOMPARE(styleAt(".byte"), int(csDirective));
        QCOMPARE(styleAt("%101"), int(csNumber));
        // Each part its own colour; comments grey as in C.
        const TCa65Lexer &lexer = *F->AsmHighlighter;
        QSet<QRgb> colours;
        for (int style = 0; style < Ca65StyleCount; ++style)
            colours.insert(lexer.color(style).rgb());
        QCOMPARE(colours.size(), Ca65StyleCount - 1); // numbers and strings share green
        QCOMPARE(lexer.color(csComment).saturation(), 0);
        // Typing keeps the colours up to date.
        F->CodeEditor->insertAt(QStringLiteral("; "), 1, 0);
        F->CodeEditor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        QCOMPARE(int(F->CodeEditor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                                  int(source.indexOf("lda")) + 2)),
                 int(csComment));
    }

    void highlighterColours() {
        QVERIFY(Create());
        const QsciLexerCPP &lexer = *F->CHighlighter;
        // Block and line comments share one colour.
        QCOMPARE(lexer.color(QsciLexerCPP::Comment), lexer.color(QsciLexerCPP::CommentLine));
        QCOMPARE(lexer.color(QsciLexerCPP::Comment).saturation(), 0); // grey
        // Preprocessor lines are blue and unclosed strings red; numbers and double-quoted strings
        // share one colour, checked as green by hue.
        QCOMPARE(lexer.color(QsciLexerCPP::PreProcessor), QColor(Qt::blue));
        QCOMPARE(lexer.color(QsciLexerCPP::Number), lexer.color(QsciLexerCPP::DoubleQuotedString));
        QCOMPARE(lexer.color(QsciLexerCPP::Number).hue(), 120);   // green
        QCOMPARE(lexer.color(QsciLexerCPP::Operator).hue(), 300); // purple
        QCOMPARE(lexer.color(QsciLexerCPP::UnclosedString), QColor(Qt::red));
        // Comments, keywords and operators use the default style's font, so no style changes face,
        // size, weight or slant.
        for (int style : {QsciLexerCPP::Comment, QsciLexerCPP::Keyword, QsciLexerCPP::Operator})
            QCOMPARE(lexer.font(style), lexer.font(QsciLexerCPP::Default));
    }

    // Save, Compile and Test through the sequences of the section's cases.
    void commandStates_data() {
        // Each row runs its steps in order on a fresh editor and gives the Save, Compile and Test
        // states expected afterwards.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("commands");
        QTest::newRow("new program") << QStringList{"new c"} << "111";
        QTest::newRow("new, save as") << QStringList{"new c", "save as x.c"} << "111";
        // "save as " with nothing after it cancels the dialog, which leaves the new program's
        // commands on.
        QTest::newRow("new, save as cancelled") << QStringList{"new s", "save as "} << "111";
        QTest::newRow(".c then .h") << QStringList{"open prog.c", "open sim.h"} << "111";
        // Compare with ".c then .h": opening a header keeps the commands as the file before it
        // left them.
        QTest::newRow(".cfg then .h") << QStringList{"open a.cfg", "open sim.h"} << "000";
        QTest::newRow(".s") << QStringList{"open p.s"} << "111";
        QTest::newRow(".c then .map") << QStringList{"open prog.c", "open a.map"} << "000";
        QTest::newRow(".h first") << QStringList{"open sim.h"} << "000";
        QTest::newRow("new after .cfg") << QStringList{"open a.cfg", "new s"} << "111";
        QTest::newRow("mode switch keeps")
            << QStringList{"open prog.c", "scenario", "game"} << "111";
        // A .c file that cannot be read still turns the commands on, as the row expects.
        QTest::newRow("missing .c") << QStringList{"open gone.c"} << "111";
    }
    void commandStates() {
        QFETCH(QStringList, steps);
        QFETCH(QString, commands);
        // Every file gets the same C text; only the extension decides how the editor treats it.
        for (const char *name : {"prog.c", "a.cfg", "p.s", "a.map"})
            QVERIFY(FDir->Write(QStringLiteral("Sources/Game/") + QLatin1String(name), kProgram));
        QVERIFY(Create());
        const QString game = F->TreeRoot();
        for (const QString &step : steps) {
            if (step == QLatin1String("new c")) F->NewCMenu->trigger();
            if (step == QLatin1String("new s")) F->NewAsmMenu->trigger();
            // mid(5) strips "open " and mid(8) below strips "save as ", leaving a name relative to
            // the game folder.
            if (step.startsWith(QLatin1String("open "))) F->OpenFile(game + u'/' + step.mid(5));
            if (step.startsWith(QLatin1String("save as "))) {
                FSaveAs = step.mid(8);
                F->SaveAsMenu->trigger();
            }
            if (step == QLatin1String("scenario")) F->ScenarioModeMenu->trigger();
            if (step == QLatin1String("game")) F->GameModeMenu->trigger();
        }
        QCOMPARE(Commands(), commands);
    }

    void openingAFile() {
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/prog.c"), kProgram));
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/p.s"), "  rts\n"));
        QVERIFY(Create());
        F->OpenFile(InRoot(QStringLiteral("prog.c")));
        QCOMPARE(F->CodeEditor->text().toUtf8(), kProgram);
        QCOMPARE(F->FileName(), InRoot(QStringLiteral("prog.c")));
        QCOMPARE(F->windowTitle(), QStringLiteral("Code Editor - prog.c"));
        QVERIFY(F->CodeEditor->isEnabled() && !F->CodeEditor->isModified());
        QVERIFY(F->CodeEditor->lexer() == F->CHighlighter);
        F->OpenFile(InRoot(QStringLiteral("p.s")));
        QVERIFY(F->CodeEditor->lexer() == F->AsmHighlighter);
        QCOMPARE(F->windowTitle(), QStringLiteral("Code Editor - p.s"));

        // A file that cannot be read keeps the text, the file and the caption.
        F->OpenFile(InRoot(QStringLiteral("gone.c")));
        QCOMPARE(FErrors.size(), 1);
        QVERIFY(FErrors[0].contains(QStringLiteral("gone.c")));
        QCOMPARE(F->CodeEditor->text(), QStringLiteral("  rts\n"));
        QCOMPARE(F->FileName(), InRoot(QStringLiteral("p.s")));
        QCOMPARE(F->windowTitle(), QStringLiteral("Code Editor - p.s"));
        // The highlighter is switched for the name before the read fails, so it no longer matches
        // the assembly text still shown.
        QVERIFY(F->CodeEditor->lexer() == F->CHighlighter); // chosen before reading
        // A folder path is refused in the same way: a second error and the file name unchanged.
        F->OpenFile(F->TreeRoot());                         // a folder
        QCOMPARE(FErrors.size(), 2);
        QCOMPARE(F->FileName(), InRoot(QStringLiteral("p.s")));
        // No save question at any point, since the text was never modified.
        QVERIFY(FQuestions.isEmpty());
    }

    void treeListsFoldersAndSevenKinds() {
        // Alongside one file of each listed kind: a text file, a file without extension, an
        // upper-case .C, a .cc, and a subfolder holding a .c and a .o.
        for (const char *name : {"a.c", "b.h", "c.s", "d.map", "e.cfg", "f.bin", "g.lst",
                                 "readme.txt", "noext", "upper.C", "x.cc", "sub/in.c", "sub/in.o"})
            QVERIFY(FDir->Write(QStringLiteral("Sources/Game/") + QLatin1String(name), "x"));
        // An empty folder is listed like any other folder.
        QVERIFY(QDir().mkpath(QStringLiteral("Sources/Game/empty")));
        QVERIFY(Create());

        // One top node, labelled with the root path, expanded.
        const QModelIndex top = F->TreeModel->TopIndex();
        QCOMPARE(F->TreeView->rootIndex(), top);
        QCOMPARE(F->TreeModel->rowCount(top), 1);
        // Persistent indexes stay valid while the background loading inserts and sorts rows.
        const QPersistentModelIndex root = F->TreeModel->RootIndex(); // the folder sorts
        QCOMPARE(root.data().toString(), F->TreeRoot());
        QTRY_VERIFY(F->TreeView->isExpanded(root));
        QCOMPARE(F->TreeModel->columnCount(root), 1); // names only

        // Folders come first, then files by name: only the seven kinds .c, .h, .s, .map, .cfg,
        // .bin and .lst appear, plus the sim.h written by Create.
        const QStringList listed = {"empty", "sub",   "a.c",   "b.h",   "c.s",
                                    "d.map", "e.cfg", "f.bin", "g.lst", "sim.h"};
        QTRY_COMPARE_WITH_TIMEOUT(Listed(root), listed,
                                  30000); // the file model loads in the background
        // Expanding sub must list only in.c, as the .o file is not one of the seven kinds.
        const QPersistentModelIndex sub = Node(QStringLiteral("sub"));
        F->TreeView->expand(sub);
        QTRY_COMPARE_WITH_TIMEOUT(Listed(sub), QStringList{QStringLiteral("in.c")}, 30000);

        // For each node, the image shown normally and the one shown when selected; only folders
        // change picture.
        const struct {
            const char *Name;
            int Image, Selected;
        } images[] = {// a selected file keeps its picture
                      {"sub", fiFolder, fiOpenFolder}, {"a.c", fiCSource, fiCSource},
                      {"b.h", fiHeader, fiHeader},     {"c.s", fiAsmSource, fiAsmSource},
                      {"d.map", fiListing, fiListing}, {"e.cfg", fiConfig, fiConfig},
                      {"f.bin", fiBinary, fiBinary},   {"g.lst", fiListing, fiListing}};
        for (const auto &expected : images) {
            const QModelIndex node = Node(QLatin1String(expected.Name));
            QVERIFY2(node.isValid(), expected.Name);
            QCOMPARE(node.data(TSourceTreeModel::ImageIndexRole).toInt(), expected.Image);
            QCOMPARE(node.data(TSourceTreeModel::SelectedImageIndexRole).toInt(),
                     expected.Selected);
            const QIcon icon = qvariant_cast<QIcon>(node.data(Qt::DecorationRole));
            QCOMPARE(Picture(icon.pixmap(16, QIcon::Normal)), Picture(FileImage(expected.Image)));
            QCOMPARE(Picture(icon.pixmap(16, QIcon::Selected)),
                     Picture(FileImage(expected.Selected)));
        }
        // The root node itself uses the closed folder image.
        QCOMPARE(root.data(TSourceTreeModel::ImageIndexRole).toInt(), int(fiFolder));
    }

    void binaryFileOpensOnlyAViewer() {
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/prog.c"), kProgram));
        // 40 bytes of 0x11 and 8 bytes of 0x22, so each viewer's content is told apart from the
        // other's.
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/one.bin"), QByteArray(40, '\x11')));
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/two.bin"), QByteArray(8, '\x22')));
        QVERIFY(Create());
        F->OpenFile(InRoot(QStringLiteral("prog.c")));
        // An unsaved change that must survive: opening binaries may neither ask to save nor
        // replace the text.
        F->CodeEditor->append(QStringLiteral("// changed\n"));
        QVERIFY(F->CodeEditor->isModified());
        const QString text = F->CodeEditor->text();

        // A real double-click on the node.
        QTRY_VERIFY(Node(QStringLiteral("one.bin")).isValid());
        const QModelIndex node = Node(QStringLiteral("one.bin"));
        F->TreeView->scrollTo(node);
        const QPoint at = F->TreeView->visualRect(node).center();
        // A single click before the double click, as a user would do, selects the node first.
        QTest::mouseClick(F->TreeView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(F->TreeView->viewport(), Qt::LeftButton, {}, at);
        // The second binary goes through OpenFile, so both ways of opening end in a viewer.
        F->OpenFile(InRoot(QStringLiteral("two.bin")));

        // Each binary gets its own viewer window as a child of the editor.
        const QList<TBinaryViewForm *> viewers = F->findChildren<TBinaryViewForm *>();
        QCOMPARE(viewers.size(), 2);
        // Rows numbered from where game code loads.
        QVERIFY(viewers[0]->HexViewer->RowText(1).startsWith(QStringLiteral("2010  11 11")));
        QCOMPARE(viewers[0]->windowTitle(), QStringLiteral("Binary File Viewer - one.bin"));
        QCOMPARE(viewers[1]->windowTitle(), QStringLiteral("Binary File Viewer - two.bin"));
        QVERIFY(viewers[0]->isVisible() && viewers[1]->isVisible());
        QVERIFY(FQuestions.isEmpty());
        QCOMPARE(F->CodeEditor->text(), text);
        QVERIFY(F->CodeEditor->isModified());
        QCOMPARE(F->FileName(), InRoot(QStringLiteral("prog.c")));
        QCOMPARE(F->windowTitle(), QStringLiteral("Code Editor - prog.c"));
        QCOMPARE(Commands(), QStringLiteral("111"));
    }

    // Opening another file with changes in the editor.
    void saveQuestion_data() {
        QTest::addColumn<bool>("saved");     // the text came from a file
        QTest::addColumn<bool>("yes");       // the answer
        QTest::addColumn<QString>("saveAs"); // the save dialog's choice
        // Rows cover a file from disk and a never saved new program, each answered Yes and No, and
        // a never saved program whose dialog is cancelled.
        QTest::newRow("yes") << true << true << "";
        QTest::newRow("no") << true << false << "";
        QTest::newRow("yes, never saved") << false << true << "new.c";
        QTest::newRow("yes, never saved, cancelled") << false << true << "";
        QTest::newRow("no, never saved") << false << false << "new.c";
    }
    void saveQuestion() {
        QFETCH(bool, saved);
        QFETCH(bool, yes);
        QFETCH(QString, saveAs);
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/prog.c"), kProgram));
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/other.s"), "  rts\n"));
        QVERIFY(Create());
        if (saved)
            F->OpenFile(InRoot(QStringLiteral("prog.c")));
        else
            F->NewCMenu->trigger();
        // The edit makes the editor modified, so opening another file must ask the save question.
        F->CodeEditor->insertAt(QStringLiteral("// edit\n"), 0, 0);
        const QByteArray edited = F->CodeEditor->text().toUtf8();
        FAnswer = yes ? QMessageBox::Yes : QMessageBox::No;
        FSaveAs = saveAs;

        F->OpenFile(InRoot(QStringLiteral("other.s")));
        QCOMPARE(FQuestions,
                 QStringList{QStringLiteral("Save Modified File?|File modified, save changes?")});
        // The save dialog only runs for a never saved program answered Yes.
        QCOMPARE(FDialogs.size(), !saved && yes ? 1 : 0);
        if (saved) QCOMPARE(Read(InRoot(QStringLiteral("prog.c"))), yes ? edited : kProgram);
        if (!saved)
            QCOMPARE(QFile::exists(InRoot(QStringLiteral("new.c"))), yes && !saveAs.isEmpty());
        if (!saved && yes && !saveAs.isEmpty())
            QCOMPARE(Read(InRoot(QStringLiteral("new.c"))), edited);
        // Whatever the answer, even with the dialog cancelled, the other file opens and the edited
        // text is dropped.
        QCOMPARE(F->FileName(), InRoot(QStringLiteral("other.s")));
        QCOMPARE(F->CodeEditor->text(), QStringLiteral("  rts\n"));
        QVERIFY(!F->CodeEditor->isModified());
    }

    void closing_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("yes");
        QTest::newRow("unmodified") << false << false;
        QTest::newRow("modified, no") << true << false;
        QTest::newRow("modified, yes") << true << true;
    }
    void closing() {
        QFETCH(bool, modified);
        QFETCH(bool, yes);
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/prog.c"), kProgram));
        QVERIFY(Create());
        // The compile form is shown first so the case can see that closing the editor also hides
        // it.
        FCompiler->show();
        F->OpenFile(InRoot(QStringLiteral("prog.c")));
        if (modified) F->CodeEditor->insertAt(QStringLiteral("// edit\n"), 0, 0);
        const QString text = F->CodeEditor->text();
        FAnswer = yes ? QMessageBox::Yes : QMessageBox::No;

        // Close hides the editor and keeps its contents, as the checks below on the hidden editor
        // show.
        F->CloseMenu->trigger();
        QVERIFY(!F->isVisible());
        QVERIFY(!FCompiler->isVisible());
        QCOMPARE(FQuestions.size(), modified ? 1 : 0);
        QCOMPARE(F->CodeEditor->text(), text); // kept in the hidden editor
        // Yes saves and clears the modified flag; No leaves the text modified.
        QCOMPARE(F->CodeEditor->isModified(), modified && !yes);
        QCOMPARE(Read(InRoot(QStringLiteral("prog.c"))), yes ? text.toUtf8() : kProgram);

        // The window's own close box does the same; showing again keeps everything.
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F.get()));
        QCOMPARE(F->CodeEditor->text(), text);
        QCOMPARE(F->FileName(), InRoot(QStringLiteral("prog.c")));
        F->close();
        QVERIFY(!F->isVisible());
        // The second close asks only when the text is still modified, so the totals are 0
        // unmodified, 2 for No and 1 for Yes.
        QCOMPARE(FQuestions.size(), (modified ? 1 : 0) + (modified && !yes ? 1 : 0));
    }

    void saveAsWritesAndRefreshesTheTree() {
        QVERIFY(Create());
        F->NewAsmMenu->trigger();
        FSaveAs = QStringLiteral("first.s");
        F->SaveAsMenu->trigger();
        // The dialog was prepared with the assembly suffix and opened in the tree root.
        QCOMPARE(FDialogs, QStringList{QStringLiteral("s|") + F->TreeRoot()});
        QCOMPARE(F->FileName(), InRoot(QStringLiteral("first.s")));
        QCOMPARE(Read(InRoot(QStringLiteral("first.s"))), Resource(QStringLiteral("TMPL_ASM")));
        QCOMPARE(F->windowTitle(), QStringLiteral("Code Editor - first.s"));
        // The tree learns of the new file in the background, hence the retry.
        QTRY_VERIFY(Node(QStringLiteral("first.s")).isValid());

        // Save writes the file again; a failed write keeps the modified flag.
        F->CodeEditor->append(QStringLiteral("; more\n"));
        F->SaveMenu->trigger();
        QVERIFY(!F->CodeEditor->isModified());
        QVERIFY(Read(InRoot(QStringLiteral("first.s"))).endsWith("; more\n"));
        F->CodeEditor->append(QStringLiteral("; again\n"));
        // A folder that does not exist makes the write fail.
        FSaveAs = QStringLiteral("nofolder/second.s");
        F->SaveAsMenu->trigger();
        QCOMPARE(FErrors.size(), 1);
        QVERIFY(F->CodeEditor->isModified());
        // The new name is taken even though its write failed.
        QCOMPARE(F->FileName(), InRoot(QStringLiteral("nofolder/second.s")));
    }

    // Modified lines yellow, saved lines green.
    void changeBars() {
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/prog.c"), kProgram));
        QVERIFY(Create());
        F->OpenFile(InRoot(QStringLiteral("prog.c")));
        // Gives "changed", "saved", both run together, or an empty string for a line with neither
        // marker.
        const auto marks = [this](int line) {
            const unsigned m = F->CodeEditor->markersAtLine(line);
            return QString(m & (1u << TEditorForm::ChangedMarker) ? "changed" : "") +
                   QString(m & (1u << TEditorForm::SavedMarker) ? "saved" : "");
        };
        for (int line = 0; line < 3; ++line)
            QCOMPARE(marks(line), QString());
        F->CodeEditor->insertAt(QStringLiteral("x"), 1, 0);
        QCOMPARE(marks(0), QString());
        QCOMPARE(marks(1), QStringLiteral("changed"));
        F->SaveMenu->trigger();
        // Saving turns each changed mark into a saved mark.
        QCOMPARE(marks(1), QStringLiteral("saved"));
        F->CodeEditor->insertAt(QStringLiteral("y"), 1, 0);
        F->CodeEditor->insertAt(QStringLiteral("z"), 2, 0);
        QCOMPARE(marks(1), QStringLiteral("changed"));
        QCOMPARE(marks(2), QStringLiteral("changed"));
        // A whole line inserted marks that line only.
        F->SaveMenu->trigger();
        F->CodeEditor->insertAt(QStringLiteral("// new\n"), 0, 0);
        QCOMPARE(marks(0), QStringLiteral("changed"));
        QCOMPARE(marks(1), QString());
        QCOMPARE(marks(2), QStringLiteral("saved"));
        QCOMPARE(marks(3), QStringLiteral("saved"));
        // A line split marks both parts.
        F->CodeEditor->insertAt(QStringLiteral("\n"), 3, 1);
        QCOMPARE(marks(3), QStringLiteral("changed"));
        QCOMPARE(marks(4), QStringLiteral("changed"));

        // Line numbers have room for two digits at least.
        const int two = F->CodeEditor->marginWidth(1);
        QVERIFY(two >= QFontMetrics(F->CodeEditor->font()).horizontalAdvance(QStringLiteral("00")));
        // 150 newlines make 151 lines, so three digits are needed and the margin must grow.
        F->CodeEditor->setText(QString(150, u'\n'));
        QVERIFY(F->CodeEditor->marginWidth(1) > two);
        QCOMPARE(F->CodeEditor->marginType(1), QsciScintilla::NumberMargin);
    }

    // New program, F9 and F5 (disabled), Save As, then a real build and Test.
    void buildTemplates_data() {
        QTest::addColumn<bool>("scenario");
        QTest::addColumn<bool>("assembly");
        QTest::newRow("C, game") << false << false;
        QTest::newRow("assembly, game") << false << true;
        QTest::newRow("C, scenario") << true << false;
        QTest::newRow("assembly, scenario") << true << true;
    }
    void buildTemplates() {
        QFETCH(bool, scenario);
        QFETCH(bool, assembly);
        // Scenario rows need the embedded scenario library for the link, so they are skipped
        // without it.
        if (scenario && !HasResource(QStringLiteral("clib/scenario.lib")))
            QSKIP("no scenario library resource");
        QVERIFY(Create());
        if (scenario) F->ScenarioModeMenu->trigger();
        (assembly ? F->NewAsmMenu : F->NewCMenu)->trigger();
        // An unsaved program: F9 and F5 ask for a name; cancelled, nothing is built.
        QVERIFY(MakeActive());
        Key(Qt::Key_F9);
        QVERIFY(Built());
        Key(Qt::Key_F5);
        QVERIFY(Built());
        // Both keys opened the save dialog, and both were cancelled since FSaveAs is empty.
        QCOMPARE(FDialogs.size(), 2);
        QVERIFY(FTests.isEmpty());
        // Nothing was built, so the compile form holds no messages.
        QCOMPARE(FCompiler->Messages->count(), 0);
        QVERIFY(F->FileName().isEmpty());

        // Named in the dialog, the program is saved and built at once.
        const QString name = assembly ? QStringLiteral("hello.s") : QStringLiteral("hello.c");
        FSaveAs = name;
        Key(Qt::Key_F9);
        QVERIFY(Built());
        QCOMPARE(FDialogs.size(), 3);
        QCOMPARE(F->FileName(), InRoot(name));
        QCOMPARE(F->windowTitle(), QStringLiteral("Code Editor - ") + name);
        // On failure the first compiler message is printed with the failure.
        QVERIFY2(FCompiler->Result().Success, qPrintable(FCompiler->Messages->item(0)->text()));
        // Nothing to read: the output stays closed and the status bar says so.
        QVERIFY(!FCompiler->isVisible());
        const QString binary = InRoot(QStringLiteral("hello.bin"));
        // A game program's size comes with it.
        const QString size =
            scenario ? QString()
                     : QStringLiteral(" Program size: %1 of 4,094 bytes.")
                           .arg(QLocale(QLocale::English).toString(QFileInfo(binary).size()));
        QCOMPARE(F->statusBar()->currentMessage(),
                 QStringLiteral("Compilation was successful.") + size);
        QCOMPARE(FCompiler->Result().Request.Mode, scenario ? cmScenario : cmGame);
        QCOMPARE(FCompiler->Result().Request.WorkDir, F->TreeRoot());
        QVERIFY(QFile::exists(binary));
        QVERIFY(FTests.isEmpty());
        QTRY_VERIFY(Node(QStringLiteral("hello.bin")).isValid()); // the tree was refreshed

        // Removing the binary shows that Test builds again before handing the program on.
        QVERIFY(QFile::remove(binary));
        QVERIFY(MakeActive());
        Key(Qt::Key_F5);
        QVERIFY(Built());
        // The file already has a name, so no further dialog opens.
        QCOMPARE(FDialogs.size(), 3); // named already
        QCOMPARE(FTests, QStringList{binary});
        QVERIFY(!FCompiler->isVisible());
        QVERIFY(QFile::exists(binary));
        QVERIFY(FErrors.isEmpty());
    }

    // A click in the margin toggles a breakpoint; it stays on its line as
    // lines are added above it and the program is built again.
    void breakpointMarginFollowsItsLine() {
        QVERIFY(Create());
        F->NewCMenu->trigger();
        FSaveAs = QStringLiteral("marks.c");
        // The explicit call returns whether the file was saved, so the case stops here if naming
        // failed.
        QVERIFY(F->SaveAsMenuClick());
        QsciScintilla *editor = F->CodeEditor;
        // Returns a point in the middle of margin 0, vertically centred on the 1-based line.
        const auto marginPoint = [editor](int Line) { // Line from 1
            const long position =
                editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, Line - 1);
            const int y =
                int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position));
            return QPoint(editor->marginWidth(0) / 2, y + editor->textHeight(Line - 1) / 2);
        };
        QSignalSpy toggled(F.get(), &TEditorForm::BreakpointsToggled);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, marginPoint(3));
        QCOMPARE(F->BreakpointLines(), QList<int>{3});
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, marginPoint(5));
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, marginPoint(3));
        QCOMPARE(F->BreakpointLines(), QList<int>{5});
        QCOMPARE(toggled.size(), 3);

        const QString marked = editor->text(4);
        editor->insertAt(QStringLiteral("// one\n// two\n"), 0, 0);
        QCOMPARE(F->BreakpointLines(), QList<int>{7});
        QCOMPARE(editor->text(6), marked);
        F->CompileMenu->trigger();
        QVERIFY(Built());
        QVERIFY2(FCompiler->Result().Success, qPrintable(FCompiler->Messages->item(0)->text()));
        QCOMPARE(F->BreakpointLines(), QList<int>{7});

        // Where a program built from this file stopped; another file's line is not shown.
        F->ShowStoppedLine(F->FileName(), 7);
        QVERIFY(editor->markersAtLine(6) & (1u << TEditorForm::StoppedMarker));
        F->ShowStoppedLine(InRoot(QStringLiteral("other.c")), 7);
        // A stop in another file shows no marker at all, so the one shown before is cleared as
        // well.
        QCOMPARE(editor->markerFindNext(0, 1u << TEditorForm::StoppedMarker), -1);
        // Lines set by code replace the current set without emitting BreakpointsToggled.
        F->SetBreakpointLines({2, 4});
        QCOMPARE(F->BreakpointLines(), (QList<int>{2, 4}));
        QCOMPARE(toggled.size(), 3); // set by the program, not by the user
        // One disabled in the debugger is a hollow dot; a click takes it away.
        F->SetBreakpointLines({2, 4}, {4});
        QCOMPARE(F->BreakpointLines(), (QList<int>{2, 4}));
        QCOMPARE(editor->markersAtLine(3) & (1u << TEditorForm::BreakpointMarker |
                                             1u << TEditorForm::DisabledBreakpointMarker),
                 1u << TEditorForm::DisabledBreakpointMarker);
        // A click on the hollow dot removes that breakpoint like any other.
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, marginPoint(4));
        QCOMPARE(F->BreakpointLines(), QList<int>{2});
        QVERIFY(FErrors.isEmpty());
    }

    // greet.s and greet.c side by side: building the C program leaves the
    // assembly source as the user wrote it.
    void compilingCKeepsTheAssemblySource() {
        QVERIFY(Create());
        F->NewAsmMenu->trigger();
        FSaveAs = QStringLiteral("greet.s");
        F->SaveAsMenu->trigger();
        const QByteArray assembly = Read(InRoot(QStringLiteral("greet.s")));
        QCOMPARE(assembly, Resource(QStringLiteral("TMPL_ASM")));
        // The new C program is unnamed; pressing F9 makes the dialog name it greet.c before the
        // build.
        F->NewCMenu->trigger();
        FSaveAs = QStringLiteral("greet.c");
        QVERIFY(MakeActive());
        Key(Qt::Key_F9);
        QVERIFY(Built());
        QCOMPARE(F->FileName(), InRoot(QStringLiteral("greet.c")));
        QVERIFY2(FCompiler->Result().Success, qPrintable(FCompiler->Messages->item(0)->text()));
        QCOMPARE(Read(InRoot(QStringLiteral("greet.s"))), assembly);
        // The compiler's assembly output goes to the build folder under the source's name, while
        // the user's greet.s stays as written.
        QVERIFY(Read(InRoot(QStringLiteral("build/greet.s"))).contains("_main"));
        QVERIFY(QFile::exists(InRoot(QStringLiteral("greet.bin"))));
        // And the other way round: the assembly build keeps the C source.
        const QByteArray c = Read(InRoot(QStringLiteral("greet.c")));
        F->OpenFile(InRoot(QStringLiteral("greet.s")));
        F->CompileMenu->trigger();
        QVERIFY(Built());
        QVERIFY(FCompiler->Result().Success);
        QCOMPARE(Read(InRoot(QStringLiteral("greet.c"))), c);
        QCOMPARE(Read(InRoot(QStringLiteral("greet.s"))), assembly);
    }

    void buildOptions() {
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/prog.c"), kProgram));
        QVERIFY(Create());
        F->OpenFile(InRoot(QStringLiteral("prog.c")));
        // Both options go into the build request and make the map and list files, named after the
        // source, in the tree root.
        F->MapFileMenu->trigger();
        F->ListFileMenu->trigger();
        F->CompileMenu->trigger();
        QVERIFY(Built());
        QVERIFY(FCompiler->Result().Success);
        QVERIFY(FCompiler->Result().Request.GenerateMap &&
                FCompiler->Result().Request.GenerateList);
        QVERIFY(QFile::exists(InRoot(QStringLiteral("prog.map"))));
        QVERIFY(QFile::exists(InRoot(QStringLiteral("prog.lst"))));
    }

    // The build runs in the source folder on the bare file name.
    void compileFromASubfolder() {
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/sub/prog.c"), kProgram));
        QVERIFY(Create());
        F->OpenFile(InRoot(QStringLiteral("sub/prog.c")));
        // An unsaved change; Test must write it to the file before building.
        F->CodeEditor->insertAt(QStringLiteral("// saved first\n"), 0, 0);
        F->TestMenu->trigger();
        QVERIFY(Built());
        // The build fails, since no prog.c lies directly in the tree root yet, and a failed build
        // hands nothing to Test.
        QVERIFY(!FCompiler->Result().Success);
        QVERIFY(FTests.isEmpty());
        QVERIFY(Read(InRoot(QStringLiteral("sub/prog.c"))).startsWith("// saved first\n"));

        // A prog.c in the root gives the build something to compile.
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/prog.c"), kProgram));
        F->CompileMenu->trigger();
        QVERIFY(Built());
        QVERIFY(FCompiler->Result().Success);
        QVERIFY(QFile::exists(InRoot(QStringLiteral("prog.bin"))));
        QVERIFY(!QFile::exists(InRoot(QStringLiteral("sub/prog.bin"))));
        // Test runs the program the build wrote, not one beside the open file.
        F->TestMenu->trigger();
        QVERIFY(Built());
        QCOMPARE(FTests, QStringList{InRoot(QStringLiteral("prog.bin"))});
    }

    // Test starts the build and returns at once; what would save, build or
    // change what is built waits for its end, and then the program built is
    // handed on.
    void testRunsTheProgramWhenBuilt() {
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/prog.c"), kProgram));
        QVERIFY(Create());
        F->OpenFile(InRoot(QStringLiteral("prog.c")));
        // Finished fires once when the build started by Test ends.
        QSignalSpy finished(F->Builder(), &TBuildRunner::Finished);
        F->TestMenu->trigger();
        // Test returns while the build is still running.
        QVERIFY(F->IsBuilding());
        QCOMPARE(Commands(), QStringLiteral("000"));
        for (QAction *a :
             {F->SaveAsMenu, F->NewProgramMenu->menuAction(), F->ModeMenu->menuAction()})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        QVERIFY(FTests.isEmpty());
        // Opening another source meanwhile leaves the commands off.
        F->OpenFile(InRoot(QStringLiteral("sim.h")));
        F->OpenFile(InRoot(QStringLiteral("prog.c")));
        QCOMPARE(Commands(), QStringLiteral("000"));
        // Waits for the real build, up to two minutes.
        QVERIFY(finished.wait(120000));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!F->IsBuilding());
        QCOMPARE(FTests, QStringList{InRoot(QStringLiteral("prog.bin"))});
        // After the build everything disabled during it is enabled again.
        QCOMPARE(Commands(), QStringLiteral("111"));
        for (QAction *a :
             {F->SaveAsMenu, F->NewProgramMenu->menuAction(), F->ModeMenu->menuAction()})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        QVERIFY(FErrors.isEmpty());
    }

    void testNeedsASuccessfulBuild_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("source");
        QTest::newRow("build error") << "bad.c" << QByteArray("int main(){ return x; }\n");
        // sim.h already exists from Create, so its row writes no file; testing a header does not
        // build successfully.
        QTest::newRow("header") << "sim.h" << QByteArray();
    }
    void testNeedsASuccessfulBuild() {
        QFETCH(QString, name);
        QFETCH(QByteArray, source);
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/prog.c"), kProgram));
        if (!source.isEmpty()) QVERIFY(FDir->Write(QStringLiteral("Sources/Game/") + name, source));
        QVERIFY(Create());
        F->OpenFile(InRoot(QStringLiteral("prog.c"))); // enables the commands
        F->OpenFile(InRoot(name));
        QVERIFY(F->TestMenu->isEnabled());
        F->TestMenu->trigger();
        QVERIFY(Built());
        QVERIFY(!FCompiler->Result().Success);
        QVERIFY(FTests.isEmpty());
    }

    // Ctrl+Shift+S names the file, Ctrl+S writes it again.
    void saveKeys() {
        QVERIFY(Create());
        F->NewCMenu->trigger();
        QVERIFY(MakeActive());
        FSaveAs = QStringLiteral("keys.c");
        // The same shortcut the Save As menu item carries, sent to the focused editor.
        QTest::keyClick(F->CodeEditor, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(FDialogs.size(), 1);
        QCOMPARE(F->FileName(), InRoot(QStringLiteral("keys.c")));
        F->CodeEditor->append(QStringLiteral("// more\n"));
        QVERIFY(F->CodeEditor->isModified());
        QTest::keyClick(F->CodeEditor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!F->CodeEditor->isModified());
        QVERIFY(Read(InRoot(QStringLiteral("keys.c"))).endsWith("// more\n"));
        QCOMPARE(FDialogs.size(), 1);
        QCOMPARE(F->CodeEditor->text().count(QStringLiteral("// more")), 1); // no letter typed
    }

    // A failed build shows its messages; double-clicking an error opens its
    // file at its line.
    void errorGoesToItsLine() {
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/bad.c"),
                            "int main(){\n    int a;\n    return b;\n}\n"));
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/prog.c"), kProgram));
        QVERIFY(Create());
        F->OpenFile(InRoot(QStringLiteral("bad.c")));
        F->CompileMenu->trigger();
        QVERIFY(Built());
        QVERIFY(!FCompiler->Result().Success);
        QVERIFY(FCompiler->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(FCompiler.get()));
        // Another file is opened so the double-click must switch back to bad.c.
        F->OpenFile(InRoot(QStringLiteral("prog.c")));
        QListWidgetItem *error = nullptr;
        for (int i = 0; i < FCompiler->Messages->count() && !error; ++i)
            if (FCompiler->Messages->item(i)->text().startsWith(QStringLiteral("bad.c(3)")))
                error = FCompiler->Messages->item(i);
        QVERIFY2(error, qPrintable(FCompiler->Messages->item(0)->text()));
        const QPoint at = FCompiler->Messages->visualItemRect(error).center();
        QTest::mouseClick(FCompiler->Messages->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(FCompiler->Messages->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(F->FileName(), InRoot(QStringLiteral("bad.c")));
        int line = -1, column = -1;
        F->CodeEditor->getCursorPosition(&line, &column);
        QCOMPARE(line, 2);
        QCOMPARE(column, 0);
        QVERIFY(FErrors.isEmpty());
    }

    void lockedEditor() {
        QVERIFY(FDir->Write(QStringLiteral("Sources/Game/prog.c"), kProgram));
        QVERIFY(Create());
        F->OpenFile(InRoot(QStringLiteral("prog.c")));
        F->CodeEditor->insertAt(QStringLiteral("// edit\n"), 0, 0);
        // Locking makes the text read-only and disables the File and Code menus; Help stays
        // usable.
        F->SetLocked(true);
        QVERIFY(F->IsLocked());
        QVERIFY(F->CodeEditor->isReadOnly());
        QVERIFY(!F->FileMenu->menuAction()->isEnabled() && !F->CodeMenu->menuAction()->isEnabled());
        QVERIFY(F->HelpMenu->menuAction()->isEnabled());
        QCOMPARE(Commands(), QStringLiteral("111")); // kept for the unlock
        QVERIFY(MakeActive());
        // While locked, F9 and F5 do nothing: the file keeps its old text and the compile form
        // stays empty.
        Key(Qt::Key_F9);
        QVERIFY(Built());
        Key(Qt::Key_F5);
        QVERIFY(Built());
        QCOMPARE(Read(InRoot(QStringLiteral("prog.c"))), kProgram);
        QCOMPARE(FCompiler->Messages->count(), 0);

        F->SetLocked(false);
        QVERIFY(!F->IsLocked() && !F->CodeEditor->isReadOnly());
        QVERIFY(F->FileMenu->menuAction()->isEnabled() && F->CodeMenu->menuAction()->isEnabled());
        // Unlocked, F9 saves the pending edit and builds it.
        Key(Qt::Key_F9);
        QVERIFY(Built());
        QVERIFY(Read(InRoot(QStringLiteral("prog.c"))).startsWith("// edit\n"));
        QVERIFY(FCompiler->Result().Success);
    }

    // The main window shows the editor, locks it for a new game and runs what
    // it builds.
    void mainWindowRunsTheProgram() {
        QVERIFY(Create());
        F->hide();
        FreeM6502();
        auto sim = std::make_unique<TSimForm>();
        // OnTest was cleared first so the check below shows that linking sets it again.
        LinkEditor(*F, sim->Session(), *sim);
        F->OnTest = nullptr;
        sim->EditorMenu->trigger();
        QVERIFY(F->isVisible());
        QVERIFY(F->OnTest);

        // A scenario game with no scenario chosen waits locked.
        F->ScenarioModeMenu->trigger();
        sim->Session().StartNewGame(gtScenario);
        QVERIFY(F->IsLocked());
        // Starting a scenario game puts the editor back in game mode.
        QCOMPARE(F->Mode(), cmGame);
        QVERIFY(F->GameModeMenu->isChecked());
        // An advanced game unlocks the editor.
        sim->Session().StartNewGame(gtAdvanced);
        QVERIFY(!F->IsLocked());

        F->NewCMenu->trigger();
        FSaveAs = QStringLiteral("hello.c");
        F->SaveAsMenu->trigger();
        sim->RealtimeMenu->trigger();
        QTimer guard; // stops a program that never halts
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, sim.get(), &TSimForm::StopBtnClick);
        guard.start(60000);
        // ProgramStarting carries the path of the program about to run.
        QSignalSpy starting(&sim->Session(), &TGameSession::ProgramStarting);
        F->TestMenu->trigger();
        QVERIFY(Built());
        QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join('\n')));
        // The program is announced before it runs; its debug information lies beside it.
        QCOMPARE(starting.size(), 1);
        const QString binary = starting[0][0].toString();
        QCOMPARE(QFileInfo(binary).fileName(), QStringLiteral("hello.bin"));
        // chopped(4) drops ".bin", so the debug file checked is hello.dbg in the same folder.
        QVERIFY(QFileInfo(binary.chopped(4) + QStringLiteral(".dbg")).size() > 0);
        QVERIFY(!F->isVisible());
        QVERIFY(!FCompiler->isVisible()); // a clean build covers nothing
        // The program is packed into a card file named after it in the Cards folder.
        QCOMPARE(sim->StatusPanels[1]->text(), QStringLiteral("Cards/hello.kmc"));
        QVERIFY(QFile::exists(QStringLiteral("Cards/hello.kmc")));
        // The reset vector points at 2000 hex, where game code is loaded.
        QCOMPARE(sim->MOS6502().VectorRST(), 0x2000);
        QTRY_VERIFY2(sim->Konsole->Text().contains(QStringLiteral("Hello World from C!")),
                     qPrintable(sim->Konsole->Text()));

        // Scenario code goes to the session's scenario runner.
        sim->EditorMenuClick();
        F->ScenarioModeMenu->trigger();
        // A small binary made by hand, so this part does not need a scenario build.
        QFile scenario(InRoot(QStringLiteral("steps.bin")));
        QVERIFY(scenario.open(QIODevice::WriteOnly));
        scenario.write(QByteArray("\x4C\x00\xF0", 3)); // JMP $F000
        scenario.close();
        // Calls the linked Test hand-off directly, skipping the build.
        F->OnTest(scenario.fileName());
        QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join('\n')));
        QVERIFY(sim->Session().Runner().Active());
        // The scenario goes into a card file named after the binary in the Scenarios folder.
        QCOMPARE(sim->Session().Runner().Memcard().Filename(),
                 QStringLiteral("Scenarios/steps.smc"));
        QVERIFY(!F->isVisible());
        // The scenario ends and the main window is destroyed before FreeM6502 is called again.
        sim->Session().EndScenario();
        sim.reset();
        FreeM6502();
    }
};

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
