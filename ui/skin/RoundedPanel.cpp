/*
 * Paints a rounded panel over a back-colored image for the about box.
 */
#include "skin/RoundedPanel.h"

#include "platform/PixelPainter.h"

namespace brevolin::ui {

void drawRoundedPanel(QImage &image, int cornerSize, int top, QRgb fill, QRgb back) {
    PixelPainter canvas(image);
    const int w = canvas.width(), h = canvas.height();
    canvas.setPenColor(back);
    canvas.setBrushColor(back);
    canvas.rectangle(0, 0, w, h);
    canvas.setBrushColor(fill);
    canvas.setPenColor(qRgb(0, 0, 0));
    // For example, the about box's 386 by 529 frame with top 33 gets its outline from (0, 33) to
    // (385, 528), with 43-pixel corners.
    canvas.roundRect(0, top, w - 1, h - 1, cornerSize, cornerSize);
}

} // namespace brevolin::ui
