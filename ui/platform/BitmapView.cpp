#include "platform/BitmapView.h"

#include "platform/Application.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace brevolin::ui {

BitmapView::BitmapView(QWidget *parent)
    : QWidget(parent), picture_(1, 1, QImage::Format_RGB32), canvas_(picture_) {
    picture_.fill(Qt::black);
    setMouseTracking(true); // mouse moves arrive without a button held
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BitmapView::setBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    if (picture_.width() != width || picture_.height() != height) {
        QImage fresh(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32);
        fresh.fill(Qt::black);
        QPainter(&fresh).drawImage(0, 0, picture_);
        picture_.swap(fresh); // the canvas keeps referring to picture_
    }
    updateOpaquePainting();
}

void BitmapView::setPicture(const QImage &image) {
    picture_ = image; // the canvas keeps referring to picture_
    updateOpaquePainting();
    update();
}

void BitmapView::setScaledContents(bool scaled) {
    scaled_ = scaled;
    updateOpaquePainting();
    update();
}

void BitmapView::setTransparentColor(QRgb color) {
    transparent_ = true;
    transparentColor_ = color;
    updateOpaquePainting();
    update();
}

void BitmapView::updateOpaquePainting() {
    const bool covers = !picture_.isNull() &&
                        (scaled_ || (picture_.width() >= width() && picture_.height() >= height()));
    setAttribute(Qt::WA_OpaquePaintEvent, covers && !transparent_ && !picture_.hasAlphaChannel());
}

void BitmapView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateOpaquePainting();
}

void BitmapView::paintEvent(QPaintEvent *) {
    QImage shown = picture_;
    if (transparent_) {
        shown = picture_.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = transparentColor_ | 0xFF000000u;
        for (int y = 0; y < shown.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(shown.scanLine(y));
            for (int x = 0; x < shown.width(); ++x)
                if (line[x] == key)
                    line[x] = 0;
        }
    }
    QPainter painter(this);
    if (scaled_)
        painter.drawImage(rect(), shown);
    else
        painter.drawImage(0, 0, shown);
}

void BitmapView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        leftPressed_ = true;
    if (onMouseDown)
        runHandler([&] { onMouseDown(event); });
}

// A click is a left press and release inside the control; the release that
// ends a double click is not a second click.
void BitmapView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasPressed = leftPressed_;
    leftPressed_ = false;
    if (wasPressed && rect().contains(event->position().toPoint()) && onClick)
        runHandler(onClick);
}

void BitmapView::mouseDoubleClickEvent(QMouseEvent *event) {
    leftPressed_ = false;
    if (event->button() == Qt::LeftButton && onDblClick)
        runHandler(onDblClick);
}

void BitmapView::mouseMoveEvent(QMouseEvent *event) {
    if (onMouseMove) {
        const QPoint p = event->position().toPoint();
        runHandler([&] { onMouseMove(p.x(), p.y()); });
    }
}

void BitmapView::contextMenuEvent(QContextMenuEvent *event) {
    if (popupMenu_)
        popupMenu_->popup(event->globalPos());
}

} // namespace brevolin::ui
