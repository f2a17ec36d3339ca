/*
 * Compiles a formula's stack program into a flat list of double instructions, then evaluates that
 * list over up to kLanes angles at once, carrying beside each value a bound on its distance from
 * the x87 road's value. The constructor folds a constant sitting on top of the stack into the
 * binary operation that consumes it, and records the deepest stack the list reaches. It then calls
 * shareRepeatedTrig, which replaces each repeated sine, cosine or tangent with a Load from a place
 * stored at its first occurrence. evaluate lays out one thread-local buffer as rows of kLanes
 * doubles: stack values, stack bounds, a scratch row, then a value row and a bound row for each
 * saved place.
 */
#include "FormulaFast.h"

#include "FastTrig.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>

namespace brevolin::detail {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Each result's own rounding in double (2^-53) and on the x87 (2^-64, of
// a value within the bound): 2^-52 of it. Each bound grows by 2^-50 for
// the roundings of its own few operations, and by a step of double's
// subnormal spacing for results near 0.
constexpr double kU = 0x1p-52;
constexpr double kGrow = 1 + 0x1p-50;
constexpr double kTiny = 0x1p-1070;
// The library's exp and log on either road (see FormulaRange.cpp).
constexpr double kLibrary = 0x1p-44;
// fsin, fcos and fptan against the true functions, and the fast sine's own
// error (FastTrig.h), for arguments within its range.
inline double trigError(double a) {
    // Twice the fast sine's own error, plus a term that grows with the argument; for a = 1000 the
    // second term is about 8.7e-16. The input's bound passes through unchanged because neither
    // sine nor cosine has a slope above 1.
    return 2 * kFastTrigError + std::fabs(a) * 0x1p-60;
}
// Sin, Cos and Tan count |p| <= this as in range; any larger argument is evaluated at 0 and given
// an infinite bound.
constexpr double kTrigLimit = kFastTrigMaxArg - 1;

// Adds the operands' bounds, then the result's own rounding. For example, ea = eb = 0 and v = 1
// give 2^-52 * (1 + 2^-50) + 2^-1070.
inline double sumError(double ea, double eb, double v) {
    return (ea + eb + std::fabs(v) * kU) * kGrow + kTiny;
}
// Expanding (a+da)(b+db) - ab gives a*db + b*da + da*db, so |a|eb + |b|ea + ea*eb bounds the
// carried error before the result's own rounding is added.
inline double productError(double a, double ea, double b, double eb, double v) {
    return (std::fabs(a) * eb + std::fabs(b) * ea + ea * eb + std::fabs(v) * kU) * kGrow + kTiny;
}
// |A/B - a/b| <= (|A-a||b| + |a||B-b|) / (|b| (|b| - |B-b|)).
// Computed whole, then chosen, so that loops of it vectorise.
inline double quotientError(double a, double ea, double b, double eb, double v) {
    // The smallest the divisor's magnitude can be; if it is 0 or less, or NaN, the x87 divisor may
    // be 0 and the bound becomes infinite.
    const double room = std::fabs(b) - eb;
    const double bound =
        ((std::fabs(a) * eb + std::fabs(b) * ea) / (std::fabs(b) * room) + std::fabs(v) * kU) *
            kGrow * kGrow +
        kTiny;
    return room > 0 ? bound : kInf;
}

} // namespace

// Each step becomes at most one instruction, and a few steps only rewrite the last one. depth
// tracks the stack height after each step, and depth_ keeps its maximum for evaluate's buffer.
FormulaFast::FormulaFast(const FormulaExpression &expression) {
    using Op = FormulaExpression::Op;
    int depth = 0;
    auto grow = [&](int by) {
        depth += by;
        depth_ = std::max(depth_, depth);
    };
    const std::vector<FormulaExpression::Step> &program = expression.program_;
    for (std::size_t i = 0; i < program.size(); ++i) {
        const FormulaExpression::Step &step = program[i];
        // True only when the last instruction emitted is a plain Push, so the top operand is a
        // constant. After a fold it becomes AddK and the like, so a second operator never folds
        // into the same constant.
        const bool constantOnTop = !code_.empty() && code_.back().code == Code::Push;
        auto binary = [&](Code plain, Code withConstant) {
            // Min and Max pass the same code for both forms, so they are never folded and always
            // pop two operands. For example, x 2 * compiles to Angle then MultiplyK with k = 2:
            // the depth rises to 2 and falls back to 1.
            if (constantOnTop && withConstant != plain) {
                code_.back().code = withConstant; // the constant becomes the operand
                grow(-1);
                return;
            }
            code_.push_back({plain});
            grow(-1);
        };
        switch (step.op) {
        case Op::Constant: {
            const Extended c = step.value;
            const double k = static_cast<double>(c);
            const Extended off = ext::fabs(c - static_cast<Extended>(k));
            double err = static_cast<double>(off);
            // The conversion of |c - k| to double may round down; nudging it one step toward
            // infinity keeps kErr an upper bound.
            if (static_cast<Extended>(err) < off)
                err = std::nextafter(err, kInf);
            // A constant beyond double's range becomes an infinite k, and its bound is made
            // infinite as well.
            code_.push_back({Code::Push, 0, k, std::isfinite(k) ? err : kInf});
            grow(1);
            break;
        }
        case Op::Angle:
            code_.push_back({Code::Angle});
            grow(1);
            break;
        case Op::Add:
            binary(Code::Add, Code::AddK);
            break;
        case Op::Subtract:
            binary(Code::Subtract, Code::SubtractK);
            break;
        case Op::Multiply:
            binary(Code::Multiply, Code::MultiplyK);
            break;
        case Op::Divide:
            binary(Code::Divide, Code::DivideK);
            break;
        case Op::Min:
            binary(Code::Min, Code::Min);
            break;
        case Op::Max:
            binary(Code::Max, Code::Max);
            break;
        case Op::Power: {
            // A written whole exponent is multiplied out, as on the x87 road;
            // anything else goes through powl, which nothing here bounds.
            const Instruction *e = constantOnTop ? &code_.back() : nullptr;
            // Only an exactly known whole exponent with |k| <= 32 qualifies; x 3 ^ becomes Angle
            // then PowerWhole with n = 3. Anything else, including an exponent computed at run
            // time, becomes Unproven.
            if (e && e->kErr == 0 && std::fabs(e->k) <= 32 && e->k == std::floor(e->k)) {
                code_.back() = {Code::PowerWhole, static_cast<int>(e->k)};
                grow(-1);
            } else {
                code_.push_back({Code::Unproven});
                grow(-1);
            }
            break;
        }
        case Op::Negate:
            // Negating the double and leaving kErr as it is keeps the same bound. The Push stays
            // in place, so a later binary operator can still fold it.
            if (constantOnTop)
                code_.back().k = -code_.back().k; // exact
            else
                code_.push_back({Code::Negate});
            break;
        case Op::Sin:
            code_.push_back({Code::Sin});
            break;
        case Op::Cos:
            code_.push_back({Code::Cos});
            break;
        case Op::Tan:
            code_.push_back({Code::Tan});
            break;
        case Op::Abs:
            code_.push_back({Code::Abs});
            break;
        case Op::Sqrt:
            code_.push_back({Code::Sqrt});
            break;
        case Op::Exp:
            code_.push_back({Code::Exp});
            break;
        case Op::Log:
            code_.push_back({Code::Log});
            break;
        case Op::Floor:
            code_.push_back({Code::Floor});
            break;
        case Op::Ceil:
            code_.push_back({Code::Ceil});
            break;
        }
    }
    // Runs on the finished list, because it matches whole runs of instructions and rewrites code_
    // into a new list.
    shareRepeatedTrig();
}

// Replays the stack program symbolically. Each stack entry remembers the first instruction of the
// run that builds it, both in code_ and in the list being written. When a binary operator pops the
// right operand, the left entry's start then covers the whole result.
void FormulaFast::shareRepeatedTrig() {
    // Each value on the stack: where the instructions that make it start,
    // in the program as compiled and in the one being written.
    struct Entry {
        std::size_t from;
        std::size_t at;
    };
    std::vector<Entry> stack;
    std::vector<Instruction> out;
    struct Kept {
        int place;
        std::size_t storedAt;
    };
    std::map<std::string, Kept> kept;
    int places = 0;
    // Joins every field of each instruction in the run into one byte string, so two runs get equal
    // keys exactly when their instructions match bit for bit. Constants are therefore compared by
    // their bits: 0 and -0 differ.
    auto keyOf = [&](std::size_t from, std::size_t to) {
        std::string key;
        for (std::size_t j = from; j <= to; ++j) {
            char bytes[1 + sizeof(int) + 2 * sizeof(double)];
            bytes[0] = static_cast<char>(code_[j].code);
            std::memcpy(bytes + 1, &code_[j].n, sizeof(int));
            std::memcpy(bytes + 1 + sizeof(int), &code_[j].k, sizeof(double));
            std::memcpy(bytes + 1 + sizeof(int) + sizeof(double), &code_[j].kErr, sizeof(double));
            key.append(bytes, sizeof bytes);
        }
        return key;
    };
    for (std::size_t i = 0; i < code_.size(); ++i) {
        const Instruction &ins = code_[i];
        switch (ins.code) {
        case Code::Push:
        case Code::Angle:
            stack.push_back({i, out.size()});
            out.push_back(ins);
            break;
        case Code::Add:
        case Code::Subtract:
        case Code::Multiply:
        case Code::Divide:
        case Code::Min:
        case Code::Max:
        case Code::Unproven:
            stack.pop_back();
            out.push_back(ins);
            break;
        case Code::Sin:
        case Code::Cos:
        case Code::Tan: {
            out.push_back(ins);
            const Entry made = stack.back();
            // A trig instruction is unary, so the top entry's start marks the beginning of its
            // argument's run. The run from there through i is the whole trig value.
            const std::string key = keyOf(made.from, i);
            const auto found = kept.find(key);
            if (found != kept.end()) {
                const int place = found->second.place;
                // Dropped with what made it: places stored in between are
                // gone too.
                out.resize(made.at);
                for (auto k = kept.begin(); k != kept.end();)
                    k = k->second.storedAt >= made.at ? kept.erase(k) : std::next(k);
                out.push_back({Code::Load, place});
            } else if (places < kMaxSaved) {
                out.push_back({Code::Store, places});
                kept[key] = {places, out.size() - 1};
                ++places;
            }
            break;
        }
        default: // one operand in, one out
            out.push_back(ins);
            break;
        }
    }
    code_ = std::move(out);
}

BREVOLIN_WIDE_VECTORS
void FormulaFast::evaluate(const double *x, int n, double *v, double *err) const {
    // Each thread keeps one buffer that only grows, so repeated calls do not allocate.
    thread_local std::vector<double> buffer;
    // The stack's places for values and for bounds, and one more for the
    // cosine the sine comes with.
    const std::size_t need = (std::size_t(std::max(depth_, 1)) * 2 + 1 + 2 * kMaxSaved) * kLanes;
    if (buffer.size() < need)
        buffer.resize(need);
    double *values = buffer.data();
    double *errors = values + std::size_t(std::max(depth_, 1)) * kLanes;
    double *scratch = errors + std::size_t(std::max(depth_, 1)) * kLanes;
    double *saved = scratch + kLanes; // values, then bounds, of each place
    auto savedValues = [&](int place) { return saved + std::ptrdiff_t(place) * 2 * kLanes; };
    int top = 0; // places in use
    for (const Instruction &ins : code_) {
        // The place a push fills; otherwise a is below the top and b the
        // top for two operands, a the top for one.
        const bool pushes =
            ins.code == Code::Push || ins.code == Code::Angle || ins.code == Code::Load;
        const bool pops = !pushes && (ins.code == Code::Add || ins.code == Code::Subtract ||
                                      ins.code == Code::Multiply || ins.code == Code::Divide ||
                                      ins.code == Code::Min || ins.code == Code::Max ||
                                      ins.code == Code::Unproven);
        // Store is neither a push nor a pop, so a is the top and the stored value stays on the
        // stack.
        const int first = pushes ? top : pops ? top - 2 : top - 1;
        // Four places apart, which the compiler is told so that it
        // vectorises the loops.
        double *__restrict a = values + std::ptrdiff_t(first) * kLanes;
        double *__restrict ea = errors + std::ptrdiff_t(first) * kLanes;
        const double *__restrict b = a + kLanes;
        const double *__restrict eb = ea + kLanes;
        switch (ins.code) {
        case Code::Push:
            for (int i = 0; i < n; ++i)
                a[i] = ins.k, ea[i] = ins.kErr;
            ++top;
            break;
        case Code::Angle:
            for (int i = 0; i < n; ++i)
                a[i] = x[i], ea[i] = std::fabs(x[i]) * kU;
            ++top;
            break;
        case Code::Load: {
            const double *from = savedValues(ins.n);
            for (int i = 0; i < n; ++i)
                a[i] = from[i], ea[i] = from[i + kLanes];
            ++top;
            break;
        }
        case Code::Store: {
            double *into = savedValues(ins.n);
            for (int i = 0; i < n; ++i)
                into[i] = a[i], into[i + kLanes] = ea[i];
            break;
        }
        case Code::Add:
            for (int i = 0; i < n; ++i) {
                const double r = a[i] + b[i];
                ea[i] = sumError(ea[i], eb[i], r);
                a[i] = r;
            }
            --top;
            break;
        case Code::Subtract:
            for (int i = 0; i < n; ++i) {
                const double r = a[i] - b[i];
                ea[i] = sumError(ea[i], eb[i], r);
                a[i] = r;
            }
            --top;
            break;
        case Code::Multiply:
            for (int i = 0; i < n; ++i) {
                const double r = a[i] * b[i];
                ea[i] = productError(a[i], ea[i], b[i], eb[i], r);
                a[i] = r;
            }
            --top;
            break;
        case Code::Divide:
            for (int i = 0; i < n; ++i) {
                const double r = a[i] / b[i];
                ea[i] = quotientError(a[i], ea[i], b[i], eb[i], r);
                a[i] = r;
            }
            --top;
            break;
        case Code::Min:
        case Code::Max: {
            // As the x87 road picks, whatever NaN; the bound is the sum of
            // both (NaN or infinite where either is).
            const bool least = ins.code == Code::Min;
            for (int i = 0; i < n; ++i) {
                const bool second = least ? b[i] < a[i] : b[i] > a[i];
                a[i] = second ? b[i] : a[i];
                ea[i] = ea[i] + eb[i];
            }
            --top;
            break;
        }
        case Code::Unproven:
            for (int i = 0; i < n; ++i)
                a[i] = 0, ea[i] = kInf;
            --top;
            break;
        case Code::AddK:
            for (int i = 0; i < n; ++i)
                a[i] = a[i] + ins.k, ea[i] = sumError(ea[i], ins.kErr, a[i]);
            break;
        case Code::SubtractK:
            for (int i = 0; i < n; ++i)
                a[i] = a[i] - ins.k, ea[i] = sumError(ea[i], ins.kErr, a[i]);
            break;
        case Code::MultiplyK:
            for (int i = 0; i < n; ++i) {
                const double r = a[i] * ins.k;
                ea[i] = productError(a[i], ea[i], ins.k, ins.kErr, r);
                a[i] = r;
            }
            break;
        case Code::DivideK:
            for (int i = 0; i < n; ++i) {
                const double r = a[i] / ins.k;
                ea[i] = quotientError(a[i], ea[i], ins.k, ins.kErr, r);
                a[i] = r;
            }
            break;
        case Code::Negate:
            for (int i = 0; i < n; ++i)
                a[i] = -a[i];
            break;
        case Code::Abs:
            for (int i = 0; i < n; ++i)
                a[i] = std::fabs(a[i]);
            break;
        case Code::Sqrt:
            for (int i = 0; i < n; ++i) {
                const double p = a[i], ep = ea[i];
                const double r = std::sqrt(std::fabs(p));
                a[i] = r;
                // Where the true argument is surely positive, |sqrt(P) - sqrt(p)| = |P - p| /
                // (sqrt(P) + sqrt(p)) <= ep / r. For p = 4 and ep = 1e-10 that gives about 5e-11.
                ea[i] = p == 0 && ep == 0 ? 0
                        : p > ep * kGrow  ? (ep / r + r * kU) * kGrow + kTiny
                                          : kInf; // the x87 value may be undefined
            }
            break;
        case Code::Exp:
            for (int i = 0; i < n; ++i) {
                const double ep = ea[i];
                const double r = std::exp(a[i]);
                a[i] = r;
                // Since |e^(p+d) - e^p| <= e^p (e^|d| - 1), and e^d - 1 <= d(1+d) for d < 0.5, the
                // first term follows; larger input bounds are not bounded here.
                ea[i] = ep < 0.5 ? (r * ep * (1 + ep) + r * kLibrary) * kGrow + kTiny : kInf;
            }
            break;
        case Code::Log:
            for (int i = 0; i < n; ++i) {
                const double p = a[i], ep = ea[i];
                const double room = p - ep;
                const double r = std::log(std::fabs(p));
                a[i] = r;
                ea[i] =
                    room > 0 ? (ep / room + std::fabs(r) * kLibrary) * kGrow * kGrow + kTiny : kInf;
            }
            break;
        case Code::Floor:
        case Code::Ceil: {
            const bool down = ins.code == Code::Floor;
            for (int i = 0; i < n; ++i) {
                const double p = a[i], ep = ea[i];
                const double reach = ep * kGrow + std::fabs(p) * kU;
                const double low = down ? std::floor(p - reach) : std::ceil(p - reach);
                const double high = down ? std::floor(p + reach) : std::ceil(p + reach);
                a[i] = down ? std::floor(p) : std::ceil(p);
                // If floor or ceil gives one whole number across the whole reach, the x87 result
                // equals it exactly. For example, p = 2.5 with ep = 1e-9 gives 2 at both ends and
                // a bound of 0, while p = 3 gives 2 and 3 and an infinite bound.
                ea[i] = ep == 0 || low == high ? 0 : kInf;
                // A NaN p with ep = 0 would otherwise keep the bound 0.
                if (std::isnan(p) || std::isnan(ep))
                    ea[i] = kInf;
            }
            break;
        }
        case Code::Sin:
        case Code::Cos: {
            double *__restrict other = scratch;
            for (int i = 0; i < n; ++i) {
                const double p = a[i];
                const bool inRange = std::fabs(p) <= kTrigLimit;
                const double e = (ea[i] + trigError(p)) * kGrow;
                // sinCosFast writes the sine into a and the cosine into the scratch row; the
                // cosine is copied over only for Cos.
                sinCosFast(inRange ? p : 0, a[i], other[i]);
                ea[i] = inRange ? e : kInf;
            }
            if (ins.code == Code::Cos)
                for (int i = 0; i < n; ++i)
                    a[i] = other[i];
            break;
        }
        case Code::Tan:
            for (int i = 0; i < n; ++i) {
                const double p = a[i];
                const bool inRange = std::fabs(p) <= kTrigLimit;
                double sine = 0, cosine = 1;
                sinCosFast(inRange ? p : 0, sine, cosine);
                const double each = (ea[i] + trigError(p)) * kGrow;
                const double r = sine / cosine;
                // Beyond 1e15 the formula's tan is infinite: not a value
                // the double road may decide.
                const bool finite = std::fabs(r) <= 1e14;
                ea[i] =
                    inRange && finite ? quotientError(sine, each, cosine, each, r) * kGrow : kInf;
                a[i] = r;
            }
            break;
        case Code::PowerWhole: {
            const int count = std::abs(ins.n);
            for (int i = 0; i < n; ++i) {
                const double p = a[i], ep = ea[i];
                double r = 1,
                       e = std::isnan(p) || !(ep <= std::numeric_limits<double>::max()) ? kInf : 0;
                for (int k = 0; k < count; ++k) {
                    if (k == 0) {
                        r = p, e = ep; // 1 * p is p, to the bit
                        continue;
                    }
                    const double next = r * p;
                    // The powers are multiplied from the left, each step adding productError. For
                    // n = 3 the order is p, then p*p, then p*p*p.
                    e = productError(r, e, p, ep, next);
                    r = next;
                }
                if (ins.n < 0) {
                    const double inverse = 1 / r;
                    // The numerator 1 is exact, so only the product's bound feeds the reciprocal's
                    // bound.
                    e = quotientError(1, 0, r, e, inverse);
                    r = inverse;
                }
                a[i] = r, ea[i] = e;
            }
            break;
        }
        }
    }
    // After the whole program, the result is the single value left at the bottom place.
    for (int i = 0; i < n; ++i)
        v[i] = values[i], err[i] = errors[i];
}

} // namespace brevolin::detail
