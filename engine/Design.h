// What the user designs: the four slots, which of them are mixed, and the
// table asked for. One plain value that the command line, the editor, the
// design file and the undo stack all share.
#pragma once

#include "OutputChoices.h"
#include "PatternCatalogue.h"
#include "TableLayout.h"
#include "WaveSlot.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brevolin {

struct Design {
    std::array<WaveSlot, kSlotCount> slots{};
    std::array<bool, kSlotCount> mixed{true, false, false, false};
    int selectedSlot = 0;      // 0..3, slot A..D
    std::int32_t points = 256; // number of values in the table
    std::int32_t minimum = 0;  // value range of the table
    std::int32_t maximum = 255;
    int format = 1;                    // index of the output format (editor's rows first)
    bool stretch = false;              // stretch the mix to reach minimum and maximum exactly
    std::optional<std::uint64_t> seed; // noise seed; none: a fresh one every table
    TableLayout layout;                // what of the table goes out (the generator's)
    std::string comment;               // the user's notes in the design file; shapes nothing
    OutputChoices output;              // how the table is written (the generator's options)

    bool operator==(const Design &) const = default;
};

// The whole-number settings of a slot with their ranges, in the order the
// help text and the design file list them. The scroll bars, --wave and the
// design file all read their limits from here.
struct SlotSetting {
    std::string_view name; // as --wave and the design file spell it
    std::int32_t WaveSlot::*member;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t defaultValue;
    std::string_view help;
};

inline constexpr std::array<SlotSetting, 5> kSlotSettings{{
    {"phases", &WaveSlot::phases, 1, 16, 1, "number of phases (runs of 180 degrees)"},
    {"shift", &WaveSlot::phaseShift, 0, 180, 0, "phase shift in degrees"},
    {"start", &WaveSlot::startPercent, 1, 100, 100, "amplitude at the first value, in percent"},
    {"end", &WaveSlot::endPercent, 1, 100, 100, "amplitude the ramp runs towards, in percent"},
    {"noise", &WaveSlot::noiseAmount, 0, 200, 0, "width of the random noise"},
}};

// The setting of that name, or nullptr.
constexpr const SlotSetting *findSlotSetting(std::string_view name) {
    for (const SlotSetting &s : kSlotSettings)
        if (s.name == name)
            return &s;
    return nullptr;
}

// The range every table's minimum and maximum lie in, and its point count.
inline constexpr std::int32_t kValueLimit = 32768;
inline constexpr std::int32_t kMinPoints = 1;
inline constexpr std::int32_t kMaxPoints = 1048576;
// The most points the editor's points box takes.
inline constexpr std::int32_t kEditorMaxPoints = 32768;

} // namespace brevolin
