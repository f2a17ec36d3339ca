// A horizontal scroll bar whose change callback fires exactly when the
// position really changes, whether the user or the program moved it. A set
// position is clamped into the range. The hint is the tooltip. Left and Down
// lower the position, Right and Up raise it; with the keyboard focus the
// thumb shows a dotted focus frame.
#pragma once

#include <QScrollBar>

#include <functional>

namespace brevolin::ui {

class ScrollBar : public QScrollBar {
  public:
    explicit ScrollBar(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum) { QScrollBar::setRange(minimum, maximum); }
    int position() const { return value(); }
    void setPosition(int position); // clamped; fires onChange on change
    // The step of a click beside the thumb. Kept apart from Qt's page step,
    // which would also size the thumb: every bar shows the same thumb.
    void setLargeChange(int step) { largeChange_ = step; }
    int largeChange() const { return largeChange_; }
    void setHint(const QString &hint) { setToolTip(hint); }
    QString hint() const { return toolTip(); }

    std::function<void()> onChange;

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    int largeChange_ = 1;
};

} // namespace brevolin::ui
