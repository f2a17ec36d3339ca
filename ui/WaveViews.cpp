// Sampling into the window's tables, the regeneration after every edit and
// the wave view painters.
#include "MainWindow.h"

#include "Random.h"
#include "WavePainters.h"
#include "platform/BitmapView.h"
#include "platform/Label.h"
#include "platform/SlotTabBar.h"

#include <string>

namespace brevolin::ui {

// Every sampling starts its noise from the seed shown, as the generator does
// for a design with that seed: the views and the exported tables agree.
void MainWindow::sampleSlot(std::int32_t count, std::int32_t low, std::int32_t high,
                            const WaveSlot &slot, SampleArray &target) {
    noiseRandom_.useDeterministicClock(shownSeed_);
    brevolin::sampleSlot(count, low, high, slot, target, noiseRandom_);
}

void MainWindow::sampleMix(std::int32_t count, std::int32_t low, std::int32_t high) {
    noiseRandom_.useDeterministicClock(shownSeed_);
    brevolin::sampleMix(count, low, high, design_.slots, design_.mixed, slotTables_, masterTable_,
                        noiseRandom_);
}

// Drawn from the program's generator, so that a seeded session (the tests)
// repeats its noise too.
void MainWindow::pickNoiseSeed() {
    shownSeed_ = design_.seed ? *design_.seed : programRandom().bits();
}

void MainWindow::stretchToRange(std::int32_t minimum, std::int32_t maximum) {
    std::string caption;
    // The label shows whatever the scaling got to, also when it fails.
    struct CaptionOnExit {
        Label *label;
        std::string &text;
        ~CaptionOnExit() { label->setText(QString::fromStdString(text)); }
    } onExit{ui_.scaleLabel, caption};
    brevolin::stretchToRange(minimum, maximum, masterTable_, caption);
}

// Every edit of a slot or the mix ends here; it counts as an edit even
// when the sampling fails.
void MainWindow::regenerate() {
    noteDesignEdit();
    pickNoiseSeed();
    const int t = selectedSlot();
    BitmapView *preview = views_.at(t);
    const ViewSampling v = viewSampling(preview->width(), preview->height());
    for (SampleArray &row : slotTables_)
        row.setLength(v.points);
    sampleSlot(v.points, v.low, v.high, design_.slots.at(t), slotTables_.at(t));
    draw(preview, v.points, slotTables_.at(t));
    const ViewSampling master = viewSampling(ui_.masterView->width(), ui_.masterView->height());
    sampleMix(master.points, master.low, master.high);
    for (int n = 0; n < kSlotCount; ++n)
        if (design_.mixed[n])
            drawMixFrame(views_[n], mixFrameColor_);
    draw(ui_.masterView, master.points, masterTable_);
    const QRgb windowColor = palette().color(QPalette::Window).rgb();
    cutCorners(ui_.masterView, windowColor);
    for (BitmapView *view : views_)
        cutCorners(view, windowColor);
}

void MainWindow::draw(BitmapView *image, std::int32_t count, const SampleArray &table) {
    // Whatever got painted before an error is still shown.
    struct RefreshOnExit {
        BitmapView *image;
        ~RefreshOnExit() { image->refresh(); }
    } onExit{image};
    paintPlot(image->canvas(), count, table, linesMode_, darkColor_, dotColor_);
}

void MainWindow::drawMixFrame(BitmapView *image, QRgb color) {
    paintMixFrame(image->canvas(), color);
    image->refresh();
}

void MainWindow::cutCorners(BitmapView *image, QRgb color) {
    paintCutCorners(image->canvas(), color);
    image->refresh();
}

} // namespace brevolin::ui
