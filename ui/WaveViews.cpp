// The wave views: the model's tables drawn by the wave painters.
#include "MainWindow.h"

#include "WavePainters.h"
#include "WaveView.h"
#include "platform/Application.h"

namespace brevolin::ui {

WaveView::WaveView(QRect geometry, QRgb cornerColor, QWidget *parent)
    : BitmapView(parent), cornerColor_(cornerColor) {
    setBounds(geometry.x(), geometry.y(), geometry.width(), geometry.height());
}

void WaveView::setTable(const SampleArray *table) {
    table_ = table;
    due_ = true;
    update();
}

void WaveView::setMixed(bool mixed) {
    mixed_ = mixed;
    due_ = true;
    update();
}

void WaveView::setLinesMode(bool lines) {
    lines_ = lines;
    due_ = true;
    update();
}

QImage &WaveView::picture() {
    paintIfDue();
    return BitmapView::picture();
}

// The plot, the mix frame and the cut corners, as the generator's --png
// paints the master view. A table that cannot be plotted raises its error
// here; what got painted before it stays.
void WaveView::paintIfDue() {
    if (!due_ || !table_)
        return;
    due_ = false;
    PixelPainter &canvas = this->canvas();
    paintPlot(canvas, table_->length(), *table_, lines_, kPlotDarkColor, kPlotDotColor);
    if (mixed_)
        paintMixFrame(canvas, kMixFrameColor);
    paintCutCorners(canvas, cornerColor_);
}

void WaveView::paintEvent(QPaintEvent *event) {
    runHandler([this] { paintIfDue(); });
    BitmapView::paintEvent(event);
}

// After every sampling of the master table.
void MainWindow::showMasterTable() {
    for (int n = 0; n < kSlotCount; ++n)
        if (views_[std::size_t(n)]->isMixed() != mixed(n))
            views_[std::size_t(n)]->setMixed(mixed(n));
    ui_.masterView->setTable(&masterTable());
}

} // namespace brevolin::ui
