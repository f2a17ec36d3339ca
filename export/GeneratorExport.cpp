#include "GeneratorExport.h"

#include "TableWriter.h"

#include <algorithm>
#include <array>
#include <limits>

namespace brevolin {

namespace {

struct Range {
    std::int64_t lo, hi;
};

// What a width holds. Untyped dialects take a value in either reading of the
// bits (a byte holds -128 to 255); a typed element holds its own type's range.
Range rangeOf(DataWidth width, bool typed, bool isSigned) {
    const int bits = 8 * widthBytes(width);
    if (bits == 64) {
        constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
        constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
        return typed && !isSigned ? Range{0, kMax} : Range{kMin, kMax};
    }
    const std::int64_t half = std::int64_t{1} << (bits - 1);
    if (!typed)
        return {-half, 2 * half - 1};
    return isSigned ? Range{-half, half - 1} : Range{0, 2 * half - 1};
}

bool inRange(std::int64_t v, Range r) {
    return v >= r.lo && v <= r.hi;
}

std::string rangeText(Range r) {
    return "(" + std::to_string(r.lo) + ".." + std::to_string(r.hi) + ")";
}

std::string_view directiveFor(const FormatRow &row, DataWidth width) {
    switch (width) {
    case DataWidth::Byte:
        return row.byteDirective;
    case DataWidth::Word:
        return row.wordDirective;
    case DataWidth::Long:
        return row.longDirective;
    case DataWidth::Quad:
        return row.quadDirective;
    }
    return {};
}

std::string widthPhrase(DataWidth width) {
    switch (width) {
    case DataWidth::Byte:
        return "a byte";
    case DataWidth::Word:
        return "a word";
    case DataWidth::Long:
        return "a long";
    case DataWidth::Quad:
        return "64 bits";
    }
    return {};
}

// The first value outside r, as an error.
void checkAll(std::span<const std::int64_t> values, Range r, const std::string &what) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!inRange(values[i], r))
            throw ExportError("value " + std::to_string(values[i]) + " at index " +
                              std::to_string(i) + " does not fit " + what + " " + rangeText(r));
}

constexpr Range kSixteenBits{-32768, 65535};

void addLines(Memo &memo, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string_view::npos; from = at + 1)
        memo.add(std::string(text.substr(from, at - from)));
    memo.add(std::string(text.substr(from)));
}

} // namespace

bool offersWidth(const FormatRow &row, DataWidth width) {
    return !row.directives || !directiveFor(row, width).empty();
}

bool isIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 64)
        return false;
    auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (!letter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

ResolvedWidth resolveWidth(std::span<const std::int64_t> values, const FormatRow &row,
                           std::int32_t minimum, std::int32_t maximum, WidthChoice choice) {
    if (choice == WidthChoice::Default && row.editorLayout)
        return {};
    const bool typed = !row.types[0].empty();
    std::int64_t lo = std::min(minimum, maximum), hi = std::max(minimum, maximum);
    for (const std::int64_t v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const bool isSigned = typed && lo < 0;

    if (choice == WidthChoice::Default || choice == WidthChoice::Auto) {
        std::optional<DataWidth> widest;
        for (int w = 0; w < kDataWidthCount; ++w) {
            const auto width = static_cast<DataWidth>(w);
            if (!offersWidth(row, width))
                continue;
            const Range r = rangeOf(width, typed, isSigned);
            if (inRange(lo, r) && inRange(hi, r))
                return {width, isSigned};
            widest = width;
        }
        if (!widest)
            throw ExportError("format " + std::string(row.cliName) + " offers no width");
        const Range r = rangeOf(*widest, typed, isSigned);
        checkAll(values, r,
                 widthPhrase(*widest) + ", the widest in format " + std::string(row.cliName) + ",");
        throw ExportError("the range " + std::to_string(lo) + ".." + std::to_string(hi) +
                          " does not fit " + widthPhrase(*widest) + " " + rangeText(r));
    }

    const auto width =
        static_cast<DataWidth>(static_cast<int>(choice) - static_cast<int>(WidthChoice::Byte));
    if (!offersWidth(row, width))
        throw ExportError("format " + std::string(row.cliName) + " has no directive for " +
                          std::string(widthName(width)) + " values");
    checkAll(values, rangeOf(width, typed, isSigned), widthPhrase(width));
    return {width, isSigned};
}

void splitBytes(std::span<const std::int64_t> values, std::vector<std::int64_t> &low,
                std::vector<std::int64_t> &high) {
    checkAll(values, kSixteenBits, "16 bits, which a low/high split needs,");
    low.clear();
    high.clear();
    for (const std::int64_t v : values) {
        const auto u = static_cast<std::uint64_t>(v);
        low.push_back(static_cast<std::int64_t>(u & 0xFF));
        high.push_back(static_cast<std::int64_t>((u >> 8) & 0xFF));
    }
}

std::string exportText(std::span<const std::int64_t> values, const FormatRow &row,
                       std::int32_t minimum, std::int32_t maximum, const TextOptions &options) {
    if (!options.header.empty() && row.comment.empty())
        throw ExportError("format " + std::string(row.cliName) + " has no comments for a header");
    if (options.label && !isIdentifier(*options.label))
        throw ExportError("'" + *options.label + "' is not a valid label");

    std::vector<std::int64_t> low, high;
    ResolvedWidth resolved;
    if (options.splitLoHi) {
        splitBytes(values, low, high);
        resolved = {DataWidth::Byte, false};
    } else {
        resolved = resolveWidth(values, row, minimum, maximum, options.width);
    }

    const bool typed = !row.types[0].empty();
    std::string_view type;
    if (typed) {
        const int w = static_cast<int>(resolved.width.value_or(DataWidth::Long));
        type = row.types[static_cast<std::size_t>(2 * w + (resolved.isSigned ? 1 : 0))];
    }
    const bool word =
        resolved.width ? *resolved.width != DataWidth::Byte : useWordForm(minimum, maximum);
    const std::string label(options.label ? std::string_view(*options.label) : row.label);

    auto layoutFor = [&](const std::string &tableLabel) {
        const ExportFormat f = applyFormat(row, tableLabel, type);
        return TableLayout{
            .prefix = f.prefix,
            .indent = f.indent,
            .directive = resolved.width ? std::string(directiveFor(row, *resolved.width))
                                        : (word ? f.wordDirective : f.byteDirective),
            .itemsPerLine = options.perLine.value_or(f.itemsPerLine),
            .separator = f.separator,
            .lineEnd = f.lineEnd,
            .lineEndTail = f.lineEndTail,
            .suffix = f.suffix,
            .number = NumberStyle{.format = word ? f.wordFormat : f.byteFormat,
                                  .width = resolved.width,
                                  .negatives = row.negatives,
                                  .lowercase = options.lowercaseHex},
            .blankAfterFullTable = row.editorLayout,
        };
    };

    Memo memo;
    for (const std::string &line : options.header)
        memo.add(std::string(row.comment) + (line.empty() ? "" : " " + line));
    if (!row.preamble.empty())
        addLines(memo, row.preamble);
    if (options.splitLoHi) {
        appendTable(low, layoutFor(label + "_lo"), memo);
        appendTable(high, layoutFor(label + "_hi"), memo);
    } else {
        appendTable(values, layoutFor(label), memo);
    }
    return memo.bytes(row.lineBreak);
}

std::string exportBinary(std::span<const std::int64_t> values, std::optional<int> width,
                         bool bigEndian, bool splitLoHi) {
    std::string out;
    if (splitLoHi) {
        std::vector<std::int64_t> low, high;
        splitBytes(values, low, high);
        out.reserve(2 * values.size());
        for (const std::int64_t v : low)
            out += static_cast<char>(v);
        for (const std::int64_t v : high)
            out += static_cast<char>(v);
        return out;
    }

    DataWidth w = DataWidth::Byte;
    if (width) {
        if (*width != 1 && *width != 2 && *width != 4)
            throw ExportError("a binary value has 1, 2 or 4 bytes, not " + std::to_string(*width));
        w = static_cast<DataWidth>(*width == 1 ? 0 : *width == 2 ? 1 : 2);
    } else {
        std::int64_t lo = 0, hi = 0;
        for (const std::int64_t v : values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        while (w != DataWidth::Long &&
               !(inRange(lo, rangeOf(w, false, false)) && inRange(hi, rangeOf(w, false, false))))
            w = static_cast<DataWidth>(static_cast<int>(w) + 1);
    }
    checkAll(values, rangeOf(w, false, false), widthPhrase(w));

    const int bytes = widthBytes(w);
    out.resize(values.size() * static_cast<std::size_t>(bytes));
    char *p = out.data();
    for (const std::int64_t v : values) {
        const auto u = static_cast<std::uint64_t>(v);
        for (int k = 0; k < bytes; ++k) {
            const int shift = 8 * (bigEndian ? bytes - 1 - k : k);
            *p++ = static_cast<char>((u >> shift) & 0xFF);
        }
    }
    return out;
}

} // namespace brevolin
