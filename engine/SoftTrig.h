// fsin, fcos and fptan without the unit, after the model of it we measured
// (see SoftTrig.cpp): the unit reduces by its own 66-bit pi, exactly, and
// then returns the correctly rounded value of the function at the reduced
// argument, except near a rounding midpoint, where it may give the
// neighbour on the other side. So each result comes with the certainty of
// that answer and, where it is not certain, the one other candidate.
#pragma once

#include "SoftExtended.h"

namespace brevolin {

struct SoftTrigResult {
    SoftExtended value; // the correctly rounded value at the reduced argument
    SoftExtended other; // the other candidate, when not certain; else value
    bool certain = true;
    // Where the exact value lies above the truncated one, in 2^-64 ulp
    // (0 for the answers known without evaluation).
    std::uint64_t fraction = 0;
};

SoftTrigResult softSin(SoftExtended x);
SoftTrigResult softCos(SoftExtended x);
SoftTrigResult softTan(SoftExtended x); // the value fptan leaves below its pushed 1.0

namespace detail {
// The reduction on its own: |x| = k * (P/2) + r exactly, for |x| < 2^63,
// with P the unit's pi. Returns k mod 4 and r rounded to an extended value
// (for the tests; the trig functions keep r exact).
int softReduce(SoftExtended x, SoftExtended &r);
} // namespace detail

} // namespace brevolin
