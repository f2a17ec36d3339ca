// Shuffle, Lines and Slide.
#include "EditorFixture.h"
#include "UiTestSupport.h"

#include "MainWindow.h"
#include "PatternCatalogue.h"
#include "Random.h"
#include "platform/BitmapView.h"
#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/ScrollBar.h"
#include "platform/SlotTabBar.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace brevolin::ui {
namespace {

using test::kMarker;

// Passes 99 to EditorFixture, which supplies form, controlsOf and the view marking; anyViewMarked
// is true while any view still shows the marker that markAllViews painted, so false means every
// preview and the master view were drawn again since the last marking.
class CommandsTest : public test::EditorFixture {
  protected:
    CommandsTest() : EditorFixture(99) {}
    bool anyViewMarked() { return markedViews() > 0; }
};

// Slot A is already mixed when the test starts, as the mix check at the end shows; the test
// selects C, changes C's other settings and mixes B, so that Shuffle has something to leave alone.
TEST_F(CommandsTest, ShuffleDrawsPatternAndPhaseOnlyAndKeepsEverythingElse) {
    // Give the slots other values, mix B and select C.
    controlsOf(*form).slotTabs->setCurrentIndex(2);
    controlsOf(*form).phasesBar->setValue(4);
    controlsOf(*form).startBar->setValue(30);
    controlsOf(*form).noiseCheck->setChecked(true);
    controlsOf(*form).noiseBar->setValue(12);
    form->toggleMix(1);
    const auto before = form->slots();
    markAllViews();

    // Twenty rounds give the random draws many chances to leave the 2..41 pattern range or the
    // 0..178 shift range.
    for (int round = 0; round < 20; ++round) {
        form->shuffle();
        for (int n = 0; n < kSlotCount; ++n) {
            const WaveSlot &s = form->waveSlot(n);
            EXPECT_GE(s.pattern, 2);
            EXPECT_LE(s.pattern, 41);
            EXPECT_GE(s.phaseShift, 0);
            EXPECT_LE(s.phaseShift, 178);
            // The slot as it was, with only the two drawn fields replaced, so a change to any
            // other field fails the equality.
            WaveSlot expected = before[n];
            expected.pattern = s.pattern;
            expected.phaseShift = s.phaseShift;
            EXPECT_EQ(s, expected) << "slot " << n;
            // Each preview's label is the pattern box's item text at the slot's new pattern index.
            EXPECT_EQ(form->viewLabel(n)->text(),
                      controlsOf(*form).patternBox->itemText(s.pattern));
        }
    }
    EXPECT_TRUE(form->mixed(0) && form->mixed(1) && !form->mixed(2) && !form->mixed(3));
    EXPECT_EQ(form->mixCount(), 2);
    EXPECT_EQ(form->selectedSlot(), 2);
    // The controls still show slot C and follow its new draws.
    EXPECT_EQ(controlsOf(*form).patternBox->currentIndex(), form->waveSlot(2).pattern);
    EXPECT_EQ(controlsOf(*form).shiftBar->value(), form->waveSlot(2).phaseShift);
    EXPECT_EQ(controlsOf(*form).shuffleButton->text(), QStringLiteral("Shuffle"));
    EXPECT_FALSE(anyViewMarked()) << "all four previews and the master view redrawn";
}

// shuffleDrawsFor gives the pattern and phase-shift pairs that the seed yields, one pair per slot
// in slot order, which makes eight draws. Reseeding the program's generator with the same seed
// must reproduce them exactly in that order.
TEST_F(CommandsTest, ShuffleMakesTheEightDrawsInOrderFromTheReseededGenerator) {
    const std::uint64_t seed = 424242;
    const auto draws = test::shuffleDrawsFor(seed);
    programRandom().useDeterministicClock(seed);
    form->shuffle();
    for (int n = 0; n < kSlotCount; ++n) {
        EXPECT_EQ(form->waveSlot(n).pattern, draws[n].pattern) << "slot " << n;
        EXPECT_EQ(form->waveSlot(n).phaseShift, draws[n].phaseShift) << "slot " << n;
    }
}

struct SlideCase {
    const char *name;
    int start;
    // Each inner list holds the phase shifts of slot B that are seen at each slotChanged signal
    // during one tick.
    std::vector<std::vector<int>> ticks; // positions that each tick samples at
};

class SlideTest : public CommandsTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTest, EachTickAdvancesThePhaseShiftOfTheSelectedSlot) {
    const SlideCase &c = GetParam();
    controlsOf(*form).slotTabs->setCurrentIndex(1);
    controlsOf(*form).shiftBar->setValue(c.start);
    std::vector<int> seen;
    // Each slotChanged signal must be for slot B, and the lambda records B's phase shift at that
    // moment. A tick that signals twice would show up as two entries.
    QObject::connect(&form->model(), &DesignModel::slotChanged, [&](int slot) {
        EXPECT_EQ(slot, 1);
        seen.push_back(form->waveSlot(1).phaseShift);
    });
    for (const auto &expected : c.ticks) {
        seen.clear();
        // The views are marked before each tick, so the pixel check below proves that preview B
        // was drawn again by that tick.
        markAllViews();
        form->slideStep();
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(form->waveSlot(1).phaseShift, expected.back());
        EXPECT_EQ(controlsOf(*form).shiftBar->toolTip(), QString::number(expected.back()));
        EXPECT_NE(controlsOf(*form).slotBView->picture().pixel(90, 40), kMarker)
            << "preview B redrawn";
    }
}

// Each tick adds 2. From 178 the shift reaches 180; from 179 it is held at 180; a tick from 180
// lands on 2. For example, 175 runs 177, 179, 180, 2, and every tick signals once.
INSTANTIATE_TEST_SUITE_P(
    Positions, SlideTest,
    ::testing::Values(SlideCase{"From0", 0, {{2}, {4}}},
                      SlideCase{"From178WrapsToTwoSampledOnce", 178, {{180}, {2}, {4}}},
                      SlideCase{"From179HeldAtTheMaximum", 179, {{180}, {2}}},
                      SlideCase{"OddStart", 175, {{177}, {179}, {180}, {2}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Starting the slide takes the focus away from the button. A value set while the slide runs is
// what stopping keeps.
TEST_F(CommandsTest, SlideButtonStartsAndStopsTheTimerAndLeavesNoFocus) {
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    controlsOf(*form).slideButton->setFocus();
    form->toggleSlide();
    EXPECT_TRUE(controlsOf(*form).slideTimer->isActive());
    EXPECT_EQ(controlsOf(*form).slideButton->text(), QStringLiteral("Stop"));
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    controlsOf(*form).shiftBar->setValue(50);
    form->toggleSlide();
    EXPECT_FALSE(controlsOf(*form).slideTimer->isActive());
    EXPECT_EQ(controlsOf(*form).slideButton->text(), QStringLiteral("Slide"));
    EXPECT_EQ(form->waveSlot(0).phaseShift, 50) << "stopping keeps the position";
}

// Starting at 10, 14 needs at least two timer ticks; the wait gives up after 2000 ms. Steps of 2
// from an even start keep the shift even.
TEST_F(CommandsTest, TheRunningTimerDrivesTheSlide) {
    controlsOf(*form).shiftBar->setValue(10);
    form->toggleSlide();
    QTRY_VERIFY_WITH_TIMEOUT(form->waveSlot(0).phaseShift >= 14, 2000);
    form->toggleSlide();
    EXPECT_EQ(form->waveSlot(0).phaseShift % 2, 0);
}

// Lines mode must change slot C's picture, and switching back must give back the very same points
// picture; each toggle redraws every view and takes the button's focus.
TEST_F(CommandsTest, LinesTwiceRestoresPointsAndEveryClickRedrawsAllViews) {
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QImage pointsPicture = controlsOf(*form).slotCView->picture();
    controlsOf(*form).linesButton->setFocus();
    markAllViews();
    form->toggleLines();
    EXPECT_TRUE(form->linesMode());
    EXPECT_EQ(controlsOf(*form).linesButton->text(), QStringLiteral("Points"));
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(anyViewMarked());
    EXPECT_NE(controlsOf(*form).slotCView->picture(), pointsPicture);

    markAllViews();
    form->toggleLines();
    EXPECT_FALSE(form->linesMode());
    EXPECT_EQ(controlsOf(*form).linesButton->text(), QStringLiteral("Lines"));
    EXPECT_FALSE(anyViewMarked());
    EXPECT_EQ(controlsOf(*form).slotCView->picture(), pointsPicture) << "the same points again";
}

} // namespace
} // namespace brevolin::ui
