/*
 * Defines the 42 pattern functions as extended-precision mixes of x87 sines and cosines of the
 * angle at a few frequencies, and the table pairing each function with its display name and stored
 * bounds. lookupPattern copies a row's function and bounds out by index. findPattern maps a name
 * typed in any case back to that index, so the two together turn a name into the function to
 * sample and its range.
 */
#include "PatternCatalogue.h"

#include "X87Inline.h"

#include <cctype>

namespace brevolin {

namespace {

// S(d) = sin(x*pi/d), C(d) = cos(x*pi/d): x degrees times pi, then divided by
// d, so d = 180 is the sine of x degrees and d = 22.5 that of 8x degrees.
// K(d) adds 171 radians before the division.
inline Extended S(Extended x, Extended d) {
    // The product x*kPi is rounded before the division by d; regrouping it as x*(kPi/d) would
    // round differently and could shift the last bits of every sample.
    return detail::sinX87((x * kPi) / d);
}
inline Extended C(Extended x, Extended d) {
    return detail::cosX87((x * kPi) / d);
}
inline Extended K(Extended x, Extended d) {
    // Only p41 calls K; after the division the 171 becomes a shift of 171/d radians, 3.8 for d45
    // and 1.9 for d90.
    return detail::cosX87((x * kPi + 171) / d);
}

// Halving the divisor doubles the frequency: d90 gives 2x degrees, d45 gives 4x, and d11, which
// holds 11.25, gives 16x.
constexpr Extended d180 = 180.0L;
constexpr Extended d90 = 90.0L;
constexpr Extended d45 = 45.0L;
constexpr Extended d22 = 22.5L;
constexpr Extended d11 = 11.25L;

// Bracketed groups are evaluated first, exactly as written.
Extended p0(Extended x) {
    // The sine of x degrees runs 0..1 over a phase, so this spans -1 at x = 0 to 1 at x = 90,
    // matching the row's bounds.
    return 2 * S(x, d180) - 1;
}
Extended p1(Extended x) {
    // The mirror of p0: 1 at x = 0 and -1 at x = 90.
    return 1 - 2 * S(x, d180);
}
Extended p2(Extended x) {
    // Doubling x gives one whole sine cycle over 0..180: 1 at x = 45 and -1 at x = 135.
    return S(x, d90);
}
Extended p3(Extended x) {
    return S(x, d90) * C(x, d45);
}
Extended p4(Extended x) {
    return S(x, d45) * C(x, d90);
}
Extended p5(Extended x) {
    return S(x, d22) * C(x, d90);
}
Extended p6(Extended x) {
    return S(x, d90) * C(x, d22);
}
Extended p7(Extended x) {
    return S(x, d90) * C(x, d11);
}
Extended p8(Extended x) {
    return S(x, d11) * C(x, d90);
}
Extended p9(Extended x) {
    return (S(x, d45) * C(x, d90)) * C(x, d90);
}
Extended p10(Extended x) {
    return (-C(x, d45) * S(x, d90)) * S(x, d90);
}
Extended p11(Extended x) {
    return (-C(x, d45) * S(x, d45)) * S(x, d90);
}
Extended p12(Extended x) {
    return (S(x, d22) * C(x, d45)) * C(x, d90);
}
Extended p13(Extended x) {
    return (-C(x, d22) * S(x, d90)) * S(x, d90);
}
Extended p14(Extended x) {
    return (S(x, d22) * C(x, d90)) * C(x, d90);
}
Extended p15(Extended x) {
    return (S(x, d45) * S(x, d45)) * S(x, d90);
}
Extended p16(Extended x) {
    return (S(x, d22) * S(x, d45)) * S(x, d90);
}
Extended p17(Extended x) {
    return (C(x, d22) * C(x, d90)) * S(x, d90);
}
Extended p18(Extended x) {
    return (C(x, d22) * C(x, d45)) * S(x, d90);
}
Extended p19(Extended x) {
    return S(x, d45) + C(x, d90);
}
Extended p20(Extended x) {
    return C(x, d90) - S(x, d22);
}
Extended p21(Extended x) {
    return S(x, d90) - S(x, d22);
}
Extended p22(Extended x) {
    return S(x, d22) * C(x, d90) + S(x, d22) * S(x, d45);
}
Extended p23(Extended x) {
    return -(S(x, d22) * S(x, d45) + C(x, d45));
}
Extended p24(Extended x) {
    return S(x, d45) - S(x, d22) * S(x, d90);
}
Extended p25(Extended x) {
    return S(x, d45) * C(x, d90) - S(x, d22) * S(x, d90);
}
Extended p26(Extended x) {
    return S(x, d22) * S(x, d45) + S(x, d22);
}
Extended p27(Extended x) {
    return S(x, d45) * C(x, d90) + S(x, d22);
}
Extended p28(Extended x) {
    return S(x, d22) - S(x, d45) * C(x, d90);
}
Extended p29(Extended x) {
    return (S(x, d22) - S(x, d45)) + C(x, d90);
}
Extended p30(Extended x) {
    return (S(x, d45) + S(x, d22)) - C(x, d90);
}
Extended p31(Extended x) {
    return (S(x, d45) + S(x, d22)) + S(x, d90);
}
Extended p32(Extended x) {
    return -(C(x, d22) * C(x, d90) + C(x, d45));
}
Extended p33(Extended x) {
    return S(x, d90) * C(x, d22) - C(x, d45);
}
Extended p34(Extended x) {
    return S(x, d90) * S(x, d22) - S(x, d45);
}
Extended p35(Extended x) {
    return S(x, d90) * S(x, d45) + S(x, d45);
}
Extended p36(Extended x) {
    // S and C stay within -1..1, so each +2 denominator here and in p37 to p39 lies in 1..3 and
    // never reaches zero.
    return (S(x, d90) * C(x, d45)) / (S(x, d22) + 2);
}
Extended p37(Extended x) {
    return (S(x, d90) * C(x, d45)) / (S(x, d45) + 2);
}
Extended p38(Extended x) {
    return (C(x, d22) + S(x, d45)) / (C(x, d45) + 2);
}
Extended p39(Extended x) {
    return (S(x, d90) - S(x, d22)) / (S(x, d45) + 2);
}
Extended p40(Extended x) {
    return S(x, d22) * C(x, d90) - S(x, d45) * C(x, d45);
}
Extended p41(Extended x) {
    return K(x, d45) + (K(x, d90) - K(x, d90) * K(x, d45));
}

} // namespace

// Bounds are the extremes over one phase rounded to six significant digits.
// Row 18 is stored upside down on purpose: the sampler maps it flipped.
const std::array<PatternRow, kPatternCount> patternTable{{
    {"Hi Sinus", p0, 1.0L, -1.0L},
    {"Lo Sinus", p1, 1.0L, -1.0L},
    {"Complete Sinus", p2, 1.0L, -1.0L},
    {"Rising Waves", p3, 1.0L, -1.0L},
    {"Two up, two down", p4, 0.7698L, -0.7698L},
    {"Big and little volcano", p5, 0.928502L, -0.928502L},
    {"Whatever", p6, 1.0L, -1.0L},
    {"Sunglasses (or bra?)", p7, 1.0L, -1.0L},
    {"Dense function", p8, 0.981084L, -0.981084L},
    {"Alcopoco cliff diving", p9, 0.649519L, -0.649519L},
    {"Molar Tooth", p10, 1.0L, -0.125L},
    {"Tonsils?", p11, 0.464251L, -0.464251L},
    {"Battlements on High", p12, 0.735105L, -0.735105L},
    {"Lower Fangs", p13, 0.552063L, -1.0L},
    {"Big nosed man lying down", p14, 0.869619L, -0.869619L},
    {"Two up, two down's twin", p15, 0.743613L, -0.743613L},
    {"Kroger costcutters", p16, 0.687305L, -0.687305L},
    {"Splash", p17, 0.5L, -0.5L},
    {"Ivory tower with moat", p18, -1.0L, 1.0L},
    {"Rollercoaster", p19, 1.76017L, -1.76017L},
    {"Depression", p20, 1.92821L, -1.92821L},
    {"More waves", p21, 1.92821L, -1.92821L},
    {"W trailing away...", p22, 1.64849L, -1.2041L},
    {"The two towers", p23, 1.41421L, -1.41421L},
    {"Construction worker lying down", p24, 1.66023L, -1.66023L},
    {"THE END OF FUNCTIONS", p25, 1.21762L, -1.21762L},
    {"Brevolin... a new beginning", p26, 1.73924L, -1.73924L},
    {"Falling waves", p27, 1.67961L, -1.67961L},
    {"Oscilloscope", p28, 1.67961L, -1.67961L},
    {"Watch that 3rd step!", p29, 2.23255L, -2.23255L},
    {"Big lips", p30, 2.65788L, -2.65788L},
    {"More falling waves", p31, 2.23255L, -2.23255L},
    {"Arachnid (phobia'd?)", p32, 1.07929L, -2.0L},
    {"Oops... look familiar?", p33, 2.0L, -1.07929L},
    {"Just another pattern in the utility", p34, 1.66023L, -1.66023L},
    {"Another rollercoaster", p35, 1.73924L, -1.73924L},
    {"Ooohhh! Fascinating!", p36, 0.740343L, -0.740343L},
    {"Fascinating smoothed out", p37, 0.560947L, -0.560947L},
    {"2nd to last!", p38, 1.09787L, -1.05559L},
    {"THE END OF FUNCTIONS II", p39, 1.20475L, -1.547L},
    {"Bonus F(x): elektrokardiogramm", p40, 1.42696L, -1.42696L},
    {"Bonus F(x): Blunted peak", p41, 1.0L, -1.37037L},
}};

// Copies the row as stored, with no reordering: index 18 hands back patternMin 1 and patternMax
// -1.
void lookupPattern(std::int32_t index, PatternFunc &func, Extended &patternMin,
                   Extended &patternMax) {
    // Both ends are checked here, so the cast to size_t below never sees a negative index.
    if (index < 0 || index >= kPatternCount)
        return;
    const PatternRow &row = patternTable[static_cast<std::size_t>(index)];
    func = row.func;
    patternMin = row.patternMin;
    patternMax = row.patternMax;
}

int findPattern(std::string_view name) {
    // std::tolower is given an unsigned char value, because passing a negative char other than EOF
    // is undefined.
    auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    for (int i = 0; i < kPatternCount; ++i) {
        const std::string_view candidate = patternTable[static_cast<std::size_t>(i)].name;
        // A length mismatch rules a candidate out before any character is compared, so a prefix
        // such as "Hi" never matches "Hi Sinus".
        if (candidate.size() != name.size())
            continue;
        bool same = true;
        // The loop stops at the first differing character; "hi SINUS" matches index 0 character by
        // character.
        for (std::size_t k = 0; k < name.size() && same; ++k)
            same = lower(candidate[k]) == lower(name[k]);
        // The first match in catalogue order is returned.
        if (same)
            return i;
    }
    // -1 also covers the empty name, since no row's name is empty.
    return -1;
}

} // namespace brevolin
