// Sampling one slot: exact sample values, ties, the amplitude ramp, noise,
// mirroring, and what each error leaves behind.
#include "Sampling.h"
#include "ErrorKindOf.h"
#include "Errors.h"
#include "PatternCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

using namespace brevolin;
using brevolin::test::kindRaisedBy;

namespace {

std::vector<Extended> contents(const SampleArray &a) {
    return a.values();
}

class Sampling : public ::testing::Test {
  protected:
    Sampling() { rng.useDeterministicClock(2024); }

    std::vector<Extended> sample(const WaveSlot &s, std::int32_t count, std::int32_t low,
                                 std::int32_t high) {
        SampleArray target(count);
        sampleSlot(count, low, high, s, target, rng);
        return contents(target);
    }

    static WaveSlot slot(std::int32_t pattern, std::int32_t phases = 1,
                         std::int32_t phaseShift = 0) {
        WaveSlot s;
        s.pattern = pattern;
        s.phases = phases;
        s.phaseShift = phaseShift;
        return s;
    }

    // Whether `r` is exactly where `before` would be after n reseeds.
    static bool reseeded(Random r, Random before, int n) {
        for (int i = 0; i < n; ++i)
            before.randomize();
        for (int i = 0; i < 16; ++i)
            if (r.below(1 << 30) != before.below(1 << 30))
                return false;
        return true;
    }

    Random rng;
};

using V = std::vector<Extended>;

} // namespace

TEST_F(Sampling, ExactSamples) {
    struct Row {
        const char *name;
        WaveSlot s;
        std::int32_t count, low, high;
        V expected;
    };
    WaveSlot inverted = slot(2);
    inverted.invert = true;
    const Row rows[] = {
        {"complete sinus", slot(2), 4, 0, 100, {50, 100, 50, 0}},
        {"complete sinus inverted", inverted, 4, 0, 100, {50, 0, 50, 100}},
        {"fresh slot: one hump", WaveSlot{}, 4, 0, 100, {0, 71, 100, 71}},
        // angles 0, 90, 180, 270-180
        {"hi sinus, two phases", slot(0, 2), 4, 0, 100, {0, 100, 0, 100}},
        // 450 is reduced once to 270, where the hump formula gives -3
        {"hi sinus, five phases", slot(0, 5), 2, 0, 100, {0, -100}},
        // no reduction before the first sample: 270 stays 270
        {"first angle unreduced", slot(0, 1, 270), 1, 0, 100, {-100}},
        // ties at v = 0 go to the even neighbour
        {"tie 127.5", slot(2), 1, 0, 255, {128}},
        {"tie 128.5", slot(2), 1, 1, 256, {128}},
        {"tie -128.5", slot(2), 1, -256, -1, {-128}},
        // at 90 degrees sin(pi) is a tiny negative in 80 bits (pi rounds up),
        // so the nominal zero lands just under the tie
        {"80-bit zero at 90", slot(2), 4, 0, 255, {128, 255, 127, 0}},
        {"80-bit zero at 90, shifted", slot(2), 4, 1, 256, {128, 256, 128, 1}},
        // v = 0 on an odd range with decimal bounds: t lands a hair beside
        // the tie, on the side given by the exact order multiply-then-divide
        {"bounds 0.7698, 0..23", slot(4), 1, 0, 23, {11}},
        {"bounds 0.928502, 0..109", slot(5), 1, 0, 109, {55}},
        {"bounds 0.735105, 0..7", slot(12), 1, 0, 7, {3}},
        {"bounds 0.743613, 0..3", slot(15), 1, 0, 3, {1}},
        {"bounds 1.92821, 0..53", slot(21), 1, 0, 53, {27}},
        {"bounds 1.73924, 0..45", slot(26), 1, 0, 45, {23}},
        {"wide range", slot(2), 4, -32768, 32768, {0, 32768, 0, -32768}},
        {"ivory tower is upside down", slot(18, 1, 45), 2, 0, 100, {100, 0}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(sample(r.s, r.count, r.low, r.high), r.expected) << r.name;
}

TEST_F(Sampling, AmplitudeRampsByRepeatedSteps) {
    // Four phases over four samples: every angle is 45 + k*180, reduced to 45,
    // where pattern 2 is 1; the sample is then 4a on -400..400.
    WaveSlot s = slot(2, 4, 45);
    s.startPercent = 100;
    s.endPercent = 1;
    EXPECT_EQ(sample(s, 4, -400, 400), (V{400, 301, 202, 103})); // a = 100, 75.25, 50.5, 25.75

    // The amplitude pulls towards the level of the pattern's 0, not to low.
    s.startPercent = s.endPercent = 50;
    EXPECT_EQ(sample(s, 2, 0, 100), (V{75, 75}));
    s.invert = true;
    EXPECT_EQ(sample(s, 2, 0, 100), (V{25, 25}));
}

TEST_F(Sampling, MirroredRangeEqualsInversion) {
    for (int p : {3, 13, 22, 41}) {
        WaveSlot s = slot(p, 3, 17);
        s.startPercent = 90;
        s.endPercent = 20;
        const V up = sample(s, 97, 0, 100);
        const V down = sample(s, 97, 100, 0);
        s.invert = true;
        const V inverted = sample(s, 97, 0, 100);
        ASSERT_EQ(up.size(), down.size());
        for (std::size_t i = 0; i < up.size(); ++i) {
            EXPECT_EQ(down[i], 100 - up[i]) << "pattern " << p << " index " << i;
            EXPECT_EQ(inverted[i], down[i]) << "pattern " << p << " index " << i;
        }
    }
}

TEST_F(Sampling, NoiseShiftsByHalfStepsWithinTheAmount) {
    WaveSlot clean = slot(5, 2);
    const V base = sample(clean, 2000, -50, 50);

    WaveSlot noisy = clean;
    noisy.noiseOn = true;
    noisy.noiseAmount = 5;
    const V rough = sample(noisy, 2000, -50, 50);
    std::set<Extended> shifts;
    for (std::size_t i = 0; i < base.size(); ++i)
        shifts.insert(rough[i] - base[i]);
    EXPECT_EQ(shifts, (std::set<Extended>{-2.5L, -1.5L, -0.5L, 0.5L, 1.5L}));

    noisy.noiseAmount = 1;
    const V half = sample(noisy, 2000, -50, 50);
    for (std::size_t i = 0; i < half.size(); ++i)
        EXPECT_EQ(half[i], base[i] - 0.5L) << i;

    noisy.noiseAmount = 0;
    EXPECT_EQ(sample(noisy, 2000, -50, 50), base);

    // Noise goes on after the inversion and is not clipped to the range:
    // every angle is 45 (pattern 2 at its top), inverted to the bottom, 0.
    WaveSlot bottom = slot(2, 400, 45);
    bottom.invert = true;
    bottom.noiseOn = true;
    bottom.noiseAmount = 200;
    const V outside = sample(bottom, 400, 0, 100);
    const auto [lo, hi] = std::minmax_element(outside.begin(), outside.end());
    EXPECT_GE(*lo, -100);
    EXPECT_LE(*hi, 99);
    EXPECT_LT(*lo, -50) << "noise below the range is kept";
}

TEST_F(Sampling, SeededNoiseIsReproducibleAndFreshPerCall) {
    WaveSlot s = slot(30, 3);
    s.noiseOn = true;
    s.noiseAmount = 40;
    Random copy = rng;
    const V first = sample(s, 300, 0, 1000);
    const V second = sample(s, 300, 0, 1000);
    EXPECT_NE(first, second) << "every call reseeds";
    rng = copy;
    EXPECT_EQ(sample(s, 300, 0, 1000), first);
}

TEST_F(Sampling, ReseedsOnceAfterEverySampling) {
    const Random before = rng;
    sample(slot(2), 10, 0, 100);
    EXPECT_TRUE(reseeded(rng, before, 1));

    // A negative count writes nothing but still reseeds.
    const Random before2 = rng;
    SampleArray target(3);
    target.at(1) = 42;
    sampleSlot(-5, 0, 100, slot(2), target, rng);
    EXPECT_EQ(contents(target), (V{0, 42, 0}));
    EXPECT_TRUE(reseeded(rng, before2, 1));
}

TEST_F(Sampling, ArgumentErrorsStopBeforeWritingOrReseeding) {
    constexpr auto maxI = std::numeric_limits<std::int32_t>::max();
    constexpr auto minI = std::numeric_limits<std::int32_t>::min();
    WaveSlot manyPhases = slot(2, maxI / 180 + 1);
    WaveSlot steepRamp = slot(2);
    steepRamp.startPercent = 1;
    steepRamp.endPercent = minI;
    WaveSlot bothBad = steepRamp; // count 0 is found before the ramp overflows
    struct Row {
        const char *name;
        WaveSlot s;
        std::int32_t count, low, high;
        ErrorKind kind;
    };
    const Row rows[] = {
        {"count 0", slot(2), 0, 0, 100, ErrorKind::ZeroDivide},
        {"phases times 180", manyPhases, 4, 0, 100, ErrorKind::IntegerOverflow},
        {"end minus start percent", steepRamp, 4, 0, 100, ErrorKind::IntegerOverflow},
        {"high minus low", slot(2), 4, -1, maxI, ErrorKind::IntegerOverflow},
        {"count 0 first", bothBad, 0, 0, 100, ErrorKind::ZeroDivide},
    };
    for (const Row &r : rows) {
        SampleArray target(4);
        target.at(0) = 9;
        const Random before = rng;
        EXPECT_EQ(kindRaisedBy([&] { sampleSlot(r.count, r.low, r.high, r.s, target, rng); }),
                  r.kind)
            << r.name;
        EXPECT_EQ(contents(target), (V{9, 0, 0, 0})) << r.name;
        EXPECT_TRUE(reseeded(rng, before, 0)) << r.name;
    }
}

TEST_F(Sampling, ShortTargetKeepsEarlierSamplesAndSkipsTheReseed) {
    SampleArray target(2);
    const Random before = rng;
    EXPECT_EQ(kindRaisedBy([&] { sampleSlot(4, 0, 100, slot(2), target, rng); }),
              ErrorKind::RangeCheck);
    EXPECT_EQ(contents(target), (V{50, 100}));
    EXPECT_TRUE(reseeded(rng, before, 0));

    // Longer targets keep their tail.
    SampleArray longer(6);
    longer.at(4) = 3;
    longer.at(5) = 4;
    sampleSlot(4, 0, 100, slot(2), longer, rng);
    EXPECT_EQ(contents(longer), (V{50, 100, 50, 0, 3, 4}));
}

TEST_F(Sampling, UnknownPatternIsAnErrorNotACrash) {
    SampleArray target(4);
    EXPECT_EQ(kindRaisedBy([&] { sampleSlot(4, 0, 100, slot(42), target, rng); }),
              ErrorKind::RangeCheck);
    EXPECT_EQ(contents(target), (V{0, 0, 0, 0}));
}

TEST_F(Sampling, EveryPatternStaysInRangeOverOnePhaseAtFullAmplitude) {
    // The stored bounds are the extremes to six digits: off by at most
    // 0.01 on a range of 2000, which rounding absorbs.
    for (int p = 0; p < kPatternCount; ++p) {
        const V v = sample(slot(p), 3600, -1000, 1000);
        Extended lo = v[0], hi = v[0];
        for (Extended e : v) {
            lo = std::min(lo, e);
            hi = std::max(hi, e);
        }
        EXPECT_GE(lo, -1000) << "pattern " << p;
        EXPECT_LE(hi, 1000) << "pattern " << p;
        EXPECT_LE(lo, -995) << "pattern " << p << " should reach the bottom";
        EXPECT_GE(hi, 995) << "pattern " << p << " should reach the top";
    }
}
