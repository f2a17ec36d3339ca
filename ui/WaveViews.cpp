// The wave views: the model's tables drawn by the wave painters.
#include "MainWindow.h"

#include "Random.h"
#include "WavePainters.h"
#include "platform/BitmapView.h"
#include "platform/Label.h"
#include "platform/SlotTabBar.h"

#include <string>

namespace brevolin::ui {

// After every sampling of the master table: the master view, the mixed
// previews' frames and every view's cut corners.
void MainWindow::showMasterTable() {
    for (int n = 0; n < kSlotCount; ++n)
        if (mixed(n))
            drawMixFrame(views_[std::size_t(n)], mixFrameColor_);
    draw(ui_.masterView, masterTable().length(), masterTable());
    const QRgb windowColor = palette().color(QPalette::Window).rgb();
    cutCorners(ui_.masterView, windowColor);
    for (BitmapView *view : views_)
        cutCorners(view, windowColor);
}

void MainWindow::draw(BitmapView *image, std::int32_t count, const SampleArray &table) {
    // Whatever got painted before an error is still shown.
    struct RefreshOnExit {
        BitmapView *image;
        ~RefreshOnExit() { image->update(); }
    } onExit{image};
    paintPlot(image->canvas(), count, table, linesMode_, darkColor_, dotColor_);
}

void MainWindow::drawMixFrame(BitmapView *image, QRgb color) {
    paintMixFrame(image->canvas(), color);
    image->update();
}

void MainWindow::cutCorners(BitmapView *image, QRgb color) {
    paintCutCorners(image->canvas(), color);
    image->update();
}

} // namespace brevolin::ui
