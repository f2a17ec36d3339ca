// The software extended road held against the x87 it stands in for, bit for
// bit. Shared by the engine tests (a short run) and soft_differential (the
// long one); x86 only, where the unit is there to ask.
#pragma once

#include "SoftExtended.h"

#include <cstdint>
#include <string>

namespace brevolin::test {

struct DiffReport {
    std::uint64_t checked = 0;
    std::uint64_t differences = 0;
    std::uint64_t uncertain = 0; // trig results the model leaves open
    std::string first;           // the first difference, for the failure message
    void add(const DiffReport &other);
};

// Every operation (+ - * /, sqrt, comparisons, conversions to and from
// double and 64-bit integers, truncation, floor, ceil, rounding to whole
// numbers) on every pair of a table of edge operands: zeros, denormals,
// the ends of the range, infinities, NaNs, both signs.
DiffReport edgeArithmetic();
// The same on count random operand pairs, many of them made to meet at
// ties, cancellations, underflow and overflow.
DiffReport randomArithmetic(std::uint64_t seed, std::uint64_t count);

// Where trig arguments come from.
enum class Angles {
    Random,       // uniform over the pattern range and log-uniform up to 2^63
    NearQuarters, // within a few thousand ulps of multiples of pi/4
    Catalogue,    // the catalogue's (x*pi)/d and (x*pi+171)/d for its exact degrees
};
// fsin, fcos and fptan at count arguments: a certain answer must equal the
// unit's, an uncertain one must be one of its two candidates.
DiffReport trigDifferential(Angles angles, std::uint64_t seed, std::uint64_t count);

} // namespace brevolin::test
