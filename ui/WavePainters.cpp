/*
 * Draws the wave views pixel by pixel on a PixelPainter. paintPlot clears the canvas to black,
 * lays a slanted watermark in darkColor, dots a centre row, then plots the table's values from
 * column 10, either as single pixels or joined by lines. paintMixFrame and paintCutCorners paint
 * over a finished plot: the first draws a three-pixel border with ticks at its inner corners, the
 * second fills a small mask at each corner. plotRow maps a value to a row counted up from the
 * bottom edge.
 */
#include "WavePainters.h"

#include "Errors.h"
#include "Extended.h"

#include <QFont>
#include <QString>

#include <array>
#include <limits>

namespace brevolin::ui {

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);

struct WatermarkRow {
    int y;
    const char *text;
};

constexpr std::array<WatermarkRow, 6> kWatermarkRows{{
    {100, "Orvat  Orvat  Orvat  Orvat"},
    {200, "Orvat  Orvat  Orvat  Orvat"},
    {300, "Orvat  Orvat  Orvat  Orvat"},
    // The lower rows start further below the image, so they run longer to cross it.
    {400, "  Orvat  Orvat  Orvat  Orvat  Orvat  Orvat  "},
    {500, " Orvat  Orvat  Orvat  Orvat  Orvat  Orvat  "},
    {600, "Orvat  Orvat  Orvat  Orvat  Orvat  Orvat  "},
}};

// Switching off antialiasing keeps glyph edges from being blended, so the watermark's pixels take
// only the font and cell colours.
QFont watermarkFont() {
    QFont font(QStringLiteral("New Times Roman"));
    font.setPixelSize(43);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace

// Subtracts the rounded value from the height, so larger values sit higher. For example, height 40
// and value 12.4 give row 28. The 128-bit difference cannot overflow before the int32 check. Rows
// outside the canvas but inside int32 are returned unchanged.
int plotRow(int viewHeight, long double value) {
    const std::int64_t r = roundEven(value);
    const __int128 row = __int128(viewHeight) - r;
    if (row < std::numeric_limits<std::int32_t>::min() ||
        row > std::numeric_limits<std::int32_t>::max())
        raise(ErrorKind::RangeCheck);
    return int(row);
}

void paintPlot(PixelPainter &canvas, int pointCount, const SampleArray &table, bool linesMode,
               QRgb darkColor, QRgb dotColor) {
    const int w = canvas.width(), h = canvas.height();
    canvas.setPenColor(kBlack);
    canvas.setBrushColor(kBlack);
    canvas.rectangle(0, 0, w, h);
    paintWatermark(canvas, darkColor);

    canvas.setPenColor(kWhite);
    canvas.setBrushColor(kWhite);
    // The pen starts at the first value's row, so line mode begins there. table[0] is read even
    // when pointCount is 0, so the table must hold at least one value.
    canvas.moveTo(10, plotRow(h, table[0]));

    // For example, height 40 gives 20 + 1 = 21. Every third pixel of that row gets dotColor.
    const int centreRow = int(roundEven(Extended(h) / 2)) + 1;
    for (int x = 0; x < w; x += 3)
        canvas.setPixel(x, centreRow, dotColor);

    for (int j = 0; j < pointCount; ++j) {
        const int row = plotRow(h, table[j]);
        if (linesMode)
            canvas.lineTo(j + 10, row);
        else
            canvas.setPixel(j + 10, row, kWhite);
    }
}

void paintWatermark(PixelPainter &canvas, QRgb darkColor) {
    canvas.setFontColor(darkColor);
    canvas.setFont(watermarkFont());
    canvas.setTransparentText(false); // cells in the brush color, black here
    for (const WatermarkRow &row : kWatermarkRows)
        canvas.drawText(-50, row.y, QString::fromLatin1(row.text), 45.0);
}

void paintMixFrame(PixelPainter &canvas, QRgb color) {
    const int w = canvas.width(), h = canvas.height();
    canvas.setPenColor(color);
    canvas.setBrushColor(color);
    // The three frames are inset by 0, 1 and 2 pixels, giving a border three pixels wide.
    for (int k = 0; k < 3; ++k)
        canvas.drawFrame(k, k, w - k, h - k);
    // Each inner corner gets two 2-pixel lines from its corner pixel outwards.
    const struct {
        int x, y, dx, dy;
    } corners[] = {{3, 3, 1, 1}, {w - 4, 3, -1, 1}, {3, h - 4, 1, -1}, {w - 4, h - 4, -1, -1}};
    for (const auto &c : corners) {
        canvas.moveTo(c.x, c.y);
        canvas.lineTo(c.x + 2 * c.dx, c.y);
        canvas.moveTo(c.x, c.y);
        canvas.lineTo(c.x, c.y + 2 * c.dy);
    }
}

void paintCutCorners(PixelPainter &canvas, QRgb color) {
    const int w = canvas.width(), h = canvas.height();
    canvas.setPenColor(color);
    canvas.setBrushColor(color);
    // (dx, dy) measured inwards from the corner pixel.
    static constexpr std::array<std::array<int, 2>, 14> kMask{{{0, 0},
                                                               {0, 1},
                                                               {0, 2},
                                                               {0, 3},
                                                               {0, 4},
                                                               {0, 5},
                                                               {1, 0},
                                                               {2, 0},
                                                               {3, 0},
                                                               {4, 0},
                                                               {5, 0},
                                                               {1, 1},
                                                               {1, 2},
                                                               {2, 1}}};
    // The mask covers six pixels along each edge, sharing the corner pixel, plus three on the
    // diagonal, for 14 in all. The signs sx and sy mirror it inwards from each corner. For
    // example, (2, 1) at the bottom-right corner lands on (w-3, h-2).
    const struct {
        int x, y, sx, sy;
    } corners[] = {{0, 0, 1, 1}, {w - 1, 0, -1, 1}, {w - 1, h - 1, -1, -1}, {0, h - 1, 1, -1}};
    for (const auto &c : corners)
        for (const auto &d : kMask)
            canvas.setPixel(c.x + c.sx * d[0], c.y + c.sy * d[1], color);
}

} // namespace brevolin::ui
