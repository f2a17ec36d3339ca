// The number model of the engine: 80-bit extended values, the x87 sine and
// cosine, banker's rounding into 64 bits and overflow-checked 32-bit steps.
#pragma once

#include <cstdint>
#include <limits>

namespace brevolin {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "the engine computes in the 80-bit x87 format (64-bit mantissa); "
              "build with GCC or Clang on x86 or x86-64");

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
