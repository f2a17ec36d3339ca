/*
 * Implements the x87 extended format's arithmetic in integers. Each value is unpacked into a kind,
 * a sign, an unbiased exponent and a normalised 64-bit significand, then worked on exactly, or
 * with a sticky bit, in a 128-bit integer. It is packed again through roundPack, the one place
 * where rounding, gradual underflow and overflow happen. Special operands are settled before any
 * integer work, NaNs through propagate and invalid cases through the real indefinite. The
 * conversions, trunc, nearbyintEven and ldexp also write their finite results through roundPack.
 */
#include "SoftExtended.h"

#include "SoftWide.h"

#include <cmath>
#include <limits>
#include <utility>

namespace brevolin {

namespace {

using detail::u128;

// Subtracting this from the exponent field gives the unbiased exponent e of Unpacked; a field of
// 16383 with the integer bit alone is 1.0.
constexpr int kBias = 16383;
// Serves both as the mask of the 15-bit exponent field and as the field value shared by infinities
// and NaNs.
constexpr int kMaxExp = 0x7FFF;
// The explicit integer bit of the significand, and also the half point when a 64-bit low word is
// rounded off.
constexpr std::uint64_t kTop = std::uint64_t(1) << 63;
// The bit that marks a NaN quiet; quieted sets it on any NaN it is given.
constexpr std::uint64_t kQuiet = std::uint64_t(1) << 62;

enum class Kind { Zero, Finite, Inf, NaN };

// value = sig * 2^(e - 63), sig with its top bit set (denormals normalised).
struct Unpacked {
    Kind kind;
    bool neg;
    // Unbiased exponent; it is 0 for zeros, infinities and NaNs, and falls below -16382 only for
    // normalised denormals.
    int e;
    std::uint64_t sig;
};

Unpacked unpack(SoftExtended v) {
    const bool neg = (v.signExp() & 0x8000) != 0;
    const int field = v.signExp() & kMaxExp;
    const std::uint64_t sig = v.significand();
    if (field == kMaxExp)
        return {(sig << 1) == 0 ? Kind::Inf : Kind::NaN, neg, 0, sig};
    if (field == 0) {
        if (sig == 0)
            return {Kind::Zero, neg, 0, 0};
        // A denormal has the fixed exponent 1 - kBias, and moving its leading one up to bit 63
        // lowers e by the same count. For example, significand 1 gives lz 63 and e -16445.
        const int lz = __builtin_clzll(sig);
        return {Kind::Finite, neg, 1 - kBias - lz, sig << lz};
    }
    return {Kind::Finite, neg, field - kBias, sig};
}

SoftExtended signedZero(bool neg) {
    return SoftExtended::fromBits(neg ? 0x8000 : 0, 0);
}
SoftExtended signedInf(bool neg) {
    return SoftExtended::fromBits((neg ? 0x8000 : 0) | kMaxExp, kTop);
}
// Sign bit and all-ones field, with the integer and quiet bits set.
SoftExtended indefinite() {
    return SoftExtended::fromBits(0xFFFF, 0xC000000000000000ULL);
}
SoftExtended quieted(SoftExtended v) {
    return SoftExtended::fromBits(v.signExp(), v.significand() | kQuiet);
}

// The unit's choice among NaN operands: a quiet one over a signalling one,
// else the one with the larger significand.
SoftExtended propagate(SoftExtended a, SoftExtended b) {
    const bool aNaN = unpack(a).kind == Kind::NaN;
    const bool bNaN = unpack(b).kind == Kind::NaN;
    if (aNaN && bNaN) {
        const bool aQuiet = (a.significand() & kQuiet) != 0;
        const bool bQuiet = (b.significand() & kQuiet) != 0;
        if (aQuiet != bQuiet)
            return quieted(aQuiet ? a : b);
        if (a.significand() != b.significand())
            return quieted(a.significand() > b.significand() ? a : b);
        // Equal significands: the positive one.
        return quieted((a.signExp() & 0x8000) == 0 ? a : b);
    }
    // With only one NaN, that one is returned quieted, whatever the other operand is.
    return quieted(aNaN ? a : b);
}

} // namespace

namespace detail {

// Rounds m * 2^(e - 127) to 64 bits, nearest with ties to even, where sticky means nonzero bits
// lie below m. Normalising m to bit 127 makes the high word the candidate significand with
// exponent e, and the low word the part rounded off.
SoftExtended roundPack(bool neg, int e, u128 m, bool sticky) {
    if (m == 0)
        return signedZero(neg);
    const int lz = clz128(m);
    m <<= lz;
    e -= lz;
    int biased = e + kBias;
    if (biased <= 0) {
        // Below the normal range: denormalise first, then round (the
        // unit's masked underflow).
        const int shift = 1 - biased;
        // A 128-bit shift by 128 or more is undefined, and every bit would be lost anyway, so the
        // whole value becomes sticky.
        if (shift >= 128) {
            sticky = true;
            m = 0;
        } else {
            sticky = sticky || (m & ((u128(1) << shift) - 1)) != 0;
            m >>= shift;
        }
        biased = 0;
    }
    std::uint64_t hi = static_cast<std::uint64_t>(m >> 64);
    const std::uint64_t lo = static_cast<std::uint64_t>(m);
    // Above half rounds up; exactly half rounds up only if sticky shows more below or the kept
    // significand is odd.
    const bool up = lo > kTop || (lo == kTop && (sticky || (hi & 1) != 0));
    if (up) {
        ++hi;
        // The significand carried out of 64 bits: all ones plus one becomes 1.000... with the
        // exponent one higher.
        if (hi == 0) {
            hi = kTop;
            ++biased;
        } else if (biased == 0 && hi == kTop) {
            biased = 1; // a denormal rounded up into the normal range
        }
    }
    // Also reached through a carry out of field 0x7FFE, which gives infinity instead of the
    // reserved field.
    if (biased >= kMaxExp)
        return signedInf(neg);
    return SoftExtended::fromBits(static_cast<std::uint16_t>((neg ? 0x8000 : 0) | biased), hi);
}

} // namespace detail

using detail::roundPack;

SoftExtended::SoftExtended(double v) {
    const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, v);
    const bool neg = (bits >> 63) != 0;
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t frac = bits & ((std::uint64_t(1) << 52) - 1);
    // A double NaN keeps its sign and its 52 fraction bits, placed just below the quiet bit, and
    // always comes out quiet.
    if (field == 0x7FF) {
        *this = frac == 0 ? signedInf(neg)
                          : fromBits(static_cast<std::uint16_t>((neg ? 0x8000 : 0) | kMaxExp),
                                     kTop | kQuiet | (frac << 11));
    } else if (field == 0) {
        *this = frac == 0 ? signedZero(neg) : roundPack(neg, -1074 + 127, frac, false);
    } else {
        *this = roundPack(neg, field - 1075 + 127, frac | (std::uint64_t(1) << 52), false);
    }
}

namespace {

// sig / 2^shift rounded to nearest, ties to even, for any shift >= 0.
std::uint64_t shiftRoundEven(std::uint64_t sig, int shift) {
    if (shift == 0)
        return sig;
    if (shift > 64)
        return 0;                             // below half of the last place
    // With shift 11, q takes the upper 53 bits of sig and rest takes its low 11 bits at its top,
    // so kTop is the half point.
    const u128 m = u128(sig) << (64 - shift); // the kept bits above bit 64
    const auto q = static_cast<std::uint64_t>(m >> 64);
    const auto rest = static_cast<std::uint64_t>(m);
    return q + ((rest > kTop || (rest == kTop && (q & 1) != 0)) ? 1 : 0);
}

} // namespace

SoftExtended::operator double() const {
    const Unpacked u = unpack(*this);
    const std::uint64_t sign = u.neg ? kTop : 0;
    switch (u.kind) {
    case Kind::Zero:
        return __builtin_bit_cast(double, sign);
    case Kind::Inf:
        return __builtin_bit_cast(double, sign | 0x7FF0000000000000ULL);
    case Kind::NaN:
        return __builtin_bit_cast(double, sign | 0x7FF8000000000000ULL |
                                              ((u.sig >> 11) & 0x000FFFFFFFFFFFFFULL));
    case Kind::Finite:
        break;
    }
    int e = u.e;
    std::uint64_t bits;
    // Values with e of -1022 or more are normal doubles, and their significand is rounded from 64
    // to 53 bits by dropping 11.
    if (e >= -1022) {
        std::uint64_t q = shiftRoundEven(u.sig, 11);
        // Rounding 53 ones up gives 2^53, one bit too wide; halving it is exact and moves the
        // carry into the exponent.
        if (q == (std::uint64_t(1) << 53)) {
            q >>= 1;
            ++e;
        }
        if (e > 1023)
            return __builtin_bit_cast(double, sign | 0x7FF0000000000000ULL);
        bits = (static_cast<std::uint64_t>(e + 1023) << 52) | (q & 0x000FFFFFFFFFFFFFULL);
    } else {
        // A denormal double; a carry into 2^52 is the smallest normal's bits.
        bits = shiftRoundEven(u.sig, 11 + (-1022 - e));
    }
    return __builtin_bit_cast(double, sign | bits);
}

SoftExtended::operator unsigned long long() const {
    const Unpacked u = unpack(*this);
    // NaN, infinity, zero and magnitudes below 1 all give 0.
    if (u.kind != Kind::Finite || u.e < 0)
        return 0;
    if (u.e > 63) // beyond 64 bits: the unit's "integer indefinite"
        return std::uint64_t(1) << 63;
    // Keeps the top e + 1 bits and drops the fraction. For example, 5 has sig 0xA000000000000000
    // and e 2, and a shift by 61 leaves 5.
    return u.sig >> (63 - u.e);
}

SoftExtended::operator long long() const {
    const Unpacked u = unpack(*this);
    // The magnitude is converted unsigned. Negating it in unsigned arithmetic lets a magnitude of
    // 2^63 become the most negative long long without signed overflow.
    const auto mag = static_cast<unsigned long long>(fabs(*this));
    return u.neg ? static_cast<long long>(0 - mag) : static_cast<long long>(mag);
}

namespace {

SoftExtended add(SoftExtended x, SoftExtended y, bool negateY) {
    Unpacked a = unpack(x);
    Unpacked b = unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return propagate(x, y);
    b.neg = b.neg != negateY;
    if (a.kind == Kind::Inf || b.kind == Kind::Inf) {
        if (a.kind == Kind::Inf && b.kind == Kind::Inf && a.neg != b.neg)
            return indefinite();
        return signedInf(a.kind == Kind::Inf ? a.neg : b.neg);
    }
    // Under round to nearest, two zeros sum to -0 only when both are negative.
    if (a.kind == Kind::Zero && b.kind == Kind::Zero)
        return signedZero(a.neg && b.neg);
    // A zero operand leaves the other, written anew as the unit writes it.
    if (b.kind == Kind::Zero)
        return roundPack(a.neg, a.e, u128(a.sig) << 64, false);
    if (a.kind == Kind::Zero)
        return roundPack(b.neg, b.e, u128(b.sig) << 64, false);
    // The larger magnitude goes first, so a difference is never negative and the result takes a's
    // sign.
    if (b.e > a.e || (b.e == a.e && b.sig > a.sig))
        std::swap(a, b);
    const int d = a.e - b.e;
    // Shifting by 63 rather than 64 leaves bit 127 free for an addition's carry, which is why
    // roundPack gets exponent a.e + 1.
    const u128 big = u128(a.sig) << 63;
    u128 small = u128(b.sig) << 63;
    bool sticky = false;
    // small's top bit is bit 126, so a shift of 127 or more loses it entirely; this branch also
    // keeps the shift below 128.
    if (d >= 127) {
        sticky = true;
        small = 0;
    } else if (d > 0) {
        sticky = (small & ((u128(1) << d) - 1)) != 0;
        small >>= d;
    }
    u128 m;
    if (a.neg == b.neg) {
        m = big + small;
    } else {
        // A lost tail of the smaller operand borrows one unit; the sticky
        // bit stands for the rest.
        m = big - small - (sticky ? 1 : 0);
        // Exact cancellation gives +0 under round to nearest, whatever the signs.
        if (m == 0 && !sticky)
            return signedZero(false);
    }
    return roundPack(a.neg, a.e + 1, m, sticky);
}

} // namespace

SoftExtended operator+(SoftExtended a, SoftExtended b) {
    return add(a, b, false);
}
SoftExtended operator-(SoftExtended a, SoftExtended b) {
    return add(a, b, true);
}

SoftExtended operator*(SoftExtended x, SoftExtended y) {
    const Unpacked a = unpack(x);
    const Unpacked b = unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return propagate(x, y);
    const bool neg = a.neg != b.neg;
    if (a.kind == Kind::Inf || b.kind == Kind::Inf) {
        if (a.kind == Kind::Zero || b.kind == Kind::Zero)
            return indefinite();
        return signedInf(neg);
    }
    if (a.kind == Kind::Zero || b.kind == Kind::Zero)
        return signedZero(neg);
    // The 128-bit product of two 64-bit significands is exact. It is worth a.sig * b.sig * 2^(a.e
    // + b.e - 126), which means exponent a.e + b.e + 1 for roundPack.
    return roundPack(neg, a.e + b.e + 1, u128(a.sig) * b.sig, false);
}

SoftExtended operator/(SoftExtended x, SoftExtended y) {
    const Unpacked a = unpack(x);
    const Unpacked b = unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return propagate(x, y);
    const bool neg = a.neg != b.neg;
    if (a.kind == Kind::Inf)
        return b.kind == Kind::Inf ? indefinite() : signedInf(neg);
    if (b.kind == Kind::Inf)
        return signedZero(neg);
    if (b.kind == Kind::Zero)
        return a.kind == Kind::Zero ? indefinite() : signedInf(neg);
    if (a.kind == Kind::Zero)
        return signedZero(neg);
    // 128 quotient bits in two steps of 64; the remainder is the sticky bit.
    const u128 n1 = u128(a.sig) << 63;
    // a.sig / b.sig lies in (1/2, 2), so after the shift by 63 this first quotient fits in 64
    // bits.
    const auto q1 = static_cast<std::uint64_t>(n1 / b.sig);
    const auto r1 = static_cast<std::uint64_t>(n1 % b.sig);
    const u128 n2 = u128(r1) << 64;
    const auto q2 = static_cast<std::uint64_t>(n2 / b.sig);
    const bool sticky = n2 % b.sig != 0;
    // The joined quotient approximates a.sig * 2^127 / b.sig, so the exponent passed is just a.e -
    // b.e.
    return roundPack(neg, a.e - b.e, (u128(q1) << 64) | q2, sticky);
}

bool operator==(SoftExtended a, SoftExtended b) {
    return (a <=> b) == std::partial_ordering::equivalent;
}

std::partial_ordering operator<=>(SoftExtended x, SoftExtended y) {
    const Unpacked a = unpack(x);
    const Unpacked b = unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return std::partial_ordering::unordered;
    if (a.kind == Kind::Zero && b.kind == Kind::Zero)
        return std::partial_ordering::equivalent;
    // Canonical encodings order by (exponent field, significand) in
    // magnitude, denormals and zeros included.
    const auto ma = std::pair(x.signExp() & kMaxExp, x.significand());
    const auto mb = std::pair(y.signExp() & kMaxExp, y.significand());
    // A zero counts as non-negative, so -0 against any nonzero value is ordered by magnitude
    // alone.
    const bool aNeg = a.kind != Kind::Zero && a.neg;
    const bool bNeg = b.kind != Kind::Zero && b.neg;
    if (aNeg != bNeg)
        return aNeg ? std::partial_ordering::less : std::partial_ordering::greater;
    if (ma == mb)
        return std::partial_ordering::equivalent;
    // Between two negatives the larger magnitude is the smaller value, hence the flip.
    const bool less = (ma < mb) != aNeg;
    return less ? std::partial_ordering::less : std::partial_ordering::greater;
}

int fpclassify(SoftExtended v) {
    switch (unpack(v).kind) {
    case Kind::NaN:
        return FP_NAN;
    case Kind::Inf:
        return FP_INFINITE;
    case Kind::Zero:
        return FP_ZERO;
    case Kind::Finite:
        break;
    }
    // A finite value whose exponent field is zero is a denormal.
    return (v.signExp() & kMaxExp) == 0 ? FP_SUBNORMAL : FP_NORMAL;
}

bool isnan(SoftExtended v) {
    return unpack(v).kind == Kind::NaN;
}
bool isinf(SoftExtended v) {
    return unpack(v).kind == Kind::Inf;
}
bool isfinite(SoftExtended v) {
    // Only the exponent field is tested, so zeros, denormals and normals all pass.
    return (v.signExp() & kMaxExp) != kMaxExp;
}
bool signbit(SoftExtended v) {
    return (v.signExp() & 0x8000) != 0;
}
SoftExtended fabs(SoftExtended v) {
    // Clears only the sign bit, and NaNs too pass through unchanged otherwise.
    return SoftExtended::fromBits(v.signExp() & 0x7FFF, v.significand());
}
SoftExtended quietNaN() {
    return indefinite();
}
SoftExtended infinity() {
    return signedInf(false);
}

SoftExtended sqrt(SoftExtended v) {
    const Unpacked u = unpack(v);
    if (u.kind == Kind::NaN)
        return quieted(v);
    // The root of a zero is that zero with its sign kept, so sqrt(-0) is -0.
    if (u.kind == Kind::Zero)
        return v;
    // Any other negative, including -infinity, is invalid.
    if (u.neg)
        return indefinite();
    if (u.kind == Kind::Inf)
        return v;
    // v = sig * 2^(e - 63) = radicand * 2^(e - 63 - shift) with an even
    // power and radicand in [2^126, 2^128), so its root has 64 bits.
    const int shift = ((u.e - 63 - 64) % 2 == 0) ? 64 : 63;
    const u128 radicand = u128(u.sig) << shift;
    u128 rest = radicand;
    u128 root = 0;
    u128 bit = u128(1) << 126;
    // Digit-by-digit square root: each pass tries the next root bit. At the end, root is
    // floor(sqrt(radicand)) and rest is radicand - root^2.
    while (bit != 0) {
        if (rest >= root + bit) {
            rest -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    // The root is never a midpoint: above one exactly when rest > root.
    const std::uint64_t below = rest > root ? kTop + 1 : (rest != 0 ? 1 : 0);
    // The choice of shift makes the difference even, so this halving is exact. 63 + half fits
    // roundPack's 2^(e - 127) scale with the root in the high word.
    const int half = (u.e - 63 - shift) / 2;
    return roundPack(false, 63 + half, (root << 64) | below, false);
}

SoftExtended trunc(SoftExtended v) {
    const Unpacked u = unpack(v);
    // From e 63 upward every value is whole; NaNs come back quieted.
    if (u.kind != Kind::Finite || u.e >= 63)
        return u.kind == Kind::NaN ? quieted(v) : v;
    if (u.e < 0)
        return signedZero(u.neg);
    // Keeps bits 63 down to 63 - e, the whole part. For example, e 0 keeps only the integer bit,
    // giving 1 for any value in [1, 2).
    const std::uint64_t kept = u.sig & ~((kTop >> u.e) - 1);
    return roundPack(u.neg, u.e, u128(kept) << 64, false);
}

SoftExtended floor(SoftExtended v) {
    const SoftExtended t = trunc(v);
    // For -2.5, trunc gives -2 and one less is -3; for -0.5 it gives -0 and then -1.
    return (signbit(v) && t != v) ? t - SoftExtended(1) : t;
}

SoftExtended ceil(SoftExtended v) {
    const SoftExtended t = trunc(v);
    if (!signbit(v) && t != v)
        return t + SoftExtended(1);
    return t;
}

SoftExtended nearbyintEven(SoftExtended v) {
    const Unpacked u = unpack(v);
    if (u.kind != Kind::Finite || u.e >= 63)
        return u.kind == Kind::NaN ? quieted(v) : v;
    // Magnitudes below 1/2 round to 0. Exactly 1/2 (e -1) goes through shiftRoundEven and rounds
    // to the even 0.
    if (u.e < -1)
        return signedZero(u.neg);
    const std::uint64_t whole = shiftRoundEven(u.sig, 63 - u.e);
    // whole is an exact integer, and exponent 127 makes roundPack read it as whole * 2^0.
    return whole == 0 ? signedZero(u.neg) : roundPack(u.neg, 127, whole, false);
}

SoftExtended ldexp(SoftExtended v, int e) {
    const Unpacked u = unpack(v);
    if (u.kind != Kind::Finite)
        return u.kind == Kind::NaN ? quieted(v) : v;
    // Clamping keeps u.e + by from overflowing int, while roundPack still turns a clamped result
    // into infinity or zero.
    constexpr int kFar = 1 << 20; // beyond any result the format can hold
    const int by = e > kFar ? kFar : (e < -kFar ? -kFar : e);
    return roundPack(u.neg, u.e + by, u128(u.sig) << 64, false);
}

SoftExtended frexp(SoftExtended v, int *e) {
    const Unpacked u = unpack(v);
    if (u.kind != Kind::Finite) {
        *e = 0;
        return v;
    }
    *e = u.e + 1;
    // The normalised significand with field kBias - 1 is a value in [0.5, 1), denormal inputs
    // included, so *e is one more than the unbiased exponent.
    return SoftExtended::fromBits(static_cast<std::uint16_t>((u.neg ? 0x8000 : 0) | (kBias - 1)),
                                  u.sig);
}

} // namespace brevolin

namespace brevolin {

SoftExtended::operator long double() const {
    const Unpacked u = unpack(*this);
    switch (u.kind) {
    case Kind::Zero:
        return u.neg ? -0.0L : 0.0L;
    case Kind::Inf:
        return u.neg ? -std::numeric_limits<long double>::infinity()
                     : std::numeric_limits<long double>::infinity();
    case Kind::NaN:
        return std::numeric_limits<long double>::quiet_NaN();
    case Kind::Finite:
        break;
    }
    // Two exact halves of 32 bits each, scaled: exact for 64 bits and more.
    const long double high = static_cast<long double>(u.sig >> 32);
    const long double low = static_cast<long double>(u.sig & 0xFFFFFFFFULL);
    const long double m = high * 0x1p32L + low;
    // __builtin_ldexpl scales the whole-number significand by 2^(e - 63), back to the value.
    return __builtin_ldexpl(u.neg ? -m : m, u.e - 63);
}

} // namespace brevolin
