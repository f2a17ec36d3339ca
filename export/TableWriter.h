// Turning a table into source text: the memo (text buffer) and the writer.
#pragma once

#include "ExportFormats.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevolin {

// The hidden text buffer between writing and saving or copying. One table
// line is one memo line; a last line that is empty counts as no line.
class TableText {
  public:
    void clear() { lines_.clear(); }
    void add(std::string line) { lines_.push_back(std::move(line)); }
    std::string &line(std::size_t i) { return lines_.at(i); }
    std::size_t rawLineCount() const { return lines_.size(); }

    // Adds the pieces of text between the line breaks as lines, the last
    // piece too (an empty one as an empty line).
    void addLines(std::string_view text, std::string_view lineBreak);

    // The lines as the memo counts them (a last empty line dropped).
    std::vector<std::string> lines() const;
    // Lines joined by CR LF, none after the last: what the clipboard gets.
    std::string text() const;
    // Every line followed by CR LF: what a file gets.
    std::string fileBytes() const { return bytes("\r\n"); }
    // Every line followed by the given line break.
    std::string bytes(std::string_view lineBreak) const;

  private:
    std::vector<std::string> lines_;
};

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
    std::string format{}; // "%d", "$%x", "0%.4xh", ...
    // Without a width the template's own digits are written and hex shows a
    // negative value as its 64-bit two's complement. With one, hex has
    // exactly the width's digits and the wrap is in the width.
    std::optional<DataWidth> width{};
    Negatives negatives = Negatives::WrapHex;
    bool lowercase = false;
};

// Applies a style to one value.
std::string formatNumber(const NumberStyle &style, std::int64_t value);

// Everything the writer puts around the values of one table.
struct TableLayout {
    std::string prefix; // "%d" is replaced by the number of values
    std::string indent;
    std::string directive;
    std::int32_t itemsPerLine = 16;
    std::string separator;
    std::string lineEnd;
    std::string lineEndTail;
    std::string suffix;
    NumberStyle number;
    // A table that fills its last line exactly is followed by a line holding
    // one blank, as the editor writes it.
    bool blankAfterFullTable = true;
    // No line breaks at all, whatever itemsPerLine says.
    bool oneLine = false;
};

// The editor's layout of a table in the given record: byte or word form
// (directive and number template), the templates' own digits, and a line
// holding one blank after a table that fills its last line.
TableLayout tableLayout(const ExportFormat &format, bool wordForm);

// Appends the lines of one table to memo; a "\n" in any text of the layout
// starts a new line.
void appendTable(std::span<const std::int64_t> values, const TableLayout &layout, TableText &memo);

// Appends the lines of one table to out, joined by lineBreak (none after the
// last line); a "\n" in any text of the layout is a line break too.
void appendTableText(std::span<const std::int64_t> values, const TableLayout &layout,
                     std::string_view lineBreak, std::string &out);

// Nearest whole numbers, ties to even; raises "Invalid floating point
// operation" for a value that has none in 64 bits.
std::vector<std::int64_t> roundTable(std::span<const long double> values);

// Byte form when maximum - minimum <= 256 and maximum <= 255, else word form.
bool useWordForm(std::int32_t minimum, std::int32_t maximum);

// Writes the table into memo (its old lines replaced) in one of the editor's
// rows, exactly as the generator writes that row without options (see
// exportText). Values are rounded half to even into 64 bits; a value that
// cannot be raises "Invalid floating point operation" and the memo keeps its
// old text.
void writeTableText(std::span<const long double> values, const FormatRow &row, std::int32_t minimum,
                    std::int32_t maximum, TableText &memo);

} // namespace brevolin
