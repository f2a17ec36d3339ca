// A push button that shows the keyboard focus as the painted look's dotted
// frame inside its edge (the style alone shows none).
#pragma once

#include <QPushButton>

namespace brevolin::ui {

class PushButton : public QPushButton {
    Q_OBJECT

  public:
    explicit PushButton(const QString &text, QWidget *parent = nullptr);

  protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brevolin::ui
