// The number model of the engine: 80-bit extended values, the x87 sine and
// cosine, banker's rounding into 64 bits and overflow-checked 32-bit steps.
//
// Two roads behind one name. On x86 Extended is long double and the x87
// computes (unchanged, at full speed). Elsewhere, or on x86 built with
// -DBREVOLIN_SOFT_EXTENDED=ON for the tests, Extended is SoftExtended: the
// same format and roundings in integers, and the unit's trig by its model
// (SoftTrig.h), which refuses where the model cannot tell the unit's answer.
#pragma once

#include "SoftExtended.h"

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(BREVOLIN_SOFT_EXTENDED) || !(defined(__x86_64__) || defined(__i386__))
#define BREVOLIN_EXTENDED_IN_SOFTWARE 1
#endif

namespace brevolin {

#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
using Extended = SoftExtended;
#else
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the x87 road computes in the 80-bit format (64-bit mantissa); "
              "build with GCC or Clang, or with BREVOLIN_SOFT_EXTENDED");
#endif

// The math the engine does on extended values, for either road. Calls on
// plain doubles keep using std::.
namespace ext {
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
using brevolin::ceil;
using brevolin::fabs;
using brevolin::floor;
using brevolin::fpclassify;
using brevolin::frexp;
using brevolin::isfinite;
using brevolin::isinf;
using brevolin::isnan;
using brevolin::ldexp;
using brevolin::sqrt;
#else
inline Extended fabs(Extended v) {
    return std::fabs(v);
}
inline Extended floor(Extended v) {
    return std::floor(v);
}
inline Extended ceil(Extended v) {
    return std::ceil(v);
}
inline Extended sqrt(Extended v) {
    return std::sqrt(v);
}
inline Extended ldexp(Extended v, int e) {
    return std::ldexp(v, e);
}
inline Extended frexp(Extended v, int *e) {
    return std::frexp(v, e);
}
inline bool isnan(Extended v) {
    return std::isnan(v);
}
inline int fpclassify(Extended v) {
    return std::fpclassify(v);
}
inline bool isinf(Extended v) {
    return std::isinf(v);
}
inline bool isfinite(Extended v) {
    return std::isfinite(v);
}
#endif
} // namespace ext

// pi rounded to the 64-bit mantissa
inline constexpr Extended kPi = 3.1415926535897932385L;

// Sine and cosine of the x87 unit. An argument of magnitude 2^63 or more
// yields 0 (the unit cannot reduce it).
Extended x87Sin(Extended x);
Extended x87Cos(Extended x);

// Nearest whole number, ties to the even neighbour, as a signed 64-bit value.
// NaN, infinities and results outside 64 bits raise "Invalid floating point
// operation".
std::int64_t roundEven(Extended v);

// Extended division with the x87's error rules: x/0 raises "Floating point
// division by zero", 0/0 (and other invalid operands) "Invalid floating point
// operation", a finite quotient too large for the format "Floating point
// overflow".
Extended checkedDiv(Extended dividend, Extended divisor);

// 32-bit signed steps that raise "Integer overflow" instead of wrapping.
std::int32_t checkedMul(std::int32_t a, std::int32_t b);
std::int32_t checkedSub(std::int32_t a, std::int32_t b);
std::int32_t checkedAdd(std::int32_t a, std::int32_t b);

} // namespace brevolin
