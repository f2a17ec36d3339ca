// How the finished table is laid out for its user: a slice of it, its first
// values again after the end, and a range kept symmetric around zero. The
// wave itself is the same; only which values go out, and in which range
// they are drawn, changes.
#pragma once

#include "SampleArray.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brevolin {

// FIRST:COUNT, counted in the table after --wrap.
struct KeepSlice {
    std::int32_t first = 0;
    std::int32_t count = 1;
    bool operator==(const KeepSlice &) const = default;
};

struct TableLayout {
    std::optional<KeepSlice> keep; // none: the whole table
    std::int32_t wrap = 0;         // the first `wrap` values again after the end
    bool symmetric = false;        // a signed range -M..M instead of -M-1..M

    bool operator==(const TableLayout &) const = default;
    bool isDefault() const { return *this == TableLayout{}; }
};

// The largest --wrap; with the most points the table is then twice as long.
inline constexpr std::int32_t kMaxWrap = 1048576;
// The largest FIRST and COUNT of --keep: the longest table there can be.
inline constexpr std::int32_t kMaxKeep = 2 * 1048576;

// "FIRST:COUNT" with FIRST 0.. and COUNT 1.. (no sign, no blanks); nothing
// when the text is not that.
std::optional<KeepSlice> parseKeepSlice(std::string_view text);
std::string keepSliceText(KeepSlice slice);

// The range the table is drawn in: the given one, or with `symmetric` -M..M
// where M is the smaller of -minimum and maximum.
struct DrawnRange {
    std::int32_t minimum;
    std::int32_t maximum;
};
DrawnRange drawnRange(std::int32_t minimum, std::int32_t maximum, const TableLayout &layout);

// Why the layout cannot be made of a table of `points` in minimum..maximum
// (a message naming the option), or nothing when it can.
std::optional<std::string> layoutProblem(std::int32_t points, std::int32_t minimum,
                                         std::int32_t maximum, const TableLayout &layout);

// The table with --wrap's values appended, then cut to --keep's slice. The
// layout must be one that layoutProblem accepts for the table's length.
WholeTable applyLayout(WholeTable table, const TableLayout &layout);

} // namespace brevolin
