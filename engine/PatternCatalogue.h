// The catalogue of the 42 wave patterns: pure functions of an angle in
// degrees with their nominal maximum and minimum over one phase (0..180).
#pragma once

#include "Extended.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace brevolin {

using PatternFunc = Extended (*)(Extended x);

struct PatternRow {
    std::string_view name; // as the pattern box shows it
    PatternFunc func;
    Extended patternMax;
    Extended patternMin;
};

inline constexpr int kPatternCount = 42;

// One row per pattern, in catalogue order (index = item of the pattern box).
extern const std::array<PatternRow, kPatternCount> patternTable;

// Fills func, patternMin and patternMax for an index 0..41; for any other
// index leaves all three untouched.
void lookupPattern(std::int32_t index, PatternFunc &func, Extended &patternMin,
                   Extended &patternMax);

// Index of a pattern by its exact name, case-insensitive; -1 if none.
int findPattern(std::string_view name);

} // namespace brevolin
