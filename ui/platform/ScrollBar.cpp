#include "platform/ScrollBar.h"

namespace brevolin::ui {

ScrollBar::ScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent) {
    setSingleStep(1);
    setPageStep(1);
    // valueChanged is emitted only for a real change, by user and program alike.
    connect(this, &QScrollBar::valueChanged, this, [this] {
        if (onChange)
            onChange();
    });
}

} // namespace brevolin::ui
