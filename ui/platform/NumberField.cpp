/*
 * Turns typed text into a 32-bit whole number and keeps the last valid one in lastValid_, which
 * text that is not a number falls back to. Enter and a real loss of focus both lead to confirm,
 * arriving either through the widget's own key and focus handlers or through the filter on its
 * inner line edit. Confirm first settles the text. If the number lies outside min_..max_, confirm
 * hands it to setValue, which clamps it, rewrites the text and emits; otherwise it emits the typed
 * number unchanged.
 */
#include "platform/NumberField.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace brevolin::ui {

std::optional<std::int32_t> parseWholeNumber(const QString &text) {
    // Only plain spaces are skipped; a trailing space or any other character fails the digit test
    // below.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Empty text, blanks alone or a lone sign give no number.
    if (i == text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Checking after every digit keeps magnitude small for long input, and letting it reach
        // max + 1 admits "-2147483648"; "2147483648" passes here but is refused below.
        if (magnitude > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(v);
}

NumberField::NumberField(QWidget *parent) : QAbstractSpinBox(parent) {
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Matches lastValid_'s starting 0.
    lineEdit()->setText("0");
    // The inner edit receives focus and keys itself, so this filter is what lets them reach
    // confirm.
    lineEdit()->installEventFilter(this);
}

void NumberField::confirm() {
    const std::int32_t v = settle();
    // With range 0..100 and text "250": settle gives 250, clamp gives 100, so setValue stores 100,
    // shows "100" and emits once; the return keeps a second emit away.
    if (clamp(v) != v) {
        setValue(v);
        return;
    }
    // The confirmed text is no edit of the field's own any more: its undo
    // history goes, and the undo keys reach the design.
    const int cursor = lineEdit()->cursorPosition();
    // Re-setting the same text drops the line edit's undo history and moves the cursor to the end,
    // hence the restore.
    lineEdit()->setText(lineEdit()->text());
    lineEdit()->setCursorPosition(cursor);
    Q_EMIT valueChanged(lastValid_);
}

std::int32_t NumberField::settle() {
    // Text "12a" with lastValid_ 7 becomes "7" and 7 is returned.
    if (const auto typed = parseWholeNumber(lineEdit()->text()))
        lastValid_ = *typed;
    else
        lineEdit()->setText(QString::number(lastValid_));
    return lastValid_;
}

namespace {

// A popup menu or another application taking the keyboard for a while is
// not a move to another control: the value stays as typed.
bool confirmsOnLeaving(const QEvent *event) {
    const auto reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

} // namespace

bool NumberField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lineEdit() && event->type() == QEvent::FocusOut && confirmsOnLeaving(event))
        confirm();
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            confirm();
    }
    // The event always goes on to the base filter; nothing is swallowed here.
    return QAbstractSpinBox::eventFilter(watched, event);
}

void NumberField::setRange(std::int32_t minimum, std::int32_t maximum) {
    min_ = minimum;
    max_ = maximum;
}

std::int32_t NumberField::value() const {
    // Read live from the text, so a typed out-of-range number is reported before any confirm.
    return parseWholeNumber(lineEdit()->text()).value_or(lastValid_);
}

std::int32_t NumberField::clamp(std::int64_t v) const {
    // The default 0..0 therefore leaves every 32-bit value allowed.
    if (max_ <= min_) // an empty range does not limit
        return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    return std::int32_t(std::clamp<std::int64_t>(v, min_, max_));
}

void NumberField::setValue(std::int64_t v) {
    lastValid_ = clamp(v);
    lineEdit()->setText(QString::number(lastValid_));
    Q_EMIT valueChanged(lastValid_);
}

void NumberField::setText(const QString &text) {
    lineEdit()->setText(text);
}

void NumberField::stepBy(int steps) {
    // Summed in 64 bits: 2147483647 + 1 is clamped back instead of wrapping.
    setValue(std::int64_t(value()) + steps);
    selectAll();
}

// Keys reach the spin edit, which hands them to its text straight, past
// the text's event filter.
void NumberField::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        confirm();
    QAbstractSpinBox::keyPressEvent(event);
}

void NumberField::focusOutEvent(QFocusEvent *event) {
    // The base handler runs first, then the text is confirmed.
    QAbstractSpinBox::focusOutEvent(event);
    if (confirmsOnLeaving(event))
        confirm();
}

} // namespace brevolin::ui
