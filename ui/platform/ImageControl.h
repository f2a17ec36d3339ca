// An image control: owns a persistent bitmap of exactly its own size, shows
// it unscaled, and reports clicks, double clicks, mouse moves and presses.
// A right click opens its popup menu, if it has one.
#pragma once

#include "platform/Canvas.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QMenu;

namespace brevolin::ui {

class ImageControl : public QWidget {
  public:
    explicit ImageControl(QWidget *parent = nullptr);

    // Also resizes the bitmap; what it held is kept where it still fits.
    void setBounds(int left, int top, int width, int height);

    QImage &picture() { return picture_; }
    const QImage &picture() const { return picture_; }
    Canvas &canvas() { return canvas_; }
    // Shows what was painted into the bitmap since the last call.
    void refresh() { update(); }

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
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

  private:
    QImage picture_;
    Canvas canvas_;
    QMenu *popupMenu_ = nullptr;
    bool leftPressed_ = false;
    bool transparent_ = false;
    QRgb transparentColor_ = 0;
};

} // namespace brevolin::ui
