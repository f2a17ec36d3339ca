// The one-line plot, and the question every plot asks first: braille or
// plain characters.
#include "TerminalPlot.h"
#include "TextLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace brevolin::cli;

using test::displayWidth;

TEST(PlotLine, DotsSitAtTheValuesHeights) {
    // One line has four dot rows: the largest value on the top one, the
    // smallest on the bottom one; a braille character holds two dot columns.
    const struct {
        const char *name;
        std::vector<std::int64_t> values;
        int cells;
        const char *braille, *plain;
    } rows[] = {
        // A flat table lies on the third row (0x04 and 0x20).
        {"flat", {5, 5, 5, 5}, 4, "\u2824\u2824\u2824\u2824", "...."},
        // Top row in both columns (0x09); then a drop joined from the top
        // to the bottom row (0x47), and the bottom row (0x80).
        {"step down", {9, 9, 0, 0}, 2, "\u2809\u28C7", "'|"},
        // The mirror image.
        {"step up", {0, 0, 9, 9}, 2, "\u28C0\u284F", "_|"},
        // Four values to eight dot columns: each spans two.
        {"stretched", {3, 3, 0, 0}, 4, "\u2809\u2809\u28C7\u28C0", "''|_"},
        // Eight values to two dot columns: each spans its range.
        {"squeezed", {0, 1, 2, 3, 3, 2, 1, 0}, 1, "\u28FF", "|"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(plotLine(row.values, row.cells, PlotCharacters::Braille), row.braille)
            << row.name;
        EXPECT_EQ(plotLine(row.values, row.cells, PlotCharacters::Plain), row.plain) << row.name;
    }
}

TEST(PlotLine, AlwaysTheWidthAsked) {
    std::vector<std::int64_t> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back((i * 7919) % 251 - (i == 500 ? 100000 : 0));
    for (const int cells : {1, 16, 37, 200}) {
        const std::string braille = plotLine(values, cells, PlotCharacters::Braille);
        EXPECT_EQ(displayWidth(braille), static_cast<std::size_t>(cells));
        const std::string plain = plotLine(values, cells, PlotCharacters::Plain);
        ASSERT_EQ(plain.size(), static_cast<std::size_t>(cells));
        EXPECT_EQ(plain.find_first_not_of(" '-._|"), std::string::npos) << plain;
    }
    // Nothing to plot still fills its place; a place of no width stays empty.
    EXPECT_EQ(plotLine({}, 3, PlotCharacters::Braille), "   ");
    EXPECT_EQ(plotLine(values, 0, PlotCharacters::Braille), "");
}

#ifndef _WIN32
namespace {

// Sets the three locale variables for one check and puts back what was there.
class LocaleEnvironment {
  public:
    LocaleEnvironment() {
        for (int i = 0; i < 3; ++i)
            if (const char *v = std::getenv(kNames[i]))
                saved_[i] = v;
    }
    ~LocaleEnvironment() {
        for (int i = 0; i < 3; ++i)
            set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    void set(const char *name, const char *value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

    static constexpr const char *kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};

  private:
    std::optional<std::string> saved_[3];
};

} // namespace

// The one question every plot asks: the locale the environment names, the
// first set of LC_ALL, LC_CTYPE and LANG, as the C library reads them.
TEST(Locale, TheFirstSetVariableDecides) {
    const struct {
        const char *lcAll, *lcCtype, *lang;
        bool utf8;
    } rows[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, "C", "C.UTF-8", false},
        {"C.UTF-8", "C", "C", true},
        {"C", "C.UTF-8", "C.UTF-8", false},
        {"POSIX", nullptr, nullptr, false},
        // An empty variable counts as not set.
        {"", "", "C.UTF-8", true},
        // A locale that is not installed writes ASCII.
        {"xx_YY.UTF-8", nullptr, nullptr, false},
    };
    LocaleEnvironment environment;
    for (const auto &row : rows) {
        environment.set("LC_ALL", row.lcAll);
        environment.set("LC_CTYPE", row.lcCtype);
        environment.set("LANG", row.lang);
        EXPECT_EQ(terminalTakesUtf8(), row.utf8)
            << (row.lcAll ? row.lcAll : "-") << " " << (row.lcCtype ? row.lcCtype : "-") << " "
            << (row.lang ? row.lang : "-");
        EXPECT_EQ(terminalPlotCharacters(),
                  row.utf8 ? PlotCharacters::Braille : PlotCharacters::Plain);
    }
}
#endif
