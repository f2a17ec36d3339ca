// Shuffle, Lines and Slide.
#include "MainWindow.h"

#include "Random.h"
#include "WavePainters.h"
#include "WaveView.h"
#include "platform/BitmapView.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"
#include "platform/ScrollBar.h"

#include <QPushButton>
#include <QTimer>

namespace brevolin::ui {

// Every view shows points or lines anew.
void MainWindow::redrawAllPreviews() {
    for (WaveView *view : views_)
        view->setLinesMode(linesMode_);
    ui_.masterView->setLinesMode(linesMode_);
}

void MainWindow::dropFocus() {
    QWidget *focused = focusWidget();
    // A view reached by the keyboard keeps the focus: its menu and keys go
    // on working without a round of Tab.
    if (focused && !qobject_cast<BitmapView *>(focused)) {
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
    model_->shuffle();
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
        model_->endSlide();
    } else {
        model_->beginSlide();
        ui_.slideTimer->start();
    }
    ui_.slideButton->setText(ui_.slideTimer->isActive() ? QStringLiteral("Stop")
                                                        : QStringLiteral("Slide"));
    dropFocus();
}

// The selected slot's phase shift moves on by 2, from 0 again past 179.
void MainWindow::slideStep() {
    model_->slideStep();
}

} // namespace brevolin::ui
