#include "platform/CheckBox.h"

#include "platform/Application.h"

namespace brevolin::ui {

CheckBox::CheckBox(QWidget *parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::toggled, this, [this] {
        if (onClick)
            runHandler(onClick);
    });
}

void CheckBox::setTicked(bool on) {
    setChecked(on);
    rethrowHeldError();
}

} // namespace brevolin::ui
