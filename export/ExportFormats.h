// The output formats: the editor's ten rows and the generator's dialects, all
// rows of one row type that the table text writer reads as data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brevolin {

// Storage width of one value: 1, 2, 4 or 8 bytes.
enum class DataWidth : std::uint8_t { Byte, Word, Long, Quad };
inline constexpr int kDataWidthCount = 4;

int widthBytes(DataWidth width);
std::string_view widthName(DataWidth width);   // "byte", "word", "long", "64"
std::string_view widthPhrase(DataWidth width); // "a byte", "a word", "a long", "64 bits"

// How a negative value is written.
enum class Negatives : std::uint8_t {
    // Decimal with a minus sign, hex as 64-bit two's complement (or the
    // width's, when the generator is asked for width-true hex).
    WrapHex,
    // Decimal and hex both as the two's complement in the width: assemblers
    // whose directives take unsigned values only.
    Wrap,
    // A minus sign before decimal and hex ("-0x05"): languages whose literals
    // are signed.
    Minus,
    // As Minus, but a width's lowest value (-0x80000000 in 32 bits) in
    // decimal: C#, where that hex magnitude is an unsigned type.
    MinusLowestDecimal,
};

// Rows whose text is records over the table's bytes (those of --binary)
// rather than a list of values.
enum class Records : std::uint8_t { None, IntelHex, SRecord };

// One output format: everything the table text writer puts before, between
// and after the values, read by the writer as it stands.
struct FormatRow {
    std::string_view cliName{};  // name for the generator's --format
    std::string_view itemText{}; // as the data format box lists it
    std::string_view hint{};     // sample line shown as the box's hint
    std::string_view filter{};   // save-dialog filter: "desc|pattern|desc|pattern"
    // "%s" is the label, "%t" the element type, "%d" the number of values;
    // a "\n" starts a new line.
    std::string_view prefix{};
    std::string_view byteDirective{};
    std::string_view wordDirective{};
    std::int32_t itemsPerLine = 16;
    std::string_view byteFormat = "%d";
    std::string_view wordFormat = "%d";
    std::string_view lineEnd{};
    std::string_view suffix{};
    bool oneLine = false; // no line breaks, whatever itemsPerLine says

    // Read by the generator only; the editor's rows fill them so that its
    // options work on them too.
    std::string_view label{};         // what "%s" stands for unless --label says
    std::string_view longDirective{}; // empty: the dialect has none
    std::string_view quadDirective{};
    bool directives = false; // every width needs its own directive
    std::string_view separator = ",";
    std::string_view indent{};   // empty: as many blanks as the prefix is long
    std::string_view comment{};  // line comment opener; empty: no comments
    std::string_view preamble{}; // written once before the tables
    // Element types for "%t", unsigned and signed per width:
    // u8 i8 u16 i16 u32 i32 u64 i64. Empty: the dialect is untyped.
    std::array<std::string_view, 8> types{};
    std::string_view lineBreak = "\n";
    // The editor's layout: byte or word form from the minimum and maximum,
    // the templates' own digits, and a line holding one blank after a table
    // that fills its last line.
    bool editorLayout = false;
    Negatives negatives = Negatives::WrapHex;
    // The compiler reads \uXXXX escapes before anything else, in comments
    // too (Java).
    bool unicodeEscapes = false;
    // The widths the row offers, a bit each (bit 0: byte ... bit 3: 64 bits).
    std::uint8_t widths = 0xF;
    // What "%r" in the prefix or suffix stands for, per width: the reader
    // of a table in AVR flash.
    std::array<std::string_view, kDataWidthCount> readers{};
    // A number template written at the start of every line with the index
    // of the line's first value ("%x : " in MIF); empty: no addresses.
    std::string_view lineAddress{};
    // A number template for the line that sets where the values go
    // ("@%x" in $readmemh), written when an address is given; empty: the
    // format takes no address.
    std::string_view startAddress{};
    // The most values --per-line may ask for on a line (the most bytes in a
    // record).
    std::int32_t maxPerLine = 65535;
    Records records = Records::None;
    // Later lines start at the left edge, with no indent.
    bool flushLeft = false;
    // A memory's contents (MIF, COE, $readmem, Logisim, VHDL): --depth may
    // pad it with zeros.
    bool memoryImage = false;
};

inline constexpr int kFormatCount = 10;
extern const std::array<FormatRow, kFormatCount> formatTable;

// The dialects only the command-line generator offers.
inline constexpr int kGeneratorFormatCount = 52;
extern const std::array<FormatRow, kGeneratorFormatCount> generatorFormatTable;

// Both tables as one list: the editor's rows first, then the generator's.
inline constexpr int kAllFormatCount = kFormatCount + kGeneratorFormatCount;
const FormatRow &formatRow(int index);

// The row's directive for values of a width; empty when it has none.
std::string_view directiveFor(const FormatRow &row, DataWidth width);

// Index of an editor row by its generator name, case-insensitive; -1 if none.
int findFormat(std::string_view cliName);
// The same over both tables (an index for formatRow).
int findAnyFormat(std::string_view cliName);

} // namespace brevolin
