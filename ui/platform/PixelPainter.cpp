/*
 * Draws into a referenced QImage pixel by pixel, clipping everything to the image. For 32-bit
 * images, single pixels and filled rectangles are written straight into scan lines with alpha
 * forced to opaque; other depths go through QImage or QPainter. lineTo advances the shared pen
 * position and places each pixel by exact rounding, using 128-bit arithmetic for the products.
 * rectangle and drawFrame are built from fillRect strips, with the brush briefly replaced by the
 * pen. Text and whole-image copies use QPainter.
 */
#include "platform/PixelPainter.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace brevolin::ui {

namespace {

// Nearest whole number of num / den (den > 0), a tie going away from zero.
std::int64_t roundedQuotient(__int128 num, __int128 den) {
    // Example: 3/2 gives (6+2)/4 = 2 and -3/2 gives -2, so halves round away from zero.
    const __int128 twice = 2 * num;
    if (num >= 0)
        return static_cast<std::int64_t>((twice + den) / (2 * den));
    return -static_cast<std::int64_t>((-twice + den) / (2 * den));
}

} // namespace

void PixelPainter::setPixel(int x, int y, QRgb c) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    // OR-ing in 0xFF000000 makes every written pixel opaque whatever alpha c carries.
    if (image_.depth() == 32)
        reinterpret_cast<QRgb *>(image_.scanLine(y))[x] = c | 0xFF000000u;
    else
        image_.setPixel(x, y, c | 0xFF000000u);
}

QRgb PixelPainter::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return 0;
    return image_.pixel(x, y);
}

// Walks the major axis from the start point up to, not including, the end
// point; the minor coordinate of each step is the exact line rounded. Only
// steps that can land inside the image are visited, so a line to a far-off
// point costs no more than the visible part.
void PixelPainter::lineTo(int x, int y) {
    // The pen moves even when the line is empty and nothing is painted.
    const std::int64_t x0 = penX_, y0 = penY_;
    penX_ = x;
    penY_ = y;
    // 64-bit differences keep int extremes from overflowing.
    const std::int64_t dx = std::int64_t(x) - x0, dy = std::int64_t(y) - y0;
    const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    if (adx == 0 && ady == 0)
        return;
    // Equal extents count as x-major.
    const bool xMajor = adx >= ady;
    // Exactly steps pixels, k = 0..steps-1: from (0,0) to (4,2) the minor values round(k*2/4) give
    // (0,0), (1,1), (2,1), (3,2).
    const std::int64_t steps = xMajor ? adx : ady;
    const std::int64_t majorStart = xMajor ? x0 : y0;
    const std::int64_t majorDir = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const std::int64_t minorStart = xMajor ? y0 : x0;
    const std::int64_t minorDelta = xMajor ? dy : dx;
    const std::int64_t majorLimit = xMajor ? image_.width() : image_.height();

    // Steps k whose major coordinate majorStart + k * majorDir lies in [0, majorLimit).
    std::int64_t kFrom, kTo; // inclusive range
    if (majorDir > 0) {
        kFrom = -majorStart;
        kTo = majorLimit - 1 - majorStart;
    } else {
        // Leftward from 120 in a 100-wide image: k runs 21..120, major 99 down to 0.
        kFrom = majorStart - (majorLimit - 1);
        kTo = majorStart;
    }
    kFrom = std::max<std::int64_t>(kFrom, 0);
    // When the visible part is empty, kFrom exceeds kTo and the loop does nothing.
    kTo = std::min<std::int64_t>(kTo, steps - 1);
    for (std::int64_t k = kFrom; k <= kTo; ++k) {
        const std::int64_t major = majorStart + k * majorDir;
        // k * minorDelta can exceed 64 bits for extreme ints, hence __int128.
        const std::int64_t minor = minorStart + roundedQuotient(__int128(k) * minorDelta, steps);
        const std::int64_t px = xMajor ? major : minor, py = xMajor ? minor : major;
        // Only the major coordinate was clipped; the minor one can still fall outside.
        if (px >= 0 && py >= 0 && px < image_.width() && py < image_.height())
            setPixel(int(px), int(py), pen_);
    }
}

void PixelPainter::fillRect(int x1, int y1, int x2, int y2) {
    const int left = std::max(x1, 0), top = std::max(y1, 0);
    // x2 and y2 are exclusive, clipped to the image size.
    const int right = std::min(x2, image_.width()), bottom = std::min(y2, image_.height());
    if (right <= left || bottom <= top)
        return;
    if (image_.depth() != 32) {
        // Non-32-bit images go through QPainter, which keeps the format's conversion right.
        QPainter(&image_).fillRect(left, top, right - left, bottom - top, QColor::fromRgb(brush_));
        return;
    }
    for (int y = top; y < bottom; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image_.scanLine(y));
        std::fill(line + left, line + right, brush_ | 0xFF000000u);
    }
}

void PixelPainter::rectangle(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1)
        return;
    // The fill comes first so the outline lies on top.
    fillRect(x1, y1, x2, y2);
    const QRgb saved = brush_;
    // drawFrame paints in the brush color, so the pen color is swapped in and restored after.
    brush_ = pen_;
    drawFrame(x1, y1, x2, y2);
    brush_ = saved;
}

void PixelPainter::drawFrame(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1)
        return;
    // For (0,0)-(3,3) the strips cover rows 0 and 2 and columns 0 and 2; corners are painted
    // twice.
    fillRect(x1, y1, x2, y1 + 1);
    fillRect(x1, y2 - 1, x2, y2);
    fillRect(x1, y1, x1 + 1, y2);
    fillRect(x2 - 1, y1, x2, y2);
}

void PixelPainter::draw(int x, int y, const QImage &source) {
    QPainter painter(&image_);
    // Source mode replaces destination pixels, alpha included, instead of blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(x, y, source);
}

namespace {

void paintText(QImage &image, const QFont &font, QRgb color, bool transparent, QRgb background,
               int x, int y, const QString &text, double angleDegrees, const QRect *clip) {
    QPainter painter(&image);
    if (clip)
        painter.setClipRect(*clip);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(color));
    // In opaque mode QPainter fills the text background with the background color, which the
    // callers pass as the brush.
    painter.setBackgroundMode(transparent ? Qt::TransparentMode : Qt::OpaqueMode);
    painter.setBackground(QColor::fromRgb(background));
    // Translating first makes the rotation turn around the reference point.
    painter.translate(x, y);
    // Qt turns clockwise on a y-down surface; the canvas angle is counter-clockwise.
    painter.rotate(-angleDegrees);
    // Drawing at the ascent puts the baseline there, so y names the top of the character cell.
    painter.drawText(0, QFontMetrics(font).ascent(), text);
}

} // namespace

void PixelPainter::drawText(int x, int y, const QString &text, double angleDegrees) {
    paintText(image_, font_, fontColor_, transparentText_, brush_, x, y, text, angleDegrees,
              nullptr);
}

void PixelPainter::textRect(int x1, int y1, int x2, int y2, int x, int y, const QString &text) {
    // The exclusive corner coordinates become a width and height of x2-x1 and y2-y1.
    const QRect clip(x1, y1, x2 - x1, y2 - y1);
    paintText(image_, font_, fontColor_, transparentText_, brush_, x, y, text, 0.0, &clip);
}

} // namespace brevolin::ui
