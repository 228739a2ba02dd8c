/*
 * Shows and edits the per-user workspace folder kept in the config file, as a row of the
 * preferences dialog, and asks through a message box whether to use the start folder instead. The
 * constructor fills the field from UserWorkspace, and AddTo places the row in the dialog. A change
 * is saved by FolderEditingDone, which runs when editing ends on a changed field, after a browse,
 * or when the dialog closes. It writes with SetUserWorkspace and then reloads the field from the
 * file, so the field always shows what was kept.
 */
#include "WorkspacePreference.h"

#include "ErrorBox.h"
#include "PrefsForm.h"
#include "Workspace.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

TWorkspacePreference::TWorkspacePreference(const QString &ConfigFile, QWidget *parent)
    : QWidget(parent), Label(new QLabel(QStringLiteral("Workspace:"), this)),
      Folder(new QLineEdit(this)), BrowseBtn(new QToolButton(this)), Note(new QLabel(this)),
      FConfigFile(ConfigFile) {
    setObjectName(QStringLiteral("WorkspacePreference"));
    resize(434, RowHeight);
    QFont bold = Label->font();
    bold.setBold(true);
    Label->setFont(bold);
    Label->setGeometry(8, 3, 112, 20);
    Folder->setObjectName(QStringLiteral("WorkspaceFolder"));
    Folder->setGeometry(124, 0, 268, 25);
    Folder->setText(QDir::toNativeSeparators(UserWorkspace(FConfigFile)));
    // The loaded value is not an edit, so focus leaving the field without typing saves nothing.
    Folder->setModified(false);
    // An empty field stands for this default folder.
    Folder->setToolTip(QStringLiteral("Empty: \"%1\"").arg(DefaultUserWorkspace()));
    BrowseBtn->setText(QStringLiteral("..."));
    BrowseBtn->setToolTip(QStringLiteral("Browse for the folder"));
    BrowseBtn->setGeometry(396, 0, 30, 25);
    Note->setText(QStringLiteral("Used at the next start outside a workspace."));
    Note->setGeometry(124, 27, 302, 17);
    Note->setEnabled(false); // greyed

    // editingFinished also fires when focus merely leaves the field; the isModified check keeps
    // that from rewriting the file.
    connect(Folder, &QLineEdit::editingFinished, this, [this] {
        if (Folder->isModified()) FolderEditingDone();
    });
    connect(BrowseBtn, &QToolButton::clicked, this, &TWorkspacePreference::BrowseBtnClick);
}

TWorkspacePreference *TWorkspacePreference::AddTo(TPrefsForm &Prefs, const QString &ConfigFile) {
    QPushButton *close = Prefs.CloseBtn;
    auto *row = new TWorkspacePreference(ConfigFile, &Prefs);
    // The row takes the Close button's old place, 7 pixels above its top. Close moves down by
    // RowHeight (46), and the fixed dialog grows by the same amount so nothing overlaps.
    row->move(0, close->y() - 7);
    close->move(close->x(), close->y() + RowHeight);
    Prefs.setFixedSize(Prefs.width(), Prefs.height() + RowHeight);
    // The tab order runs ConsoleLines, Folder, BrowseBtn, Close.
    QWidget::setTabOrder(Prefs.ConsoleLines, row->Folder);
    QWidget::setTabOrder(row->Folder, row->BrowseBtn);
    QWidget::setTabOrder(row->BrowseBtn, close);
    // Closing with a changed field keeps it, as the other fields do.
    connect(&Prefs, &QDialog::finished, row, [row] {
        if (row->Folder->isModified()) row->FolderEditingDone();
    });
    return row;
}

void TWorkspacePreference::FolderEditingDone() {
    // The flag is cleared first, so an editingFinished or finished signal raised meanwhile does
    // not save a second time.
    Folder->setModified(false);
    // Surrounding spaces are dropped and separators become '/'. An empty text is written as is. A
    // failed write reports the file, not the folder.
    if (!SetUserWorkspace(FConfigFile, QDir::fromNativeSeparators(Folder->text().trimmed())))
        ShowErrorBox(QStringLiteral("Cannot write the settings file \"%1\".").arg(FConfigFile));
    // Reloading shows what the file now holds. After a failed write the earlier folder comes back.
    Folder->setText(QDir::toNativeSeparators(UserWorkspace(FConfigFile)));
}

void TWorkspacePreference::BrowseBtnClick() {
    // When set, AskFolder replaces the dialog. Both start at the field's folder.
    const QString start = QDir::fromNativeSeparators(Folder->text());
    const QString chosen =
        AskFolder
            ? AskFolder(start)
            : QFileDialog::getExistingDirectory(this, QStringLiteral("Workspace Folder"), start);
    // An empty answer means cancelled, and the field and file stay as they are.
    if (chosen.isEmpty()) return;
    Folder->setText(QDir::toNativeSeparators(chosen));
    // Saved at once, because setText leaves the field unmodified and editingFinished would not
    // save it.
    FolderEditingDone();
}

TWorkspaceNote::TWorkspaceNote(const QString &Started, const QString &Workspace, QWidget *parent)
    : QMessageBox(parent) {
    setWindowTitle(QStringLiteral("Workspace"));
    setIcon(QMessageBox::Information);
    setText(QStringLiteral("The folder the program was started in holds other files, so it "
                           "works in its own workspace:\n%1")
                .arg(QDir::toNativeSeparators(Workspace)));
    setInformativeText(
        QStringLiteral("Use \"%1\" as the workspace instead? Its folders (Cards, States, "
                       "Sources ...) and stock files are added there. The workspace used "
                       "elsewhere can be changed in File > Preferences.")
            .arg(QDir::toNativeSeparators(Started)));
    UseStartBtn = addButton(QStringLiteral("Use the Start Folder"), QMessageBox::AcceptRole);
    UseWorkspaceBtn = addButton(QStringLiteral("Use the Workspace"), QMessageBox::RejectRole);
    // Enter keeps the workspace; only an explicit choice switches to the start folder.
    setDefaultButton(UseWorkspaceBtn);
}

bool TWorkspaceNote::Ask() {
    exec();
    // Any outcome other than a click on the start-folder button gives false.
    return clickedButton() == UseStartBtn;
}
