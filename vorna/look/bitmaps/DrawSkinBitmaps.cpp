// Draws the two skin bitmaps of the program's windows at build time:
//   draw-skin-bitmaps OUTPUT_FOLDER
// writes caption.png (640 by 48) and border.png (70 by 10) in the blues of the skin colour.
// What each region holds is what the frame reads (platform/skin/SkinGeometry.h).

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// The skin colour and the blues drawn from it.
const QColor kSkin(123, 189, 214);
const QColor kDeep(24, 78, 122);
const QColor kDark(40, 108, 156);
const QColor kLight(186, 224, 238);
const QColor kFiller(255, 0, 255);

constexpr int kCaptionHeight = 24; // half the strip: the active look above, the inactive one below
constexpr int kGlyphWidth = 19;
constexpr int kGlyphHeight = 20;
constexpr int kGlyphsLeft = 240;
constexpr int kSecondCaptionLeft = 400;

void drawCaptionBackground(QPainter &p, int left, int width, bool active)
{
    const int top = active ? 0 : kCaptionHeight;
    QLinearGradient gradient(0, top, 0, top + kCaptionHeight);
    if (active) {
        gradient.setColorAt(0.0, kSkin.lighter(105));
        gradient.setColorAt(0.45, kDark);
        gradient.setColorAt(1.0, kDeep);
    } else {
        gradient.setColorAt(0.0, kLight);
        gradient.setColorAt(1.0, kSkin);
    }
    p.fillRect(QRect(left, top, width, kCaptionHeight), gradient);
    p.setPen(active ? kLight : QColor(235, 246, 250));
    p.drawLine(left, top, left + width - 1, top);
}

// The program's emblem: a downward arrow into a tray.
void drawEmblem(QPainter &p, QPoint origin, bool active)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(origin);
    p.setPen(QPen(active ? kDeep : kDark, 1));
    p.setBrush(active ? kLight : Qt::white);
    p.drawEllipse(QRectF(0.5, 0.5, 17, 17));
    QPainterPath arrow;
    arrow.moveTo(7, 3.5);
    arrow.lineTo(11, 3.5);
    arrow.lineTo(11, 8.5);
    arrow.lineTo(14, 8.5);
    arrow.lineTo(9, 13.5);
    arrow.lineTo(4, 8.5);
    arrow.lineTo(7, 8.5);
    arrow.closeSubpath();
    p.setBrush(active ? kDark : kSkin);
    p.drawPath(arrow);
    p.restore();
}

void drawCaptionImage(QPainter &p, int left, bool withName)
{
    for (bool active : { true, false }) {
        drawCaptionBackground(p, left, kGlyphsLeft, active);
        if (!withName)
            continue;
        const int top = active ? 0 : kCaptionHeight;
        drawEmblem(p, QPoint(left + 4, top + 3), active);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        p.setFont(font);
        const QRect name(left + 25, top, 64, kCaptionHeight);
        p.setPen(active ? kDeep : Qt::white);
        p.drawText(name.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("VORNA"));
        p.setPen(active ? Qt::white : kDark);
        p.drawText(name, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("VORNA"));
    }
}

enum Glyph { Close, Restore, Maximize, Minimize };

void drawGlyph(QPainter &p, Glyph glyph, bool pressed)
{
    const QRectF cell(
        kGlyphsLeft + glyph * kGlyphWidth, pressed ? kGlyphHeight : 0, kGlyphWidth, kGlyphHeight);
    p.save();
    // The face's edge is drawn without smoothing: a pixel blended with the filler would
    // keep part of its magenta where the frame makes the filler transparent.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF face = cell.adjusted(1, 1, -2, -2);
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, pressed ? kDeep : kSkin);
    gradient.setColorAt(1, pressed ? kDark : kDark);
    p.setPen(QPen(pressed ? kDeep : kLight, 1));
    p.setBrush(gradient);
    p.drawRoundedRect(face, 3, 3);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    const int x = int(cell.left());
    const int y = int(cell.top());
    switch (glyph) {
    case Close:
        p.setRenderHint(QPainter::Antialiasing);
        p.drawLine(QPointF(x + 6, y + 6), QPointF(x + 13, y + 13));
        p.drawLine(QPointF(x + 13, y + 6), QPointF(x + 6, y + 13));
        break;
    case Restore:
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(x + 8, y + 5, 6, 5);
        p.drawLine(x + 8, y + 6, x + 14, y + 6);
        p.fillRect(x + 5, y + 8, 7, 6, pressed ? kDeep : kDark);
        p.drawRect(x + 5, y + 8, 6, 5);
        p.drawLine(x + 5, y + 9, x + 11, y + 9);
        break;
    case Maximize:
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(x + 5, y + 5, 9, 9);
        p.drawLine(x + 5, y + 6, x + 14, y + 6);
        break;
    case Minimize:
        p.fillRect(x + 5, y + 12, 9, 2, Qt::white);
        break;
    }
    p.restore();
}

// The legend on the filler names the numbers the frame is given.
void drawLegend(QPainter &p)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(8);
    p.setFont(font);
    p.setPen(Qt::black);
    const int left = kGlyphsLeft + 4 * kGlyphWidth + 4;
    p.drawText(QPoint(left, 10), QStringLiteral("button 19x20"));
    p.drawText(QPoint(left, 21), QStringLiteral("0-90"));
    p.drawText(QPoint(left, 32), QStringLiteral("140-240"));
    p.drawText(QPoint(left, 43), QStringLiteral("400"));
}

QImage drawCaptionStrip()
{
    QImage image(640, 2 * kCaptionHeight, QImage::Format_RGB32);
    image.fill(kFiller);
    QPainter p(&image);
    drawCaptionImage(p, 0, true);
    drawCaptionImage(p, kSecondCaptionLeft, false);
    for (int glyph = Close; glyph <= Minimize; ++glyph) {
        drawGlyph(p, Glyph(glyph), false);
        drawGlyph(p, Glyph(glyph), true);
    }
    drawLegend(p);
    return image;
}

// One look of the border: five lines from the outside in, as tiles of corners, edges.
void drawBorderLook(QImage &image, int left, const QColor (&lines)[5])
{
    constexpr int t = 5;
    // Corners: a small square framed with the five lines on every side.
    for (int y = 0; y < 2 * t; ++y) {
        for (int x = 0; x < 2 * t; ++x) {
            const int depth = qMin(qMin(x, 2 * t - 1 - x), qMin(y, 2 * t - 1 - y));
            image.setPixelColor(left + x, y, lines[qMin(depth, t - 1)]);
        }
    }
    // Horizontal piece: the top edge above, the bottom edge below.
    for (int y = 0; y < 2 * t; ++y) {
        const int depth = y < t ? y : 2 * t - 1 - y;
        for (int x = 2 * t; x < 6 * t; ++x)
            image.setPixelColor(left + x, y, lines[depth]);
    }
    // Vertical piece: the left edge.
    for (int y = 0; y < 2 * t; ++y) {
        for (int x = 0; x < t; ++x)
            image.setPixelColor(left + 6 * t + x, y, lines[x]);
    }
}

QImage drawBorderStrip()
{
    QImage image(70, 10, QImage::Format_RGB32);
    const QColor active[5] = { kDeep, kLight, kSkin, kDark, kDeep };
    const QColor inactive[5] = { kDark, QColor(235, 246, 250), kLight, kSkin, kDark };
    drawBorderLook(image, 0, active);
    drawBorderLook(image, 35, inactive);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-skin-bitmaps OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    if (!drawCaptionStrip().save(out.filePath(QStringLiteral("caption.png"))))
        return 1;
    if (!drawBorderStrip().save(out.filePath(QStringLiteral("border.png"))))
        return 1;
    return 0;
}
