// The one text writer of every row: the editor's rows as the editor saves
// them, any row with the options only the generator offers (width-true hex,
// labels, split tables, a header), and binary tables.
#pragma once

#include "ExportFormats.h"
#include "TableWriter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace brevolin {

// The table cannot be written as asked (a value outside the width, a width
// without a directive, ...). The message names what is wrong.
class ExportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class WidthChoice {
    Default, // the editor's layout for the editor's rows, Auto for the others
    Auto,    // the smallest width the row offers that holds the table
    Byte,
    Word,
    Long,
    Quad,
};

struct TextOptions {
    WidthChoice width = WidthChoice::Default;
    std::optional<std::string> label;
    std::optional<std::int32_t> perLine;
    bool lowercaseHex = false;
    bool splitLoHi = false;          // a table of low bytes, then one of high bytes
    std::vector<std::string> header; // comment lines, without the comment opener
    // Intel HEX and S-records: the bytes as --binary makes them, from this
    // address; perLine is then the data bytes of a record. $readmem text:
    // the address of the first value, in words.
    std::optional<int> binaryWidth;
    bool bigEndian = false;
    std::optional<std::uint32_t> address;
    // Memory images: zeros after the values up to this many (0: up to the
    // next power of two).
    std::optional<std::int32_t> depth;
};

// The bytes in Intel HEX records from `address` (extended linear address
// records where it passes a 64 KiB boundary, none crossing one) or in
// S-records (S1, S2 or S3 by the last address, a count record, the matching
// termination), `perRecord` data bytes in a full record, each record ended
// by "\n". Throws ExportError when the bytes reach beyond the 32-bit address
// space.
std::string intelHexText(std::string_view bytes, std::uint32_t address, int perRecord);
std::string sRecordText(std::string_view bytes, std::uint32_t address, int perRecord);

// A name that every dialect takes as a label: a letter or underscore, then
// letters, digits and underscores; 1 to 64 characters.
bool isIdentifier(std::string_view name);

// What name is in the row's language when no table may take it as its label
// ("a keyword of Rust", "a 6502 register or instruction name"): its keywords,
// register and directive names, compared in any case where its tools do.
// nullopt when the name is free.
std::optional<std::string> reservedLabel(const FormatRow &row, std::string_view name);

// The message for a label the row's language reserves (for a split table,
// its _lo or _hi name), naming the word and what it is; nullopt when the
// label is free.
std::optional<std::string> labelClash(const FormatRow &row, std::string_view label, bool split);

// How many bytes of text, from `at`, a header comment of the row keeps as
// they are: one printable ASCII character, or one whole UTF-8 character that
// is no control, line or paragraph separator or direction override (and
// none at all beyond ASCII in the editor's rows, whose files are ASCII).
// 0: the byte there is written as an escape.
std::size_t commentKeeps(std::string_view text, std::size_t at, const FormatRow &row);

// One line of text as a comment of the row must hold it to stay a comment
// that its tool accepts: what commentKeeps refuses is written as \xHH (a
// byte) or \u{HHHH} (a character); a backslash or "??/" at the end (which
// would join the next line in C and NASM) and a "coding:" or "coding="
// (which would set Python's source encoding) are escaped too, and in Java
// every backslash is written \u005c so that no \u escape ends the line.
std::string commentText(std::string_view text, const FormatRow &row);

// What --per-line may ask of the row: "at most 255 bytes a record", "one
// value a line", ...
std::string mostPerLine(const FormatRow &row);

// Whether the row can write values of this width: it has a directive for it,
// or it needs none.
bool offersWidth(const FormatRow &row, DataWidth width);

// The width a table is written in (nullopt: the editor's byte or word form),
// the element type for "%t" and whether it is signed.
struct ResolvedWidth {
    std::optional<DataWidth> width;
    bool isSigned = false;
};

// Picks the width for the options and checks that it holds the table: every
// value fits one reading of its bits, signed or unsigned, the same for all
// (a typed element's type is that reading). minimum and maximum are the
// table's nominal range; auto covers them too. Throws ExportError naming the
// first value that breaks the width.
ResolvedWidth resolveWidth(std::span<const std::int64_t> values, const FormatRow &row,
                           std::int32_t minimum, std::int32_t maximum, WidthChoice choice);

// The text of a table, checked and decided (width, element type, label)
// when made, so that writing it cannot fail: header, preamble, then the
// table (or the low and the high table), every line ended by the row's line
// break except a last line that is empty. An editor's row without options
// gives the bytes the editor saves. The values must outlive it.
class PreparedText {
  public:
    // Throws ExportError when the table cannot be written as asked.
    PreparedText(std::span<const std::int64_t> values, const FormatRow &row, std::int32_t minimum,
                 std::int32_t maximum, const TextOptions &options);

    // The text, in pieces (TextOut's).
    void writeTo(TextOut &out) const;
    void writeTo(const TextOut::Receiver &receive) const;
    // The text as one string.
    std::string text() const;

  private:
    // The values to write: the given ones, or those padded to --depth.
    std::span<const std::int64_t> values() const {
        return padded_.empty() ? values_ : std::span<const std::int64_t>(padded_);
    }

    std::span<const std::int64_t> values_;
    const FormatRow *row_;
    std::vector<std::string> header_;
    TableChoices choices_;
    std::string label_;
    // The low and the high bytes of a split table.
    std::vector<std::int64_t> low_, high_;
    std::string lowLabel_, highLabel_;
    bool split_ = false;
    std::vector<std::int64_t> padded_; // the values and --depth's zeros
    std::string records_;              // the whole text of a records row
    std::string addressLine_;          // "@10" before the values, or empty
};

// PreparedText(values, row, minimum, maximum, options).text().
std::string exportText(std::span<const std::int64_t> values, const FormatRow &row,
                       std::int32_t minimum, std::int32_t maximum, const TextOptions &options);

// Values of 1, 2 or 4 bytes (nullopt: the smallest that holds them all, read
// signed or unsigned as resolveWidth does), or with splitLoHi all low bytes
// followed by all high bytes (the values must fit 16 bits that way).
std::string exportBinary(std::span<const std::int64_t> values, std::optional<int> width,
                         bool bigEndian, bool splitLoHi);

// Low and high bytes of 16-bit values (two's complement for negatives); the
// values must fit 16 bits in one reading, signed or unsigned.
void splitBytes(std::span<const std::int64_t> values, std::vector<std::int64_t> &low,
                std::vector<std::int64_t> &high);

// The editor's last exported text, as Save writes it and Clip copies it.
class TableText {
  public:
    // What a file gets: the text as exportText gives it.
    const std::string &fileBytes() const { return text_; }
    // What the clipboard gets: the same without the last line break.
    std::string text() const;

  private:
    friend void writeTableText(std::span<const long double> values, const FormatRow &row,
                               std::int32_t minimum, std::int32_t maximum, TableText &memo);
    std::string text_;
    std::string_view lineBreak_;
};

// The table's text in one of the editor's rows, exactly as the generator
// writes that row without options (exportText), into memo. Values are
// rounded half to even into 64 bits; a value that cannot be raises "Invalid
// floating point operation" and memo keeps its old text.
void writeTableText(std::span<const long double> values, const FormatRow &row, std::int32_t minimum,
                    std::int32_t maximum, TableText &memo);

} // namespace brevolin
