// An image control: owns a persistent bitmap that the program paints into,
// and reports clicks, double clicks, mouse moves and presses. It takes every
// press it gets, so a press never falls through to the window underneath;
// whoever wants a press to drag the window sets onMouseDown. A right click
// opens its popup menu, if it has one.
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

#include <functional>

class QMenu;

namespace brevolin::ui {

class BitmapView : public QWidget {
  public:
    explicit BitmapView(QWidget *parent = nullptr);

    // Also resizes the bitmap; what it held is kept where it still fits.
    void setBounds(int left, int top, int width, int height);

    QImage &picture() { return picture_; }
    const QImage &picture() const { return picture_; }
    PixelPainter &canvas() { return canvas_; }
    // Shows what was painted into the bitmap since the last call.
    void refresh() { update(); }
    // Replaces the bitmap by this picture, whatever its size, and shows it.
    void setPicture(const QImage &image);
    void setScaledContents(bool scaled);
    bool hasScaledContents() const { return scaled_; }

    void setPopupMenu(QMenu *menu) { popupMenu_ = menu; }
    QMenu *popupMenu() const { return popupMenu_; }
    void setHint(const QString &hint) { setToolTip(hint); }
    // Pixels of this color are not drawn: what lies below shows through.
    void setTransparentColor(QRgb color);

    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void(int x, int y)> onMouseMove;
    std::function<void(QMouseEvent *)> onMouseDown;

  protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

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
