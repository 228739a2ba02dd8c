#include "CompileForm.h"

#include "ErrorBox.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QResizeEvent>

TCompileForm::TCompileForm(QWidget *parent)
    : QWidget(parent, Qt::Window), Messages(new QListWidget(this)) {
    setObjectName(QStringLiteral("CompileForm"));
    setWindowTitle(QStringLiteral("Compiler Output"));
    resize(600, 240);

    Messages->setObjectName(QStringLiteral("Messages"));
    Messages->setWordWrap(false);
    Messages->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Messages->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    Messages->setGeometry(rect());
    // Double-click (or Enter) on a message goes to the line it names.
    connect(Messages, &QListWidget::itemActivated, this, &TCompileForm::MessageActivated);
}

void TCompileForm::ShowResult(const TBuildResult &Result) {
    FResult = Result;
    Messages->clear();
    Messages->addItems(Result.Lines);
    if (Result.Clean()) {
        hide();
    } else if (Messages->count() > 0) {
        show();
        raise();
        activateWindow();
    }
    if (!Result.StartError.isEmpty()) ShowErrorBox(Result.StartError);
}

void TCompileForm::MessageActivated(const QListWidgetItem *Item) {
    const int row = Messages->row(Item);
    const TMessagePlace place =
        row < FResult.Places.size() ? FResult.Places.at(row) : MessagePlace(Item->text());
    if (place.File.isEmpty()) return;
    const QString folder = FResult.Request.WorkDir;
    const QDir work(folder.isEmpty() ? QDir::currentPath() : folder);
    const QString path = QDir::cleanPath(work.absoluteFilePath(place.File));
    if (QFileInfo(path).isFile()) emit GoToSource(path, place.Line);
}

void TCompileForm::resizeEvent(QResizeEvent *Event) {
    QWidget::resizeEvent(Event);
    Messages->setGeometry(0, 0, Event->size().width(), Event->size().height());
}
