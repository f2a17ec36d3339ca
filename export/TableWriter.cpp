#include "TableWriter.h"

#include "Extended.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace brevolin {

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
    explicit NumberTemplate(std::string_view format) : NumberTemplate(NumberStyle{format}) {}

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
                base_ = 10;
            else if (format[k] == 'x' || format[k] == 'X')
                base_ = 16;
            else if (format[k] == 'b')
                base_ = 2;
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
            // Width-true hex and binary: exactly the width's digits, no
            // blank padding.
            if (base_ != 10) {
                precision_ = static_cast<std::size_t>(base_ == 16 ? bits / 4 : bits);
                width_ = 0;
            }
        }
    }

    // The most characters one value can take.
    std::size_t maxLength() const {
        return 1 + head_.size() +
               std::max({width_, precision_ + 1, std::size_t{base_ == 2 ? 65u : 21u}}) +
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
        // 20 decimal, 16 hex or 64 binary digits at most.
        char digits[68];
        char *end = digits + sizeof digits;
        char *p = end;
        // Where the minus goes: after the literal head in decimal (the
        // editor's "%d"), before it for signed hex ("-0x05").
        bool minusInside = false, minusOutside = false;
        std::uint64_t u = static_cast<std::uint64_t>(value);
        const bool hex = base_ != 10;
        if (value < 0) {
            // Magnitude in unsigned arithmetic so INT64_MIN does not overflow.
            const std::uint64_t magnitude = 0 - u;
            if (negatives_ == Negatives::MinusLowestDecimal && hex && magnitude == (mask_ >> 1) + 1)
                return writeLowestInDecimal(q, magnitude);
            if (negatives_ == Negatives::Minus || negatives_ == Negatives::MinusLowestDecimal) {
                u = magnitude;
                (hex ? minusOutside : minusInside) = true;
            } else if (negatives_ == Negatives::Wrap || hex) {
                u &= mask_; // two's complement in the width
            } else {
                u = magnitude;
                minusInside = true;
            }
        }
        p = writeDigits(p, u, base_);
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
    // Digits of u in a base of 2, 10 or 16, ending at p; returns the first.
    char *writeDigits(char *p, std::uint64_t u, unsigned base) const {
        const unsigned shift = base == 16 ? 4 : 1;
        if (base == 10) {
            do {
                *--p = static_cast<char>('0' + u % 10);
                u /= 10;
            } while (u != 0);
            return p;
        }
        do {
            *--p = digits_[u & (base - 1)];
            u >>= shift;
        } while (u != 0);
        return p;
    }

    // "-2147483648": the width's lowest value as a decimal literal, with the
    // template's tail and no hex head.
    char *writeLowestInDecimal(char *q, std::uint64_t magnitude) const {
        char digits[24];
        char *end = digits + sizeof digits;
        const char *p = writeDigits(end, magnitude, 10);
        *q++ = '-';
        q = std::copy(p, static_cast<const char *>(end), q);
        return std::copy(tail_.begin(), tail_.end(), q);
    }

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
    unsigned base_ = 10;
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

// ---- TextOut -------------------------------------------------------------------

TextOut::TextOut(Receiver receive) : receive_(std::move(receive)), buffer_(std::size_t{1} << 16) {}

void TextOut::put(std::string_view text) {
    while (!text.empty()) {
        if (used_ == buffer_.size())
            flush();
        const std::size_t n = std::min(text.size(), buffer_.size() - used_);
        std::copy_n(text.data(), n, buffer_.data() + used_);
        used_ += n;
        text.remove_prefix(n);
    }
}

void TextOut::flush() {
    if (used_ == 0)
        return;
    lastFlushed_ = buffer_[used_ - 1];
    flushedAny_ = true;
    const std::size_t n = used_;
    used_ = 0;
    receive_(std::string_view(buffer_.data(), n));
}

// ---- One table -------------------------------------------------------------------

namespace {

// Replaces every "%<key>" in text by value; other "%" sequences stay.
std::string substitute(std::string text, char key, std::string_view value) {
    for (std::size_t at = 0; (at = text.find('%', at)) != std::string::npos;) {
        if (at + 1 < text.size() && text[at + 1] == key) {
            text.replace(at, 2, value);
            at += value.size();
        } else {
            at += 2;
        }
    }
    return text;
}

// Everything writeTable derives from the row and the choices, with the
// row's line break in place of every "\n".
struct Layout {
    std::string first;     // prefix and directive, "%d" replaced
    std::string separator; // between values on a line
    std::string nextLine;  // end of a full line, the break, the next line's start
    std::string suffix;
    std::size_t perLine; // values on a full line; more than all for one line
    bool blankAfterFullTable;
    NumberTemplate number;
    std::optional<NumberTemplate> address; // before each line's values
};

Layout layoutOf(std::size_t n, const FormatRow &row, const TableChoices &choices) {
    const std::int32_t perLine = choices.perLine.value_or(row.itemsPerLine);
    if (perLine < 1)
        throw std::invalid_argument("itemsPerLine must be at least 1");
    const TableOpening opening = tableOpening(row, choices.label, choices.type);
    const std::string_view directive = choices.width      ? directiveFor(row, *choices.width)
                                       : choices.wordForm ? row.wordDirective
                                                          : row.byteDirective;
    const std::string_view lineBreak = row.lineBreak;
    // "%w": the width in bits; "%r": the width's reader.
    const std::string bits = choices.width ? std::to_string(8 * widthBytes(*choices.width)) : "";
    const std::string_view reader =
        choices.width ? row.readers[static_cast<std::size_t>(*choices.width)] : "";
    std::string first = substitute(opening.prefix, 'w', bits) + std::string(directive);
    if (const std::size_t at = first.find("%d"); at != std::string::npos)
        first.replace(at, 2, std::to_string(n));
    const std::string suffix =
        substitute(substitute(substitute(substitute(std::string(row.suffix), 's', choices.label),
                                         't', choices.type),
                              'r', reader),
                   'w', bits);
    std::optional<NumberTemplate> address;
    if (!row.lineAddress.empty())
        address.emplace(row.lineAddress);
    NumberTemplate number(NumberStyle{
        .format = choices.wordForm ? row.wordFormat : row.byteFormat,
        .width = choices.width,
        .negatives = row.negatives,
        .lowercase = choices.lowercaseHex,
    });
    number.breakLinesWith(lineBreak);
    return Layout{
        .first = withLineBreak(first, lineBreak),
        .separator = withLineBreak(row.separator, lineBreak),
        .nextLine = withLineBreak(row.lineEnd, lineBreak) + std::string(lineBreak) +
                    withLineBreak(opening.indent + std::string(directive), lineBreak),
        .suffix = withLineBreak(suffix, lineBreak),
        // A one-line table never fills a line.
        .perLine = row.oneLine ? n + 1 : static_cast<std::size_t>(perLine),
        .blankAfterFullTable = row.editorLayout,
        .number = std::move(number),
        .address = std::move(address),
    };
}

} // namespace

TableOpening tableOpening(const FormatRow &row, std::string_view label, std::string_view type) {
    std::string prefix = substitute(substitute(std::string(row.prefix), 's', label), 't', type);
    std::string indent = row.flushLeft ? std::string()
                         : row.indent.empty()
                             ? std::string(std::max<std::size_t>(prefix.size(), 1), ' ')
                             : std::string(row.indent);
    return {std::move(prefix), std::move(indent)};
}

void writeTable(std::span<const std::int64_t> values, const FormatRow &row,
                const TableChoices &choices, TextOut &out) {
    const std::size_t n = values.size();
    const Layout layout = layoutOf(n, row, choices);
    const NumberTemplate &number = layout.number;
    const std::size_t valueRoom = number.maxLength();
    // A value that does not fit the room at once (only a template with
    // long literal text makes one) goes out through a string.
    std::string wide;

    // A line's address: the index of its first value.
    const auto putAddress = [&](std::size_t index) {
        if (!layout.address)
            return;
        wide.clear();
        layout.address->append(wide, static_cast<std::int64_t>(index));
        out.put(wide);
    };
    out.put(layout.first);
    if (n > 0)
        putAddress(0);
    std::size_t onLine = 0; // values on this line so far; (j + 1) % perLine without a division
    bool blankLine = false;
    for (std::size_t j = 0; j < n; ++j) {
        if (valueRoom <= TextOut::kMaxRoom) [[likely]] {
            out.done(number.write(out.room(valueRoom), values[j]));
        } else {
            wide.clear();
            number.append(wide, values[j]);
            out.put(wide);
        }
        const bool last = j + 1 == n;
        const bool full = ++onLine == layout.perLine;
        if (full)
            onLine = 0;
        if (!last && !full)
            out.put(layout.separator);
        if (full && !last) {
            out.put(layout.nextLine);
            putAddress(j + 1);
        } else if (full && layout.blankAfterFullTable)
            // A table that fills its last line exactly ends in a line
            // holding one blank, after the suffix.
            blankLine = true;
    }
    out.put(layout.suffix);
    if (blankLine) {
        out.put(row.lineBreak);
        out.put(" ");
    }
}

std::size_t tableSizeBound(std::span<const std::int64_t> values, const FormatRow &row,
                           const TableChoices &choices) {
    const std::size_t n = values.size();
    const Layout layout = layoutOf(n, row, choices);
    // No value is longer than the longer of the extremes' texts.
    const auto [lo, hi] = n > 0 ? widenedBy(values, {values[0], values[0]}) : ValueRange{0, 0};
    const std::size_t lines = n / layout.perLine + 1;
    const std::size_t addressSize =
        layout.address ? layout.address->longestBetween(0, static_cast<std::int64_t>(n)) : 0;
    return layout.first.size() +
           n * (layout.number.longestBetween(lo, hi) + layout.separator.size()) +
           lines * (layout.nextLine.size() + addressSize) + layout.suffix.size() +
           row.lineBreak.size() + 1;
}

} // namespace brevolin
