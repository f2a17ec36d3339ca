/*
 * Takes focus by Tab and by click, and draws a dotted focus frame round the whole control after
 * the style has painted it.
 */
#include "platform/CheckBox.h"

#include "platform/FocusFrame.h"

namespace brevolin::ui {

CheckBox::CheckBox(QWidget *parent) : QCheckBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void CheckBox::paintEvent(QPaintEvent *event) {
    QCheckBox::paintEvent(event);
    if (hasFocus())
        drawFocusFrame(this, rect());
}

} // namespace brevolin::ui
