#include "TableStats.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace brevolin::cli {

namespace {

// Where a value occurs: the first few indices, then how many in all.
std::string whereText(std::span<const std::int64_t> values, std::int64_t value) {
    constexpr std::size_t kShown = 8;
    std::string text;
    std::size_t count = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (values[k] != value)
            continue;
        if (count < kShown)
            text += (count == 0 ? "" : ", ") + std::to_string(k);
        ++count;
    }
    if (count > kShown)
        text += ", ... (" + std::to_string(count) + " in all)";
    return (count == 1 ? " at index " : " at indices ") + text;
}

// The smallest of 8, 16, 32 and 64 bits that holds lo..hi: as the writers
// choose widths, in either reading, or in the one reading asked for.
enum class Reading { Either, Signed, Unsigned };
int bitsFor(std::int64_t lo, std::int64_t hi, Reading reading = Reading::Either) {
    for (int bits = 8; bits < 64; bits *= 2) {
        const std::int64_t half = std::int64_t{1} << (bits - 1);
        const bool asUnsigned = lo >= 0 && hi <= 2 * half - 1;
        const bool asSigned = lo >= -half && hi <= half - 1;
        if ((reading != Reading::Signed && asUnsigned) ||
            (reading != Reading::Unsigned && asSigned))
            return bits;
    }
    return 64;
}

struct Span {
    std::int64_t lo;
    std::int64_t hi;
};

// The extremes of the values other than `edge`, if any.
std::optional<Span> spanWithout(std::span<const std::int64_t> values, std::int64_t edge) {
    std::optional<Span> s;
    for (const std::int64_t v : values) {
        if (v == edge)
            continue;
        if (!s)
            s = Span{v, v};
        s->lo = std::min(s->lo, v);
        s->hi = std::max(s->hi, v);
    }
    return s;
}

// The warning for one edge of the range, when a value sits on it and it
// alone needs a wider type than the others take in the range's own reading
// (signed when the range goes below zero).
std::string edgeWarning(std::span<const std::int64_t> values, Span all, std::int32_t minimum,
                        std::int64_t edge, bool isMaximum) {
    const auto at = std::find(values.begin(), values.end(), edge);
    if (at == values.end())
        return {};
    const std::optional<Span> rest = spanWithout(values, edge);
    if (!rest)
        return {};
    const bool asSigned = minimum < 0;
    const int wide = bitsFor(all.lo, all.hi);
    const int narrow = bitsFor(rest->lo, rest->hi, asSigned ? Reading::Signed : Reading::Unsigned);
    if (narrow >= wide)
        return {};
    const std::int64_t half = std::int64_t{1} << (narrow - 1);
    const std::int64_t lo = asSigned ? -half : 0;
    const std::int64_t hi = asSigned ? half - 1 : 2 * half - 1;
    const std::string option = isMaximum ? "--max " : "--min ";
    return "warning: " + std::to_string(edge) + " at index " + std::to_string(at - values.begin()) +
           " sits on the range's " + (isMaximum ? "maximum" : "minimum") + " and needs " +
           std::to_string(wide) + " bits, where every other value fits " + std::to_string(narrow) +
           " (" + std::to_string(lo) + ".." + std::to_string(hi) + "); " + option +
           std::to_string(isMaximum ? hi : lo) + " keeps the table in " + std::to_string(narrow) +
           " bits\n";
}

} // namespace

std::string tableStatsText(std::span<const std::int64_t> values, std::int32_t minimum,
                           std::int32_t maximum) {
    std::string out = "values: " + std::to_string(values.size()) + "\n";
    if (values.empty())
        return out;
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    const Span all{*lowest, *highest};
    out += "minimum: " + std::to_string(all.lo) + whereText(values, all.lo) + "\n";
    out += "maximum: " + std::to_string(all.hi) + whereText(values, all.hi) + "\n";
    if (values.size() < 2) {
        out += "largest step: none (one value)\n";
    } else {
        std::size_t from = 0;
        std::int64_t step = values[1] - values[0];
        for (std::size_t k = 1; k + 1 < values.size(); ++k) {
            const std::int64_t d = values[k + 1] - values[k];
            if ((d < 0 ? -d : d) > (step < 0 ? -step : step)) {
                step = d;
                from = k;
            }
        }
        out += "largest step: " + std::string(step > 0 ? "+" : "") + std::to_string(step) +
               " (index " + std::to_string(from) + " to " + std::to_string(from + 1) + ")\n";
    }
    out += edgeWarning(values, all, minimum, maximum, true);
    if (minimum != maximum)
        out += edgeWarning(values, all, minimum, minimum, false);
    return out;
}

} // namespace brevolin::cli
