// The wave views: the model's tables drawn by the wave painters.
#include "MainWindow.h"

#include "Random.h"
#include "WavePainters.h"
#include "platform/BitmapView.h"
#include "platform/Label.h"
#include "platform/SlotTabBar.h"

#include <string>

namespace brevolin::ui {

void MainWindow::stretchToRange(SampleArray &table, std::int32_t minimum, std::int32_t maximum) {
    std::string caption;
    // The label shows whatever the scaling got to, also when it fails.
    struct CaptionOnExit {
        Label *label;
        std::string &text;
        ~CaptionOnExit() { label->setText(QString::fromStdString(text)); }
    } onExit{ui_.scaleLabel, caption};
    brevolin::stretchToRange(minimum, maximum, table, caption);
}

// After every sampling of the master table: the master view, the mixed
// previews' frames and every view's cut corners.
void MainWindow::showMasterTable() {
    for (int n = 0; n < kSlotCount; ++n)
        if (mixed(n))
            drawMixFrame(views_[std::size_t(n)], mixFrameColor_);
    draw(ui_.masterView, masterTable().length(), masterTable());
    paintMatchMarks();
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
