// The painted look's sign of the keyboard focus: a 1-pixel dotted frame.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QWidget;

namespace brevolin::ui {

// The frame's lines run along the rectangle's edge pixels (QPainter::drawRect
// of rect less one pixel), in `color`.
void paintFocusFrame(QPainter &painter, const QRect &rect, const QColor &color);
// On the widget, in its window text color.
void drawFocusFrame(QWidget *widget, const QRect &rect);

} // namespace brevolin::ui
