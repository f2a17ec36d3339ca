// The slot tab control: current index, its signal, clicks and keys.
#include "UiTestSupport.h"

#include "platform/SlotTabBar.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace brevolin::ui {
namespace {

// Clicks, keys and the program all move the current tab and tell it once;
// a tab that does not exist, or the current one, changes nothing.
TEST(SlotTabBar, ClicksKeysAndTheProgramMoveTheCurrentTabAndTellIt) {
    SlotTabBar tabs;
    tabs.resize(375, 161);
    tabs.setTabs({"A", "B", "C", "D"});
    tabs.setTabWidth(40);
    QSignalSpy changed(&tabs, &SlotTabBar::currentChanged);
    tabs.show();
    const std::function<void()> steps[] = {
        [&] { QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(3).center()); },
        [&] { QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(3).center()); },
        [&] { QTest::keyClick(&tabs, Qt::Key_Right); }, // past the last tab
        [&] { QTest::keyClick(&tabs, Qt::Key_Left); },
        [&] { tabs.setCurrentIndex(0); },
        [&] { tabs.setCurrentIndex(-1); },
        [&] { tabs.setCurrentIndex(4); },
        [&] { QTest::keyClick(&tabs, Qt::Key_Left); }, // before the first
    };
    for (const auto &step : steps)
        step();
    std::vector<int> told;
    for (const QList<QVariant> &args : changed)
        told.push_back(args.at(0).toInt());
    EXPECT_EQ(told, (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(tabs.currentIndex(), 0);
}

// A press beside the tabs is not the tab bar's: it goes on to the window,
// which drags from it.
TEST(SlotTabBar, APressBesideTheTabsGoesOnToTheWindow) {
    QWidget window;
    struct PressCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            presses += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter;
    window.installEventFilter(&counter);
    auto *tabs = new SlotTabBar(&window);
    tabs->setGeometry(0, 0, 375, 161);
    tabs->setTabs({"A", "B", "C", "D"});
    window.show();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(counter.presses, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(counter.presses, 1);
}

} // namespace
} // namespace brevolin::ui
