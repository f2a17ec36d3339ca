#include "platform/CheckBox.h"

namespace brevolin::ui {

CheckBox::CheckBox(QWidget *parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::toggled, this, [this] {
        if (onClick)
            onClick();
    });
}

} // namespace brevolin::ui
