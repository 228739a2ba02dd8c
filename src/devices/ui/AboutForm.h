// The About box: program title, author and the facts of this build.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
    Q_OBJECT

public:
    // Title empty: the application name.
    explicit TAboutForm(QWidget *parent = nullptr, const QString &Title = QString());

    // Adds a line of text at the lower left of the box.
    void AddNote(const QString &Text);

    // The facts of this build, as shown.
    static QString VersionText();   // "Version 0.1"
    static QString BuildDateText(); // "yyyy/MM/dd"
    static QString BuildTimeText(); // "hh:mm:ss"
    static QString CompilerText();  // for example "GCC 12.2.0"
    static QString CPUTargetText(); // for example "x86_64"

protected:
    void showEvent(QShowEvent *Event) override;

private:
    QLabel *AddLabel(const QString &Name, const QString &Text, int Left, int Top);
};
