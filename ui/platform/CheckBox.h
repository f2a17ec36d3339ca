// A tick box without a caption: QCheckBox with its checked property and
// toggled signal, which shows the keyboard focus as a dotted frame round the
// box (the style draws its focus frame round a caption, and there is none).
#pragma once

#include <QCheckBox>

namespace brevolin::ui {

class CheckBox : public QCheckBox {
    Q_OBJECT

  public:
    explicit CheckBox(QWidget *parent = nullptr);

  protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brevolin::ui
