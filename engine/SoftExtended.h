// The x87's 80-bit extended format computed in integers, for machines
// without an x87: a sign, a 15-bit biased exponent and a 64-bit significand
// with its integer bit stored, as the unit keeps them. Every operation rounds
// once, to nearest with ties to even at 64 bits (the control word our
// program runs under, 0x037F), with gradual underflow into the unit's
// denormals and overflow to infinity. NaNs follow the unit's rules: an
// invalid operation gives the "real indefinite" (negative, significand
// 0xC000000000000000); a NaN operand is passed on quieted, of two the one
// with the larger significand.
//
// Always compiled, also on x86, so that the tests can hold it against the
// unit bit for bit (tests/engine/SoftExtendedTest.cpp).
#pragma once

#include <cfloat>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace brevolin {

class SoftExtended {
  public:
    constexpr SoftExtended() = default;
    // Whole numbers convert exactly.
    constexpr SoftExtended(int v) : SoftExtended(static_cast<long long>(v)) {}
    constexpr SoftExtended(long v) : SoftExtended(static_cast<long long>(v)) {}
    constexpr SoftExtended(unsigned v) : SoftExtended(static_cast<unsigned long long>(v)) {}
    constexpr SoftExtended(long long v)
        : SoftExtended(whole(v < 0, v < 0 ? 0 - static_cast<std::uint64_t>(v)
                                          : static_cast<std::uint64_t>(v))) {}
    constexpr SoftExtended(unsigned long v) : SoftExtended(static_cast<unsigned long long>(v)) {}
    constexpr SoftExtended(unsigned long long v) : SoftExtended(whole(false, v)) {}
    SoftExtended(double v);
    // Nearest to v, ties to even: exact where long double is the x87's
    // format, one rounding from binary128 elsewhere. Constant, so that the
    // engine's literals stay constants.
    constexpr SoftExtended(long double v) : SoftExtended(fromLongDouble(v)) {}

    static constexpr SoftExtended fromBits(std::uint16_t signExp, std::uint64_t significand) {
        SoftExtended r;
        r.signExp_ = signExp;
        r.sig_ = significand;
        return r;
    }
    std::uint16_t signExp() const { return signExp_; }
    std::uint64_t significand() const { return sig_; }

    // Nearest double, ties to even (as fstp to a double).
    explicit operator double() const;
    // Toward zero, as a C++ cast from long double; the value must fit.
    explicit operator long long() const;
    explicit operator unsigned long long() const;
    explicit operator long() const { return static_cast<long>(static_cast<long long>(*this)); }
    explicit operator unsigned long() const {
        return static_cast<unsigned long>(static_cast<unsigned long long>(*this));
    }
    explicit operator int() const { return static_cast<int>(static_cast<long long>(*this)); }
    // Exact wherever long double holds 64 significant bits or more.
    explicit operator long double() const;

    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b);
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
    SoftExtended operator-() const { return fromBits(signExp_ ^ 0x8000, sig_); }
    SoftExtended operator+() const { return *this; }
    SoftExtended &operator+=(SoftExtended b) { return *this = *this + b; }
    SoftExtended &operator-=(SoftExtended b) { return *this = *this - b; }
    SoftExtended &operator*=(SoftExtended b) { return *this = *this * b; }
    SoftExtended &operator/=(SoftExtended b) { return *this = *this / b; }

    // IEEE comparison: NaN is unordered, -0 equals +0.
    friend bool operator==(SoftExtended a, SoftExtended b);
    friend std::partial_ordering operator<=>(SoftExtended a, SoftExtended b);

  private:
    static constexpr SoftExtended fromLongDouble(long double v);
    static constexpr SoftExtended whole(bool neg, std::uint64_t magnitude) {
        if (magnitude == 0)
            return fromBits(0, 0);
        const int lz = __builtin_clzll(magnitude);
        return fromBits(static_cast<std::uint16_t>((neg ? 0x8000 : 0) | (16383 + 63 - lz)),
                        magnitude << lz);
    }

    std::uint64_t sig_ = 0;
    std::uint16_t signExp_ = 0;
};

static_assert(LDBL_MANT_DIG >= 64, "long double must hold the extended values exactly");

constexpr SoftExtended SoftExtended::fromLongDouble(long double v) {
    // Not every compiler evaluates signbit in constants; no constant of ours is -0.
    bool neg = false;
    if (std::is_constant_evaluated())
        neg = v < 0;
    else
        neg = std::signbit(v);
    const std::uint16_t sign = neg ? 0x8000 : 0;
    if (v != v)
        return fromBits(static_cast<std::uint16_t>(sign | 0x7FFF), 0xC000000000000000ULL);
    if (v == 0)
        return fromBits(sign, 0);
    long double m = neg ? -v : v;
    if (m > LDBL_MAX)
        return fromBits(static_cast<std::uint16_t>(sign | 0x7FFF), std::uint64_t(1) << 63);
    int e = 0; // m * 2^e stays the value; bring m into [1, 2) in exact steps
    while (m >= 0x1p64L)
        m *= 0x1p-64L, e += 64;
    while (m >= 2)
        m /= 2, ++e;
    while (m < 0x1p-64L)
        m *= 0x1p64L, e -= 64;
    while (m < 1)
        m *= 2, --e;
    const long double scaled = m * 0x1p63L;
    auto q = static_cast<std::uint64_t>(scaled);
    const long double rest = scaled - static_cast<long double>(q); // exact
    if (rest > 0.5L || (rest == 0.5L && (q & 1) != 0)) {
        if (++q == 0) {
            q = std::uint64_t(1) << 63;
            ++e;
        }
    }
    // Only constants of ordinary size come this way: no denormals, no overflow.
    return fromBits(static_cast<std::uint16_t>(sign | (e + 16383)), q);
}

bool isnan(SoftExtended v);
int fpclassify(SoftExtended v); // FP_NAN, FP_INFINITE, FP_ZERO, FP_SUBNORMAL or FP_NORMAL
bool isinf(SoftExtended v);
bool isfinite(SoftExtended v);
bool signbit(SoftExtended v);
SoftExtended fabs(SoftExtended v);
SoftExtended sqrt(SoftExtended v); // correctly rounded, as fsqrt
SoftExtended floor(SoftExtended v);
SoftExtended ceil(SoftExtended v);
SoftExtended trunc(SoftExtended v);
SoftExtended ldexp(SoftExtended v, int e);  // rounds once, as fscale
SoftExtended frexp(SoftExtended v, int *e); // fraction in [0.5, 1)
SoftExtended nearbyintEven(SoftExtended v); // frndint under nearest-even
SoftExtended quietNaN();                    // the real indefinite
SoftExtended infinity();

} // namespace brevolin

template <> class std::numeric_limits<brevolin::SoftExtended> {
    using T = brevolin::SoftExtended;

  public:
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = false;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr int digits = 64;
    static constexpr int radix = 2;
    static constexpr int max_exponent = 16384;
    static constexpr int min_exponent = -16381;
    static constexpr T infinity() { return T::fromBits(0x7FFF, std::uint64_t(1) << 63); }
    static constexpr T quiet_NaN() { return T::fromBits(0x7FFF, 0xC000000000000000ULL); }
    static constexpr T max() { return T::fromBits(0x7FFE, ~std::uint64_t(0)); }
    static constexpr T lowest() { return T::fromBits(0xFFFE, ~std::uint64_t(0)); }
    static constexpr T min() { return T::fromBits(1, std::uint64_t(1) << 63); }
    static constexpr T denorm_min() { return T::fromBits(0, 1); }
    static constexpr T epsilon() { return T::fromBits(16383 - 63, std::uint64_t(1) << 63); }
};
