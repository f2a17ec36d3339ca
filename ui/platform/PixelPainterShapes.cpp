// Ellipses and rounded rectangles of the PixelPainter.
//
// A shape over the pixel area (x1, y1)-(x2, y2) contains the pixels whose
// centres lie inside it; its outline is every contained pixel with a
// 4-neighbour outside the shape. The test uses the shape, not the image, so
// a shape cut by the image border gets no outline along the cut.
#include "platform/PixelPainter.h"

#include <algorithm>
#include <cstdint>

namespace brevolin::ui {
namespace {

// A rectangle with elliptic corners cw wide and ch high; an ellipse when the
// corners are as large as the rectangle. Works in doubled coordinates so that
// pixel centres are integers.
class RoundShape {
  public:
    RoundShape(int x1, int y1, int x2, int y2, int cw, int ch)
        : x1_(x1), y1_(y1), x2_(x2), y2_(y2), cw_(std::clamp(cw, 0, std::max(0, x2 - x1))),
          ch_(std::clamp(ch, 0, std::max(0, y2 - y1))) {}

    bool contains(int x, int y) const {
        if (x < x1_ || x >= x2_ || y < y1_ || y >= y2_)
            return false;
        if (cw_ == 0 || ch_ == 0)
            return true;
        // Doubled offset of the pixel centre from the corner ellipse's centre,
        // 0 when the pixel lies between the corners.
        const std::int64_t dx = cornerOffset(x, x1_, x2_, cw_);
        const std::int64_t dy = cornerOffset(y, y1_, y2_, ch_);
        const std::int64_t w = cw_, h = ch_;
        return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
    }

    bool onOutline(int x, int y) const {
        return !contains(x - 1, y) || !contains(x + 1, y) || !contains(x, y - 1) ||
               !contains(x, y + 1);
    }

  private:
    static std::int64_t cornerOffset(int p, int lo, int hi, int corner) {
        const std::int64_t centre2 = 2 * std::int64_t(p) + 1;
        const std::int64_t low2 = 2 * std::int64_t(lo) + corner;
        const std::int64_t high2 = 2 * std::int64_t(hi) - corner;
        if (centre2 < low2)
            return centre2 - low2;
        if (centre2 > high2)
            return centre2 - high2;
        return 0;
    }

    int x1_, y1_, x2_, y2_, cw_, ch_;
};

void paintShape(PixelPainter &canvas, const RoundShape &shape, int x1, int y1, int x2, int y2) {
    const int left = std::max(x1, 0), right = std::min(x2, canvas.width());
    const int top = std::max(y1, 0), bottom = std::min(y2, canvas.height());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (shape.contains(x, y))
                canvas.setPixel(x, y,
                                shape.onOutline(x, y) ? canvas.penColor() : canvas.brushColor());
}

} // namespace

void PixelPainter::ellipse(int x1, int y1, int x2, int y2) {
    paintShape(*this, RoundShape(x1, y1, x2, y2, x2 - x1, y2 - y1), x1, y1, x2, y2);
}

void PixelPainter::roundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH) {
    paintShape(*this, RoundShape(x1, y1, x2, y2, cornerW, cornerH), x1, y1, x2, y2);
}

} // namespace brevolin::ui
