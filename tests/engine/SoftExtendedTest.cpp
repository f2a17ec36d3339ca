// The software extended road: its own facts everywhere, and on x86 every
// operation and trig instruction against the x87 itself (a short run here;
// soft_differential runs the long one).
#include "SoftExtended.h"
#include "SoftTrig.h"

#include <gtest/gtest.h>

#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include "SoftDifferential.h"
#endif

using namespace brevolin;

namespace {

constexpr std::uint64_t kTop = std::uint64_t(1) << 63;

bool same(SoftExtended a, SoftExtended b) {
    return a.signExp() == b.signExp() && a.significand() == b.significand();
}

// pi rounded to 64 bits, and 2^-64.
const SoftExtended kPi64 = SoftExtended::fromBits(0x4000, 0xC90FDAA22168C235ULL);
const SoftExtended kTwoToMinus64 = SoftExtended::fromBits(16383 - 64, kTop);

} // namespace

TEST(SoftExtended, RoundsToNearestEvenAtSixtyFourBits) {
    const SoftExtended two63 = SoftExtended(9223372036854775808.0);
    // 2^63 + 1 is exact; adding 1/2 makes a tie each way.
    const SoftExtended odd = two63 + SoftExtended(1);
    EXPECT_EQ(odd.significand(), kTop | 1);
    EXPECT_TRUE(same(odd + SoftExtended(0.5), two63 + SoftExtended(2))); // tie up to even
    EXPECT_TRUE(same(two63 + SoftExtended(0.5), two63));                 // tie down to even
    EXPECT_TRUE(same(two63 + SoftExtended(0.75), two63 + SoftExtended(1)));
    // 1/3 rounded: the pattern 0xAAA...AB.
    EXPECT_EQ((SoftExtended(1) / SoftExtended(3)).significand(), 0xAAAAAAAAAAAAAAABULL);
    EXPECT_TRUE(same(sqrt(SoftExtended(2)), SoftExtended::fromBits(0x3FFF, 0xB504F333F9DE6484ULL)));
}

TEST(SoftExtended, UnderflowsGraduallyAndOverflowsToInfinity) {
    const SoftExtended smallest = SoftExtended::fromBits(1, kTop); // 2^-16382
    const SoftExtended half = smallest / SoftExtended(2);
    EXPECT_EQ(half.signExp(), 0);
    EXPECT_EQ(half.significand(), kTop >> 1);
    EXPECT_TRUE(same(half * SoftExtended(2), smallest));
    const SoftExtended largest = SoftExtended::fromBits(0x7FFE, ~std::uint64_t(0));
    EXPECT_TRUE(isinf(largest * SoftExtended(2)));
    EXPECT_TRUE(isinf(-largest - largest));
    EXPECT_TRUE(signbit(-largest - largest));
    EXPECT_TRUE(isnan(infinity() - infinity()));
    EXPECT_TRUE(isnan(SoftExtended(0) / SoftExtended(0)));
    EXPECT_TRUE(isinf(SoftExtended(1) / SoftExtended(0)));
}

TEST(SoftTrig, ReducesByTheUnitsOwnPi) {
    // The unit's pi is 66 bits long, so sin of pi rounded to 64 bits is
    // exactly -(the 64-bit rounding error), -2^-64.
    const SoftTrigResult s = softSin(kPi64);
    EXPECT_TRUE(s.certain);
    EXPECT_TRUE(same(s.value, -kTwoToMinus64));
    SoftExtended r;
    EXPECT_EQ(detail::softReduce(kPi64, r), 2);
    EXPECT_TRUE(same(r, kTwoToMinus64));
    // Below 2^-32 the answers are known: x, 1, x.
    const SoftExtended tiny = SoftExtended(0x1p-40);
    EXPECT_TRUE(same(softSin(tiny).value, tiny) && softSin(tiny).certain);
    EXPECT_TRUE(same(softCos(-tiny).value, SoftExtended(1)));
    EXPECT_TRUE(same(softTan(-tiny).value, -tiny));
    // From 2^63 up the unit leaves its argument alone.
    const SoftExtended huge = SoftExtended(0x1p70);
    EXPECT_TRUE(same(softCos(huge).value, huge));
}

TEST(SoftTrig, QuadrantsAndSymmetries) {
    for (double x : {0.3, 1.2, 2.0, 3.9, 5.0, 100.25, 1e6}) {
        const SoftExtended a = SoftExtended(x);
        const SoftTrigResult s = softSin(a), c = softCos(a), t = softTan(a);
        // The unit's pi is off by 1.3e-21, times the number of quarter turns.
        const double off = 1e-15 + x * 2e-21;
        EXPECT_NEAR(static_cast<double>(s.value), std::sin(x), off) << x;
        EXPECT_NEAR(static_cast<double>(c.value), std::cos(x), off) << x;
        EXPECT_NEAR(static_cast<double>(t.value), std::tan(x), 1e-12 * std::fabs(std::tan(x))) << x;
        EXPECT_TRUE(same(softSin(-a).value, -s.value)) << x;
        EXPECT_TRUE(same(softCos(-a).value, c.value)) << x;
        EXPECT_TRUE(same(softTan(-a).value, -t.value)) << x;
        // An open answer names a second candidate, a certain one none.
        for (const SoftTrigResult &r : {s, c, t})
            EXPECT_EQ(same(r.value, r.other), r.certain) << x;
    }
}

#if defined(__x86_64__) || defined(__i386__)

using namespace brevolin::test;

TEST(SoftAgainstX87, EveryOperationOnEdgeOperands) {
    const DiffReport r = edgeArithmetic();
    EXPECT_GT(r.checked, 40000u);
    EXPECT_EQ(r.differences, 0u) << r.first;
}

TEST(SoftAgainstX87, EveryOperationOnRandomOperands) {
    const DiffReport r = randomArithmetic(20261213, 200000);
    EXPECT_EQ(r.differences, 0u) << r.first;
}

TEST(SoftAgainstX87, TrigInstructions) {
    const struct {
        Angles angles;
        const char *name;
    } sets[] = {
        {Angles::Random, "random"},
        {Angles::NearQuarters, "near multiples of pi/4"},
        {Angles::Catalogue, "catalogue angles"},
    };
    for (const auto &set : sets) {
        const DiffReport r = trigDifferential(set.angles, 7, 40000);
        EXPECT_EQ(r.differences, 0u) << set.name << ": " << r.first;
        // The model's open band is met (else the comparison proves little)
        // and stays the exception.
        EXPECT_GT(r.uncertain, 0u) << set.name;
        EXPECT_LT(r.uncertain, r.checked * 3 / 4) << set.name;
    }
}

#endif

#if defined(__x86_64__) || defined(__i386__)

#include "SoftDecimal.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

SoftExtended fromHardware(long double v) {
    std::uint64_t sig;
    std::uint16_t se;
    std::memcpy(&sig, &v, 8);
    std::memcpy(&se, reinterpret_cast<const char *>(&v) + 8, 2);
    return SoftExtended::fromBits(se, sig);
}

std::string hardwareText(long double v, int precision) {
    char buffer[128];
    const auto written = precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, v)
                                       : std::to_chars(buffer, buffer + sizeof buffer, v,
                                                       std::chars_format::scientific, precision);
    return std::string(buffer, written.ptr);
}

} // namespace

// The decimal text of the software road must be the library's for the x87
// format, digit for digit: designs and messages are written with it.
TEST(SoftDecimal, WritesAndReadsAsTheLibraryDoesForLongDouble) {
    std::mt19937_64 g(99);
    std::vector<long double> values = {0.7698L,
                                       1.0L,
                                       -2.5L,
                                       1e-5L,
                                       123456.0L,
                                       1e20L,
                                       0.0001L,
                                       1e-300L,
                                       1e300L,
                                       127.5L,
                                       0.1L,
                                       1.0L / 3,
                                       1e15L,
                                       1e16L,
                                       -0.0L,
                                       5e-324L,
                                       9.5367431640625e-7L};
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t sig = g() | (std::uint64_t(1) << 63);
        const int exponent = 16383 - 70 + static_cast<int>(g() % 140);
        long double v = 0;
        const auto se = static_cast<std::uint16_t>(exponent | ((g() & 1) << 15));
        std::memcpy(&v, &sig, 8);
        std::memcpy(reinterpret_cast<char *>(&v) + 8, &se, 2);
        values.push_back(v);
        // Short decimals, as people type them.
        values.push_back(
            static_cast<long double>(static_cast<std::int64_t>(g() % 2000000) - 1000000) /
            static_cast<long double>(std::int64_t(1) << (g() % 20)));
    }
    for (long double v : values) {
        const SoftExtended s = fromHardware(v);
        for (int precision : {0, 5, 14, 20})
            EXPECT_EQ(softScientific(s, precision), hardwareText(v, precision)) << precision;
        const std::string shortest = hardwareText(v, -1);
        EXPECT_EQ(softShortest(s), shortest);
        // Reading back: the library's nearest value, bit for bit.
        for (const std::string &text : {shortest, hardwareText(v, 5), hardwareText(v, 20)}) {
            long double want = 0;
#ifdef _WIN32
            // MinGW's from_chars reads a long double through a double; its
            // strtold rounds correctly (as the engine's reader knows).
            errno = 0;
            char *end = nullptr;
            want = std::strtold(text.c_str(), &end);
            const bool libraryOk =
                end == text.c_str() + text.size() && errno != ERANGE && std::isnormal(want);
#else
            const auto read = std::from_chars(text.data(), text.data() + text.size(), want);
            const bool libraryOk = read.ec == std::errc() && std::isnormal(want);
#endif
            SoftExtended got;
            const bool ok = softFromChars(text, got);
            EXPECT_EQ(ok, libraryOk || want == 0) << text;
            if (ok && libraryOk) {
                EXPECT_TRUE(same(got, fromHardware(want))) << text;
            }
        }
    }
    // Not numbers, and numbers beyond the format.
    SoftExtended unused;
    for (const char *bad : {"", "-", ".", "1e", "1e+", "x1", "1.5.2", "1e99999", "1e-99999", "+1"})
        EXPECT_FALSE(softFromChars(bad, unused)) << bad;
}

#endif
