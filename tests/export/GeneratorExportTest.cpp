// The generator's export: widths and two's complement, width errors, labels,
// split tables, headers and binary tables. The editor's rows must come out
// exactly as the editor writes them when no generator option is given.
#include "GeneratorExport.h"
#include "ExportFormats.h"
#include "TableWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace brevolin {
namespace {

using Ints = std::vector<std::int64_t>;
using namespace std::string_literals;
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

// Looks a format up by its command-line name across both the editor's rows and the generator's. A
// negative index throws invalid_argument naming the format, so a misspelt name in a test fails
// with that name instead of reaching formatRow with -1.
const FormatRow &row(std::string_view name) {
    const int index = findAnyFormat(name);
    if (index < 0)
        throw std::invalid_argument("no format " + std::string(name));
    return formatRow(index);
}

// Passes the arguments on to exportText in its own order: values, row, minimum, maximum, options.
// With the defaults the range is 0..0, so only the values decide an automatic width; for example
// ca65 with 0..0 and {70000} gives .dword.
std::string text(std::string_view format, const Ints &values, TextOptions options = {},
                 std::int32_t minimum = 0, std::int32_t maximum = 0) {
    return exportText(values, row(format), minimum, maximum, options);
}

// Sets perLine to 100 so that every table in the width cases stays on one line and each expected
// string holds a single data line.
TextOptions width(WidthChoice w) {
    TextOptions o;
    o.width = w;
    o.perLine = 100;
    return o;
}

// Asking findAnyFormat for each row's own name must give back that row's index. If two rows shared
// a name, the later one would get the earlier index, so this also shows the names are unique.
TEST(GeneratorFormats, NamesAreUniqueAndEveryRowIsUsable) {
    for (int i = 0; i < kAllFormatCount; ++i) {
        const FormatRow &r = formatRow(i);
        SCOPED_TRACE(std::string(r.cliName));
        EXPECT_EQ(findAnyFormat(r.cliName), i);
        EXPECT_FALSE(r.itemText.empty());
        // Every row writes a small table without complaint.
        EXPECT_FALSE(text(r.cliName, {1, 2, 3}, {}, 0, 255).empty());
    }
    // kAllFormatCount is one past the last row, so formatRow must refuse it rather than read past
    // the table.
    EXPECT_THROW(formatRow(kAllFormatCount), std::out_of_range);
    // Name lookup ignores case: the upper-case and lower-case spellings find the same row.
    EXPECT_EQ(findAnyFormat("RUST-HEX"), findAnyFormat("rust-hex"));
    // The editor's list stays the editor's.
    EXPECT_EQ(findFormat("ca65"), -1);
}

// For each editor row, the generator's text with no options must match, byte for byte, what the
// editor's own writer puts in a TableText.
TEST(GeneratorFormats, EditorRowsWithoutOptionsGiveTheEditorsBytes) {
    // The halves such as 127.5 and 128.5 make both writers round. exportText gets the values
    // through roundTable, and writeTableText gets the raw long doubles.
    const std::vector<long double> byteValues{0, 127.5L, 255, 3, -1, 128.5L, 17};
    const std::vector<long double> wordValues{-1000, 0, 999.5L, 1000, -5, 300};
    // Only the first kFormatCount rows are the editor's. They are read straight from formatTable,
    // with no name lookup.
    for (int i = 0; i < kFormatCount; ++i) {
        const FormatRow &r = formatTable[static_cast<std::size_t>(i)];
        SCOPED_TRACE(std::string(r.cliName));
        // Each value set comes with the range it is written against: bytes over 0..255, and words
        // over -1000..1000 with negative values.
        for (const auto &[values, lo, hi] :
             {std::tuple{byteValues, 0, 255}, std::tuple{wordValues, -1000, 1000}}) {
            // 16 and 32 fill their last line exactly: a line of one blank follows.
            for (const int n : {0, 3, 16, 18, 21, 32}) {
                // Builds a table of n values by cycling through the set. For example, with n = 18
                // the last index is 17, and 17 % 7 = 3 picks the value 3.
                std::vector<long double> table;
                for (int k = 0; k < n; ++k)
                    table.push_back(values[static_cast<std::size_t>(k) % values.size()]);
                TableText memo;
                writeTableText(table, r, lo, hi, memo);
                // exportText gets an empty TextOptions, so any difference from memo.fileBytes()
                // comes from the generator's handling of the editor's row.
                EXPECT_EQ(exportText(roundTable(table), r, lo, hi, {}), memo.fileBytes());
            }
        }
    }
}

// The edges of each width in both readings: -1 and the most negative value
// signed, the largest value unsigned.
TEST(GeneratorText, TwosComplementAtEveryWidthsEdges) {
    // Each case gives a format, a forced width, the integer values and the whole expected output.
    // Lines end in \n for the generator's dialects and in \r\n for the editor's rows.
    const struct {
        const char *format;
        WidthChoice width;
        Ints values;
        const char *expected;
    } cases[] = {
        {"ca65-hex", WidthChoice::Byte, {-1, -128, 127, 0}, "sinus: .byte $FF,$80,$7F,$00\n"},
        {"ca65-hex", WidthChoice::Byte, {0, 255}, "sinus: .byte $00,$FF\n"},
        {"ca65-hex", WidthChoice::Word, {-1, -32768, 32767}, "sinus: .word $FFFF,$8000,$7FFF\n"},
        {"ca65-hex", WidthChoice::Word, {65535, 0}, "sinus: .word $FFFF,$0000\n"},
        {"ca65-hex",
         WidthChoice::Long,
         {-1, -2147483648LL, 2147483647LL},
         "sinus: .dword $FFFFFFFF,$80000000,$7FFFFFFF\n"},
        {"ca65-hex", WidthChoice::Long, {4294967295LL}, "sinus: .dword $FFFFFFFF\n"},
        {"x86-hex",
         WidthChoice::Quad,
         {-1, kMin64, kMax64},
         "SINUS dq 0FFFFFFFFFFFFFFFFh,08000000000000000h,07FFFFFFFFFFFFFFFh\r\n"},
        {"x86-hex", WidthChoice::Byte, {-5, 1}, "SINUS db 0FBh,001h\r\n"},
        {"6502-hex", WidthChoice::Byte, {-5, 260 - 256}, "SINUS .byte $FB,$04\r\n"},
        {"6502-hex", WidthChoice::Word, {-1000, 1000}, "SINUS .word $FC18,$03E8\r\n"},
        // Assemblers whose directives take unsigned values get the wrap in decimal too.
        {"ca65", WidthChoice::Byte, {-1, -128, 127}, "sinus: .byte 255,128,127\n"},
        {"68000", WidthChoice::Word, {-1, -32768, 32767}, "sinus: dc.w 65535,32768,32767\n"},
        {"68000", WidthChoice::Word, {0, 65535}, "sinus: dc.w 0,65535\n"},
        // The editor's decimal rows keep their minus sign.
        {"x86", WidthChoice::Word, {-1, -32768, 32767}, "SINUS dw -1,-32768,32767\r\n"},
        // Languages with signed literals write a minus sign, in hex too.
        {"c-stdint",
         WidthChoice::Byte,
         {-1, -128, 127},
         "#include <stdint.h>\n\nconst int8_t sinus[3] = {\n    -1, -128, 127\n};\n"},
        {"c-stdint-hex",
         WidthChoice::Byte,
         {-1, -128, 127},
         "#include <stdint.h>\n\nconst int8_t sinus[3] = {\n    -0x01, -0x80, 0x7F\n};\n"},
        {"rust-hex",
         WidthChoice::Long,
         {-1, -2147483648LL, 2147483647},
         "pub const SINUS: [i32; 3] = [\n    -0x00000001, -0x80000000, 0x7FFFFFFF\n];\n"},
        {"rust",
         WidthChoice::Quad,
         {kMin64, kMax64},
         "pub const SINUS: [i64; 2] = [\n    -9223372036854775808, 9223372036854775807\n];\n"},
        {"python-hex",
         WidthChoice::Word,
         {-1, -32768, 32767},
         "sinus = [\n    -0x0001, -0x8000, 0x7FFF\n]\n"},
        {"python-hex", WidthChoice::Word, {65535}, "sinus = [\n    0xFFFF\n]\n"},
    };
    // A negative value is written as its bits in the chosen width. For example, -5 as a byte is
    // 256 - 5 = 251 = $FB, and -1000 as a word is 65536 - 1000 = 64536 = $FC18.
    for (const auto &c : cases) {
        // The trace shows the width as its enum's integer, because WidthChoice has no text form
        // here.
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(static_cast<int>(c.width)));
        EXPECT_EQ(text(c.format, c.values, width(c.width)), c.expected);
    }
}

// Each error must name the value and its index. When a value needs the other reading of the width,
// it must also name the earlier value that fixed the first reading.
TEST(GeneratorText, ValueOutsideTheWidthIsAnErrorNamingValueAndIndex) {
    // The message is matched as a substring, so short entries check only the start of the error.
    const struct {
        const char *format;
        WidthChoice width;
        // In {-100, 5, 127, 200}, -100 needs the signed reading of a byte and 200 needs the
        // unsigned one. The error is raised at 200, index 3, and names -100, index 0, as the value
        // beside it.
        Ints values;
        const char *message;
    } cases[] = {
        {"ca65-hex",
         WidthChoice::Byte,
         {0, 255, 256},
         "value 256 at index 2 does not fit a byte (-128..127 or 0..255)"},
        {"ca65-hex", WidthChoice::Byte, {0, -129}, "value -129 at index 1 does not fit a byte"},
        {"68000", WidthChoice::Word, {65536}, "value 65536 at index 0 does not fit a word"},
        // Values that fit each on its own but need both readings: the bits
        // of -100 and 156 would be the same.
        {"ca65-hex",
         WidthChoice::Byte,
         {-100, 5, 127, 200},
         "value 200 at index 3 does not fit a byte (-128..127 or 0..255) beside value -100 at "
         "index 0"},
        {"ca65-hex",
         WidthChoice::Byte,
         {5, 128, 255, -1, -2},
         "value -1 at index 3 does not fit a byte (-128..127 or 0..255) beside value 128 at "
         "index 1"},
        {"z80",
         WidthChoice::Word,
         {32768, 0, -32768},
         "value -32768 at index 2 does not fit a word (-32768..32767 or 0..65535) beside value "
         "32768 at index 0"},
        {"x86-hex", WidthChoice::Byte, {-1, 255}, "value 255 at index 1 does not fit a byte"},
        {"6502", WidthChoice::Word, {65535, -1}, "value -1 at index 1 does not fit a word"},
        {"ca65",
         WidthChoice::Long,
         {0, 1, -2147483649LL},
         "value -2147483649 at index 2 does not fit a long"},
        // A typed element holds its type's range: signed once any value is negative.
        {"c-stdint",
         WidthChoice::Byte,
         {-1, 128},
         "value 128 at index 1 does not fit a byte (-128..127)"},
        {"c-stdint",
         WidthChoice::Byte,
         {3, 256},
         "value 256 at index 1 does not fit a byte (0..255)"},
        // Auto width: beyond the widest directive the dialect has.
        {"z80",
         WidthChoice::Auto,
         {1, 2, 3, 70000},
         "value 70000 at index 3 does not fit a word, the widest in format z80, (-32768..32767 or "
         "0..65535)"},
        {"z80",
         WidthChoice::Auto,
         {-32768, 13573, 32768},
         "value 32768 at index 2 does not fit a word, the widest in format z80, (-32768..32767 or "
         "0..65535) beside value -32768 at index 0"},
    };
    // No width here keeps the values inside it. The writer must throw ExportError, and reaching
    // ADD_FAILURE means it returned text instead.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        try {
            text(c.format, c.values, width(c.width));
            ADD_FAILURE() << "no error";
        } catch (const ExportError &e) {
            // Printing e.what() on a mismatch shows the actual message next to the expected
            // fragment.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Formats whose values are narrower than the table's.
    const struct {
        const char *format;
        Ints values;
        const char *message;
    } narrow[] = {
        {"pic-retlw",
         {0, 256},
         "value 256 at index 1 does not fit a byte, the widest in format "
         "pic-retlw, (-128..127 or 0..255)"},
        {"pic-dt-hex", {-129}, "does not fit a byte, the widest in format pic-dt-hex"},
        {"vhdl",
         {0, 70000},
         "value 70000 at index 1 does not fit a word, the widest in format "
         "vhdl, (0..65535)"},
        {"avr-progmem", {-1, 4294967296LL}, "value 4294967296 at index 1 does not fit a long"},
    };
    // Same throw-and-match pattern as above, but without a width, so the format's own width is the
    // one named in the message.
    for (const auto &c : narrow) {
        SCOPED_TRACE(c.format);
        try {
            text(c.format, c.values);
            ADD_FAILURE() << "no error";
        } catch (const ExportError &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A width the dialect has no directive for.
    EXPECT_THROW(text("z80", {1}, width(WidthChoice::Long)), ExportError);
    EXPECT_THROW(text("vhdl", {1}, width(WidthChoice::Long)), ExportError);
    EXPECT_THROW(text("6502-hex", {1}, width(WidthChoice::Long)), ExportError);
}

// The chosen width must hold both the stated range and every value. Values outside the range, such
// as -1 against 0..255, still widen the table.
TEST(GeneratorText, AutoWidthIsTheSmallestThatHoldsRangeAndValues) {
    const struct {
        const char *format;
        std::int32_t minimum, maximum;
        Ints values;
        const char *expectedPart;
    } cases[] = {
        {"ca65", 0, 255, {0, 255}, ".byte "},
        {"ca65", -128, 127, {0}, ".byte "},
        {"ca65", -1, 255, {0}, ".word "}, // no byte reading holds -1 and 255
        {"ca65", -100, 200, {0}, ".word "},
        {"ca65", 0, 255, {-1, 0}, ".word "}, // noise below the range
        {"ca65", 0, 256, {0}, ".word "},
        {"ca65", 0, 255, {0, 300}, ".word "}, // noise beyond the range
        {"ca65", -32768, 32767, {0}, ".word "},
        {"ca65", 0, 65535, {0}, ".word "},
        {"ca65", -32768, 32768, {0}, ".dword "},
        {"ca65", 0, 0, {70000}, ".dword "},
        {"c-stdint", 0, 255, {0}, "uint8_t"},
        {"c-stdint", -1, 127, {0}, "int8_t"},
        {"c-stdint", -1, 128, {0}, "int16_t"},
        {"c-stdint", 0, 65535, {0}, "uint16_t"},
        {"c-stdint", 0, 65535, {65536}, "uint32_t"},
        {"c-stdint", -32769, 0, {0}, "int32_t"},
        {"rust", -100, 100, {0}, "[i8; 1]"},
        {"python-hex", 0, 1000, {1000}, "0x03E8"},
    };
    // The trace shows the range as well, because several cases share a format and differ only in
    // minimum and maximum.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.minimum) + ".." +
                     std::to_string(c.maximum));
        // Default options are used, so the width comes from the range and values alone. Only the
        // directive or type name is checked.
        const std::string t = text(c.format, c.values, {}, c.minimum, c.maximum);
        EXPECT_NE(t.find(c.expectedPart), std::string::npos) << t;
    }
    // A range no width of the dialect holds, though the values would fit.
    try {
        // The range -32768..32768 needs 65537 distinct values, one more than a word holds, and
        // z80's widest directive is a word. The writer refuses, although the single value 0 would
        // fit.
        text("z80", {0}, {}, -32768, 32768);
        ADD_FAILURE() << "no error";
    } catch (const ExportError &e) {
        // This message names the range rather than a value and index, since no single value is at
        // fault.
        EXPECT_EQ(std::string(e.what()),
                  "the range -32768..32768 does not fit a word (-32768..32767 or 0..65535)");
    }
    // The editor's rows keep byte or word form unless a width is asked for.
    EXPECT_EQ(text("6502-hex", {-5}, {}, 0, 255), "SINUS .byte $FFFFFFFFFFFFFFFB\r\n");
    // With an automatic width, -5 over -128..127 fits the signed byte reading, so it is written as
    // $FB.
    EXPECT_EQ(text("6502-hex", {-5}, width(WidthChoice::Auto), -128, 127), "SINUS .byte $FB\r\n");
    // Over 0..255, the range needs the unsigned byte reading while -5 needs the signed one. No
    // byte holds both, so the word $FFFB is written.
    EXPECT_EQ(text("6502-hex", {-5}, width(WidthChoice::Auto), 0, 255), "SINUS .word $FFFB\r\n");
}

// Dialects without a packaged tool, against worked examples.
TEST(GeneratorText, WorkedExamplesOfDialectsWithoutATool) {
    // Four values a line, so six values give one full line and one of two.
    TextOptions o;
    o.perLine = 4;
    const Ints values{0, 127, 255, 128, 1, 200};
    // The continuation line starts with spaces as wide as "sinus: ", which lines the directive up
    // under the first one.
    EXPECT_EQ(text("kickass-hex", values, o, 0, 255), "sinus: .byte $00,$7F,$FF,$80\n"
                                                      "       .byte $01,$C8\n");
    // The range -1000..1000 needs a word. wla-dx writes decimal without a sign, so -1 comes out as
    // 65536 - 1 = 65535.
    EXPECT_EQ(text("wla-dx", {-1, 1000, 0}, o, -1000, 1000), "sinus: .dw 65535,1000,0\n");
    EXPECT_EQ(text("wla-dx-hex", values, o, 0, 255), "sinus: .db $00,$7F,$FF,$80\n"
                                                     "       .db $01,$C8\n");
    // Both options persist for the rgbds cases below.
    o.label = "wave_table";
    o.lowercaseHex = true;
    // The range 0..255 would allow bytes, but -2 and 30000 both fit the signed word reading, so dw
    // is written and -2 becomes $fffe.
    EXPECT_EQ(text("rgbds-hex", {-2, 30000, 171, 0}, o, 0, 255),
              "wave_table: dw $fffe,$7530,$00ab,$0000\n");
    // -2 needs the signed reading of a word and 40000 needs the unsigned one. The table widens to
    // dl, and -2 becomes $fffffffe.
    EXPECT_EQ(text("rgbds-hex", {-2, 40000}, o, 0, 255), "wave_table: dl $fffffffe,$00009c40\n");
    EXPECT_EQ(text("rgbds", {70000}, o), "wave_table: dl 70000\n");
    // json takes no label line: the array stands alone.
    EXPECT_EQ(text("json", {-3, 0, 7}), "[\n    -3, 0, 7\n]\n");
}

// Records worked out by hand: the byte count, the address, the type, the
// data and the checksum that makes them sum to zero (Intel) or its ones'
// complement (Motorola).
TEST(GeneratorText, IntelHexAndSRecordsWorkedExamples) {
    // One byte a value, so {1, 2} becomes two data bytes.
    TextOptions o;
    o.binaryWidth = 1;
    // Data record: 02+00+00+00+01+02 = 5, and 0x100 - 5 = 0xFB. The end record :00000001FF has its
    // checksum worked out the same way.
    EXPECT_EQ(text("ihex", {1, 2}, o), ":020000000102FB\n:00000001FF\n");
    // S1 record: 05+00+00+01+02 = 8, and the ones' complement of 8 is F7. S5 gives the count of
    // data records, 0001; its checksum is the complement of 03+00+01 = 4, which is FB.
    EXPECT_EQ(text("srec", {1, 2}, o), "S0030000FC\nS10500000102F7\nS5030001FB\nS9030000FC\n");
    // From 0x1FFFF, two bytes a word, high byte first: the first byte in
    // segment 1, the rest after an extended address record for segment 2.
    o.binaryWidth = 2;
    // Big-endian words: 0x1234 becomes the byte 12 and then the byte 34.
    o.bigEndian = true;
    o.address = 0x1FFFF;
    // The data record :01FFFF0012 sums to 0x211, and 0x100 - 0x11 = 0xEF. The two extended address
    // records carry segments 0001 and 0002, with checksums F9 and F8.
    EXPECT_EQ(text("ihex", {0x1234}, o),
              ":020000040001F9\n:01FFFF0012EF\n:020000040002F8\n:0100000034CB\n:00000001FF\n");
    // An address past 16 MiB takes S3 and S7; two data bytes a record.
    o.address = 0x01000000;
    // With one byte a record, each byte gets its own S3 record. The count 06 is four address
    // bytes, one data byte and the checksum: 06+01+00+00+00+12 = 0x19, whose complement is E6.
    o.perLine = 1;
    EXPECT_EQ(text("srec", {0x1234}, o), "S0030000FC\nS3060100000012E6\nS3060100000134C3\n"
                                         "S5030002FA\nS70500000000FA\n");

    // What records cannot hold.
    const auto with = [](auto set) {
        // Starts from default options, so each entry below differs from the defaults only in what
        // its setter changes.
        TextOptions options;
        set(options);
        return options;
    };
    const struct {
        const char *format;
        TextOptions options;
        const char *message;
    } bad[] = {
        {"ihex", with([](TextOptions &t) { t.perLine = 256; }),
         "format ihex takes 1 to 255 bytes a record, not 256"},
        {"srec", with([](TextOptions &t) { t.perLine = 251; }),
         "format srec takes 1 to 250 bytes a record, not 251"},
        {"ihex", with([](TextOptions &t) { t.binaryWidth = 2, t.address = 0xFFFFFFFFu; }),
         "reach beyond it"},
        {"srec", with([](TextOptions &t) { t.binaryWidth = 4, t.address = 0xFFFFFFFDu; }),
         "reach beyond it"},
        {"ihex", with([](TextOptions &t) { t.width = WidthChoice::Word; }), "not --hex-width"},
        {"c", with([](TextOptions &t) { t.address = 0; }),
         "--address is for ihex, srec, readmemh and readmemb"},
        {"ihex", with([](TextOptions &t) { t.header = {"x"}; }), "format ihex has no comments"},
        {"mif", with([](TextOptions &t) { t.perLine = 2; }),
         "format mif takes one value a line, not 2"},
    };
    // The last address there is takes the last byte.
    o = {};
    // One byte at 0xFFFFFFFF, the last 32-bit address, still fits.
    o.binaryWidth = 1;
    o.address = 0xFFFFFFFFu;
    // Checksum: 06 + 4×FF + 07 = 0x409, whose low byte 09 complements to F6. The address needs
    // four bytes, so the record is S3.
    EXPECT_EQ(text("srec", {7}, o), "S0030000FC\nS306FFFFFFFF07F6\nS5030001FB\nS70500000000FA\n");
}

// The memory formats and languages, against worked examples of their rules.
TEST(GeneratorText, MemoryAndLanguageFormatsWorkedExamples) {
    // 300 needs a word, so WIDTH=16 and -1 is written as FFFF.
    EXPECT_EQ(text("mif-hex", {-1, 2, 300}),
              "WIDTH=16;\nDEPTH=3;\n\nADDRESS_RADIX=HEX;\nDATA_RADIX=HEX;\n\nCONTENT BEGIN\n"
              "    0 : FFFF;\n    1 : 0002;\n    2 : 012C;\nEND;\n");
    TextOptions o;
    o.perLine = 2;
    // coe data is decimal and unsigned at the byte width, so -1 becomes 255. Values are joined by
    // commas two a line, and the last one ends with a semicolon.
    EXPECT_EQ(text("coe", {-1, 2, 127}, o),
              "memory_initialization_radix=10;\nmemory_initialization_vector=\n255,2,\n127;\n");
    // readmemb writes each value as its eight bits: -2 is 11111110.
    EXPECT_EQ(text("readmemb", {-2, 5}), "11111110 00000101\n");
    EXPECT_EQ(text("readmemh", {-2, 5}, width(WidthChoice::Word)), "FFFE 0005\n");
    // --depth pads with zeros: to a power of two, or to a number.
    TextOptions deep;
    // Depth 0 pads the table up to the next power of two: 3 values become 4, and the last one is
    // 0.
    deep.depth = 0;
    EXPECT_EQ(text("mif", {1, 2, 3}, deep),
              "WIDTH=8;\nDEPTH=4;\n\nADDRESS_RADIX=UNS;\nDATA_RADIX=UNS;\n\nCONTENT BEGIN\n"
              "    0 : 1;\n    1 : 2;\n    2 : 3;\n    3 : 0;\nEND;\n");
    // Four values are already a power of two, so nothing is added.
    EXPECT_EQ(text("logisim", {1, 2, 3, 4}, deep), "v2.0 raw\n01 02 03 04\n");
    deep.depth = 5;
    // Depth 5 pads with zeros up to exactly five entries, and the array type is declared with that
    // bound.
    EXPECT_EQ(text("vhdl", {-1}, deep),
              "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n\n"
              "package sinus_pkg is\n"
              "    type sinus_t is array (0 to 5 - 1) of integer range -128 to 127;\n"
              "    constant sinus : sinus_t := (\n        -1, 0, 0, 0, 0,\n"
              "        others => 0\n    );\nend package;\n");
    // A depth smaller than the table, 2 against 3 values, is refused. So is a depth for c, one of
    // the editor's rows.
    deep.depth = 2;
    EXPECT_THROW(text("coe", {1, 2, 3}, deep), ExportError);
    EXPECT_THROW(text("c", {1}, deep), ExportError);
    TextOptions at;
    at.header = {"t"};
    at.address = 0x1F;
    at.lowercaseHex = true;
    // The header becomes a // comment. The address is written as @1f and the values in lowercase
    // hex, because lowercaseHex is set.
    EXPECT_EQ(text("readmemh", {10, 11}, at), "// t\n@1f\n0a 0b\n");
    // o still has perLine 2 from the coe case, and both values fit on one line.
    EXPECT_EQ(text("logisim", {10, 255}, o), "v2.0 raw\n0A FF\n");
    EXPECT_EQ(text("zig-hex", {-128, 5}), "pub const sinus = [_]i8{\n    -0x80, 0x05,\n};\n");
    // go indents with a tab, and every line, the last included, ends in a comma.
    EXPECT_EQ(text("go", {1, 2, 3}, o), "var sinus = [3]uint8{\n\t1, 2,\n\t3,\n}\n");
    // C# writes a type's lowest value in decimal, every other one in hex.
    EXPECT_EQ(text("csharp-hex", {-2147483648LL, -5, 7}),
              "public static System.ReadOnlySpan<int> sinus => new int[] {\n"
              "    -2147483648, -0x00000005, 0x00000007\n};\n");
    // -128 is the lowest sbyte, so it stays decimal, as -2147483648 does for int above.
    EXPECT_EQ(text("csharp-hex", {-128, 5}),
              "public static System.ReadOnlySpan<sbyte> sinus => new sbyte[] {\n"
              "    -128, 0x05\n};\n");
    // -1 and 300 need a signed word, so the type is int16_t. The accessor reads through
    // pgm_read_word and casts back to the signed type.
    EXPECT_EQ(text("avr-progmem", {-1, 300}),
              "#include <stdint.h>\n#include <avr/pgmspace.h>\n\n"
              "const int16_t sinus[2] PROGMEM = {\n    -1, 300\n};\n"
              "static inline int16_t sinus_at(uint16_t sinus_index) {\n"
              "    return (int16_t)pgm_read_word(&sinus[sinus_index]);\n}\n");
    TextOptions pic;
    pic.label = "wave";
    // pic-retlw writes one retlw a value, with the label alone on its first line.
    EXPECT_EQ(text("pic-retlw-hex", {-1, 2}, pic), "wave\n    retlw 0xFF\n    retlw 0x02\n");
}

TEST(GeneratorText, LabelPerLineAndLowercase) {
    TextOptions o;
    o.label = "wobble";
    o.perLine = 2;
    o.lowercaseHex = true;
    // Editor rows: the indent follows the label, and there is still the
    // blank line after a table that fills its last line.
    EXPECT_EQ(text("c", {1, 2, 3, 4}, o, 0, 255), "int wobble[] = {1,2,\r\n"
                                                  "                3,4};\r\n"
                                                  " \r\n");
    // Continuation lines are indented by the width of "wobble ", seven characters.
    EXPECT_EQ(text("6502-hex", {171, 205, 239}, o, 0, 255), "wobble .byte $ab,$cd\r\n"
                                                            "       .byte $ef\r\n");
    // The second line of the Pascal array is indented by 36 spaces.
    EXPECT_EQ(text("pascal", {1, 2, 3}, o, 0, 255),
              "wobble : array[1..3] of Integer = (1,2,\r\n" + std::string(36, ' ') + "3);\r\n");
    EXPECT_EQ(text("python", {1, 2, 3, 4}, o), "wobble = [\n    1, 2,\n    3, 4\n]\n");
    // A label starting with a digit is not an identifier, so the writer throws before writing
    // anything.
    o.label = "9lives";
    EXPECT_THROW(text("c", {1}, o), ExportError);
}

TEST(GeneratorText, SplitWritesLowThenHighTables) {
    TextOptions o;
    o.splitLoHi = true;
    // Taken as 16 bits: 0x1234 gives low 34 and high 12; -1 gives FF and FF; 256 gives 00 and 01;
    // -32768 gives 00 and 80.
    const Ints values{0x1234, -1, 255, 256, -32768, 32767};
    EXPECT_EQ(text("ca65-hex", values, o, -32768, 32767),
              "sinus_lo: .byte $34,$FF,$FF,$00,$00,$FF\n"
              "sinus_hi: .byte $12,$FF,$00,$01,$80,$7F\n");
    // Without a range, 65535 and 0x8000 are read as unsigned words. Their bits are the same as -1
    // and -32768.
    EXPECT_EQ(text("ca65-hex", {65535, 0x8000}, o), "sinus_lo: .byte $FF,$00\n"
                                                    "sinus_hi: .byte $FF,$80\n");
    // Each half of a split is a byte, so c-stdint declares two uint8_t arrays: 258 = 0x0102 gives
    // low 2 and high 1.
    EXPECT_EQ(text("c-stdint", {258, 3}, o), "#include <stdint.h>\n\n"
                                             "const uint8_t sinus_lo[2] = {\n    2, 3\n};\n"
                                             "const uint8_t sinus_hi[2] = {\n    1, 0\n};\n");
    // The editor's rows split into byte tables too, 2 hex digits each.
    EXPECT_EQ(text("x86-hex", {-2}, o, -1000, 1000), "SINUS_lo db 0FEh\r\nSINUS_hi db 0FFh\r\n");
    // 65536 needs more than 16 bits. -1 with 40000 needs both readings of 16 bits, and the message
    // names that.
    for (const auto &[values, message] :
         {std::pair{Ints{1, 2, 65536}, "value 65536 at index 2"},
          std::pair{Ints{-1, 5, 40000}, "value 40000 at index 2 does not fit 16 bits"}}) {
        try {
            text("ca65", values, o);
            ADD_FAILURE() << "no error for " << message;
        } catch (const ExportError &e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(GeneratorText, HeaderUsesTheDialectsComments) {
    TextOptions o;
    o.header = {"made by a test", "run 'this'"};
    // Each dialect's own comment marker is used: * for 68000, # for perl with the editor's \r\n,
    // and // for C.
    EXPECT_EQ(text("68000", {1}, o), "* made by a test\n* run 'this'\nsinus: dc.b 1\n");
    EXPECT_EQ(text("perl", {1}, o, 0, 255),
              "# made by a test\r\n# run 'this'\r\n@sinus = (1);\r\n");
    EXPECT_EQ(text("c-stdint", {1}, o), "// made by a test\n// run 'this'\n#include <stdint.h>\n\n"
                                        "const uint8_t sinus[1] = {\n    1\n};\n");
    // json and csv have no comment syntax, so a header for them is an error rather than being
    // dropped without notice.
    EXPECT_THROW(text("json", {1}, o), ExportError);
    EXPECT_THROW(text("csv", {1}, o), ExportError);
}

// Text that would end the comment early, or that the dialect's tool refuses
// in a comment, is escaped; everything else stays as it is.
TEST(CommentText, KeepsOnlyWhatTheCommentHolds) {
    // Each case pairs the raw header text with what commentText must give for that format's row.
    const struct {
        const char *format;
        std::string text;
        std::string expected;
    } cases[] = {
        {"ca65", "plain 'text' \"x\" $y * 3 // */ #", "plain 'text' \"x\" $y * 3 // */ #"},
        {"ca65", "a\nb\rc\td\x1B[31m\x7F", "a\\x0Ab\\x0Dc\\x09d\\x1B[31m\\x7F"},
        // Bytes that are not UTF-8: stray, overlong, surrogate, cut short.
        {"python", "x\xE4y\xFF", "x\\xE4y\\xFF"},
        {"python", "\xC0\x80|\xED\xA0\x80|ab\xE2\x80", "\\xC0\\x80|\\xED\\xA0\\x80|ab\\xE2\\x80"},
        // UTF-8 stays in the generator's dialects, but not separators,
        // C1 controls and direction overrides.
        {"ca65", "sin\xC3\xBCs \xF0\x9F\x98\x80", "sin\xC3\xBCs \xF0\x9F\x98\x80"},
        {"js",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9"
         "c",
         "a\\u{2028}b\\u{2029}c"},
        {"rust",
         "\xE2\x80\xAE"
         "evil\xE2\x81\xA6",
         "\\u{202E}evil\\u{2066}"},
        {"python", "nel\xC2\x85", "nel\\u{0085}"},
        // The editor's rows write ASCII files.
        {"c", "sin\xC3\xBCs \xF0\x9F\x98\x80", "sin\\u{00FC}s \\u{1F600}"},
        // A backslash or its trigraph at the end joins the next line.
        {"c-stdint", "ends in \\", "ends in \\x5C"},
        {"x86", "what?\?/", "what?\?\\x2F"},
        {"c", "a \\ in the middle", "a \\ in the middle"},
        // Python reads a source encoding from the first two comment lines.
        {"python", "-o coding=bogus.py", "-o coding\\x3Dbogus.py"},
        {"python", "coding: latin-1, coding", "coding\\x3A latin-1, coding"},
        // javac decodes \u escapes in comments too.
        {"java", "a\\u000ab", "a\\u005cu000ab"},
        {"java", "x\ny\\", "x\\u005cx0Ay\\u005cx5C"},
    };
    // The trace shows the expected text, since several cases share a format.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + ": " + c.expected);
        EXPECT_EQ(commentText(c.text, row(c.format)), c.expected);
    }
    // Through the writer: a newline in a header line stays in its comment.
    TextOptions o;
    // The header tries to start a line that would assemble as data. The newline must become \x0A
    // so the data stays inside the comment.
    o.header = {"a\nsinus: dc.b 9"};
    EXPECT_EQ(text("68000", {1}, o), "* a\\x0Asinus: dc.b 9\nsinus: dc.b 1\n");
}

// The third argument of exportBinary chooses big-endian order and the fourth chooses the split
// into low and high tables.
TEST(BinaryTable, BytesInBothOrders) {
    const Ints values{0x1234, -2, 0};
    // -2 as two bytes is FFFE, written low byte first as FE FF. The length 6 is passed because the
    // data holds NUL bytes.
    EXPECT_EQ(exportBinary(values, 2, false, false), std::string("\x34\x12\xFE\xFF\0\0", 6));
    EXPECT_EQ(exportBinary(values, 2, true, false), std::string("\x12\x34\xFF\xFE\0\0", 6));
    EXPECT_EQ(exportBinary(values, 4, false, false),
              std::string("\x34\x12\0\0\xFE\xFF\xFF\xFF\0\0\0\0", 12));
    EXPECT_EQ(exportBinary(values, 4, true, false),
              std::string("\0\0\x12\x34\xFF\xFF\xFF\xFE\0\0\0\0", 12));
    // With a one-byte width the byte order makes no difference, and both readings of a byte are
    // accepted.
    EXPECT_EQ(exportBinary(Ints{-1, -128, 127}, 1, true, false), "\xFF\x80\x7F");
    EXPECT_EQ(exportBinary(Ints{0, 255}, 1, true, false), "\x00\xFF"s);
    // Without a width: the smallest that holds every value.
    EXPECT_EQ(exportBinary(Ints{1, 255}, std::nullopt, false, false), "\x01\xFF");
    EXPECT_EQ(exportBinary(Ints{1, 256}, std::nullopt, true, false),
              std::string("\0\x01\x01\0", 4));
    // -129 is below the signed byte range, so each value takes two bytes.
    EXPECT_EQ(exportBinary(Ints{-129}, std::nullopt, false, false).size(), 2u);
    EXPECT_EQ(exportBinary(Ints{-128, 127}, std::nullopt, false, false), "\x80\x7F");
    // -128 and 255 need both readings of a byte: two bytes each.
    EXPECT_EQ(exportBinary(Ints{-128, 255}, std::nullopt, false, false), "\x80\xFF\xFF\x00"s);
    // -1 and 40000 need both readings of a word, so each value takes four bytes: 2 × 4 = 8.
    EXPECT_EQ(exportBinary(Ints{-1, 40000}, std::nullopt, false, false).size(), 8u);
    EXPECT_EQ(exportBinary(Ints{65536}, std::nullopt, false, false).size(), 4u);
    // An empty table gives an empty string at any width.
    EXPECT_EQ(exportBinary(Ints{}, 2, false, false), "");
}

TEST(BinaryTable, SplitAndWidthErrors) {
    // Split output writes all the low bytes and then all the high bytes: 34 FF 80, then 12 FF 00.
    EXPECT_EQ(exportBinary(Ints{0x1234, -1, 0x80}, std::nullopt, false, true),
              "\x34\xFF\x80\x12\xFF\x00"s);
    const struct {
        Ints values;
        std::optional<int> width;
        bool split;
        const char *message;
    } cases[] = {
        {{0, 256}, 1, false, "value 256 at index 1 does not fit a byte"},
        {{-1, 0, 255}, 1, false, "value 255 at index 2 does not fit a byte (-128..127 or 0..255)"},
        {{40000, -1}, 2, false, "value -1 at index 1 does not fit a word"},
        {{-1, 40000}, std::nullopt, true, "value 40000 at index 1 does not fit 16 bits"},
        {{-32769}, 2, false, "value -32769 at index 0 does not fit a word"},
        {{1, 2, 4294967296LL}, 4, false, "value 4294967296 at index 2 does not fit a long"},
        {{1, 2, 4294967296LL}, std::nullopt, false, "value 4294967296 at index 2"},
        {{7, 65536}, std::nullopt, true, "value 65536 at index 1"},
    };
    // All cases are written little-endian. Only the values, the width and the split differ.
    for (const auto &c : cases) {
        try {
            exportBinary(c.values, c.width, false, c.split);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ExportError &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // 3 is not one of the byte widths the tests use (1, 2 and 4), and it is refused.
    EXPECT_THROW(exportBinary(Ints{1}, 3, false, false), ExportError);
}

TEST(Identifier, Labels) {
    // Letters, digits and underscores are allowed, with no digit first. Non-ASCII letters such as
    // ä, and $ or @, are refused.
    for (const char *good : {"a", "_", "sinus", "SINUS_2", "x9", "_lo"})
        EXPECT_TRUE(isIdentifier(good)) << good;
    for (const char *bad : {"", "9a", "a-b", "a b", "a.b", "ä", "a$", "@x"})
        EXPECT_FALSE(isIdentifier(bad)) << bad;
    // 64 characters is the longest label accepted, and 65 is refused.
    EXPECT_TRUE(isIdentifier(std::string(64, 'a')));
    EXPECT_FALSE(isIdentifier(std::string(65, 'a')));
}

// A label that the format's language reserves would give a file that does not
// assemble or compile: refused, in the case rules of that language.
TEST(Identifier, ReservedWordsOfEachFormat) {
    // Words a label may not be for each format, next to similar words it may be. Pascal's entries
    // show its keywords match in any case, while C keeps Int free.
    const struct {
        const char *format;
        std::vector<const char *> reserved, free;
    } cases[] = {
        {"c", {"int", "for", "class", "_Bool", "typeof"}, {"Int", "sinus", "uint8_t"}},
        {"c-stdint-hex", {"const", "int16_t", "uint64_t", "namespace"}, {"sinus", "size_t"}},
        {"java", {"class", "int", "null", "_"}, {"Class", "sinus"}},
        {"js", {"for", "let", "undefined", "NaN"}, {"sinus", "Let"}},
        {"perl", {"ARGV", "INC", "_"}, {"for", "int", "sinus"}},
        {"pascal", {"begin", "Begin", "END", "array"}, {"sinus", "integer"}},
        {"rust", {"fn", "self", "Self", "_", "async"}, {"SINUS", "sinus"}},
        {"python-hex", {"class", "None", "lambda", "__debug__"}, {"none", "match", "sinus"}},
        {"6502", {"lda", "LDA", "X"}, {"SINUS", "ldaa"}},
        {"ca65", {"a", "y", "rts"}, {"b", "sinus"}},
        {"acme-hex", {"x", "jmp"}, {"sinus"}},
        {"kickass", {"A", "sta"}, {"sinus"}},
        {"64tass-hex", {"txa"}, {"sinus"}},
        {"x86",
         {"db", "eax", "AL", "mov", "times", "r8d", "xmm15", "st0", "cr3"},
         {"SINUS", "r7", "xmm32", "st8", "movie"}},
        {"x86-hex", {"DW", "rsp"}, {"sinus"}},
        {"68000", {"d0", "A7", "sp", "ccr", "dc"}, {"d8", "sinus"}},
        {"z80", {"a", "hl", "IX", "nz"}, {"sinus", "hx"}},
        {"rgbds-hex", {"hli", "sp"}, {"sinus"}},
        {"wla-dx", {"bc"}, {"sinus"}},
        {"go", {"func", "range", "_"}, {"Func", "sinus", "int8"}},
        {"csharp-hex", {"class", "int", "sbyte"}, {"Class", "sinus"}},
        {"zig", {"fn", "u8", "i65535", "usize", "undefined"}, {"u", "u08", "i65536", "sinus"}},
        {"vhdl", {"signal", "Entity", "XOR"}, {"sinus", "signed"}},
        {"pic-retlw", {"retlw", "W", "DT", "end"}, {"sinus", "wave"}},
        {"avr-progmem", {"int", "uint16_t"}, {"sinus"}},
    };
    // reservedLabel is checked directly against the row, apart from the writer.
    for (const auto &c : cases) {
        // Several formats share a language. For example, c-stdint-hex gets C's words plus the
        // stdint type names.
        const FormatRow &r = row(c.format);
        for (const char *word : c.reserved)
            EXPECT_TRUE(reservedLabel(r, word)) << c.format << ": " << word;
        for (const char *word : c.free)
            EXPECT_FALSE(reservedLabel(r, word)) << c.format << ": " << word;
    }
    // The writer refuses it too, and a split table's names are what count.
    TextOptions o;
    // The writer runs the same check and throws for a reserved label.
    o.label = "int";
    EXPECT_THROW(text("c", {1}, o), ExportError);
    // "a" names a register in ca65, but a split writes a_lo and a_hi, so those are the names
    // checked and the label is accepted.
    o.label = "a";
    o.splitLoHi = true;
    EXPECT_EQ(text("ca65", {1}, o), "a_lo: .byte 1\na_hi: .byte 0\n");
    // labelClash gives the message text that names the word, the language and the format.
    EXPECT_EQ(
        labelClash(row("c"), "int", false),
        "'int' is a keyword or type name of C and C++, which format c cannot take as a label");
}

} // namespace
} // namespace brevolin
