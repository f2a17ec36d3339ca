// Editing the selected slot: loading it into the controls, the one change
// road of every slot control, saving the controls into the slot being left,
// selecting by preview, mixing by double click, and loading a whole design.
#include "MainWindow.h"

#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/ScrollBar.h"
#include "platform/SpinEdit.h"
#include "platform/TabControl.h"

#include <algorithm>

namespace brevolin::ui {

void MainWindow::setLabelBold(int slot, bool bold) {
    QFont f = viewLabels_.at(slot)->font();
    f.setBold(bold);
    viewLabels_.at(slot)->setFont(f);
}

std::int32_t MainWindow::mixCount() const {
    return std::int32_t(std::count(design_.mixed.begin(), design_.mixed.end(), true));
}

void MainWindow::readSlotControls(Sinus &slot) const {
    slot.preset = presetCombo->itemIndex();
    slot.invert = invertCheck->ticked();
    slot.randomize = randomCheck->ticked();
    for (std::size_t n = 0; n < kSlotSettings.size(); ++n)
        slot.*kSlotSettings[n].member = settingBars_[n]->position();
}

void MainWindow::loadSelectedSlot() {
    design_.selectedSlot = sinusTab->tabIndex();
    const Sinus &s = design_.slots.at(selectedSlot());
    updatingControls_ = true;
    // Every setter below may raise its control's event; the handlers see
    // updatingControls and leave the slot alone.
    presetCombo->setItemIndex(s.preset);
    invertCheck->setTicked(s.invert);
    randomCheck->setTicked(s.randomize);
    for (std::size_t n = 0; n < kSlotSettings.size(); ++n) {
        const std::int32_t value = s.*kSlotSettings[n].member;
        settingBars_[n]->setPosition(value);
        settingBars_[n]->setHint(QString::number(value));
    }
    updatingControls_ = false;
    setLabelBold(selectedSlot(), true);
}

void MainWindow::storeLeavingSlot(bool &) {
    const int leaving = selectedSlot();
    readSlotControls(design_.slots.at(leaving));
    setLabelBold(leaving, false);
    presetCombo->setFocus();
}

void MainWindow::slotControlChanged() {
    if (updatingControls_)
        return;
    const int slot = selectedSlot();
    readSlotControls(design_.slots.at(slot));
    for (ScrollBar *bar : settingBars_)
        bar->setHint(QString::number(bar->position()));
    viewLabels_.at(slot)->setText(presetCombo->currentText());
    regenerate();
}

void MainWindow::selectSlot(int slot) {
    setLabelBold(selectedSlot(), false);
    sinusTab->selectTabSilently(slot);
    loadSelectedSlot();
    presetCombo->setFocus();
}

void MainWindow::toggleMix(int slot) {
    ImageControl *preview = views_.at(slot);
    if (design_.mixed.at(slot)) {
        // The last mixed slot stays mixed: the master table needs one.
        if (mixCount() > 1) {
            hilite(preview, qRgb(0, 0, 0));
            design_.mixed[slot] = false;
        }
    } else {
        hilite(preview, hiliteColor_);
        design_.mixed[slot] = true;
    }
    snip(preview, palette().color(QPalette::Window).rgb());
    regenerate();
}

void MainWindow::setDesign(const Design &design) {
    setLabelBold(selectedSlot(), false);
    design_.slots = design.slots;
    design_.mixed = design.mixed;
    design_.stretch = design.stretch;
    design_.seed = design.seed;
    // The format box and the spin edits report back what they show.
    dataFormatComboBox->setItemIndex(design.format);
    applySelectedFormat();
    minEdit->setValue(design.minimum);
    maxEdit->setValue(design.maximum);
    noPointsEdit->setValue(design.points);
    for (int n = 0; n < kSlotCount; ++n)
        viewLabels_[n]->setText(presetCombo->itemText(design.slots[n].preset));
    sinusTab->selectTabSilently(design.selectedSlot);
    loadSelectedSlot();
    // Every preview is drawn anew, which also clears the frames of the
    // slots no longer mixed; the mixed ones get theirs back.
    redrawAllPreviews();
}

} // namespace brevolin::ui
