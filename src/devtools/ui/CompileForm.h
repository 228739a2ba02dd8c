// The compiler output window: a view of a build's result (see BuildRunner.h).
// It lists the lines the tools printed, and a message that names a source
// line leads there.
#pragma once

#include "BuildRunner.h"

#include <QWidget>

class QListWidget;
class QListWidgetItem;

class TCompileForm : public QWidget {
    Q_OBJECT

public:
    explicit TCompileForm(QWidget *parent = nullptr);

    QListWidget *Messages;

    // Shows the lines of Result. The window comes up only with something to
    // read (errors, warnings, why the build stopped); a clean build closes
    // it. A tool that could not be started is also told in an error box.
    void ShowResult(const TBuildResult &Result);
    // The build shown last.
    const TBuildResult &Result() const { return FResult; }

signals:
    // A message naming a file of the build's folder and a line was
    // double-clicked; Path is absolute, lines count from 1.
    void GoToSource(const QString &Path, int Line);

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void MessageActivated(const QListWidgetItem *Item);

    TBuildResult FResult;
};
