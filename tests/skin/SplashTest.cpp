/*
 * Tests the splash window: the countdown length splashFadeTicks gives for a run counter, closing
 * tick by tick through fadeTimerTick, its size, flags and mask, and how its two timers react to
 * show and to a click. setFadeTicks sets the count, each fadeTimerTick lowers it by one and hides
 * the window once it falls below zero, and formClick hides the window and stops the timers. A show
 * restarts a timer only when it is stopped, so the order of waits, clicks and shows in these tests
 * matters.
 */
#include "skin/Splash.h"
#include "SkinTestSupport.h"
#include "platform/BitmapView.h"
#include "skin/ChromePainters.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace skintest;
using namespace brevolin::ui;

// Only the lengths 48 and 192 appear; the rows take in the ends of the int range and a negative
// counter as well as small counts.
TEST(SplashCountdown, LengthFromTheRunCounter) {
    const std::pair<int, int> rows[] = {{0, 48},          {1, 192}, {11, 192}, {21, 192},
                                        {10, 48},         {12, 48}, {5, 48},   {2147483641, 192},
                                        {2147483647, 48}, {-9, 192}};
    for (auto [runCount, ticks] : rows)
        EXPECT_EQ(splashFadeTicks(runCount), ticks) << "runCount " << runCount;
}

class SplashTicks : public ::testing::TestWithParam<int> {};

// From n ticks the splash closes on tick n + 1, not before.
TEST_P(SplashTicks, ClosesWhenTheCountFallsBelowZero) {
    const int ticks = GetParam();
    SplashScreen splash;
    splash.setFadeTicks(ticks);
    splash.show();
    // With 0 ticks this loop never runs, and the single tick below must close the splash by
    // itself.
    for (int i = 1; i <= ticks; ++i) {
        splash.fadeTimerTick();
        ASSERT_TRUE(splash.isVisible()) << "tick " << i;
    }
    splash.fadeTimerTick();
    EXPECT_FALSE(splash.isVisible());
    // After n + 1 ticks the count stands at -1, so each tick lowers it by exactly one.
    EXPECT_EQ(splash.fadeTicks(), -1);
    // Closing it does not stop the 4000 ms timer; that one stops itself.
    EXPECT_TRUE(splash.splashTimer()->isActive());
    // A click on the already hidden splash still stops the 4000 ms timer.
    splash.formClick();
    EXPECT_FALSE(splash.splashTimer()->isActive());
    EXPECT_FALSE(splash.isVisible());
}

// 0 covers the splash closing on its very first tick.
INSTANTIATE_TEST_SUITE_P(Lengths, SplashTicks, ::testing::Values(0, 48, 192, 768));

TEST(SplashWindow, ShapeAndPicture) {
    SplashScreen splash;
    EXPECT_EQ(splash.size(), QSize(531, 399));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    // The picture starts 24 pixels left of the window, so 550 - 24 puts its right edge before
    // column 526, where the key-only columns begin.
    EXPECT_EQ(splash.splashImage()->geometry(), QRect(-24, 0, 550, 398));
    EXPECT_EQ(splash.splashTimer()->interval(), 4000);
    EXPECT_EQ(splash.fadeTimer()->interval(), 12);
    // Both timers run from creation on.
    EXPECT_TRUE(splash.splashTimer()->isActive());
    EXPECT_TRUE(splash.fadeTimer()->isActive());

    // Mask: the key background and the picture's key pixels are see-through;
    // the five columns right of the picture and the bottom row are key only.
    const QImage shot = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion mask = splash.mask();
    ASSERT_FALSE(mask.isEmpty());
    int visible = 0;
    // Every pixel is in the mask exactly when the grabbed shot is not the key color there.
    for (int y = 0; y < 399; ++y)
        for (int x = 0; x < 531; ++x) {
            const bool opaque = at(shot, x, y) != kKeyColor;
            ASSERT_EQ(mask.contains(QPoint(x, y)), opaque) << x << "," << y;
            visible += opaque;
            if (x >= 526 || y == 398) {
                ASSERT_FALSE(opaque) << x << "," << y;
            }
        }
    // More than a third of the window shows, but never all of it.
    EXPECT_GT(visible, 531 * 399 / 3);
    EXPECT_LT(visible, 531 * 399);
}

TEST(SplashWindow, ShowNeverRestartsARunningTimer) {
    SplashScreen splash;
    splash.setFadeTicks(1000);
    // The timer has run for about 300 ms before show; at most 3750 ms left proves show did not
    // restart it, with 50 ms of slack.
    QTest::qWait(300);
    splash.show();
    EXPECT_LE(splash.splashTimer()->remainingTime(), 4000 - 250);
    // Once stopped, a show starts a fresh interval.
    splash.formClick();
    EXPECT_FALSE(splash.splashTimer()->isActive());
    EXPECT_FALSE(splash.fadeTimer()->isActive());
    splash.setFadeTicks(768);
    splash.show();
    EXPECT_TRUE(splash.splashTimer()->isActive());
    EXPECT_TRUE(splash.fadeTimer()->isActive());
    // More than 3850 ms left shows the fresh interval started with this show.
    EXPECT_GT(splash.splashTimer()->remainingTime(), 4000 - 150);
    EXPECT_EQ(splash.fadeTicks(), 768);
}

TEST(SplashWindow, TimersDriveItThroughTheEventLoop) {
    SplashScreen splash;
    splash.setFadeTicks(3);
    splash.show();
    QTest::qWait(200); // 4 ticks of 12 ms, with room for a slow machine
    EXPECT_FALSE(splash.isVisible());
    // Only below zero is checked, since the number of ticks within the wait is not fixed.
    EXPECT_LT(splash.fadeTicks(), 0);
}

TEST(SplashWindow, ClickClosesItLeftButtonOnly) {
    SplashScreen splash;
    splash.setFadeTicks(1000);
    splash.show();
    auto click = [&](Qt::MouseButton button) {
        // (260, 200) lies inside the picture; the release carries no held buttons, as a real one
        // does.
        const QPointF pos(260, 200);
        QMouseEvent press(QEvent::MouseButtonPress, pos, splash.mapToGlobal(pos), button, button,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, splash.mapToGlobal(pos), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&splash, &press);
        QApplication::sendEvent(&splash, &release);
    };
    // A right click leaves the splash open.
    click(Qt::RightButton);
    EXPECT_TRUE(splash.isVisible());
    click(Qt::LeftButton);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.splashTimer()->isActive());
}

TEST(SplashWindow, ClosingOnlyHides) {
    auto *splash = new SplashScreen;
    // The QPointer goes null if the splash is deleted, so the check after processEvents shows
    // close did not delete it.
    QPointer<SplashScreen> alive(splash);
    splash->show();
    splash->close();
    EXPECT_FALSE(splash->isVisible());
    // Lets any deferred deletion run before the check.
    QApplication::processEvents();
    ASSERT_TRUE(alive);
    // Closing an already closed splash changes nothing.
    splash->formClick();
    splash->close();
    EXPECT_FALSE(splash->isVisible());
    delete splash;
}
