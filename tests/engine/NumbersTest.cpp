// Rounding, checked arithmetic, error texts and the checked sample array.
#include "ErrorKindOf.h"
#include "Errors.h"
#include "Extended.h"
#include "SampleArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace brevolin;

namespace {

// 2^63 is exactly representable and lies one past the largest int64.
constexpr Extended kTwo63 = 9223372036854775808.0L;
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

using brevolin::test::kindRaisedBy;

} // namespace

// Rows with a .5 part go to the even neighbour, so 127.5 and 128.5 both give 128. 2^63 - 1.5 lies
// halfway between the top two int64 values and takes the even one below. -2^63 and 2^63 - 1
// convert exactly only with the 64-bit mantissa checked below.
TEST(RoundEven, TiesGoToTheEvenNeighbour) {
    struct Row {
        Extended in;
        std::int64_t out;
    };
    const Row rows[] = {
        {127.5L, 128},
        {128.5L, 128},
        {0.5L, 0},
        {-0.5L, 0},
        {-1.5L, -2},
        {2.5L, 2},
        {2.4999999L, 2},
        {-127.5L, -128},
        {1e18L, 1000000000000000000LL},
        {-kTwo63, std::numeric_limits<std::int64_t>::min()},
        {kTwo63 - 1, std::numeric_limits<std::int64_t>::max()},
        {kTwo63 - 1.5L, std::numeric_limits<std::int64_t>::max() - 1},
    };
    for (const Row &r : rows)
        EXPECT_EQ(roundEven(r.in), r.out) << static_cast<double>(r.in);
}

TEST(RoundEven, UnrepresentableResultsAreInvalid) {
    // 2^63 - 1/2 is a tie that rounds up to the even 2^63, one past the top.
    for (Extended v : {kNaN, kInf, -kInf, kTwo63, kTwo63 - 0.5L, -kTwo63 - 1, 1e30L})
        EXPECT_EQ(kindRaisedBy([&] { roundEven(v); }), ErrorKind::InvalidOp)
            << static_cast<double>(v);
}

// A nonzero or infinite value over zero raises ZeroDivide. Zero over zero, any NaN operand, and
// infinity over infinity raise InvalidOp. A finite quotient past the largest value raises
// Overflow.
TEST(CheckedDiv, FollowsTheX87ErrorRules) {
    struct Row {
        const char *name;
        Extended a, b;
        ErrorKind kind;
    };
    const Extended big = std::numeric_limits<Extended>::max();
    const Row rows[] = {
        {"x/0", 1, 0, ErrorKind::ZeroDivide},
        {"-x/0", -5, 0, ErrorKind::ZeroDivide},
        {"inf/0", kInf, 0, ErrorKind::ZeroDivide},
        {"0/0", 0, 0, ErrorKind::InvalidOp},
        {"-0/0", -0.0L, 0, ErrorKind::InvalidOp},
        {"NaN/0", kNaN, 0, ErrorKind::InvalidOp},
        {"inf/inf", kInf, -kInf, ErrorKind::InvalidOp},
        {"NaN/1", kNaN, 1, ErrorKind::InvalidOp},
        {"max/0.5", big, 0.5L, ErrorKind::Overflow},
        {"-max/tiny", -big, 1e-10L, ErrorKind::Overflow},
    };
    for (const Row &r : rows)
        EXPECT_EQ(kindRaisedBy([&] { checkedDiv(r.a, r.b); }), r.kind) << r.name;

    // 22950/340 = 67.5 is the tie produced when 100 is stretched from 10..350 onto 0..255.
    EXPECT_EQ(checkedDiv(22950, 340), 67.5L);
    EXPECT_EQ(checkedDiv(1, 3), 1.0L / 3);
    EXPECT_EQ(checkedDiv(kInf, 2), kInf); // an infinite operand is no new overflow
    EXPECT_EQ(checkedDiv(3, kInf), 0);
}

// Results that fit, including the exact int32 minimum from -1 - maxI, are returned; anything past
// the int32 range raises IntegerOverflow instead of wrapping.
TEST(CheckedIntegers, RaiseInsteadOfWrapping) {
    constexpr auto maxI = std::numeric_limits<std::int32_t>::max();
    constexpr auto minI = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(checkedMul(16, 180), 2880);
    EXPECT_EQ(checkedMul(-1, maxI), -maxI);
    EXPECT_EQ(checkedSub(1, 100), -99);
    EXPECT_EQ(checkedSub(-1, maxI), minI);
    EXPECT_EQ(checkedAdd(maxI, minI), -1);

    // (maxI/180 + 1) * 180 is the first multiple of 180 above maxI.
    EXPECT_EQ(kindRaisedBy([] { checkedMul(maxI / 180 + 1, 180); }), ErrorKind::IntegerOverflow);
    EXPECT_EQ(kindRaisedBy([&] { checkedMul(minI, -1); }), ErrorKind::IntegerOverflow);
    EXPECT_EQ(kindRaisedBy([&] { checkedSub(maxI, -1); }), ErrorKind::IntegerOverflow);
    EXPECT_EQ(kindRaisedBy([&] { checkedSub(minI, 1); }), ErrorKind::IntegerOverflow);
    EXPECT_EQ(kindRaisedBy([&] { checkedAdd(maxI, 1); }), ErrorKind::IntegerOverflow);
}

// The unit must round to the full 64-bit mantissa, on every thread: Windows
// starts programs with the x87 set to 53 bits unless the runtime resets it.
TEST(ExtendedFormat, TheUnitRoundsToSixtyFourBitsOnEveryThread) {
    // The volatile values stop the compiler from folding the sums at its own precision. 1 + 2^-63
    // > 1 and 1 - 2^-64 < 1 both hold only with a 64-bit mantissa.
    auto keepsTheLastBit = [] {
        volatile Extended one = 1;
        volatile Extended lastBit = std::ldexp(Extended(1), -63);
        return one + lastBit > one && one - lastBit / 2 < one;
    };
    EXPECT_TRUE(keepsTheLastBit());
    bool onThread = false;
    // A new thread must keep the same precision as the main thread.
    std::thread([&] { onThread = keepsTheLastBit(); }).join();
    EXPECT_TRUE(onThread);
}

// Arguments of magnitude 2^63 and above, including the finite -1e4000, give 0 for both functions.
TEST(X87Trig, HugeArgumentsGiveZero) {
    for (Extended x : {kTwo63, -kTwo63, 1e30L, -1e4000L}) {
        EXPECT_EQ(x87Sin(x), 0) << static_cast<double>(x);
        EXPECT_EQ(x87Cos(x), 0) << static_cast<double>(x);
    }
    // Just below the limit the unit still answers, somewhere in [-1, 1].
    const Extended below = std::nextafter(kTwo63, Extended(0));
    EXPECT_LE(std::fabs(x87Sin(below)), 1);
    EXPECT_NE(x87Cos(below), 0);
}

TEST(X87Trig, MatchesTheExtendedLibraryOnOrdinaryArguments) {
    for (int deg = -720; deg <= 720; deg += 7) {
        // Multiplying by kPi before dividing keeps the angle in Extended, and steps of 7 degrees
        // sweep two full turns each way.
        const Extended x = (deg * kPi) / 180;
        // EXPECT_NEAR would round both to double first.
        EXPECT_LE(std::fabs(x87Sin(x) - std::sin(x)), 1e-18L) << deg;
        EXPECT_LE(std::fabs(x87Cos(x) - std::cos(x)), 1e-18L) << deg;
    }
    EXPECT_EQ(x87Sin(0), 0);
    EXPECT_EQ(x87Cos(0), 1);
    // pi in 64 bits lies above the true pi: its sine is a tiny negative.
    EXPECT_LT(x87Sin(kPi), 0);
    EXPECT_GT(x87Sin(kPi), -1e-19L);
}

// Each kind maps to one fixed text. The raised BrevolinError carries that kind and text with code
// 0.
TEST(Errors, MessagesAreTheSystemTexts) {
    struct Row {
        ErrorKind kind;
        const char *text;
    };
    const Row rows[] = {
        {ErrorKind::RangeCheck, "Range check error"},
        {ErrorKind::IntegerOverflow, "Integer overflow"},
        {ErrorKind::ZeroDivide, "Floating point division by zero"},
        {ErrorKind::InvalidOp, "Invalid floating point operation"},
        {ErrorKind::Overflow, "Floating point overflow"},
        {ErrorKind::OutOfMemory, "Out of memory"},
    };
    for (const Row &r : rows) {
        EXPECT_STREQ(errorMessage(r.kind), r.text);
        try {
            raise(r.kind);
        } catch (const BrevolinError &e) {
            EXPECT_EQ(e.kind(), r.kind);
            EXPECT_STREQ(e.what(), r.text);
            EXPECT_EQ(e.code(), 0);
        }
    }
}

// Codes 2 to 5 and 101 have their own texts; any other code, including 0 and negatives, reads "I/O
// error" followed by the number. The raised error has kind File and keeps the code.
TEST(Errors, FileErrorCodes) {
    const std::pair<int, const char *> rows[] = {
        {2, "File not found"},     {3, "Invalid filename"}, {4, "Too many open files"},
        {5, "File access denied"}, {101, "Disk full"},      {103, "I/O error 103"},
        {0, "I/O error 0"},        {-7, "I/O error -7"},
    };
    for (const auto &[code, text] : rows) {
        EXPECT_EQ(fileErrorMessage(code), text);
        try {
            raiseFileError(code);
            ADD_FAILURE() << "raiseInOut returned";
        } catch (const BrevolinError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::File);
            EXPECT_EQ(e.code(), code);
            EXPECT_STREQ(e.what(), text);
        }
    }
}

// Growing keeps the prefix and zeroes the new tail. Values cut off by shrinking are gone, so
// growing again brings back 0.
TEST(SampleArray, ResizeKeepsOldValuesAndZeroesNewOnes) {
    SampleArray a(2);
    a.at(0) = 7;
    a.at(1) = 8.5L;
    a.setLength(4);
    ASSERT_EQ(a.length(), 4);
    EXPECT_EQ(a.at(0), 7);
    EXPECT_EQ(a.at(1), 8.5L);
    EXPECT_EQ(a.at(2), 0);
    EXPECT_EQ(a.at(3), 0);
    a.setLength(1);
    ASSERT_EQ(a.length(), 1);
    EXPECT_EQ(a.at(0), 7);
    a.setLength(3);
    EXPECT_EQ(a.at(1), 0) << "a shrunk element comes back as 0";
}

// A negative length raises RangeCheck, and lengths past kMaxLength or 2^31 raise OutOfMemory.
// Either failure leaves the length and contents unchanged.
TEST(SampleArray, BadLengthsAndIndicesRaiseTheirErrorsAndChangeNothing) {
    SampleArray a(3);
    a.at(2) = 1;
    EXPECT_EQ(kindRaisedBy([&] { a.setLength(-1); }), ErrorKind::RangeCheck);
    // A count typed by mistake is refused before any memory is asked for.
    EXPECT_EQ(kindRaisedBy([&] { a.setLength(SampleArray::kMaxLength + 1); }),
              ErrorKind::OutOfMemory);
    EXPECT_EQ(kindRaisedBy([&] { a.setLength(std::int64_t(1) << 31); }), ErrorKind::OutOfMemory);
    EXPECT_EQ(a.length(), 3);
    EXPECT_EQ(a.at(2), 1);

    const SampleArray &c = a;
    // Both the writable at and the const index operator check bounds, including an index far
    // beyond 32 bits.
    for (std::int64_t i : {std::int64_t(-1), std::int64_t(3), std::int64_t(1) << 40}) {
        EXPECT_EQ(kindRaisedBy([&] { a.at(i) = 5; }), ErrorKind::RangeCheck) << i;
        EXPECT_EQ(kindRaisedBy([&] { (void)c[i]; }), ErrorKind::RangeCheck) << i;
    }
    SampleArray empty;
    EXPECT_EQ(kindRaisedBy([&] { (void)empty.at(0); }), ErrorKind::RangeCheck);
}
