// Passive controls of the shaped windows. Both take every mouse press they
// get, so a press on them never falls through to the window underneath;
// whoever wants a press to drag the window connects to pressed().
#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

class QMouseEvent;

namespace brevolin::ui {

// An image control owning a persistent bitmap that the program paints into.
class SkinImage : public QWidget {
    Q_OBJECT

  public:
    enum class Fit { TopLeft, Stretch };

    explicit SkinImage(QWidget *parent = nullptr, Fit fit = Fit::TopLeft);

    // The bitmap; after painting into it, call update().
    QImage &picture() { return picture_; }
    const QImage &picture() const { return picture_; }
    void setPicture(const QImage &image);

  Q_SIGNALS:
    void pressed(QMouseEvent *event);
    void clicked();
    void doubleClicked();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

  private:
    QImage picture_;
    Fit fit_;
};

// A label whose background is the window color and that reports presses.
class SkinLabel : public QLabel {
    Q_OBJECT

  public:
    explicit SkinLabel(const QString &text, QWidget *parent = nullptr);

  Q_SIGNALS:
    void pressed(QMouseEvent *event);
    void clicked();
    void doubleClicked();

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// A font by face name and character height in pixels.
QFont pixelFont(const QString &family, int pixels, bool bold = false);

} // namespace brevolin::ui
