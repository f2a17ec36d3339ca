// The framed rounded panel of the about box, painted into a whole image.
#pragma once

#include <QImage>
#include <QRgb>

namespace brevolin::ui {

// The image becomes back color; then a black-outlined rounded rectangle
// (0, top)-(W - 1, H - 1) filled with fill, corners cornerSize wide and high.
// The last column and row stay back color.
void drawRoundedPanel(QImage &image, int cornerSize, int top, QRgb fill, QRgb back);

} // namespace brevolin::ui
