// Integer helpers shared by the software extended road: 128-bit words and
// the one rounding step every operation ends in.
#pragma once

#include "SoftExtended.h"

#include <cstdint>

namespace brevolin::detail {

__extension__ typedef unsigned __int128 u128;

inline int clz128(u128 m) {
    const auto hi = static_cast<std::uint64_t>(m >> 64);
    return hi != 0 ? __builtin_clzll(hi) : 64 + __builtin_clzll(static_cast<std::uint64_t>(m));
}

// The extended value nearest to m * 2^(e - 127) (m != 0 or a zero of that
// sign), a set sticky bit standing for a nonzero tail below m's last bit:
// nearest, ties to even, at 64 bits, with the unit's gradual underflow and
// overflow to infinity.
SoftExtended roundPack(bool neg, int e, u128 m, bool sticky);

} // namespace brevolin::detail
