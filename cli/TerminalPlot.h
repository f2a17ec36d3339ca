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

// The plot, `columns` characters wide (kept within kMinPlotColumns to
// kMaxPlotColumns) and `rows` braille lines high (2 to kMaxPlotRows), UTF-8, every line ended by
// "\n": the largest value labels the top line, the smallest the bottom one, and a last line says
// where they are. Each dot column spans the values it covers from their
// least to their greatest.
std::string plotTable(std::span<const std::int64_t> values, int columns, int rows = 12);

// The width of the terminal on standard error: $COLUMNS, else the terminal's
// own size, else 80.
int terminalColumns();

// Writes the plot of the table, as wide as terminalColumns(), to standard
// error; false when it could not be written whole.
bool writePlot(std::span<const std::int64_t> values);

} // namespace brevolin::cli
