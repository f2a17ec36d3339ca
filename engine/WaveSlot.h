// The settings of one wave slot. A plain record; the editor keeps the ranges.
#pragma once

#include "Extended.h"

#include <cstdint>
#include <optional>
#include <string>

namespace brevolin {

// Slots A to D: every table is mixed from at most this many.
inline constexpr int kSlotCount = 4;

class WaveSlot {
  public:
    std::int32_t pattern = 0; // pattern index 0..41
    std::int32_t phases = 1;  // 1..16
    bool invert = false;
    std::int32_t phaseShift = 0; // 0..180 degrees
    bool noiseOn = false;
    std::int32_t noiseAmount = 0;    // 0..200
    std::int32_t startPercent = 100; // 1..100
    std::int32_t endPercent = 100;   // 1..100
    // When not empty, the user's own formula of x (Formula.h) takes the
    // pattern's place; pattern is then ignored. Its bounds come from the
    // formula's scan unless given here.
    std::string formula;
    std::optional<Extended> formulaMax;
    std::optional<Extended> formulaMin;

    bool isFormula() const noexcept { return !formula.empty(); }

    bool operator==(const WaveSlot &) const = default;
};

} // namespace brevolin
