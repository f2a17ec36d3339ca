// Bit-for-bit equality of extended values and tables: the ten bytes that
// hold an 80-bit number, not the padding after them; unlike ==, +0 and -0
// differ and a NaN equals the same NaN.
#pragma once

#include "Extended.h"
#include "SampleArray.h"

#include <cstdint>
#include <cstring>

namespace brevolin::test {

inline bool sameBits(Extended a, Extended b) {
    return std::memcmp(&a, &b, 10) == 0;
}

inline bool sameBits(const SampleArray &a, const SampleArray &b) {
    if (a.length() != b.length())
        return false;
    for (std::int32_t i = 0; i < a.length(); ++i)
        if (!sameBits(a.values()[i], b.values()[i]))
            return false;
    return true;
}

} // namespace brevolin::test
