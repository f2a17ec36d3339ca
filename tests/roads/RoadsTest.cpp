// The software road against the x87 road on whole designs: every table
// equal value for value (or the same error), except where the software road
// refuses because an open trig answer could change a sample.
#include "RoadTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using roads::Design;

namespace {

struct Tally {
    int designs = 0;
    int refused = 0;
};

void expectSameTables(const std::vector<Design> &designs, const char *group, Tally &tally) {
    for (const Design &d : designs) {
        bool refused = false;
        const std::string difference = roads::compareRoads(d, refused);
        ++tally.designs;
        tally.refused += refused ? 1 : 0;
        if (refused && std::getenv("ROADS_VERBOSE") != nullptr)
            std::printf("  refused: pattern %d, formula '%s', points %d: %s\n", d.slots[0].pattern,
                        d.slots[0].formula.c_str(), d.count, roads::softTable(d).error.c_str());
        EXPECT_EQ(difference, "") << group << ": pattern " << d.slots[0].pattern << ", formula '"
                                  << d.slots[0].formula << "', phases " << d.slots[0].phases
                                  << ", points " << d.count << ", range " << d.low << ".."
                                  << d.high;
    }
    std::printf("%s: %d designs, %d refused by the software road\n", group, tally.designs,
                tally.refused);
}

Design single(std::int32_t pattern, std::int32_t phases, std::int32_t count, std::int32_t low,
              std::int32_t high) {
    Design d;
    d.slots[0].pattern = pattern;
    d.slots[0].phases = phases;
    d.count = count;
    d.low = low;
    d.high = high;
    return d;
}

} // namespace

TEST(Roads, EveryPatternAtSeveralPhasesPointsAndRanges) {
    struct Range {
        std::int32_t low, high;
    };
    const Range ranges[] = {{0, 255}, {-32768, 32767}, {0, 2}};
    std::vector<Design> designs;
    for (std::int32_t pattern = 0; pattern < 42; ++pattern)
        for (std::int32_t phases : {1, 5, 16})
            for (std::int32_t count : {256, 4096})
                for (const Range &r : ranges) {
                    Design d = single(pattern, phases, count, r.low, r.high);
                    d.slots[0].shift = (pattern * 37) % 181;
                    d.slots[0].invert = pattern % 2 == 1;
                    d.slots[0].start = phases == 5 ? 30 : 100;
                    designs.push_back(d);
                }
    Tally tally;
    expectSameTables(designs, "patterns", tally);
    // Refusals are the exception, or the comparison would prove little.
    EXPECT_LT(tally.refused * 20, tally.designs);
}

TEST(Roads, MixesNoiseAndStretch) {
    std::vector<Design> designs;
    for (std::int32_t k = 0; k < 40; ++k) {
        Design d = single(k % 42, 1 + k % 16, 1000 + 97 * k, k % 3 == 0 ? -100 : 0, 255);
        for (std::size_t s = 1; s < 4; ++s) {
            d.slots[s].pattern = (k * 7 + static_cast<std::int32_t>(s) * 11) % 42;
            d.slots[s].phases = 1 + (k + static_cast<std::int32_t>(s)) % 16;
            d.mixed[s] = (k >> s) % 2 == 1;
        }
        d.slots[0].noiseOn = k % 4 == 1;
        d.slots[0].noise = 3 * k;
        d.seed = 1000 + static_cast<std::uint64_t>(k);
        d.stretch = k % 5 < 2;
        designs.push_back(d);
    }
    Tally tally;
    expectSameTables(designs, "mixes", tally);
    EXPECT_LT(tally.refused * 4, tally.designs);
}

TEST(Roads, Formulas) {
    struct Case {
        const char *formula, *max, *min;
    };
    const Case cases[] = {
        {"sin(x)", "", ""},
        {"x/90-1", "", ""},
        {"floor(x/10)-ceil(x/20)", "", ""},
        {"sqrt(x)*min(x,90)-max(x,3)", "", ""},
        {"x^2/32400-x^-1", "", ""},
        {"sin(x)", "1", "-1"},
        {"cos(x)*sin(2*x)", "1", "-1"},
        {"tan(x/500)", "1", "-1"},
        {"sin(x)+sin(3*x)/3", "1.2", "-1.2"},
    };
    std::vector<Design> designs;
    for (const Case &c : cases)
        for (std::int32_t count : {256, 3001}) {
            Design d = single(0, 2, count, -1000, 1000);
            d.slots[0].formula = c.formula;
            d.slots[0].formulaMax = c.max;
            d.slots[0].formulaMin = c.min;
            designs.push_back(d);
        }
    Tally tally;
    expectSameTables(designs, "formulas", tally);
    EXPECT_LT(tally.refused * 2, tally.designs);
}

TEST(Roads, WhatTheModelCannotDoIsRefusedWithAClearMessage) {
    // exp, log and powl are library programs with no proven model.
    for (const char *formula : {"exp(x/100)", "log(x+1)", "x^0.5", "2^x"}) {
        Design d = single(0, 1, 256, 0, 255);
        d.slots[0].formula = formula;
        d.slots[0].formulaMax = "100";
        d.slots[0].formulaMin = "0";
        const roads::Outcome soft = roads::softTable(d);
        EXPECT_TRUE(soft.needsX87) << formula;
        EXPECT_NE(soft.error.find("need the x87"), std::string::npos) << soft.error;
        EXPECT_TRUE(soft.values.empty());
    }
    // Bounds from the scan of a formula with sines meet open answers; given
    // by hand, the same formula samples as on the x87.
    Design d = single(0, 1, 256, 0, 255);
    d.slots[0].formula = "sin(x)*cos(x)";
    const roads::Outcome scanned = roads::softTable(d);
    EXPECT_TRUE(scanned.needsX87);
    EXPECT_NE(scanned.error.find("give its bounds (max and min) by hand"), std::string::npos)
        << scanned.error;
    d.slots[0].formulaMax = "0.5";
    d.slots[0].formulaMin = "-0.5";
    const roads::Outcome soft = roads::softTable(d);
    EXPECT_FALSE(soft.needsX87) << soft.error;
    EXPECT_EQ(soft, roads::x87Table(d));
}
