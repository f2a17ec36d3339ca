// The scroll bar: Qt's value and signal, the large change, its keys and focus frame.
#include "UiTestSupport.h"

#include "platform/ScrollBar.h"

#include <QKeySequence>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace brevolin::ui {
namespace {

// Turns each setValue into an expected position and a running count of valueChanged signals: 12
// moves and signals, 181 and 500 both clamp to the maximum 180 but only the first of them signals,
// -3 clamps to 0 and signals, and setting the current value (10 or 0) signals nothing.
TEST(ScrollBar, ValueChangedFiresOnlyOnARealChangeAndSetValuesAreClamped) {
    ScrollBar bar;
    bar.setRange(0, 180);
    bar.setValue(10);
    int changes = 0;
    // Connected after setValue(10) so that the move to the starting position is not counted.
    QObject::connect(&bar, &QScrollBar::valueChanged, [&] { ++changes; });
    const struct {
        int set, expectPosition, expectChanges;
    } steps[] = {{10, 10, 0}, {12, 12, 1}, {181, 180, 2}, {500, 180, 2}, {-3, 0, 3}, {0, 0, 3}};
    for (const auto &s : steps) {
        bar.setValue(s.set);
        EXPECT_EQ(bar.value(), s.expectPosition) << "set " << s.set;
        EXPECT_EQ(changes, s.expectChanges) << "set " << s.set;
    }
}

// Traces 0 → 45 → 90 by two page steps of 45, then 170 by setValue, then 215 clamped to 180, back
// 45 to 135, and one single step down to 134; every move is recorded once through valueChanged.
TEST(ScrollBar, ClickBesideTheThumbMovesByTheLargeChangeWithinTheRange) {
    ScrollBar bar;
    bar.setRange(0, 180);
    bar.setLargeChange(45);
    std::vector<int> seen;
    QObject::connect(&bar, &QScrollBar::valueChanged, [&](int v) { seen.push_back(v); });
    // triggerAction stands for the click beside the thumb, which asks for the same page step.
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar.setValue(170);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar.triggerAction(QAbstractSlider::SliderPageStepSub);
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(seen, (std::vector<int>{45, 90, 170, 180, 135, 134}));
    // The thumb does not grow with the large change.
    EXPECT_EQ(bar.pageStep(), 1);
}

// Left and Down lower, Right and Up raise; the other keys keep their steps.
TEST(ScrollBar, KeysMoveTheBarInItsOwnDirection) {
    // From 50 in 0..180 with a large change of 45: the arrows move 1, Home and End jump to the
    // range ends, and PageUp and PageDown give 50 - 45 = 5 and 50 + 45 = 95.
    const struct {
        Qt::Key key;
        int expected;
    } rows[] = {{Qt::Key_Left, 49},  {Qt::Key_Down, 49},    {Qt::Key_Right, 51},
                {Qt::Key_Up, 51},    {Qt::Key_Home, 0},     {Qt::Key_End, 180},
                {Qt::Key_PageUp, 5}, {Qt::Key_PageDown, 95}};
    // A fresh bar for each key, so every key starts from 50 and exactly one signal with the new
    // value is expected.
    for (const auto &r : rows) {
        ScrollBar bar;
        bar.setRange(0, 180);
        bar.setLargeChange(45);
        bar.setValue(50);
        std::vector<int> seen;
        QObject::connect(&bar, &QScrollBar::valueChanged, [&](int v) { seen.push_back(v); });
        QTest::keyClick(&bar, r.key);
        EXPECT_EQ(bar.value(), r.expected) << QKeySequence(r.key).toString().toStdString();
        EXPECT_EQ(seen, std::vector<int>{r.expected})
            << QKeySequence(r.key).toString().toStdString();
    }
    // At the minimum, Left cannot go lower and the value stays at 1; two Rights then step 1 → 2 →
    // 3.
    ScrollBar bar;
    bar.setRange(1, 16);
    bar.setValue(1);
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(bar.value(), 1);
    QTest::keyClick(&bar, Qt::Key_Right);
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.value(), 3);
}

TEST(ScrollBar, AFocusedBarShowsAFocusFrameOnItsThumb) {
    QWidget window;
    auto *bar = new ScrollBar(&window);
    bar->setGeometry(0, 0, 131, 17);
    bar->setRange(1, 16);
    bar->setValue(8);
    bar->setFocusPolicy(Qt::StrongFocus);
    // The style option copies the bar's own range, value and steps, so the style places the thumb
    // rectangle where it actually paints the thumb.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, bar);
    // Changed pixels inside the thumb count as frame; more than 8 there, none outside, and a
    // return to the unfocused picture are required.
    const test::FocusChange change =
        test::focusChange(window, bar, [&](int x, int y) { return thumb.contains(x, y); });
    ASSERT_TRUE(change.tookFocus);
    EXPECT_GT(change.onFrame, 8);
    EXPECT_EQ(change.elsewhere, 0);
    EXPECT_TRUE(change.restored);
}

} // namespace
} // namespace brevolin::ui
