#include "platform/ComboBoxes.h"

#include "platform/Application.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace brevolin::ui {

PatternBox::PatternBox(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this] {
        if (onChange)
            runHandler(onChange);
    });
}

FormatBox::FormatBox(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(this, &QComboBox::activated, this, [this] {
        if (onChange)
            runHandler(onChange);
    });
    connect(lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { runHandler([&] { textEditedByUser(text); }); });
}

void FormatBox::typeText(const QString &text) {
    lineEdit()->setText(text);
    textEditedByUser(text);
}

void FormatBox::textEditedByUser(const QString &text) {
    if (currentIndex() != -1) {
        // Dropping the choice would also clear the field; keep what was typed.
        const int cursor = lineEdit()->cursorPosition();
        {
            const QSignalBlocker block(this);
            setCurrentIndex(-1);
        }
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(cursor);
    }
    if (onChange)
        onChange();
}

} // namespace brevolin::ui
