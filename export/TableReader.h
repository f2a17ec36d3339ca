// Reading a table back from text as people paste it: the numbers of an
// assembler listing, a C, Rust, Pascal or Python array, a CSV line or a
// column of numbers, with whatever labels, directives and comments around
// them. The other direction of TableWriter, and far more forgiving.
#pragma once

#include "TableMatch.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brevolin {

// Text that holds something other than a table. line and column are 1-based
// (0 when the text as a whole is at fault, "no numbers in it").
class TableReadError : public std::runtime_error {
  public:
    TableReadError(int line, int column, const std::string &what);
    int line() const { return line_; }
    int column() const { return column_; }

  private:
    int line_;
    int column_;
};

// One way of taking the numbers read: the first is always the numbers as
// written; others follow where the text leaves a doubt (values written as
// two's complement in their directive's width, or a table split into low
// and high bytes).
struct TableReading {
    std::vector<std::int64_t> values;
    std::string how; // "as written", "signed 16-bit", "low and high bytes joined"
};

struct ReadTable {
    // At least one; the likeliest first.
    std::vector<TableReading> readings;
    const std::vector<std::int64_t> &values() const { return readings.front().values; }
};

// The most values a table may hold (the generator's largest table).
inline constexpr std::size_t kMaxReadValues = 1048576;

// Numbers: decimal, $FF, 0xFF, 0FFh, %1010, 0b1010, 1010b, &HFF, &O17, &B101,
// 0o17, each with an optional sign, C's u/l suffixes, Rust's type suffixes
// and _ between digits. A hex number of 16 digits or more is a 64-bit two's
// complement. Separators are commas, blanks, tabs and |. Ignored: comments
// (; // /* */ # ' (* *) and Pascal's { } comments, * at the start of a
// line), labels, data directives (.byte db dc.w DW DATA ...), declarations
// up to their opening bracket, and lines of other directives or constant
// definitions (.org $1000, SIZE = 256). Two tables labelled NAME_lo and
// NAME_hi of bytes, as --split lohi writes them, are joined. Throws
// TableReadError naming the line and column of the first thing it cannot
// take as a number where a number belongs.
ReadTable readTable(std::string_view text);

// The search over every reading of a table: the nearest result wins, the
// likeliest reading on a tie; an exact one ends it.
struct ReadingMatch {
    MatchResult result;
    std::size_t reading = 0; // index into ReadTable::readings
};
ReadingMatch matchReadings(const ReadTable &table, const MatchOptions &options = {});

} // namespace brevolin
