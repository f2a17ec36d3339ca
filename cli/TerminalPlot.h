// --preview: a plot of the table in Unicode braille for a terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brevolin::cli {

// Widths a plot takes: a narrower terminal still gets a usable plot, a wider
// one (or a wild $COLUMNS) no more than a wide screen shows.
inline constexpr int kMinPlotColumns = 24;
inline constexpr int kMaxPlotColumns = 1000;
inline constexpr int kMaxPlotRows = 200;

// The plot, `columns` characters wide (kept within kMinPlotColumns to
// kMaxPlotColumns) and `rows` braille lines high (2 to kMaxPlotRows), UTF-8, every line ended by
// "\n": the largest value labels the top line, the smallest the bottom one, and a last line says
// where they are. Each dot column spans the values it covers from their
// least to their greatest.
std::string plotTable(std::span<const std::int64_t> values, int columns, int rows = 12);

// One line of `cells` characters: the plot's braille dots (4 dot rows, 2 dot
// columns a character) or, without utf8, plain ASCII characters at the same
// heights (' - . _ for the four rows, | where the curve crosses three). No
// labels and no "\n"; the smallest value lies on the bottom row, the largest on
// the top one.
std::string plotLine(std::span<const std::int64_t> values, int cells, bool utf8);

// Whether the terminal's characters are UTF-8 and so show braille: on POSIX
// the codeset of the locale the environment names (LC_ALL, else LC_CTYPE,
// else LANG; none is the C locale, which is not), on Windows the console's
// output code page. Every plot the generator prints asks this one question.
bool localeIsUtf8();
// "en_GB.UTF-8", "C.utf8", "de_DE.utf8@euro": true; "C", "POSIX",
// "en_US.ISO-8859-1": false.
bool localeNameIsUtf8(std::string_view name);

// The width of the terminal on standard error: $COLUMNS, else the terminal's
// own size, else 80.
int terminalColumns();

// Writes the plot of the table, as wide as terminalColumns(), to standard
// error; false when it could not be written whole.
bool writePlot(std::span<const std::int64_t> values);

} // namespace brevolin::cli
