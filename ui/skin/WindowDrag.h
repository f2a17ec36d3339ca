// Moving a frameless window by a press on its surface.
#pragma once

#include <functional>

class QMouseEvent;
class QWidget;
class QWindow;

namespace brevolin::ui {

// Arms a move of the window by a left press: at the first motion with the
// button still down, hands the move to the window system; where it cannot
// (a bare X server without a window manager) the window follows the
// pointer until the left button is released. A release before any motion
// moves nothing.
void startWindowDrag(QWidget *window, QMouseEvent *event);

// What a press on a window's dragging surface does: a mouse grab held by a
// popup or a pressed control ends, and a left press moves the window.
void dragFromPress(QWidget *window, QMouseEvent *event);

// Test seam: answers in place of the window system's move (true: it took
// the move); an empty function restores it.
void setSystemMoveHookForTest(std::function<bool(QWindow *)> hook);

} // namespace brevolin::ui
