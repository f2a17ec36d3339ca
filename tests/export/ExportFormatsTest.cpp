// The output formats, row by row, and the opening the writer makes of each.
#include "ExportFormats.h"
#include "GoldenFile.h"
#include "TableWriter.h"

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

// Every column of a row and the prefix and indent the writer makes of it,
// one "name: value" line each.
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
    number("widths", row.widths);
    std::string readers;
    for (std::string_view r : row.readers)
        readers += std::string(readers.empty() ? "" : " ") + std::string(r);
    text("readers", readers);
    text("lineAddress", row.lineAddress);
    text("startAddress", row.startAddress);
    number("maxPerLine", row.maxPerLine);
    number("records", static_cast<int>(row.records));
    number("flushLeft", row.flushLeft);

    const TableOpening opening = tableOpening(row, row.label, row.types[0]);
    text("applied.prefix", opening.prefix);
    text("applied.indent", opening.indent);
    return out.str();
}

// The texts the user sees and the tools read (names, box items, hints,
// save filters, directives, templates), checked once by hand in
// golden/format-table.txt, so that an edit to any row shows as a diff.
TEST(FormatTable, EveryRowAndItsOpeningAsReviewed) {
    std::string all;
    for (int i = 0; i < kAllFormatCount; ++i)
        all += describe(i, formatRow(i)) + "\n";
    compareWithGolden("format-table.txt", all);
}

TEST(FormatTable, IndentFollowsTheStoredPrefixWithAtLeastOneBlank) {
    FormatRow row = formatTable[5];
    const struct {
        std::string_view prefix, label, indent;
    } cases[] = {
        {"", "sinus", " "},
        {"%d", "sinus", "  "},
        {"X", "sinus", " "},
        {"tab%dle", "sinus", "       "},
        // The label is put in before the prefix is measured.
        {"int %s[] = {", "sinus", std::string_view("               ")},
        {"int %s[] = {", "a_longer_name", std::string_view("                       ")},
    };
    for (const auto &c : cases) {
        row.prefix = c.prefix;
        EXPECT_EQ(tableOpening(row, c.label, "").indent, c.indent) << c.prefix << " " << c.label;
    }
    // A row's own indent stands whatever the prefix.
    row.indent = "    ";
    EXPECT_EQ(tableOpening(row, "a_longer_name", "").indent, "    ");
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
