// Turning a table into source text: the memo (text buffer) and the writer.
#pragma once

#include "ExportFormats.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brevolin {

// The hidden text buffer between writing and saving or copying. One table
// line is one memo line; a last line that is empty counts as no line.
class Memo {
  public:
    void clear() { lines_.clear(); }
    void add(std::string line) { lines_.push_back(std::move(line)); }
    std::string &line(std::size_t i) { return lines_.at(i); }
    std::size_t rawLineCount() const { return lines_.size(); }

    // The lines as the memo counts them (a last empty line dropped).
    std::vector<std::string> lines() const;
    // Lines joined by CR LF, none after the last: what the clipboard gets.
    std::string text() const;
    // Every line followed by CR LF: what a file gets.
    std::string fileBytes() const;

  private:
    std::vector<std::string> lines_;
};

// Applies one number template ("%d", "$%.2x", "0%.4xh", "$%4.4x", ...) to a
// value; hex digits are upper case, negatives as 64-bit two's complement.
std::string formatNumber(std::string_view format, std::int64_t value);

// Byte form when maximum - minimum <= 256 and maximum <= 255, else word form.
bool useWordForm(std::int32_t minimum, std::int32_t maximum);

// Writes the table into memo (its old lines replaced) in the given format.
// Values are rounded half to even into 64 bits; a value that cannot be raises
// "Invalid floating point operation" and the memo keeps its old text.
void writeToMemo(std::span<const long double> values, const ExportFormat &format,
                 std::int32_t minimum, std::int32_t maximum, Memo &memo);

} // namespace brevolin
