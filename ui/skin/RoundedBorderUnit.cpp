/*
 * Fills the image with back, then draws a black-outlined rounded rectangle filled with fill, from
 * row top to the image's second-last row and column.
 */
#include "skin/RoundedBorderUnit.h"

#include "platform/Canvas.h"

namespace brevolin::ui {

void drawRoundedBorder(QImage &image, int cornerSize, int top, QRgb fill, QRgb back) {
    Canvas canvas(image);
    const int w = canvas.width(), h = canvas.height();
    canvas.setPenColor(back);
    canvas.setBrushColor(back);
    canvas.rectangle(0, 0, w, h);
    canvas.setBrushColor(fill);
    canvas.setPenColor(qRgb(0, 0, 0));
    // Ending at w - 1 and h - 1 leaves the last column and row in the back color.
    canvas.roundRect(0, top, w - 1, h - 1, cornerSize, cornerSize);
}

} // namespace brevolin::ui
