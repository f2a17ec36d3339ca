// A formula's program flattened for the sampler's fast road: evaluated over a
// block of angles at a time in double, each value with a proven bound on how
// far it may lie from the x87 road's value. Only ever used to decide a
// rounding that the bound proves (see SlotSampler.cpp), never stored.
#pragma once

#include "Formula.h"

#include <cstdint>
#include <vector>

namespace brevolin::detail {

class FormulaFast {
  public:
    static constexpr int kLanes = 128;

    explicit FormulaFast(const FormulaExpression &expression);

    // For n <= kLanes angles: v[i] and a bound err[i] with
    // |v[i] - the x87 road's value at x| <= err[i], for every extended x
    // that rounds to the double x[i]. err[i] is infinite or NaN where
    // nothing is proven (a pole, a domain's edge, a power through powl, a
    // trig argument beyond the fast sine's range).
    void evaluate(const double *x, int n, double *v, double *err) const;

  private:
    enum class Code : std::uint8_t {
        Push,  // k
        Angle, // x
        Add,
        Subtract,
        Multiply,
        Divide,
        AddK,      // top + k
        SubtractK, // top - k
        MultiplyK, // top * k
        DivideK,   // top / k
        Min,
        Max,
        Negate,
        Abs,
        Sqrt,
        Exp,
        Log,
        Floor,
        Ceil,
        Sin,
        Cos,
        Tan,
        PowerWhole, // top ^ n, written out as the x87 road does
        Unproven,   // pops two, pushes a value with no bound (powl)
        Store,      // keeps the top in saved place n
        Load,       // pushes saved place n
    };
    // Sines, cosines and tangents written more than once (as the catalogue's
    // rows spelled out do) are computed once and kept.
    static constexpr int kMaxSaved = 32;
    void shareRepeatedTrig();
    struct Instruction {
        Code code;
        int n = 0;       // PowerWhole
        double k = 0;    // the constant, rounded to double
        double kErr = 0; // |constant - k|, rounded up
    };
    std::vector<Instruction> code_;
    int depth_ = 0;
};

} // namespace brevolin::detail
