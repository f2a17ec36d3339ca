// The two combo boxes of the editor, with QComboBox's own properties and
// signals: currentIndex, currentIndexChanged (by user and program alike; the
// window sets them from the model under a QSignalBlocker) and the tool tip.
#pragma once

#include <QComboBox>

namespace brevolin::ui {

// A pick-only drop-down list (no typing, no completion).
// It shows the keyboard focus as a dotted frame round its text.
class PatternBox : public QComboBox {
    Q_OBJECT

  public:
    explicit PatternBox(QWidget *parent = nullptr);

  protected:
    void paintEvent(QPaintEvent *event) override;
};

// An editable drop-down: picking an item chooses it; editing the text so
// that it is no longer the chosen item leaves no item chosen (index -1)
// and keeps the typed text.
class FormatBox : public QComboBox {
    Q_OBJECT

  public:
    explicit FormatBox(QWidget *parent = nullptr);
    // As if the user typed this text over the box's text.
    void typeText(const QString &text);

  private:
    void textEditedByUser(const QString &text);
};

} // namespace brevolin::ui
