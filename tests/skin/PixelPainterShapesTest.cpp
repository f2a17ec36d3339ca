#include "SkinTestSupport.h"
#include "platform/PixelPainter.h"

#include <gtest/gtest.h>

using namespace skintest;
using brevolin::ui::PixelPainter;

namespace {

QImage paintEllipse(int w, int h, int x1, int y1, int x2, int y2) {
    QImage image = filled(w, h, kRed);
    PixelPainter canvas(image);
    canvas.setPenColor(kBlack);
    canvas.setBrushColor(kWhite);
    canvas.ellipse(x1, y1, x2, y2);
    return image;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box paintedBox(const QImage &image) {
    Box b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != kRed) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Every painted pixel with a 4-neighbour outside the shape is outline and
// every other painted pixel is inside: the outline encloses the brush.
void expectOutlineEnclosesInside(const QImage &image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = at(image, x, y);
            if (p == kRed)
                continue;
            bool edge = false;
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const int nx = x + dx, ny = y + dy;
                edge |= nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height() ||
                        at(image, nx, ny) == kRed;
            }
            ASSERT_EQ(p, edge ? kBlack : kWhite) << "at " << x << "," << y;
        }
}

} // namespace

TEST(PixelPainterEllipse, SmallEllipseShape) {
    // An 8 x 6 ellipse at (1, 1): flat sides two pixels long, corners cut.
    const QImage image = paintEllipse(10, 8, 1, 1, 9, 7);
    EXPECT_EQ(picture(image, kBlack, kWhite).toStdString(), "          \n"
                                                            "   ####   \n"
                                                            "  #....#  \n"
                                                            " #......# \n"
                                                            " #......# \n"
                                                            "  #....#  \n"
                                                            "   ####   \n"
                                                            "          \n");
}

class EllipseSizes : public ::testing::TestWithParam<std::pair<int, int>> {};

// The ellipse fills exactly its pixel area, is symmetric both ways and keeps
// its outline closed around the brush.
TEST_P(EllipseSizes, InscribedSymmetricAndClosed) {
    const auto [w, h] = GetParam();
    const QImage image = paintEllipse(w + 6, h + 6, 3, 3, 3 + w, 3 + h);
    const Box b = paintedBox(image);
    EXPECT_EQ(b.left, 3);
    EXPECT_EQ(b.top, 3);
    EXPECT_EQ(b.right, 3 + w - 1);
    EXPECT_EQ(b.bottom, 3 + h - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(at(image, x, y), at(image, 2 * 3 + w - 1 - x, y)) << x << "," << y;
            ASSERT_EQ(at(image, x, y), at(image, x, 2 * 3 + h - 1 - y)) << x << "," << y;
        }
    expectOutlineEnclosesInside(image);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EllipseSizes,
                         ::testing::Values(std::pair{1, 1}, std::pair{2, 2}, std::pair{5, 3},
                                           std::pair{42, 42}, std::pair{38, 38}, std::pair{101, 17},
                                           std::pair{16, 90}));

TEST(PixelPainterEllipse, CircleFollowsTheRadius) {
    // A 42-pixel circle: a pixel is painted exactly when its centre lies
    // within radius 21 of the circle's centre.
    const QImage image = paintEllipse(42, 42, 0, 0, 42, 42);
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 42; ++x) {
            const double dx = x + 0.5 - 21, dy = y + 0.5 - 21;
            ASSERT_EQ(at(image, x, y) != kRed, dx * dx + dy * dy <= 21.0 * 21.0) << x << "," << y;
        }
}

TEST(PixelPainterEllipse, ClippedPartGetsNoOutlineAlongTheCut) {
    // Only the upper half of the circle lies in the image; its last row is
    // inside the circle, so only its two ends are outline.
    const QImage image = paintEllipse(42, 21, 0, 0, 42, 42);
    EXPECT_EQ(at(image, 0, 20), kBlack);
    EXPECT_EQ(at(image, 41, 20), kBlack);
    for (int x = 1; x < 41; ++x)
        EXPECT_EQ(at(image, x, 20), kWhite) << x;
}

TEST(PixelPainterEllipse, EmptyAndReversedAreasPaintNothing) {
    for (auto [x1, y1, x2, y2] : {std::tuple{4, 4, 4, 9}, std::tuple{4, 4, 9, 4},
                                  std::tuple{9, 9, 4, 4}, std::tuple{-30, -30, -10, -10}}) {
        const QImage image = paintEllipse(12, 12, x1, y1, x2, y2);
        EXPECT_EQ(paintedBox(image).right, -1) << x1 << "," << y1 << "," << x2 << "," << y2;
    }
}

TEST(PixelPainterRoundRect, SquareCornersAreThePlainRectangle) {
    QImage round = filled(20, 14, kRed), plain = filled(20, 14, kRed);
    PixelPainter a(round), b(plain);
    for (PixelPainter *c : {&a, &b}) {
        c->setPenColor(kBlack);
        c->setBrushColor(kWhite);
    }
    a.roundRect(2, 3, 17, 12, 0, 0);
    b.rectangle(2, 3, 17, 12);
    EXPECT_EQ(round, plain);
}

TEST(PixelPainterRoundRect, CornersAreQuarterEllipses) {
    // Corners 8 wide and 6 high: each corner of the round rectangle is the
    // matching corner of an 8 x 6 ellipse, and the edges between are straight.
    QImage image = filled(30, 20, kRed);
    PixelPainter canvas(image);
    canvas.setPenColor(kBlack);
    canvas.setBrushColor(kWhite);
    canvas.roundRect(0, 0, 30, 20, 8, 6);
    const QImage ellipse = paintEllipse(8, 6, 0, 0, 8, 6);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Outline pixels differ only where the straight edge continues.
            const bool ellipseIn = at(ellipse, x, y) != kRed;
            EXPECT_EQ(at(image, x, y) != kRed, ellipseIn) << x << "," << y;
            EXPECT_EQ(at(image, 29 - x, y) != kRed, ellipseIn) << x << "," << y;
            EXPECT_EQ(at(image, x, 19 - y) != kRed, ellipseIn) << x << "," << y;
            EXPECT_EQ(at(image, 29 - x, 19 - y) != kRed, ellipseIn) << x << "," << y;
        }
    for (int x = 4; x < 26; ++x) {
        EXPECT_EQ(at(image, x, 0), kBlack);
        EXPECT_EQ(at(image, x, 19), kBlack);
        EXPECT_EQ(at(image, x, 10), kWhite);
    }
    expectOutlineEnclosesInside(image);
}
