// Marked blocks in a file's text: found with their design, refused with the
// file and line when their markers do not pair up.
#include "MarkedBlock.h"

#include "DesignFile.h"
#include "GeneratorExport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brevolin {
namespace {

// A design with text that JSON escapes and comments may not keep as it is.
Design awkwardDesign(int format) {
    Design d;
    d.format = format;
    d.points = 12;
    d.slots[1].formula = "max(sin(x*pi/90), 0)";
    d.mixed = {true, true, false, false};
    d.comment = "line one\nline \"two\" \\ back\\slash, coding: latin-1 -*- coding=x \u00e9t\u00e9 "
                "\U0001F600 \u2028 end \\u000a \\";
    d.output.label = "tbl";
    d.output.block = true;
    return d;
}

TEST(MarkedBlock, EveryFormatWithCommentsCarriesItsDesignBackUnchanged) {
    int tried = 0;
    for (int f = 0; f < kAllFormatCount; ++f) {
        const FormatRow &row = formatRow(f);
        if (row.comment.empty())
            continue;
        SCOPED_TRACE(std::string(row.cliName));
        ++tried;
        const Design d = awkwardDesign(f);
        const std::string text = "before\n" + blockText("tbl", d, row, "TABLE\n", "\n") + "after";
        const std::vector<MarkedBlock> blocks = findBlocks(text, "t.src");
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].name, "tbl");
        EXPECT_EQ(blocks[0].beginLine, 2u);
        EXPECT_EQ(blocks[0].designLine, 3u);
        EXPECT_EQ(text.substr(blocks[0].tableStart, blocks[0].endStart - blocks[0].tableStart),
                  "TABLE\n");
        EXPECT_EQ(blockDesign(blocks[0], "t.src"), d);

        // The design's line: ASCII only (the editor's rows are ASCII files),
        // no "coding:" for Python to read as the file's encoding, and in
        // Java no \u escape but the backslash's own, which starts none.
        std::string line =
            text.substr(blocks[0].innerStart, blocks[0].tableStart - blocks[0].innerStart);
        ASSERT_TRUE(line.ends_with("\n")) << "one line";
        line.pop_back();
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
        })) << line;
        EXPECT_EQ(line.find("coding:"), std::string::npos) << line;
        EXPECT_EQ(line.find("coding="), std::string::npos) << line;
        if (!row.unicodeEscapes) {
            EXPECT_EQ(commentText(line, row), line) << "the comment writer would change it";
        } else {
            for (std::size_t at = 0; (at = line.find('\\', at)) != std::string::npos; ++at)
                EXPECT_EQ(line.compare(at, 6, "\\u005c"), 0) << line;
        }
    }
    EXPECT_GE(tried, 30);
}

TEST(MarkedBlock, OffsetsFollowTheFileAndItsLineBreaks) {
    // CR LF lines, blocks indented, a design written by hand over three
    // lines, a block with no design, no line break at the very end.
    const std::string text = "x:\r\n"
                             "    ; brevolin-begin one\r\n"
                             "    ; {\"brevolin-design\": 1,\r\n"
                             "    ;  \"points\": 4,\r\n"
                             "    ;  \"format\": \"ca65\"}\r\n"
                             "old\r\n"
                             "    ; brevolin-end one\r\n"
                             "// brevolin-begin two\n"
                             "// brevolin-end two";
    const std::vector<MarkedBlock> blocks = findBlocks(text, "t.s");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].lineBreak, "\r\n");
    EXPECT_EQ(blocks[0].opener, ";");
    EXPECT_EQ(text.substr(blocks[0].tableStart, blocks[0].endStart - blocks[0].tableStart),
              "old\r\n");
    EXPECT_EQ(blocks[0].endLine, 7u);
    Design expected;
    expected.points = 4;
    expected.format = findAnyFormat("ca65");
    EXPECT_EQ(blockDesign(blocks[0], "t.s"), expected);

    EXPECT_EQ(blocks[1].lineBreak, "\n");
    EXPECT_EQ(blocks[1].opener, "//");
    EXPECT_EQ(blocks[1].tableStart, blocks[1].endStart);
    EXPECT_EQ(text.substr(blocks[1].endStart), "// brevolin-end two");
    EXPECT_THROW(blockDesign(blocks[1], "t.s"), DesignError);

    // Text that only looks like a marker is none.
    EXPECT_TRUE(findBlocks("; brevolin-beginning x\nint a; // brevolin-begin y\n", "t").empty());
}

TEST(MarkedBlock, BrokenMarkersAndDesignsNameTheFileAndLine) {
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"a\n; brevolin-begin s\nb\n", "t.s:2: brevolin-begin s has no brevolin-end s after it"},
        {"; brevolin-end s\n", "t.s:1: brevolin-end s has no brevolin-begin before it"},
        {"; brevolin-begin s\n; brevolin-end t\n", "t.s:2: brevolin-end t ends the block s"},
        {"; brevolin-begin s\n; brevolin-begin t\n; brevolin-end t\n; brevolin-end s\n",
         "t.s:2: brevolin-begin t inside the block s (begun on line 1); blocks do not nest"},
        {"; brevolin-begin s\n; brevolin-end s\n\n; brevolin-begin s\n; brevolin-end s\n",
         "t.s:4: a second block named s (the first begins on line 1)"},
        {"; brevolin-begin\n; brevolin-end\n", "t.s:1: brevolin-begin needs one name after it"},
        {"; brevolin-begin a b\n", "t.s:1: brevolin-begin needs one name after it"},
        {"; brevolin-begin s\n; {\"brevolin-design\": 1,\n; brevolin-end s\n",
         "t.s:3: the design of block s (from line 2) ends before its closing brace"},
        {"; brevolin-begin s\n; {\"brevolin-design\": 1,\nx\n; brevolin-end s\n",
         "t.s:3: the design of block s (from line 2) ends before its closing brace"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            findBlocks(c.text, "t.s");
            ADD_FAILURE() << "accepted";
        } catch (const BlockError &e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }

    // The design's own errors: the file, the line and the field, or where
    // in the file the JSON breaks.
    const struct {
        const char *text;
        const char *message;
    } designs[] = {
        {"x\n; brevolin-begin s\n; {\"brevolin-design\": 1, \"points\": 0}\n; brevolin-end s\n",
         "t.s:3: the number of points (\"points\"): 0 is out of range 1..1048576"},
        {"; brevolin-begin s\n  ;  {\"brevolin-design\": 1,\n  ;  \"points\" 3}\n; brevolin-end "
         "s\n",
         "t.s:3:15: not JSON: expected ':'"},
        {"; brevolin-begin s\n; brevolin-end s\n", "t.s:1: block s holds no design"},
    };
    for (const auto &c : designs) {
        SCOPED_TRACE(c.text);
        const std::vector<MarkedBlock> blocks = findBlocks(c.text, "t.s");
        ASSERT_EQ(blocks.size(), 1u);
        try {
            blockDesign(blocks[0], "t.s");
            ADD_FAILURE() << "accepted";
        } catch (const DesignError &e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

} // namespace
} // namespace brevolin
