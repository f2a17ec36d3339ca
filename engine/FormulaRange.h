// Enclosures of a formula's x87 values over a stretch of angles, in double
// interval arithmetic: what lets the phase scan settle thousands of angles
// with one evaluation, and look at the x87 road only where an extreme, a
// pole or a slow value may hide.
#pragma once

#include "Formula.h"

namespace brevolin::detail {

struct ValueRange {
    double lo = 0;
    double hi = 0;
};

class FormulaRange {
  public:
    explicit FormulaRange(const FormulaExpression &expression);

    // For every extended angle x with xLo <= x <= xHi, true when it proves
    // that each value the program computes at x on the x87 road is finite
    // and not subnormal, and that the result lies within `out`. False
    // proves nothing: the caller looks closer.
    bool enclose(double xLo, double xHi, ValueRange &out) const noexcept;

  private:
    struct Step {
        FormulaExpression::Op op;
        ValueRange constant; // Constant only
        int floor = 0;       // Constant only: see Formula.cpp's Enclosure
    };
    std::vector<Step> program_;
};

} // namespace brevolin::detail
