// A window showing a file or a block of bytes read-only in hex. Each one is a
// separate top-level window owned by the window that opened it; closing it
// only hides it.
#pragma once

#include "HexView.h"

#include <QIODevice>
#include <QString>
#include <QWidget>

class TBinaryViewForm : public QWidget {
    Q_OBJECT

public:
    explicit TBinaryViewForm(QWidget *parent = nullptr);

    // Shows the file's bytes, captioned with its name without the directory,
    // the first at BaseAddress (where a program loads; rows are numbered
    // from there). Throws std::runtime_error naming the file when it cannot
    // be read.
    void LoadFile(const QString &FileName, uint BaseAddress = 0);
    // Shows the bytes left in Stream, captioned with Title, the first at BaseAddress.
    void LoadStream(QIODevice &Stream, const QString &Title, uint BaseAddress = 0);

    THexView *HexViewer;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowData(const QByteArray &Data, const QString &Title, uint BaseAddress);
};
