// The table text writer: number templates, byte/word form, line layout,
// the buffer the text goes out through, and the editor's clipboard and file
// views of the text.
#include "TableWriter.h"
#include "Errors.h"
#include "ExportFormats.h"
#include "GeneratorExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace brevolin {
namespace {

using Lines = std::vector<std::string>;

// Rows are picked by their index in formatTable, and the tests below rely on that numbering: row 0
// writes the one-line CSV record, row 5 the C array and row 9 the Delphi array. The index must be
// one the table has.
const FormatRow &format(int row) {
    return formatTable[static_cast<std::size_t>(row)];
}

// The pieces of text between the breaks, the last one too.
Lines split(std::string_view text, std::string_view lineBreak) {
    // Cuts at each occurrence of lineBreak and keeps what follows the last one, so a text ending
    // in a break gives a trailing empty piece: split("a\r\nb\r\n", "\r\n") gives {"a", "b", ""},
    // and an empty text gives {""}.
    Lines lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(lineBreak, from)) != std::string_view::npos;
         from = at + lineBreak.size())
        lines.emplace_back(text.substr(from, at - from));
    lines.emplace_back(text.substr(from));
    return lines;
}

// The lines of a file's bytes, each ended by CR LF.
Lines linesOf(const std::string &fileBytes) {
    // Every line, the last included, must end in CR LF, so the split leaves one empty piece at the
    // end; it is checked and dropped. Empty file bytes give {""} and so no lines at all, which is
    // what the empty CSV case expects.
    Lines lines = split(fileBytes, "\r\n");
    EXPECT_EQ(lines.back(), "") << "no CR LF after the last line";
    lines.pop_back();
    return lines;
}

// One table of a made-up row, with the row's label, in byte or word form
// from the minimum and maximum.
Lines writeRecord(const FormatRow &row, std::int32_t minimum, std::int32_t maximum,
                  const std::vector<long double> &values) {
    std::string text;
    // This path goes around TableText: the values are rounded with roundTable and the text is
    // gathered through a TextOut, so a made-up row can be written without being placed in
    // formatTable.
    TextOut out([&](std::string_view piece) { text.append(piece); });
    // Byte or word directive and template come from useWordForm on the two bounds alone.
    writeTable(roundTable(values), row,
               TableChoices{.label = row.label, .wordForm = useWordForm(minimum, maximum)}, out);
    // TextOut holds text in its buffer; flushing hands the rest to the lambda, and without it the
    // end of the text would be missing from text.
    out.flush();
    // Split on the row's own lineBreak, not on CR LF, because nothing here turns the text into
    // file bytes.
    return split(text, row.lineBreak);
}

// n whole numbers counting up from 'from': count(4, 9) gives 9, 10, 11, 12, which the word
// template "[%.3x]" later prints as [009] to [00C].
std::vector<long double> count(int n, int from = 0) {
    std::vector<long double> v;
    for (int k = 0; k < n; ++k)
        v.push_back(from + k);
    return v;
}

TableText memoOf(int row, std::int32_t minimum, std::int32_t maximum,
                 const std::vector<long double> &values) {
    TableText memo;
    writeTableText(values, format(row), minimum, maximum, memo);
    return memo;
}

// The lines of the saved file bytes, each checked to end in CR LF.
Lines write(int row, std::int32_t minimum, std::int32_t maximum,
            const std::vector<long double> &values) {
    return linesOf(memoOf(row, minimum, maximum, values).fileBytes());
}

// ---- number templates -------------------------------------------------------

TEST(FormatNumber, AppliesTemplates) {
    // Hex templates print negatives as their 64-bit two's complement in upper case, and a
    // precision pads with zeros without cutting: "$%.2x" with 260 gives "$104", with -5 gives
    // "$FFFFFFFFFFFFFFFB". The int64 extremes check that neither sign nor digits go wrong at the
    // ends of the range.
    const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char *format;
        std::int64_t value;
        const char *expected;
    } cases[] = {
        {"%d", 0, "0"},
        {"%d", 42, "42"},
        {"%d", -1, "-1"},
        {"%d", kMax, "9223372036854775807"},
        {"%d", kMin, "-9223372036854775808"},
        {"$%.2x", 0, "$00"},
        {"$%.2x", 171, "$AB"},
        {"$%.2x", 260, "$104"},
        {"$%.2x", -5, "$FFFFFFFFFFFFFFFB"},
        {"$%.2x", kMin, "$8000000000000000"},
        {"$%4.4x", 1000, "$03E8"},
        {"$%4.4x", -1000, "$FFFFFFFFFFFFFC18"},
        {"$%4.4x", 0x12345, "$12345"},
        {"0%.2xh", -100, "0FFFFFFFFFFFFFF9Ch"},
        {"0%.2xh", 100, "064h"},
        {"0%.4xh", 255, "000FFh"},
        {"0%.4xh", -1, "0FFFFFFFFFFFFFFFFh"},
        // general forms the table does not use yet
        {"%6.2x", 10, "    0A"},
        {"%5d", -3, "   -3"},
        {"%.3d", -7, "-007"},
        {"%X", 48879, "BEEF"},
        {"100%% %d", 7, "100% 7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatNumber(c.format, c.value), c.expected)
            << '"' << c.format << "\" with " << c.value;
}

// A template needs exactly one conversion. "%%" is a literal percent and counts as none, so "%%"
// alone fails while "100%% %d" above passes. Incomplete conversions, unknown ones such as %q or
// %s, and a width of 999 are refused too.
TEST(FormatNumber, RejectsTemplatesWithoutExactlyOneConversion) {
    for (const char *bad : {"", "abc", "%", "%d%d", "%q", "%.2", "%4.", "%s", "%999d", "%%"})
        EXPECT_THROW(formatNumber(bad, 1), std::invalid_argument) << '"' << bad << '"';
}

// ---- byte form and word form -------------------------------------------------

TEST(WordForm, ChosenFromMinimumAndMaximumOnly) {
    // Only the two bounds decide, and the cases pin each edge: 0..255, -1..255 and -256..0 stay in
    // byte form, while one step further, 0..256, -2..255 or -257..0, switches to words. A minimum
    // above the maximum, as in 300..200, and the single value INT32_MIN give byte form.
    const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    const std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::int32_t minimum, maximum;
        bool word;
    } cases[] = {
        {0, 255, false},  {0, 256, true},  {-1, 255, false}, {-2, 255, true},   {-100, 100, false},
        {-256, 0, false}, {-257, 0, true}, {256, 256, true}, {300, 200, false}, {lo, hi, true},
        {hi, lo, false},  {lo, 0, true},   {0, hi, true},    {hi, hi, true},    {lo, lo, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(useWordForm(c.minimum, c.maximum), c.word)
            << "minimum " << c.minimum << ", maximum " << c.maximum;
}

TEST(WordForm, PicksDirectiveAndNumberFormatForTheWholeTable) {
    // 1000 does not fit a byte, yet with bounds 0..255 it is still written in byte form and
    // unclipped: as 1000 in decimal and $3E8 in hex, where word form pads it to $03E8. Row 1
    // breaks after six values; rows 3 and 4 keep all seven on one line.
    const std::vector<long double> values = {1, 2, 3, 4, 5, 6, 1000};
    EXPECT_EQ(write(1, 0, 255, values), (Lines{"SINUS .byte 1,2,3,4,5,6", "      .byte 1000"}));
    EXPECT_EQ(write(1, 0, 256, values), (Lines{"SINUS .word 1,2,3,4,5,6", "      .word 1000"}));
    EXPECT_EQ(write(2, -1, 255, values),
              (Lines{"SINUS .byte $01,$02,$03,$04,$05,$06", "      .byte $3E8"}));
    EXPECT_EQ(write(2, -2, 255, values),
              (Lines{"SINUS .word $0001,$0002,$0003,$0004,$0005,$0006", "      .word $03E8"}));
    EXPECT_EQ(write(3, 0, 256, values), (Lines{"SINUS dw 1,2,3,4,5,6,1000"}));
    EXPECT_EQ(write(4, 0, 255, values), (Lines{"SINUS db 001h,002h,003h,004h,005h,006h,03E8h"}));
    // Decimal rows without directives look the same in both forms.
    EXPECT_EQ(write(5, 0, 255, values), write(5, 0, 256, values));
}

TEST(WordForm, HexValuesAtTheEdgesOfFormat2) {
    // Values outside the bounds are printed as they are: byte-form hex grows past two digits, and
    // negatives take all sixteen digits in either form.
    EXPECT_EQ(write(2, 0, 255, {260, -5}), (Lines{"SINUS .byte $104,$FFFFFFFFFFFFFFFB"}));
    EXPECT_EQ(write(2, 0, 1000, {1000, -1000}), (Lines{"SINUS .word $03E8,$FFFFFFFFFFFFFC18"}));
}

// ---- layout -------------------------------------------------------------------

struct LayoutCase {
    const char *name;
    int row;
    std::int32_t minimum, maximum;
    std::vector<long double> values;
    Lines lines;
};

// Each LayoutCase is compared line by line with the file bytes that write() returns.
class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, WritesExactLines) {
    const LayoutCase &c = GetParam();
    EXPECT_EQ(write(c.row, c.minimum, c.maximum, c.values), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    TableText, Layout,
    testing::Values(
        // The four worked examples.
        LayoutCase{"Hex6502TwoLines",
                   2,
                   0,
                   255,
                   {128, 207, 255, 255, 207, 128, 48, 0, 0, 48},
                   {"SINUS .byte $80,$CF,$FF,$FF,$CF,$80", "      .byte $30,$00,$00,$30"}},
        LayoutCase{"C32ValuesEndsInBlankLine",
                   5,
                   0,
                   255,
                   count(32),
                   {"int sinus[] = {0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,",
                    "               16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31};", " "}},
        LayoutCase{"DelphiCountInPrefix",
                   9,
                   0,
                   1000,
                   {0, 499.5L, 1000.5L},
                   {"sinus : array[1..3] of Integer = (0,500,1000);"}},
        LayoutCase{"X86HexNegativeAndTies",
                   4,
                   -100,
                   100,
                   {-100, 0, 100, 2.5L, 3.5L, -2.5L},
                   {"SINUS db 0FFFFFFFFFFFFFF9Ch,000h,064h,002h,004h,0FFFFFFFFFFFFFFFEh"}},
        // Empty tables: prefix, directive and suffix on one line.
        LayoutCase{"CEmpty", 5, 0, 255, {}, {"int sinus[] = {};"}},
        LayoutCase{"DelphiEmpty", 9, 0, 255, {}, {"sinus : array[1..0] of Integer = ();"}},
        LayoutCase{"CsvEmptyIsNoLine", 0, 0, 255, {}, {}},
        LayoutCase{"Asm6502Empty", 1, 0, 255, {}, {"SINUS .byte "}},
        // Exactly one full line, then the single-blank line.
        LayoutCase{"Asm6502ExactlyOneLine", 1, 0, 255, count(6), {"SINUS .byte 0,1,2,3,4,5", " "}},
        LayoutCase{"CExactlyOneLine",
                   5,
                   0,
                   255,
                   count(16),
                   {"int sinus[] = {0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15};", " "}},
        LayoutCase{
            "COneMoreThanALine",
            5,
            0,
            255,
            count(17),
            {"int sinus[] = {0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,", "               16};"}},
        LayoutCase{"Asm6502TwoFullLines",
                   1,
                   0,
                   255,
                   count(12),
                   {"SINUS .byte 0,1,2,3,4,5", "      .byte 6,7,8,9,10,11", " "}},
        LayoutCase{"PerlIndentTenBlanks",
                   8,
                   -5,
                   5,
                   count(18, -9),
                   {"@sinus = (-9,-8,-7,-6,-5,-4,-3,-2,-1,0,1,2,3,4,5,6,", "          7,8);"}},
        LayoutCase{"JavaScriptSingleValue", 7, 0, 255, {7}, {"sinus = new Array(7);"}},
        // Ties go to the even neighbour; values are not clipped.
        LayoutCase{"CsvTiesToEven",
                   0,
                   0,
                   255,
                   {0.5L, 1.5L, 2.5L, -2.5L, -0.5L, -1.5L, 3.49L, 127.5L, 128.5L, 300.7L},
                   {"0,2,2,-2,0,-2,3,128,128,301"}}),
    [](const testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

// With 256 values the prefix "sinus : array[1..256] of Integer = (" is 36 characters, so the first
// value starts one column past the 35-blank indent of the later lines. Sixteen values per line
// give 16 lines, and since the last one is full, the one-blank line follows.
TEST(TableText, DelphiPrefixGrowsWithTheCountButIndentStaysAt35) {
    const Lines lines = write(9, 0, 255, count(256));
    ASSERT_EQ(lines.size(), 17u); // 16 full lines and the single-blank line
    EXPECT_EQ(lines[0].substr(0, 37), "sinus : array[1..256] of Integer = (0");
    EXPECT_EQ(lines[1].substr(0, 38), std::string(35, ' ') + "16,");
    EXPECT_EQ(lines[15], std::string(35, ' ') +
                             "240,241,242,243,244,245,246,247,248,249,250,251,252,253,254,255);");
    EXPECT_EQ(lines[16], " ");

    // With 10 to 99 values the first line's values start in column 35 too.
    const Lines two = write(9, 0, 255, count(20));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].find('('), 34u);
    EXPECT_EQ(two[1], std::string(35, ' ') + "16,17,18,19);");
}

// A CSV table is one record: one line however many values, and no blank
// line after it, also at and past the other rows' line length.
TEST(TableText, CsvIsOneLineHoweverLong) {
    // Sizes around 65535 and far beyond check that the record is never broken; the file bytes
    // carry exactly one CR LF and the clipboard text none.
    for (const int n : {65534, 65535, 65536, 131070, 200000}) {
        SCOPED_TRACE(n);
        const std::vector<long double> values = count(n);
        const TableText memo = memoOf(0, 0, 255, values);
        std::string expected;
        for (int k = 0; k < n; ++k)
            expected += (k ? "," : "") + std::to_string(k);
        EXPECT_EQ(linesOf(memo.fileBytes()), Lines{expected});
        EXPECT_EQ(memo.fileBytes(), expected + "\r\n");
        EXPECT_EQ(memo.text(), expected);
    }
    // The one-line rule is the CSV row's own: a made-up row with the same
    // line length still breaks.
    FormatRow row = formatTable[0];
    // A copy of the CSV row with oneLine off and three values per line breaks after 0,1,2, and its
    // second line starts with the row's indent.
    row.oneLine = false;
    row.itemsPerLine = 3;
    EXPECT_EQ(writeRecord(row, 0, 255, count(4)), (Lines{"0,1,2", " 3"}));
}

TEST(TableText, EveryFieldOfARowIsUsed) {
    // A made-up dialect so that a line end, a non-comma separator and the
    // label show.
    FormatRow row;
    // The prefix takes the label and then the value count, giving "T5:" and "T4:".
    row.prefix = "%s%d:";
    row.label = "T";
    row.indent = "..";
    row.byteDirective = "b ";
    row.wordDirective = "w ";
    row.itemsPerLine = 2;
    row.byteFormat = "<%d>";
    row.wordFormat = "[%.3x]";
    row.separator = ";";
    // lineEnd goes after every line but the last, which gets the suffix instead.
    row.lineEnd = "+\\";
    row.suffix = "!";
    row.editorLayout = true;

    // Five values at two per line leave a short last line, so no blank line follows; in the
    // word-form call four values fill both lines exactly, and the one-blank line is added.
    EXPECT_EQ(writeRecord(row, 0, 255, count(5)),
              (Lines{"T5:b <0>;<1>+\\", "..b <2>;<3>+\\", "..b <4>!"}));
    EXPECT_EQ(writeRecord(row, 0, 256, count(4, 9)),
              (Lines{"T4:w [009];[00A]+\\", "..w [00B];[00C]!", " "}));
    // Only the editor's layout adds the line holding one blank.
    row.editorLayout = false;
    EXPECT_EQ(writeRecord(row, 0, 256, count(4, 9)),
              (Lines{"T4:w [009];[00A]+\\", "..w [00B];[00C]!"}));

    // A line length of zero is refused with std::invalid_argument.
    row.itemsPerLine = 0;
    EXPECT_THROW(writeRecord(row, 0, 255, count(4)), std::invalid_argument);
}

// The text reaches the receiver in order and whole, in pieces that are
// never empty, also when one put() is larger than the buffer.
TEST(TextOut, HandsOnEveryCharacterInOrder) {
    std::vector<std::string> pieces;
    TextOut out([&](std::string_view piece) { pieces.emplace_back(piece); });
    // A fresh TextOut reports empty, and flushing it then hands on nothing, so the receiver never
    // sees an empty piece.
    EXPECT_TRUE(out.empty());
    out.flush();
    EXPECT_TRUE(pieces.empty());
    std::string expected;
    for (int k = 0; k < 30000; ++k) {
        const std::string number = std::to_string(k) + ",";
        if (k % 2 == 0) {
            out.put(number);
        } else {
            // room() lends space for up to kMaxRoom characters and done() takes the end of what
            // was written there; odd numbers go this way and even ones through put(), so the two
            // paths must keep their order when mixed.
            char *at = out.room(TextOut::kMaxRoom);
            out.done(std::copy(number.begin(), number.end(), at));
        }
        expected += number;
    }
    // This single put is larger than the buffer, as the test's comment says; it must still arrive
    // whole and in its place.
    const std::string big(200000, 'x');
    out.put(big);
    expected += big;
    EXPECT_FALSE(out.empty());
    // last() gives the most recent character, and it still does after a flush has emptied the
    // buffer.
    EXPECT_EQ(out.last(), 'x');
    out.flush();
    EXPECT_EQ(out.last(), 'x');
    std::string joined;
    for (const std::string &p : pieces) {
        EXPECT_FALSE(p.empty());
        joined += p;
    }
    // More than three pieces shows the text went out in several deliveries, not in one at the end.
    EXPECT_GT(pieces.size(), 3u);
    EXPECT_EQ(joined, expected);
}

TEST(TableText, UnconvertibleValueRaisesAndKeepsTheOldText) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    // NaN, both infinities, ±1e30 and 2^63, the first value past the int64 maximum, cannot become
    // int64. Each must raise BrevolinError of kind InvalidOp, and the memo filled by the earlier
    // call must keep its bytes, so the failure has to come before the old text is replaced.
    for (long double bad : {nan, inf, -inf, 1e30L, -1e30L, 9223372036854775808.0L}) {
        TableText memo;
        writeTableText(count(3), format(5), 0, 255, memo);
        const std::string before = memo.fileBytes();
        try {
            writeTableText(std::vector<long double>{1, 2, bad, 4}, format(5), 0, 255, memo);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const BrevolinError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::InvalidOp) << bad;
            EXPECT_STREQ(e.what(), "Invalid floating point operation");
        }
        EXPECT_EQ(memo.fileBytes(), before) << bad;
    }
    // The extremes that still fit in 64 bits are written.
    TableText memo;
    // The exact bounds of int64 are still accepted and printed in full.
    writeTableText(std::vector<long double>{-9223372036854775808.0L, 9223372036854775807.0L},
                   format(0), 0, 255, memo);
    EXPECT_EQ(memo.text(), "-9223372036854775808,9223372036854775807");
}

// ---- memo: clipboard text and file bytes ------------------------------------

TEST(TableText, ClipboardTextAndFileBytes) {
    const TableText c32 = memoOf(5, 0, 255, count(32));
    const std::string l1 = "int sinus[] = {0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,";
    const std::string l2 = "               16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31};";
    // text() is the clipboard view: the same lines joined by CR LF but with no break after the
    // last one, here the one-blank line, while fileBytes() ends every line with CR LF.
    EXPECT_EQ(c32.text(), l1 + "\r\n" + l2 + "\r\n ");
    EXPECT_EQ(c32.fileBytes(), l1 + "\r\n" + l2 + "\r\n \r\n");

    const TableText one = memoOf(9, 0, 1000, {0, 499.5L, 1000.5L});
    EXPECT_EQ(one.text(), "sinus : array[1..3] of Integer = (0,500,1000);");
    EXPECT_EQ(one.fileBytes(), "sinus : array[1..3] of Integer = (0,500,1000);\r\n");

    // One empty line, which gets no line break.
    const TableText csvEmpty = memoOf(0, 0, 255, {});
    // An empty CSV table is a single empty last line, so neither view gets a break.
    EXPECT_EQ(csvEmpty.text(), "");
    EXPECT_EQ(csvEmpty.fileBytes(), "");
}

// Empty lines keep their breaks, except a last one: made-up rows whose
// prefix holds an empty line and whose suffix ends in one.
TEST(TableText, OnlyALastEmptyLineGetsNoBreak) {
    FormatRow row = formatTable[5];
    // With an empty table the C row writes just its prefix and suffix. Each "\n" in them becomes
    // CR LF, and the empty line between a and b keeps its break. The suffix's "\n" makes an empty
    // last line, which gets no break, so removing the suffix changes nothing.
    row.prefix = "a\n\nb";
    row.suffix = "\n";
    TableText memo;
    writeTableText({}, row, 0, 255, memo);
    EXPECT_EQ(memo.fileBytes(), "a\r\n\r\nb\r\n");
    EXPECT_EQ(memo.text(), "a\r\n\r\nb");
    row.suffix = "";
    writeTableText({}, row, 0, 255, memo);
    EXPECT_EQ(memo.fileBytes(), "a\r\n\r\nb\r\n");
    EXPECT_EQ(memo.text(), "a\r\n\r\nb");
    // With both prefix and suffix empty, the whole text is one empty line, which gives no bytes at
    // all.
    row.prefix = "";
    writeTableText({}, row, 0, 255, memo);
    EXPECT_EQ(memo.fileBytes(), "");
    EXPECT_EQ(memo.text(), "");
}

TEST(TableText, WriterReplacesThePreviousText) {
    TableText memo;
    // Writing again into the same memo replaces the 40-value 6502 table entirely; none of its
    // lines survive.
    writeTableText(count(40), format(1), 0, 255, memo);
    writeTableText(std::vector<long double>{1, 2}, format(5), 0, 255, memo);
    EXPECT_EQ(linesOf(memo.fileBytes()), (Lines{"int sinus[] = {1,2};"}));
}

} // namespace
} // namespace brevolin
