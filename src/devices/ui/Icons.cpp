/*
 * Draws every icon and picture of the program with QPainter, without image files. Each small
 * picture is a function that paints on a 16-unit grid, and Paint scales the painter so that one
 * function serves any pixel size. Helper shapes keep their outlines on half units so that they
 * fall on whole pixels at 16 px. The public functions range-check an index, pick a drawing
 * function, and return a QIcon with 16 and 32 px pixmaps, a single pixmap, or a QImage. Block
 * pictures and the About picture use their own unscaled 32 x 32 and scaled 208 x 176 canvases
 * instead of the grid.
 */
#include "Icons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace {

// Every image is drawn on a 16 x 16 grid and scaled to the pixmap size.
// Edges lie on whole units; 1-unit outlines run through half units so that
// they cover whole pixels at 16 x 16.
constexpr int kGrid = 16;

const QColor kInk(64, 64, 64);
const QColor kFolderLine(140, 90, 10);
const QColor kBlockInk(50, 50, 50);

// Fills all of R, then insets the outline by half a unit so that a 1-unit pen stays inside R.
void Frame(QPainter &P, const QRectF &R, const QColor &Fill, const QColor &Line) {
    P.fillRect(R, Fill);
    P.setPen(QPen(Line, 1.0));
    P.setBrush(Qt::NoBrush);
    P.drawRect(R.adjusted(0.5, 0.5, -0.5, -0.5));
}

void Shape(QPainter &P, const QPolygonF &Points, const QColor &Fill, const QColor &Line) {
    // Square caps and miter joins keep the corners of a polygon sharp instead of rounded.
    P.setPen(QPen(Line, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    P.setBrush(Fill);
    P.drawPolygon(Points);
}

// A sheet of paper with a folded top-right corner, Left..Right x Top..Bottom.
void Page(QPainter &P, qreal Left, qreal Top, qreal Right, qreal Bottom) {
    const qreal fold = 3;
    // The half-unit inset puts the outline on pixel centres, for example Left 2 becomes 2.5.
    const qreal l = Left + 0.5, t = Top + 0.5, r = Right - 0.5, b = Bottom - 0.5;
    // The outline cuts diagonally across the top-right corner, and the grey triangle drawn next
    // fills that cut as the folded flap.
    Shape(P, QPolygonF({{l, t}, {r - fold, t}, {r, t + fold}, {r, b}, {l, b}}), Qt::white, kInk);
    Shape(P, QPolygonF({{r - fold, t}, {r - fold, t + fold}, {r, t + fold}}), QColor(210, 210, 210),
          kInk);
}

QPolygonF Star(QPointF Centre, qreal Outer, qreal Inner) {
    QPolygonF star;
    // Points alternate between the outer and inner radius, 36 degrees apart, starting straight up
    // at -90 degrees (y grows downward).
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? Inner : Outer;
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        star << Centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return star;
}

void DrawNew(QPainter &P) {
    Page(P, 2, 2, 12, 16);
    // Antialiasing is turned on only after the page, so the page edges stay crisp and the star is
    // smooth.
    P.setRenderHint(QPainter::Antialiasing);
    Shape(P, Star({11.5, 4.5}, 4.5, 1.9), QColor(255, 214, 0), QColor(196, 128, 0));
}

void DrawOpenFolder(QPainter &P) {
    P.setRenderHint(QPainter::Antialiasing);
    // Back of the folder with its tab, then the open front flap.
    Shape(P, QPolygonF({{0.5, 2.5}, {5.5, 2.5}, {7, 4}, {13.5, 4}, {13.5, 13.5}, {0.5, 13.5}}),
          QColor(224, 168, 48), kFolderLine);
    Shape(P, QPolygonF({{3.5, 7}, {15.5, 7}, {12.5, 13.5}, {0.5, 13.5}}), QColor(252, 214, 108),
          kFolderLine);
}

void DrawSave(QPainter &P) {
    const QColor dark(20, 40, 110);
    Frame(P, QRectF(1, 1, 14, 14), QColor(48, 96, 196), dark);
    // Metal shutter with its window, and the label.
    Frame(P, QRectF(4, 1, 8, 5), QColor(208, 212, 220), dark);
    // The dark slot inside the shutter.
    P.fillRect(QRectF(9, 2, 2, 3), dark);
    Frame(P, QRectF(3, 8, 10, 7), Qt::white, dark);
    P.fillRect(QRectF(5, 10, 6, 1), QColor(160, 160, 160));
    P.fillRect(QRectF(5, 12, 6, 1), QColor(160, 160, 160));
}

void DrawPlay(QPainter &P) {
    P.setRenderHint(QPainter::Antialiasing);
    Shape(P, QPolygonF({{4.5, 2.5}, {13.5, 8}, {4.5, 13.5}}), QColor(32, 176, 48),
          QColor(0, 96, 0));
}

void DrawStop(QPainter &P) {
    Frame(P, QRectF(3, 3, 10, 10), QColor(216, 32, 32), QColor(128, 0, 0));
}

void DrawCodeEditor(QPainter &P) {
    Page(P, 1, 0, 14, 16);
    // Curly brackets set pixel by pixel, mirrored about the page's middle.
    static constexpr QPoint kBrace[] = {{6, 4}, {5, 5},  {5, 6},  {5, 7}, {4, 8},
                                        {5, 9}, {5, 10}, {5, 11}, {6, 12}};
    const QColor blue(24, 64, 200);
    for (QPoint at : kBrace) {
        P.fillRect(QRect(at.x(), at.y(), 1, 1), blue);
        // Mirroring maps x to 15 - x, for example (4, 8) to (11, 8), which produces the closing
        // bracket.
        P.fillRect(QRect(15 - at.x(), at.y(), 1, 1), blue);
    }
}

// A dual-in-line chip seen from above: body Left..Right x Top..Bottom with
// Pins legs on the top and bottom edges, the notch on the left.
void Chip(QPainter &P, const QRectF &Body, int Pins, qreal Leg) {
    // Example: a 14-unit body with 4 pins gives a pitch of 3.5; each leg is 1.75 wide and starts
    // 0.875 into its slot.
    const qreal pitch = Body.width() / Pins;
    const QColor metal(200, 204, 212);
    for (int i = 0; i < Pins; ++i) {
        const qreal x = Body.left() + i * pitch + pitch / 4;
        P.fillRect(QRectF(x, Body.top() - Leg, pitch / 2, Leg), metal);
        P.fillRect(QRectF(x, Body.bottom(), pitch / 2, Leg), metal);
    }
    QLinearGradient shade(Body.topLeft(), Body.bottomLeft());
    shade.setColorAt(0, QColor(72, 72, 80));
    shade.setColorAt(1, QColor(24, 24, 28));
    P.fillRect(Body, shade);
    const qreal notch = Body.height() / 6;
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(12, 12, 14));
    // Angles are in sixteenths of a degree: starting at 90 and sweeping -180 draws the right half
    // of a disc centred on the left edge, which forms the notch.
    P.drawPie(QRectF(Body.left() - notch, Body.center().y() - notch, 2 * notch, 2 * notch), 90 * 16,
              -180 * 16);
}

void DrawApp(QPainter &P) {
    // The body spans rows 4..12, with 2-unit legs above and below it.
    Chip(P, QRectF(1, 4, 14, 8), 4, 2);
    P.fillRect(QRectF(3, 9, 2, 2), QColor(255, 196, 0)); // pin 1 mark
    P.fillRect(QRectF(7, 6, 6, 1), QColor(160, 160, 170));
    P.fillRect(QRectF(7, 8, 4, 1), QColor(160, 160, 170));
}

// File pictures of the code editor and the card explorer.

// A picture set pixel by pixel: '#' marks a pixel, anything else is empty.
void Glyph(QPainter &P, int Left, int Top, std::initializer_list<const char *> Rows,
           const QColor &Colour) {
    int y = Top;
    for (const char *row : Rows) {
        // Rows can differ in length; each row stops at its terminating NUL.
        for (int x = 0; row[x]; ++x)
            if (row[x] == '#') P.fillRect(QRect(Left + x, y, 1, 1), Colour);
        ++y;
    }
}

// A gear of Teeth teeth around Centre, with a hole in the middle.
void Gear(QPainter &P, QPointF Centre, qreal Outer, qreal Inner, int Teeth, const QColor &Fill) {
    P.setRenderHint(QPainter::Antialiasing);
    QPolygonF outline;
    const qreal step = 2 * std::numbers::pi / Teeth;
    // Each tooth adds four points, inner, outer, outer, inner, at offsets of -0.6, -0.36, 0.36 and
    // 0.6 of the tooth step around its angle.
    for (int i = 0; i < Teeth; ++i) {
        const qreal a = i * step;
        for (auto [offset, radius] : {std::pair{-0.30, Inner}, std::pair{-0.18, Outer},
                                      std::pair{0.18, Outer}, std::pair{0.30, Inner}})
            outline << Centre + QPointF(radius * std::cos(a + offset * step * 2),
                                        radius * std::sin(a + offset * step * 2));
    }
    P.setPen(QPen(Fill.darker(160), 0.8));
    P.setBrush(Fill);
    P.drawPolygon(outline);
    P.setBrush(Qt::white);
    P.drawEllipse(Centre, Inner * 0.38, Inner * 0.38);
    // Antialiasing is turned off again so that later pixel-set drawing on the same painter stays
    // crisp.
    P.setRenderHint(QPainter::Antialiasing, false);
}

void DrawFolder(QPainter &P) {
    P.setRenderHint(QPainter::Antialiasing);
    Shape(P, QPolygonF({{0.5, 2.5}, {5.5, 2.5}, {7, 4}, {15.5, 4}, {15.5, 13.5}, {0.5, 13.5}}),
          QColor(224, 168, 48), kFolderLine);
    Shape(P, QPolygonF({{0.5, 5.5}, {15.5, 5.5}, {15.5, 13.5}, {0.5, 13.5}}), QColor(244, 196, 80),
          kFolderLine);
}

void DrawUnknown(QPainter &P) {
    Page(P, 2, 0, 14, 16);
    Glyph(P, 5, 4, {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."},
          QColor(24, 64, 200));
}

void DrawHeader(QPainter &P) {
    Page(P, 2, 0, 14, 16);
    Glyph(P, 5, 6, {"...#..", "...#..", "...###", "...#.#", "#..#.#"}, QColor(128, 32, 160));
}

void DrawCSource(QPainter &P) {
    Page(P, 2, 0, 14, 16);
    Glyph(P, 5, 4, {"..####", ".##...", "##....", "##....", "##....", "##....", ".##...", "..####"},
          QColor(24, 64, 200));
}

void DrawAsmSource(QPainter &P) {
    Page(P, 2, 0, 14, 16);
    const QColor red(176, 32, 32);
    Glyph(P, 3, 6, {"#.#", "#.#", "###", "#.#", "#.#"}, red);
    Glyph(P, 7, 6, {"###", "#..", "##.", "#..", "###"}, red);
    Glyph(P, 11, 6, {"#.#", "#.#", ".#.", "#.#", "#.#"}, red);
}

void DrawListing(QPainter &P) {
    Page(P, 2, 0, 14, 16);
    const QColor line(96, 96, 120);
    int y = 4;
    // Each line is a blue dot at x 4 followed by a grey bar from x 6, one line every 2 units down
    // from y 4.
    for (int length : {6, 8, 5, 8, 7, 4}) {
        P.fillRect(QRect(4, y, 1, 1), QColor(24, 64, 200));
        P.fillRect(QRect(6, y, length - 2, 1), line);
        y += 2;
    }
}

void DrawConfig(QPainter &P) {
    Page(P, 2, 0, 14, 16);
    P.fillRect(QRect(4, 3, 5, 1), QColor(160, 160, 160));
    P.fillRect(QRect(4, 5, 4, 1), QColor(160, 160, 160));
    Gear(P, {9.5, 11}, 4.6, 3.2, 8, QColor(120, 128, 144));
}

void DrawBinary(QPainter &P) {
    Gear(P, {8, 8}, 7.6, 5.4, 10, QColor(120, 128, 144));
}

// A card body with its label and contacts; the label is left empty.
void CardBody(QPainter &P, const QColor &Body, const QColor &Edge, const QColor &Label) {
    P.fillRect(QRectF(1, 2, 14, 12), Body);
    P.setPen(QPen(Edge, 1.0));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(1.5, 2.5, 13, 11));
    P.fillRect(QRectF(3, 5, 10, 6), Label);
    // Contacts go at x 3, 5, ..., 13, six in all.
    for (int x = 3; x < 14; x += 2) // contacts along the edge
        P.fillRect(QRectF(x, 12, 1, 1), QColor(200, 204, 212));
}

void DrawMemCard(QPainter &P) {
    const QColor dark(24, 32, 56);
    CardBody(P, QColor(44, 56, 92), dark, QColor(236, 184, 48));
    P.fillRect(QRectF(4, 7, 6, 1), dark);
    P.fillRect(QRectF(4, 9, 4, 1), dark);
}

void DrawScenarioCard(QPainter &P) {
    const QColor dark(48, 20, 80);
    CardBody(P, QColor(112, 64, 168), dark, QColor(244, 236, 252));
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(30, 120, 30));
    P.drawPolygon(QPolygonF({{6, 5.5}, {11, 8}, {6, 10.5}})); // play
    // Turned off again, like Gear, so the painter stays pixel-exact afterwards.
    P.setRenderHint(QPainter::Antialiasing, false);
}

// Block pictures of the card explorer, drawn at 32 x 32.

// A memory block: a chip-like tile with contact pins along the bottom.
void Tile(QPainter &P, const QColor &Fill, Qt::PenStyle Style = Qt::SolidLine) {
    // This canvas is not scaled, so the coordinates are in pixels of the 32 x 32 pixmap.
    P.setPen(QPen(kBlockInk, 1.0, Style));
    P.setBrush(Fill);
    P.drawRoundedRect(QRectF(3.5, 2.5, 25, 23), 3, 3);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(200, 160, 40));
    // Four pins, at x 6, 12, 18 and 24.
    for (int x = 6; x <= 24; x += 6)
        P.drawRect(QRectF(x, 26, 3, 4));
}

void Triangle(QPainter &P, const QColor &Fill) {
    P.setPen(QPen(kBlockInk, 1.0));
    P.setBrush(Fill);
    P.drawPolygon(QPolygonF({{12.5, 7.5}, {22.5, 14}, {12.5, 20.5}}));
}

void Letter(QPainter &P, const QString &Text, const QColor &Colour) {
    QFont font = P.font();
    font.setPixelSize(14);
    font.setBold(true);
    P.setFont(font);
    P.setPen(Colour);
    P.drawText(QRectF(3.5, 2.5, 25, 23), Qt::AlignCenter, Text);
}

// Horizontal lines like a page of data.
void Lines(QPainter &P, const QColor &Colour) {
    P.setPen(QPen(Colour, 2.0));
    for (int y = 8; y <= 20; y += 4)
        P.drawLine(QPointF(8, y), QPointF(y == 20 ? 17 : 24, y));
}

// An index with no case leaves the pixmap transparent.
void DrawBlock(QPainter &P, int Index) {
    switch (Index) {
    case biBootable:
        Tile(P, QColor(120, 200, 120));
        Triangle(P, QColor(30, 120, 30));
        break;
    case biBlank: Tile(P, QColor(245, 245, 245), Qt::DashLine); break;
    case biScenario:
        Tile(P, QColor(190, 160, 230));
        Letter(P, QStringLiteral("S"), QColor(70, 30, 120));
        break;
    case biOther:
        Tile(P, QColor(200, 200, 200));
        Letter(P, QStringLiteral("?"), kBlockInk);
        break;
    case biCFFA1:
        Tile(P, QColor(250, 200, 120));
        Lines(P, QColor(140, 80, 10));
        break;
    case biProgram:
        Tile(P, QColor(140, 180, 240));
        Triangle(P, QColor(30, 60, 150));
        break;
    default: break;
    }
}

using TDraw = void (*)(QPainter &);

template <class TCanvas> void Paint(TCanvas &Canvas, TDraw Draw, int Size) {
    // A new QPixmap or QImage holds undefined pixels, so it is cleared before drawing.
    Canvas.fill(Qt::transparent);
    QPainter painter(&Canvas);
    // Example: Size 48 scales by 3, so grid unit (1, 1) lands on pixel (3, 3).
    painter.scale(qreal(Size) / kGrid, qreal(Size) / kGrid);
    Draw(painter);
}

QPixmap Render(TDraw Draw, int Size) {
    QPixmap pixmap(Size, Size);
    Paint(pixmap, Draw, Size);
    return pixmap;
}

// The machine (nullptr) is the program's icon.
constexpr TDraw kFileImages[FileImageCount] = {
    DrawFolder,  DrawUnknown, DrawHeader, DrawCSource, DrawAsmSource, DrawOpenFolder,
    DrawListing, DrawConfig,  DrawBinary, DrawMemCard, nullptr,       DrawScenarioCard};

// Both sizes are drawn natively rather than one being scaled from the other.
QIcon MakeIcon(TDraw Draw) {
    QIcon icon;
    icon.addPixmap(Render(Draw, 16));
    icon.addPixmap(Render(Draw, 32));
    return icon;
}

} // namespace

QIcon ToolIcon(int Index) {
    static constexpr TDraw kImages[ToolImageCount] = {DrawNew,  DrawOpenFolder, DrawSave,
                                                      DrawPlay, DrawStop,       DrawCodeEditor};
    // An index out of range gives a null icon.
    if (Index < 0 || Index >= ToolImageCount) return {};
    return MakeIcon(kImages[Index]);
}

QIcon AppIcon() {
    return MakeIcon(DrawApp);
}

QPixmap AboutPicture(const QSize &Size) {
    // Drawn on a 208 x 176 canvas and scaled to Size.
    QPixmap pixmap(Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The x and y scales differ when Size does not have the 208:176 proportion, which stretches
    // the picture.
    p.scale(Size.width() / 208.0, Size.height() / 176.0);

    QLinearGradient sky(0, 0, 0, 176);
    sky.setColorAt(0, QColor(24, 48, 104));
    sky.setColorAt(1, QColor(8, 120, 128));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, 208, 176), 12, 12);

    // Key ring and its link to the chip's corner.
    const QColor gold(236, 184, 48);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(gold, 5));
    p.drawEllipse(QPointF(40, 34), 20, 20);
    p.setPen(QPen(gold.darker(120), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(54, 48), QPointF(62, 62));
    p.drawEllipse(QPointF(66, 68), 5, 5);

    const QRectF body(40, 74, 144, 64);
    // A large chip with 20 legs along each long edge.
    Chip(p, body, 20, 10);

    QFont big(QStringLiteral("Sans Serif"));
    big.setBold(true);
    big.setPixelSize(30);
    p.setFont(big);
    p.setPen(QColor(236, 236, 240));
    // The first text fills the body minus its bottom 18 units; the second goes in a band lower
    // down, so the two do not overlap.
    p.drawText(body.adjusted(0, 0, 0, -18), Qt::AlignCenter, QStringLiteral("6502"));
    QFont small(QStringLiteral("Sans Serif"));
    small.setPixelSize(11);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(small);
    p.setPen(gold);
    p.drawText(body.adjusted(0, 38, 0, -4), Qt::AlignCenter, QStringLiteral("TRINKET"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 208));
    p.drawEllipse(QPointF(body.left() + 14, body.bottom() - 12), 4, 4); // pin 1 mark
    return pixmap;
}

QPixmap FileImage(int Index) {
    if (Index < 0 || Index >= FileImageCount) return {};
    // The machine has a null entry in kFileImages, so it takes the 16 px pixmap from the program
    // icon instead.
    if (Index == fiMachine) return AppIcon().pixmap(QSize(16, 16));
    return Render(kFileImages[Index], 16);
}

QIcon FileIcon(int Index) {
    if (Index < 0 || Index >= FileImageCount) return {};
    if (Index == fiMachine) return AppIcon();
    return MakeIcon(kFileImages[Index]);
}

QPixmap BlockImage(int Index) {
    if (Index < 0 || Index >= BlockImageCount) return {};
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawBlock(painter, Index);
    return pixmap;
}

QIcon BlockIcon(int Index) {
    const QPixmap pixmap = BlockImage(Index);
    // A null pixmap from an out-of-range index becomes a null icon.
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QImage DesktopPicture(TDesktopPicture Picture, int Size) {
    static constexpr TDraw kPictures[] = {DrawApp, DrawMemCard, DrawScenarioCard, DrawSave};
    // kPictures is indexed by the enum value, so its order must follow TDesktopPicture from
    // dpProgram to dpSaveState.
    if (Picture < dpProgram || Picture > dpSaveState || Size <= 0) return {};
    // The result is a QImage, which the build tool saves straight to a PNG file.
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    Paint(image, kPictures[Picture], Size);
    return image;
}
