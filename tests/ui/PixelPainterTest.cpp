// The canvas conventions every painter relies on.
#include "UiTestSupport.h"

#include "platform/PixelPainter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace brevolin::ui {
namespace {

using test::countPixels;

// Opaque ARGB values; pixel() on a Format_RGB32 image reports alpha as 0xFF, so exact comparisons
// against these constants match.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;

// Every pixel starts black, so any pixel of another color was put there by the painter under test.
QImage blackImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kBlack);
    return image;
}

// Gathers the (x, y) of each pixel that exactly matches color; the set gives the count() lookups
// used by the gap check below.
std::set<std::pair<int, int>> paintedPixels(const QImage &image, QRgb color) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color)
                out.insert({x, y});
    return out;
}

// --- PixelPainter ---------------------------------------------------------------

struct LineCase {
    const char *name;
    int x0, y0, x1, y1;
    // With the end pixel left out, this equals the larger of |x1-x0| and |y1-y0|; for "steep",
    // (10,30) to (11,10) gives max(1, 20) = 20.
    int expectedPixels;
};

class PixelPainterLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PixelPainterLine, PaintsStartPixelNotEndPixel) {
    const LineCase &c = GetParam();
    QImage image = blackImage(40, 40);
    PixelPainter canvas(image);
    canvas.setPenColor(kRed);
    canvas.moveTo(c.x0, c.y0);
    canvas.lineTo(c.x1, c.y1);
    const auto pixels = paintedPixels(image, kRed);
    EXPECT_EQ(int(pixels.size()), c.expectedPixels);
    // A zero-length line paints nothing, so the start pixel is only required when some pixels are
    // expected.
    if (c.expectedPixels > 0) {
        EXPECT_TRUE(pixels.count({c.x0, c.y0}));
    }
    // This also holds for "zero length", where start and end are the same pixel.
    EXPECT_FALSE(pixels.count({c.x1, c.y1}));
    // The pen rests on the target, so a following lineTo would start from (x1, y1).
    EXPECT_EQ(canvas.penX(), c.x1);
    EXPECT_EQ(canvas.penY(), c.y1);
    // Every painted pixel touches the next one: the line has no gaps.
    for (const auto &[x, y] : pixels) {
        // The start pixel is skipped so that a line of one pixel, which has no neighbour, would
        // not fail.
        if (x == c.x0 && y == c.y0)
            continue;
        bool hasNeighbour = false;
        // Scans the eight surrounding pixels; the centre is excluded by the (dx || dy) test.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((dx || dy) && pixels.count({x + dx, y + dy}))
                    hasNeighbour = true;
        EXPECT_TRUE(hasNeighbour) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PixelPainterLine,
    ::testing::Values(LineCase{"right", 5, 5, 15, 5, 10}, LineCase{"left", 15, 5, 5, 5, 10},
                      LineCase{"down", 3, 2, 3, 30, 28}, LineCase{"up", 3, 30, 3, 2, 28},
                      LineCase{"diagonal", 0, 0, 10, 10, 10}, LineCase{"steep", 10, 30, 11, 10, 20},
                      LineCase{"shallow", 2, 9, 30, 3, 28}, LineCase{"zero length", 7, 7, 7, 7, 0}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so "zero length" becomes
        // "zero_length".
        std::string n = info.param.name;
        for (char &ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(PixelPainter, LineToAFarPointPaintsOnlyTheVisiblePartAndReturnsAtOnce) {
    QImage image = blackImage(20, 20);
    PixelPainter canvas(image);
    canvas.setPenColor(kRed);
    canvas.moveTo(5, 10);
    // At this slope x reaches 6 only after about a billion rows, so every visible pixel lies in
    // column 5.
    canvas.lineTo(6, 2'000'000'000); // one column over, far below
    const auto pixels = paintedPixels(image, kRed);
    // Column 5 from row 10 down to the image's bottom edge.
    EXPECT_EQ(int(pixels.size()), 10);
    EXPECT_TRUE(pixels.count({5, 10}));
    EXPECT_TRUE(pixels.count({5, 19}));
}

TEST(PixelPainter, RectanglesCoverX1ToX2MinusOne) {
    QImage image = blackImage(12, 12);
    PixelPainter canvas(image);
    canvas.setPenColor(kRed);
    canvas.setBrushColor(kGreen);
    canvas.rectangle(2, 3, 7, 9); // 5 x 6
    // The outline spans x 2..6 and y 3..8: top and bottom rows of 5 each, plus 4 side pixels per
    // side between the corners, giving 18.
    EXPECT_EQ(countPixels(image, kRed), 2 * 5 + 2 * 4);
    // The inside is x 3..5 by y 4..7, so 3 by 4.
    EXPECT_EQ(countPixels(image, kGreen), 3 * 4);
    // (6, 8) is the last covered pixel, at x2-1 and y2-1; the next column and the next row stay
    // black.
    EXPECT_EQ(image.pixel(6, 8), kRed);
    EXPECT_EQ(image.pixel(7, 8), kBlack);
    EXPECT_EQ(image.pixel(6, 9), kBlack);

    image.fill(kBlack);
    canvas.drawFrame(0, 0, 12, 12); // outline in the brush color
    // A one-pixel border of a 12 by 12 area: 4 * 12 - 4 corners counted twice = 44.
    EXPECT_EQ(countPixels(image, kGreen), 44);
    EXPECT_EQ(image.pixel(11, 11), kGreen);
    EXPECT_EQ(image.pixel(1, 1), kBlack);

    image.fill(kBlack);
    canvas.fillRect(-5, -5, 3, 100); // clipped
    // The brush is still green; x -5..2 and y -5..99 clip to columns 0..2 over all 12 rows, giving
    // 36.
    EXPECT_EQ(countPixels(image, kGreen), 3 * 12);
}

TEST(PixelPainter, PixelsOutsideTheImageAreIgnored) {
    QImage image = blackImage(4, 4);
    PixelPainter canvas(image);
    canvas.setPixel(-1, 0, kRed);
    canvas.setPixel(4, 0, kRed);
    canvas.setPixel(0, 4, kRed);
    canvas.setPixel(3, 3, kRed);
    // Of the four writes only (3, 3) lies inside the 4 by 4 image.
    EXPECT_EQ(countPixels(image, kRed), 1);
    EXPECT_EQ(canvas.pixel(3, 3), kRed);
    // Reading outside the image gives 0 rather than a pixel value.
    EXPECT_EQ(canvas.pixel(9, 9), 0u);
}

TEST(PixelPainter, OpaqueTextFillsItsCellsWithTheBrushColor) {
    QImage image = blackImage(120, 40);
    PixelPainter canvas(image);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    canvas.setFont(font);
    canvas.setFontColor(kRed);
    canvas.setBrushColor(kGreen);
    canvas.drawText(5, 5, QStringLiteral("Text"));
    EXPECT_GT(countPixels(image, kGreen), 0);
    // The opaque cell starts at the reference point (5, 5), so nothing left of column 5 or above
    // row 5 is filled.
    EXPECT_EQ(image.pixel(0, 0), kBlack); // left of and above the reference point
    EXPECT_EQ(image.pixel(4, 20), kBlack);
    // With transparent text the brush color is not painted behind the glyphs, so no green appears.
    canvas.setTransparentText(true);
    image.fill(kBlack);
    canvas.drawText(5, 5, QStringLiteral("Text"));
    EXPECT_EQ(countPixels(image, kGreen), 0);
}

} // namespace
} // namespace brevolin::ui
