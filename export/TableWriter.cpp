#include "TableWriter.h"

#include "Extended.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace brevolin {

// ---- Memo ----------------------------------------------------------------

namespace {
// A last line that is empty is no line to the memo: the CSV text of an empty
// table is one empty line, which must give an empty clipboard and file.
std::size_t countedLines(const std::vector<std::string> &lines) {
    if (!lines.empty() && lines.back().empty())
        return lines.size() - 1;
    return lines.size();
}
} // namespace

std::vector<std::string> Memo::lines() const {
    return {lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(countedLines(lines_))};
}

std::string Memo::text() const {
    const std::size_t count = countedLines(lines_);
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i)
        size += lines_[i].size() + 2;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += "\r\n";
        out += lines_[i];
    }
    return out;
}

std::string Memo::bytes(std::string_view lineBreak) const {
    const std::size_t count = countedLines(lines_);
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i)
        size += lines_[i].size() + lineBreak.size();
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < count; ++i) {
        out += lines_[i];
        out += lineBreak;
    }
    return out;
}

// ---- Number templates ------------------------------------------------------

namespace {

// A template is literal text around exactly one conversion: %d or %x (hex is
// always written in upper case), each with an optional field width and an
// optional precision (minimum number of digits), as in "%4.4x". "%%" is a
// literal percent sign. Parsed once per table, then applied to every value.
class NumberTemplate {
  public:
    explicit NumberTemplate(std::string_view format)
        : NumberTemplate(NumberStyle{std::string(format)}) {}

    explicit NumberTemplate(const NumberStyle &style) {
        const std::string_view format = style.format;
        bool seen = false;
        std::string *literal = &head_;
        for (std::size_t k = 0; k < format.size(); ++k) {
            const char c = format[k];
            if (c != '%') {
                *literal += c;
                continue;
            }
            if (k + 1 < format.size() && format[k + 1] == '%') {
                *literal += '%';
                ++k;
                continue;
            }
            if (seen)
                bad(format);
            seen = true;
            ++k;
            width_ = readNumber(format, k);
            if (k < format.size() && format[k] == '.') {
                ++k;
                precision_ = readNumber(format, k);
            }
            if (k >= format.size())
                bad(format);
            if (format[k] == 'd')
                hex_ = false;
            else if (format[k] == 'x' || format[k] == 'X')
                hex_ = true;
            else
                bad(format);
            literal = &tail_;
        }
        if (!seen)
            bad(format);

        digits_ = style.lowercase ? "0123456789abcdef" : "0123456789ABCDEF";
        negatives_ = style.negatives;
        if (style.width) {
            const int bits = 8 * widthBytes(*style.width);
            mask_ = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
            // Width-true hex: exactly the width's digits, no blank padding.
            if (hex_) {
                precision_ = static_cast<std::size_t>(bits / 4);
                width_ = 0;
            }
        }
    }

    void append(std::string &out, std::int64_t value) const {
        // 20 decimal digits or 16 hex digits at most.
        char digits[24];
        char *end = digits + sizeof digits;
        char *p = end;
        // Where the minus goes: after the literal head in decimal (the
        // editor's "%d"), before it for signed hex ("-0x05").
        bool minusInside = false, minusOutside = false;
        std::uint64_t u = static_cast<std::uint64_t>(value);
        if (value < 0) {
            // Magnitude in unsigned arithmetic so INT64_MIN does not overflow.
            const std::uint64_t magnitude = 0 - u;
            if (negatives_ == Negatives::Minus) {
                u = magnitude;
                (hex_ ? minusOutside : minusInside) = true;
            } else if (negatives_ == Negatives::Wrap || hex_) {
                u &= mask_; // two's complement in the width
            } else {
                u = magnitude;
                minusInside = true;
            }
        }
        if (hex_) {
            do {
                *--p = digits_[u & 0xF];
                u >>= 4;
            } while (u != 0);
        } else {
            do {
                *--p = static_cast<char>('0' + u % 10);
                u /= 10;
            } while (u != 0);
        }
        const std::size_t digitCount = static_cast<std::size_t>(end - p);
        const std::size_t zeros = precision_ > digitCount ? precision_ - digitCount : 0;
        const std::size_t body = digitCount + zeros + (minusInside ? 1 : 0);
        const std::size_t blanks = width_ > body ? width_ - body : 0;
        // One resize and plain stores: this runs for every value of a table.
        const std::size_t at = out.size();
        out.resize(at + (minusOutside ? 1 : 0) + head_.size() + blanks + body + tail_.size());
        char *q = out.data() + at;
        if (minusOutside)
            *q++ = '-';
        q = std::copy(head_.begin(), head_.end(), q);
        q = std::fill_n(q, blanks, ' ');
        if (minusInside)
            *q++ = '-';
        q = std::fill_n(q, zeros, '0');
        q = std::copy(p, end, q);
        std::copy(tail_.begin(), tail_.end(), q);
    }

  private:
    [[noreturn]] static void bad(std::string_view format) {
        throw std::invalid_argument("bad number template \"" + std::string(format) + "\"");
    }
    static std::size_t readNumber(std::string_view format, std::size_t &k) {
        std::size_t n = 0;
        while (k < format.size() && format[k] >= '0' && format[k] <= '9') {
            n = n * 10 + static_cast<std::size_t>(format[k] - '0');
            if (n > 64)
                bad(format);
            ++k;
        }
        return n;
    }

    std::string head_, tail_;
    std::size_t width_ = 0;
    std::size_t precision_ = 0;
    bool hex_ = false;
    const char *digits_ = "0123456789ABCDEF";
    Negatives negatives_ = Negatives::WrapHex;
    std::uint64_t mask_ = ~std::uint64_t{0};
};

} // namespace

std::string formatNumber(std::string_view format, std::int64_t value) {
    std::string out;
    NumberTemplate(format).append(out, value);
    return out;
}

std::string formatNumber(const NumberStyle &style, std::int64_t value) {
    std::string out;
    NumberTemplate(style).append(out, value);
    return out;
}

// ---- The writer ------------------------------------------------------------

bool useWordForm(std::int32_t minimum, std::int32_t maximum) {
    // 64-bit difference: with extreme 32-bit inputs it would overflow.
    const std::int64_t span = std::int64_t{maximum} - std::int64_t{minimum};
    return span > 256 || maximum > 255;
}

std::vector<std::int64_t> roundTable(std::span<const long double> values) {
    std::vector<std::int64_t> out;
    out.reserve(values.size());
    for (const long double v : values)
        out.push_back(roundEven(v));
    return out;
}

void appendTable(std::span<const std::int64_t> values, const TableLayout &layout, Memo &memo) {
    if (layout.itemsPerLine < 1)
        throw std::invalid_argument("itemsPerLine must be at least 1");
    const NumberTemplate number(layout.number);
    const std::size_t n = values.size();
    // A one-line table never fills a line.
    const std::size_t perLine =
        layout.oneLine ? n + 1 : static_cast<std::size_t>(layout.itemsPerLine);

    std::vector<std::string> lines;
    std::string first = layout.prefix + layout.directive;
    if (const std::size_t at = first.find("%d"); at != std::string::npos)
        first.replace(at, 2, std::to_string(n));
    lines.push_back(std::move(first));

    std::size_t i = 0;
    std::size_t onLine = 0; // values on line i so far; (j + 1) % perLine without a division
    for (std::size_t j = 0; j < n; ++j) {
        std::string &line = lines[i];
        number.append(line, values[j]);
        const bool last = j + 1 == n;
        const bool full = ++onLine == perLine;
        if (full)
            onLine = 0;
        if (!last && !full)
            line += layout.separator;
        if (full && !last) {
            line += layout.lineEnd;
            line += layout.lineEndTail;
            ++i;
            lines.push_back(layout.indent + layout.directive);
        } else if (full && layout.blankAfterFullTable) {
            // After the last value this blank line stays: a table that fills
            // its last line exactly ends in a line holding one blank.
            lines.emplace_back(" ");
        }
    }
    lines[i] += layout.suffix;

    for (std::string &line : lines) {
        std::size_t from = 0;
        for (std::size_t at; (at = line.find('\n', from)) != std::string::npos; from = at + 1)
            memo.add(line.substr(from, at - from));
        memo.add(from == 0 ? std::move(line) : line.substr(from));
    }
}

void writeToMemo(std::span<const long double> values, const ExportFormat &format,
                 std::int32_t minimum, std::int32_t maximum, Memo &memo) {
    if (format.itemsPerLine < 1)
        throw std::invalid_argument("itemsPerLine must be at least 1");
    // Rounded first, so a value that cannot be converted leaves the previous
    // text in place.
    const std::vector<std::int64_t> rounded = roundTable(values);
    const bool word = useWordForm(minimum, maximum);
    TableLayout layout{
        .prefix = format.prefix,
        .indent = format.indent,
        .directive = word ? format.wordDirective : format.byteDirective,
        .itemsPerLine = format.itemsPerLine,
        .separator = format.separator,
        .lineEnd = format.lineEnd,
        .lineEndTail = format.lineEndTail,
        .suffix = format.suffix,
        .number = NumberStyle{.format = word ? format.wordFormat : format.byteFormat},
        .blankAfterFullTable = true,
        .oneLine = format.oneLine,
    };
    Memo out;
    appendTable(rounded, layout, out);
    memo = std::move(out);
}

} // namespace brevolin
