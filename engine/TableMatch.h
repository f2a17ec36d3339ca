// Finding the design behind a table: given the numbers, the designs that
// make them, byte for byte where one does, else the nearest ones and how
// far each is.
#pragma once

#include "Design.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brevolin {

// One value a design makes differently from the table.
struct MatchDifference {
    std::int32_t index = 0;
    std::int64_t wanted = 0;
    std::int64_t made = 0;
};

struct MatchCandidate {
    Design design;
    std::string family;         // "pattern", "stretched pattern", "formula", "two slots"
    std::int64_t differing = 0; // values that differ; 0 is byte-identical
    std::int64_t largest = 0;   // largest difference
    std::vector<MatchDifference> differences; // the first kListedDifferences of them
};

inline constexpr std::size_t kListedDifferences = 64;

struct MatchOptions {
    bool deep = false;    // also mixes of two slots, when nothing single makes the table
    std::size_t keep = 5; // how many candidates to rank
};

struct MatchResult {
    // Nearest first: fewest differing values, then the smallest largest
    // difference. Only candidates that come close (see below); empty when
    // none does.
    std::vector<MatchCandidate> ranked;
    bool exact() const { return !ranked.empty() && ranked.front().differing == 0; }
};

// A candidate comes close when at most this share of the values differ.
inline constexpr std::int64_t closeLimit(std::size_t points) {
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(points) / 4);
}

// Searches, nearest first and stopping at a byte-identical design: every
// catalogue pattern as one slot (phases, phase shift, invert, the amplitude
// ramp, the range from the table's values, plain and stretched), then the
// classic formulas c + a*sin(2*pi*k/P + phi) with their roundings, then with
// options.deep mixes of two slots. The table's length is the design's point
// count (1 to kMaxPoints values); values beyond the designs' range
// (-kValueLimit..kValueLimit) find nothing.
MatchResult matchTable(std::span<const std::int64_t> table, const MatchOptions &options = {});

// The differences between a design's table and `table` (the design's point
// count must be the table's length). Throws what sampling throws.
MatchCandidate compareDesign(const Design &design, std::span<const std::int64_t> table);

} // namespace brevolin
