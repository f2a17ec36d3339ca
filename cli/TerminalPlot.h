// --preview: a plot of the table in Unicode braille for a terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brevolin::cli {

// Widths a plot takes: a narrower terminal still gets a usable plot, a wider
// one (or a wild $COLUMNS) no more than a wide screen shows.
inline constexpr int kMinPlotColumns = 24;
inline constexpr int kMaxPlotColumns = 1000;
inline constexpr int kMaxPlotRows = 200;

// What a plot is drawn in: Unicode braille (2 x 4 dots a character, UTF-8)
// or, for a terminal that is not UTF-8, plain ASCII (1 x 2 dots a character:
// ' for the upper dot, . for the lower, : for both).
enum class PlotCharacters { Braille, Plain };

// The plot, `columns` characters wide (kept within kMinPlotColumns to
// kMaxPlotColumns) and `rows` lines high (2 to kMaxPlotRows), every line ended by
// "\n": the largest value labels the top line, the smallest the bottom one, and a last line says
// where they are. Each dot column spans the values it covers from their
// least to their greatest.
std::string plotTable(std::span<const std::int64_t> values, int columns, int rows = 12,
                      PlotCharacters characters = PlotCharacters::Braille);

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) writes UTF-8; on Windows,
// whether the console's output code page is UTF-8 (or standard error is no console).
bool terminalTakesUtf8();
// What every plot the generator prints is drawn in: braille where
// terminalTakesUtf8(), plain characters elsewhere.
PlotCharacters terminalPlotCharacters();

// One line of `cells` characters and no "\n": braille dots (2 x 4 a
// character), or in plain characters the same four heights (' - . _ from the
// top, | where the dots span three or four). The largest value lies on the
// top dot row, the smallest on the bottom one.
std::string plotLine(std::span<const std::int64_t> values, int cells, PlotCharacters characters);

// The width of the terminal on standard error: $COLUMNS, else the terminal's
// own size, else 80.
int terminalColumns();

// Writes the plot of the table, as wide as terminalColumns(), to standard
// error, in braille where terminalTakesUtf8(); false when it could not be written whole.
bool writePlot(std::span<const std::int64_t> values);

} // namespace brevolin::cli
