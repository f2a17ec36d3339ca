/*
 * Parses, checks and applies the layout options of a finished table. layoutProblem is the check
 * meant to come first, so that applyLayout, which appends the wrap values and then cuts to the
 * FIRST:COUNT slice, gets a layout that fits the table. drawnRange changes the range only when
 * symmetric is set and the range crosses zero.
 */
#include "TableLayout.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace brevolin {

namespace {

// Only 1 to 10 ASCII digits pass, so from_chars into 64 bits cannot overflow and no sign or blank
// gets through; a value above maximum gives nothing.
std::optional<std::int32_t> digits(std::string_view text, std::int32_t maximum) {
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    if (n > maximum)
        return std::nullopt;
    return static_cast<std::int32_t>(n);
}

} // namespace

std::optional<KeepSlice> parseKeepSlice(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    // FIRST goes up to kMaxKeep - 1 and COUNT up to kMaxKeep, and a COUNT of 0 is refused below.
    // An empty side, as in "3:" or ":5", fails digits, and so does a second colon, since "2:3" is
    // not all digits.
    const auto first = digits(text.substr(0, colon), kMaxKeep - 1);
    const auto count = digits(text.substr(colon + 1), kMaxKeep);
    if (!first || !count || *count < 1)
        return std::nullopt;
    return KeepSlice{*first, *count};
}

std::string keepSliceText(KeepSlice slice) {
    return std::to_string(slice.first) + ":" + std::to_string(slice.count);
}

DrawnRange drawnRange(std::int32_t minimum, std::int32_t maximum, const TableLayout &layout) {
    if (!layout.symmetric || minimum >= 0 || maximum <= 0)
        return {minimum, maximum};
    // Example: -100..50 gives M = 50 and so -50..50.
    const std::int32_t m = std::min(-minimum, maximum);
    return {-m, m};
}

std::optional<std::string> layoutProblem(std::int32_t points, std::int32_t minimum,
                                         std::int32_t maximum, const TableLayout &layout) {
    if (layout.symmetric && (minimum >= 0 || maximum <= 0))
        return "--symmetric needs a signed range, from below zero to above it (--min " +
               std::to_string(minimum) + " --max " + std::to_string(maximum) + ")";
    if (layout.wrap < 0 || layout.wrap > kMaxWrap)
        return "--wrap " + std::to_string(layout.wrap) + " is out of range 0.." +
               std::to_string(kMaxWrap);
    if (layout.keep) {
        // Both sums are made in 64 bits so that they cannot overflow 32.
        const std::int64_t length = std::int64_t{points} + layout.wrap;
        const std::int64_t end = std::int64_t{layout.keep->first} + layout.keep->count;
        if (layout.keep->count < 1 || layout.keep->first < 0 || end > length)
            return "--keep " + keepSliceText(*layout.keep) + " is outside the table of " +
                   std::to_string(length) + " values (indices 0.." + std::to_string(length - 1) +
                   ")";
    }
    return std::nullopt;
}

WholeTable applyLayout(WholeTable table, const TableLayout &layout) {
    const std::size_t points = table.size();
    // An empty table gets no wrap, which also keeps k % points from dividing by zero.
    if (layout.wrap > 0 && points > 0) {
        // Example: 3 values with wrap 5 become t0 t1 t2 t0 t1 t2 t0 t1.
        table.reserve(points + static_cast<std::size_t>(layout.wrap));
        // A wrap longer than the table goes round it again.
        for (std::size_t k = 0; k < static_cast<std::size_t>(layout.wrap); ++k)
            table.push_back(table[k % points]);
    }
    if (layout.keep) {
        const auto first = static_cast<std::size_t>(layout.keep->first);
        const auto count = static_cast<std::size_t>(layout.keep->count);
        // A slice past the end throws rather than erasing out of bounds.
        if (first + count > table.size())
            throw std::out_of_range("--keep " + keepSliceText(*layout.keep) +
                                    " is outside the table");
        // The tail goes first so that first + count still indexes the unshifted table. Example: 8
        // values with keep 2:3 lose indices 5..7, then 0..1, leaving t2 t3 t4.
        table.erase(table.begin() + static_cast<std::ptrdiff_t>(first + count), table.end());
        table.erase(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(first));
    }
    return table;
}

} // namespace brevolin
