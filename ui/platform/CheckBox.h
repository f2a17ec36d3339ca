// A check box whose click callback fires whenever its tick changes, also
// when the program sets it.
#pragma once

#include <QCheckBox>

#include <functional>

namespace brevolin::ui {

class CheckBox : public QCheckBox {
  public:
    explicit CheckBox(QWidget *parent = nullptr);

    bool ticked() const { return isChecked(); }
    void setTicked(bool on);

    std::function<void()> onClick;
};

} // namespace brevolin::ui
