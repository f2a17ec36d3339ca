// The table of designs both roads are compared on: every pattern at several
// phases, point counts and ranges, mixes with noise and stretch, formulas.
#pragma once

#include "RoadTable.h"

#include <string>
#include <vector>

namespace roads {

struct NamedDesign {
    std::string group; // "patterns", "mixes" or "formulas"
    Design design;
};

std::vector<NamedDesign> designTable();

// One line about a design for messages: its slot A and table.
std::string describe(const Design &design);

} // namespace roads
