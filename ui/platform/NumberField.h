// A spin edit: a text field with up and down arrows, with QSpinBox's names
// (value, setValue, minimum, maximum, setRange, valueChanged). Typing is not
// limited: value() is the whole number the text holds, and may lie outside
// the range until the control loses the keyboard focus, which brings it back
// into range. Text that is not a whole number stands for the last valid
// value; leaving the field or settling it puts that number back into the
// text.
#pragma once

#include <QAbstractSpinBox>

#include <cstdint>
#include <optional>

namespace brevolin::ui {

// The 32-bit whole number a text holds (leading blanks and a sign allowed).
std::optional<std::int32_t> parseWholeNumber(const QString &text);

class NumberField : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(int minimum READ minimum)
    Q_PROPERTY(int maximum READ maximum)

  public:
    explicit NumberField(QWidget *parent = nullptr);

    void setRange(std::int32_t minimum, std::int32_t maximum);
    std::int32_t minimum() const { return min_; }
    std::int32_t maximum() const { return max_; }

    std::int32_t value() const;
    // Stores the value brought into range, as the arrows do.
    void setValue(std::int64_t v);
    void setValue(int v) { setValue(std::int64_t(v)); }
    void setText(const QString &text); // as if typed

    // Brings a value typed outside the range back into it and puts the last
    // valid value back over text that is not a whole number (what losing the
    // keyboard focus and Enter do). The text's own undo history goes.
    void confirm();
    // Puts the last valid value back over text that is not a whole number and
    // leaves a typed number as it is, even outside the range; returns value().
    std::int32_t settle();

    void stepBy(int steps) override;

    QValidator::State validate(QString &, int &) const override { return QValidator::Acceptable; }
    void fixup(QString &) const override {}

  Q_SIGNALS:
    // Each time a value is confirmed or set (then within the range), also
    // when it is the value the field held: a confirmed number is one edit.
    void valueChanged(int value);

  protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    std::int32_t clamp(std::int64_t v) const;
    std::int32_t min_ = 0;
    std::int32_t max_ = 0;
    std::int32_t lastValid_ = 0; // the last number the text held when settled or set
};

} // namespace brevolin::ui
