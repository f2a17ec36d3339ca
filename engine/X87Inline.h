// Inline forms of the x87 primitives for the engine's own hot loops; other
// code calls the out-of-line x87Sin/x87Cos/roundEven of Extended.h.
#pragma once

#include "Errors.h"
#include "Extended.h"

#include <cmath>

namespace brevolin::detail {

inline constexpr Extended kTwo63 = 9223372036854775808.0L; // 2^63

#ifndef BREVOLIN_EXTENDED_IN_SOFTWARE

// Not volatile on purpose: a pattern that uses one term twice evaluates it
// once, and the unit gives the same bits either way.
inline Extended sinX87(Extended x) {
    if (std::fabs(x) >= kTwo63) // fsin leaves such arguments unreduced
        return 0;
    Extended r;
    asm("fsin" : "=t"(r) : "0"(x));
    return r;
}

inline Extended cosX87(Extended x) {
    if (std::fabs(x) >= kTwo63)
        return 0;
    Extended r;
    asm("fcos" : "=t"(r) : "0"(x));
    return r;
}

#else

} // namespace brevolin::detail
#include "OpenAnswers.h"
namespace brevolin::detail {

// The unit's answer where the model knows it; an open one is chosen as
// decided() directs (OpenAnswers.h).
inline Extended sinX87(Extended x) {
    return fabs(x) >= kTwo63 ? Extended(0) : chosen(softSin(x));
}
inline Extended cosX87(Extended x) {
    return fabs(x) >= kTwo63 ? Extended(0) : chosen(softCos(x));
}

#endif

// Representable results are -2^63 .. 2^63-1. Just below 2^63 the spacing is
// 1/2, so 2^63 - 1/2 is a tie that rounds to the even 2^63: out of range.
// The comparisons are false for NaN.
inline bool roundsIntoInt64(Extended v) {
    return v >= -kTwo63 && v < kTwo63 - 0.5L;
}

inline std::int64_t roundEvenX87(Extended v) {
    if (!roundsIntoInt64(v)) [[unlikely]]
        raise(ErrorKind::InvalidOp);
#ifndef BREVOLIN_EXTENDED_IN_SOFTWARE
    // fistp rounds in the current mode, nearest-even unless someone changed it.
    std::int64_t r;
    asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
    return r;
#else
    return static_cast<std::int64_t>(nearbyintEven(v));
#endif
}

} // namespace brevolin::detail
