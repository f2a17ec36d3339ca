// Shuffle, Lines and Slide.
#include "MainWindow.h"

#include "Random.h"
#include "WavePainters.h"
#include "platform/BitmapView.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"
#include "platform/ScrollBar.h"

#include <QPushButton>
#include <QTimer>

namespace brevolin::ui {

void MainWindow::redrawAllPreviews() {
    const std::int32_t count = viewSampling(ui_.slotAView->width(), ui_.slotAView->height()).points;
    for (SampleArray &row : slotTables_)
        row.setLength(count);
    for (int n = 0; n < kSlotCount; ++n) {
        BitmapView *preview = views_[n];
        const ViewSampling v = viewSampling(preview->width(), preview->height());
        sampleSlot(v.points, v.low, v.high, design_.slots[n], slotTables_[n]);
        draw(preview, count, slotTables_[n]);
    }
    regenerate();
}

void MainWindow::dropFocus() {
    if (QWidget *focused = focusWidget()) {
        focused->clearFocus();
        // A spin edit confirms its value on losing the focus; make sure it
        // does so also when the window is not the active one.
        for (QWidget *w = focused; w && w != this; w = w->parentWidget())
            if (auto *spin = dynamic_cast<NumberField *>(w))
                spin->confirm();
    }
    if (isVisible() && !isActiveWindow())
        activateWindow();
}

void MainWindow::shuffle() {
    ui_.shuffleButton->setText(QStringLiteral("Shuffling"));
    Random &rng = programRandom();
    rng.randomize();
    // Patterns 0 and 1 are never drawn, nor is the formula item; phase
    // shifts stop at 178. A formula gives way to the drawn pattern and is
    // kept for the slot's formula item.
    for (int n = 0; n < kSlotCount; ++n) {
        const std::int32_t p = 2 + rng.below(kPatternCount - 2);
        const std::int32_t h = rng.below(179);
        WaveSlot &s = design_.slots[n];
        if (s.isFormula())
            formulaMemory_[n] = QString::fromStdString(s.formula);
        s.pattern = p;
        s.phaseShift = h;
        s.formula.clear();
        s.formulaMax.reset();
        s.formulaMin.reset();
        showSlotCaption(n);
    }
    loadSelectedSlot();
    redrawAllPreviews();
    ui_.shuffleButton->setText(QStringLiteral("Shuffle"));
}

void MainWindow::toggleLines() {
    dropFocus();
    linesMode_ = !linesMode_;
    ui_.linesButton->setText(linesMode_ ? QStringLiteral("Points") : QStringLiteral("Lines"));
    redrawAllPreviews();
}

// A whole run of Slide is one step to undo.
void MainWindow::toggleSlide() {
    if (ui_.slideTimer->isActive()) {
        ui_.slideTimer->stop();
        history_.endRun();
    } else {
        history_.beginRun();
        ui_.slideTimer->start();
    }
    ui_.slideButton->setText(ui_.slideTimer->isActive() ? QStringLiteral("Stop")
                                                        : QStringLiteral("Slide"));
    dropFocus();
}

// The wrapping tick regenerates twice, at 0 and at 2.
void MainWindow::slideStep() {
    if (ui_.shiftBar->position() > 179)
        ui_.shiftBar->setPosition(0);
    ui_.shiftBar->setPosition(ui_.shiftBar->position() + 2);
}

} // namespace brevolin::ui
