// One design's whole table from either road, behind a plain interface: the
// x87 road (the engine as built for x86) and the software road (the same
// sources built with BREVOLIN_SOFT_EXTENDED into their own namespace, so
// that both live in one program and can be compared value for value).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace roads {

struct Slot {
    std::int32_t pattern = 0;
    std::int32_t phases = 1;
    bool invert = false;
    std::int32_t shift = 0;
    bool noiseOn = false;
    std::int32_t noise = 0;
    std::int32_t start = 100;
    std::int32_t end = 100;
    std::string formula;
    std::string formulaMax; // decimal text; empty: from the formula's scan
    std::string formulaMin;
};

struct Design {
    std::array<Slot, 4> slots{};
    std::array<bool, 4> mixed{true, false, false, false};
    std::int32_t count = 256;
    std::int32_t low = 0;
    std::int32_t high = 255;
    bool stretch = false;
    std::uint64_t seed = 1;
};

struct Outcome {
    std::vector<std::int64_t> values;
    std::string error;     // empty when the table was made
    bool needsX87 = false; // the software road's refusal
    bool operator==(const Outcome &) const = default;
};

Outcome x87Table(const Design &design);
Outcome softTable(const Design &design);

// The two outcomes agree: the same table or error, or the software road
// refused. What differs, for a message, else empty.
std::string compareRoads(const Design &design, bool &refused);

} // namespace roads
