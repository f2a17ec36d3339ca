/*
 * Keeps a QImage that the program paints through a PixelPainter built on it, and copies that image
 * to the screen in paintEvent. Each setter that changes the geometry, picture, scaling or
 * transparency works out again whether the widget may tell Qt it paints every pixel opaquely.
 * Mouse and key events become signals: pressed on every press, clicked on a left release inside
 * after a left press, doubleClicked and activated on a left double click. Plain Space, Return or
 * Enter also emit activated. The popup menu, when set, opens on a right click, the Menu key or
 * Shift+F10.
 */
#include "platform/BitmapView.h"

#include "platform/FocusFrame.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace brevolin::ui {

// picture_ is declared before canvas_, so the image exists when the painter is built on it. The
// 1×1 black image keeps the picture non-null until setBounds gives it the control's size.
BitmapView::BitmapView(QWidget *parent)
    : QWidget(parent), picture_(1, 1, QImage::Format_RGB32), canvas_(picture_) {
    picture_.fill(Qt::black);
    setMouseTracking(true); // mouse moves arrive without a button held
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BitmapView::setBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    if (picture_.width() != width || picture_.height() != height) {
        // qMax keeps the image at least 1×1 for a zero size. The old content is drawn at the
        // top-left and clipped. Example: 100×50 resized to 80×60 keeps the left 80 columns of the
        // old rows, and the new bottom 10 rows are black.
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
    // Example: a 10×10 picture in a 20×20 control, unscaled, does not cover it, so the attribute
    // is cleared and Qt paints what lies below first.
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
        // The conversion yields a separate ARGB32 image, so picture_ itself keeps the key color
        // for later paints.
        shown = picture_.convertToFormat(QImage::Format_ARGB32);
        // The alpha byte is forced to 0xFF so that the key matches the opaque pixels of the
        // converted copy; a matching pixel becomes 0, which is fully transparent.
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
    // Inside a slot preview's mix frame and cut corners, light on the dark plot.
    if (hasFocus())
        paintFocusFrame(painter, rect().adjusted(5, 5, -5, -5), Qt::white);
}

void BitmapView::mousePressEvent(QMouseEvent *event) {
    // Records a left press made in this control, so a release that began elsewhere emits no
    // clicked.
    if (event->button() == Qt::LeftButton)
        leftPressed_ = true;
    Q_EMIT pressed(event);
}

// A click is a left press and release inside the control; the release that
// ends a double click is not a second click.
void BitmapView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasPressed = leftPressed_;
    leftPressed_ = false;
    if (wasPressed && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void BitmapView::mouseDoubleClickEvent(QMouseEvent *event) {
    // Clearing the flag here means the release that ends a double click finds no press and emits
    // no clicked.
    leftPressed_ = false;
    if (event->button() == Qt::LeftButton) {
        Q_EMIT doubleClicked();
        Q_EMIT activated();
    }
}

void BitmapView::mouseMoveEvent(QMouseEvent *) {
    Q_EMIT hovered();
}

void BitmapView::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Any modifier except the keypad flag hands the key on: Shift+Space goes to QWidget, while
        // keypad Enter still activates.
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        Q_EMIT activated();
        return;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        // The Menu key opens the menu unless the modifiers are exactly Shift; F10 opens it only
        // with Shift alone. Keys not taken here go to QWidget::keyPressEvent.
        if (!popupMenu_ ||
            (event->key() == Qt::Key_F10) != (event->modifiers() == Qt::ShiftModifier))
            break;
        popupMenu_->popup(mapToGlobal(rect().center()));
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// A right click opens the menu at the pointer, the Menu key in the view.
void BitmapView::contextMenuEvent(QContextMenuEvent *event) {
    if (!popupMenu_)
        return;
    popupMenu_->popup(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                  : mapToGlobal(rect().center()));
}

void BitmapView::focusInEvent(QFocusEvent *event) {
    // The repaint shows or removes the focus frame that paintEvent draws while the view has focus.
    QWidget::focusInEvent(event);
    update();
}

void BitmapView::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace brevolin::ui
