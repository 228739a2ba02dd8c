/*
 * The preferences dialog places its controls at fixed positions and fills them from the settings
 * getters. When an edit ends, each control is written back to the settings file through its
 * setter. The folder field writes only after a real edit, tracked by the line edit's modified
 * flag. The spin box writes only when its value differs from the stored one, and the check box
 * writes on each click. Browsing and closing go through the same handlers, so every write
 * normalises the same way and reports failure with an error box naming the settings file.
 */
#include "PrefsForm.h"

#include "ErrorBox.h"
#include "Settings.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

TPrefsForm::TPrefsForm(QWidget *parent)
    : QDialog(parent), Label1(new QLabel(QStringLiteral("CC65 Directory:"), this)),
      CC65Directory(new QLineEdit(this)), CC65DirectoryButton(new QToolButton(this)),
      Label2(new QLabel(QStringLiteral("Console Lines:"), this)), ConsoleLines(new QSpinBox(this)),
      DebugInfo(new QCheckBox(QStringLiteral("Write debug information for the debugger"), this)),
      CloseBtn(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("PrefsForm"));
    setWindowTitle(QStringLiteral("Preferences"));
    setFixedSize(434, 163);

    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setGeometry(8, 20, 112, 20);

    CC65Directory->setObjectName(QStringLiteral("CC65Directory"));
    CC65Directory->setGeometry(124, 17, 268, 25);
    CC65Directory->setText(GetCC65Directory());
    // The flag starts false, so neither the editingFinished handler nor done() writes the loaded
    // folder back until the user types.
    CC65Directory->setModified(false);

    CC65DirectoryButton->setObjectName(QStringLiteral("CC65DirectoryButton"));
    CC65DirectoryButton->setText(QStringLiteral("..."));
    CC65DirectoryButton->setToolTip(QStringLiteral("Browse for the folder"));
    CC65DirectoryButton->setGeometry(396, 17, 30, 25);

    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(bold);
    Label2->setGeometry(8, 55, 112, 20);
    ConsoleLines->setObjectName(QStringLiteral("ConsoleLines"));
    ConsoleLines->setGeometry(124, 52, 120, 25);
    // setValue below clamps a stored count that lies outside this range. The clamped value then
    // differs from GetConsoleLines, so closing the dialog writes it: a stored value below
    // MinConsoleLines comes back as MinConsoleLines.
    ConsoleLines->setRange(MinConsoleLines, MaxConsoleLines);
    ConsoleLines->setSingleStep(1000);
    ConsoleLines->setGroupSeparatorShown(true);
    ConsoleLines->setValue(GetConsoleLines());
    ConsoleLines->setToolTip(QStringLiteral("How many lines the console keeps; older lines "
                                            "leave from the top, and save states keep no more."));

    DebugInfo->setObjectName(QStringLiteral("DebugInfo"));
    DebugInfo->setGeometry(124, 87, 302, 25);
    DebugInfo->setChecked(GetDebugInfo());
    DebugInfo->setToolTip(QStringLiteral("Builds also write NAME.dbg beside NAME.bin (source "
                                         "lines, labels and C variables); the program is the "
                                         "same either way."));

    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setGeometry(346, 126, 80, 29);
    CloseBtn->setDefault(true);

    // Only an edit is written: leaving the field untouched creates no settings file.
    connect(CC65Directory, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when focus simply leaves the field, which is why the modified
        // flag is checked here.
        if (CC65Directory->isModified()) CC65DirectoryEditingDone();
    });
    connect(CC65DirectoryButton, &QToolButton::clicked, this,
            &TPrefsForm::CC65DirectoryButtonClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TPrefsForm::CloseBtnClick);
    connect(ConsoleLines, &QSpinBox::editingFinished, this, &TPrefsForm::ConsoleLinesEditingDone);
    connect(DebugInfo, &QCheckBox::clicked, this, &TPrefsForm::DebugInfoClick);
}

// QCheckBox::clicked comes only from the user, so the setChecked call in the constructor writes
// nothing.
void TPrefsForm::DebugInfoClick(bool On) {
    if (!SetDebugInfo(On))
        ShowErrorBox(
            QStringLiteral("Cannot write the settings file \"%1\".").arg(SettingsFilePath()));
}

// Clearing the flag before writing keeps a later focus loss or done() from writing the same text
// again. The field keeps the normalised text even when the write fails.
void TPrefsForm::CC65DirectoryEditingDone() {
    CC65Directory->setText(NormaliseCC65Directory(CC65Directory->text()));
    CC65Directory->setModified(false);
    if (!SetCC65Directory(CC65Directory->text()))
        ShowErrorBox(
            QStringLiteral("Cannot write the settings file \"%1\".").arg(SettingsFilePath()));
}

void TPrefsForm::CC65DirectoryButtonClick() {
    QFileDialog dialog(this, QStringLiteral("Select Directory"), CC65Directory->text());
    dialog.setObjectName(QStringLiteral("CC65DirectoryDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog); // keeps hidden folders out
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    // A cancelled dialog or an empty selection leaves both the field and the settings file as they
    // were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    CC65Directory->setText(dialog.selectedFiles().constFirst());
    // Called directly because setText leaves the modified flag false, so the editingFinished path
    // would skip it. Choosing the same folder again therefore still writes.
    CC65DirectoryEditingDone();
}

void TPrefsForm::CloseBtnClick() {
    // The done() override below still writes pending edits. Escape goes through reject(), which
    // ends in done() as well.
    done(QDialog::Rejected);
}

// Written only when it changed.
void TPrefsForm::ConsoleLinesEditingDone() {
    // The spin box finishes editing on each Return and each focus loss. Comparing with the stored
    // value keeps those from touching the file, and lets done() call this unconditionally.
    if (ConsoleLines->value() == GetConsoleLines()) return;
    if (!SetConsoleLines(ConsoleLines->value()))
        ShowErrorBox(
            QStringLiteral("Cannot write the settings file \"%1\".").arg(SettingsFilePath()));
}

void TPrefsForm::done(int Result) {
    // Closing with a changed field finishes the edit first.
    if (CC65Directory->isModified()) CC65DirectoryEditingDone();
    ConsoleLinesEditingDone();
    QDialog::done(Result);
}
