// The bar of a file fetched in pieces, drawn into an image and read back column by column:
// each piece filled from its own start as far as it is done, whatever the others did.
#include "PieceBar.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 402; // 400 columns inside the frame
constexpr int kHeight = 16;

QPalette plainPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::blue);
    palette.setColor(QPalette::Mid, Qt::gray);
    palette.setColor(QPalette::Dark, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    return palette;
}

// Whether the column that stands for byte offset is filled, read off the bar's lower
// edge, below the text.
bool filledAt(const QImage &image, qint64 offset, qint64 size)
{
    const int x = 1 + int(offset * 400 / size);
    return image.pixelColor(x, kHeight - 3) == QColor(Qt::blue);
}

QImage draw(qint64 size, const QList<PieceSpan> &pieces)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    drawPieceBar(painter, image.rect(), plainPalette(), size, pieces, QString());
    return image;
}

} // namespace

TEST(PieceBar, EachPieceIsFilledFromItsOwnStartAsFarAsItIsDone)
{
    struct Case {
        const char *what;
        qint64 size;
        QList<PieceSpan> pieces;
        QList<std::pair<qint64, bool>> probes; // offset, filled
    };
    const QList<Case> cases {
        { "one piece half done", 1000, { { 0, 1000, 500 } },
            { { 100, true }, { 480, true }, { 520, false } } },
        { "the second piece done, the first a quarter", 1000, { { 0, 500, 125 }, { 500, 1000, 500 } },
            { { 50, true }, { 150, false }, { 400, false }, { 520, true }, { 990, true } } },
        { "a piece cut off the largest comes last in the list", 1000,
            { { 0, 250, 250 }, { 500, 750, 0 }, { 250, 500, 100 }, { 750, 1000, 250 } },
            { { 200, true }, { 300, true }, { 400, false }, { 600, false }, { 800, true } } },
        { "done beyond a piece's end fills no more than the piece", 1000,
            { { 0, 500, 900 }, { 500, 1000, 0 } }, { { 400, true }, { 600, false } } },
        { "nothing done", 1 << 30, { { 0, 1 << 29, 0 }, { 1 << 29, 1 << 30, 0 } },
            { { 0, false }, { 900, false } } },
    };
    for (const Case &c : cases) {
        const QImage image = draw(c.size, c.pieces);
        for (const auto &[offset, filled] : c.probes)
            EXPECT_EQ(filledAt(image, offset, c.size), filled) << c.what << ", at byte " << offset;
    }
}

TEST(PieceBar, AnUnknownSizeDrawsAnEmptyBarInsideItsRectangle)
{
    const QImage image = draw(0, { { 0, 0, 0 } });
    EXPECT_EQ(image.pixelColor(200, kHeight / 2), QColor(Qt::white));
    EXPECT_FALSE(filledAt(image, 0, 1));
}
