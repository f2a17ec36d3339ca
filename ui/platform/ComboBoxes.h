// The two combo boxes of the editor. Both report only the user's choices:
// setting the item index from the program raises no change.
#pragma once

#include <QComboBox>

#include <functional>

namespace brevolin::ui {

// A pick-only drop-down list (no typing, no completion).
class PatternBox : public QComboBox {
  public:
    explicit PatternBox(QWidget *parent = nullptr);
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int index) { setCurrentIndex(index); }

    std::function<void()> onChange;
};

// An editable drop-down: picking an item chooses it; editing the text so
// that it is no longer the chosen item leaves no item chosen (index -1).
class FormatBox : public QComboBox {
  public:
    explicit FormatBox(QWidget *parent = nullptr);
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int index) { setCurrentIndex(index); }
    void setHint(const QString &hint) { setToolTip(hint); }
    QString hint() const { return toolTip(); }
    // As if the user typed this text over the box's text.
    void typeText(const QString &text);

    std::function<void()> onChange;

  private:
    void textEditedByUser(const QString &text);
};

} // namespace brevolin::ui
