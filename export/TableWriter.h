// Writing one table of values in a row of the format table: number
// templates, the line layout, and the buffer the text goes out through.
#pragma once

#include "ExportFormats.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevolin {

// The text with every "\n" in it replaced by the line break.
std::string withLineBreak(std::string_view text, std::string_view lineBreak);

// The smallest and the largest of some values.
struct ValueRange {
    std::int64_t lo, hi;
};

// The range widened to take in every value.
ValueRange widenedBy(std::span<const std::int64_t> values, ValueRange range);

// Applies one number template ("%d", "$%.2x", "0%.4xh", "$%4.4x", ...) to a
// value; hex digits are upper case, negatives as 64-bit two's complement.
std::string formatNumber(std::string_view format, std::int64_t value);

// How one value is spelled: a number template and what a width asks of it.
struct NumberStyle {
    std::string_view format{}; // "%d", "$%x", "0%.4xh", ...
    // Without a width the template's own digits are written and hex shows a
    // negative value as its 64-bit two's complement. With one, hex has
    // exactly the width's digits and the wrap is in the width.
    std::optional<DataWidth> width{};
    Negatives negatives = Negatives::WrapHex;
    bool lowercase = false;
};

// Applies a style to one value.
std::string formatNumber(const NumberStyle &style, std::int64_t value);

// Nearest whole numbers, ties to even; raises "Invalid floating point
// operation" for a value that has none in 64 bits.
std::vector<std::int64_t> roundTable(std::span<const long double> values);

// Byte form when maximum - minimum <= 256 and maximum <= 255, else word form.
bool useWordForm(std::int32_t minimum, std::int32_t maximum);

// Text handed on in pieces: collected in a buffer and given to the receiver
// whenever the buffer is full and at flush(), in order. The receiver may
// append to a string or write to a file; it never sees an empty piece.
class TextOut {
  public:
    using Receiver = std::function<void(std::string_view piece)>;
    // The most room() hands out at once.
    static constexpr std::size_t kMaxRoom = 1024;

    explicit TextOut(Receiver receive);
    TextOut(const TextOut &) = delete;
    TextOut &operator=(const TextOut &) = delete;

    void put(std::string_view text);
    // Room for up to `size` (at most kMaxRoom) characters; done(end) keeps
    // what was written up to end.
    char *room(std::size_t size) {
        if (size > buffer_.size() - used_)
            flush();
        return buffer_.data() + used_;
    }
    void done(char *end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    void flush();

    // Whether anything has been written, and the last character written.
    bool empty() const { return used_ == 0 && !flushedAny_; }
    char last() const { return used_ > 0 ? buffer_[used_ - 1] : lastFlushed_; }

  private:
    Receiver receive_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool flushedAny_ = false;
    char lastFlushed_ = '\0';
};

// What one table is written with beyond its row: the label and element type
// for "%s" and "%t", and the width, form and line length the run chose.
struct TableChoices {
    std::string_view label{};
    std::string_view type{};
    // None: the editor's form, its directive and the templates' own digits.
    std::optional<DataWidth> width{};
    // The word template (and, without a width, the word directive).
    bool wordForm = false;
    // Values on a full line; none: the row's own.
    std::optional<std::int32_t> perLine{};
    bool lowercaseHex = false;
};

// The row's first text with the label and type put in ("%d" stays, for the
// number of values), and what opens every later line: the row's indent, or
// as many blanks as that prefix has characters (at least one), so that a
// "%d" counts as two whatever number later replaces it.
struct TableOpening {
    std::string prefix;
    std::string indent;
};
TableOpening tableOpening(const FormatRow &row, std::string_view label, std::string_view type);

// Writes one table: the prefix and directive, the values joined by the
// separator, a full line ending in lineEnd and a line break, every later
// line opened by the indent and directive, the suffix after the last value
// and, in the editor's layout, a line holding one blank after a table that
// fills its last line. A "\n" in any text of the row is a line break. Ends
// without a line break. Throws std::invalid_argument for fewer than one
// value per line or a bad number template.
void writeTable(std::span<const std::int64_t> values, const FormatRow &row,
                const TableChoices &choices, TextOut &out);

// An upper bound of the characters writeTable writes.
std::size_t tableSizeBound(std::span<const std::int64_t> values, const FormatRow &row,
                           const TableChoices &choices);

} // namespace brevolin
