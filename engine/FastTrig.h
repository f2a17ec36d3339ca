// Sine and cosine in double precision for the sampler's fast road: plain
// arithmetic without calls or branches, so that a loop over a block of
// arguments vectorises. Only ever used to *decide* an extended result whose
// rounding the error bound proves (see SlotSampler.cpp); never stored.
//
// Error against the true sine and cosine of the double argument u, for
// |u| <= kFastTrigMaxArg:
//  - reduction r = u - k*pi/2: k < 2^11, so k * kPio2Hi (33 significant bits)
//    is exact and u - k * kPio2Hi is exact (the two are within a factor of 2
//    of each other whenever k != 0). kPio2Hi + kPio2Lo is pi/2 to within
//    7e-27; k * kPio2Lo and the last subtraction add at most 2^-53 * 0.8.
//    So r is off by less than 1e-16, and |r| < pi/4 + 3e-13 < 0.786.
//  - the Taylor series of sin to r^15 and of cos to r^16 leave out at most
//    0.786^17/17! < 5e-17 and 0.786^18/18! < 3e-18.
//  - Horner in double: every coefficient is 1/n! rounded (n! is exact in
//    double), and each step rounds by 2^-53 relative; the sum of these stays
//    under 4e-16 since the terms fall off by a factor of at least 10.
// Together well under kFastTrigError; the engine tests measure the real
// error against a long-double reference and check that it stays below it.
#pragma once

// __builtin_bit_cast: the older libc++ of Debian's emscripten lacks std::bit_cast.
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(_WIN32)
// Four doubles at a time where the processor has them; the same IEEE
// operations either way (no contraction), so the same values. Windows has
// no ifunc to choose between them at load time.
#define BREVOLIN_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define BREVOLIN_WIDE_VECTORS
#endif

namespace brevolin::detail {

inline constexpr double kFastTrigMaxArg = 1400.0;
inline constexpr double kFastTrigError = 1e-15;

inline void sinCosFast(double u, double &sinOut, double &cosOut) {
    constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
    constexpr double kShifter = 0x1.8p52;                  // adding it rounds to a whole number
    constexpr double kPio2Hi = 0x1.921fb544p0;             // pi/2, first 33 bits
    constexpr double kPio2Lo = 6.07710050650619224932e-11; // pi/2 - kPio2Hi
    // shifted holds k = round(u * 2/pi) in its low mantissa bits (two's
    // complement modulo 2^51, so k mod 4 is right for negative k too).
    const double shifted = u * kTwoOverPi + kShifter;
    const double kf = shifted - kShifter;
    const double r = (u - kf * kPio2Hi) - kf * kPio2Lo;
    const double z = r * r;

    constexpr double s3 = -1.0 / 6.0;
    constexpr double s5 = 1.0 / 120.0;
    constexpr double s7 = -1.0 / 5040.0;
    constexpr double s9 = 1.0 / 362880.0;
    constexpr double s11 = -1.0 / 39916800.0;
    constexpr double s13 = 1.0 / 6227020800.0;
    constexpr double s15 = -1.0 / 1307674368000.0;
    const double ps =
        r + (r * z) * (s3 + z * (s5 + z * (s7 + z * (s9 + z * (s11 + z * (s13 + z * s15))))));

    constexpr double c2 = -1.0 / 2.0;
    constexpr double c4 = 1.0 / 24.0;
    constexpr double c6 = -1.0 / 720.0;
    constexpr double c8 = 1.0 / 40320.0;
    constexpr double c10 = -1.0 / 3628800.0;
    constexpr double c12 = 1.0 / 479001600.0;
    constexpr double c14 = -1.0 / 87178291200.0;
    constexpr double c16 = 1.0 / 20922789888000.0;
    const double pc =
        1.0 +
        z * (c2 + z * (c4 + z * (c6 + z * (c8 + z * (c10 + z * (c12 + z * (c14 + z * c16)))))));

    // Quadrant k mod 4, by bit operations only, so that the loop vectorises
    // without a float-to-integer conversion or 64-bit compares.
    const std::uint64_t q = __builtin_bit_cast(std::uint64_t, shifted);
    const std::uint64_t swap = 0 - (q & 1);            // all ones in odd quadrants
    const std::uint64_t sinSign = (q & 2) << 62;       // negative in quadrants 2, 3
    const std::uint64_t cosSign = ((q + 1) & 2) << 62; // negative in quadrants 1, 2
    const std::uint64_t psBits = __builtin_bit_cast(std::uint64_t, ps);
    const std::uint64_t pcBits = __builtin_bit_cast(std::uint64_t, pc);
    const std::uint64_t sv = (pcBits & swap) | (psBits & ~swap);
    const std::uint64_t cv = (psBits & swap) | (pcBits & ~swap);
    sinOut = __builtin_bit_cast(double, sv ^ sinSign);
    cosOut = __builtin_bit_cast(double, cv ^ cosSign);
}

} // namespace brevolin::detail
