// The pattern catalogue: values at the points where the shapes fold, the
// lookup, and the stored bounds against a scan of one phase.
#include "PatternCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

using namespace brevolin;

namespace {

// Indexes patternTable directly with no bounds check, unlike lookupPattern, so callers must pass
// an index below kPatternCount.
Extended value(int pattern, Extended x) {
    return patternTable[static_cast<std::size_t>(pattern)].func(x);
}

// Six significant digits, as the bounds are stored.
std::string six(Extended v) {
    char buf[40];
    // %.5Le prints one digit before the point and five after, six significant digits in all.
    // Comparing these strings compares values rounded as the bounds are stored, not their exact
    // bits.
    std::snprintf(buf, sizeof buf, "%.5Le", v);
    return buf;
}

} // namespace

TEST(Patterns, ValuesAtTheFoldPoints) {
    struct Row {
        int pattern;
        Extended x;
        Extended expected;
        Extended tolerance;
    };
    // A tolerance of 0 demands an exact value; 1e-18 allows rounding in the computed trigonometry;
    // the 5e-6 for pattern 41 matches an expected value given to six digits only.
    const Row rows[] = {
        {0, 0, -1, 0},
        {0, 90, 1, 1e-18L},
        {0, 180, -1, 1e-18L},
        {1, 0, 1, 0},
        {1, 90, -1, 1e-18L},
        {1, 180, 1, 1e-18L},
        {2, 45, 1, 1e-18L},
        {2, 135, -1, 1e-18L},
        {2, 0, 0, 0},
        {18, 45, -1, 1e-18L},
        {18, 135, 1, 1e-18L},
        // Beyond one phase patterns 0 and 1 leave [-1, 1].
        {0, 270, -3, 1e-18L},
        {1, 270, 3, 1e-18L},
        {41, 0, -1.36997L, 5e-6L},
        {10, 15, -0.125L, 1e-18L},
        {32, 0, -2, 0},
        {33, 45, 2, 1e-18L},
    };
    for (const Row &r : rows) {
        // The difference is taken in Extended, so a tolerance of 1e-18 is meaningful; it would be
        // lost in double.
        const Extended v = value(r.pattern, r.x);
        EXPECT_LE(std::fabs(v - r.expected), r.tolerance)
            << static_cast<double>(v) << " for pattern " << r.pattern << " at "
            << static_cast<double>(r.x);
    }
}

// Pattern 41's lowest value is not at its start: at 0 it is about -1.36997, while near 0.3 it
// falls to -1.37037, the value stored as its low bound.
TEST(Patterns, BluntedPeakDipsBelowItsStartNearPointThree) {
    const Extended atStart = value(41, 0);
    const Extended nearMin = value(41, 0.3L);
    EXPECT_LT(nearMin, atStart);
    EXPECT_EQ(six(nearMin), six(-1.37037L));
}

// The loop starts at pattern 2 because patterns 0 and 1 are the two humps left out. The comparison
// is made in double, to within 1e-15.
TEST(Patterns, PeriodicPatternsRepeatEvery180Degrees) {
    // Everything except the two S(180) humps has period 180, K(90) included.
    for (int p = 2; p < kPatternCount; ++p)
        for (Extended x : {3.7L, 41.0L, 97.25L, 150.0L})
            EXPECT_NEAR(static_cast<double>(value(p, x)), static_cast<double>(value(p, x + 180)),
                        1e-15)
                << "pattern " << p << " at " << static_cast<double>(x);
}

// lookupPattern copies the row's stored values as they are: for row 18, stored upside down, hi
// comes back as -1 and lo as 1.
TEST(Patterns, LookupFillsAllThreeFromTheRow) {
    PatternFunc f = nullptr;
    Extended lo = 99, hi = 99;
    lookupPattern(18, f, lo, hi);
    EXPECT_EQ(hi, -1);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(f, patternTable[18].func);

    lookupPattern(41, f, lo, hi);
    EXPECT_EQ(hi, 1);
    EXPECT_EQ(lo, -1.37037L);
    EXPECT_EQ(f(0), value(41, 0));

    lookupPattern(4, f, lo, hi);
    EXPECT_EQ(hi, 0.7698L); // the decimal as an extended value, not a double
    EXPECT_EQ(lo, -0.7698L);
}

// Indexes past the end, negative ones and INT32_MIN must leave all three outputs untouched. They
// start as values no row returns, so any write would show.
TEST(Patterns, LookupOutsideTheCatalogueTouchesNothing) {
    const PatternFunc sentinel = patternTable[7].func;
    for (std::int32_t index : {42, -1, 1000, std::numeric_limits<std::int32_t>::min()}) {
        PatternFunc f = sentinel;
        Extended lo = 12.5L, hi = -3.25L;
        lookupPattern(index, f, lo, hi);
        EXPECT_EQ(f, sentinel) << index;
        EXPECT_EQ(lo, 12.5L) << index;
        EXPECT_EQ(hi, -3.25L) << index;
    }
}

TEST(Patterns, NamesAreUniqueAndFoundCaseInsensitively) {
    std::set<std::string_view> names;
    for (const PatternRow &row : patternTable)
        names.insert(row.name);
    // A set holding as many names as there are patterns proves that no name repeats.
    EXPECT_EQ(names.size(), std::size_t(kPatternCount));

    // Lookup ignores case but not extra characters: a trailing space or an empty name gives -1.
    EXPECT_EQ(findPattern("Hi Sinus"), 0);
    EXPECT_EQ(findPattern("hi sinus"), 0);
    EXPECT_EQ(findPattern("IVORY TOWER WITH MOAT"), 18);
    EXPECT_EQ(findPattern("Bonus F(x): Blunted peak"), 41);
    EXPECT_EQ(findPattern("Hi Sinus "), -1);
    EXPECT_EQ(findPattern(""), -1);
}

class PatternBounds : public ::testing::TestWithParam<int> {};

// The stored bounds are the extremes of one phase, 0..180, to six digits:
// a dense scan every 1/1000 degree, refined in steps of 1e-6 around the best
// points found.
TEST_P(PatternBounds, MatchAScanOfOnePhase) {
    const int p = GetParam();
    const PatternFunc f = patternTable[static_cast<std::size_t>(p)].func;
    // The scan starts from x = 0, then samples 180000 points at steps of 0.001 up to 180, keeping
    // the highest and lowest values and where they occur.
    Extended maxX = 0, maxV = f(0), minX = 0, minV = maxV;
    for (int i = 1; i <= 180000; ++i) {
        const Extended x = i / 1000.0L;
        const Extended v = f(x);
        if (v > maxV) {
            maxV = v;
            maxX = x;
        }
        if (v < minV) {
            minV = v;
            minX = x;
        }
    }
    // Refinement tries steps of 1e-6 up to 0.001 either side of each best point, inside 0..180,
    // one scan step each way.
    for (int i = -1000; i <= 1000; ++i) {
        const Extended dx = i * 1e-6L;
        if (maxX + dx >= 0 && maxX + dx <= 180)
            maxV = std::max(maxV, f(maxX + dx));
        if (minX + dx >= 0 && minX + dx <= 180)
            minV = std::min(minV, f(minX + dx));
    }
    const PatternRow &row = patternTable[static_cast<std::size_t>(p)];
    // Row 18 is stored upside down on purpose.
    const Extended storedMax = p == 18 ? row.patternMin : row.patternMax;
    const Extended storedMin = p == 18 ? row.patternMax : row.patternMin;
    EXPECT_EQ(six(maxV), six(storedMax))
        << row.name << " max near x = " << static_cast<double>(maxX);
    EXPECT_EQ(six(minV), six(storedMin))
        << row.name << " min near x = " << static_cast<double>(minX);
}

// One test instance per catalogue row, from 0 to kPatternCount - 1.
INSTANTIATE_TEST_SUITE_P(EveryRow, PatternBounds, ::testing::Range(0, kPatternCount));
