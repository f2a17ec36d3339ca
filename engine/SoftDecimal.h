// Decimal text of extended values without the x87's long double: exact
// conversions by big whole numbers, giving what the C++ library gives for
// an 80-bit long double on x86, so that every build writes the same text.
#pragma once

#include "SoftExtended.h"

#include <string>
#include <string_view>

namespace brevolin {

// As std::from_chars for a long double in general format: an optional '-',
// digits with an optional fraction and exponent; the nearest value, ties to
// even. False for other text, an overflow, an underflow and a denormal.
bool softFromChars(std::string_view text, SoftExtended &value);

// As std::to_chars with chars_format::scientific and that precision
// (exact value rounded half to even): "-1.23450e+02".
std::string softScientific(SoftExtended v, int precision);

// As std::to_chars without a format: the fewest digits that read back as v,
// fixed or scientific, whichever is shorter (fixed on a tie).
std::string softShortest(SoftExtended v);

} // namespace brevolin
