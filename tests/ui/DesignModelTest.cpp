// The editor's model without a window: every kind of edit as one undo step,
// merging of drags and typing, a Slide run as one step, the clean state,
// and tables sampled once per change as the engine samples them.
#include "DesignModel.h"

#include "Errors.h"
#include "Formula.h"
#include "PatternCatalogue.h"
#include "Random.h"
#include "Sampling.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace brevolin::ui {
namespace {

constexpr ViewSampling kPreview = viewSampling(180, 160);
constexpr ViewSampling kMaster = viewSampling(360, 360);

std::size_t settingIndex(std::string_view name) {
    return std::size_t(findSlotSetting(name) - kSlotSettings.data());
}

// A seeded design, so that every table is known in advance.
Design seededDesign() {
    Design d;
    d.seed = 1234;
    d.slots[0].pattern = 5;
    d.slots[1].pattern = 9;
    d.slots[1].noiseOn = true;
    d.slots[1].noiseAmount = 40;
    d.mixed = {true, true, false, false};
    return d;
}

std::vector<long double> engineSlot(const WaveSlot &slot, std::uint64_t seed) {
    Random rng;
    rng.useDeterministicClock(seed);
    SampleArray table;
    table.setLength(kPreview.points);
    sampleSlot(kPreview.points, kPreview.low, kPreview.high, slot, table, rng);
    return table.values();
}

std::vector<long double> engineMaster(const Design &d, std::uint64_t seed) {
    Random rng;
    rng.useDeterministicClock(seed);
    std::array<SampleArray, kSlotCount> slots;
    SampleArray master;
    sampleMix(kMaster.points, kMaster.low, kMaster.high, d.slots, d.mixed, slots, master, rng);
    return master.values();
}

class DesignModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        programRandom().useDeterministicClock(77);
        model.resetDesign(seededDesign());
    }
    void TearDown() override { programRandom().useClock(); }

    int steps() const { return model.undoStack()->index(); }
    int redoSteps() const { return model.undoStack()->count() - model.undoStack()->index(); }
    QUndoStack &stack() { return *model.undoStack(); }

    DesignModel model{kPreview, kMaster};
};

struct EditCase {
    const char *name;
    std::function<void(DesignModel &)> edit;
    const char *stepText;
    std::function<bool(const Design &)> applied;
};

class EveryEditTest : public DesignModelTest, public ::testing::WithParamInterface<EditCase> {};

// Each kind of edit is one named step that undo takes back whole and redo
// brings back; the slot edited is shown again by both.
TEST_P(EveryEditTest, IsOneNamedStepThatUndoAndRedoWalk) {
    const EditCase &c = GetParam();
    const Design before = model.design();
    model.selectSlot(1);
    c.edit(model);
    ASSERT_TRUE(c.applied(model.design())) << "the edit took";
    const Design after = model.design();
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(stack().undoText(), QString::fromUtf8(c.stepText));
    EXPECT_FALSE(model.isClean());

    model.selectSlot(3);
    stack().undo();
    Design expected = before;
    expected.selectedSlot = model.design().selectedSlot;
    EXPECT_EQ(model.design(), expected);
    EXPECT_EQ(model.selectedSlot(), after.selectedSlot) << "undo shows the slot edited";
    EXPECT_TRUE(model.isClean());
    stack().redo();
    EXPECT_EQ(model.design(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EveryEditTest,
    ::testing::Values(
        EditCase{"Phases", [](DesignModel &m) { m.setSlotSetting(1, settingIndex("phases"), 4); },
                 "No. Phases", [](const Design &d) { return d.slots[1].phases == 4; }},
        EditCase{"Shift", [](DesignModel &m) { m.setSlotSetting(1, settingIndex("shift"), 90); },
                 "Phase Shift", [](const Design &d) { return d.slots[1].phaseShift == 90; }},
        EditCase{"Pattern", [](DesignModel &m) { m.setPattern(1, 30); }, "Pattern",
                 [](const Design &d) { return d.slots[1].pattern == 30; }},
        EditCase{"Formula", [](DesignModel &m) { m.setFormula(1, "sin(x*pi/45)"); }, "Formula",
                 [](const Design &d) { return d.slots[1].formula == "sin(x*pi/45)"; }},
        EditCase{"FormulaItem", [](DesignModel &m) { m.chooseFormula(1); }, "Formula",
                 [](const Design &d) { return d.slots[1].formula == kFirstFormula; }},
        EditCase{"Invert", [](DesignModel &m) { m.setInvert(1, true); }, "Invert",
                 [](const Design &d) { return d.slots[1].invert; }},
        EditCase{"Noise", [](DesignModel &m) { m.setNoiseOn(1, false); }, "Randomize",
                 [](const Design &d) { return !d.slots[1].noiseOn; }},
        EditCase{"Mix", [](DesignModel &m) { m.toggleMix(2); }, "Mix",
                 [](const Design &d) { return d.mixed[2]; }},
        EditCase{"Points", [](DesignModel &m) { m.setOutput(OutputSetting::Points, 99); },
                 "No. Points", [](const Design &d) { return d.points == 99; }},
        EditCase{"Minimum", [](DesignModel &m) { m.setOutput(OutputSetting::Minimum, -9); },
                 "Min Value", [](const Design &d) { return d.minimum == -9; }},
        EditCase{"Format", [](DesignModel &m) { m.setOutput(OutputSetting::Format, 6); },
                 "Data Format", [](const Design &d) { return d.format == 6; }},
        EditCase{"Shuffle", [](DesignModel &m) { m.shuffle(); }, "Shuffle",
                 [](const Design &d) { return d.slots != seededDesign().slots; }},
        EditCase{"WholeDesign",
                 [](DesignModel &m) {
                     Design d = m.design();
                     d.slots[3].pattern = 17;
                     d.points = 512;
                     m.setDesign(d);
                 },
                 "Load Design",
                 [](const Design &d) { return d.slots[3].pattern == 17 && d.points == 512; }}),
    [](const auto &info) { return std::string(info.param.name); });

// A value the design already holds, and a refused unmixing of the last
// mixed slot, are no step and draw nothing.
TEST_F(DesignModelTest, AChangeOfNothingIsNoStep) {
    QSignalSpy slots(&model, &DesignModel::slotChanged);
    QSignalSpy tables(&model, &DesignModel::tablesChanged);
    model.setSlotSetting(0, settingIndex("phases"), model.waveSlot(0).phases);
    model.setPattern(0, model.waveSlot(0).pattern);
    model.setOutput(OutputSetting::Points, model.design().points);
    model.toggleMix(1);
    ASSERT_EQ(model.mixCount(), 1);
    model.toggleMix(0); // the last mixed slot stays
    EXPECT_TRUE(model.design().mixed[0]);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(slots.count(), 0);
    EXPECT_EQ(tables.count(), 1) << "only the real unmixing of B";
}

// One change samples the changed slot's preview and the master table once,
// from the design's seed, exactly as the engine does.
TEST_F(DesignModelTest, SamplesTheChangedSlotAndTheMasterOncePerChange) {
    QSignalSpy slots(&model, &DesignModel::slotChanged);
    QSignalSpy tables(&model, &DesignModel::tablesChanged);
    model.setSlotSetting(1, settingIndex("noise"), 120);
    ASSERT_EQ(slots.count(), 1);
    EXPECT_EQ(slots.at(0).at(0).toInt(), 1);
    EXPECT_EQ(tables.count(), 1);
    EXPECT_EQ(model.shownSeed(), 1234u);
    EXPECT_EQ(model.slotTable(1).values(), engineSlot(model.waveSlot(1), 1234));
    EXPECT_EQ(model.masterTable().values(), engineMaster(model.design(), 1234));

    // Undo samples again what it changes back.
    stack().undo();
    EXPECT_EQ(slots.count(), 2);
    EXPECT_EQ(model.slotTable(1).values(), engineSlot(seededDesign().slots[1], 1234));
    EXPECT_EQ(model.masterTable().values(), engineMaster(seededDesign(), 1234));

    // An output setting samples nothing.
    model.setOutput(OutputSetting::Maximum, 999);
    EXPECT_EQ(slots.count(), 2);
    EXPECT_EQ(tables.count(), 2);
}

// Without a seed in the design every change draws fresh noise, and the
// tables shown are those of the seed the model reports.
TEST_F(DesignModelTest, WithoutASeedEachChangeDrawsFreshNoiseAndReportsItsSeed) {
    Design d = seededDesign();
    d.seed.reset();
    model.resetDesign(d);
    const std::uint64_t first = model.shownSeed();
    model.setSlotSetting(1, settingIndex("noise"), 150);
    EXPECT_NE(model.shownSeed(), first);
    EXPECT_EQ(model.slotTable(1).values(), engineSlot(model.waveSlot(1), model.shownSeed()));
    EXPECT_EQ(model.masterTable().values(), engineMaster(model.design(), model.shownSeed()));
    EXPECT_EQ(model.designWithShownSeed().seed, model.shownSeed());
}

TEST_F(DesignModelTest, ADragIsOneStepAndTheNextDragAnother) {
    const std::size_t shift = settingIndex("shift");
    for (int v = 1; v <= 60; ++v)
        model.setSlotSetting(0, shift, v, true);
    EXPECT_EQ(steps(), 1);
    model.endEditRun(); // the thumb let go
    for (int v = 61; v <= 90; ++v)
        model.setSlotSetting(0, shift, v, true);
    EXPECT_EQ(steps(), 2);
    // Another setting or slot is a step of its own, as is a move without a drag.
    model.setSlotSetting(0, settingIndex("start"), 50, true);
    model.setSlotSetting(1, settingIndex("start"), 50, true);
    model.setSlotSetting(1, settingIndex("start"), 40);
    model.setSlotSetting(1, settingIndex("start"), 30);
    EXPECT_EQ(steps(), 6);

    for (int k = 0; k < 4; ++k)
        stack().undo();
    EXPECT_EQ(model.waveSlot(0).phaseShift, 90);
    stack().undo();
    EXPECT_EQ(model.waveSlot(0).phaseShift, 60);
    stack().undo();
    EXPECT_EQ(model.waveSlot(0).phaseShift, seededDesign().slots[0].phaseShift);
    // A drag after an undo does not fold into a step that was undone or redone.
    stack().redo();
    model.setSlotSetting(0, shift, 61, true);
    EXPECT_EQ(steps(), 2);
}

TEST_F(DesignModelTest, ARunOfTypingIsOneStepUntilAPauseALeaveOrAnotherEdit) {
    model.setFormula(0, "x");
    model.setFormula(0, "x*2");
    EXPECT_THROW(model.setFormula(0, "x*2/("), FormulaError);
    EXPECT_EQ(model.waveSlot(0).formula, "x*2") << "text that does not parse changes nothing";
    model.setFormula(0, "x*2/3");
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("Formula"));

    model.endEditRun(); // the field left
    model.setFormula(0, "x/3");
    EXPECT_EQ(steps(), 2);

    model.setInvert(0, true); // another edit
    model.setFormula(0, "x/4");
    EXPECT_EQ(steps(), 4);

    model.setTypingPause(std::chrono::milliseconds(0)); // every keystroke after a pause
    model.setFormula(0, "x/5");
    model.setFormula(0, "x/6");
    EXPECT_EQ(steps(), 6);

    stack().undo();
    stack().undo();
    EXPECT_EQ(model.waveSlot(0).formula, "x/4");
    stack().undo();
    stack().undo();
    EXPECT_EQ(model.waveSlot(0).formula, "x/3");
    stack().undo();
    EXPECT_EQ(model.waveSlot(0).formula, "x*2/3");
    stack().undo();
    EXPECT_FALSE(model.waveSlot(0).isFormula());
}

// Typing the text back to what the step started from leaves no step.
TEST_F(DesignModelTest, TypingBackToTheStartLeavesNoStep) {
    model.setFormula(2, "x");
    model.setFormula(2, "x*2");
    model.setPattern(2, 4);
    ASSERT_EQ(steps(), 2);
    model.chooseFormula(2);
    EXPECT_EQ(model.waveSlot(2).formula, "x*2") << "the formula item brings back the last one";
    model.setFormula(2, "x*23");
    model.setFormula(2, "x*2");
    EXPECT_EQ(steps(), 3);
}

// The formula field's own undo folds into its run's step and keeps what the
// design can redo.
TEST_F(DesignModelTest, TheFieldsOwnUndoKeepsTheDesignsRedo) {
    model.setFormula(0, "x*3");
    model.toggleMix(2);
    stack().undo();
    ASSERT_EQ(redoSteps(), 1);
    model.reviseFormula(0, "x");
    EXPECT_EQ(model.waveSlot(0).formula, "x");
    EXPECT_EQ(redoSteps(), 1);
    EXPECT_EQ(model.slotTable(0).values(), engineSlot(model.waveSlot(0), 1234));
    stack().redo();
    EXPECT_TRUE(model.design().mixed[2]);
    EXPECT_EQ(model.waveSlot(0).formula, "x") << "redo takes only what its step changed";
    stack().undo();
    stack().undo();
    EXPECT_FALSE(model.waveSlot(0).isFormula());
}

// Typed text is checked and sampled off the editor's thread: the call
// returns before anything changes, only the newest text counts, and its
// outcome arrives as a signal with the tables the engine gives.
TEST_F(DesignModelTest, TypedFormulasAreCheckedOffThisThreadAndTheNewestTextWins) {
    QSignalSpy taken(&model, &DesignModel::formulaTaken);
    QSignalSpy refused(&model, &DesignModel::formulaRefused);
    const std::string longText =
        "sin(x*pi/22.5)*cos(x*pi/90)+sin(x*pi/22.5)*sin(x*pi/45)-cos((x*pi+171)/45)*"
        "(cos((x*pi+171)/90)-cos((x*pi+171)/90)*cos((x*pi+171)/45))/3+x/360";
    model.typeFormula(0, longText, false);
    EXPECT_TRUE(model.formulaPending());
    EXPECT_FALSE(model.waveSlot(0).isFormula()) << "nothing changes before the outcome";
    model.typeFormula(0, "sin(", false); // refused, but older than what follows
    model.typeFormula(0, "x*2", false);
    model.finishFormula();
    EXPECT_FALSE(model.formulaPending());
    EXPECT_EQ(model.waveSlot(0).formula, "x*2");
    EXPECT_EQ(refused.count(), 0) << "older text has no outcome";
    ASSERT_EQ(taken.count(), 1);
    EXPECT_EQ(taken.at(0).at(0).toInt(), 0);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(model.slotTable(0).values(), engineSlot(model.waveSlot(0), 1234));
    EXPECT_EQ(model.masterTable().values(), engineMaster(model.design(), 1234));

    // Refused text leaves the slot as it was, with the check's message.
    model.typeFormula(0, "1/(x-90)", false);
    model.finishFormula();
    EXPECT_EQ(model.waveSlot(0).formula, "x*2");
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(1).toString(), QStringLiteral("the value at x = 90 is infinite "
                                                             "(a division by zero, log(0) or an "
                                                             "overflow)"));

    // An edit that comes while the text is checked stays, and the text is
    // taken on top of it.
    model.typeFormula(0, "x*3", false);
    model.toggleMix(2);
    model.finishFormula();
    EXPECT_TRUE(model.design().mixed[2]);
    EXPECT_EQ(model.waveSlot(0).formula, "x*3");
    EXPECT_EQ(model.masterTable().values(), engineMaster(model.design(), 1234));

    // Typing the slot's own text again is taken at once.
    taken.clear();
    model.typeFormula(0, "x*3", false);
    EXPECT_FALSE(model.formulaPending());
    EXPECT_EQ(taken.count(), 1);
}

TEST_F(DesignModelTest, ASlideRunIsOneStep) {
    model.selectSlot(1);
    model.beginSlide();
    for (int tick = 0; tick < 100; ++tick)
        model.slideStep();
    model.endSlide();
    // 100 ticks of 2 from 0, wrapping past 179 to 0 and on by 2.
    EXPECT_EQ(model.waveSlot(1).phaseShift, 20);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("Slide"));
    stack().undo();
    EXPECT_EQ(model.waveSlot(1).phaseShift, 0);
    // A run without a tick leaves no step.
    model.beginSlide();
    model.endSlide();
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(DesignModelTest, TheCleanStateFollowsSavesAndOpens) {
    QSignalSpy clean(&model, &DesignModel::cleanChanged);
    EXPECT_TRUE(model.isClean());
    model.setInvert(0, true);
    EXPECT_FALSE(model.isClean());
    model.setClean(); // saved
    EXPECT_TRUE(model.isClean());
    stack().undo();
    EXPECT_FALSE(model.isClean()) << "the file holds the inverted slot";
    stack().redo();
    EXPECT_TRUE(model.isClean());
    model.setInvert(0, false);
    model.resetDesign(seededDesign()); // opened
    EXPECT_TRUE(model.isClean());
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(clean.count(), 6);
}

// Undo touches only what its step changed: steps around it keep theirs.
TEST_F(DesignModelTest, UndoAndRedoApplyOnlyTheirOwnChange) {
    model.setSlotSetting(0, settingIndex("phases"), 3);
    model.setSlotSetting(0, settingIndex("end"), 20);
    stack().undo();
    stack().undo();
    stack().redo();
    EXPECT_EQ(model.waveSlot(0).phases, 3);
    EXPECT_EQ(model.waveSlot(0).endPercent, seededDesign().slots[0].endPercent);
}

TEST_F(DesignModelTest, ForgetsTheOldestStepsBeyondItsLimit) {
    for (int k = 1; k <= 1005; ++k)
        model.setOutput(OutputSetting::Points, k + 1);
    EXPECT_EQ(stack().count(), 1000);
    while (stack().canUndo())
        stack().undo();
    EXPECT_EQ(model.design().points, 6) << "the first five steps are gone";
}

} // namespace
} // namespace brevolin::ui
