// Editing the selected slot: the slot editor and the previews show what the
// model holds, and each control passes its own value to the model.
#include "MainWindow.h"

#include "Errors.h"
#include "Formula.h"
#include "FormulaField.h"
#include "WaveView.h"
#include "platform/BitmapView.h"
#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"
#include "platform/ScrollBar.h"
#include "platform/SlotTabBar.h"

#include <QFontMetrics>
#include <QSignalBlocker>

#include <algorithm>
#include <string>
#include <utility>

namespace brevolin::ui {

void MainWindow::setLabelBold(int slot, bool bold) {
    QFont f = viewLabels_.at(slot)->font();
    if (f.bold() == bold)
        return;
    f.setBold(bold);
    viewLabels_.at(slot)->setFont(f);
    // Bold text is wider: a formula is shortened anew.
    if (waveSlot(slot).isFormula())
        showSlotCaption(slot);
}

void MainWindow::showSlotCaption(int slot) {
    const WaveSlot &s = waveSlot(slot);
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
    fieldFormula_ = shown ? waveSlot(selectedSlot()).formula : std::string();
    if (shown) {
        ui_.formulaField->setText(QString::fromStdString(fieldFormula_));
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

void MainWindow::editModel(const std::function<void()> &setter) {
    try {
        setter();
    } catch (...) {
        // The model kept its values; so do the controls.
        showSelectedSlot();
        showOutput();
        throw;
    }
}

void MainWindow::showSelectedSlot() {
    const int slot = selectedSlot();
    const WaveSlot &s = waveSlot(slot);
    if (boldSlot_ != slot) {
        setLabelBold(boldSlot_, false);
        boldSlot_ = slot;
    }
    {
        const QSignalBlocker tabs(ui_.slotTabs);
        ui_.slotTabs->setCurrentIndex(slot);
    }
    {
        const QSignalBlocker pattern(ui_.patternBox);
        ui_.patternBox->setCurrentIndex(s.isFormula() ? kFormulaItem : s.pattern);
    }
    {
        const QSignalBlocker invert(ui_.invertCheck);
        ui_.invertCheck->setChecked(s.invert);
    }
    {
        const QSignalBlocker noise(ui_.noiseCheck);
        ui_.noiseCheck->setChecked(s.noiseOn);
    }
    for (std::size_t n = 0; n < kSlotSettings.size(); ++n) {
        const std::int32_t value = s.*kSlotSettings[n].member;
        const QSignalBlocker bar(settingBars_[n]);
        settingBars_[n]->setValue(value);
        settingBars_[n]->setToolTip(QString::number(value));
    }
    // The field keeps its text (and its own undo) while it stands for the
    // slot's formula, also while it holds text that is not in use.
    if (s.isFormula() == ui_.formulaField->isHidden() || s.formula != fieldFormula_)
        showFormulaField(s.isFormula());
    setLabelBold(slot, true);
}

void MainWindow::showSlot(int slot) {
    showSlotCaption(slot);
    views_.at(std::size_t(slot))->setTable(&model_->slotTable(slot));
    if (slot == selectedSlot())
        showSelectedSlot();
}

void MainWindow::showMix(int slot) {
    views_.at(std::size_t(slot))->setMixed(mixed(slot));
}

void MainWindow::formulaEdited() {
    giveFieldFormula(false);
}

void MainWindow::giveFieldFormula(bool revise) {
    const int slot = selectedSlot();
    const std::string text = ui_.formulaField->text().toStdString();
    const std::string last = std::exchange(fieldFormula_, text);
    try {
        if (revise)
            model_->reviseFormula(slot, text);
        else
            model_->setFormula(slot, text);
    } catch (const FormulaError &e) {
        fieldFormula_ = last;
        showFormulaError(QString::fromStdString(e.what()));
        return;
    } catch (const BrevolinError &e) {
        // Undefined, or beyond its bounds, at a sampled angle between the
        // ones the scan looked at (the message says where): the slot keeps
        // the formula it had.
        fieldFormula_ = last;
        showFormulaError(QString::fromStdString(e.what()));
        return;
    }
    showFormulaError(QString());
}

void MainWindow::selectSlot(int slot) {
    model_->selectSlot(slot);
    ui_.patternBox->setFocus();
}

void MainWindow::toggleMix(int slot) {
    model_->toggleMix(slot);
}

void MainWindow::setDesign(const Design &design) {
    model_->setDesign(design);
}

} // namespace brevolin::ui
