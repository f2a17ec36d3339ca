// An image control: owns a persistent bitmap that the program paints into,
// and reports the mouse with the signals of Qt's buttons and item views:
// pressed (with the press), clicked, doubleClicked, and activated (a double
// click, or Space, Enter or Return while it has the keyboard focus). It takes
// every press it gets, so a press never falls through to the window
// underneath; whoever wants a press to drag the window listens to pressed.
// Its popup menu, if it has one, opens on a right click, the Menu key or
// Shift+F10. A view that takes the keyboard focus shows it as a dotted frame.
//
// The bitmap is exactly the control's size (setBounds resizes it) unless a
// picture of another size is put in with setPicture. A picture is shown at
// its own size from the top-left corner, or stretched over the whole control
// with setScaledContents; where it leaves the control uncovered, or has
// see-through pixels, what lies below shows.
#pragma once

#include "platform/PixelPainter.h"

#include <QImage>
#include <QWidget>

class QMenu;

namespace brevolin::ui {

class BitmapView : public QWidget {
    Q_OBJECT

  public:
    explicit BitmapView(QWidget *parent = nullptr);

    // Also resizes the bitmap; what it held is kept where it still fits.
    void setBounds(int left, int top, int width, int height);

    QImage &picture() { return picture_; }
    const QImage &picture() const { return picture_; }
    PixelPainter &canvas() { return canvas_; }
    // Replaces the bitmap by this picture, whatever its size, and shows it.
    void setPicture(const QImage &image);
    void setScaledContents(bool scaled);
    bool hasScaledContents() const { return scaled_; }

    void setPopupMenu(QMenu *menu) { popupMenu_ = menu; }
    QMenu *popupMenu() const { return popupMenu_; }
    // Pixels of this color are not drawn: what lies below shows through.
    void setTransparentColor(QRgb color);

  Q_SIGNALS:
    void pressed(QMouseEvent *event);
    void clicked();
    void doubleClicked();
    void activated();
    // The pointer moved over the view, with or without a button held.
    void hovered();

  protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    // Qt skips painting what lies below only where the picture covers every
    // pixel of the control with opaque color.
    void updateOpaquePainting();

    QImage picture_;
    PixelPainter canvas_;
    QMenu *popupMenu_ = nullptr;
    bool leftPressed_ = false;
    bool scaled_ = false;
    bool transparent_ = false;
    QRgb transparentColor_ = 0;
};

} // namespace brevolin::ui
