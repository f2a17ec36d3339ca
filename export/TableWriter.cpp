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

std::string Memo::fileBytes() const {
    const std::size_t count = countedLines(lines_);
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i)
        size += lines_[i].size() + 2;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < count; ++i) {
        out += lines_[i];
        out += "\r\n";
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
    explicit NumberTemplate(std::string_view format) {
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
    }

    void append(std::string &out, std::int64_t value) const {
        // 20 decimal digits or 16 hex digits at most.
        char digits[24];
        char *end = digits + sizeof digits;
        char *p = end;
        bool negative = false;
        if (hex_) {
            // Negative values come out as their 64-bit two's complement.
            std::uint64_t u = static_cast<std::uint64_t>(value);
            do {
                *--p = "0123456789ABCDEF"[u & 0xF];
                u >>= 4;
            } while (u != 0);
        } else {
            negative = value < 0;
            // Magnitude in unsigned arithmetic so INT64_MIN does not overflow.
            std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(value)
                                       : static_cast<std::uint64_t>(value);
            do {
                *--p = static_cast<char>('0' + u % 10);
                u /= 10;
            } while (u != 0);
        }
        const std::size_t digitCount = static_cast<std::size_t>(end - p);
        const std::size_t zeros = precision_ > digitCount ? precision_ - digitCount : 0;
        const std::size_t body = digitCount + zeros + (negative ? 1 : 0);
        const std::size_t blanks = width_ > body ? width_ - body : 0;
        // One resize and plain stores: this runs for every value of a table.
        const std::size_t at = out.size();
        out.resize(at + head_.size() + blanks + body + tail_.size());
        char *q = out.data() + at;
        q = std::copy(head_.begin(), head_.end(), q);
        q = std::fill_n(q, blanks, ' ');
        if (negative)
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
};

} // namespace

std::string formatNumber(std::string_view format, std::int64_t value) {
    std::string out;
    NumberTemplate(format).append(out, value);
    return out;
}

// ---- The writer ------------------------------------------------------------

bool useWordForm(std::int32_t minimum, std::int32_t maximum) {
    // 64-bit difference: with extreme 32-bit inputs it would overflow.
    const std::int64_t span = std::int64_t{maximum} - std::int64_t{minimum};
    return span > 256 || maximum > 255;
}

void writeToMemo(std::span<const long double> values, const ExportFormat &format,
                 std::int32_t minimum, std::int32_t maximum, Memo &memo) {
    if (format.itemsPerLine < 1)
        throw std::invalid_argument("itemsPerLine must be at least 1");
    const bool word = useWordForm(minimum, maximum);
    const std::string &directive = word ? format.wordDirective : format.byteDirective;
    const NumberTemplate number(word ? format.wordFormat : format.byteFormat);
    const std::size_t n = values.size();
    const std::size_t perLine = static_cast<std::size_t>(format.itemsPerLine);

    // Built aside and moved in at the end, so a value that cannot be converted
    // leaves the previous text in place.
    Memo out;
    std::string first = format.prefix + directive;
    if (const std::size_t at = first.find("%d"); at != std::string::npos)
        first.replace(at, 2, std::to_string(n));
    out.add(std::move(first));

    std::size_t i = 0;
    std::string *line = &out.line(0);
    std::size_t onLine = 0; // values on line i so far; (j + 1) % perLine without a division
    for (std::size_t j = 0; j < n; ++j) {
        number.append(*line, roundEven(values[j]));
        const bool last = j + 1 == n;
        const bool full = ++onLine == perLine;
        if (full)
            onLine = 0;
        if (!last && !full)
            *line += format.separator;
        if (full) {
            if (!last) {
                *line += format.lineEnd;
                *line += format.lineEndTail;
                ++i;
            }
            // After the last value this blank line stays: a table that fills
            // its last line exactly ends in a line holding one blank.
            out.add(" ");
            if (!last)
                out.line(i) = format.indent + directive;
            line = &out.line(i); // add() may have moved the lines
        }
    }
    *line += format.suffix;
    memo = std::move(out);
}

} // namespace brevolin
