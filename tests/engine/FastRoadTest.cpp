// The fast sampling road must give exactly the bits of the x87 road. These
// tests check the two facts its error bound rests on (how far the x87's own
// sine and the double sine stray from the true one) and then compare both
// roads sample for sample over many random designs.
#include "Extended.h"
#include "FastTrig.h"
#include "PatternCatalogue.h"
#include "Random.h"
#include "SameBits.h"
#include "Sampling.h"
#include "SlotSampler.h"

#include <gtest/gtest.h>

#include <string>

#include <optional>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

using namespace brevolin;
using brevolin::test::sameBits;

namespace {

// sin and cos to about 1e-19: reduction by pi/2 in three pieces (the first
// two short enough that k times them is exact), then Taylor in long double.
void preciseSinCos(Extended u, Extended &s, Extended &c) {
    constexpr Extended p1 = 0xc90fdaa221p-39L;
    constexpr Extended p2 = 0xd18469898cp-80L;
    constexpr Extended p3 = 0xc51701b839a25204p-144L;
    const Extended k = std::nearbyint(u / (p1 + p2));
    const Extended r = ((u - k * p1) - k * p2) - k * p3;
    const Extended z = r * r;
    Extended ps = 0;
    Extended pc = 0;
    Extended term = r; // r^(2j+1)/(2j+1)!
    for (int j = 0; j < 14; ++j) {
        ps += term;
        term = -term * z / ((2 * j + 2) * (2 * j + 3));
    }
    term = 1;
    for (int j = 0; j < 14; ++j) {
        pc += term;
        term = -term * z / ((2 * j + 1) * (2 * j + 2));
    }
    const auto q = static_cast<long long>(k) & 3;
    const Extended sv = (q & 1) ? pc : ps;
    const Extended cv = (q & 1) ? ps : pc;
    s = (q & 2) ? -sv : sv;
    c = ((q + 1) & 2) ? -cv : cv;
}

// Arguments as the patterns make them: angles in degrees times pi over the
// divisors, plus the neighbourhoods of multiples of pi/2 where the x87's
// reduction loses the most.
std::vector<Extended> trigArguments() {
    std::mt19937_64 gen(12);
    std::uniform_real_distribution<double> angle(-4096.0, 4096.0);
    std::vector<Extended> args;
    const Extended divisors[] = {180.0L, 90.0L, 45.0L, 22.5L, 11.25L};
    for (int i = 0; i < 40000; ++i) {
        const Extended x = angle(gen);
        const Extended d = divisors[i % 5];
        args.push_back((x * kPi) / d);
        args.push_back((x * kPi + 171) / d);
    }
    for (int k = -740; k <= 740; ++k)
        for (int j = -2; j <= 2; ++j)
            args.push_back(std::nextafter(k * (kPi / 2), Extended(j)) + j * 1e-17L);
    return args;
}

TEST(FastRoad, X87TrigStaysFarInsideTheAllowance) {
    // The bound allows 1e-15 for fsin/fcos against the true function.
    Extended worst = 0;
    for (const Extended u : trigArguments()) {
        Extended s;
        Extended c;
        preciseSinCos(u, s, c);
        worst = std::max({worst, std::fabs(x87Sin(u) - s), std::fabs(x87Cos(u) - c)});
    }
    EXPECT_LT(worst, 1e-16L);
    std::printf("largest x87 trig error seen: %.3g\n", static_cast<double>(worst));
}

TEST(FastRoad, DoubleTrigStaysInsideItsBound) {
    double worst = 0;
    for (const Extended arg : trigArguments()) {
        const double u = static_cast<double>(arg);
        if (std::fabs(u) > detail::kFastTrigMaxArg)
            continue;
        double s;
        double c;
        detail::sinCosFast(u, s, c);
        Extended rs;
        Extended rc;
        preciseSinCos(u, rs, rc);
        worst = std::max({worst, static_cast<double>(std::fabs(s - rs)),
                          static_cast<double>(std::fabs(c - rc))});
    }
    EXPECT_LT(worst, detail::kFastTrigError / 2);
    std::printf("largest double trig error seen: %.3g\n", worst);
}

// Runs a callable once on each road and restores the fast one.
template <typename F> void onRoad(SamplingRoad road, F &&f) {
    setSamplingRoad(road);
    try {
        f();
    } catch (...) {
        setSamplingRoad(SamplingRoad::Fast);
        throw;
    }
    setSamplingRoad(SamplingRoad::Fast);
}

WaveSlot randomWaveSlot(std::mt19937_64 &gen, int pattern) {
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    WaveSlot s;
    s.pattern = pattern;
    s.phases = in(1, 16);
    s.phaseShift = in(0, 180);
    s.startPercent = in(1, 100);
    s.endPercent = in(0, 3) == 0 ? s.startPercent : in(1, 100);
    s.invert = in(0, 1) == 1;
    s.noiseOn = in(0, 3) == 0;
    s.noiseAmount = in(0, 200);
    return s;
}

struct Range {
    std::int32_t low;
    std::int32_t high;
};
constexpr Range kRanges[] = {{0, 255},   {1, 256},        {10, 150},       {10, 350},
                             {255, 0},   {-32768, 32768}, {32768, -32768}, {-128, 127},
                             {0, 65535}, {7, 7},          {-5, 3}};

class FastRoadPattern : public ::testing::TestWithParam<int> {};

TEST_P(FastRoadPattern, SameBitsAsTheX87Road) {
    const int pattern = GetParam();
    std::mt19937_64 gen(1000 + pattern);
    const std::int32_t counts[] = {1, 2, 3, 7, 160, 340, 1000, 4096};
    for (int design = 0; design < 60; ++design) {
        const WaveSlot slot = randomWaveSlot(gen, pattern);
        const Range range = kRanges[design % std::size(kRanges)];
        const std::int32_t count = counts[design % std::size(counts)];
        const std::uint64_t seed = gen();
        SampleArray fast(count);
        SampleArray reference(count);
        Random rngFast;
        Random rngReference;
        rngFast.useDeterministicClock(seed);
        rngReference.useDeterministicClock(seed);
        onRoad(SamplingRoad::Fast,
               [&] { sampleSlot(count, range.low, range.high, slot, fast, rngFast); });
        onRoad(SamplingRoad::Reference,
               [&] { sampleSlot(count, range.low, range.high, slot, reference, rngReference); });
        ASSERT_TRUE(sameBits(fast, reference))
            << "design " << design << ": phases " << slot.phases << " shift " << slot.phaseShift
            << " ramp " << slot.startPercent << ".." << slot.endPercent << " range " << range.low
            << ".." << range.high << " count " << count;
        EXPECT_EQ(rngFast.below(1000000), rngReference.below(1000000));
    }
}

INSTANTIATE_TEST_SUITE_P(AllPatterns, FastRoadPattern, ::testing::Range(0, kPatternCount));

// Exact halves must go the x87 way (ties to even), whatever the double road
// makes of them.
TEST(FastRoad, TiesGoToTheEvenNeighbour) {
    WaveSlot slot;
    slot.pattern = 2;
    SampleArray table(4);
    Random rng;
    sampleSlot(4, 0, 255, slot, table, rng);
    EXPECT_EQ(table[0], 128); // 127.5
    EXPECT_EQ(table[1], 255);
    sampleSlot(4, 1, 256, slot, table, rng);
    EXPECT_EQ(table[0], 128); // 128.5
    // Pattern 0 at 2 phases over 4 points hits 0, 90, 180, 90 degrees, where
    // the double sine is exact but a range of 0..3 puts t on halves.
    slot.pattern = 0;
    slot.phases = 2;
    for (const Range r : {Range{0, 3}, Range{0, 1}, Range{-1, 2}}) {
        SampleArray fast(4);
        SampleArray reference(4);
        onRoad(SamplingRoad::Fast, [&] { sampleSlot(4, r.low, r.high, slot, fast, rng); });
        onRoad(SamplingRoad::Reference,
               [&] { sampleSlot(4, r.low, r.high, slot, reference, rng); });
        EXPECT_TRUE(sameBits(fast, reference)) << r.low << ".." << r.high;
    }
}

// Slots outside what the editor allows (huge ranges and ramps, negative
// phases) fall back to the x87 road, and still agree.
TEST(FastRoad, WildSettingsAgree) {
    std::mt19937_64 gen(77);
    auto any = [&] { return static_cast<std::int32_t>(gen()); };
    for (int design = 0; design < 400; ++design) {
        WaveSlot slot;
        slot.pattern = static_cast<std::int32_t>(gen() % kPatternCount);
        slot.phases = design % 2 ? any() % 40 : any() % 2000;
        slot.phaseShift = any() % 100000;
        slot.startPercent = design % 3 ? any() % 1000 : any();
        slot.endPercent = design % 3 ? any() % 1000 : any();
        slot.invert = design % 2 == 0;
        const std::int32_t low = design % 4 ? any() % 70000 : any() / 2;
        const std::int32_t high = design % 4 ? any() % 70000 : any() / 2;
        const std::int32_t count = 1 + static_cast<std::int32_t>(gen() % 300);
        SampleArray fast(count);
        SampleArray reference(count);
        Random rng;
        bool fastFailed = false;
        bool referenceFailed = false;
        onRoad(SamplingRoad::Fast, [&] {
            try {
                sampleSlot(count, low, high, slot, fast, rng);
            } catch (const std::exception &) {
                fastFailed = true;
            }
        });
        onRoad(SamplingRoad::Reference, [&] {
            try {
                sampleSlot(count, low, high, slot, reference, rng);
            } catch (const std::exception &) {
                referenceFailed = true;
            }
        });
        ASSERT_EQ(fastFailed, referenceFailed) << "design " << design;
        ASSERT_TRUE(sameBits(fast, reference)) << "design " << design;
    }
}

// A formula slot on the fast road (its program in double, each value with a
// bound) against the x87 road: the same bits, or the same error naming the
// same index, over formulas that press every rule of the bound.
TEST(FastRoad, FormulaSlotsSameBitsAsTheX87Road) {
    const struct {
        const char *text;
        std::optional<Extended> max;
        std::optional<Extended> min;
    } formulas[] = {
        {"sin(x*pi/90)", {}, {}},
        {"sin(x*pi/22.5)*cos(x*pi/90)+sin(x*pi/22.5)*sin(x*pi/45)", {}, {}},
        {"cos((x*pi+171)/45)+(cos((x*pi+171)/90)-cos((x*pi+171)/90)*cos((x*pi+171)/45))", {}, {}},
        {"(sin(x*pi/90)*cos(x*pi/45))/(sin(x*pi/22.5)+2)", {}, {}},
        {"x/7", {}, {}},
        {"floor(x/10)-x/20", {}, {}},
        {"ceil(sin(x*pi/90)*4)+x/1000", {}, {}},
        {"min(sin(x*pi/90),0.5)+max(cos(x*pi/45),-0.25)", {}, {}},
        {"abs(x-90)^3-(x-90)^-2*0", {}, {}},
        {"sqrt(x)+log(x+1)-exp(-x/30)", {}, {}},
        {"x^0.5*2^(x/90)", {}, {}},
        {"tan(x*pi/400)", {}, {}},
        {"1/(x-90.0005)", {}, {}},
        {"1/(x-180/340)^4", {}, {}}, // fails between the scanned angles
        {"x*1e300*1e300/1e600", {}, {}},
        {"sin(x*1000)", {}, {}},
        {"sin(x*pi/90)", 0.5L, -0.5L}, // hand bounds narrower than the values
        {"sin(x*pi/90)", 3, -1},
        {"(x-90)*1e-5", {}, {}},
        // Trig terms written twice, nested, kept once.
        {"sin(cos(x*pi/90))+sin(cos(x*pi/90))*cos(x*pi/90)-tan(cos(x*pi/90)/2)", {}, {}},
    };
    std::mt19937_64 gen(4242);
    const std::int32_t counts[] = {1, 3, 160, 340, 1000, 4096};
    for (const auto &f : formulas) {
        for (int design = 0; design < 12; ++design) {
            WaveSlot slot = randomWaveSlot(gen, 0);
            slot.formula = f.text;
            slot.formulaMax = f.max;
            slot.formulaMin = f.min;
            const Range range = kRanges[design % std::size(kRanges)];
            const std::int32_t count = counts[design % std::size(counts)];
            const std::uint64_t seed = gen();
            SampleArray fast(count);
            SampleArray reference(count);
            std::string fastError;
            std::string referenceError;
            for (const SamplingRoad road : {SamplingRoad::Fast, SamplingRoad::Reference}) {
                const bool isFast = road == SamplingRoad::Fast;
                Random rng;
                rng.useDeterministicClock(seed);
                onRoad(road, [&] {
                    try {
                        sampleSlot(count, range.low, range.high, slot, isFast ? fast : reference,
                                   rng);
                    } catch (const std::exception &e) {
                        (isFast ? fastError : referenceError) = e.what();
                    }
                });
            }
            const std::string where = std::string(f.text) + ", design " + std::to_string(design);
            ASSERT_EQ(fastError, referenceError) << where;
            if (fastError.empty()) {
                ASSERT_TRUE(sameBits(fast, reference)) << where;
            }
        }
    }
}

} // namespace

// The running point at any index, which pieces of a table start from: from
// the index alone when every step is exact, by one walk otherwise; either
// way the very bits of walking there from index 0.
TEST(PiecePoints, SameBitsAsWalkingFromIndexZero) {
    struct Case {
        std::int32_t phases, shift, start, end, count;
        bool exact;
    };
    const Case cases[] = {
        {1, 0, 100, 100, 1048576, true},  {3, 0, 100, 100, 1048576, true},
        {5, 40, 100, 100, 1048576, true}, {16, 180, 30, 100, 1048576, true},
        {1, 0, 1, 100, 65536, true},      {7, 13, 20, 90, 4096, true},
        {2, 90, 100, 100, 360, true},     {9, 5, 50, 50, 160, true},
        {9, 5, 50, 51, 128, true},        {9, 5, 50, 51, 160, false},
        {1, 179, 100, 1, 3, true},        {1, 0, 100, 100, 1000, false},
        {3, 17, 20, 90, 99999, false},    {16, 0, 100, 100, 7, false},
        {2, 0, 30, 31, 340, false},       {16, 0, 100, 100, 8, false}, // a step of 360
        {1, 200, 100, 100, 1024, false},  {-3, 10, 100, 100, 1024, false},
        {4, 0, 100, 100, 1 << 24, true},  {1, 1, 1, 100, 3 << 20, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "phases " << c.phases << " shift " << c.shift << " ramp " << c.start << ".."
                     << c.end << " count " << c.count);
        WaveSlot slot;
        slot.pattern = 3;
        slot.phases = c.phases;
        slot.phaseShift = c.shift;
        slot.startPercent = c.start;
        slot.endPercent = c.end;
        const detail::SlotPlan plan = detail::planSlot(c.count, 0, 255, slot);
        EXPECT_EQ(plan.exactSteps, c.exact);
        std::vector<std::int32_t> indices{0, 1, 2, 3};
        for (const std::int32_t d : {7, 5, 3, 2})
            indices.push_back(c.count - c.count / d);
        indices.push_back(c.count - 1);
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        while (!indices.empty() && indices.back() >= c.count)
            indices.pop_back();
        const std::vector<detail::RunningPoint> points = detail::pointsAt(plan, indices);
        ASSERT_EQ(points.size(), indices.size());
        detail::RunningPoint walk = detail::startOf(plan);
        std::int32_t walked = 0;
        for (std::size_t k = 0; k < indices.size(); ++k) {
            detail::advance(plan, walk, indices[k] - walked);
            walked = indices[k];
            EXPECT_EQ(std::memcmp(&points[k].x, &walk.x, 10), 0)
                << "angle at " << indices[k] << ": " << static_cast<double>(points[k].x)
                << " against " << static_cast<double>(walk.x);
            EXPECT_EQ(std::memcmp(&points[k].a, &walk.a, 10), 0) << "amplitude at " << indices[k];
        }
    }
}
