// The model of the x87's FSIN, FCOS and FPTAN this file follows, and how we
// know it (measured on our build machines, AMD family 26, control word
// 0x037F, against MPFR and against the unit itself):
//
// 1. Reduction. The unit reduces by its own pi, P = 0xC90FDAA22168C234C *
//    2^-66 (pi to 66 bits): k = the whole number nearest |x| / (P/2), r =
//    |x| - k * P/2, exactly. Fingerprint: FSIN of pi rounded to 64 bits is
//    exactly -2^-64. Over 2.45 million arguments the unit's result at x
//    equals its result at r under the quadrant rule below, with 0
//    differences, also within 3,000 ulps of every quadrant boundary.
// 2. Quadrant rule by k mod 4: sin gives sin r, cos r, -sin r, -cos r;
//    cos gives cos r, -sin r, -cos r, sin r; tan gives tan r for even k and
//    -cot r for odd k. sin and tan are odd in x, cos even.
// 3. Evaluation. The unit's value at r is the correctly rounded one (64
//    bits, nearest) except where the exact value lies near a midpoint
//    between two extended numbers; there it may be the neighbour across the
//    midpoint, never anything farther (0 of 60 million results off by more
//    than one ulp). How near depends on the chip: on AMD (family 26) within
//    0.040 ulp for sin and cos and 0.19 ulp for tan; on Intel (family 6,
//    model 167) within 0.203 and 0.299 ulp, 2.4% and 5.2% of results (20
//    million arguments, half of them near multiples of pi/4). No simple
//    correction reproduces which neighbour; it is noise from the unit's
//    internal polynomial.
//
// So we evaluate exactly enough to know on which side of the midpoint the
// true value lies and how far: r exactly in integers, the series with 128
// significant bits (error below 2^-100 relative, far below the margins), all
// in integers, so every machine gets the same bits. A value farther than
// kSinCosMargin (resp. kTanMargin) from the midpoint is certain on both
// chips; a nearer one carries both candidates, and the caller must not
// guess. The differential tests (tests/engine/SoftDifferential.cpp) hold
// every certain value against the unit they run on and check that an
// uncertain one is one of its two candidates.
#include "SoftTrig.h"

#include "SoftWide.h"

namespace brevolin {

namespace {

using detail::clz128;
using detail::roundPack;
using detail::u128;

// Distance from the midpoint, in 2^-64 ulp, beyond which the answer is certain.
constexpr std::uint64_t kSinCosMargin = std::uint64_t(1) << 62; // 1/4 ulp
constexpr std::uint64_t kTanMargin = std::uint64_t(3) << 61;    // 3/8 ulp

// P/2 = kHalfPi * 2^-65: the unit's 66-bit pi has two trailing zero bits
// below its 68-bit hexadecimal form, so P/2 is a 66-bit whole number
// times 2^-65.
constexpr u128 kHalfPi = (u128(0x3) << 64) | 0x243F6A8885A308D3ULL;

// A number with 128 significant bits: value = m * 2^(e - 127), m normalised
// (top bit set) or 0.
struct Wide {
    bool neg = false;
    int e = 0;
    u128 m = 0;
};

Wide normalised(bool neg, int e, u128 m) {
    if (m == 0)
        return {neg, 0, 0};
    const int lz = clz128(m);
    return {neg, e - lz, m << lz};
}

Wide mul(const Wide &a, const Wide &b) {
    constexpr u128 low = ~std::uint64_t(0);
    const u128 ah = a.m >> 64, al = a.m & low, bh = b.m >> 64, bl = b.m & low;
    const u128 hl = ah * bl, lh = al * bh;
    const u128 mid = (hl & low) + (lh & low) + ((al * bl) >> 64);
    u128 top = ah * bh + (hl >> 64) + (lh >> 64) + (mid >> 64);
    int e = a.e + b.e + 1;
    if ((top >> 127) == 0) {
        top = (top << 1) | ((mid >> 63) & 1);
        --e;
    }
    return {a.neg != b.neg, e, a.m == 0 || b.m == 0 ? 0 : top};
}

// a / n for a small whole n, the remainder carried into the freed low bits.
Wide divSmall(const Wide &a, std::uint64_t n) {
    const u128 q = a.m / n;
    const u128 r = a.m % n;
    const int lz = clz128(q);
    return {a.neg, a.e - lz, (q << lz) | ((r << lz) / n)};
}

Wide add(const Wide &a, const Wide &b) {
    if (b.m == 0)
        return a;
    if (a.m == 0)
        return b;
    const bool swap = b.e > a.e || (b.e == a.e && b.m > a.m);
    const Wide &big = swap ? b : a;
    const Wide &small = swap ? a : b;
    const int d = big.e - small.e;
    const u128 s = d >= 128 ? 0 : small.m >> d;
    if (big.neg == small.neg) {
        const u128 sum = (big.m >> 1) + (s >> 1) + (big.m & s & 1);
        return normalised(big.neg, big.e + 1, sum);
    }
    return normalised(big.neg, big.e, big.m - s);
}

Wide div(const Wide &a, const Wide &b) {
    // Restoring division, one quotient bit a step; a / b lies in (1/2, 2).
    u128 q = 0;
    u128 r = a.m;
    bool over = false;
    for (int i = 0; i < 128; ++i) {
        q <<= 1;
        if (over || r >= b.m) {
            r -= b.m;
            q |= 1;
        }
        over = (r >> 127) != 0;
        r <<= 1;
    }
    return normalised(a.neg != b.neg, a.e - b.e, q);
}

// The Taylor series of sin (odd = true) or cos at |r| < 0.8 until its terms
// fall below 2^-130 of the sum.
Wide series(const Wide &r, bool odd) {
    const Wide r2 = mul(r, r);
    Wide term = odd ? r : Wide{false, 0, u128(1) << 127};
    Wide sum = term;
    for (std::uint64_t n = odd ? 3 : 2; term.m != 0 && term.e > sum.e - 130; n += 2) {
        term = divSmall(mul(term, r2), (n - 1) * n);
        term.neg = !term.neg;
        sum = add(sum, term);
    }
    return sum;
}

struct Reduced {
    int quadrant; // k mod 4
    Wide r;       // signed
};

// |x| = k * P/2 + r, in integers: |x| * 2^65 = sig * 2^(e + 2) is whole for
// |x| >= 1/2 and below 2^128 for |x| < 2^63.
Reduced reduce(SoftExtended x) {
    int e2 = 0;
    const SoftExtended fraction = frexp(fabs(x), &e2); // |x| = fraction * 2^e2
    const int e = e2 - 1;                              // |x| = sig * 2^(e - 63)
    const std::uint64_t sig = fraction.significand();
    if (e < -1) // |x| < 1/2 < P/4: r = x
        return {0, {false, e, u128(sig) << 64}};
    const u128 n = u128(sig) << (e + 2);
    u128 k = n / kHalfPi;
    u128 rest = n % kHalfPi;
    bool neg = false;
    // Never a tie: that would put |x| on an odd multiple of P/4, which
    // needs more than 64 significant bits.
    if (rest > kHalfPi - rest) {
        ++k;
        rest = kHalfPi - rest;
        neg = true;
    }
    return {static_cast<int>(k & 3), normalised(neg, 127 - 65, rest)};
}

enum class Func { Sin, Cos, Tan };

SoftTrigResult finish(const Wide &v, std::uint64_t margin) {
    // v is never 0 here: sin and tan of a reduced r != 0, cos near 1 or r.
    const auto lo = static_cast<std::uint64_t>(v.m);
    const u128 kept = v.m >> 64 << 64;
    SoftTrigResult out;
    out.value = roundPack(v.neg, v.e, v.m, false);
    out.fraction = lo;
    const std::uint64_t half = std::uint64_t(1) << 63;
    const std::uint64_t distance = lo > half ? lo - half : half - lo;
    out.certain = distance > margin;
    if (out.certain) {
        out.other = out.value;
    } else {
        // The neighbour across the midpoint: the truncated value or the one above it.
        out.other = lo >= half ? roundPack(v.neg, v.e, kept, false)
                               : roundPack(v.neg, v.e, kept | (half + 1), false);
    }
    return out;
}

SoftTrigResult evaluate(SoftExtended x, Func f) {
    const SoftExtended quietNaNOfX =
        SoftExtended::fromBits(x.signExp(), x.significand() | (std::uint64_t(1) << 62));
    if (isnan(x))
        return {quietNaNOfX, quietNaNOfX, true};
    if (isinf(x))
        return {quietNaN(), quietNaN(), true};
    const SoftExtended one = 1;
    // The unit leaves arguments of 2^63 and more unreduced, untouched.
    if (fabs(x) >= SoftExtended(9223372036854775808.0))
        return {x, x, true};
    // Below 2^-32, sin x and tan x lie within 2^-65.5 of x relative and
    // cos x within 2^-65 of 1: those are the answers, far from a midpoint.
    // This also keeps denormal results out of the rounding below.
    if (fabs(x) < SoftExtended(0x1p-32)) {
        const SoftExtended v = f == Func::Cos ? one : x;
        return {v, v, true};
    }
    const bool xNeg = signbit(x);
    const Reduced red = reduce(x);
    const Wide &r = red.r;
    const bool odd = (red.quadrant & 1) != 0;
    Wide v;
    std::uint64_t margin = kSinCosMargin;
    switch (f) {
    case Func::Sin:
        v = series(r, !odd); // sin r or cos r
        v.neg = (v.neg != (red.quadrant >= 2)) != xNeg;
        break;
    case Func::Cos:
        v = series(r, odd); // cos r or sin r
        v.neg = v.neg != (red.quadrant == 1 || red.quadrant == 2);
        break;
    case Func::Tan: {
        const Wide s = series(r, true);
        const Wide c = series(r, false);
        v = odd ? div(c, s) : div(s, c);
        v.neg = (v.neg != odd) != xNeg;
        margin = kTanMargin;
        break;
    }
    }
    return finish(v, margin);
}

} // namespace

SoftTrigResult softSin(SoftExtended x) {
    return evaluate(x, Func::Sin);
}
SoftTrigResult softCos(SoftExtended x) {
    return evaluate(x, Func::Cos);
}
SoftTrigResult softTan(SoftExtended x) {
    return evaluate(x, Func::Tan);
}

int detail::softReduce(SoftExtended x, SoftExtended &r) {
    const Reduced red = reduce(x);
    r = red.r.m == 0 ? SoftExtended(0) : roundPack(red.r.neg, red.r.e, red.r.m, false);
    return red.quadrant;
}

} // namespace brevolin
