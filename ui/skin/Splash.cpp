/*
 * Runs the splash window: the constructor shapes it to the splash picture by color key and starts
 * both timers, and each later showing restarts whichever timer has stopped. It hides on the first
 * of three events: a left click released inside it, the 4000 ms timer, or fadeTicks_ dropping
 * below zero, one step per 12 ms tick. Hiding always goes through closeSplash, which stops only
 * the countdown timer; formClick also stops the 4000 ms one.
 */
#include "skin/Splash.h"

#include "platform/BitmapView.h"
#include "skin/Artwork.h"
#include "skin/ChromePainters.h"
#include "skin/ColorKey.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QTimer>

namespace brevolin::ui {

int splashFadeTicks(int runCount) {
    // Adding 9 selects run counts 1, 11, 21 and so on: run 11 gives 20 % 10 == 0, hence 192, while
    // run 10 gives 19, hence 48. Widening to long long keeps runCount + 9 from overflowing int.
    return (static_cast<long long>(runCount) + 9) % 10 == 0 ? 192 : 48;
}

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    prepareColorKey(this);
    setObjectName(QStringLiteral("splashScreen"));
    setWindowTitle(QStringLiteral("Brevolin splash"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(531, 399);
    QPalette pal = palette();
    // The window fill is the key color, so any part of the window the picture leaves uncovered
    // drops out of the mask.
    pal.setColor(QPalette::Window, QColor::fromRgb(kKeyColor));
    setPalette(pal);
    setAutoFillBackground(true);

    splashImage_ = new BitmapView(this);
    splashImage_->setObjectName(QStringLiteral("splashImage"));
    // Starting at x -24 and 550 wide, the picture ends at x 525; being 398 high, it leaves row 398
    // uncovered. Those strips of the 531 by 399 window stay key-colored and are cut away.
    splashImage_->setGeometry(-24, 0, 550, 398);
    splashImage_->setPicture(loadArtwork(QStringLiteral("splash.png")));
    // The picture's clicks reach the window, which treats them as its own.
    splashImage_->setAttribute(Qt::WA_TransparentForMouseEvents);

    splashTimer_ = new QTimer(this);
    splashTimer_->setTimerType(Qt::PreciseTimer);
    splashTimer_->setInterval(4000);
    connect(splashTimer_, &QTimer::timeout, this, &SplashScreen::formClick);
    fadeTimer_ = new QTimer(this);
    fadeTimer_->setTimerType(Qt::PreciseTimer);
    fadeTimer_->setInterval(12);
    connect(fadeTimer_, &QTimer::timeout, this, &SplashScreen::fadeTimerTick);
    // Both timers run from construction; formShow leaves running timers alone, so the first show
    // does not restart them.
    splashTimer_->start();
    fadeTimer_->start();

    // Applied after the picture is set, since the mask is taken from a grab of the window's
    // rendering.
    applyColorKey(this, kKeyColor);
}

void SplashScreen::formShow() {
    if (!splashTimer_->isActive())
        splashTimer_->start();
    if (!fadeTimer_->isActive())
        fadeTimer_->start();
}

void SplashScreen::formClick() {
    // formClick stops this timer itself because closeSplash stops only the countdown timer.
    splashTimer_->stop();
    closeSplash();
}

void SplashScreen::fadeTimerTick() {
    // With fadeTicks_ at 48, the splash hides on the 49th tick, about 588 ms after the timer
    // starts; with fadeTicks_ at 0, it hides on the first tick.
    --fadeTicks_;
    if (fadeTicks_ < 0)
        closeSplash();
}

// The countdown is dead once the splash is closed, and a timer left ticking
// would wake the program every 12 ms for nothing; the next show restarts it.
void SplashScreen::closeSplash() {
    fadeTimer_->stop();
    hide();
}

void SplashScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    formShow();
}

void SplashScreen::closeEvent(QCloseEvent *event) {
    event->ignore();
    closeSplash();
}

void SplashScreen::mouseReleaseEvent(QMouseEvent *event) {
    // Presses are left to QWidget; only a left-button release inside the window ends the splash.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        formClick();
}

} // namespace brevolin::ui
