// Mixing the slots into the master table and stretching it to the user's
// range; the label text and the general number format.
#include "ErrorKindOf.h"
#include "Errors.h"
#include "Sampling.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace brevolin;

namespace {

using V = std::vector<Extended>;

SampleArray table(const V &values) {
    SampleArray a(static_cast<std::int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        a.at(static_cast<std::int64_t>(i)) = values[i];
    return a;
}

using brevolin::test::kindRaisedBy;

// Each test starts from the same clock seed, 77, so any noise the mix draws repeats from run to
// run. Slot 0 is the only slot mixed unless a test overwrites mixed.
class Mixing : public ::testing::Test {
  protected:
    Mixing() {
        rng.useDeterministicClock(77);
        slots[0].pattern = 2;
        slots[1].pattern = 2;
        slots[1].phaseShift = 45;
        slots[2].pattern = 3;
        slots[3].pattern = 29;
    }
    // Forwards the fixture's state to sampleMix, which fills slotTables and masterTable and draws
    // from rng, so consecutive calls in one test see the advanced generator.
    void mix(std::int32_t count, std::int32_t low, std::int32_t high) {
        sampleMix(count, low, high, slots, mixed, slotTables, masterTable, rng);
    }

    std::array<WaveSlot, kSlotCount> slots{};
    std::array<bool, kSlotCount> mixed{true, false, false, false};
    std::array<SampleArray, kSlotCount> slotTables{};
    SampleArray masterTable;
    Random rng;
};

} // namespace

// Two slots average to (11+12)/2 = 11.5, (12+11)/2 = 11.5, (11+10)/2 = 10.5 and (10+11)/2 = 10.5,
// so the master table keeps the halves instead of rounding them to integers.
TEST_F(Mixing, MeanOfTwoSlotsIsNotRounded) {
    // A: 11 12 11 10; B (shifted 45 degrees): 12 11 10 11.
    mixed = {true, true, false, false};
    mix(4, 10, 12);
    EXPECT_EQ(slotTables[0].values(), (V{11, 12, 11, 10}));
    EXPECT_EQ(slotTables[1].values(), (V{12, 11, 10, 11}));
    EXPECT_EQ(masterTable.values(), (V{11.5L, 11.5L, 10.5L, 10.5L}));
}

TEST_F(Mixing, ThreeSlotsGiveThirds) {
    mixed = {true, true, true, false};
    mix(8, 0, 100);
    for (std::int32_t i = 0; i < 8; ++i) {
        // The parentheses fix a left-to-right sum, so the exact comparison expects the master
        // value to match this order of additions before the division by 3.
        const Extended sum = (slotTables[0].at(i) + slotTables[1].at(i)) + slotTables[2].at(i);
        EXPECT_EQ(masterTable.at(i), sum / 3) << i;
    }
}

// Unmixed slot tables are only resized to the count: slot 1 grows from 2 to 4 with zero padding,
// slot 3 is cut from 6 to 4, and neither joins the mean.
TEST_F(Mixing, UnmixedSlotsAreResizedButNotSampled) {
    mixed = {true, false, true, false};
    slotTables[1] = table({7, 8});
    slotTables[3] = table({1, 2, 3, 4, 5, 6});
    mix(4, 0, 100);
    EXPECT_EQ(slotTables[1].values(), (V{7, 8, 0, 0}));
    EXPECT_EQ(slotTables[3].values(), (V{1, 2, 3, 4}));
    ASSERT_EQ(masterTable.length(), 4);
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(masterTable.at(i), (slotTables[0].at(i) + slotTables[2].at(i)) / 2) << i;
    // Slot 0 gives the same shape as in the first test, midpoint, top, midpoint, bottom, now
    // stretched over 0..100.
    EXPECT_EQ(slotTables[0].values(), (V{50, 100, 50, 0}));
}

// Copying the Random captures its state, so restoring it replays the same noise and an identical
// master table; the third call continues from the advanced state and differs.
TEST_F(Mixing, SeededNoisyMixIsReproducible) {
    mixed = {true, true, true, true};
    for (WaveSlot &s : slots) {
        s.noiseOn = true;
        s.noiseAmount = 31;
    }
    Random start = rng;
    mix(340, 10, 350);
    const V first = masterTable.values();
    rng = start;
    mix(340, 10, 350);
    EXPECT_EQ(masterTable.values(), first);
    mix(340, 10, 350);
    EXPECT_NE(masterTable.values(), first);
}

TEST_F(Mixing, Errors) {
    // No mixed slot: element 0 becomes 0/0.
    mixed = {false, false, false, false};
    EXPECT_EQ(kindRaisedBy([&] { mix(3, 0, 100); }), ErrorKind::InvalidOp);
    // The master table is already resized to the count before the division of element 0 fails.
    EXPECT_EQ(masterTable.length(), 3);

    mixed = {true, false, false, false};
    masterTable = table({1, 2});
    EXPECT_EQ(kindRaisedBy([&] { mix(-1, 0, 100); }), ErrorKind::RangeCheck);
    EXPECT_EQ(masterTable.values(), (V{1, 2}));
    EXPECT_EQ(kindRaisedBy([&] { mix(0, 0, 100); }), ErrorKind::ZeroDivide);
    EXPECT_EQ(masterTable.values(), (V{1, 2}));
    // After the zero count, every slot table has length 0 while the master table keeps its old
    // values.
    for (const SampleArray &d : slotTables)
        EXPECT_EQ(d.length(), 0);
}

// Data spans 10..350, so 100 maps to (100-10)*255/340 = 67.5 and rounds to 68, and 180 maps to
// 127.5 and rounds to 128. The label lists the data extremes first, then the target bounds low
// first, even when reversed.
TEST(ScaleData, StretchesToTheRangeWithEvenTies) {
    struct Row {
        const char *name;
        std::int32_t minimum, maximum;
        V expected;
        const char *label;
    };
    // 100 maps to 67.5 and 180 to 127.5: both ties.
    const Row rows[] = {
        {"0..255", 0, 255, {0, 128, 255, 68, 0}, "10 - 350 ; 0 - 255"},
        {"reversed", 255, 0, {255, 128, 0, 188, 255}, "10 - 350 ; 0 - 255"},
        {"negative", -340, 0, {-340, -170, 0, -250, -340}, "10 - 350 ; -340 - 0"},
        {"flat", 7, 7, {7, 7, 7, 7, 7}, "10 - 350 ; 7 - 7"},
    };
    for (const Row &r : rows) {
        SampleArray data = table({10, 180, 350, 100, 10});
        std::string label = "old";
        // The old label text is replaced entirely, not appended to.
        stretchToRange(r.minimum, r.maximum, data, label);
        EXPECT_EQ(data.values(), r.expected) << r.name;
        EXPECT_EQ(label, r.label) << r.name;
    }
}

TEST(ScaleData, FractionalExtremesInTheLabel) {
    SampleArray data = table({10.5L, Extended(31) / 3, 12});
    std::string label;
    stretchToRange(0, 3, data, label);
    EXPECT_EQ(label, "10.3333333333333 - 12 ; 0 - 3");
    EXPECT_EQ(data.values(), (V{0, 0, 3})); // 0.2647.. and 0
}

// A single value or flat data raises InvalidOp after the label has already been rewritten with the
// data extremes, while the values stay untouched.
TEST(ScaleData, FailuresLeaveTheTableAlone) {
    SampleArray one = table({5});
    std::string label = "old";
    EXPECT_EQ(kindRaisedBy([&] { stretchToRange(0, 255, one, label); }), ErrorKind::InvalidOp);
    EXPECT_EQ(one.values(), (V{5}));
    EXPECT_EQ(label, "5 - 5");

    SampleArray flat = table({127.5L, 127.5L, 127.5L});
    EXPECT_EQ(kindRaisedBy([&] { stretchToRange(0, 255, flat, label); }), ErrorKind::InvalidOp);
    EXPECT_EQ(flat.values(), (V{127.5L, 127.5L, 127.5L}));
    EXPECT_EQ(label, "127.5 - 127.5");

    SampleArray wide = table({0, 1});
    // The target span maxI - (-2) does not fit in 32 bits.
    constexpr auto maxI = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(kindRaisedBy([&] { stretchToRange(-2, maxI, wide, label); }),
              ErrorKind::IntegerOverflow);
    EXPECT_EQ(wide.values(), (V{0, 1}));
    EXPECT_EQ(label, "0 - 1");

    SampleArray empty;
    label = "old";
    // An empty table fails before the label is written, so "old" survives.
    EXPECT_EQ(kindRaisedBy([&] { stretchToRange(0, 255, empty, label); }), ErrorKind::RangeCheck);
    EXPECT_EQ(label, "old");
}

TEST(ScaleData, ClipOfAMixedMasterTableHitsBothEnds) {
    std::array<WaveSlot, kSlotCount> slots{};
    slots[0].pattern = 22;
    slots[2].pattern = 39;
    slots[2].phases = 3;
    std::array<bool, kSlotCount> mixed{true, false, true, false};
    std::array<SampleArray, kSlotCount> slotTables{};
    SampleArray masterTable;
    Random rng;
    rng.useDeterministicClock(3);
    sampleMix(256, -20, 300, slots, mixed, slotTables, masterTable, rng);
    std::string label;
    stretchToRange(-128, 127, masterTable, label);
    Extended lo = masterTable.at(0), hi = lo;
    for (Extended e : masterTable.values()) {
        // The round trip through int64 checks that every stretched value is a whole number.
        EXPECT_EQ(e, static_cast<Extended>(static_cast<std::int64_t>(e)));
        lo = std::min(lo, e);
        hi = std::max(hi, e);
    }
    EXPECT_EQ(lo, -128);
    EXPECT_EQ(hi, 127);
    EXPECT_TRUE(label.ends_with(" ; -128 - 127")) << label;
}

// Values print with up to 15 significant digits. Exponent form starts at 1e15 and below 0.00001,
// with a bare E and no plus sign. Negative zero prints as 0. 99999.99999999999 rounds up to 100000
// at 15 digits.
TEST(FormatGeneral, FifteenSignificantDigitsWithoutTrailingZeros) {
    const std::pair<Extended, const char *> rows[] = {
        {10, "10"},
        {350, "350"},
        {127.5L, "127.5"},
        {-3, "-3"},
        {0, "0"},
        {-0.0L, "0"},
        {0.1L, "0.1"},
        {Extended(31) / 3, "10.3333333333333"},
        {Extended(2) / 3, "0.666666666666667"},
        {-32768.25L, "-32768.25"},
        {123456789012345.0L, "123456789012345"},
        {1e15L, "1E15"},
        {1.5e20L, "1.5E20"},
        {0.00001L, "0.00001"},
        {0.0000015L, "1.5E-6"},
        {99999.99999999999L, "100000"},
    };
    for (const auto &[v, text] : rows)
        EXPECT_EQ(formatGeneral(v), text) << text;
}
