// The output formats, row by row, and the record each one applies.
#include "ExportFormats.h"
#include "GoldenFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace brevolin {
namespace {

// A text in double quotes, its line breaks and quotes escaped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// Every column of a row and the record the editor applies from it, one
// "name: value" line each.
std::string describe(int index, const FormatRow &row) {
    std::ostringstream out;
    out << "[" << index << "]\n";
    auto text = [&](const char *name, std::string_view value) {
        out << name << ": " << quoted(value) << '\n';
    };
    auto number = [&](const char *name, long long value) { out << name << ": " << value << '\n'; };
    text("cliName", row.cliName);
    text("itemText", row.itemText);
    text("hint", row.hint);
    text("filter", row.filter);
    text("prefix", row.prefix);
    text("byteDirective", row.byteDirective);
    text("wordDirective", row.wordDirective);
    text("longDirective", row.longDirective);
    text("quadDirective", row.quadDirective);
    number("directives", row.directives);
    number("itemsPerLine", row.itemsPerLine);
    text("byteFormat", row.byteFormat);
    text("wordFormat", row.wordFormat);
    text("separator", row.separator);
    text("lineEnd", row.lineEnd);
    text("suffix", row.suffix);
    number("oneLine", row.oneLine);
    text("label", row.label);
    text("indent", row.indent);
    text("comment", row.comment);
    text("preamble", row.preamble);
    std::string types;
    for (std::string_view t : row.types)
        types += std::string(types.empty() ? "" : " ") + std::string(t);
    text("types", types);
    text("lineBreak", row.lineBreak);
    number("editorLayout", row.editorLayout);
    number("negatives", static_cast<int>(row.negatives));
    number("unicodeEscapes", row.unicodeEscapes);

    const ExportFormat f = applyFormat(row);
    text("applied.prefix", f.prefix);
    text("applied.indent", f.indent);
    text("applied.byteDirective", f.byteDirective);
    text("applied.wordDirective", f.wordDirective);
    number("applied.itemsPerLine", f.itemsPerLine);
    text("applied.byteFormat", f.byteFormat);
    text("applied.wordFormat", f.wordFormat);
    text("applied.separator", f.separator);
    text("applied.lineEnd", f.lineEnd);
    text("applied.lineEndTail", f.lineEndTail);
    text("applied.suffix", f.suffix);
    number("applied.oneLine", f.oneLine);
    return out.str();
}

// The texts the user sees and the tools read (names, box items, hints,
// save filters, directives, templates), checked once by hand in
// golden/format-table.txt, so that an edit to any row shows as a diff.
TEST(FormatTable, EveryRowAndItsAppliedRecordAsReviewed) {
    std::string all;
    for (int i = 0; i < kAllFormatCount; ++i)
        all += describe(i, formatRow(i)) + "\n";
    compareWithGolden("format-table.txt", all);
}

TEST(FormatTable, IndentFollowsTheStoredPrefixWithAtLeastOneBlank) {
    FormatRow row = formatTable[5];
    row.prefix = "";
    EXPECT_EQ(applyFormat(row).indent, " ");
    row.prefix = "%d";
    EXPECT_EQ(applyFormat(row).indent, "  ");
    row.prefix = "X";
    EXPECT_EQ(applyFormat(row).indent, " ");
    row.prefix = "tab%dle";
    EXPECT_EQ(applyFormat(row).indent, "       ");
}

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
