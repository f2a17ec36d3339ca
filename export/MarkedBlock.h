// Marked blocks: a table kept in a user's own source file between two
// comment lines, "brevolin-begin NAME" and "brevolin-end NAME", with its
// design on the comment line after the begin, so that the block alone
// rebuilds the table in place.
#pragma once

#include "Design.h"
#include "ExportFormats.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brevolin {

// Markers that do not pair up; the message starts "FILE:LINE: ".
class BlockError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kBlockBegin = "brevolin-begin";
inline constexpr std::string_view kBlockEnd = "brevolin-end";

// One block as it stands in a file's text; offsets are byte offsets.
struct MarkedBlock {
    std::string name;
    std::string opener;        // the comment opener its begin marker uses
    std::size_t beginLine = 0; // counted from 1
    std::size_t endLine = 0;
    std::size_t innerStart = 0; // the line after the begin marker
    std::size_t tableStart = 0; // the line after the design's lines
    std::size_t endStart = 0;   // the end marker's line
    std::string lineBreak;      // what ends the begin marker's line: "\n" or "\r\n"
    // The design's text without the comment openers, and where it starts;
    // empty when the block holds none (markers put in by hand).
    std::string designText;
    std::size_t designLine = 0;
    std::size_t designColumn = 0; // counted from 1
};

// Every block of a file's text, in order; none when it has none. Throws
// BlockError for an end without its begin, a begin without its end, a block
// inside a block and two blocks of one name.
std::vector<MarkedBlock> findBlocks(std::string_view text, std::string_view fileName);

// The block's design, read by the design file's strict reader: messages
// name the file, the line and the field. Throws DesignError.
Design blockDesign(const MarkedBlock &block, std::string_view fileName);

// The lines between a block's begin marker and its table: the design as
// compact JSON on one comment line of the row, in characters every comment
// of the row keeps (ASCII, escapes for the rest), each line ended by
// lineBreak. The row must have comments.
std::string blockDesignLines(const Design &design, const FormatRow &row,
                             std::string_view lineBreak);

// A whole block: the begin marker, the design's lines, the table's text (its
// line breaks made lineBreak) and the end marker, ended by lineBreak.
std::string blockText(std::string_view name, const Design &design, const FormatRow &row,
                      std::string_view table, std::string_view lineBreak);

// The text with every line break ("\n" or "\r\n") made lineBreak.
std::string withLineBreaks(std::string_view text, std::string_view lineBreak);

// What a block's --header says: its design stands right above the table and
// rebuilds it whatever its file is called.
inline constexpr std::string_view kBlockHeaderLine =
    "Made by brevolin-cli from the design above; brevolin-cli --update FILE makes it again.";

// The table a block's design makes (its noise from the design's seed), in its
// format and output options: the text --update and the editor put between a
// block's design and its end marker, in the row's line breaks. Throws
// ExportError and BrevolinError.
std::string blockTableText(const Design &design);

// The file's text with the block's table replaced, and its design's lines
// too when new ones are given; every other byte as it was.
std::string withBlockReplaced(std::string_view text, const MarkedBlock &block,
                              std::string_view table,
                              std::optional<std::string_view> designLines = std::nullopt);

} // namespace brevolin
