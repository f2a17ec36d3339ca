#include "TerminalPlot.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace brevolin::cli {

namespace {

// Dot bits of a braille cell, by column (0, 1) and row (0 to 3).
constexpr unsigned kDotBit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
// A plain cell: bit 0 the upper dot, bit 1 the lower one.
constexpr char kPlainCell[4] = {' ', '\'', '.', ':'};

void appendBraille(std::string &out, unsigned bits) {
    // U+2800 + bits, in UTF-8.
    out += static_cast<char>(0xE2);
    out += static_cast<char>(0xA0 | (bits >> 6));
    out += static_cast<char>(0x80 | (bits & 0x3F));
}

// The dots of a plot `cells` characters wide and `rows` high, a cell per
// character, row by row: cellWidth x cellHeight dots each (bits as braille
// has them for 2 x 4, bit 0 the upper and bit 1 the lower dot for 1 x 2).
// Dot row 0 is the top and holds the table's greatest value; each dot column
// spans the values it covers from their least to their greatest.
std::vector<unsigned> dotGrid(std::span<const std::int64_t> values, int cells, int rows,
                              PlotCharacters characters) {
    const bool braille = characters == PlotCharacters::Braille;
    const int cellWidth = braille ? 2 : 1;
    const int cellHeight = braille ? 4 : 2;
    const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
    const std::int64_t lo = *minIt, hi = *maxIt;
    const std::size_t n = values.size();
    const std::size_t dotColumns = static_cast<std::size_t>(cellWidth * cells);
    const int dotRows = cellHeight * rows;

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
            grid[static_cast<std::size_t>((y / cellHeight) * cells) +
                 x / static_cast<std::size_t>(cellWidth)] |=
                braille ? kDotBit[x % 2][y % 4] : 1u << (y % 2);
    }
    return grid;
}

// A braille cell's dots as one plain character at their height in the
// cell's four dot rows, or a bar where they span three or four: a one-line
// plot needs the four heights that plain cells of two dots do not have.
char plainLineCell(unsigned bits) {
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

std::string plotTable(std::span<const std::int64_t> values, int columns, int rows,
                      PlotCharacters characters) {
    const bool braille = characters == PlotCharacters::Braille;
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
    const std::vector<unsigned> grid = dotGrid(values, cells, rows, characters);

    std::string out;
    for (int r = 0; r < rows; ++r) {
        const std::string &label = r == 0 ? top : r == rows - 1 ? bottom : std::string();
        out.append(labelWidth - label.size(), ' ');
        out += label;
        const bool end = r == 0 || r == rows - 1;
        out += braille ? (end ? " \u2524" : " \u2502") : (end ? " +" : " |");
        for (int c = 0; c < cells; ++c) {
            const unsigned bits = grid[static_cast<std::size_t>(r * cells + c)];
            if (braille)
                appendBraille(out, bits);
            else
                out += kPlainCell[bits];
        }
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

#ifndef _WIN32
namespace {

// The locale name the C library reads for character types.
std::string_view askedCharacterLocale() {
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *value = std::getenv(variable); value != nullptr && *value != '\0')
            return value;
    return {};
}

// "language_TERRITORY.codeset@modifier" with the codeset UTF-8, spelt any way.
bool namesUtf8(std::string_view locale) {
    const auto dot = locale.find('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view codeset = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    std::string plain;
    for (const char c : codeset)
        if (c != '-')
            plain += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return plain == "utf8";
}

} // namespace
#endif

bool terminalTakesUtf8() {
#ifdef _WIN32
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode))
        return true; // redirected: the bytes go out as they are, as on Linux
    return GetConsoleOutputCP() == CP_UTF8;
#else
    // The locale the user asked for, read without making it the program's:
    // the rest of the generator keeps the C locale.
    const locale_t asked = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (asked == static_cast<locale_t>(0))
        return false; // a locale that is not installed: the C library falls back to ASCII
    const std::string_view codeset = ::nl_langinfo_l(CODESET, asked);
    // The static program finds the locale but cannot load its character set
    // converter, and reports ASCII: the locale's own name says UTF-8 then.
    const bool utf8 = codeset == "UTF-8" || namesUtf8(askedCharacterLocale());
    ::freelocale(asked);
    return utf8;
#endif
}

PlotCharacters terminalPlotCharacters() {
    return terminalTakesUtf8() ? PlotCharacters::Braille : PlotCharacters::Plain;
}

std::string plotLine(std::span<const std::int64_t> values, int cells, PlotCharacters characters) {
    if (values.empty() || cells <= 0)
        return std::string(static_cast<std::size_t>(std::max(cells, 0)), ' ');
    std::string out;
    for (const unsigned bits : dotGrid(values, cells, 1, PlotCharacters::Braille)) {
        if (characters == PlotCharacters::Braille)
            appendBraille(out, bits);
        else
            out += plainLineCell(bits);
    }
    return out;
}

bool writePlot(std::span<const std::int64_t> values) {
    const std::string plot = plotTable(values, terminalColumns(), 12, terminalPlotCharacters());
    return std::fwrite(plot.data(), 1, plot.size(), stderr) == plot.size() &&
           std::fflush(stderr) == 0;
}

} // namespace brevolin::cli
