// A passive image control of the shaped windows. It takes every mouse press
// it gets, so a press on it never falls through to the window underneath;
// whoever wants a press to drag the window sets onMouseDown. Their labels
// are platform Labels.
#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <functional>

class QMouseEvent;

namespace brevolin::ui {

// An image control owning a persistent bitmap that the program paints into.
class SkinImage : public QWidget {
  public:
    enum class Fit { TopLeft, Stretch };

    explicit SkinImage(QWidget *parent = nullptr, Fit fit = Fit::TopLeft);

    // The bitmap; after painting into it, call update().
    QImage &picture() { return picture_; }
    const QImage &picture() const { return picture_; }
    void setPicture(const QImage &image);

    std::function<void(QMouseEvent *)> onMouseDown;
    std::function<void()> onClick;
    std::function<void()> onDblClick;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

  private:
    QImage picture_;
    Fit fit_;
};

// A font by face name and character height in pixels.
QFont pixelFont(const QString &family, int pixels, bool bold = false);

} // namespace brevolin::ui
