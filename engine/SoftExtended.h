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

#include <compare>
#include <cstdint>

namespace brevolin {

class SoftExtended {
  public:
    constexpr SoftExtended() = default;
    SoftExtended(int v) : SoftExtended(static_cast<long long>(v)) {}
    SoftExtended(long v) : SoftExtended(static_cast<long long>(v)) {}
    SoftExtended(long long v);
    SoftExtended(unsigned long v) : SoftExtended(static_cast<unsigned long long>(v)) {}
    SoftExtended(unsigned long long v);
    SoftExtended(double v);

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
    std::uint64_t sig_ = 0;
    std::uint16_t signExp_ = 0;
};

bool isnan(SoftExtended v);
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
