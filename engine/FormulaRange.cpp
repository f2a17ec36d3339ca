#include "FormulaRange.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace brevolin::detail {

namespace {

// std::max and std::min by value: GCC's object-size check misjudges the
// references they return into the evaluation stack and reports loads that
// are in bounds. The same choice of operand, NaN included.
template <typename T> constexpr T larger(T a, T b) {
    return a < b ? b : a;
}
template <typename T> constexpr T smaller(T a, T b) {
    return b < a ? b : a;
}

// What one value of the program may be over the stretch: every x87 value
// lies within [lo, hi], and is either 0 or at least 2^floor in magnitude.
// The floor is what rules out subnormal values (below 2^-16382) where the
// range holds 0: a sum of x87 numbers of at least 2^E is a whole multiple of
// 2^(E-63), so it is 0 or at least that; a product of 2^E and 2^F at least
// 2^(E+F); and so on.
struct Enclosure {
    double lo;
    double hi;
    int floor;
};

constexpr int kZeroFloor = 30000;     // an exact 0: "0 or at least 2^30000" holds
constexpr int kUnknownFloor = -30000; // nothing known
constexpr int kNormalFloor = -16000;  // comfortably above the x87's subnormals

// Every computed end is widened past its own double rounding (2^-53), the
// x87's rounding of the true value (2^-64) and the rounding of the widening
// (2^-53): 2^-50 of the end, and a step of double's subnormal spacing for
// ends near 0.
constexpr double kRel = 0x1p-50;
constexpr double kAbs = 0x1p-1070;
// The library's exp, log and pow, on either road, to within a few ulps of
// their own precision; allowed 2^-44, far more.
constexpr double kLibraryRel = 0x1p-44;
// Trig arguments up to 2^20 radians; the x87 reduces with a 66-bit pi and
// rounds once, the double library is within an ulp: 2e-15 plus 2^-60 of the
// argument covers both many times over.
constexpr double kMaxTrigArgument = 0x1p20;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

bool isZero(const Enclosure &e) {
    return e.lo == 0 && e.hi == 0;
}
bool holdsZero(const Enclosure &e) {
    return !(e.lo > 0 || e.hi < 0);
}

Enclosure widened(double lo, double hi, int floor, double rel = kRel) {
    return {lo - (std::fabs(lo) * rel + kAbs), hi + (std::fabs(hi) * rel + kAbs), floor};
}

// The exponent of a finite d > 0, or less for a subnormal: read from its
// bits, as std::ilogb's call costs more than the rest of a step.
int exponentOf(double d) {
    const auto biased = static_cast<int>((__builtin_bit_cast(std::uint64_t, d) >> 52) & 0x7ff);
    return biased == 0 ? -1075 : biased - 1023;
}

// A range clear of 0 gives its own floor.
Enclosure settled(Enclosure e) {
    if (e.lo > 0)
        e.floor = larger(e.floor, exponentOf(e.lo));
    else if (e.hi < 0)
        e.floor = larger(e.floor, exponentOf(-e.hi));
    return e;
}

bool usable(const Enclosure &e) {
    return std::isfinite(e.lo) && std::isfinite(e.hi) && e.lo <= e.hi && e.floor > kNormalFloor;
}

Enclosure exactZero() {
    return {0, 0, kZeroFloor};
}

Enclosure sum(const Enclosure &a, const Enclosure &b) {
    if (isZero(a))
        return b; // 0 + b is b on the x87, to the bit
    if (isZero(b))
        return a;
    return widened(a.lo + b.lo, a.hi + b.hi, smaller(a.floor, b.floor) - 64);
}

Enclosure negated(const Enclosure &a) {
    return {-a.hi, -a.lo, a.floor};
}

Enclosure product(const Enclosure &a, const Enclosure &b) {
    if (isZero(a) || isZero(b))
        return exactZero(); // both finite: the product is a signed 0
    if (a.lo == 1 && a.hi == 1)
        return b;
    if (b.lo == 1 && b.hi == 1)
        return a;
    const double p[4] = {a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi};
    return widened(*std::min_element(p, p + 4), *std::max_element(p, p + 4),
                   smaller(a.floor + b.floor, kZeroFloor));
}

// False where the divisor may be 0: a pole may lie there.
bool quotient(const Enclosure &a, const Enclosure &b, Enclosure &out) {
    if (holdsZero(b))
        return false;
    if (isZero(a)) {
        out = exactZero();
        return true;
    }
    const double q[4] = {a.lo / b.lo, a.lo / b.hi, a.hi / b.lo, a.hi / b.hi};
    const double largest = larger(std::fabs(b.lo), std::fabs(b.hi));
    out = widened(*std::min_element(q, q + 4), *std::max_element(q, q + 4),
                  a.floor - (exponentOf(largest) + 1));
    return true;
}

// Whether phase + k * period lies within [lo, hi] for some whole k, give or
// take far more than the rounding of these few operations.
bool reaches(double lo, double hi, double phase, double period) {
    const double slack = 1e-9 + larger(std::fabs(lo), std::fabs(hi)) * 0x1p-40;
    const double k = std::ceil((lo - slack - phase) / period);
    for (double j = k - 1; j <= k + 1; ++j) {
        const double at = phase + j * period;
        if (at >= lo - slack && at <= hi + slack)
            return true;
    }
    return false;
}

// sin or cos over [lo, hi]: the ends, and 1 or -1 wherever a peak or trough
// lies between.
bool trig(const Enclosure &a, bool cosine, Enclosure &out) {
    const double m = larger(std::fabs(a.lo), std::fabs(a.hi));
    if (!(m <= kMaxTrigArgument))
        return false;
    const int floor = smaller(a.floor - 1, -100);
    if (a.hi - a.lo >= 6) {
        out = {-1, 1, floor};
        return true;
    }
    const double atLo = cosine ? std::cos(a.lo) : std::sin(a.lo);
    const double atHi = cosine ? std::cos(a.hi) : std::sin(a.hi);
    double low = smaller(atLo, atHi);
    double high = larger(atLo, atHi);
    if (reaches(a.lo, a.hi, cosine ? 0 : kPi / 2, kTwoPi))
        high = 1;
    if (reaches(a.lo, a.hi, cosine ? kPi : -kPi / 2, kTwoPi))
        low = -1;
    const double error = 2e-15 + m * 0x1p-60;
    // The unit never gives more than 1 in magnitude.
    out = settled({larger(-1.0, low - error), smaller(1.0, high + error), floor});
    return true;
}

constexpr double kTanEnclosed = 1e14;

bool tangent(const Enclosure &a, Enclosure &out) {
    const double m = larger(std::fabs(a.lo), std::fabs(a.hi));
    if (!(m <= kMaxTrigArgument))
        return false;
    // The unit's tangent is that of an argument off by its reduction.
    const double off = 2e-15 + m * 0x1p-60;
    const double lo = a.lo - off;
    const double hi = a.hi + off;
    if (hi - lo >= 3 || reaches(lo, hi, kPi / 2, kPi))
        return false;
    out = settled(
        widened(std::tan(lo), std::tan(hi), smaller(a.floor - 1, -100), 0x1p-48 + kLibraryRel));
    // Near a pole the formula's tan turns infinite (beyond 1e15), which no
    // finite enclosure can speak for: those angles go to the x87 road.
    return larger(std::fabs(out.lo), std::fabs(out.hi)) <= kTanEnclosed;
}

bool power(const Enclosure &base, const Enclosure &exponent, Enclosure &out) {
    const double n = exponent.lo;
    if (exponent.hi == n && std::fabs(n) <= 32 && n == std::floor(n)) {
        // The product written out from the left, as the x87 road does.
        Enclosure p{1, 1, 0};
        for (int i = 0; i < static_cast<int>(std::fabs(n)); ++i) {
            p = product(p, base);
            if (!usable(p))
                return false;
        }
        if (n >= 0) {
            out = p;
            return true;
        }
        return quotient({1, 1, 0}, p, out);
    }
    // powl: exp(e * log b) is monotonic in each of b > 0 and e, so the
    // corners bound it; a negative base only with a fixed whole exponent.
    double sign = 1;
    double lo = base.lo;
    double hi = base.hi;
    if (lo <= 0) {
        if (!(hi < 0 && exponent.hi == n && n == std::floor(n)))
            return false;
        sign = std::fmod(n, 2) == 0 ? 1 : -1;
        lo = -base.hi;
        hi = -base.lo;
    }
    const double c[4] = {std::pow(lo, exponent.lo), std::pow(lo, exponent.hi),
                         std::pow(hi, exponent.lo), std::pow(hi, exponent.hi)};
    double low = *std::min_element(c, c + 4);
    double high = *std::max_element(c, c + 4);
    if (sign < 0) {
        const double t = low;
        low = -high;
        high = -t;
    }
    out = settled(widened(low, high, kUnknownFloor, kLibraryRel));
    return true;
}

} // namespace

FormulaRange::FormulaRange(const FormulaExpression &expression) {
    program_.reserve(expression.program_.size());
    for (const FormulaExpression::Step &s : expression.program_) {
        Step step{s.op, {}, 0};
        if (s.op == FormulaExpression::Op::Constant) {
            const Extended c = s.value;
            const double d = static_cast<double>(c);
            constexpr double inf = std::numeric_limits<double>::infinity();
            step.constant.lo = static_cast<Extended>(d) <= c ? d : std::nextafter(d, -inf);
            step.constant.hi = static_cast<Extended>(d) >= c ? d : std::nextafter(d, inf);
            int exponent = 0;
            ext::frexp(c, &exponent); // c = m * 2^exponent, 0.5 <= |m| < 1
            step.floor = c == 0 ? kZeroFloor : exponent - 1;
        }
        program_.push_back(step);
    }
}

bool FormulaRange::enclose(double xLo, double xHi, ValueRange &out) const noexcept {
    using Op = FormulaExpression::Op;
    // As deep as the evaluator's own stack.
    Enclosure stack[4 * (Formula::kMaxDepth + 2)];
    Enclosure *top = stack;
    // The scan's angles are 0 or at least 10^-6 degrees.
    const Enclosure angle = xLo == 0 && xHi == 0 ? exactZero() : settled({xLo, xHi, -20});
    for (const Step &step : program_) {
        Enclosure r{};
        switch (step.op) {
        case Op::Constant:
            r = {step.constant.lo, step.constant.hi, step.floor};
            ++top;
            break;
        case Op::Angle:
            r = angle;
            ++top;
            break;
        case Op::Add:
            --top;
            r = sum(top[-1], top[0]);
            break;
        case Op::Subtract:
            --top;
            r = sum(top[-1], negated(top[0]));
            break;
        case Op::Multiply:
            --top;
            r = product(top[-1], top[0]);
            break;
        case Op::Divide:
            --top;
            if (!quotient(top[-1], top[0], r))
                return false;
            break;
        case Op::Power:
            --top;
            if (!power(top[-1], top[0], r))
                return false;
            break;
        case Op::Min:
        case Op::Max: {
            --top;
            const Enclosure &a = top[-1];
            const Enclosure &b = top[0];
            r = step.op == Op::Min
                    ? Enclosure{smaller(a.lo, b.lo), smaller(a.hi, b.hi), smaller(a.floor, b.floor)}
                    : Enclosure{larger(a.lo, b.lo), larger(a.hi, b.hi), smaller(a.floor, b.floor)};
            break;
        }
        case Op::Negate:
            r = negated(top[-1]);
            break;
        case Op::Abs: {
            const Enclosure &a = top[-1];
            r = a.lo >= 0 ? a : a.hi <= 0 ? negated(a) : Enclosure{0, larger(-a.lo, a.hi), a.floor};
            break;
        }
        case Op::Sin:
        case Op::Cos:
            if (isZero(top[-1]))
                r = step.op == Op::Sin ? exactZero() : Enclosure{1, 1, 0}; // fsin 0, fcos 1
            else if (!trig(top[-1], step.op == Op::Cos, r))
                return false;
            break;
        case Op::Tan:
            if (isZero(top[-1]))
                r = exactZero();
            else if (!tangent(top[-1], r))
                return false;
            break;
        case Op::Sqrt: {
            const Enclosure &a = top[-1];
            if (isZero(a))
                r = a;
            else if (a.lo < 0)
                return false;
            else
                r = settled(widened(std::sqrt(a.lo), std::sqrt(a.hi), a.floor / 2 - 1));
            break;
        }
        case Op::Exp:
            r = settled(
                widened(std::exp(top[-1].lo), std::exp(top[-1].hi), kUnknownFloor, kLibraryRel));
            break;
        case Op::Log: {
            const Enclosure &a = top[-1];
            if (!(a.lo > 0))
                return false;
            // Near 1 the logarithm of an x87 number is 0 or at least about
            // 2^-64.
            r = settled(widened(std::log(a.lo), std::log(a.hi), -70, kLibraryRel));
            break;
        }
        case Op::Floor:
        case Op::Ceil: {
            const Enclosure &a = top[-1];
            const bool down = step.op == Op::Floor;
            r.lo = down ? std::floor(a.lo) : std::ceil(a.lo);
            r.hi = down ? std::floor(a.hi) : std::ceil(a.hi);
            r.floor = r.lo == 0 && r.hi == 0 ? kZeroFloor : 0; // whole numbers
            break;
        }
        }
        if (!usable(r))
            return false;
        top[-1] = r;
    }
    out = {stack[0].lo, stack[0].hi};
    return true;
}

} // namespace brevolin::detail
