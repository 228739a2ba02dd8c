// A read-only hexadecimal view of a block of bytes: 16 bytes a row, each row
// an address, the bytes in hex and their printable characters. Only the rows
// in sight are painted, so replacing the data and repainting stays cheap.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class THexView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int BytesPerRow = 16;

    explicit THexView(QWidget *parent = nullptr);

    // Replace the bytes shown. The top row is kept (as far as the new data
    // lets the view scroll); the rows in sight are repainted.
    void SetData(const QByteArray &Data);
    void SetData(const uint8_t *Data, qsizetype Size);
    const QByteArray &Data() const { return FData; }

    int RowCount() const;
    // Rows that fit completely in the viewport (at least 1).
    int VisibleRows() const;
    // The address of the first byte (0 unless set): rows are numbered from it.
    void SetBaseAddress(uint Address);
    uint BaseAddress() const { return FBaseAddress; }
    // Hex digits of an address: 4, more when the last address needs them.
    int AddressDigits() const { return FAddressDigits; }

    // The first row in sight; setting it is clamped to what the view can scroll.
    int TopRow() const;
    void SetTopRow(int Row);
    // Scroll so that the row holding Address is the top row, as far as possible.
    // Addresses count from the base address.
    void ShowAddress(uint Address);
    // Address of the first byte of the top row.
    uint ViewAddress() const;

    // The text painted for a row: address, two spaces, the bytes in hex
    // separated by single spaces (a short last row padded to the full
    // width), two spaces, the bytes as characters (32..126, others '.').
    // Empty for a row past the data.
    QString RowText(int Row) const;

    // Rows drawn by the last paint of the viewport.
    int LastPaintedRows() const { return FLastPaintedRows; }

    QSize sizeHint() const override;

signals:
    // The top row changed: scrolled by the user (scroll bar, wheel, keys),
    // by ShowAddress/SetTopRow, or clamped when the view or its data changed.
    void ViewAddressChanged(uint Address);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Characters in a row's text.
    int RowChars() const { return FAddressDigits + 2 + BytesPerRow * 3 - 1 + 2 + BytesPerRow; }
    // Writes a row's text into Out (resized to fit); returns the characters used.
    int FillRowText(int Row, QString &Out) const;
    void UpdateMetrics();
    void UpdateAddressDigits();
    void UpdateScrollBars();

    QByteArray FData;
    QString FRowBuffer; // reused by paint
    // Paint draws a row's text as a run of glyphs, with no text layout: the
    // glyph of each character 32..126 and the pen position of each column.
    // No positions when the font is not monospaced for those characters.
    QRawFont FRawFont;
    std::array<quint32, 128> FGlyphs{};
    std::vector<QPointF> FColumnPositions;
    std::vector<quint32> FRowGlyphs;
    std::vector<QPointF> FRowPositions;
    uint FBaseAddress = 0;
    int FAddressDigits = 4;
    int FCharWidth = 1;
    int FContentWidth = 0; // pixels of a row's text with its margins
    int FRowHeight = 1;
    int FAscent = 0;
    int FLastPaintedRows = 0;
};
