// The preferences dialog: the folder of the cc65 programs, kept in the
// settings file.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class TPrefsForm : public QDialog {
    Q_OBJECT

public:
    explicit TPrefsForm(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *CC65Directory;
    QToolButton *CC65DirectoryButton; // browses for a folder
    QLabel *Label2;
    QSpinBox *ConsoleLines; // lines the console keeps
    QCheckBox *DebugInfo;   // builds write N.dbg for source-level debugging
    QPushButton *CloseBtn;

    // Brings the field's folder into form and writes it to the settings file.
    void CC65DirectoryEditingDone();
    void CC65DirectoryButtonClick();
    void ConsoleLinesEditingDone();
    void DebugInfoClick(bool On);
    void CloseBtnClick();

    void done(int Result) override;
};
