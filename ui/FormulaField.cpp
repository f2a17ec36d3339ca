/*
 * Shows a slot's own formula in a line edit laid over the pattern box's text area, where an
 * editable combo box would put its text, and hidden until needed. Its key handler sends popup and
 * list-stepping keys to the box and all other keys to the line edit.
 */
#include "FormulaField.h"

#include "platform/ComboBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace brevolin::ui {

QString formulaItemText() {
    return QStringLiteral("Your own formula\u2026");
}

FormulaField::FormulaField(PatternBox *box) : QLineEdit(box->parentWidget()), box_(box) {
    // Where an editable box of the same style would put its text.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect text = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, box);
    // The style's rectangle is in the box's coordinates, while the field is a child of the box's
    // parent, so it is moved by the box's top-left corner.
    setGeometry(text.translated(box->geometry().topLeft()));
    setFrame(false);
    setFont(box->font());
    setToolTip(QStringLiteral(
        "A function of x, the angle in degrees (one phase is 0 to 180):\n"
        "numbers, x, pi, + - * / ^, brackets,\n"
        "sin cos tan (of radians), abs sqrt exp log floor ceil, min(a, b) max(a, b).\n"
        "sin(x*pi/90) is Complete Sinus. The arrow or Alt+Down opens the patterns."));
    hide();
}

void FormulaField::setInvalid(bool invalid) {
    invalid_ = invalid;
    QPalette p = palette();
    // Valid text takes the application palette's text colour, not the field's earlier one.
    p.setColor(QPalette::Text,
               invalid ? QColor(176, 0, 0) : QApplication::palette().color(QPalette::Text));
    setPalette(p);
}

void FormulaField::keyPressEvent(QKeyEvent *event) {
    const bool alt = event->modifiers() & Qt::AltModifier;
    const int key = event->key();
    // This check comes before the plain arrows, so Alt+Up and Alt+Down open the list instead of
    // stepping through it.
    if (key == Qt::Key_F4 || (alt && (key == Qt::Key_Down || key == Qt::Key_Up))) {
        box_->showPopup();
        return;
    }
    // As in an editable combo box, the arrows step through the list.
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
        key == Qt::Key_PageDown) {
        // The box receives the same key event and changes its current item.
        QApplication::sendEvent(box_, event);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace brevolin::ui
