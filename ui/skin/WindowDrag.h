// Moving a frameless window by a press on its surface.
#pragma once

class QMouseEvent;
class QWidget;

namespace brevolin::ui {

// Hands the move to the window system; where it cannot (a bare X server
// without a window manager) the window follows the pointer until the left
// button is released.
void startWindowDrag(QWidget *window, QMouseEvent *event);

// What a press on a window's dragging surface does: a mouse grab held by a
// popup or a pressed control ends, and a left press moves the window.
void dragFromPress(QWidget *window, QMouseEvent *event);

} // namespace brevolin::ui
