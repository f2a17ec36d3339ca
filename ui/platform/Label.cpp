/*
 * Sends presses and double clicks to their signals only when something is connected; otherwise
 * QLabel handles them, so they can go on to the window. A left release inside the label always
 * emits clicked.
 */
#include "platform/Label.h"

#include <QMetaMethod>
#include <QMouseEvent>

namespace brevolin::ui {

Label::Label(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setAutoFillBackground(true);
}

void Label::mousePressEvent(QMouseEvent *event) {
    // isSignalConnected decides the route here, so a label nobody listens to lets the window
    // receive the press.
    if (isSignalConnected(QMetaMethod::fromSignal(&Label::pressed)))
        Q_EMIT pressed(event);
    else
        QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void Label::mouseDoubleClickEvent(QMouseEvent *event) {
    if (isSignalConnected(QMetaMethod::fromSignal(&Label::doubleClicked)))
        Q_EMIT doubleClicked();
    else
        QLabel::mouseDoubleClickEvent(event);
}

} // namespace brevolin::ui
