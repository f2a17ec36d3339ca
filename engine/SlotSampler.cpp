#include "SlotSampler.h"

#include "Errors.h"
#include "FastTrig.h"
#include "Sampling.h"
#include "X87Inline.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace brevolin {

namespace {

std::atomic<SamplingRoad> currentRoad{SamplingRoad::Fast};

} // namespace

void setSamplingRoad(SamplingRoad road) {
    currentRoad.store(road, std::memory_order_relaxed);
}

SamplingRoad samplingRoad() {
    return currentRoad.load(std::memory_order_relaxed);
}

namespace detail {

namespace {

// The fast road's error budget, from the angle x and amplitude a (extended,
// exactly as the x87 road has them) to the rounded sample. e = 2^-53.
//
// 1. Arguments. The x87 road takes fsin/fcos of u = (x*pi [+171]) / d with
//    pi and both steps rounded to 64 bits (relative error under 3 * 2^-64);
//    the double road evaluates the same expression after rounding x and pi
//    to 53 bits, every step rounded to 53 bits. Without the 171 that is a
//    relative error under 4.01e; with it the product's 3e is relative to
//    |x*pi|/d <= 4096*pi/45 < 290 even where x*pi and 171 cancel. For
//    |x| <= kMaxAngle, |u| <= (4096*pi + 171)/11.25 < 1160, so the two
//    arguments differ by less than 8e * 1160 < 1.1e-12.
// 2. Each trig term: that difference (|sin'|, |cos'| <= 1), plus the double
//    trig's own error (under kFastTrigError = 1e-15, FastTrig.h), plus
//    fsin/fcos's error against the true function. The x87 reduces with a
//    66-bit pi: at k = u/(pi/2) < 740 quarter turns that costs at most
//    740 * 2^-67 < 1e-17, plus one rounding of the result (5e-20). We allow
//    1e-15, several hundred times what the tests measure on this unit.
//    Sum: under kTermError = 2e-12.
// 3. Each pattern combines at most four terms, each at most 1 in magnitude
//    (fsin/fcos never return more): sums and products move by at most 4 term
//    errors to first order, and the quotients (denominator s + 2 >= 1,
//    numerator at most 2) by at most 2 + 2 = 4. The dozen roundings of the
//    combination on either road (values below 4) add under 1e-14. So
//    |v (double) - v (x87)| <= kPatternError = 5 * kTermError + 1e-13, and
//    |v| <= 3 for every pattern.
// 4. The mapping t = ((((v*a)/100) - pMin)*R)/span + low: its slope in v is
//    a*R/(100*span), giving |R|/|span| * A/100 * kPatternError for A the
//    largest |a| (the ramp lies between startPercent and endPercent; +1
//    covers the drift of its repeated additions). Rounding a, pMin and span
//    to double, and the six operations on either road, each move t by at
//    most e times G = (3A/100 + 2) * |R|/|span| (every intermediate, scaled
//    by what follows it, is at most G) or, for the last addition, e times
//    H = G + |low|; fewer than 16 such terms in all, so 2^-48 * (G + H)
//    covers them. planSlot adds both parts, times 1.01, into tError.
// A sample is decided only when t (double) lies more than 2 * tError from
// the nearest half-integer (strictly): then t (x87) lies strictly between
// the same two halves, and rounds, ties or no ties, to the same whole
// number. Everything else (and every slot whose tError is not small, or a
// block with an angle beyond kMaxAngle) takes the x87 road.
constexpr Extended kMaxAngle = 4096;
constexpr double kTermError = 2e-12;
constexpr double kPatternError = 5 * kTermError + 1e-13;

// Which angles each pattern needs: bits 0-4 are the divisors 180, 90, 45,
// 22.5 and 11.25 (sine and cosine together), bits 5 and 6 the shifted
// cosines of divisors 45 and 90.
enum : unsigned {
    A180 = 1u << 0,
    A90 = 1u << 1,
    A45 = 1u << 2,
    A22 = 1u << 3,
    A11 = 1u << 4,
    K45 = 1u << 5,
    K90 = 1u << 6,
};
constexpr unsigned kAnglesOf[kPatternCount] = {
    A180,
    A180,
    A90,
    A90 | A45,
    A45 | A90,
    A22 | A90,
    A90 | A22,
    A90 | A11,
    A11 | A90,
    A45 | A90,
    A45 | A90,
    A45 | A90,
    A22 | A45 | A90,
    A22 | A90,
    A22 | A90,
    A45 | A90,
    A22 | A45 | A90,
    A22 | A90,
    A22 | A45 | A90,
    A45 | A90,
    A90 | A22,
    A90 | A22,
    A22 | A90 | A45,
    A22 | A45,
    A45 | A22 | A90,
    A45 | A90 | A22,
    A22 | A45,
    A45 | A90 | A22,
    A22 | A45 | A90,
    A22 | A45 | A90,
    A22 | A45 | A90,
    A22 | A45 | A90,
    A22 | A90 | A45,
    A90 | A22 | A45,
    A90 | A22 | A45,
    A90 | A45,
    A90 | A45 | A22,
    A90 | A45,
    A22 | A45,
    A90 | A22 | A45,
    A22 | A90 | A45,
    K45 | K90,
};

constexpr int kBlock = 128;

struct Terms {
    double s[5][kBlock];
    double c[5][kBlock];
    double k45[kBlock];
    double k90[kBlock];
};

constexpr double kPiD = 3.14159265358979323846;
constexpr double kDivisors[5] = {180.0, 90.0, 45.0, 22.5, 11.25};

BREVOLIN_WIDE_VECTORS
void fillTerms(unsigned angles, const double *x, int n, Terms &t) {
    for (int d = 0; d < 5; ++d) {
        if ((angles & (1u << d)) == 0)
            continue;
        const double divisor = kDivisors[d];
        double *s = t.s[d];
        double *c = t.c[d];
        for (int i = 0; i < n; ++i)
            sinCosFast((x[i] * kPiD) / divisor, s[i], c[i]);
    }
    if ((angles & K45) != 0) {
        for (int i = 0; i < n; ++i) {
            double unused;
            sinCosFast((x[i] * kPiD + 171.0) / 45.0, unused, t.k45[i]);
        }
    }
    if ((angles & K90) != 0) {
        for (int i = 0; i < n; ++i) {
            double unused;
            sinCosFast((x[i] * kPiD + 171.0) / 90.0, unused, t.k90[i]);
        }
    }
}

// The catalogue's formulas in double, bracketed exactly as the x87 ones.
BREVOLIN_WIDE_VECTORS
void patternValues(int pattern, const Terms &t, int n, double *v) {
#define S180 t.s[0][i]
#define S90 t.s[1][i]
#define S45 t.s[2][i]
#define S22 t.s[3][i]
#define S11 t.s[4][i]
#define C90 t.c[1][i]
#define C45 t.c[2][i]
#define C22 t.c[3][i]
#define C11 t.c[4][i]
#define KK45 t.k45[i]
#define KK90 t.k90[i]
#define PATTERN(index, expr)                                                                       \
    case index:                                                                                    \
        for (int i = 0; i < n; ++i)                                                                \
            v[i] = (expr);                                                                         \
        break;
    switch (pattern) {
        PATTERN(0, 2 * S180 - 1)
        PATTERN(1, 1 - 2 * S180)
        PATTERN(2, S90)
        PATTERN(3, S90 * C45)
        PATTERN(4, S45 * C90)
        PATTERN(5, S22 * C90)
        PATTERN(6, S90 * C22)
        PATTERN(7, S90 * C11)
        PATTERN(8, S11 * C90)
        PATTERN(9, (S45 * C90) * C90)
        PATTERN(10, (-C45 * S90) * S90)
        PATTERN(11, (-C45 * S45) * S90)
        PATTERN(12, (S22 * C45) * C90)
        PATTERN(13, (-C22 * S90) * S90)
        PATTERN(14, (S22 * C90) * C90)
        PATTERN(15, (S45 * S45) * S90)
        PATTERN(16, (S22 * S45) * S90)
        PATTERN(17, (C22 * C90) * S90)
        PATTERN(18, (C22 * C45) * S90)
        PATTERN(19, S45 + C90)
        PATTERN(20, C90 - S22)
        PATTERN(21, S90 - S22)
        PATTERN(22, S22 * C90 + S22 * S45)
        PATTERN(23, -(S22 * S45 + C45))
        PATTERN(24, S45 - S22 * S90)
        PATTERN(25, S45 * C90 - S22 * S90)
        PATTERN(26, S22 * S45 + S22)
        PATTERN(27, S45 * C90 + S22)
        PATTERN(28, S22 - S45 * C90)
        PATTERN(29, (S22 - S45) + C90)
        PATTERN(30, (S45 + S22) - C90)
        PATTERN(31, (S45 + S22) + S90)
        PATTERN(32, -(C22 * C90 + C45))
        PATTERN(33, S90 * C22 - C45)
        PATTERN(34, S90 * S22 - S45)
        PATTERN(35, S90 * S45 + S45)
        PATTERN(36, (S90 * C45) / (S22 + 2))
        PATTERN(37, (S90 * C45) / (S45 + 2))
        PATTERN(38, (C22 + S45) / (C45 + 2))
        PATTERN(39, (S90 - S22) / (S45 + 2))
        PATTERN(40, S22 * C90 - S45 * C45)
        PATTERN(41, KK45 + (KK90 - KK90 * KK45))
    default:
        break;
    }
#undef PATTERN
#undef S180
#undef S90
#undef S45
#undef S22
#undef S11
#undef C90
#undef C45
#undef C22
#undef C11
#undef KK45
#undef KK90
}

// Amplitude first, then map [patternMin, patternMax] onto [low, high].
// span is never 0 for a catalogue row or a parsed formula, so plain
// division is safe.
inline Extended mapped(const SlotPlan &p, Extended v, Extended a) {
    return ((((v * a) / 100) - p.patternMin) * p.range) / p.span + p.bottom;
}

// The x87 road for one sample of a catalogue row: exactly the arithmetic of
// the reference. Bounded far inside 64 bits for any 32-bit inputs, so the
// rounding cannot raise.
inline std::int64_t referenceSample(const SlotPlan &p, Extended x, Extended a) {
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
    return decided([&] { return roundEvenX87(mapped(p, p.f(x), a)); });
#else
    return roundEvenX87(mapped(p, p.f(x), a));
#endif
}

[[noreturn]] void formulaValueRefused(const SlotPlan &p, Extended v, Extended x, Extended t,
                                      std::int64_t index) {
    const std::string at = " at x = " + formatGeneral(x) + " (index " + std::to_string(index) + ")";
    if (!ext::isfinite(v))
        throw FormulaError(FormulaError::Reason::NotFinite, 0,
                           "the value" + at + " is " +
                               (ext::isnan(v)
                                    ? "undefined (outside the domain of a function)"
                                    : "infinite (a division by zero, log(0) or an overflow)") +
                               ", between the angles the check scanned");
    const std::string gives = roundsIntoInt64(t) ? std::to_string(roundEvenX87(t)) : "a value far";
    throw FormulaError(FormulaError::Reason::OutOfBounds, 0,
                       "value " + formatGeneral(v) + at + " is outside the formula's bounds " +
                           formatGeneral(p.valueLow) + ".." + formatGeneral(p.valueHigh) +
                           " and gives " + gives + " outside the range " +
                           formatGeneral(p.tableLow) + ".." + formatGeneral(p.tableHigh));
}

// A formula can be undefined or far beyond its bounds between the angles
// its scan looked at, and hand-set bounds can be narrower than its values.
// Inside the bounds (nearly every sample) nothing more is done; outside
// them the sample stands only where it still rounds into the range, as it
// does for a value past a bound rounded to six digits.
inline std::int64_t formulaSampleOnce(const SlotPlan &p, Extended x, Extended a,
                                      std::int64_t index) {
    const Extended v = (*p.formula)(x);
    const Extended t = mapped(p, v, a);
    if (!(v >= p.valueLow && v <= p.valueHigh)) [[unlikely]] {
        if (!ext::isfinite(v) || !(t >= p.tableLow - 1 && t <= p.tableHigh + 1))
            formulaValueRefused(p, v, x, t, index);
        const Extended r = static_cast<Extended>(roundEvenX87(t));
        if (!(r >= p.tableLow && r <= p.tableHigh))
            formulaValueRefused(p, v, x, t, index);
    }
    return roundEvenX87(t);
}

inline std::int64_t formulaSample(const SlotPlan &p, Extended x, Extended a, std::int64_t index) {
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
    return decided([&] { return formulaSampleOnce(p, x, a, index); });
#else
    return formulaSampleOnce(p, x, a, index);
#endif
}

template <typename Out>
void referenceRun(const SlotPlan &p, RunningPoint &at, std::int32_t n, Out *out) {
    Extended x = at.x;
    Extended a = at.a;
    for (std::int32_t i = 0; i < n; ++i) {
        out[i] = static_cast<Out>(p.f != nullptr ? referenceSample(p, x, a)
                                                 : formulaSample(p, x, a, at.index + i));
        x += p.angleStep;
        if (x > 180)
            x -= 180;
        a += p.ampStep;
    }
    at.x = x;
    at.a = a;
}

// The angle and amplitude of an exact plan in its units, and back.
std::uint64_t angleUnits(const SlotPlan &p, Extended x) {
    return static_cast<std::uint64_t>(ext::ldexp(x, -p.angleExp));
}
std::int64_t ampUnits(const SlotPlan &p, Extended a) {
    return static_cast<std::int64_t>(ext::ldexp(a, -p.ampExp));
}
Extended angleOf(const SlotPlan &p, std::uint64_t units) {
    return ext::ldexp(static_cast<Extended>(units), p.angleExp);
}
Extended ampOf(const SlotPlan &p, std::int64_t units) {
    return ext::ldexp(static_cast<Extended>(units), p.ampExp);
}

// A formula's values in double with a bound each, turned into t; decided
// only where the value lies strictly inside the bounds (as nearly every one
// does) and t far enough from a half.
void formulaDecisions(const SlotPlan &p, const double *xd, const double *ad, int n, double *whole,
                      std::int64_t *decided) {
    double v[kBlock];
    double ev[kBlock];
    p.formulaFast->evaluate(xd, n, v, ev);
    constexpr double kShifter = 0x1.8p52;
    for (int i = 0; i < n; ++i) {
        const double t =
            ((((v[i] * ad[i]) / 100) - p.patternMinD) * p.rangeD) / p.spanD + p.bottomD;
        whole[i] = (t + kShifter) - kShifter;
        const double limit = 0.5 - 2 * (p.tError + p.tPerValue * ev[i]);
        decided[i] = (v[i] - ev[i] > p.valueLowD) & (v[i] + ev[i] < p.valueHighD) &
                     (std::fabs(t) < 0x1p50) & (std::fabs(t - whole[i]) < limit);
    }
}

template <typename Out>
void fastBlock(const SlotPlan &p, RunningPoint &at, int n, Out *out, std::int64_t firstIndex) {
    double xd[kBlock] = {};
    double ad[kBlock] = {};
    double v[kBlock];
    const RunningPoint start = at;
    // An exact plan's steps: the same values, in whole units of 64-bit
    // integers instead of on the x87. Its angle stays within 0..180.
    std::uint64_t xUnits[kBlock];
    std::int64_t aUnits[kBlock];
    if (p.exactSteps) {
        std::uint64_t x = angleUnits(p, at.x);
        std::int64_t a = ampUnits(p, at.a);
        const double xScale = std::ldexp(1.0, p.angleExp);
        const double aScale = std::ldexp(1.0, p.ampExp);
        for (int i = 0; i < n; ++i) {
            xUnits[i] = x;
            aUnits[i] = a;
            // Rounded once, as the extended value would be.
            xd[i] = static_cast<double>(x) * xScale;
            ad[i] = static_cast<double>(a) * aScale;
            x += p.angleStepUnits;
            if (x > p.halfTurnUnits)
                x -= p.halfTurnUnits;
            a += p.ampStepUnits;
        }
        at.x = angleOf(p, x);
        at.a = ampOf(p, a);
    } else {
        Extended x = at.x;
        Extended a = at.a;
        bool inRange = true;
        for (int i = 0; i < n; ++i) {
            inRange = inRange && ext::fabs(x) <= kMaxAngle;
            xd[i] = static_cast<double>(x);
            ad[i] = static_cast<double>(a);
            x += p.angleStep;
            if (x > 180)
                x -= 180;
            a += p.ampStep;
        }
        at.x = x;
        at.a = a;
        if (!inRange) {
            RunningPoint again = start;
            again.index = firstIndex;
            referenceRun(p, again, n, out);
            return;
        }
    }

    double whole[kBlock];
    std::int64_t decided[kBlock];
    if (p.formulaFast) {
        formulaDecisions(p, xd, ad, n, whole, decided);
    } else {
        Terms terms;
        fillTerms(kAnglesOf[p.pattern], xd, n, terms);
        patternValues(p.pattern, terms, n, v);

        constexpr double kShifter = 0x1.8p52;
        const double limit = 0.5 - 2 * p.tError;
        for (int i = 0; i < n; ++i) {
            const double t =
                ((((v[i] * ad[i]) / 100) - p.patternMinD) * p.rangeD) / p.spanD + p.bottomD;
            whole[i] = (t + kShifter) - kShifter; // nearest whole number for |t| < 2^51
            // Decided only far from a half: false for NaN and huge t as well.
            decided[i] = (std::fabs(t) < 0x1p50) & (std::fabs(t - whole[i]) < limit);
        }
    }
    // The undecided ones (rare) take the x87 road, at their point: an exact
    // plan has it at hand, otherwise it is walked to again from the block's
    // start.
    RunningPoint walk = start;
    int walked = 0;
    for (int i = 0; i < n; ++i) {
        if (decided[i] != 0) [[likely]] {
            out[i] = static_cast<Out>(static_cast<std::int64_t>(whole[i]));
            continue;
        }
        if (p.exactSteps) {
            walk = {angleOf(p, xUnits[i]), ampOf(p, aUnits[i])};
        } else {
            advance(p, walk, i - walked);
            walked = i;
        }
        out[i] = static_cast<Out>(p.formulaFast ? formulaSample(p, walk.x, walk.a, firstIndex + i)
                                                : referenceSample(p, walk.x, walk.a));
    }
}

// The value of an extended number as a whole number of units of 2^exp, the
// largest exp that makes it whole (at most 0); false when it has none that
// fits 63 bits.
bool unitsOf(Extended v, int &exp) {
    if (!ext::isfinite(v))
        return false;
    if (v == 0) {
        exp = 0;
        return true;
    }
    int e = 0;
    const Extended fraction = ext::frexp(ext::fabs(v), &e); // v = fraction * 2^e
    auto significand = static_cast<std::uint64_t>(ext::ldexp(fraction, 64));
    int low = e - 64; // v = significand * 2^low
    while ((significand & 1) == 0) {
        significand >>= 1;
        ++low;
    }
    exp = std::min(low, 0);
    return true;
}

// Decides whether the running angle and amplitude of a plan step exactly,
// and sets their units. The angle must start within 0..180 and step by more
// than 0 and at most 180, so that it stays within 0..360 before the turn
// back; every value then fits 64 bits when 360 does in the unit.
void planExactSteps(SlotPlan &p, std::int32_t count) {
    int angleExp = 0;
    int ampExp = 0;
    if (!unitsOf(p.angleStep, angleExp) || !unitsOf(p.ampStep, ampExp))
        return;
    if (!(p.angleStep > 0 && p.angleStep <= 180 && p.x0 >= 0 && p.x0 <= 180) || angleExp < -54)
        return;
    // |a| <= |a0| + count * |ampStep|, whole units below 2^62.
    const Extended ampLimit = ext::ldexp(Extended(1), 62 + ampExp);
    if (ext::fabs(p.a0) + ext::fabs(p.ampStep) * count >= ampLimit)
        return;
    p.angleExp = angleExp;
    p.ampExp = ampExp;
    p.angleStepUnits = static_cast<std::uint64_t>(ext::ldexp(p.angleStep, -angleExp));
    p.halfTurnUnits = static_cast<std::uint64_t>(ext::ldexp(Extended(180), -angleExp));
    p.startAngleUnits = static_cast<std::uint64_t>(ext::ldexp(p.x0, -angleExp));
    p.ampStepUnits = static_cast<std::int64_t>(ext::ldexp(p.ampStep, -ampExp));
    p.startAmpUnits = static_cast<std::int64_t>(ext::ldexp(p.a0, -ampExp));
    p.exactSteps = true;
}

} // namespace

SlotPlan planSlot(std::int32_t count, std::int32_t low, std::int32_t high, const WaveSlot &slot) {
    SlotPlan p;
    p.angleStep = checkedDiv(checkedMul(slot.phases, 180), count);
    p.x0 = slot.phaseShift;
    p.ampStep = checkedDiv(checkedSub(slot.endPercent, slot.startPercent), count);
    p.a0 = slot.startPercent;

    Extended patternMax = 0;
    if (slot.isFormula()) {
        // Checked when the slot was set; a text that no longer parses here
        // throws its FormulaError.
        p.formula = sharedFormula(slot.formula, FormulaBounds{slot.formulaMax, slot.formulaMin});
        patternMax = p.formula->maxBound();
        p.patternMin = p.formula->minBound();
    } else {
        lookupPattern(slot.pattern, p.f, p.patternMin, patternMax);
        // The editor never stores a bad index; anything else gets an error, not a crash.
        if (p.f == nullptr && count > 0)
            raise(ErrorKind::RangeCheck);
        p.pattern = slot.pattern;
    }

    planExactSteps(p, count);

    p.range = checkedSub(high, low);
    p.span = patternMax - p.patternMin;
    p.top = high;
    p.bottom = low;
    p.halfNoise = Extended(slot.noiseAmount) / 2;
    p.invert = slot.invert;
    p.noisy = slot.noiseOn;
    p.noiseAmount = slot.noiseAmount;
    p.valueLow = std::min(p.patternMin, patternMax);
    p.valueHigh = std::max(p.patternMin, patternMax);
    p.tableLow = std::min(p.top, p.bottom);
    p.tableHigh = std::max(p.top, p.bottom);

    p.patternMinD = static_cast<double>(p.patternMin);
    p.spanD = static_cast<double>(p.span);
    p.rangeD = static_cast<double>(p.range);
    p.bottomD = static_cast<double>(p.bottom);
    // The amplitude runs from startPercent towards endPercent; 1 more covers
    // the rounding of its repeated additions many times over.
    const double amplitude =
        std::max(std::fabs(double(slot.startPercent)), std::fabs(double(slot.endPercent))) + 1;
    const double slope = std::fabs(p.rangeD) / std::fabs(p.spanD) * (1 + 0x1p-40);
    if (p.f == nullptr) {
        // A formula: each value comes with its own bound (FormulaFast), and
        // a decided one lies within the bounds, so |v| <= the larger bound
        // takes the place of the catalogue's 3 in step 4 above. wholeFits
        // stays false: the finished samples go the extended way.
        constexpr double inf = std::numeric_limits<double>::infinity();
        double low = static_cast<double>(p.valueLow);
        double high = static_cast<double>(p.valueHigh);
        if (static_cast<Extended>(low) < p.valueLow)
            low = std::nextafter(low, inf);
        if (static_cast<Extended>(high) > p.valueHigh)
            high = std::nextafter(high, -inf);
        const double largest = std::max(std::fabs(low), std::fabs(high)) * 1.01 + 1;
        const double g = (largest * amplitude / 100 + std::fabs(p.patternMinD) + 2) * slope;
        const double h = g + std::fabs(p.bottomD);
        p.valueLowD = low;
        p.valueHighD = high;
        p.tError = 0x1p-48 * (g + h);
        p.tPerValue = slope * (amplitude / 100) * 1.01;
        p.fast = std::isfinite(low) && std::isfinite(high) && std::isfinite(p.spanD) &&
                 std::isfinite(p.patternMinD) && p.tError < 1e-3;
        if (p.fast)
            p.formulaFast = std::make_shared<const FormulaFast>(p.formula->expression());
        return p;
    }
    const double g = (3 * amplitude / 100 + 2) * slope;
    const double h = g + std::fabs(p.bottomD);
    p.tError = slope * (amplitude / 100) * kPatternError * 1.01 + 0x1p-48 * (g + h);
    p.fast = p.tError < 1e-3;
    // |t| <= h on both roads (|v| <= 3); inversion and noise add at most
    // |high| + |low| and the noise amount.
    const double largest = h * 1.01 + 1 + std::fabs(double(high)) + std::fabs(double(low)) +
                           std::fabs(double(slot.noiseAmount));
    p.wholeFits = largest < 0x1p50;
    return p;
}

RunningPoint startOf(const SlotPlan &plan) {
    return {plan.x0, plan.a0, 0};
}

void advance(const SlotPlan &plan, RunningPoint &at, std::int64_t steps) {
    at.index += steps;
    Extended x = at.x;
    Extended a = at.a;
    for (std::int64_t i = 0; i < steps; ++i) {
        x += plan.angleStep;
        if (x > 180)
            x -= 180;
        a += plan.ampStep;
    }
    at.x = x;
    at.a = a;
}

std::vector<RunningPoint> pointsAt(const SlotPlan &plan, std::span<const std::int32_t> indices) {
    std::vector<RunningPoint> points;
    points.reserve(indices.size());
    if (plan.exactSteps) {
        // After index 0 the angle has turned back into 1..180 degrees' units:
        // the one value there that the exact sum of its steps leaves modulo
        // half a turn.
        using Wide = unsigned __int128;
        for (const std::int32_t i : indices) {
            if (i == 0) {
                points.push_back(startOf(plan));
                continue;
            }
            const Wide sum = Wide(plan.startAngleUnits) + Wide(plan.angleStepUnits) * Wide(i);
            const auto x = static_cast<std::uint64_t>((sum - 1) % plan.halfTurnUnits + 1);
            const std::int64_t a = plan.startAmpUnits + plan.ampStepUnits * std::int64_t(i);
            points.push_back({angleOf(plan, x), ampOf(plan, a), i});
        }
        return points;
    }
    RunningPoint at = startOf(plan);
    std::int64_t walked = 0;
    for (const std::int32_t i : indices) {
        advance(plan, at, i - walked);
        walked = i;
        points.push_back(at);
    }
    return points;
}

namespace {

template <typename Out>
void rounded(const SlotPlan &plan, RunningPoint &at, std::int32_t n, Out *out) {
    if (!plan.fast || samplingRoad() == SamplingRoad::Reference) {
        referenceRun(plan, at, n, out);
    } else {
        for (std::int32_t done = 0; done < n; done += kBlock)
            fastBlock(plan, at, std::min<std::int32_t>(kBlock, n - done), out + done,
                      at.index + done);
    }
    at.index += n;
}

} // namespace

void patternValuesFast(std::int32_t pattern, const double *angles, std::size_t n, double *values) {
    if (pattern < 0 || pattern >= kPatternCount)
        return;
    Terms terms;
    for (std::size_t done = 0; done < n; done += kBlock) {
        const int m = static_cast<int>(std::min<std::size_t>(kBlock, n - done));
        fillTerms(kAnglesOf[pattern], angles + done, m, terms);
        patternValues(pattern, terms, m, values + done);
    }
}

void roundedSamples(const SlotPlan &plan, RunningPoint &at, std::int32_t n, Extended *out) {
    rounded(plan, at, n, out);
}

void roundedWhole(const SlotPlan &plan, RunningPoint &at, std::int32_t n, std::int64_t *out) {
    rounded(plan, at, n, out);
}

} // namespace detail
} // namespace brevolin
