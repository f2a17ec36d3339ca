/*
 * paintFocusFrame draws a dotted 1-pixel frame through any painter and restores its pen and brush
 * afterwards. drawFocusFrame opens a painter on a widget for it.
 */
#include "platform/FocusFrame.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

namespace brevolin::ui {

void paintFocusFrame(QPainter &painter, const QRect &rect, const QColor &color) {
    painter.save();
    painter.setPen(QPen(color, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

void drawFocusFrame(QWidget *widget, const QRect &rect) {
    QPainter painter(widget);
    paintFocusFrame(painter, rect, widget->palette().color(QPalette::WindowText));
}

} // namespace brevolin::ui
