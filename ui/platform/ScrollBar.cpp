#include "platform/ScrollBar.h"

#include "platform/Application.h"

namespace brevolin::ui {

ScrollBar::ScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent) {
    setSingleStep(1);
    setPageStep(1);
    // valueChanged is emitted only for a real change, by user and program alike.
    connect(this, &QScrollBar::valueChanged, this, [this] {
        if (onChange)
            runHandler(onChange);
    });
    // Qt has already moved the slider by its page step of 1; take it the
    // rest of the way before the value is applied.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == SliderPageStepAdd)
            setSliderPosition(qMin(maximum(), value() + largeChange_));
        else if (action == SliderPageStepSub)
            setSliderPosition(qMax(minimum(), value() - largeChange_));
    });
}

void ScrollBar::setPosition(int position) {
    setValue(position);
    rethrowHeldError();
}

} // namespace brevolin::ui
