// Editing the selected slot: loading it into the controls, the one change
// road of every slot control, saving the controls into the slot being left,
// selecting by preview, mixing by double click, and loading a whole design.
#include "MainWindow.h"

#include "Errors.h"
#include "Formula.h"
#include "FormulaField.h"
#include "platform/BitmapView.h"
#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"
#include "platform/ScrollBar.h"
#include "platform/SlotTabBar.h"

#include <QFontMetrics>

#include <algorithm>
#include <string>

namespace brevolin::ui {

void MainWindow::setLabelBold(int slot, bool bold) {
    QFont f = viewLabels_.at(slot)->font();
    f.setBold(bold);
    viewLabels_.at(slot)->setFont(f);
    // Bold text is wider: a formula is shortened anew.
    if (design_.slots.at(slot).isFormula())
        showSlotCaption(slot);
}

void MainWindow::showSlotCaption(int slot) {
    const WaveSlot &s = design_.slots.at(slot);
    Label *label = viewLabels_.at(slot);
    if (!s.isFormula()) {
        label->setText(ui_.patternBox->itemText(s.pattern));
        label->setToolTip(QString());
        return;
    }
    const QString formula = QString::fromStdString(s.formula);
    label->setText(QFontMetrics(label->font()).elidedText(formula, Qt::ElideRight, label->width()));
    label->setToolTip(formula);
}

namespace {

// The text broken at a word into two lines of at most width pixels, the
// second shortened with "…" when the rest does not fit.
QString twoLines(const QString &text, const QFont &font, int width) {
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    qsizetype cut = text.size();
    while (cut > 0 && metrics.horizontalAdvance(text.left(cut)) > width)
        cut = text.lastIndexOf(QLatin1Char(' '), cut - 1);
    if (cut <= 0) // no blank early enough: the first line takes what fits
        return metrics.elidedText(text, Qt::ElideRight, width);
    return text.left(cut) + QLatin1Char('\n') +
           metrics.elidedText(text.mid(cut + 1), Qt::ElideRight, width);
}

} // namespace

void MainWindow::showFormulaError(const QString &message) {
    ui_.formulaField->setInvalid(!message.isEmpty());
    ui_.formulaErrorLabel->setToolTip(message);
    ui_.formulaErrorLabel->setText(
        twoLines(message, ui_.formulaErrorLabel->font(), ui_.formulaErrorLabel->width()));
    ui_.formulaErrorLabel->setVisible(!message.isEmpty());
}

void MainWindow::showFormulaField(bool shown) {
    showFormulaError(QString());
    // The focus stays on the pattern control, which is the field while shown.
    const QWidget *focused = focusWidget();
    if (shown) {
        ui_.formulaField->setText(QString::fromStdString(design_.slots.at(selectedSlot()).formula));
        ui_.formulaField->show();
        ui_.formulaField->raise();
        // Giving the box the focus (by the program, the Tab key or a click)
        // gives it to the field.
        ui_.patternBox->setFocusProxy(ui_.formulaField);
        if (focused == ui_.patternBox)
            ui_.formulaField->setFocus();
    } else {
        ui_.patternBox->setFocusProxy(nullptr);
        ui_.formulaField->hide();
        if (focused == ui_.formulaField)
            ui_.patternBox->setFocus();
    }
}

std::int32_t MainWindow::mixCount() const {
    return std::int32_t(std::count(design_.mixed.begin(), design_.mixed.end(), true));
}

void MainWindow::readSlotControls(WaveSlot &slot) const {
    // The formula item leaves the pattern alone: the field sets the formula.
    if (ui_.patternBox->itemIndex() != kFormulaItem) {
        slot.pattern = ui_.patternBox->itemIndex();
        slot.formula.clear();
        slot.formulaMax.reset();
        slot.formulaMin.reset();
    }
    slot.invert = ui_.invertCheck->ticked();
    slot.noiseOn = ui_.noiseCheck->ticked();
    for (std::size_t n = 0; n < kSlotSettings.size(); ++n)
        slot.*kSlotSettings[n].member = settingBars_[n]->position();
}

void MainWindow::loadSelectedSlot() {
    design_.selectedSlot = ui_.slotTabs->tabIndex();
    const WaveSlot &s = design_.slots.at(selectedSlot());
    updatingControls_ = true;
    // Every setter below may raise its control's event; the handlers see
    // updatingControls and leave the slot alone.
    ui_.patternBox->setItemIndex(s.isFormula() ? kFormulaItem : s.pattern);
    ui_.invertCheck->setTicked(s.invert);
    ui_.noiseCheck->setTicked(s.noiseOn);
    for (std::size_t n = 0; n < kSlotSettings.size(); ++n) {
        const std::int32_t value = s.*kSlotSettings[n].member;
        settingBars_[n]->setPosition(value);
        settingBars_[n]->setHint(QString::number(value));
    }
    showFormulaField(s.isFormula());
    updatingControls_ = false;
    setLabelBold(selectedSlot(), true);
}

void MainWindow::storeLeavingSlot(bool &) {
    const int leaving = selectedSlot();
    readSlotControls(design_.slots.at(leaving));
    setLabelBold(leaving, false);
    ui_.patternBox->setFocus();
}

void MainWindow::slotControlChanged() {
    if (updatingControls_)
        return;
    const int slot = selectedSlot();
    WaveSlot &s = design_.slots.at(slot);
    const bool formulaChosen = ui_.patternBox->itemIndex() == kFormulaItem;
    if (formulaChosen && !s.isFormula()) {
        s.formula = offeredFormula(slot).formula;
    } else if (!formulaChosen && s.isFormula()) {
        formulaMemory_.at(slot) = QString::fromStdString(s.formula);
    }
    readSlotControls(s);
    if (formulaChosen == ui_.formulaField->isHidden()) {
        showFormulaField(formulaChosen);
        // Ready to type over.
        ui_.patternBox->setFocus();
        if (formulaChosen)
            ui_.formulaField->selectAll();
    }
    for (ScrollBar *bar : settingBars_)
        bar->setHint(QString::number(bar->position()));
    showSlotCaption(slot);
    regenerate();
}

WaveSlot MainWindow::offeredFormula(int slot) const {
    WaveSlot s = design_.slots.at(slot);
    if (!s.isFormula()) {
        // The slot's last formula comes back; a first one is a plain sine.
        const QString &last = formulaMemory_.at(slot);
        s.formula = last.isEmpty() ? std::string(kFirstFormula) : last.toStdString();
    }
    return s;
}

void MainWindow::formulaEdited() {
    if (updatingControls_)
        return;
    WaveSlot &s = design_.slots.at(selectedSlot());
    const std::string text = ui_.formulaField->text().toStdString();
    try {
        sharedFormula(text, FormulaBounds{s.formulaMax, s.formulaMin});
    } catch (const FormulaError &e) {
        showFormulaError(QString::fromStdString(e.what()));
        return;
    }
    const std::string last = s.formula;
    s.formula = text;
    try {
        regenerate();
    } catch (const BrevolinError &e) {
        // Undefined or huge between the angles the scan looked at: the
        // slot goes back to the formula it had.
        s.formula = last;
        showFormulaError(QString::fromStdString(e.what()) +
                         QStringLiteral(" between the scanned angles"));
        regenerate();
        return;
    }
    showFormulaError(QString());
    showSlotCaption(selectedSlot());
}

void MainWindow::selectSlot(int slot) {
    setLabelBold(selectedSlot(), false);
    ui_.slotTabs->selectTabSilently(slot);
    loadSelectedSlot();
    ui_.patternBox->setFocus();
}

void MainWindow::toggleMix(int slot) {
    BitmapView *preview = views_.at(slot);
    if (design_.mixed.at(slot)) {
        // The last mixed slot stays mixed: the master table needs one.
        if (mixCount() > 1) {
            drawMixFrame(preview, qRgb(0, 0, 0));
            design_.mixed[slot] = false;
        }
    } else {
        drawMixFrame(preview, mixFrameColor_);
        design_.mixed[slot] = true;
    }
    cutCorners(preview, palette().color(QPalette::Window).rgb());
    regenerate();
}

void MainWindow::setDesign(const Design &design) {
    setLabelBold(selectedSlot(), false);
    design_.slots = design.slots;
    design_.mixed = design.mixed;
    design_.stretch = design.stretch;
    design_.seed = design.seed;
    design_.comment = design.comment; // not shown, but saved again as it was
    // The format box and the spin edits report back what they show.
    ui_.formatBox->setItemIndex(design.format);
    applySelectedFormat();
    ui_.minimumEdit->setValue(design.minimum);
    ui_.maximumEdit->setValue(design.maximum);
    ui_.pointsEdit->setValue(design.points);
    for (int n = 0; n < kSlotCount; ++n)
        showSlotCaption(n);
    ui_.slotTabs->selectTabSilently(design.selectedSlot);
    loadSelectedSlot();
    // Every preview is drawn anew, which also clears the frames of the
    // slots no longer mixed; the mixed ones get theirs back.
    redrawAllPreviews();
}

} // namespace brevolin::ui
