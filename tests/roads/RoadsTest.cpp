// The software road against the x87 road on whole designs: every table
// equal value for value (or the same error), except where the software road
// refuses because an open trig answer could change a sample.
#include "RoadDesigns.h"
#include "RoadTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

using roads::Design;

TEST(Roads, EveryDesignOfTheTableGivesTheSameTable) {
    struct Tally {
        int designs = 0;
        int refused = 0;
    };
    std::map<std::string, Tally> tallies;
    for (const roads::NamedDesign &named : roads::designTable()) {
        bool refused = false;
        const std::string difference = roads::compareRoads(named.design, refused);
        Tally &t = tallies[named.group];
        ++t.designs;
        t.refused += refused ? 1 : 0;
        EXPECT_EQ(difference, "") << named.group << ": " << roads::describe(named.design);
        if (refused && std::getenv("ROADS_VERBOSE") != nullptr)
            std::printf("  refused: %s: %s\n", roads::describe(named.design).c_str(),
                        roads::softTable(named.design).error.c_str());
    }
    for (const auto &[group, t] : tallies)
        std::printf("%s: %d designs, %d refused by the software road\n", group.c_str(), t.designs,
                    t.refused);
    // The catalogue's tables are all decided; a formula is refused only
    // where its bounds come from the scan (below), else the comparison
    // would prove little.
    EXPECT_EQ(tallies["patterns"].refused, 0);
    EXPECT_EQ(tallies["mixes"].refused, 0);
    EXPECT_LT(tallies["formulas"].refused * 4, tallies["formulas"].designs);
}

namespace {

Design formulaDesign(const char *formula, const char *max, const char *min) {
    Design d;
    d.slots[0].formula = formula;
    d.slots[0].formulaMax = max;
    d.slots[0].formulaMin = min;
    return d;
}

} // namespace

TEST(Roads, WhatTheModelCannotDoIsRefusedWithAClearMessage) {
    // exp, log and powl are library programs with no proven model.
    for (const char *formula : {"exp(x/100)", "log(x+1)", "x^0.5", "2^x"}) {
        const roads::Outcome soft = roads::softTable(formulaDesign(formula, "100", "0"));
        EXPECT_TRUE(soft.needsX87) << formula;
        EXPECT_NE(soft.error.find("need the x87"), std::string::npos) << soft.error;
        EXPECT_TRUE(soft.values.empty());
    }
    // Bounds from the scan of a formula with sines meet open answers; given
    // by hand, the same formula samples as on the x87.
    const roads::Outcome scanned = roads::softTable(formulaDesign("sin(x)*cos(x)", "", ""));
    EXPECT_TRUE(scanned.needsX87);
    EXPECT_NE(scanned.error.find("give its bounds (max and min) by hand"), std::string::npos)
        << scanned.error;
    const Design bounded = formulaDesign("sin(x)*cos(x)", "0.5", "-0.5");
    const roads::Outcome soft = roads::softTable(bounded);
    EXPECT_FALSE(soft.needsX87) << soft.error;
    EXPECT_EQ(soft, roads::x87Table(bounded));
}
