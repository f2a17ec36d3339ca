// --list-patterns --preview: every pattern with a one-line plot of its curve.
#include "CliOptions.h"
#include "PatternCatalogue.h"
#include "TerminalPlot.h"
#include "TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include "CliProcess.h"
#endif

using namespace brevolin;
using namespace brevolin::cli;
using test::displayWidth;
using test::splitLines;

namespace {

// The plot part of a listing line: what follows the name's column.
std::string plotOf(const std::string &line, std::size_t lead) {
    std::size_t at = 0;
    for (std::size_t chars = 0; chars < lead && at < line.size(); ++at)
        chars += (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80;
    return line.substr(at);
}

std::size_t longestName() {
    std::size_t n = 0;
    for (const PatternRow &row : patternTable)
        n = std::max(n, row.name.size());
    return n;
}

} // namespace

TEST(PatternList, PreviewLinesHoldIndexNameAndPlot) {
    // "NN  NAME  PLOT": the names padded to the longest.
    const std::size_t lead = longestName() + 6;
    for (const PlotCharacters characters : {PlotCharacters::Braille, PlotCharacters::Plain}) {
        for (const int columns : {80, 132}) {
            const std::vector<std::string> lines =
                splitLines(patternPreviewText(columns, characters));
            ASSERT_EQ(lines.size(), static_cast<std::size_t>(kPatternCount) + 1);
            for (int i = 0; i < kPatternCount; ++i) {
                const std::string &line = lines[static_cast<std::size_t>(i)];
                std::string head = (i < 10 ? " " : "") + std::to_string(i) + "  " +
                                   std::string(patternTable[i].name);
                head.resize(lead, ' ');
                EXPECT_EQ(line.substr(0, lead), head) << line;
                EXPECT_EQ(displayWidth(line), static_cast<std::size_t>(columns)) << line;
                const std::string plot = plotOf(line, lead);
                if (characters == PlotCharacters::Braille) {
                    // Braille only: U+2800 to U+28FF, three bytes each.
                    ASSERT_EQ(plot.size() % 3, 0u) << line;
                    for (std::size_t b = 0; b < plot.size(); b += 3)
                        EXPECT_TRUE(plot.compare(b, 2, "\xE2\xA0") == 0 ||
                                    plot.compare(b, 2, "\xE2\xA1") == 0 ||
                                    plot.compare(b, 2, "\xE2\xA2") == 0 ||
                                    plot.compare(b, 2, "\xE2\xA3") == 0)
                            << line;
                } else {
                    EXPECT_EQ(plot.find_first_not_of(" '-._|"), std::string::npos) << line;
                }
            }
            // The formula's line ends the list, as without --preview.
            const std::string plain = patternListText();
            EXPECT_EQ(lines.back() + "\n", plain.substr(plain.rfind('\n', plain.size() - 2) + 1));
        }
    }
    // A narrow terminal still gets a plot of some width.
    const std::vector<std::string> narrow =
        splitLines(patternPreviewText(20, PlotCharacters::Plain));
    EXPECT_EQ(narrow[0].size(), lead + kMinListPlotCells) << narrow[0];
}

TEST(PatternList, PlotsFollowTheCurves) {
    const std::size_t lead = longestName() + 6;
    const std::vector<std::string> lines =
        splitLines(patternPreviewText(100, PlotCharacters::Plain));
    // Where three curves are high and low, in eighths of their one phase.
    const struct {
        int pattern;
        int eighth;
        char height;
    } rows[] = {
        {0, 0, '_'},  {0, 4, '\''},              // Hi Sinus: a hump
        {1, 0, '\''}, {1, 4, '_'},               // Lo Sinus: a dip
        {2, 0, '-'},  {2, 2, '\''}, {2, 6, '_'}, // Complete Sinus: up, then down
    };
    for (const auto &row : rows) {
        const std::string plot = plotOf(lines[static_cast<std::size_t>(row.pattern)], lead);
        EXPECT_EQ(plot[plot.size() * static_cast<std::size_t>(row.eighth) / 8], row.height)
            << row.pattern << ": " << plot;
    }
    // And no two patterns look alike in braille.
    std::set<std::string> plots;
    const std::vector<std::string> braille =
        splitLines(patternPreviewText(100, PlotCharacters::Braille));
    for (int i = 0; i < kPatternCount; ++i)
        EXPECT_TRUE(plots.insert(plotOf(braille[static_cast<std::size_t>(i)], lead)).second)
            << braille[static_cast<std::size_t>(i)];
}

#ifndef _WIN32
// The program: as wide as COLUMNS, braille in a UTF-8 locale, plain
// characters in any other, on standard output.
TEST(PatternList, TheProgramListsByTheLocale) {
    const struct {
        const char *locale;
        bool utf8;
    } rows[] = {{"C.UTF-8", true}, {"C", false}, {"POSIX", false}};
    for (const auto &row : rows) {
        const test::RunResult r =
            test::runShell(std::string("COLUMNS=90 LC_ALL=") + row.locale + " " +
                           BREVOLIN_CLI_PATH + " --list-patterns --preview");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, patternPreviewText(90, row.utf8 ? PlotCharacters::Braille
                                                         : PlotCharacters::Plain))
            << row.locale;
    }
    const test::RunResult plain =
        test::runShell(std::string(BREVOLIN_CLI_PATH) + " --list-patterns");
    EXPECT_EQ(plain.out, patternListText());
}
#endif
