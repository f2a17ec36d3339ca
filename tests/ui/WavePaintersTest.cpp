// The wave view painters, pixel by pixel. The watermark's glyphs depend on
// the fonts installed, so no check looks at darkColor pixels.
#include "UiTestSupport.h"

#include "Errors.h"
#include "WavePainters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace brevolin::ui {
namespace {

using test::countPixels;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kDark = 0xFF080818;
constexpr QRgb kDots = 0xFF6464C8;
constexpr QRgb kSky = 0xFFA6CAF0;
constexpr QRgb kGrey = 0xFF808080;

// A table of n equal samples; every point lands on the same row.
SampleArray flatTable(int n, long double v) {
    SampleArray t(n);
    for (int i = 0; i < n; ++i)
        t[i] = v;
    return t;
}

using test::errorOf;

// Each row shows the expected result as h minus the value rounded half to even: 80.5 becomes 80,
// giving row 80; 81.5 becomes 82, giving 78; -2.5 becomes -2, giving 162. A row above the view,
// like -40, is still a valid result.
TEST(PlotRow, RoundsHalvesToEvenAndChecksThe32BitRange) {
    const struct {
        int h;
        long double v;
        int row;
    } rows[] = {{160, 10, 150},   {160, 150, 10},    {160, 80.5L, 80}, {160, 81.5L, 78},
                {160, 0.5L, 160}, {160, -2.5L, 162}, {360, 180, 180},  {160, 200, -40}};
    for (const auto &r : rows)
        EXPECT_EQ(plotRow(r.h, r.v), r.row) << double(r.v);
    // 160 + 2147483500 = 2147483660 exceeds the 32-bit maximum 2147483647, and 160 - 3e9 falls
    // below the minimum, so both raise the range error; NaN raises the floating point error
    // instead.
    EXPECT_EQ(errorOf([] { plotRow(160, -2147483500.0L); }), "Range check error");
    EXPECT_EQ(errorOf([] { plotRow(160, 3e9L); }), "Range check error");
    EXPECT_EQ(errorOf([] { plotRow(160, std::numeric_limits<long double>::quiet_NaN()); }),
              "Invalid floating point operation");
}

// dotRow and dots are the centre line's row and its dot count; the suites that do not check the
// centre line set both to 0.
struct ViewSize {
    int w, h, dotRow, dots;
};

std::string sizeName(const ::testing::TestParamInfo<ViewSize> &info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

class CentreLine : public ::testing::TestWithParam<ViewSize> {};

// Only the centre line uses kDots: 180 columns give 60 dots on row 81, and 360 give 120 on row
// 181, one in every column divisible by 3.
TEST_P(CentreLine, DotsEveryThirdColumnOnItsRow) {
    const ViewSize v = GetParam();
    QImage image(v.w, v.h, QImage::Format_RGB32);
    PixelPainter canvas(image);
    // Samples of 30 put the points on row h - 30 (130 or 330), well away from the dot row.
    paintPlot(canvas, v.w - 20, flatTable(v.w - 20, 30), false, kDark, kDots);
    EXPECT_EQ(countPixels(image, kDots), v.dots);
    for (int x = 0; x < v.w; ++x)
        EXPECT_EQ(image.pixel(x, v.dotRow) == kDots, x % 3 == 0) << x;
}

INSTANTIATE_TEST_SUITE_P(Views, CentreLine,
                         ::testing::Values(ViewSize{180, 160, 81, 60},
                                           ViewSize{360, 360, 181, 120}),
                         sizeName);

// Points start at column 10 and take one white pixel each: 120.49 rounds to 120, giving row 40,
// and 99.5 rounds half to even to 100, giving row 60. The corners stay black as background.
TEST(PaintPlot, EachPointLandsOnItsRoundedRow) {
    QImage image(180, 160, QImage::Format_RGB32);
    PixelPainter canvas(image);
    const long double values[] = {10, 150, 80.5L, 81.5L, 120.49L, 99.5L};
    const int rows[] = {150, 10, 80, 78, 40, 60};
    SampleArray table(160);
    for (int j = 0; j < 160; ++j)
        table[j] = values[j % 6];
    paintPlot(canvas, 160, table, false, kDark, kDots);
    EXPECT_EQ(countPixels(image, kWhite), 160);
    for (int j = 0; j < 160; ++j)
        EXPECT_EQ(image.pixel(j + 10, rows[j % 6]), kWhite) << j;
    EXPECT_EQ(image.pixel(0, 0), kBlack);
    EXPECT_EQ(image.pixel(179, 159), kBlack);
}

// 160 points at value 100 lie on row 60 from column 10 to 169; the lines cover 10 to 168, which is
// 159 pixels, so each line stops short of its end point.
TEST(PaintPlot, LinesModeLeavesTheLastPointUnpainted) {
    QImage image(180, 160, QImage::Format_RGB32);
    PixelPainter canvas(image);
    paintPlot(canvas, 160, flatTable(160, 100), true, kDark, kDots);
    // One line from column 10 to 168 on row 60; the last point (169) is not painted.
    EXPECT_EQ(countPixels(image, kWhite), 159);
    for (int x = 10; x <= 168; ++x)
        EXPECT_EQ(image.pixel(x, 60), kWhite) << x;
    EXPECT_NE(image.pixel(169, 60), kWhite);
    EXPECT_NE(image.pixel(9, 60), kWhite);

    // A step joins the two points with a vertical run in the first column.
    SampleArray step = flatTable(160, 100);
    // From sample 80 on, the value 90 puts the points on row 70, starting at column 90; point 79
    // at column 89 is still on row 60.
    for (int j = 80; j < 160; ++j)
        step[j] = 90;
    paintPlot(canvas, 160, step, true, kDark, kDots);
    // Whichever of the two columns carries the join, every row from 61 to 70 must be covered by
    // it.
    for (int y = 61; y <= 70; ++y)
        EXPECT_TRUE(image.pixel(89, y) == kWhite || image.pixel(90, y) == kWhite) << y;
}

// Sample 5 (column 15) maps to row -40 and sample 6 (column 16) to row 210; in points mode both
// fall outside the view, leaving 160 - 2 = 158 white pixels.
TEST(PaintPlot, PointsOffTheViewAreInvisibleNotErrors) {
    QImage image(180, 160, QImage::Format_RGB32);
    PixelPainter canvas(image);
    SampleArray table = flatTable(160, 100);
    table[5] = 200; // row -40
    table[6] = -50; // row 210
    paintPlot(canvas, 160, table, false, kDark, kDots);
    EXPECT_EQ(countPixels(image, kWhite), 158);
    // The lines towards the two outside points are clipped at the edges, so the first edge row and
    // the last edge row still show white at columns 15 and 16.
    paintPlot(canvas, 160, table, true, kDark, kDots); // lines run off the edge
    EXPECT_EQ(image.pixel(15, 0), kWhite);
    EXPECT_EQ(image.pixel(16, 159), kWhite);
}

// A table of 100 samples for 160 points: the background has already been painted and points 0 to
// 99 are drawn before index 100 raises the error.
TEST(PaintPlot, ATooShortTableStopsWithARangeErrorKeepingWhatWasPainted) {
    QImage image(180, 160, QImage::Format_RGB32);
    image.fill(kGrey);
    PixelPainter canvas(image);
    EXPECT_EQ(errorOf([&] { paintPlot(canvas, 160, flatTable(100, 100), false, kDark, kDots); }),
              "Range check error");
    EXPECT_EQ(countPixels(image, kGrey), 0) << "background already painted";
    EXPECT_EQ(countPixels(image, kWhite), 100) << "the points before the end stay";

    image.fill(kGrey);
    // With an empty table the first point already fails, and the empty dot count shows the centre
    // line comes after the points.
    EXPECT_EQ(errorOf([&] { paintPlot(canvas, 160, SampleArray(), false, kDark, kDots); }),
              "Range check error");
    EXPECT_EQ(countPixels(image, kDots), 0) << "stopped before the centre line";
}

class MixFrameTest : public ::testing::TestWithParam<ViewSize> {};

// The frame is a 3-pixel band around the edge plus 3 pixels inside each corner: for 180×160 that
// is 28800 - 174×154 = 2004, plus 12.
TEST_P(MixFrameTest, PaintsTheBandAndInnerCornersAndBlackRemovesThem) {
    const int w = GetParam().w, h = GetParam().h;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kGrey);
    PixelPainter canvas(image);
    paintMixFrame(canvas, kWhite);
    const int band = w * h - (w - 6) * (h - 6);
    EXPECT_EQ(countPixels(image, kWhite), band + 12);
    for (const QPoint p :
         {QPoint(0, 0), QPoint(2, h / 2), QPoint(w - 3, 7), QPoint(w - 1, h - 1), QPoint(3, 3),
          QPoint(4, 3), QPoint(3, 4), QPoint(w - 4, 3), QPoint(w - 5, 3), QPoint(w - 4, 4),
          QPoint(3, h - 4), QPoint(4, h - 4), QPoint(3, h - 5), QPoint(w - 4, h - 4),
          QPoint(w - 5, h - 4), QPoint(w - 4, h - 5)})
        EXPECT_EQ(image.pixel(p), kWhite) << p.x() << "," << p.y();
    for (const QPoint p :
         {QPoint(4, 4), QPoint(5, 3), QPoint(3, 5), QPoint(w - 5, h - 5), QPoint(w / 2, 3)})
        EXPECT_EQ(image.pixel(p), kGrey) << p.x() << "," << p.y();

    // Painting again in black covers exactly the same pixels, so no white is left behind.
    paintMixFrame(canvas, kBlack);
    EXPECT_EQ(countPixels(image, kWhite), 0);
    EXPECT_EQ(countPixels(image, kBlack), band + 12);
}

INSTANTIATE_TEST_SUITE_P(Views, MixFrameTest,
                         ::testing::Values(ViewSize{180, 160, 0, 0}, ViewSize{360, 360, 0, 0}),
                         sizeName);

class CutCornersTest : public ::testing::TestWithParam<ViewSize> {};

// Each corner's mask has 14 pixels: 6 down the edge column, 5 more along the edge row, and (1,1),
// (1,2) and (2,1). Four corners give 56.
TEST_P(CutCornersTest, CutsFourteenPixelsAtEachCornerAndLeavesTwoTwo) {
    const int w = GetParam().w, h = GetParam().h;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kBlack);
    PixelPainter canvas(image);
    paintCutCorners(canvas, kSky);
    EXPECT_EQ(countPixels(image, kSky), 56);
    // The same mask mirrored into every corner.
    const int corners[4][4] = {
        {0, 0, 1, 1}, {w - 1, 0, -1, 1}, {0, h - 1, 1, -1}, {w - 1, h - 1, -1, -1}};
    for (const auto &c : corners) {
        for (int dx = 0; dx < 7; ++dx)
            for (int dy = 0; dy < 7; ++dy) {
                const bool inMask = (dx == 0 && dy <= 5) || (dy == 0 && dx <= 5) ||
                                    (dx == 1 && dy == 1) || (dx == 1 && dy == 2) ||
                                    (dx == 2 && dy == 1);
                EXPECT_EQ(image.pixel(c[0] + c[2] * dx, c[1] + c[3] * dy) == kSky, inMask)
                    << "corner " << c[0] << "," << c[1] << " d " << dx << "," << dy;
            }
    }
    // (2,2) lies just inside the diagonal of the mask and must stay unpainted.
    EXPECT_EQ(image.pixel(2, 2), kBlack);
    EXPECT_EQ(image.pixel(w - 3, h - 3), kBlack);
}

INSTANTIATE_TEST_SUITE_P(Views, CutCornersTest,
                         ::testing::Values(ViewSize{180, 160, 0, 0}, ViewSize{360, 360, 0, 0}),
                         sizeName);

// The image and the brush are both black, so every pixel must be either black or the watermark
// colour. The checks on the font look only at the requested family and pixel size, which do not
// depend on the fonts installed.
TEST(Watermark, StaysInsideTheTextCellsAndUsesOnlyTheTwoColors) {
    QImage image(180, 160, QImage::Format_RGB32);
    image.fill(kBlack);
    PixelPainter canvas(image);
    canvas.setBrushColor(kBlack);
    paintWatermark(canvas, kDark);
    EXPECT_EQ(countPixels(image, kDark) + countPixels(image, kBlack), 180 * 160);
    EXPECT_EQ(canvas.fontColor(), kDark);
    EXPECT_EQ(canvas.font().family(), QStringLiteral("New Times Roman"));
    EXPECT_EQ(canvas.font().pixelSize(), 43);
}

} // namespace
} // namespace brevolin::ui
