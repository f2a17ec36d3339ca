/*
 * Paints the standard button and, while it holds keyboard focus, a focus frame inset 3 pixels from
 * each edge.
 */
#include "platform/PushButton.h"

#include "platform/FocusFrame.h"

namespace brevolin::ui {

PushButton::PushButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

void PushButton::paintEvent(QPaintEvent *event) {
    QPushButton::paintEvent(event);
    if (hasFocus())
        drawFocusFrame(this, rect().adjusted(3, 3, -3, -3));
}

} // namespace brevolin::ui
