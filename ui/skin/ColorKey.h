// Color-key shaping: pixels of the key color are neither shown nor hit by
// the mouse. Done with a window mask, which works with and without a
// compositor.
#pragma once

#include <QImage>
#include <QRegion>
#include <QRgb>

class QWidget;

namespace brevolin::ui {

// The pixels whose color (alpha ignored) is not the key.
QRegion opaqueRegion(const QImage &image, QRgb key);
// Renders the window as it stands and masks it to its non-key pixels. Call
// again whenever what the window paints changes.
void applyColorKey(QWidget *window, QRgb key);

} // namespace brevolin::ui
