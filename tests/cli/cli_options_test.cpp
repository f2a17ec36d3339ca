/*
 * Tests two parsers: parseWaveSpec, which turns a pattern index or name plus comma-separated
 * settings into a Sinus, and parseCommandLine, which turns the argument list into CliOptions. Each
 * rejected input is expected to throw UsageError. Error tests check only that the message contains
 * a key phrase, not the whole text.
 */
#include "CliOptions.h"

#include <gtest/gtest.h>

using namespace brevolin;
using namespace brevolin::cli;

TEST(WaveSpec, PatternByIndexNameAndCase) {
    EXPECT_EQ(parseWaveSpec("2").preset, 2);
    EXPECT_EQ(parseWaveSpec("Complete Sinus").preset, 2);
    EXPECT_EQ(parseWaveSpec("complete sinus").preset, 2);
    EXPECT_EQ(parseWaveSpec("41").preset, 41);
}

// A name that itself holds a comma is matched whole before anything after a comma is read as a
// setting, and a longer name such as preset 15's wins over its shorter prefix.
TEST(WaveSpec, NamesHoldingCommasWinOverSettings) {
    EXPECT_EQ(parseWaveSpec("Two up, two down").preset, 4);
    EXPECT_EQ(parseWaveSpec("Two up, two down's twin").preset, 15);
    const Sinus s = parseWaveSpec("Two up, two down,phases=3");
    EXPECT_EQ(s.preset, 4);
    EXPECT_EQ(s.noPhases, 3);
}

TEST(WaveSpec, EverySettingReachesItsField) {
    const Sinus s = parseWaveSpec("7,phases=16,shift=180,start=1,end=55,invert,noise=200");
    Sinus expected;
    expected.preset = 7;
    expected.noPhases = 16;
    expected.phaseShift = 180;
    expected.startPercent = 1;
    expected.endPercent = 55;
    expected.invert = true;
    expected.randomize = true;
    expected.randomAmount = 200;
    EXPECT_EQ(s, expected);
    // This brace list follows the member order of Sinus, so reordering the struct's fields changes
    // what the line checks.
    EXPECT_EQ(parseWaveSpec("3"), (Sinus{3, 1, false, 0, false, 0, 100, 100}));
    // noise=0 still turns noise on (it then adds nothing)
    EXPECT_TRUE(parseWaveSpec("3,noise=0").randomize);
}

TEST(WaveSpec, MalformedSpecsNameWhatIsWrong) {
    struct Row {
        const char *spec;
        const char *mentions;
    };
    const Row rows[] = {
        {"42", "unknown pattern"},
        {"-1", "unknown pattern"},
        {"No Such Wave", "unknown pattern"},
        {"", "unknown pattern"},
        {"2,phases=0", "out of range 1..16"},
        {"2,phases=17", "out of range 1..16"},
        {"2,shift=181", "out of range 0..180"},
        {"2,start=0", "out of range 1..100"},
        {"2,end=101", "out of range 1..100"},
        {"2,noise=201", "out of range 0..200"},
        {"2,phases=two", "not a whole number"},
        {"2,phases=", "not a whole number"},
        {"2,phases=99999999999999999999", "not a whole number"},
        {"2,invert=1", "takes no value"},
        {"2,wobble=3", "unknown setting"},
        {"2,phases", "unknown setting"},
        {"2,,phases=2", "unknown setting"},
        {"2,phases=2,phases=3", "given twice"},
    };
    // A spec that parses is reported with ADD_FAILURE, and only UsageError is caught, so any other
    // exception fails the test.
    for (const Row &row : rows) {
        try {
            parseWaveSpec(row.spec);
            ADD_FAILURE() << "accepted: " << row.spec;
        } catch (const UsageError &e) {
            EXPECT_NE(std::string(e.what()).find(row.mentions), std::string::npos)
                << row.spec << " -> " << e.what();
        }
    }
}

// With no arguments at all: 256 points, range 0..255, format 1, and no seed, output file or
// stretch.
TEST(CommandLine, DefaultsMatchTheEditor) {
    const CliOptions o = parseCommandLine({});
    EXPECT_EQ(o.action, Action::Generate);
    EXPECT_TRUE(o.waves.empty());
    EXPECT_EQ(o.points, 256);
    EXPECT_EQ(o.minimum, 0);
    EXPECT_EQ(o.maximum, 255);
    EXPECT_EQ(o.format, 1);
    EXPECT_FALSE(o.stretch);
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.output);
}

// Covers both "--opt value" and "--opt=value", together with the upper limits: 1048576 points,
// -32768..32768, and the largest 64-bit seed. A format can be given by index or by name, and "CSV"
// selects format 0 despite its case.
TEST(CommandLine, ValuesInBothSpellings) {
    const CliOptions o = parseCommandLine({"--points=1048576", "--min", "-32768", "--max=32768",
                                           "--format", "x86-hex", "--stretch", "--seed",
                                           "18446744073709551615", "-o", "t.asm"});
    EXPECT_EQ(o.points, 1048576);
    EXPECT_EQ(o.minimum, -32768);
    EXPECT_EQ(o.maximum, 32768);
    EXPECT_EQ(o.format, 4);
    EXPECT_TRUE(o.stretch);
    EXPECT_EQ(*o.seed, 18446744073709551615ull);
    EXPECT_EQ(*o.output, "t.asm");
    EXPECT_EQ(parseCommandLine({"--format", "9"}).format, 9);
    EXPECT_EQ(parseCommandLine({"--format", "CSV"}).format, 0);
}

// Each row is parsed on its own and must throw. The last row fails only for having five --wave
// options, since two are accepted elsewhere.
TEST(CommandLine, BadOptionsAreUsageErrors) {
    const std::vector<std::vector<std::string>> rows = {
        {"--points", "0"},       {"--points", "1048577"}, {"--points"},
        {"--min", "-32769"},     {"--max", "32769"},      {"--max", "1e3"},
        {"--format", "cobol"},   {"--format", "10"},      {"--format", "-1"},
        {"--seed", "-1"},        {"--seed", "x"},         {"--stretch=yes"},
        {"-o", ""},              {"--frobnicate"},        {"stray"},
        {"--wave", "2", "--wave", "3", "--wave", "4", "--wave", "5", "--wave", "6"},
    };
    for (const auto &args : rows) {
        std::string joined;
        for (const auto &a : args)
            joined += a + ' ';
        EXPECT_THROW(parseCommandLine(args), UsageError) << joined;
    }
}
