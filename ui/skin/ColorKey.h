// Color-key shaping: pixels of the key color are neither shown nor hit by
// the mouse. Done with a window mask, which works with and without a
// compositor; under Wayland, which shapes no window, the window is made
// see-through and paints only inside the mask.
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
// False where the window system cannot shape a window (Wayland).
bool platformShapesWindows();
// First thing in the constructor of a window that is shaped by a key: where
// nothing shapes windows, it gets an alpha channel to be see-through with.
void prepareColorKey(QWidget *window);

} // namespace brevolin::ui
