// Editing the selected slot: loading it into the controls, saving the
// controls into the slot being left, the eight control handlers, selecting
// by preview, mixing by double click.
#include "MainWindow.h"

#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/ScrollBar.h"
#include "platform/TabControl.h"

namespace brevolin::ui {

void MainWindow::setLabelBold(int slot, bool bold) {
    QFont f = viewLabels_.at(slot)->font();
    f.setBold(bold);
    viewLabels_.at(slot)->setFont(f);
}

void MainWindow::loadSelectedSlot() {
    const Sinus &s = sinuses_.at(selectedSlot());
    updatingControls_ = true;
    // Every setter below may raise its control's event; the handlers see
    // updatingControls and leave the slot alone.
    presetCombo->setItemIndex(s.preset);
    noPhasesScroll->setPosition(s.noPhases);
    noPhasesScroll->setHint(QString::number(s.noPhases));
    phaseShiftScroll->setPosition(s.phaseShift);
    phaseShiftScroll->setHint(QString::number(s.phaseShift));
    invertCheck->setTicked(s.invert);
    randomCheck->setTicked(s.randomize);
    randomScroll->setPosition(s.randomAmount);
    startScroll->setPosition(s.startPercent);
    startScroll->setHint(QString::number(s.startPercent));
    endScroll->setHint(QString::number(s.endPercent));
    endScroll->setPosition(s.endPercent);
    randomScroll->setHint(QString::number(s.randomAmount));
    updatingControls_ = false;
    setLabelBold(selectedSlot(), true);
}

void MainWindow::storeLeavingSlot(bool &) {
    const int leaving = selectedSlot();
    Sinus &s = sinuses_.at(leaving);
    s.preset = presetCombo->itemIndex();
    s.phaseShift = phaseShiftScroll->position();
    s.noPhases = noPhasesScroll->position();
    s.invert = invertCheck->ticked();
    s.randomize = randomCheck->ticked();
    s.randomAmount = randomScroll->position();
    s.startPercent = startScroll->position();
    s.endPercent = endScroll->position();
    setLabelBold(leaving, false);
    presetCombo->setFocus();
}

void MainWindow::noPhasesScrollChange() {
    if (updatingControls_)
        return;
    noPhasesScroll->setHint(QString::number(noPhasesScroll->position()));
    sinuses_.at(selectedSlot()).noPhases = noPhasesScroll->position();
    regenerate();
}

void MainWindow::presetComboChange() {
    if (updatingControls_)
        return;
    sinuses_.at(selectedSlot()).preset = presetCombo->itemIndex();
    viewLabels_.at(selectedSlot())->setText(presetCombo->currentText());
    regenerate();
}

void MainWindow::invertCheckClick() {
    if (updatingControls_)
        return;
    sinuses_.at(selectedSlot()).invert = invertCheck->ticked();
    regenerate();
}

void MainWindow::phaseShiftScrollChange() {
    if (updatingControls_)
        return;
    phaseShiftScroll->setHint(QString::number(phaseShiftScroll->position()));
    sinuses_.at(selectedSlot()).phaseShift = phaseShiftScroll->position();
    regenerate();
}

void MainWindow::randomScrollChange() {
    if (updatingControls_)
        return;
    randomScroll->setHint(QString::number(randomScroll->position()));
    sinuses_.at(selectedSlot()).randomAmount = randomScroll->position();
    regenerate();
}

void MainWindow::randomCheckClick() {
    if (updatingControls_)
        return;
    sinuses_.at(selectedSlot()).randomize = randomCheck->ticked();
    regenerate();
}

void MainWindow::startScrollChange() {
    if (updatingControls_)
        return;
    startScroll->setHint(QString::number(startScroll->position()));
    sinuses_.at(selectedSlot()).startPercent = startScroll->position();
    regenerate();
}

void MainWindow::endScrollChange() {
    if (updatingControls_)
        return;
    endScroll->setHint(QString::number(endScroll->position()));
    sinuses_.at(selectedSlot()).endPercent = endScroll->position();
    regenerate();
}

// No saving step here: every control change has already reached the slot.
void MainWindow::selectSlot(int slot) {
    setLabelBold(selectedSlot(), false);
    sinusTab->selectTabSilently(slot);
    loadSelectedSlot();
    presetCombo->setFocus();
}

void MainWindow::toggleMix(int slot) {
    ImageControl *preview = views_.at(slot);
    if (mixed_.at(slot)) {
        // The last mixed slot stays mixed: the master table needs one.
        if (mixCount_ > 1) {
            --mixCount_;
            hilite(preview, qRgb(0, 0, 0));
            mixed_[slot] = false;
        }
    } else {
        ++mixCount_;
        hilite(preview, hiliteColor_);
        mixed_[slot] = true;
    }
    snip(preview, palette().color(QPalette::Window).rgb());
    regenerate();
}

} // namespace brevolin::ui
