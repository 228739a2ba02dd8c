/*
 * Hosts one THexView that always fills the window. LoadFile and LoadStream read all the bytes at
 * once and pass them to ShowData. ShowData sets the address, data and caption, scrolls back to the
 * first row, and shows the window.
 */
#include "BinaryViewForm.h"

#include <QFile>
#include <QFileInfo>
#include <QResizeEvent>

#include <stdexcept>

namespace {

// Builds the message used for both open and read failures, with the file name and Qt's error text.
std::runtime_error ReadError(const QFile &File) {
    return std::runtime_error(QStringLiteral("Cannot read file \"%1\": %2")
                                  .arg(File.fileName(), File.errorString())
                                  .toStdString());
}

} // namespace

TBinaryViewForm::TBinaryViewForm(QWidget *parent)
    : QWidget(parent, Qt::Window), HexViewer(new THexView(this)) { // viewer owned by the window
    setObjectName(QStringLiteral("BinaryViewForm"));
    HexViewer->setObjectName(QStringLiteral("HexViewer"));
    // Wide enough for a whole row: addresses, bytes and the characters.
    resize(qMax(566, HexViewer->sizeHint().width()), 411);
    // Called after resize, so the viewer covers the window before the first resizeEvent arrives.
    HexViewer->setGeometry(rect());
}

void TBinaryViewForm::LoadFile(const QString &FileName, uint BaseAddress) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) throw ReadError(file);
    const QByteArray data = file.readAll();
    // readAll can return a partial buffer when reading fails; checking the error afterwards stops
    // a truncated file from being shown.
    if (file.error() != QFileDevice::NoError) throw ReadError(file);
    ShowData(data, QFileInfo(FileName).fileName(), BaseAddress);
}

void TBinaryViewForm::LoadStream(QIODevice &Stream, const QString &Title, uint BaseAddress) {
    ShowData(Stream.readAll(), Title, BaseAddress);
}

void TBinaryViewForm::ShowData(const QByteArray &Data, const QString &Title, uint BaseAddress) {
    HexViewer->SetBaseAddress(BaseAddress);
    HexViewer->SetData(Data);
    // SetData keeps the previous top row, so this returns each new file to its first row.
    HexViewer->SetTopRow(0);
    setWindowTitle(QStringLiteral("Binary File Viewer - ") + Title);
    show();
}

void TBinaryViewForm::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Keeps the viewer exactly as large as the window.
    HexViewer->setGeometry(0, 0, event->size().width(), event->size().height());
}
