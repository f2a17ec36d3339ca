// The ten output formats, row by row, and the record each one applies.
#include "ExportFormats.h"

#include <gtest/gtest.h>

#include <string>

namespace brevolin {
namespace {

// The first four fields are compared with the table row itself, the rest with the ExportFormat
// that applyFormat builds. indentLength stands for an indent of that many blanks.
struct ExpectedRow {
    const char *cliName;
    const char *itemText;
    const char *hint;
    const char *filter;
    const char *prefix;
    std::size_t indentLength;
    const char *byteDirective;
    const char *wordDirective;
    std::int32_t itemsPerLine;
    const char *byteFormat;
    const char *wordFormat;
    const char *lineEnd;
    const char *suffix;
};

// Written out independently of the table in the library, so a typo in either
// shows up here.
const ExpectedRow kExpected[kFormatCount] = {
    {"csv", "CSV", "x,x,x,x,x,x", "Text *.csv |*.csv", "", 1, "", "", 65535, "%d", "%d", "", ""},
    {"6502", "6502, base-10 (Turbo Assembler c64)", "SINUS .BYTE x,x,x,x,x,x",
     "6502 *.asm |*.asm|Text *.txt |*.txt", "SINUS ", 6, ".byte ", ".word ", 6, "%d", "%d", "", ""},
    {"6502-hex", "6502, base-16 (Turbo Assembler c64)", "SINUS .BYTE $x,$x,$x,$x,$x,$x",
     "6502 *.asm |*.asm|Text *.txt |*.txt", "SINUS ", 6, ".byte ", ".word ", 6, "$%.2x", "$%4.4x",
     "", ""},
    {"x86", "x86, base-10 (TASM/MASM)", "SINUS .BYTE x,x,x,x,x,x",
     "x86 *.asm |*.asm|Text *.txt |*.txt", "SINUS ", 6, "db ", "dw ", 16, "%d", "%d", "", ""},
    {"x86-hex", "x86, base-16 (TASM/MASM)", "SINUS .BYTE $x,$x,$x,$x,$x,$x",
     "x86 *.asm |*.asm|Text *.txt |*.txt", "SINUS ", 6, "db ", "dw ", 16, "0%.2xh", "0%.4xh", "",
     ""},
    {"c", "C / C++", "int sinus[] = {x,x,x,x,x,x};", "C / C++ *.c |*.c|Text *.txt |*.txt",
     "int sinus[] = {", 15, "", "", 16, "%d", "%d", ",", "};"},
    {"java", "Java", "int sinus[] = {x,x,x,x,x,x};", "Java *.java |*.java|Text *.txt |*.txt",
     "int sinus[] = {", 15, "", "", 16, "%d", "%d", ",", "};"},
    {"js", "JavaScript", "sinus = new Array(x,x,x,x,x,x,x);",
     "JavaScript *.js|*.js|Text *.txt |*.txt", "sinus = new Array(", 18, "", "", 16, "%d", "%d",
     ",", ");"},
    {"perl", "Perl", "@sinus =(x,x,x,x,x,x,x);", "Perl *.pl|*.pl|Text *.txt |*.txt", "@sinus = (",
     10, "", "", 16, "%d", "%d", ",", ");"},
    {"pascal", "Delphi", "sinus : array[1..L] of Integer = (x,x,x,x,x,x,x);",
     "Delphi *.pas|*.pas|Text *.txt |*.txt", "sinus : array[1..%d] of Integer = (", 35, "", "", 16,
     "%d", "%d", ",", ");"},
};

// SCOPED_TRACE names the row and its item text, so a failing field points at its format.
TEST(FormatTable, EveryRowAndItsAppliedRecordMatch) {
    for (int i = 0; i < kFormatCount; ++i) {
        const ExpectedRow &e = kExpected[i];
        const FormatRow &row = formatTable[static_cast<std::size_t>(i)];
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + e.itemText);

        EXPECT_EQ(row.cliName, e.cliName);
        EXPECT_EQ(row.itemText, e.itemText);
        EXPECT_EQ(row.hint, e.hint);
        EXPECT_EQ(row.filter, e.filter);

        const ExportFormat f = applyFormat(row);
        EXPECT_EQ(f.prefix, e.prefix);
        // The indent is as many blanks as the stored prefix has characters. For example, "int
        // sinus[] = {" gives 15, and the Pascal prefix gives 35 with "%d" counted as two
        // characters.
        EXPECT_EQ(f.indent, std::string(e.indentLength, ' '));
        EXPECT_EQ(f.byteDirective, e.byteDirective);
        EXPECT_EQ(f.wordDirective, e.wordDirective);
        EXPECT_EQ(f.itemsPerLine, e.itemsPerLine);
        EXPECT_EQ(f.byteFormat, e.byteFormat);
        EXPECT_EQ(f.wordFormat, e.wordFormat);
        // Separator and line-end tail are the same in every format, so ExpectedRow does not carry
        // them.
        EXPECT_EQ(f.separator, ",");
        EXPECT_EQ(f.lineEnd, e.lineEnd);
        EXPECT_EQ(f.lineEndTail, "");
        EXPECT_EQ(f.suffix, e.suffix);
        // Only a CSV table is one line however long (one record).
        EXPECT_EQ(f.oneLine, e.cliName == std::string_view("csv"));
    }
}

TEST(FormatTable, IndentFollowsTheStoredPrefixWithAtLeastOneBlank) {
    // Row 5 (C / C++) serves as a base, and only its prefix is changed.
    FormatRow row = formatTable[5];
    row.prefix = "";
    // An empty prefix still gives one blank, and so does the one-character "X".
    EXPECT_EQ(applyFormat(row).indent, " ");
    row.prefix = "%d";
    EXPECT_EQ(applyFormat(row).indent, "  ");
    row.prefix = "X";
    EXPECT_EQ(applyFormat(row).indent, " ");
    // "tab%dle" is seven characters, so seven blanks; the "%d" is counted as stored, not as
    // formatted.
    row.prefix = "tab%dle";
    EXPECT_EQ(applyFormat(row).indent, "       ");
}

// A match must be the whole CLI name in any case. Trailing blanks, prefixes, longer names and item
// texts such as "delphi" all give -1.
TEST(FormatTable, FindFormatIgnoresCaseAndRejectsUnknownNames) {
    const struct {
        const char *name;
        int index;
    } cases[] = {
        {"csv", 0}, {"6502", 1},   {"6502-HEX", 2}, {"x86", 3},     {"X86-Hex", 4},
        {"C", 5},   {"Java", 6},   {"JS", 7},       {"perl", 8},    {"PASCAL", 9},
        {"", -1},   {"6502-", -1}, {"c ", -1},      {"delphi", -1}, {"csvx", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findFormat(c.name), c.index) << '"' << c.name << '"';
}

} // namespace
} // namespace brevolin
