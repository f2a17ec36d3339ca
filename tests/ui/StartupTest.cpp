// The start-up order's visible results: the splash countdown from the saved
// counter, the splash's place, and a fresh shuffle on every start.
#include "UiTestSupport.h"

#include "MainWindow.h"
#include "Random.h"
#include "skin/Splash.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace brevolin::ui {
namespace {

struct SavedCounter {
    const char *name;
    const char *runcount; // nullptr: first run, no key
    int fadeTicks;
};

class SplashCountdownTest : public ::testing::TestWithParam<SavedCounter> {};

TEST_P(SplashCountdownTest, LongSplashOnThe2nd12th22ndRun) {
    test::clearSettings();
    if (GetParam().runcount) {
        test::writeRawSetting("runcount", GetParam().runcount);
        test::writeRawSetting("xpos", "40");
        test::writeRawSetting("ypos", "30");
    }
    auto form = std::make_unique<MainWindow>();
    SplashScreen *splash = form->splashScreen();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->fadeTicks(), GetParam().fadeTicks);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->pos(), form->pos() + QPoint(100, 100));
    test::clearSettings();
}

INSTANTIATE_TEST_SUITE_P(
    Counters, SplashCountdownTest,
    ::testing::Values(SavedCounter{"FirstRun", nullptr, 48}, SavedCounter{"Saved0", "0", 192},
                      SavedCounter{"Saved5", "5", 48}, SavedCounter{"Saved10", "10", 192},
                      SavedCounter{"Saved11", "11", 48}, SavedCounter{"Saved20", "20", 192}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Startup, TwoStartsGiveDifferentShuffles) {
    test::clearSettings();
    programRandom().useClock();
    auto first = std::make_unique<MainWindow>();
    auto second = std::make_unique<MainWindow>();
    EXPECT_NE(first->slots(), second->slots());
    test::clearSettings();
}

} // namespace
} // namespace brevolin::ui
