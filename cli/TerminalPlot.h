// --preview: a plot of the table in Unicode braille for a terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brevolin::cli {

// The plot, `columns` characters wide (at least 24 are used) and `rows`
// braille lines high, UTF-8, every line ended by "\n": the largest value
// labels the top line, the smallest the bottom one, and a last line says
// where they are. Each dot column spans the values it covers from their
// least to their greatest.
std::string plotTable(std::span<const std::int64_t> values, int columns, int rows = 12);

// The width of the terminal on standard error: $COLUMNS, else the terminal's
// own size, else 80.
int terminalColumns();

} // namespace brevolin::cli
