// The pseudo-random generator: range and spread of below(), and the
// reproducibility of the deterministic clock.
#include "Random.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace brevolin;

namespace {

// Takes n values from below(bound), in order, from a shared generator, so two calls continue one
// sequence; the default bound is one million.
std::vector<std::int32_t> draws(Random &r, int n, std::int32_t bound = 1000000) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(r.below(bound));
    return out;
}

} // namespace

TEST(Random, BelowStaysInRangeAndReachesEveryValue) {
    Random r;
    r.useDeterministicClock(7);
    // For each n, 200 * n draws are taken, 200 per possible value, so each count should lie near
    // 200.
    for (std::int32_t n : {1, 2, 3, 5, 7, 200}) {
        std::vector<int> seen(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < 200 * n; ++i) {
            const std::int32_t v = r.below(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            ++seen[static_cast<std::size_t>(v)];
        }
        for (int k = 0; k < n; ++k) {
            // 200 expected per value; far outside 100..300 means a skew.
            EXPECT_GT(seen[static_cast<std::size_t>(k)], 100) << "n " << n << " value " << k;
            EXPECT_LT(seen[static_cast<std::size_t>(k)], 300) << "n " << n << " value " << k;
        }
    }
    // With the largest int32 bound, 1000 draws must land at least once above half of it, showing
    // results reach the top of a wide range.
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    bool upperHalf = false;
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t v = r.below(big);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, big);
        upperHalf = upperHalf || v > big / 2;
    }
    EXPECT_TRUE(upperHalf);
}

// The generator is used without a deterministic clock, and the result must still be 0 for a zero
// or negative bound, including INT32_MIN, twenty times each.
TEST(Random, BelowOfZeroOrLessIsZero) {
    Random r;
    for (std::int32_t n : {0, -1, std::numeric_limits<std::int32_t>::min()})
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(r.below(n), 0) << n;
}

// Each run takes three rounds of 20 draws with a reseed between rounds. Equal runs for one seed
// show that reseeding in deterministic mode depends only on the seed; the neighbouring seed must
// give other values.
TEST(Random, DeterministicClockReproducesRunsAcrossReseeds) {
    auto run = [](std::uint64_t seed) {
        Random r;
        r.useDeterministicClock(seed);
        EXPECT_TRUE(r.deterministic());
        std::vector<std::int32_t> out;
        for (int round = 0; round < 3; ++round) {
            const auto d = draws(r, 20);
            out.insert(out.end(), d.begin(), d.end());
            r.randomize();
        }
        return out;
    };
    EXPECT_EQ(run(1234), run(1234));
    EXPECT_NE(run(1234), run(1235));
}

TEST(Random, EveryReseedStartsAFreshSequence) {
    for (bool deterministic : {true, false}) {
        Random r;
        if (deterministic)
            r.useDeterministicClock(99);
        r.randomize();
        const auto first = draws(r, 8);
        r.randomize(); // same clock tick or not, the next seed differs
        const auto second = draws(r, 8);
        EXPECT_NE(first, second) << (deterministic ? "deterministic" : "clock");
    }
}

// Two generators seeded alike give the same draws; useClock afterwards must switch deterministic
// mode off.
TEST(Random, SeedSetsTheStateAndUseClockLeavesDeterministicMode) {
    Random a, b;
    a.seed(42);
    b.seed(42);
    EXPECT_EQ(draws(a, 10), draws(b, 10));
    a.useDeterministicClock(5);
    a.useClock();
    EXPECT_FALSE(a.deterministic());
}

// programRandom must return a reference to one shared generator, the same on every call.
TEST(Random, ProgramRandomIsOneInstance) {
    EXPECT_EQ(&programRandom(), &programRandom());
}

// The generator is splitmix64: from state 0 it gives the published first
// outputs of that sequence, so the seeds in saved designs keep their noise.
TEST(Random, IsSplitmix64) {
    // The three outputs after seed(0) must equal these fixed values, and the last line checks that
    // splitmixFinish on its own gives the first of them.
    Random r;
    r.seed(0);
    EXPECT_EQ(r.bits(), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(r.bits(), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(r.bits(), 0x06C45D188009454FULL);
    EXPECT_EQ(splitmixFinish(0x9E3779B97F4A7C15ULL), 0xE220A8397B1DCDAFULL);
}
