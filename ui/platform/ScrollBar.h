// A horizontal scroll bar with the editor's keys and thumb: QScrollBar's
// value, valueChanged (only on a real change, by user and program alike) and
// tool tip, plus the step of a click beside the thumb. Left and Down lower the
// value, Right and Up raise it; with the keyboard focus the thumb shows a
// dotted focus frame.
#pragma once

#include <QScrollBar>

namespace brevolin::ui {

class ScrollBar : public QScrollBar {
    Q_OBJECT
    // The step of a click beside the thumb. Kept apart from Qt's page step,
    // which would also size the thumb: every bar shows the same thumb.
    Q_PROPERTY(int largeChange READ largeChange WRITE setLargeChange)

  public:
    explicit ScrollBar(QWidget *parent = nullptr);

    void setLargeChange(int step) { largeChange_ = step; }
    int largeChange() const { return largeChange_; }

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    int largeChange_ = 1;
};

} // namespace brevolin::ui
