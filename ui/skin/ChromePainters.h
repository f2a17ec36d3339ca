// The painted frame of the main window and the owner-drawn slot tabs, as
// plain functions on a PixelPainter. The main window's methods of the same names
// delegate here.
#pragma once

#include "platform/PixelPainter.h"

#include <QRect>
#include <QRgb>

namespace brevolin::ui {

inline constexpr QRgb kKeyColor = 0xFFFFFF00; // pure yellow: see-through
inline constexpr QRgb kSkyBlue = 0xFFA6CAF0;  // RGB(166, 202, 240)

// A key-color block titleBarWidth wide and height high at (0, 0).
void cleanAboveTitleBar(PixelPainter &canvas, int height, int titleBarWidth, QRgb key);
// The bars with rounded upper (title) or lower (status) corners.
void roundTitleBar(PixelPainter &canvas, int h, int w, QRgb frameColor, QRgb key);
void roundStatusBar(PixelPainter &canvas, int h, int w, QRgb frameColor, QRgb key);
// One side border column of a window windowHeight pixels high.
void drawBorders(PixelPainter &canvas, int top, int bottomCut, int windowHeight, QRgb key);
// One slot tab face: filled with faceColor, letter 'A' + index, bold when
// active and italic otherwise, black, at (r.left + 16, r.top + 3), clipped to r.
void paintTabFace(PixelPainter &canvas, int index, const QRect &r, bool active, QRgb faceColor,
                  const QFont &tabFont);

} // namespace brevolin::ui
