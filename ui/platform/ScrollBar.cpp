#include "platform/ScrollBar.h"

#include "platform/FocusFrame.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>

namespace brevolin::ui {

ScrollBar::ScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent) {
    setSingleStep(1);
    setPageStep(1);
    // Qt has already moved the slider by its page step of 1; take it the
    // rest of the way before the value is applied.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == SliderPageStepAdd)
            setSliderPosition(qMin(maximum(), value() + largeChange_));
        else if (action == SliderPageStepSub)
            setSliderPosition(qMax(minimum(), value() - largeChange_));
    });
}

// Qt inverts a horizontal scroll bar's arrow keys (so that the wheel feels
// right); here the arrows follow the bar's direction, as users expect.
void ScrollBar::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        triggerAction(SliderSingleStepAdd);
        break;
    default:
        return QScrollBar::keyPressEvent(event);
    }
    event->accept();
}

void ScrollBar::paintEvent(QPaintEvent *event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    QStyleOptionSlider bar;
    initStyleOption(&bar);
    const QRect thumb =
        style()->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider, this);
    drawFocusFrame(this, thumb.adjusted(2, 2, -2, -2));
}

void ScrollBar::focusInEvent(QFocusEvent *event) {
    QScrollBar::focusInEvent(event);
    update();
}

void ScrollBar::focusOutEvent(QFocusEvent *event) {
    QScrollBar::focusOutEvent(event);
    update();
}

} // namespace brevolin::ui
