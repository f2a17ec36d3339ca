// --stats: what the finished table holds, for standard error.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brevolin::cli {

// Lines "values:", "minimum:", "maximum:" (each with where it occurs) and
// "largest step:", then a "warning:" line for each edge of the range
// minimum..maximum that a value sits on while it needs a wider type than all
// the other values take, read signed when the range goes below zero (a peak
// of 256 in a table whose other values fit a byte).
std::string tableStatsText(std::span<const std::int64_t> values, std::int32_t minimum,
                           std::int32_t maximum);

} // namespace brevolin::cli
