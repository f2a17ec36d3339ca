/*
 * SkinImage draws its picture either stretched over the control or unscaled from its top-left
 * corner, and passes mouse events to optional callbacks through runHandler. Every press, release
 * and double click is accepted, so none of them reaches the parent.
 */
#include "skin/SkinWidgets.h"

#include "platform/Application.h"

#include <QMouseEvent>
#include <QPainter>

namespace brevolin::ui {

SkinImage::SkinImage(QWidget *parent, Fit fit) : QWidget(parent), fit_(fit) {}

void SkinImage::setPicture(const QImage &image) {
    picture_ = image;
    update();
}

void SkinImage::paintEvent(QPaintEvent *) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    if (fit_ == Fit::Stretch)
        painter.drawImage(rect(), picture_);
    else
        painter.drawImage(0, 0, picture_);
}

void SkinImage::mousePressEvent(QMouseEvent *event) {
    event->accept();
    if (onMouseDown)
        runHandler([&] { onMouseDown(event); });
}

void SkinImage::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // A click counts only when the left button is released inside the control, so moving off the
    // control before releasing cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        if (onClick)
            runHandler(onClick);
}

void SkinImage::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
    if (onDblClick)
        runHandler(onDblClick);
}

// The size is set in pixels, so the text height does not depend on the screen's DPI.
QFont pixelFont(const QString &family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace brevolin::ui
