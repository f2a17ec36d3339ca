#include "platform/ComboBoxes.h"

#include "platform/FocusFrame.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleOptionComboBox>

namespace brevolin::ui {

namespace {

// Some styles open a pick-only list as a menu over the current item, as tall
// as all its items and deaf to the visible-item limit; this one asks for the
// plain drop-down list below the box, with a scroll bar past the limit.
class DropDownListStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

PatternBox::PatternBox(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    auto *listStyle = new DropDownListStyle;
    listStyle->setParent(this);
    setStyle(listStyle);
}

void PatternBox::paintEvent(QPaintEvent *event) {
    QComboBox::paintEvent(event);
    if (!hasFocus())
        return;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect text =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    drawFocusFrame(this, text.adjusted(-1, 0, 1, 0));
}

FormatBox::FormatBox(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &FormatBox::textEditedByUser);
}

void FormatBox::typeText(const QString &text) {
    lineEdit()->setText(text);
    textEditedByUser(text);
}

void FormatBox::textEditedByUser(const QString &text) {
    if (currentIndex() != -1) {
        // Dropping the choice would also clear the field; keep what was typed.
        const int cursor = lineEdit()->cursorPosition();
        setCurrentIndex(-1);
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(cursor);
    }
}

} // namespace brevolin::ui
