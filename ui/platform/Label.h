// A caption label that paints its background in its parent's color and
// reports the mouse as QAbstractButton does: pressed (with the press, as the
// windows drag from most of their labels), clicked and doubleClicked. A press
// or double click that nothing listens to goes on to the window.
#pragma once

#include <QLabel>

class QMouseEvent;

namespace brevolin::ui {

class Label : public QLabel {
    Q_OBJECT

  public:
    explicit Label(const QString &text = {}, QWidget *parent = nullptr);

  Q_SIGNALS:
    void pressed(QMouseEvent *event);
    void clicked();
    void doubleClicked();

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace brevolin::ui
