// The text field of a slot's own formula. It lies over the text part of the
// pattern box, as the text of an editable combo box does, so the box's drop
// arrow stays visible beside it: the arrow, Alt+Down or F4 open the pattern
// list, and Up and Down step through it, which leads back to the patterns.
#pragma once

#include <QLineEdit>
#include <QString>

namespace brevolin::ui {

class PatternBox;

// The last item of the pattern box, after the catalogue's patterns.
QString formulaItemText();

class FormulaField : public QLineEdit {
  public:
    // A child of the box's parent, placed over the box's text part.
    explicit FormulaField(PatternBox *box);

    // Marks the text as not in use (red text) or in use.
    void setInvalid(bool invalid);
    bool invalid() const { return invalid_; }

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    PatternBox *box_;
    bool invalid_ = false;
};

} // namespace brevolin::ui
