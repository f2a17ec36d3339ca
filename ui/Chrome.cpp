// The painted frame, the window commands of the title bar and the start of
// the splash screen.
#include "MainWindow.h"

#include "platform/BitmapView.h"
#include "platform/SlotTabBar.h"
#include "skin/ChromePainters.h"
#include "skin/ColorKey.h"
#include "skin/Credits.h"
#include "skin/Splash.h"
#include "skin/WindowDrag.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWindowStateChangeEvent>

namespace brevolin::ui {

void MainWindow::openSplash() {
    splashScreen_ = new SplashScreen(this);
    splashScreen_->setFadeTicks(splashFadeTicks(runCount_));
    splashScreen_->move(x() + 100, y() + 100);
    splashScreen_->show();
}

void MainWindow::paintFrame() {
    cleanAboveTitleBar(ui_.titleHider->canvas(), ui_.titleHider->height());
    roundTitleBar(ui_.titleBarImage->canvas(), ui_.titleBarImage->height(),
                  ui_.titleBarImage->width());
    roundStatusBar(ui_.statusBarImage->canvas(), ui_.statusBarImage->height(),
                   ui_.statusBarImage->width());
    // Each side line covers every row where a bar's rounded corner reaches
    // its column (left 48 to 580, right 45 to 580): the borders lie above the
    // bars, and their see-through rest would cut gaps into the outline.
    drawBorders(ui_.leftBorder->canvas(),
                ui_.titleBarImage->height() + ui_.titleHider->height() - 4,
                ui_.statusBarImage->height() - 2);
    drawBorders(ui_.rightBorder->canvas(),
                ui_.titleBarImage->height() + ui_.titleHider->height() - 7,
                ui_.statusBarImage->height() - 2);
    for (BitmapView *image :
         {ui_.titleHider, ui_.titleBarImage, ui_.statusBarImage, ui_.leftBorder, ui_.rightBorder})
        image->update();
    applyColorKey(this, kKeyColor);
}

void MainWindow::cleanAboveTitleBar(PixelPainter &canvas, int height) {
    brevolin::ui::cleanAboveTitleBar(canvas, height, ui_.titleBarImage->width(), kKeyColor);
}

void MainWindow::roundTitleBar(PixelPainter &canvas, int h, int w) {
    brevolin::ui::roundTitleBar(canvas, h, w, frameColor_, kKeyColor);
}

void MainWindow::roundStatusBar(PixelPainter &canvas, int h, int w) {
    brevolin::ui::roundStatusBar(canvas, h, w, frameColor_, kKeyColor);
}

void MainWindow::drawBorders(PixelPainter &canvas, int top, int bottomCut) {
    brevolin::ui::drawBorders(canvas, top, bottomCut, height(), kKeyColor);
}

void MainWindow::startDrag(QMouseEvent *event) {
    dragFromPress(this, event);
}

void MainWindow::closeWindow() {
    close();
}

void MainWindow::minimise() {
    showMinimized();
}

void MainWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool wasMinimised =
        static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !wasMinimised) {
        aboutHiddenByMinimise_ = aboutBox_ && aboutBox_->isVisible();
        if (aboutHiddenByMinimise_)
            aboutBox_->hide();
        // A plain hide, not a close: the splash's timers run on, and one that
        // ends it meanwhile keeps it closed after the restore.
        splashHiddenByMinimise_ = splashScreen_ && splashScreen_->isVisible();
        if (splashHiddenByMinimise_)
            splashScreen_->hide();
    } else if (!isMinimized() && wasMinimised) {
        if (aboutHiddenByMinimise_ && aboutBox_)
            aboutBox_->show();
        if (splashHiddenByMinimise_ && splashScreen_ && splashScreen_->fadeTimer()->isActive())
            splashScreen_->show();
        aboutHiddenByMinimise_ = splashHiddenByMinimise_ = false;
    }
}

void MainWindow::openMakerSite() {
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(kMakerUrl)));
}

void MainWindow::showAbout() {
    if (!aboutBox_)
        return;
    aboutBox_->hide();
    aboutBox_->move(x() + 400, y() + 42);
    aboutBox_->show();
}

} // namespace brevolin::ui
