// Finding the design behind a table: the generator's own single-slot tables
// come back byte for byte, the classic hand-made roundings are found as
// formulas, a table with one value changed is found with that one value
// reported, and a table nothing makes is said to be so.
#include "TableMatch.h"

#include "Sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace brevolin {
namespace {

using Ints = std::vector<std::int64_t>;

// Runs the generator on a design with its random source on a deterministic clock, so the same
// design always yields the same table; the tests compare a matcher's named design with the input
// by regenerating through this.
Ints tableOf(const Design &d) {
    Random rng;
    rng.useDeterministicClock(1);
    const WholeTable t =
        wholeMasterTable(d.points, d.minimum, d.maximum, d.slots, d.mixed, d.stretch, rng);
    return Ints(t.begin(), t.end());
}

// Gives slot A's settings and the design's range in one line for SCOPED_TRACE, so a failing random
// case can be rebuilt by hand.
std::string describe(const Design &d) {
    const WaveSlot &s = d.slots[0];
    return "pattern " + std::to_string(s.pattern) + " phases " + std::to_string(s.phases) +
           " shift " + std::to_string(s.phaseShift) + (s.invert ? " invert" : "") + " ramp " +
           std::to_string(s.startPercent) + ".." + std::to_string(s.endPercent) + " range " +
           std::to_string(d.minimum) + ".." + std::to_string(d.maximum) + " points " +
           std::to_string(d.points) + (d.stretch ? " stretched" : "");
}

// The fixed seed makes the 32 designs the same on every run.
TEST(TableMatch, SeededRandomSingleSlotDesignsAreFoundByteIdentical) {
    std::mt19937_64 random(20261213);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    constexpr std::int32_t kPoints[] = {64, 100, 256, 360, 1000};
    for (int c = 0; c < 32; ++c) {
        Design d;
        WaveSlot &s = d.slots[0];
        s.pattern = pick(0, 41);
        s.phases = pick(1, 8);
        s.phaseShift = pick(0, 180);
        s.invert = pick(0, 1) == 1;
        // No ramp, a ramp down from full, a ramp up to full, or one between
        // two smaller amplitudes.
        switch (pick(0, 3)) {
        case 1:
            s.endPercent = pick(20, 99);
            break;
        case 2:
            s.startPercent = pick(20, 99);
            break;
        case 3:
            s.startPercent = pick(20, 99);
            s.endPercent = pick(20, 99);
            break;
        default:
            break;
        }
        d.points = kPoints[pick(0, 4)];
        d.minimum = pick(-300, 100);
        // The maximum always lies 60 to 600 above the minimum, so the range is never empty; for
        // example, a minimum of -300 and a pick of 60 give -300..-240.
        d.maximum = d.minimum + pick(60, 600);
        d.stretch = pick(0, 3) == 0;
        const Ints table = tableOf(d);
        SCOPED_TRACE("case " + std::to_string(c) + ": " + describe(d));
        const MatchResult found = matchTable(table);
        // ASSERT rather than EXPECT, so the case stops here instead of going on to read the ranked
        // front of a failed match.
        ASSERT_TRUE(found.exact());
        // The design named makes the very table.
        EXPECT_EQ(tableOf(found.ranked.front().design), table);
        EXPECT_TRUE(found.ranked.front().differences.empty());
    }
}

// Tabulates n values of round(c + a sin(2 pi k/period + phase)). When n exceeds period the last
// point is included: n = 65 with period 256 ends at k = 64, the top of a quarter wave.
Ints classic(int n, double period, double c, double a, double phase, double (*round)(double)) {
    Ints t;
    for (int k = 0; k < n; ++k)
        t.push_back(static_cast<std::int64_t>(
            round(c + a * std::sin(2 * std::numbers::pi * k / period + phase))));
    return t;
}

// The three roundings differ only at halves: 2.5 gives 3 here, 3 by std::round and 2 by nearbyint
// in the default mode; -2.5 gives -2, -3 and -2.
double roundHalfUp(double v) {
    return std::floor(v + 0.5);
}
double roundAway(double v) {
    return std::round(v);
}
double roundEvenD(double v) {
    return std::nearbyint(v);
}

TEST(TableMatch, ClassicFamiliesAreFoundExactlyAsFormulas) {
    const struct {
        const char *what;
        Ints table;
    } cases[] = {
        {"round(127.5 + 127.5 sin(2 pi k/256))", classic(256, 256, 127.5, 127.5, 0, roundAway)},
        {"128 + 127 sin, half up", classic(256, 256, 128, 127, 0, roundHalfUp)},
        {"trunc(100 sin(2 pi k/200))", classic(200, 200, 0, 100, 0, std::trunc)},
        {"a quarter wave with its end point", classic(65, 256, 0, 255, 0, roundAway)},
        {"floor(64 + 63.5 cos(2 pi (k + 1/2)/128))",
         classic(128, 128, 64, 63.5, std::numbers::pi / 2 + std::numbers::pi / 128, std::floor)},
        {"half-even, end point included", classic(100, 99, 50, 40.5, 0, roundEvenD)},
    };
    // Only the top candidate is checked; it must differ nowhere and regenerate the table exactly.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const MatchResult found = matchTable(c.table);
        ASSERT_FALSE(found.ranked.empty());
        EXPECT_EQ(found.ranked.front().differing, 0);
        EXPECT_EQ(tableOf(found.ranked.front().design), c.table);
    }
}

// The changed index is the first, a middle and the last of the 256 points, so both ends of the
// table are covered.
TEST(TableMatch, OneChangedValueIsFoundWithThatDifference) {
    Design d;
    d.slots[0].pattern = 2;
    d.slots[0].phases = 2;
    d.points = 256;
    const Ints original = tableOf(d);
    for (const std::int32_t at : {0, 77, 255}) {
        SCOPED_TRACE(at);
        Ints changed = original;
        // Adding 3 sets what the report must show: largest is 3, wanted is the changed value and
        // made is the generator's original.
        changed[static_cast<std::size_t>(at)] += 3;
        const MatchResult found = matchTable(changed);
        ASSERT_FALSE(found.ranked.empty());
        const MatchCandidate &best = found.ranked.front();
        EXPECT_EQ(best.differing, 1);
        EXPECT_EQ(best.largest, 3);
        ASSERT_EQ(best.differences.size(), 1u);
        EXPECT_EQ(best.differences[0].index, at);
        EXPECT_EQ(best.differences[0].wanted, changed[static_cast<std::size_t>(at)]);
        EXPECT_EQ(best.differences[0].made, original[static_cast<std::size_t>(at)]);
        // The best match is the unchanged design, not one bent to fit the changed value.
        EXPECT_EQ(tableOf(best.design), original);
    }
}

// Each case mixes two slots with different phase counts or a shift, so no single slot reproduces
// the sum.
TEST(TableMatch, TwoSlotMixesAreFoundWhenAskedFor) {
    auto slot = [](int pattern, int phases, int shift) {
        WaveSlot s;
        s.pattern = pattern;
        s.phases = phases;
        s.phaseShift = shift;
        return s;
    };
    const struct {
        WaveSlot a, b;
        std::int32_t points, minimum, maximum;
    } cases[] = {
        {slot(2, 1, 0), slot(2, 4, 0), 256, 0, 255},
        {slot(0, 1, 0), slot(5, 1, 30), 200, -100, 100},
    };
    for (const auto &c : cases) {
        Design d;
        d.slots[0] = c.a;
        d.slots[1] = c.b;
        // Only slots A and B are mixed; C and D keep their defaults and take no part in the table.
        d.mixed = {true, true, false, false};
        d.points = c.points;
        d.minimum = c.minimum;
        d.maximum = c.maximum;
        const Ints table = tableOf(d);
        SCOPED_TRACE(describe(d));
        // No single slot makes it, so only --deep finds it.
        EXPECT_FALSE(matchTable(table).exact());
        // The same table is matched again with the deep option, which must find it exactly and
        // report the two-slot family.
        MatchOptions deep;
        deep.deep = true;
        const MatchResult found = matchTable(table, deep);
        ASSERT_TRUE(found.exact());
        EXPECT_EQ(found.ranked.front().family, "two slots");
        EXPECT_EQ(tableOf(found.ranked.front().design), table);
    }
}

// Noise from a fixed seed is expected to match nothing.
TEST(TableMatch, TablesNothingMakesFindNothing) {
    std::mt19937_64 random(7);
    Ints noise;
    for (int i = 0; i < 256; ++i)
        noise.push_back(std::uniform_int_distribution<int>(0, 255)(random));
    EXPECT_TRUE(matchTable(noise).ranked.empty());
    // Beyond every design's range.
    EXPECT_TRUE(matchTable(Ints{0, 40000, 0, 40000}).ranked.empty());
    // An empty table gives no candidates either.
    EXPECT_TRUE(matchTable(Ints{}).ranked.empty());
    // A constant table is any pattern squeezed into one value.
    const MatchResult flat = matchTable(Ints(10, 42));
    ASSERT_TRUE(flat.exact());
    EXPECT_EQ(tableOf(flat.ranked.front().design), Ints(10, 42));
}

} // namespace
} // namespace brevolin
