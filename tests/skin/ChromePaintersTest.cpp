/*
 * Tests the pixel painters of the window chrome: the key block above the title bar, the rounded
 * title and status bars, the side borders, the rounded about-box frame, and the tab faces with
 * their letters. Each canvas starts filled with red, so pixels a painter leaves alone stay red and
 * anything painted outside its area is visible. Corners are checked against a circle test on pixel
 * centres, the outline by a flood fill, and letters by counting and locating dark pixels.
 */
#include "skin/ChromePainters.h"
#include "SkinTestSupport.h"
#include "platform/PixelPainter.h"
#include "skin/RoundedPanel.h"

#include <QFont>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>

using namespace skintest;
using namespace brevolin::ui;

namespace {

constexpr QRgb kKey = kKeyColor;
constexpr QRgb kBlue = kSkyBlue;

// A 789x21 bar painted with radius 21, the height argument.
QImage titleBar() {
    QImage image = filled(789, 21, kRed);
    PixelPainter canvas(image);
    roundTitleBar(canvas, 21, 789, kBlue, kKey);
    return image;
}

// A 788x19 bar painted with radius 19.
QImage statusBar() {
    QImage image = filled(788, 19, kRed);
    PixelPainter canvas(image);
    roundStatusBar(canvas, 19, 788, kBlue, kKey);
    return image;
}

// Pixel centre outside the circle of radius r around (cx, cy), in pixels.
bool outsideCircle(int x, int y, double cx, double cy, double r) {
    // Measures from the pixel's centre. The strict comparison counts a centre exactly on the
    // circle as inside: for (0, 0) around (21, 21), 20.5² + 20.5² = 840.5 > 441, so it is outside
    // and must stay key.
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    return dx * dx + dy * dy > r * r;
}

} // namespace

// The block covers 789 columns and 33 rows; everything to its right or below keeps the red ground.
TEST(CleanAboveTitleBar, KeyBlockOfTitleBarWidth) {
    QImage image = filled(800, 40, kRed);
    PixelPainter canvas(image);
    cleanAboveTitleBar(canvas, 33, 789, kKey);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ(at(image, x, y), x < 789 && y < 33 ? kKey : kRed) << x << "," << y;
}

TEST(RoundTitleBar, CornersEdgesAndNoBottomLine) {
    const QImage bar = titleBar();
    // Outside the quarter circles of radius 21 the bar stays key color.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            // The right corner is checked through the mirrored column 788 - x against the same
            // left-corner circle.
            ASSERT_EQ(at(bar, x, y) == kKey, outsideCircle(x, y, 21, 21, 21)) << x << "," << y;
            ASSERT_EQ(at(bar, 788 - x, y) == kKey, outsideCircle(x, y, 21, 21, 21))
                << x << "," << y;
        }
    // The top edge is black from curve to curve, the bottom row has no line.
    for (int x = 21; x <= 767; ++x)
        ASSERT_EQ(at(bar, x, 0), kBlack) << x;
    // Only the two ends of the bottom row are black, where the sides meet it; columns 1 to 787 of
    // that row are fill.
    EXPECT_EQ(at(bar, 0, 20), kBlack);
    EXPECT_EQ(at(bar, 788, 20), kBlack);
    for (int x = 1; x <= 787; ++x)
        ASSERT_EQ(at(bar, x, 20), kBlue) << x;
    EXPECT_EQ(at(bar, 400, 10), kBlue);
    // Just inside each curve at row 1 the bar is already fill.
    EXPECT_EQ(at(bar, 20, 1), kBlue);
    EXPECT_EQ(at(bar, 768, 1), kBlue);
    // Only key, black and sky blue, mirrored about the middle column.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 789; ++x) {
            const QRgb p = at(bar, x, y);
            ASSERT_TRUE(p == kKey || p == kBlack || p == kBlue) << x << "," << y;
            ASSERT_EQ(p, at(bar, 788 - x, y)) << x << "," << y;
        }
}

TEST(RoundTitleBar, OutlineRunsWithoutGaps) {
    // Walking from the left end along the outline reaches the right end: the
    // curved corners and the top edge form one 8-connected line.
    const QImage bar = titleBar();
    // A one-bit image marks visited pixels, and the vector works as a depth-first stack over
    // 8-neighbours that are black.
    QImage seen(bar.size(), QImage::Format_Mono);
    seen.fill(0);
    std::vector<QPoint> todo{{0, 20}};
    seen.setPixel(0, 20, 1);
    bool reached = false;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        // The walk starts at the left end of the bottom row, and reaching the right end (788, 20)
        // proves the line is unbroken.
        reached |= p == QPoint(788, 20);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint n = p + QPoint(dx, dy);
                if (bar.rect().contains(n) && !seen.pixelIndex(n) &&
                    at(bar, n.x(), n.y()) == kBlack) {
                    seen.setPixel(n, 1);
                    todo.push_back(n);
                }
            }
    }
    EXPECT_TRUE(reached);
}

TEST(RoundStatusBar, MirrorsTheTitleBar) {
    const QImage bar = statusBar();
    // Flipped top to bottom: the corner circles sit on row 0, the black line runs along the bottom
    // row 18 from 19 to 768, and only the ends of the top row are black.
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x) {
            // Lower corners: circles of radius 19 centred on row 0.
            ASSERT_EQ(at(bar, x, y) == kKey, outsideCircle(x, y, 19, 0, 19)) << x << "," << y;
            ASSERT_EQ(at(bar, 787 - x, y) == kKey, outsideCircle(x, y, 19, 0, 19)) << x << "," << y;
        }
    for (int x = 19; x <= 768; ++x)
        ASSERT_EQ(at(bar, x, 18), kBlack) << x;
    EXPECT_EQ(at(bar, 0, 0), kBlack);
    EXPECT_EQ(at(bar, 787, 0), kBlack);
    for (int x = 1; x <= 786; ++x)
        ASSERT_EQ(at(bar, x, 0), kBlue) << x;
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 788; ++x) {
            const QRgb p = at(bar, x, y);
            ASSERT_TRUE(p == kKey || p == kBlack || p == kBlue) << x << "," << y;
            ASSERT_EQ(p, at(bar, 787 - x, y)) << x << "," << y;
        }
}

// Each case paints a one-pixel-wide column for a window 596 rows tall. In both cases the black run
// starts two rows above top and ends at 597 - cut, for example 53 and 18 giving 51 to 579.
struct BorderCase {
    const char *name;
    int imageHeight, top, cut, firstBlack, lastBlack;
};

class DrawBorders : public ::testing::TestWithParam<BorderCase> {};

TEST_P(DrawBorders, BlackRunBetweenSeeThroughEnds) {
    const BorderCase c = GetParam();
    // The image is taller than 596 so the rows past the window show the painter stays inside it.
    QImage image = filled(1, c.imageHeight, kRed);
    PixelPainter canvas(image);
    drawBorders(canvas, c.top, c.cut, 596, kKey);
    for (int y = 0; y < c.imageHeight; ++y) {
        const QRgb expected = y >= 596                                ? kRed
                              : y >= c.firstBlack && y <= c.lastBlack ? kBlack
                                                                      : kKey;
        ASSERT_EQ(at(image, 0, y), expected) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, DrawBorders,
                         ::testing::Values(BorderCase{"left", 600, 53, 18, 51, 579},
                                           BorderCase{"right", 608, 48, 19, 46, 578}),
                         [](const auto &info) { return std::string(info.param.name); });

// Radius 43 with the frame starting at row 33; the black bounds end at column 384 and row 527,
// leaving column 385 and row 528 key.
TEST(DrawRoundedBorder, AboutBoxFrame) {
    QImage image = filled(386, 529, kRed);
    drawRoundedPanel(image, 43, 33, kBlue, kKey);
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = 0; y < 529; ++y)
        for (int x = 0; x < 386; ++x) {
            const QRgb p = at(image, x, y);
            ASSERT_TRUE(p == kKey || p == kBlack || p == kBlue) << x << "," << y;
            if (y < 33 || x == 385 || y == 528) {
                ASSERT_EQ(p, kKey) << x << "," << y;
            }
            if (p == kBlack) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 384);
    EXPECT_EQ(top, 33);
    EXPECT_EQ(bottom, 527);
    // Straight edges between the corners, filled inside, cut corners.
    EXPECT_EQ(at(image, 192, 33), kBlack);
    EXPECT_EQ(at(image, 192, 527), kBlack);
    EXPECT_EQ(at(image, 0, 280), kBlack);
    EXPECT_EQ(at(image, 384, 280), kBlack);
    EXPECT_EQ(at(image, 192, 280), kBlue);
    // The outermost corner points stay key because the corners are cut.
    for (auto [x, y] :
         {std::pair{0, 33}, std::pair{384, 33}, std::pair{0, 527}, std::pair{384, 527}})
        EXPECT_EQ(at(image, x, y), kKey) << x << "," << y;
}

namespace {

// dark counts pixels with gray below 100 inside the tab; outsideTouched is set if any pixel
// outside the tab rect changed from red; faceElsewhere stays true only while the top three rows
// and left fourteen columns of the tab are pure face color.
struct Glyph {
    int dark = 0;
    double slant = 0; // mean column of the top third minus that of the bottom third
    bool outsideTouched = false;
    bool faceElsewhere = true;
};

// Paints one tab in 13-pixel Arial on an 80x40 red canvas. The first pass counts dark pixels and
// finds the glyph's rows; the second averages the columns of dark pixels in the top and bottom
// thirds, so a positive slant means the top leans right. If either third is empty the slant is 0.
Glyph paintTab(int index, bool active, const QRect &r) {
    QImage image = filled(80, 40, kRed);
    PixelPainter canvas(image);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    paintTabFace(canvas, index, r, active, kBlue, font);
    Glyph g;
    double topSum = 0, bottomSum = 0;
    int topN = 0, bottomN = 0, glyphTop = 1000, glyphBottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            const QRgb p = at(image, x, y);
            if (!r.contains(x, y)) {
                g.outsideTouched |= p != kRed;
                continue;
            }
            if (qGray(p) < 100) {
                ++g.dark;
                glyphTop = std::min(glyphTop, y);
                glyphBottom = std::max(glyphBottom, y);
            }
            // Above the letter's cell and well left of it there is only face.
            if ((y < r.top() + 3 || x < r.left() + 14) && p != kBlue)
                g.faceElsewhere = false;
        }
    // For a glyph on rows 8 to 18 the height is 11 and a third is 3: the top band is y < 11 and
    // the bottom band y > 15.
    const int third = (glyphBottom - glyphTop + 1) / 3;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            if (r.contains(x, y) && qGray(at(image, x, y)) < 100) {
                if (y < glyphTop + third) {
                    topSum += x;
                    ++topN;
                } else if (y > glyphBottom - third) {
                    bottomSum += x;
                    ++bottomN;
                }
            }
    g.slant = topN && bottomN ? topSum / topN - bottomSum / bottomN : 0;
    return g;
}

} // namespace

TEST(TabFace, FilledFaceAndLetterInsideTheTab) {
    // All four letters, active and inactive, are painted into the same 40x22 rect.
    const QRect r(5, 4, 40, 22);
    for (int index = 0; index < 4; ++index)
        for (bool active : {true, false}) {
            const Glyph g = paintTab(index, active, r);
            EXPECT_GT(g.dark, 10) << index << active;
            EXPECT_FALSE(g.outsideTouched) << index << active;
            EXPECT_TRUE(g.faceElsewhere) << index << active;
        }
    // The face itself is sky blue right up to its corners.
    QImage image = filled(80, 40, kRed);
    PixelPainter canvas(image);
    // The font here keeps its default size; only the face at the rect's four corners, (5, 4) to
    // (44, 25), is checked.
    paintTabFace(canvas, 2, r, false, kBlue, QFont(QStringLiteral("Arial")));
    for (auto [x, y] : {std::pair{5, 4}, std::pair{44, 4}, std::pair{5, 25}, std::pair{44, 25}})
        EXPECT_EQ(at(image, x, y), kBlue) << x << "," << y;
}

TEST(TabFace, ActiveIsBoldInactiveIsItalic) {
    const QRect r(5, 4, 40, 22);
    for (int index = 0; index < 4; ++index) {
        const Glyph bold = paintTab(index, true, r);
        const Glyph italic = paintTab(index, false, r);
        // Bold strokes are heavier; the italic letter leans to the right.
        EXPECT_GT(bold.dark, italic.dark) << char('A' + index);
        // The italic must lean more than half a pixel further right than the bold letter.
        EXPECT_GT(italic.slant, bold.slant + 0.5) << char('A' + index);
    }
}

TEST(TabFace, LetterComesFromTheIndex) {
    // White canvases; the two images differ only in the index passed.
    QImage a = filled(60, 30, kWhite), b = filled(60, 30, kWhite);
    PixelPainter ca(a), cb(b);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    paintTabFace(ca, 0, QRect(0, 0, 40, 20), true, kBlue, font);
    paintTabFace(cb, 1, QRect(0, 0, 40, 20), true, kBlue, font);
    EXPECT_NE(a, b);
    // "A" is wider at its foot than at its apex; "B" is not.
    auto footVsApex = [](const QImage &img) {
        int top = 100, bottom = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(at(img, x, y)) < 100) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        auto width = [&](int y) {
            int l = 100, rr = -1;
            for (int x = 0; x < img.width(); ++x)
                if (qGray(at(img, x, y)) < 100) {
                    l = std::min(l, x);
                    rr = std::max(rr, x);
                }
            return rr - l;
        };
        return width(bottom) - width(top);
    };
    EXPECT_GT(footVsApex(a), 4);
    EXPECT_LT(footVsApex(b), 3);
}

TEST(TabFace, ClippedToATinyTab) {
    // An 18x6 tab is too small for the letter, so the painter must clip to the rect.
    const Glyph g = paintTab(3, true, QRect(10, 10, 18, 6));
    EXPECT_FALSE(g.outsideTouched);
}
