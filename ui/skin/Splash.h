// The splash screen: a shaped picture that floats above everything for a
// moment and hides itself on a click, after 4000 ms or when its countdown of
// 12 ms ticks runs out. Created once; closing only hides it.
#pragma once

#include <QWidget>

class QTimer;

namespace brevolin::ui {

class BitmapView;

// Countdown for the splash at start: long (192 ticks) on the runs whose
// counter ends in 1, short (48) otherwise.
int splashFadeTicks(int runCount);

class SplashScreen : public QWidget {
    Q_OBJECT

  public:
    explicit SplashScreen(QWidget *parent = nullptr);

    // Ticks of fadeTimer left; set by whoever shows the splash, before the show.
    int fadeTicks() const { return fadeTicks_; }
    void setFadeTicks(int ticks) { fadeTicks_ = ticks; }
    QTimer *splashTimer() const { return splashTimer_; }
    QTimer *fadeTimer() const { return fadeTimer_; }
    BitmapView *splashImage() const { return splashImage_; }

    // Show event: enables both timers; a running timer is not restarted.
    void formShow();
    // Window or picture click, and the 4000 ms timer: stop that timer, hide.
    void formClick();
    // One countdown tick: hides the splash once the count falls below zero.
    void fadeTimerTick();

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void closeSplash();

    BitmapView *splashImage_ = nullptr;
    QTimer *splashTimer_ = nullptr;
    QTimer *fadeTimer_ = nullptr;
    int fadeTicks_ = 0;
};

} // namespace brevolin::ui
