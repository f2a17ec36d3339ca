// The painters of the five wave views as plain functions on a PixelPainter, so that
// tests (and the generator's --png) can call them without a window. The
// wave views (WaveView) paint with them.
#pragma once

#include "SampleArray.h"
#include "ViewSampling.h"
#include "platform/PixelPainter.h"

#include <QRgb>

#include <cstdint>

namespace brevolin::ui {

// The views' colors: the watermark on the black plot, the dotted centre line
// and the frame of a mixed preview.
inline constexpr QRgb kPlotDarkColor = 0xFF080818; // RGB(8, 8, 24)
inline constexpr QRgb kPlotDotColor = 0xFF6464C8;  // RGB(100, 100, 200)
inline constexpr QRgb kMixFrameColor = 0xFFFFFFFF;

// Row of a value in a view H pixels high: H - (value rounded half to even).
// Raises "Range check error" when the row does not fit 32 bits.
int plotRow(int viewHeight, long double value);

// The whole view: black background, watermark, dotted centre line, then the
// first pointCount values of table as points or connected lines.
void paintPlot(PixelPainter &canvas, int pointCount, const SampleArray &table, bool linesMode,
               QRgb darkColor, QRgb dotColor);
void paintWatermark(PixelPainter &canvas, QRgb darkColor);
// The 3-pixel mix frame with its thickened inner corners.
void paintMixFrame(PixelPainter &canvas, QRgb color);
// The 14-pixel rounded-corner masks at all four corners.
void paintCutCorners(PixelPainter &canvas, QRgb color);

} // namespace brevolin::ui
