// The ten output formats of the editor's data format box, as one table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brevolin {

// What the table text writer puts before, between and after the values.
struct ExportFormat {
    std::string prefix;      // may hold one "%d": the number of values
    std::string indent;      // opens every later line; computed from prefix
    std::string byteDirective;
    std::string wordDirective;
    std::int32_t itemsPerLine = 0;
    std::string byteFormat;  // number template of one value in byte form
    std::string wordFormat;
    std::string separator;
    std::string lineEnd;
    std::string lineEndTail;
    std::string suffix;

    bool operator==(const ExportFormat &) const = default;
};

struct FormatRow {
    std::string_view cliName;  // name for the generator's --format
    std::string_view itemText; // as the data format box lists it
    std::string_view hint;     // sample line shown as the box's hint
    std::string_view filter;   // save-dialog filter: "desc|pattern|desc|pattern"
    std::string_view prefix;
    std::string_view byteDirective;
    std::string_view wordDirective;
    std::int32_t itemsPerLine;
    std::string_view byteFormat;
    std::string_view wordFormat;
    std::string_view lineEnd;
    std::string_view suffix;
};

inline constexpr int kFormatCount = 10;
extern const std::array<FormatRow, kFormatCount> formatTable;

// The record for a row, with indent computed from the prefix (as many blanks
// as the prefix has characters, at least one).
ExportFormat applyFormat(const FormatRow &row);

// Index of a row by its generator name, case-insensitive; -1 if none.
int findFormat(std::string_view cliName);

} // namespace brevolin
