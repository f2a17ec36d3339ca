/*
 * Compares a software 80-bit extended float type, and software sine, cosine and tangent, bit for
 * bit against the x87 unit on the same operands. Values cross between long double and SoftExtended
 * by copying the 8-byte significand and the 2-byte sign-and-exponent word, and inline assembly
 * issues fsin, fcos, fptan, fscale and frndint directly. A Checker counts every comparison into a
 * DiffReport and keeps the text of the first difference only. edgeArithmetic tries every pair from
 * a fixed list of edge values, randomArithmetic tries seeded random pairs, and trigDifferential
 * tries seeded angles of a chosen kind; DiffReport::add merges the reports.
 */
#include "SoftDifferential.h"

#include "SoftTrig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#if !(defined(__x86_64__) || defined(__i386__))
#error "the differential tests need the x87 to compare with"
#endif

namespace brevolin::test {

namespace {

// Reads the x87 layout directly: bytes 0 to 7 hold the significand with its explicit integer bit,
// bytes 8 and 9 the sign and 15-bit exponent. Padding after them is ignored.
SoftExtended soft(long double v) {
    std::uint64_t sig;
    std::uint16_t se;
    std::memcpy(&sig, &v, 8);
    std::memcpy(&se, reinterpret_cast<const char *>(&v) + 8, 2);
    return SoftExtended::fromBits(se, sig);
}

long double hard(SoftExtended v) {
    // r starts at zero so the padding bytes of the long double are defined; only the ten value
    // bytes are then written.
    long double r = 0;
    const std::uint64_t sig = v.significand();
    const std::uint16_t se = v.signExp();
    std::memcpy(&r, &sig, 8);
    std::memcpy(reinterpret_cast<char *>(&r) + 8, &se, 2);
    return r;
}

// Compares raw bits, unlike ==: NaNs with equal payloads count as equal, and +0 differs from -0.
bool same(SoftExtended a, SoftExtended b) {
    return a.signExp() == b.signExp() && a.significand() == b.significand();
}

std::string show(SoftExtended v) {
    char text[64];
    // Prints the sign-exponent word, the significand in hex and the value as a hex float.
    std::snprintf(text, sizeof text, "%04x:%016llx (%La)", v.signExp(),
                  static_cast<unsigned long long>(v.significand()), hard(v));
    return text;
}

// Not folded by the compiler: the operands arrive at run time.
long double hwSin(long double x) {
    long double r;
    // "=t" and "0" place both input and result on the top of the x87 stack, where fsin works in
    // place.
    asm("fsin" : "=t"(r) : "0"(x));
    return r;
}
long double hwCos(long double x) {
    long double r;
    asm("fcos" : "=t"(r) : "0"(x));
    return r;
}
long double hwTan(long double x) {
    long double one;
    long double t;
    // fptan replaces the top with the tangent and pushes 1.0: "=t" receives that 1.0, and "=u",
    // the second stack slot, the tangent.
    asm("fptan" : "=t"(one), "=u"(t) : "0"(x));
    return t;
}
// fscale, not ldexpl: some C libraries (MinGW's) scale in software and pass
// a signalling NaN on unquieted.
long double hwScale(long double x, int e) {
    const long double by = e;
    long double r;
    // fscale takes its scale from the second stack slot ("u"); e is a whole number, so its
    // conversion to long double is exact.
    asm("fscale" : "=t"(r) : "0"(x), "u"(by));
    return r;
}
long double hwRint(long double x) {
    long double r;
    asm("frndint" : "=t"(r) : "0"(x)); // nearest-even under our control word
    return r;
}

class Checker {
  public:
    DiffReport report;
    // Counts one check, and records a difference unless the software result has exactly the bits
    // of the unit's result.
    void bits(const char *what, SoftExtended a, SoftExtended b, SoftExtended got,
              long double want) {
        ++report.checked;
        if (same(got, soft(want)))
            return;
        fail(std::string(what) + " of " + show(a) + " and " + show(b) + ": software " + show(got) +
             ", x87 " + show(soft(want)));
    }
    template <typename T>
    void value(const char *what, SoftExtended a, SoftExtended b, T got, T want) {
        ++report.checked;
        if (std::memcmp(&got, &want, sizeof(T)) == 0)
            return;
        fail(std::string(what) + " of " + show(a) + " and " + show(b) + " differs");
    }
    void fail(const std::string &text) {
        // The post-increment stores only the text of the first difference; later ones are only
        // counted.
        if (report.differences++ == 0)
            report.first = text;
    }
};

// All operations on one pair, software against the unit.
void checkPair(Checker &c, long double x, long double y) {
    const SoftExtended a = soft(x);
    const SoftExtended b = soft(y);
    c.bits("sum", a, b, a + b, x + y);
    c.bits("difference", a, b, a - b, x - y);
    c.bits("product", a, b, a * b, x * y);
    c.bits("quotient", a, b, a / b, x / y);
    c.bits("root", a, b, sqrt(a), __builtin_sqrtl(x));
    c.bits("floor", a, b, floor(a), __builtin_floorl(x));
    c.bits("ceil", a, b, ceil(a), __builtin_ceill(x));
    c.bits("whole", a, b, nearbyintEven(a), hwRint(x));
    c.bits("scaled", a, b, ldexp(a, 70), hwScale(x, 70));
    c.bits("scaled down", a, b, ldexp(a, -70), hwScale(x, -70));
    // The conversion to double is compared bitwise, and that double is converted back to test
    // construction from double.
    const double d = static_cast<double>(x);
    c.value("to double", a, b, static_cast<double>(a), d);
    c.bits("from double", a, b, SoftExtended(d), static_cast<long double>(d));
    c.value("less", a, b, a < b, x < y);
    c.value("equal", a, b, a == b, x == y);
    c.value("less or equal", a, b, a <= b, x <= y);
    c.value("greater", a, b, a > b, x > y);
    // Truncation is checked only for finite values below 2^63 in magnitude, since converting
    // anything else to long long is undefined in C++.
    if (std::isfinite(x) && std::fabs(x) < 0x1p63L) {
        c.value("truncated", a, b, static_cast<long long>(a), static_cast<long long>(x));
        const auto whole = static_cast<long long>(x);
        c.bits("from integer", a, b, SoftExtended(whole), static_cast<long double>(whole));
    }
    // Unsigned truncation is checked only on [0, 2^64), for the same reason.
    if (std::isfinite(x) && x >= 0 && x < 0x1p64L)
        c.value("truncated unsigned", a, b, static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(x));
}

// The exponent field is ORed in unmasked, so callers keep it at most 0x7FFF.
long double fromParts(bool neg, unsigned field, std::uint64_t sig) {
    return hard(
        SoftExtended::fromBits(static_cast<std::uint16_t>((neg ? 0x8000 : 0) | field), sig));
}

// A random operand: all kinds, exponents bunched where ties, cancellation,
// underflow and overflow happen.
long double randomOperand(std::mt19937_64 &g) {
    const bool neg = (g() & 1) != 0;
    // The integer bit is set on every significand; one draw in three then clears a random number
    // of low bits, from 0 to 63, leaving few significant bits. For example, a draw of 10 clears
    // the low 10 bits.
    std::uint64_t sig = g() | (std::uint64_t(1) << 63);
    if (g() % 3 == 0) // few significant bits: exact results and ties
        sig &= ~((std::uint64_t(1) << (g() % 64)) - 1) | (std::uint64_t(1) << 63);
    // Twenty buckets: 0 gives zero, 1 a denormal, 2 infinity, 3 a NaN, 4 and 5 the lowest and
    // highest 130 exponents, 6 any normal exponent, and the other 13 unbiased exponents from -80
    // to 79 around 1.
    switch (g() % 20) {
    case 0:
        return neg ? -0.0L : 0.0L;
    case 1:
        return fromParts(neg, 0, sig >> (1 + g() % 63)); // denormal
    case 2:
        return fromParts(neg, 0x7FFF, std::uint64_t(1) << 63); // infinity
    case 3:                                                    // NaN, quiet or signalling
        // sig >> 1 keeps bit 62 set, giving a quiet NaN; sig >> 2 clears it, giving a signalling
        // one. The final | 1 keeps the fraction non-zero, so the result is never infinity.
        return fromParts(neg, 0x7FFF, (std::uint64_t(1) << 63) | (sig >> 1 >> (g() % 2)) | 1);
    case 4:
        return fromParts(neg, 1 + static_cast<unsigned>(g() % 130), sig); // near underflow
    case 5:
        return fromParts(neg, 0x7FFE - static_cast<unsigned>(g() % 130), sig); // near overflow
    case 6:
        return fromParts(neg, 1 + static_cast<unsigned>(g() % 0x7FFE), sig);
    default:
        return fromParts(neg, 16383 - 80 + static_cast<unsigned>(g() % 160), sig);
    }
}

// A second operand near the first: equal, a few ulps off, or 63..66
// binades below (where sums meet ties).
long double partner(std::mt19937_64 &g, long double x) {
    SoftExtended a = soft(x);
    const int field = a.signExp() & 0x7FFF;
    const bool neg = (g() & 1) != 0;
    // The integer bit goes with the exponent: no pseudo-denormals, which
    // nothing of ours makes.
    const std::uint64_t integerBit = field == 0 ? 0 : std::uint64_t(1) << 63;
    const std::uint64_t fractionMask = (std::uint64_t(1) << 63) - 1;
    // Case 0 copies x with a random sign; case 1 moves the significand by up to 4 units, wrapping
    // within the fraction; case 2 goes 63 to 66 exponents lower, but not below field 1; the
    // default keeps the exponent with a random fraction.
    switch (g() % 4) {
    case 0:
        return neg ? -x : x;
    case 1:
        return fromParts(neg, static_cast<unsigned>(field),
                         ((a.significand() + (g() % 9) - 4) & fractionMask) | integerBit);
    case 2:
        return fromParts(neg, static_cast<unsigned>(std::max(1, field - 63 - int(g() % 4))),
                         (std::uint64_t(1) << 63) | ((g() % 4) << 61));
    default:
        return fromParts(neg, static_cast<unsigned>(field), (g() & fractionMask) | integerBit);
    }
}

} // namespace

// Counts add up; the first text is taken from other only when this report had no difference yet,
// so the earliest recorded difference wins.
void DiffReport::add(const DiffReport &other) {
    checked += other.checked;
    if (differences == 0)
        first = other.first;
    differences += other.differences;
    uncertain += other.uncertain;
}

DiffReport edgeArithmetic() {
    constexpr std::uint64_t top = std::uint64_t(1) << 63;
    const long double inf = std::numeric_limits<long double>::infinity();
    std::vector<long double> edges = {
        0.0L,
        1.0L,
        0.5L,
        1.5L,
        3.0L,
        0x1p63L,
        0x1p63L - 0.5L,
        0x1p64L,
        2.5L,
        1e-5L,
        std::numeric_limits<long double>::max(),
        std::numeric_limits<long double>::min(),
        std::numeric_limits<long double>::denorm_min(),
        std::numeric_limits<long double>::epsilon(),
        1.0L + std::numeric_limits<long double>::epsilon(),
        1.0L - std::numeric_limits<long double>::epsilon() / 2,
        fromParts(false, 0, top - 1),  // the largest denormal
        fromParts(false, 0, top >> 1), // a denormal halfway down
        fromParts(false, 1, top | 1),  // just above the smallest normal
        fromParts(false, 0x7FFE, ~std::uint64_t(0)) /* the largest finite */,
        fromParts(false, 16383 + 63, top | 1),          // 2^63 + 1: odd, halves are ties
        fromParts(false, 16383 - 1, ~std::uint64_t(0)), // just below 1
        inf,
        std::numeric_limits<long double>::quiet_NaN(),
        std::numeric_limits<long double>::signaling_NaN(),
        fromParts(true, 0x7FFF, 0xC000000000000000ULL), // the real indefinite
        fromParts(false, 0x7FFF, 0xC000000000000001ULL),
    };
    // n is read before the loop, so only the original values are negated, doubling the list once;
    // every ordered pair is then checked, including each value with itself.
    const std::size_t n = edges.size();
    for (std::size_t i = 0; i < n; ++i)
        edges.push_back(-edges[i]);
    Checker c;
    for (long double x : edges)
        for (long double y : edges)
            checkPair(c, x, y);
    return c.report;
}

DiffReport randomArithmetic(std::uint64_t seed, std::uint64_t count) {
    std::mt19937_64 g(seed);
    Checker c;
    for (std::uint64_t i = 0; i < count; ++i) {
        const long double x = randomOperand(g);
        // Even steps pair x with a nearby partner and odd steps with an independent operand, so
        // close values and unrelated ones are both covered.
        const long double y = (i % 2 == 0) ? partner(g, x) : randomOperand(g);
        checkPair(c, x, y);
    }
    return c.report;
}

namespace {

long double angle(Angles kind, std::mt19937_64 &g) {
    constexpr long double pi = 3.1415926535897932385L;
    // Scales the top 53 bits of a draw into [0, 1).
    const auto uniform = [&g] { return static_cast<long double>(g() >> 11) * 0x1p-53L; };
    switch (kind) {
    case Angles::Random:
        // Half the angles are uniform in [-64, 64); the others have a magnitude in [0.5, 1) scaled
        // by 2 to a power from -40 to 63, with a random sign.
        if (g() % 2 == 0)
            return (uniform() * 2 - 1) * 64; // the patterns' range, both signs
        // Formula arguments: every magnitude up to the unit's limit.
        return std::ldexp(0.5L + uniform() / 2 + static_cast<long double>(g() >> 40) * 0x1p-90L,
                          static_cast<int>(g() % 104) - 40) *
               ((g() & 1) != 0 ? -1 : 1);
    case Angles::NearQuarters: {
        // Multiples of pi/4 up to 2^20 (far beyond the patterns' 16 phases)
        // and a few of them all the way up.
        const long double k =
            (g() % 8 == 0) ? std::ldexp(uniform(), 60) : std::floor(uniform() * 0x1p20L);
        const long double base = std::nearbyint(k) * (pi / 4);
        const int ulps = static_cast<int>(g() % 6001) - 3000;
        int e = 0;
        std::frexp(base, &e);
        // frexp makes base = m * 2^e with m in [0.5, 1), so 2^(e - 64) is one unit in the last
        // place of base; the angle moves up to 3000 such units either way.
        return base + std::ldexp(static_cast<long double>(ulps), e - 64);
    }
    case Angles::Catalogue: {
        // x = shift + i * 180 * phases / points degrees, as the sampler steps.
        static constexpr long double divisors[] = {180.0L, 90.0L, 45.0L, 22.5L, 11.25L};
        const long double points = static_cast<long double>(1 + g() % 4096);
        const long double phases = static_cast<long double>(1 + g() % 16);
        const long double i = std::floor(uniform() * points);
        // points ranges 1 to 4096 and phases 1 to 16; the shift is a whole number of degrees, 0 to
        // 180, plus step i of the sampler's walk.
        const long double x = static_cast<long double>(g() % 181) + (i * 180 * phases) / points;
        const long double d = divisors[g() % 5];
        return (g() % 4 == 0) ? (x * pi + 171) / d : (x * pi) / d;
    }
    }
    // Reached only for a kind not handled above; such a kind yields angle 0.
    return 0;
}

} // namespace

DiffReport trigDifferential(Angles angles, std::uint64_t seed, std::uint64_t count) {
    std::mt19937_64 g(seed);
    Checker c;
    // When the software result is uncertain, either of its two candidates may match the unit and
    // each such check is counted; a certain result must match its value exactly.
    const auto check = [&c](const char *what, long double x, const SoftTrigResult &r,
                            long double want) {
        ++c.report.checked;
        const SoftExtended w = soft(want);
        if (!r.certain) {
            ++c.report.uncertain;
            if (same(w, r.value) || same(w, r.other))
                return;
        } else if (same(w, r.value)) {
            return;
        }
        c.fail(std::string(what) + " of " + show(soft(x)) + ": software " + show(r.value) +
               (r.certain ? " (certain)" : " or " + show(r.other)) + ", x87 " + show(w));
    };
    for (std::uint64_t n = 0; n < count; ++n) {
        const long double x = angle(angles, g);
        const SoftExtended a = soft(x);
        check("sin", x, softSin(a), hwSin(x));
        check("cos", x, softCos(a), hwCos(x));
        if (std::fabs(x) < 0x1p63L) // beyond, fptan pushes nothing
            check("tan", x, softTan(a), hwTan(x));
    }
    return c.report;
}

} // namespace brevolin::test
