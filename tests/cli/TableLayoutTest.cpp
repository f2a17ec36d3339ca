// Table layouts: --keep, --wrap and --symmetric against the whole table they
// are cut from, in every format and as binary; and --stats' lines.
#include "CliOptions.h"
#include "ExportFormats.h"
#include "TableStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace brevolin;
using namespace brevolin::cli;

namespace {

// Runs the parser and the generator on one command line and copies the generated values into a
// plain vector, so the tests can compare, slice and extend tables with EXPECT_EQ and iterators.
std::vector<std::int64_t> tableOf(const std::vector<std::string> &args) {
    const Generated g = runGenerator(parseCommandLine(args));
    return {g.values.begin(), g.values.end()};
}

// Takes the first list by value and returns it with the second appended, so a shared base line
// stays unchanged and the added options come last on the command line.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string> &more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Only parseCommandLine runs here, never the generator, so every case in BadLayoutsAreUsageErrors
// must be rejected while the line is parsed. A successful parse returns the "(accepted)" marker,
// and exceptions other than UsageError pass through.
std::string usageErrorOf(const std::vector<std::string> &args) {
    try {
        parseCommandLine(args);
    } catch (const UsageError &e) {
        return e.what();
    }
    return "(accepted)";
}

} // namespace

// Each case builds its expected table by hand from the plain table: it appends the wrap values,
// then slices out the kept range. For example, {7, 3, 9, 1} appends whole[0..2] to make 10 values,
// and --keep 9:1 then leaves just whole[2].
TEST(TableLayout, KeepAndWrapCutFromTheWholeTable) {
    const struct {
        std::int32_t points;
        std::int32_t wrap;
        std::int32_t first, count; // count 0: no --keep
    } cases[] = {
        {256, 0, 0, 65}, // a quarter wave with its end value: N/4+1
        {64, 0, 0, 17},     {8, 0, 0, 3},
        {256, 64, 0, 0},    // sine and cosine from one table: N + N/4
        {100, 1, 0, 0},     // an interpolation guard
        {5, 12, 0, 0},      // a wrap longer than the table goes round it again
        {256, 64, 64, 256}, // the cosine's part of a wrapped table
        {7, 3, 9, 1},       // the very last value of the wrapped table
        {1, 1, 0, 2},
    };
    // The two waves and the -1000..1000 range are the same in every case, so only the layout
    // options differ between a case's two tables.
    for (const auto &c : cases) {
        const std::vector<std::string> base = {"--wave",   "Complete Sinus,phases=3",
                                               "--wave",   "5,shift=40",
                                               "--points", std::to_string(c.points),
                                               "--min",    "-1000",
                                               "--max",    "1000"};
        std::vector<std::string> layout;
        if (c.wrap != 0)
            layout = {"--wrap", std::to_string(c.wrap)};
        // --keep is appended after --wrap, and the expectation below likewise slices the wrapped
        // table, so FIRST and COUNT index the table after wrapping.
        if (c.count != 0)
            layout =
                with(layout, {"--keep", std::to_string(c.first) + ":" + std::to_string(c.count)});
        SCOPED_TRACE(testing::PrintToString(layout) + " of " + std::to_string(c.points));
        // The table without layout options is the reference, and the ASSERT confirms that --points
        // alone sets its length before any index into it is used.
        const std::vector<std::int64_t> whole = tableOf(base);
        ASSERT_EQ(whole.size(), static_cast<std::size_t>(c.points));
        std::vector<std::int64_t> want = whole;
        // Taking k modulo the size lets a wrap run past the table's end. For {5, 12}, it appends
        // the five values twice and then the first two again, giving 17 in all.
        for (std::int32_t k = 0; k < c.wrap; ++k)
            want.push_back(whole[static_cast<std::size_t>(k % c.points)]);
        // A count of 0 means no --keep was given, so the wrapped table is expected whole.
        if (c.count != 0)
            want =
                std::vector<std::int64_t>(want.begin() + c.first, want.begin() + c.first + c.count);
        EXPECT_EQ(tableOf(with(base, layout)), want);
    }
}

// With 256 points, index 0 of the sine is its middle value and index 64 (N/4) is its peak. Keeping
// 0:65 should therefore rise without ever falling, from 0 to the range's top, 127.
TEST(TableLayout, QuarterWaveRunsFromTheMiddleToThePeak) {
    const std::vector<std::int64_t> quarter =
        tableOf({"--wave", "Complete Sinus", "--points", "256", "--min", "-127", "--max", "127",
                 "--keep", "0:65"});
    ASSERT_EQ(quarter.size(), 65u);
    EXPECT_EQ(quarter.front(), 0);
    EXPECT_EQ(quarter.back(), 127);
    EXPECT_TRUE(std::is_sorted(quarter.begin(), quarter.end()));
}

// A sine drawn in -M..M is odd: the value at N-k is minus the one at k, for
// odd and even sizes alike. Drawn in -M-1..M it is not.
TEST(TableLayout, SymmetricRangeGivesAnOddSine) {
    // Index k is paired with (size - k) % size, so index 0 pairs with itself and must be 0. In an
    // even size such as 8, index 4 also pairs with itself and must be 0 too.
    auto isOdd = [](const std::vector<std::int64_t> &v) {
        for (std::size_t k = 0; k < v.size(); ++k)
            if (v[(v.size() - k) % v.size()] != -v[k])
                return false;
        return true;
    };
    // m is the smaller of the two magnitudes, min(-min, max), which is the widest -M..M range that
    // fits inside the range asked for. For example, -100..127 gives 100 and -127..128 gives 127.
    const struct {
        const char *min, *max;
        std::int64_t m;
    } ranges[] = {{"-128", "127", 127},
                  {"-127", "128", 127},
                  {"-100", "127", 100},
                  {"-32768", "32768", 32768},
                  {"-1", "1", 1}};
    for (const char *points : {"7", "8", "63", "64", "255", "256"}) {
        for (const auto &r : ranges) {
            SCOPED_TRACE(std::string(points) + " points in " + r.min + ".." + r.max);
            const std::vector<std::string> args = {
                "--wave", "Complete Sinus", "--points", points, "--min", r.min, "--max", r.max};
            const std::vector<std::int64_t> v = tableOf(with(args, {"--symmetric"}));
            EXPECT_TRUE(isOdd(v));
            // lo and hi are iterators, so they are dereferenced to check that the symmetric table
            // stays within -M..M.
            const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            EXPECT_GE(*lo, -r.m);
            EXPECT_LE(*hi, r.m);
            // The same table as asked for with -M..M by hand.
            EXPECT_EQ(v, tableOf(with(
                             args, {"--min", std::to_string(-r.m), "--max", std::to_string(r.m)})));
        }
    }
    // Control case: without --symmetric, the -128..127 range gives an 8-point sine that fails the
    // odd check.
    EXPECT_FALSE(isOdd(
        tableOf({"--wave", "Complete Sinus", "--points", "8", "--min", "-128", "--max", "127"})));
    // With --symmetric, the same 8 points in -128..127 reach exactly -127 and 127, the ends of the
    // narrowed range.
    const std::vector<std::int64_t> peaks =
        tableOf({"--wave", "Complete Sinus", "--points", "8", "--min", "-128", "--max", "127",
                 "--symmetric"});
    EXPECT_EQ(*std::min_element(peaks.begin(), peaks.end()), -127);
    EXPECT_EQ(*std::max_element(peaks.begin(), peaks.end()), 127);
}

// Every format's text and the binary file must be written from the table after wrapping and
// keeping, not from the whole table.
TEST(TableLayout, EveryFormatAndBinaryWriteTheLaidOutTable) {
    const std::vector<std::string> base = {"--wave", "Complete Sinus", "--points", "32",
                                           "--min",  "-100",           "--max",    "100"};
    const std::vector<std::string> layout = {"--wrap", "8", "--keep", "3:30", "--symmetric"};
    // The base range is already -100..100, so --symmetric should leave it unchanged, and the
    // expectation is built without it. Its 32 values plus 8 wrapped make 40, and --keep 3:30 takes
    // indices 3 through 32.
    std::vector<std::int64_t> want = tableOf(base);
    want.insert(want.end(), want.begin(), want.begin() + 8);
    want = std::vector<std::int64_t>(want.begin() + 3, want.begin() + 33);
    for (int format = 0; format < kAllFormatCount; ++format) {
        const FormatRow &row = formatRow(format);
        SCOPED_TRACE(std::string(row.cliName));
        // Both --binary and -o are given, so a single run fills g.text and g.binary, and each is
        // compared with what the export functions make from the expected table.
        const Generated g = runGenerator(
            parseCommandLine(with(with(base, layout), {"--format", std::string(row.cliName),
                                                       "--binary", "t.bin", "-o", "t.txt"})));
        // ASSERT rather than EXPECT, because the next line dereferences g.text.
        ASSERT_TRUE(g.text);
        EXPECT_EQ(g.text->text(), exportText(want, row, -100, 100, {}));
        EXPECT_EQ(g.binary, exportBinary(want, std::nullopt, false, false));
    }
}

// Each message needs only to appear somewhere in the error text. With --wrap 2, the 8 points
// become 10 values, so 9:1 is accepted but 0:11 is not.
TEST(TableLayout, BadLayoutsAreUsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char *message; // "" for accepted
    } cases[] = {
        {{"--points", "8", "--keep", "8:1"}, "--keep 8:1 is outside the table of 8 values"},
        {{"--points", "8", "--keep", "0:9"}, "--keep 0:9 is outside the table of 8 values"},
        {{"--points", "8", "--wrap", "2", "--keep", "0:11"}, "outside the table of 10 values"},
        {{"--points", "8", "--wrap", "2", "--keep", "9:1"}, ""},
        // Checked once the line is read: --points after --keep still counts.
        {{"--keep", "0:17", "--points", "16"}, "--keep 0:17 is outside the table of 16"},
        {{"--keep", "0:17", "--points", "17"}, ""},
        {{"--keep", "1:0"}, "--keep: '1:0' is not FIRST:COUNT"},
        {{"--keep", "-1:2"}, "'-1:2' is not FIRST:COUNT"},
        {{"--keep", "4"}, "'4' is not FIRST:COUNT"},
        {{"--keep", "1:2:3"}, "'1:2:3' is not"},
        {{"--keep", " 1:2"}, "' 1:2' is not"},
        {{"--keep", "99999999999:1"}, "is not FIRST:COUNT"},
        {{"--wrap", "-1"}, "--wrap"},
        {{"--wrap", "1048577"}, "--wrap"},
        {{"--symmetric"}, "--symmetric needs a signed range"},
        {{"--symmetric", "--min", "-5", "--max", "0"}, "--symmetric needs a signed range"},
        {{"--symmetric", "--min", "-5", "--max", "1"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const std::string error = usageErrorOf(c.args);
        // An empty message means the line must parse, so only its first character is tested.
        if (*c.message == '\0')
            EXPECT_EQ(error, "(accepted)");
        else
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The steps between neighbours here are +6, 0, -8, +3, -3 and +1. The largest in magnitude is -8,
// from 9 at index 2 to 1 at index 3, and it keeps its sign in the output.
TEST(TableStats, LinesForATable) {
    const std::vector<std::int64_t> v = {3, 9, 9, 1, 4, 1, 2};
    EXPECT_EQ(tableStatsText(v, 0, 255), "values: 7\n"
                                         "minimum: 1 at indices 3, 5\n"
                                         "maximum: 9 at indices 1, 2\n"
                                         "largest step: -8 (index 2 to 3)\n");
    // A single value gets the singular "index", and it has no step to report.
    EXPECT_EQ(tableStatsText(std::vector<std::int64_t>{-4}, -4, 4),
              "values: 1\nminimum: -4 at index 0\nmaximum: -4 at index 0\n"
              "largest step: none (one value)\n");
    // Many places: the first few, then how many.
    const std::vector<std::int64_t> flat(20, 0);
    // Twenty equal values list only their first eight indices, then the count.
    EXPECT_NE(tableStatsText(flat, -1, 1)
                  .find("minimum: 0 at indices 0, 1, 2, 3, 4, 5, 6, 7, ... (20 in all)\n"),
              std::string::npos);
}

// A warning appears only when the values sitting on an edge of the range need the wider type and
// every other value fits the narrower one. A table of only edge values, such as {256, 256}, has
// nothing else to compare with and gets no warning. Values that all fit an unsigned byte get none
// either.
TEST(TableStats, WarnsOfTheEdgeValueThatNeedsAWiderType) {
    const struct {
        std::vector<std::int64_t> values;
        std::int32_t minimum, maximum;
        const char *warning; // "" for none
    } cases[] = {
        {{128, 200, 256, 200},
         0,
         256,
         "warning: 256 at index 2 sits on the range's maximum and needs 16 bits, where every other "
         "value fits 8 (0..255); --max 255 keeps the table in 8 bits\n"},
        {{0, 255, 0}, 0, 255, ""},   // the edge fits the type
        {{0, 200, 250}, 0, 256, ""}, // no value reaches the edge
        {{-128, 0, 128},
         -128,
         128,
         "warning: 128 at index 2 sits on the range's maximum and needs 16 bits, where every other "
         "value fits 8 (-128..127); --max 127 keeps the table in 8 bits\n"},
        {{-129, 0, 127},
         -129,
         127,
         "warning: -129 at index 0 sits on the range's minimum and needs 16 bits, where every "
         "other value fits 8 (-128..127); --min -128 keeps the table in 8 bits\n"},
        {{0, 65536, 65535}, 0, 65536, "--max 65535 keeps the table in 16 bits"},
        {{0, 256, 0, 256}, 0, 256, "256 at index 1"}, // a square wave, all on the edges
        {{256, 256}, 0, 256, ""},                     // nothing else to compare with
        {{0, 100, 128}, -10, 128, ""},                // an unsigned byte holds them all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        const std::string text = tableStatsText(c.values, c.minimum, c.maximum);
        // The warning text is searched from the first "warning:" onward, and a second "warning:"
        // after it fails the case, so at most one warning is allowed.
        const auto at = text.find("warning:");
        if (*c.warning == '\0') {
            EXPECT_EQ(at, std::string::npos) << text;
        } else {
            ASSERT_NE(at, std::string::npos) << text;
            EXPECT_NE(text.find(c.warning, at), std::string::npos) << text;
            EXPECT_EQ(text.find("warning:", at + 1), std::string::npos) << text;
        }
    }
}

// No --wave is given here, so the default wave is used. Its maximum of 256 in 0..256 produces the
// stats warning, while the printed C text must be identical with and without --stats.
TEST(TableStats, StatsLeaveTheTableAlone) {
    const std::vector<std::string> args = {"--points", "64",  "--min",    "0",
                                           "--max",    "256", "--format", "c"};
    const Generated plain = runGenerator(parseCommandLine(args));
    const Generated counted = runGenerator(parseCommandLine(with(args, {"--stats"})));
    EXPECT_EQ(plain.stats, "");
    EXPECT_EQ(counted.text->text(), plain.text->text());
    EXPECT_NE(counted.stats.find("values: 64\n"), std::string::npos) << counted.stats;
    EXPECT_NE(counted.stats.find("warning: 256 at index"), std::string::npos) << counted.stats;
}
