// How a table is written beyond its values: the generator's text and binary
// options, kept in the design so that a design alone rebuilds the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brevolin {

enum class WidthChoice {
    Default, // the editor's layout for the editor's rows, Auto for the others
    Auto,    // the smallest width the row offers that holds the table
    Byte,
    Word,
    Long,
    Quad,
};

struct OutputChoices {
    WidthChoice hexWidth = WidthChoice::Default;
    std::optional<std::string> label;    // none: the format's own
    std::optional<std::int32_t> perLine; // none: the format's own
    bool lowercaseHex = false;
    bool splitLoHi = false;
    bool header = false;                  // comment lines saying how the table was made
    bool block = false;                   // the table between marker comments, its design beside it
    bool cStatic = false;                 // C: "static const", for a table included in one file
    std::optional<int> binaryWidth;       // 1, 2 or 4; none: the smallest that holds the table
    std::optional<bool> bigEndian;        // none: little endian
    std::optional<std::uint32_t> address; // ihex, srec, $readmem: the first value's address
    std::optional<std::int32_t> depth;    // memory images: padded to this many (0: a power of two)

    bool operator==(const OutputChoices &) const = default;
};

} // namespace brevolin
