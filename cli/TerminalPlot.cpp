#include "TerminalPlot.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace brevolin::cli {

namespace {

// Dot bits of a braille cell, by column (0, 1) and row (0 to 3).
constexpr unsigned kDotBit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

void appendBraille(std::string &out, unsigned bits) {
    // U+2800 + bits, in UTF-8.
    out += static_cast<char>(0xE2);
    out += static_cast<char>(0xA0 | (bits >> 6));
    out += static_cast<char>(0x80 | (bits & 0x3F));
}

// The braille cells of a plot `cells` wide and `rows` lines high, row by row:
// dot row 0 is the top and holds the table's greatest value. Each dot column
// spans the values it covers from their least to their greatest.
std::vector<unsigned> dotGrid(std::span<const std::int64_t> values, int cells, int rows) {
    const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
    const std::int64_t lo = *minIt, hi = *maxIt;
    const std::size_t n = values.size();
    const std::size_t dotColumns = 2 * static_cast<std::size_t>(cells);
    const int dotRows = 4 * rows;

    auto dotRow = [&](std::int64_t v) {
        if (hi == lo)
            return dotRows / 2;
        // In long double: hi - lo overflows 64 bits for a table that spans them.
        const long double t = (static_cast<long double>(hi) - static_cast<long double>(v)) /
                              (static_cast<long double>(hi) - static_cast<long double>(lo));
        return static_cast<int>(t * (dotRows - 1) + 0.5L);
    };

    std::vector<unsigned> grid(static_cast<std::size_t>(cells) * static_cast<std::size_t>(rows), 0);
    std::size_t previousLast = 0;
    for (std::size_t x = 0; x < dotColumns; ++x) {
        // The values this dot column covers: a short table is stretched, a
        // long one squeezed.
        const std::size_t from = x * n / dotColumns;
        const std::size_t to = std::max(from + 1, (x + 1) * n / dotColumns);
        // The last value of the column before joins in when it differs, so
        // that steps are drawn as lines rather than as loose dots.
        const std::size_t joined = x > 0 && previousLast < from ? previousLast : from;
        previousLast = to - 1;
        const auto [a, b] =
            std::minmax_element(values.begin() + static_cast<std::ptrdiff_t>(joined),
                                values.begin() + static_cast<std::ptrdiff_t>(to));
        for (int y = dotRow(*b); y <= dotRow(*a); ++y)
            grid[static_cast<std::size_t>((y / 4) * cells) + x / 2] |= kDotBit[x % 2][y % 4];
    }
    return grid;
}

// A cell's dots as one plain character: where they lie in the cell's four
// dot rows, or a bar when they run from top to bottom.
char plainCell(unsigned bits) {
    int top = 4, bottom = -1;
    for (int y = 0; y < 4; ++y)
        if (bits & (kDotBit[0][y] | kDotBit[1][y])) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (bottom < 0)
        return ' ';
    if (bottom - top >= 2)
        return '|';
    return "'-._"[(top + bottom) / 2];
}

} // namespace

std::string plotTable(std::span<const std::int64_t> values, int columns, int rows) {
    if (values.empty())
        return "(no values)\n";
    rows = std::clamp(rows, 2, kMaxPlotRows);
    columns = std::clamp(columns, kMinPlotColumns, kMaxPlotColumns);
    const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
    const std::string top = std::to_string(*maxIt), bottom = std::to_string(*minIt);
    const std::size_t labelWidth = std::max(top.size(), bottom.size());

    // Label, a blank and the axis come before the cells.
    const int cells = columns - static_cast<int>(labelWidth) - 2;
    const std::size_t n = values.size();
    const std::vector<unsigned> grid = dotGrid(values, cells, rows);

    std::string out;
    for (int r = 0; r < rows; ++r) {
        const std::string &label = r == 0 ? top : r == rows - 1 ? bottom : std::string();
        out.append(labelWidth - label.size(), ' ');
        out += label;
        out += r == 0 || r == rows - 1 ? " \u2524" : " \u2502";
        for (int c = 0; c < cells; ++c)
            appendBraille(out, grid[static_cast<std::size_t>(r * cells + c)]);
        out += '\n';
    }
    out += std::to_string(n) + " values; max " + top + " at index " +
           std::to_string(maxIt - values.begin()) + ", min " + bottom + " at index " +
           std::to_string(minIt - values.begin()) + "\n";
    return out;
}

int terminalColumns() {
    if (const char *env = std::getenv("COLUMNS")) {
        const std::string_view text(env);
        int n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec == std::errc() && end == text.data() + text.size() && n > 0)
            return n;
    }
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) &&
        info.srWindow.Right >= info.srWindow.Left)
        return info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

std::string plotLine(std::span<const std::int64_t> values, int cells, bool utf8) {
    if (values.empty() || cells <= 0)
        return std::string(static_cast<std::size_t>(std::max(cells, 0)), ' ');
    std::string out;
    for (const unsigned bits : dotGrid(values, cells, 1)) {
        if (utf8)
            appendBraille(out, bits);
        else
            out += plainCell(bits);
    }
    return out;
}

bool localeNameIsUtf8(std::string_view name) {
    // language_TERRITORY.CODESET@modifier; only the codeset counts.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return false;
    std::string codeset;
    for (const char c : name.substr(dot + 1, name.find('@', dot) - dot - 1))
        if (c != '-')
            codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf8";
}

bool localeIsUtf8() {
#ifdef _WIN32
    return GetConsoleOutputCP() == CP_UTF8;
#else
    // The first of these that is set names the locale of the characters.
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *value = std::getenv(variable); value && *value)
            return localeNameIsUtf8(value);
    return false;
#endif
}

bool writePlot(std::span<const std::int64_t> values) {
    const std::string plot = plotTable(values, terminalColumns());
    return std::fwrite(plot.data(), 1, plot.size(), stderr) == plot.size() &&
           std::fflush(stderr) == 0;
}

} // namespace brevolin::cli
