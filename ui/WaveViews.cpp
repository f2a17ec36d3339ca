// Sampling into the window's tables, the regeneration after every edit and
// the wave view painters.
#include "MainWindow.h"

#include "Random.h"
#include "WavePainters.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/TabControl.h"

#include <string>

namespace brevolin::ui {

// Every sampling starts its noise from the seed shown, as the generator does
// for a design with that seed: the views and the exported tables agree.
void MainWindow::generate(std::int32_t count, std::int32_t low, std::int32_t high,
                          const Sinus &slot, SampleArray &target) {
    noiseRandom_.useDeterministicClock(shownSeed_);
    brevolin::generate(count, low, high, slot, target, noiseRandom_);
}

void MainWindow::genFinal(std::int32_t count, std::int32_t low, std::int32_t high) {
    noiseRandom_.useDeterministicClock(shownSeed_);
    brevolin::genFinal(count, low, high, design_.slots, design_.mixed, slotData_, finalData_,
                       noiseRandom_);
}

// Drawn from the program's generator, so that a seeded session (the tests)
// repeats its noise too.
void MainWindow::pickNoiseSeed() {
    shownSeed_ = design_.seed ? *design_.seed : programRandom().bits();
}

void MainWindow::scaleData(std::int32_t minimum, std::int32_t maximum) {
    std::string caption;
    // The label shows whatever the scaling got to, also when it fails.
    struct CaptionOnExit {
        Label *label;
        std::string &text;
        ~CaptionOnExit() { label->setText(QString::fromStdString(text)); }
    } onExit{ui_.scaleLabel, caption};
    brevolin::scaleData(minimum, maximum, finalData_, caption);
}

// Every edit of a slot or the mix ends here; it counts as an edit even
// when the sampling fails.
void MainWindow::regenerate() {
    noteDesignEdit();
    pickNoiseSeed();
    const int t = selectedSlot();
    ImageControl *preview = views_.at(t);
    const ViewSampling v = viewSampling(preview->width(), preview->height());
    for (SampleArray &row : slotData_)
        row.setLength(v.points);
    generate(v.points, v.low, v.high, design_.slots.at(t), slotData_.at(t));
    draw(preview, v.points, slotData_.at(t));
    const ViewSampling master = viewSampling(ui_.masterView->width(), ui_.masterView->height());
    genFinal(master.points, master.low, master.high);
    for (int n = 0; n < kSlotCount; ++n)
        if (design_.mixed[n])
            hilite(views_[n], hiliteColor_);
    draw(ui_.masterView, master.points, finalData_);
    const QRgb windowColor = palette().color(QPalette::Window).rgb();
    snip(ui_.masterView, windowColor);
    for (ImageControl *view : views_)
        snip(view, windowColor);
}

void MainWindow::draw(ImageControl *image, std::int32_t count, const SampleArray &table) {
    // Whatever got painted before an error is still shown.
    struct RefreshOnExit {
        ImageControl *image;
        ~RefreshOnExit() { image->refresh(); }
    } onExit{image};
    paintPlot(image->canvas(), count, table, linesMode_, darkColor_, dotColor_);
}

void MainWindow::hilite(ImageControl *image, QRgb color) {
    paintHilite(image->canvas(), color);
    image->refresh();
}

void MainWindow::snip(ImageControl *image, QRgb color) {
    paintSnip(image->canvas(), color);
    image->refresh();
}

} // namespace brevolin::ui
