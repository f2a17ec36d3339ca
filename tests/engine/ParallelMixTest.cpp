// sampleMix and sampleMixWithoutSlots on several threads must give the bits of one thread
// on the x87 road, leave the generator where a sequential run leaves it, and
// fail the same way.
#include "ErrorKindOf.h"
#include "SameBits.h"
#include "Sampling.h"
#include "SlotSampler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using namespace brevolin;
using brevolin::test::sameBits;

namespace {

// A design to sample: one WaveSlot per slot plus a flag per slot saying whether it joins the mix.
// The same Mix value is handed to sampleMix, sampleMixWithoutSlots and wholeMasterTable, so every
// road and thread count works on identical input.
struct Mix {
    std::array<WaveSlot, kSlotCount> slots{};
    std::array<bool, kSlotCount> mixed{};
};

// Builds a reproducible design from a seed: std::mt19937_64 and the distributions are drawn in a
// fixed order, so the same seed always gives the same slots and flags. Each slot is mixed when
// in(0, 3) is not 0, a chance of three in four.
Mix randomMix(std::uint64_t seed) {
    std::mt19937_64 gen(seed);
    // Each call builds a fresh distribution over the inclusive range [lo, hi], but all calls share
    // gen, so reordering the fields below would change every design.
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    Mix m;
    for (int k = 0; k < kSlotCount; ++k) {
        WaveSlot &s = m.slots[k];
        s.pattern = in(0, kPatternCount - 1);
        s.phases = in(1, 16);
        s.phaseShift = in(0, 180);
        s.startPercent = in(1, 100);
        s.endPercent = in(1, 100);
        s.invert = in(0, 1) == 1;
        s.noiseOn = in(0, 1) == 1;
        s.noiseAmount = in(0, 200);
        m.mixed[k] = in(0, 3) != 0;
    }
    // If the draws left indexes 0 to 3 all unmixed, one of them is chosen at random and forced on,
    // so every design mixes at least one slot.
    if (!(m.mixed[0] || m.mixed[1] || m.mixed[2] || m.mixed[3]))
        m.mixed[in(0, 3)] = true;
    return m;
}

// Rounds every extended value of a sampled table with roundEven, giving the whole-number table
// that wholeMasterTable must return for the same design.
WholeTable rounded(const SampleArray &table) {
    WholeTable out;
    for (const Extended v : table.values())
        out.push_back(roundEven(v));
    return out;
}

// The sampling road and the thread count are process-wide settings; TearDown puts both back to
// Fast and 0 after each test, even one stopped by a failed ASSERT, so later tests do not inherit
// them.
class Settings : public ::testing::Test {
  protected:
    void TearDown() override {
        setSamplingRoad(SamplingRoad::Fast);
        setSamplingThreads(0);
    }
};

using ParallelMix = Settings;

// For each of six designs, one thread on the Reference road gives the expected tables and
// generator position. Then, on the Fast road, every thread count must match them bit for bit
// through sampleMix, sampleMixWithoutSlots and wholeMasterTable.
TEST_F(ParallelMix, AnyThreadCountGivesTheSequentialX87Bits) {
    const std::int32_t counts[] = {340, 32768, 60000};
    const int threadCounts[] = {1, 2, 3, 7};
    for (std::uint64_t design = 0; design < 6; ++design) {
        const Mix m = randomMix(design);
        // The design number picks the size and range: design % 3 selects 340, 32768 or 60000
        // samples, and odd designs use -32768..32768 while even ones use 0..255. For example,
        // design 5 samples 60000 points on -32768..32768.
        const std::int32_t count = counts[design % 3];
        const std::int32_t low = design % 2 ? -32768 : 0;
        const std::int32_t high = design % 2 ? 32768 : 255;

        setSamplingRoad(SamplingRoad::Reference);
        setSamplingThreads(1);
        std::array<SampleArray, kSlotCount> refSlots{};
        SampleArray refFinal;
        Random refRng;
        refRng.useDeterministicClock(design);
        sampleMix(count, low, high, m.slots, m.mixed, refSlots, refFinal, refRng);
        // The next draw records where sampling left the generator; a later run that gives the same
        // draw has consumed the same reseeds.
        const std::int32_t refNext = refRng.below(1 << 30);
        // The road goes back to Fast before the loop, so every thread count below runs on the Fast
        // road against the Reference result.
        setSamplingRoad(SamplingRoad::Fast);

        for (const int threads : threadCounts) {
            setSamplingThreads(threads);
            std::array<SampleArray, kSlotCount> slots{};
            SampleArray final;
            Random rng;
            rng.useDeterministicClock(design);
            sampleMix(count, low, high, m.slots, m.mixed, slots, final, rng);
            ASSERT_TRUE(sameBits(final, refFinal)) << "design " << design << ", " << threads;
            for (int k = 0; k < kSlotCount; ++k) {
                // Only mixed slots are compared; the arrays of unmixed slots are not checked.
                if (m.mixed[k]) {
                    ASSERT_TRUE(sameBits(slots[k], refSlots[k])) << "slot " << k;
                }
            }
            EXPECT_EQ(rng.below(1 << 30), refNext);

            // sampleMixWithoutSlots keeps no per-slot arrays, yet it must still give the same
            // master table and leave the generator at the same draw.
            SampleArray streamed;
            Random streamRng;
            streamRng.useDeterministicClock(design);
            sampleMixWithoutSlots(count, low, high, m.slots, m.mixed, streamed, streamRng);
            ASSERT_TRUE(sameBits(streamed, refFinal)) << "sampleMixWithoutSlots, design " << design;
            EXPECT_EQ(streamRng.below(1 << 30), refNext);

            // wholeMasterTable without the stretch must equal the rounded reference table and
            // leave the generator where the reference run left it.
            Random wholeRng;
            wholeRng.useDeterministicClock(design);
            EXPECT_EQ(wholeMasterTable(count, low, high, m.slots, m.mixed, false, wholeRng),
                      rounded(refFinal));
            EXPECT_EQ(wholeRng.below(1 << 30), refNext);
            SampleArray stretched = refFinal;
            std::string label;
            stretchToRange(low, high, stretched, label);
            // The generator is reset to the same deterministic clock, so the stretched call starts
            // from the state the reference run started from. Its result is compared with
            // stretchToRange applied to the reference table, then rounded.
            wholeRng.useDeterministicClock(design);
            EXPECT_EQ(wholeMasterTable(count, low, high, m.slots, m.mixed, true, wholeRng),
                      rounded(stretched));
        }
    }
}

// A slot whose checks fail stops both at that slot: the slots before it
// have drawn their noise and reseeded, the master table is untouched.
struct FailingCase {
    const char *name;
    std::int32_t count;
    std::int32_t low;
    std::int32_t high;
    // Index of the slot replaced by bad; with -1, bad goes unused and the error comes from count,
    // low or high.
    int badSlot; // -1: none of the slots is at fault
    WaveSlot bad;
    // The error kind that every sampling call must raise for this case.
    ErrorKind kind;
};

// A slot with 1 << 30 phases, placed at index 2; the case expects IntegerOverflow, since the
// phases cannot be scaled to degrees in 32 bits.
WaveSlot overflowingPhases() {
    WaveSlot s;
    s.phases = 1 << 30;
    return s;
}
// Pattern 42 lies outside the catalogue, so sampling this slot, placed at index 3, must raise
// RangeCheck rather than read past the table.
WaveSlot badPattern() {
    WaveSlot s;
    s.pattern = 42;
    return s;
}

// Only the thread count is reset here, because these tests never change the sampling road.
class MixErrors : public ::testing::TestWithParam<FailingCase> {
  protected:
    void TearDown() override { setSamplingThreads(0); }
};

// Stretching a table whose values are all equal divides 0 by 0.
TEST_F(ParallelMix, WholeTableStretchOfOnePointFails) {
    const Mix m = randomMix(4);
    Random rng;
    EXPECT_EQ(test::kindRaisedBy([&] { wholeMasterTable(1, 0, 255, m.slots, m.mixed, true, rng); }),
              ErrorKind::InvalidOp);
    // The same one-point design without the stretch returns one entry, so the failure above comes
    // from the stretch alone.
    EXPECT_EQ(wholeMasterTable(1, 0, 255, m.slots, m.mixed, false, rng).size(), 1u);
}

// For each case on one and two threads, sampleMix, sampleMixWithoutSlots and wholeMasterTable
// (with and without the stretch) must all raise the case's error kind. The master tables must keep
// their earlier length, and the generators must end at the same draw.
TEST_P(MixErrors, SampleMixWithoutSlotsFailsLikeSampleMix) {
    const FailingCase &c = GetParam();
    Mix m = randomMix(99);
    // Every slot is mixed, so a bad slot at any index is reached.
    m.mixed = {true, true, true, true};
    if (c.badSlot >= 0)
        m.slots[c.badSlot] = c.bad;
    for (const int threads : {1, 2}) {
        setSamplingThreads(threads);
        std::array<SampleArray, kSlotCount> slots{};
        // The tables start with length 5; that they still have length 5 afterwards shows a failed
        // call leaves the master table's size unchanged.
        SampleArray final(5);
        SampleArray streamed(5);
        Random rng;
        Random streamRng;
        rng.useDeterministicClock(5);
        streamRng.useDeterministicClock(5);
        EXPECT_EQ(test::kindRaisedBy([&] {
                      sampleMix(c.count, c.low, c.high, m.slots, m.mixed, slots, final, rng);
                  }),
                  c.kind);
        EXPECT_EQ(test::kindRaisedBy([&] {
                      sampleMixWithoutSlots(c.count, c.low, c.high, m.slots, m.mixed, streamed,
                                            streamRng);
                  }),
                  c.kind);
        for (const bool stretch : {false, true}) {
            Random wholeRng;
            wholeRng.useDeterministicClock(5);
            EXPECT_EQ(test::kindRaisedBy([&] {
                          wholeMasterTable(c.count, c.low, c.high, m.slots, m.mixed, stretch,
                                           wholeRng);
                      }),
                      c.kind);
            // Both generators started from clock 5 and failed the same way, so the same next draw
            // means they consumed the same reseeds before the error. streamRng is then reset and
            // run again so the next comparison, and the one against rng, start from matching
            // states.
            EXPECT_EQ(wholeRng.below(1 << 30), streamRng.below(1 << 30)) << c.name;
            streamRng.useDeterministicClock(5);
            EXPECT_EQ(test::kindRaisedBy([&] {
                          sampleMixWithoutSlots(c.count, c.low, c.high, m.slots, m.mixed, streamed,
                                                streamRng);
                      }),
                      c.kind);
        }
        EXPECT_EQ(final.length(), 5);
        EXPECT_EQ(streamed.length(), 5);
        // rng has gone through only the failing sampleMix; streamRng through its last failing
        // sampleMixWithoutSlots. Equal draws mean both functions consume the same reseeds before
        // they stop.
        EXPECT_EQ(rng.below(1 << 30), streamRng.below(1 << 30)) << c.name;
    }
}

// The range case fails because INT32_MAX - INT32_MIN does not fit in 32 bits; the two slot cases
// put their bad slot at indexes 2 and 3. The name generator turns each case's name field into the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixErrors,
    ::testing::Values(
        FailingCase{"zeroCount", 0, 0, 255, -1, {}, ErrorKind::ZeroDivide},
        FailingCase{"negativeCount", -3, 0, 255, -1, {}, ErrorKind::RangeCheck},
        FailingCase{"hugeCount", 1 << 30, 0, 255, -1, {}, ErrorKind::OutOfMemory},
        FailingCase{
            "rangeOverflow", 40000, INT32_MIN, INT32_MAX, -1, {}, ErrorKind::IntegerOverflow},
        FailingCase{"slotCPhases", 40000, 0, 255, 2, overflowingPhases(),
                    ErrorKind::IntegerOverflow},
        FailingCase{"slotDPattern", 40000, 0, 255, 3, badPattern(), ErrorKind::RangeCheck}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// The generator's stretch decides most values in double and the rest on the
// x87 road: against stretchToRange on the x87 road's master table, every
// value agrees, with mixes of one to four slots (halves, thirds, quarters)
// and small ranges that put many values on exact halves.
TEST_F(ParallelMix, WholeTableStretchAgreesWithTheX87StretchOnTies) {
    struct Case {
        std::int32_t count, low, high;
    };
    // The cases include a reversed range (255, 0), a range of a single value (9, 9) and tiny
    // ranges such as 0..1 or 5..6, where many stretched values fall exactly on halves.
    const Case cases[] = {
        {4096, 0, 255},         {4096, 0, 3},      {6000, -2, 2}, {4096, 0, 1},        {999, 0, 7},
        {40000, -32768, 32768}, {3 << 12, 255, 0}, {2048, 5, 6},  {4096, -1000, 1000}, {4096, 9, 9},
    };
    std::uint64_t design = 100;
    for (const Case &c : cases) {
        // The design number starts at 100 and goes up once per case and slot count, so every
        // combination samples a different random design.
        for (int slots = 1; slots <= kSlotCount; ++slots, ++design) {
            SCOPED_TRACE(::testing::Message()
                         << "design " << design << ", " << slots << " slots, count " << c.count);
            Mix m = randomMix(design);
            // All flags are cleared, then only the first `slots` slots are mixed.
            m.mixed = {};
            for (int k = 0; k < slots; ++k)
                m.mixed[k] = true;
            setSamplingRoad(SamplingRoad::Reference);
            std::array<SampleArray, kSlotCount> refSlots{};
            SampleArray stretched;
            Random refRng;
            refRng.useDeterministicClock(design);
            sampleMix(c.count, c.low, c.high, m.slots, m.mixed, refSlots, stretched, refRng);
            setSamplingRoad(SamplingRoad::Fast);
            std::string label;
            bool flat = false;
            // A BrevolinError from stretchToRange marks a flat table; wholeMasterTable with the
            // stretch must then throw as well, and the value comparison is skipped.
            try {
                stretchToRange(c.low, c.high, stretched, label);
            } catch (const BrevolinError &) {
                flat = true;
            }
            Random rng;
            rng.useDeterministicClock(design);
            if (flat) {
                EXPECT_THROW(wholeMasterTable(c.count, c.low, c.high, m.slots, m.mixed, true, rng),
                             BrevolinError);
                continue;
            }
            EXPECT_EQ(wholeMasterTable(c.count, c.low, c.high, m.slots, m.mixed, true, rng),
                      rounded(stretched));
        }
    }
}
