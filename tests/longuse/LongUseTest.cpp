// Slide running for a long time with four noisy mixed slots: resident memory
// must not grow once the caches have warmed up. The time per tick is printed
// per block so that a drift shows; speed itself is the benchmarks' business.
#include "UiTestSupport.h"

#include "MainWindow.h"
#include "Random.h"
#include "WaveView.h"
#include "platform/Application.h"
#include "platform/BitmapView.h"
#include "platform/CheckBox.h"
#include "platform/ScrollBar.h"
#include "platform/SlotTabBar.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include <unistd.h>

namespace brevolin::ui {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // its quarantine holds freed memory on purpose
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Reads the second field of /proc/self/statm, the resident size in pages, and converts it to KiB.
// A file that cannot be opened or parsed gives 0. With 4096-byte pages the factor is 4, so 2500
// pages give 10000 KiB.
long residentKiB() {
    long pages = 0, resident = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

TEST(LongUse, SlideForAHundredThousandTicksKeepsMemoryFlat) {
    const char *env = std::getenv("BREVOLIN_LONGUSE_TICKS");
    // If the variable is set but not a number, atol gives 0, so block becomes 0 and the assertion
    // below stops the test. With the default of 100000 ticks, warm-up is 5000 and blocks are
    // 10000, which gives ten timing entries (nine full blocks and one of 5000).
    const long ticks = env && *env ? std::atol(env) : (kSanitized ? 10000 : 100000);
    const long warmUp = ticks / 20;
    const long block = ticks / 10;
    ASSERT_GT(block, 0);

    test::clearSettings();
    // Put back to the real clock with useClock during cleanup, so the noise does not differ
    // between runs.
    programRandom().useDeterministicClock(5);
    auto form = std::make_unique<MainWindow>();
    form->show();
    std::vector<QString> reports;
    // Error reports are collected rather than shown; the hook is cleared again before the figures
    // are printed.
    setErrorReportHook([&reports](const QString &text) { reports.push_back(text); });

    // All four slots mixed and noisy; Slide moves slot A.
    for (int k = 0; k < kSlotCount; ++k) {
        QTest::mouseClick(controlsOf(*form).slotTabs, Qt::LeftButton, {},
                          controlsOf(*form).slotTabs->tabRect(k).center());
        // A double click on a preview is what mixes its slot here; the mixCount assertion below
        // checks that all four ended up mixed.
        if (!form->mixed(k))
            QTest::mouseDClick(form->view(k), Qt::LeftButton);
        if (!controlsOf(*form).noiseCheck->isChecked())
            QTest::mouseClick(controlsOf(*form).noiseCheck, Qt::LeftButton);
        // The noise amounts are 40, 70, 100 and 130 for slots A to D.
        controlsOf(*form).noiseBar->setValue(40 + 30 * k);
    }
    QTest::mouseClick(controlsOf(*form).slotTabs, Qt::LeftButton, {},
                      controlsOf(*form).slotTabs->tabRect(0).center());
    QTest::mouseClick(controlsOf(*form).slideButton, Qt::LeftButton);
    ASSERT_EQ(form->mixCount(), 4);
    ASSERT_TRUE(controlsOf(*form).slideTimer->isActive());
    for (int k = 0; k < kSlotCount; ++k)
        ASSERT_TRUE(form->waveSlot(k).noiseOn);

    using Clock = std::chrono::steady_clock;
    // A timer event carrying the timer's own id makes the QTimer fire its timeout at once, so
    // ticks run back to back instead of waiting for the interval.
    auto tick = [&] {
        QTimerEvent event(controlsOf(*form).slideTimer->timerId());
        QApplication::sendEvent(controlsOf(*form).slideTimer, &event);
    };
    for (long i = 0; i < warmUp; ++i)
        tick();
    // Events posted during warm-up are delivered before the baseline is read, so their memory
    // counts as warm.
    QCoreApplication::processEvents();
    const long startKiB = residentKiB();
    long peakKiB = startKiB;
    std::vector<double> microsPerTick;
    int shiftBefore = controlsOf(*form).shiftBar->value();
    long moved = 0;
    // Each pass times one block of up to block ticks; the last block takes whatever is left.
    for (long done = warmUp; done < ticks;) {
        const long n = std::min(block, ticks - done);
        const auto t0 = Clock::now();
        for (long i = 0; i < n; ++i) {
            tick();
            // Counts each tick after which the shift bar shows a value different from before. The
            // final expectation requires every measured tick to count.
            moved += controlsOf(*form).shiftBar->value() != shiftBefore;
            shiftBefore = controlsOf(*form).shiftBar->value();
        }
        // The block's time also includes the shift bar reads, so it is a figure for drift, not an
        // exact per-tick cost.
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        microsPerTick.push_back(us / double(n));
        done += n;
        // Posted work is run before sampling memory, so the peak includes it.
        QCoreApplication::processEvents();
        peakKiB = std::max(peakKiB, residentKiB());
    }
    const long endKiB = residentKiB();
    setErrorReportHook({});

    std::cout << "long use: " << ticks << " ticks, resident after " << warmUp << " warm-up ticks "
              << startKiB << " KiB, at the end " << endKiB << " KiB, peak " << peakKiB << " KiB\n";
    std::cout << "long use: microseconds per tick per block:";
    for (double us : microsPerTick)
        std::cout << ' ' << static_cast<long>(us + 0.5);
    std::cout << std::endl;

    // gtest streams the message only when the expectation fails, so front() is called only when
    // reports is not empty.
    EXPECT_TRUE(reports.empty()) << reports.size()
                                 << " errors, the first: " << reports.front().toStdString();
    EXPECT_EQ(moved, ticks - warmUp) << "every tick moved the phase shift";
    EXPECT_EQ(form->mixCount(), 4);
    if (kSanitized) {
        std::cout << "long use: memory figures not checked in a sanitized build\n";
    } else {
        // A leak of even a few bytes a tick would add megabytes here.
        EXPECT_LE(peakKiB - startKiB, 2048) << "resident memory grew during Slide";
    }

    // The timer is stopped before the window is destroyed, and the deterministic clock and
    // settings are restored so later tests start from defaults.
    controlsOf(*form).slideTimer->stop();
    form.reset();
    programRandom().useClock();
    test::clearSettings();
}

} // namespace
} // namespace brevolin::ui
