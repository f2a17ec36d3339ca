// Reading pasted tables: every format the writer makes reads back to its
// numbers, the forms people paste from elsewhere read as they mean, and
// text that is not a table is refused at the place it goes wrong.
#include "TableReader.h"

#include "ExportFormats.h"
#include "GeneratorExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace brevolin {
namespace {

using Ints = std::vector<std::int64_t>;

bool hasReading(const ReadTable &t, const Ints &values) {
    return std::any_of(t.readings.begin(), t.readings.end(),
                       [&](const TableReading &r) { return r.values == values; });
}

// The writer's options that a row takes: every row in its plain form, with
// a header where it has comments, in byte-wide hex, and split.
std::vector<std::pair<std::string, TextOptions>> optionsFor(const FormatRow &row) {
    std::vector<std::pair<std::string, TextOptions>> out;
    out.push_back({"plain", {}});
    if (!row.oneLine) {
        TextOptions o;
        o.perLine = 5;
        out.push_back({"per-line 5", o});
    }
    if (!row.comment.empty()) {
        TextOptions o;
        o.header = {"Made by brevolin-cli; this command makes it again:",
                    "brevolin-cli --points 17 --min 0 --max 1000 --wave 3,phases=2 # 12 $34"};
        out.push_back({"header", o});
    }
    if (row.cliName != "json") {
        TextOptions o;
        o.splitLoHi = true;
        out.push_back({"split", o});
    }
    return out;
}

TEST(TableReader, EveryFormatReadsBackToItsNumbers) {
    const std::vector<Ints> tables{
        {0, 12, 127, 128, 200, 255, 254, 3, 99, 1, 0, 17, 45, 250, 128, 64, 32},
        {0, 300, 1023, 512, 7, 1000, 999, 256, 255, 0, 1},
        {-300, -41, 200, 407, 566, 666, 700, 666, 566, 407, 200, -41, -128, 0},
    };
    int checked = 0;
    // Memory images and programmer records (addresses, checksums, radix
    // headers) are not pasted tables; the reader leaves them alone. Nor does
    // it read PIC's D'12' and H'0C' literals yet.
    const std::vector<std::string_view> notRead{
        "mif",      "mif-hex",   "coe",           "coe-hex", "readmemh",
        "readmemb", "vhdl",      "vhdl-hex",      "logisim", "ihex",
        "srec",     "pic-retlw", "pic-retlw-hex", "pic-dt",  "pic-dt-hex"};
    for (int f = 0; f < kAllFormatCount; ++f) {
        const FormatRow &row = formatRow(f);
        if (std::find(notRead.begin(), notRead.end(), row.cliName) != notRead.end())
            continue;
        for (const auto &[what, options] : optionsFor(row)) {
            for (const Ints &values : tables) {
                const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
                std::string text;
                try {
                    text = exportText(values, row, static_cast<std::int32_t>(*lo),
                                      static_cast<std::int32_t>(*hi), options);
                } catch (const ExportError &) {
                    continue; // a width the row cannot write: nothing to read back
                }
                SCOPED_TRACE(std::string(row.cliName) + ", " + what + ":\n" + text);
                const ReadTable read = readTable(text);
                ++checked;
                if (*lo >= 0 && !options.splitLoHi)
                    EXPECT_EQ(read.values(), values);
                else
                    EXPECT_TRUE(hasReading(read, values));
            }
        }
    }
    // Every row and option writes at least the byte table.
    EXPECT_GT(checked, 3 * kAllFormatCount);
}

TEST(TableReader, PastedFormsReadAsMeant) {
    const struct {
        const char *text;
        Ints values;
    } cases[] = {
        {"1 2\t3,4;5", {1, 2, 3, 4}},
        {"$FF, 0xFF, 0FFh, %1010, &HFF, &O17, &B101, 0b11, 101b, 0o17",
         {255, 255, 255, 10, 255, 15, 5, 3, 5, 15}},
        {"-$10, +5, -0x7f", {-16, 5, -127}},
        {"sine:\n  .byte 1,2 ; the rise\n  .byte 3 // more\n", {1, 2, 3}},
        {"        org $1000\nSIZE = 256\nSIZE2 equ 128\ntable   db 10,20\n        db 30",
         {10, 20, 30}},
        {"10 DATA 5,6,7\n20 DATA &H10\n30 REM 99", {5, 6, 7, 16}},
        {"* a 68000 comment 42\n  dc.w $0001,$0002", {1, 2}},
        {"static const unsigned char t[4] = { 0x10u, 0x20U, 0x30ul, 1 }; /* 99 */",
         {16, 32, 48, 1}},
        {"/* a\n 5 6 7\n */ int t[] = {\n 8, 9,\n 10 };\nint other = 3;", {8, 9, 10}},
        {"pub const T: [i16; 3] = [1_000, -2_i16, 3u8];", {1000, -2, 3}},
        {"const t: array[0..2] of Byte = ({ the start } 7, (* mid *) 8, 9);", {7, 8, 9}},
        {"t = [\n  1, 2,  # first\n  3\n]\n", {1, 2, 3}},
        {"[1, 2, 3]", {1, 2, 3}},
        {"@t = (4, 5);", {4, 5}},
        {"1|2|3", {1, 2, 3}},
        {"$FFFFFFFFFFFFFFFF, $0001", {-1, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readTable(c.text).values(), c.values);
    }
}

TEST(TableReader, SplitTablesAndWidthsOfferTheirReadings) {
    // Labelled halves are joined, whatever their order, and only joined.
    const ReadTable split = readTable("t_hi: .byte 1, 0, $FF\nt_lo: .byte 2, 255, $FE\n");
    ASSERT_EQ(split.readings.size(), 2u);
    EXPECT_EQ(split.readings[0].values, (Ints{258, 255, -2}));
    EXPECT_EQ(split.readings[1].values, (Ints{258, 255, 65534}));
    // Halves of different length, or names that do not pair, stay as written.
    EXPECT_EQ(readTable("t_lo: .byte 1, 2\nt_hi: .byte 3\n").values(), (Ints{1, 2, 3}));
    EXPECT_EQ(readTable("a_lo: .byte 1\nb_hi: .byte 3\n").values(), (Ints{1, 3}));
    // Two bare lines may be CSV's halves or one table: both are offered.
    const ReadTable lines = readTable("1,2\n3,4\n");
    EXPECT_EQ(lines.values(), (Ints{1, 2, 3, 4}));
    EXPECT_TRUE(hasReading(lines, {769, 1026}));
    // Words with their top bit set may be two's complement.
    const ReadTable words = readTable("t: .word 65535, 1, 32768");
    EXPECT_EQ(words.values(), (Ints{65535, 1, 32768}));
    EXPECT_TRUE(hasReading(words, {-1, 1, -32768}));
    EXPECT_EQ(readTable("t: .word 5, 1").readings.size(), 1u);
}

TEST(TableReader, TextThatIsNoTableIsRefusedWhereItGoesWrong) {
    const struct {
        const char *text;
        int line;
        int column;
        const char *says;
    } cases[] = {
        {"1, 2, x3, 4", 1, 7, "'x3' is not a number"},
        {"1, 2.5, 3", 1, 4, "'2.5' is not a whole number"},
        {".byte 1, 2\n.byte 3, ?, 4", 2, 10, "'?' where a number or separator belongs"},
        {"int t[] = {1, 2, +};", 1, 18, "'+' where a number"},
        {"$FG", 1, 1, "'$FG' is not a number"},
        {"db 99999999999999999999", 1, 4, "too large"},
        {"", 0, 0, "no numbers found"},
        {"hello world\n", 0, 0, "no numbers found"},
        {"t: .word label+2", 1, 10, "'label' is not a number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            readTable(c.text);
            ADD_FAILURE() << "read without an error";
        } catch (const TableReadError &e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.column(), c.column);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            if (c.line > 0) {
                EXPECT_EQ(
                    std::string(e.what()).rfind("line " + std::to_string(c.line) + ", column ", 0),
                    0u);
            }
        }
    }
}

} // namespace
} // namespace brevolin
