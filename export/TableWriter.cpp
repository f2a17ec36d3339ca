#include "TableWriter.h"

#include "Extended.h"
#include "GeneratorExport.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace brevolin {

// ---- TableText ----------------------------------------------------------------

namespace {
// A last line that is empty is no line to the memo: the CSV text of an empty
// table is one empty line, which must give an empty clipboard and file.
std::size_t countedLines(const std::vector<std::string> &lines) {
    if (!lines.empty() && lines.back().empty())
        return lines.size() - 1;
    return lines.size();
}
} // namespace

std::vector<std::string> TableText::lines() const {
    return {lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(countedLines(lines_))};
}

std::string TableText::text() const {
    std::string out = bytes("\r\n");
    if (!out.empty())
        out.resize(out.size() - 2); // no break after the last line
    return out;
}

void TableText::addLines(std::string_view text, std::string_view lineBreak) {
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(lineBreak, from)) != std::string_view::npos;
         from = at + lineBreak.size())
        lines_.emplace_back(text.substr(from, at - from));
    lines_.emplace_back(text.substr(from));
}

std::string TableText::bytes(std::string_view lineBreak) const {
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

std::string withLineBreak(std::string_view text, std::string_view lineBreak) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\n')
            out += lineBreak;
        else
            out += c;
    }
    return out;
}

ValueRange widenedBy(std::span<const std::int64_t> values, ValueRange range) {
    for (const std::int64_t v : values) {
        range.lo = std::min(range.lo, v);
        range.hi = std::max(range.hi, v);
    }
    return range;
}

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

    // The most characters one value can take.
    std::size_t maxLength() const {
        return 1 + head_.size() + std::max({width_, precision_ + 1, std::size_t{21}}) +
               tail_.size();
    }

    // The longer of the two extremes' texts: no value between them is longer
    // (hex wraps a negative value, and -1 wraps to the most digits).
    std::size_t longestBetween(std::int64_t lo, std::int64_t hi) const {
        char buf[160];
        std::size_t most = 0;
        for (const std::int64_t v : {lo, hi, lo < 0 ? std::int64_t{-1} : hi}) {
            if (maxLength() > sizeof buf)
                return maxLength();
            most = std::max(most, static_cast<std::size_t>(write(buf, v) - buf));
        }
        return most;
    }

    // A "\n" in the literal text becomes the given line break.
    void breakLinesWith(std::string_view lineBreak) {
        head_ = withLineBreak(head_, lineBreak);
        tail_ = withLineBreak(tail_, lineBreak);
    }

    void append(std::string &out, std::int64_t value) const {
        std::string buf(maxLength(), '\0');
        out.append(buf.data(), write(buf.data(), value));
    }

    // Writes the value at q (room for maxLength() characters); returns the end.
    char *write(char *q, std::int64_t value) const {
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
        if (minusOutside)
            *q++ = '-';
        q = std::copy(head_.begin(), head_.end(), q);
        q = std::fill_n(q, blanks, ' ');
        if (minusInside)
            *q++ = '-';
        q = std::fill_n(q, zeros, '0');
        q = std::copy(p, end, q);
        return std::copy(tail_.begin(), tail_.end(), q);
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

namespace {

// Collects text in a small buffer and hands it to the string in pieces: the
// string grows without being zero-filled first, and values are written with
// plain stores instead of one resize each.
class ChunkedText {
  public:
    ChunkedText(std::string &out, std::size_t largestPiece)
        : out_(out), buffer_(std::max<std::size_t>(1 << 16, 2 * largestPiece)) {}
    ~ChunkedText() { flush(); }
    ChunkedText(const ChunkedText &) = delete;
    ChunkedText &operator=(const ChunkedText &) = delete;

    void put(std::string_view text) {
        if (text.size() > buffer_.size() - used_) {
            flush();
            if (text.size() > buffer_.size()) {
                out_.append(text);
                return;
            }
        }
        std::copy(text.begin(), text.end(), buffer_.data() + used_);
        used_ += text.size();
    }
    // Room for `size` characters (at most largestPiece), to be ended by done().
    char *room(std::size_t size) {
        if (size > buffer_.size() - used_)
            flush();
        return buffer_.data() + used_;
    }
    void done(char *end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    void flush() {
        out_.append(buffer_.data(), used_);
        used_ = 0;
    }

  private:
    std::string &out_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

} // namespace

void appendTableText(std::span<const std::int64_t> values, const TableLayout &layout,
                     std::string_view lineBreak, std::string &out) {
    if (layout.itemsPerLine < 1)
        throw std::invalid_argument("itemsPerLine must be at least 1");
    NumberTemplate number(layout.number);
    number.breakLinesWith(lineBreak);
    const std::size_t n = values.size();
    // A one-line table never fills a line.
    const std::size_t perLine =
        layout.oneLine ? n + 1 : static_cast<std::size_t>(layout.itemsPerLine);

    std::string first = layout.prefix + layout.directive;
    if (const std::size_t at = first.find("%d"); at != std::string::npos)
        first.replace(at, 2, std::to_string(n));
    const auto text = [&](std::string_view s) { return withLineBreak(s, lineBreak); };
    first = text(first);
    const std::string separator = text(layout.separator);
    // The end of a full line, the line break and the start of the next one.
    const std::string nextLine = text(layout.lineEnd) + text(layout.lineEndTail) +
                                 std::string(lineBreak) + text(layout.indent + layout.directive);
    const std::string suffix = text(layout.suffix);

    // Room for the whole table from its longest value, so it grows once.
    const auto [lo, hi] = n > 0 ? widenedBy(values, {values[0], values[0]}) : ValueRange{0, 0};
    const std::size_t lines = n / perLine + 1;
    out.reserve(out.size() + first.size() + n * (number.longestBetween(lo, hi) + separator.size()) +
                lines * nextLine.size() + suffix.size() + lineBreak.size() + 1);

    ChunkedText chunks(out, number.maxLength());
    chunks.put(first);
    const std::size_t valueRoom = number.maxLength();
    std::size_t onLine = 0; // values on this line so far; (j + 1) % perLine without a division
    bool blankLine = false;
    for (std::size_t j = 0; j < n; ++j) {
        chunks.done(number.write(chunks.room(valueRoom), values[j]));
        const bool last = j + 1 == n;
        const bool full = ++onLine == perLine;
        if (full)
            onLine = 0;
        if (!last && !full)
            chunks.put(separator);
        if (full && !last)
            chunks.put(nextLine);
        else if (full && layout.blankAfterFullTable)
            // A table that fills its last line exactly ends in a line
            // holding one blank, after the suffix.
            blankLine = true;
    }
    chunks.put(suffix);
    if (blankLine) {
        chunks.put(lineBreak);
        chunks.put(" ");
    }
}

void appendTable(std::span<const std::int64_t> values, const TableLayout &layout, TableText &memo) {
    std::string text;
    appendTableText(values, layout, "\n", text);
    memo.addLines(text, "\n");
}

TableLayout tableLayout(const ExportFormat &format, bool wordForm) {
    return TableLayout{
        .prefix = format.prefix,
        .indent = format.indent,
        .directive = wordForm ? format.wordDirective : format.byteDirective,
        .itemsPerLine = format.itemsPerLine,
        .separator = format.separator,
        .lineEnd = format.lineEnd,
        .lineEndTail = format.lineEndTail,
        .suffix = format.suffix,
        .number = NumberStyle{.format = wordForm ? format.wordFormat : format.byteFormat},
        .blankAfterFullTable = true,
        .oneLine = format.oneLine,
    };
}

void writeTableText(std::span<const long double> values, const FormatRow &row, std::int32_t minimum,
                    std::int32_t maximum, TableText &memo) {
    // Rounded first, so a value that cannot be converted leaves the previous
    // text in place.
    std::string text = exportText(roundTable(values), row, minimum, maximum, TextOptions{});
    // The text ends in a break unless its last line is empty, which the
    // memo does not count either way.
    if (text.ends_with(row.lineBreak))
        text.resize(text.size() - row.lineBreak.size());
    TableText out;
    out.addLines(text, row.lineBreak);
    memo = std::move(out);
}

} // namespace brevolin
