// Command line of the headless generator: options, wave SPECs, and the run.
#pragma once

#include "SinusUnit.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brevolin::cli {

// A bad option or value: exit code 2 with a one-line message.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Action { Generate, ListPatterns, ListFormats, Help, Version };

struct CliOptions {
    Action action = Action::Generate;
    std::vector<Sinus> waves; // mixed slots A.. in order; empty = one default slot
    std::int32_t points = 256;
    std::int32_t minimum = 0;
    std::int32_t maximum = 255;
    int format = 1; // row of the format table
    bool stretch = false;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> output; // -o FILE
};

inline constexpr int kMaxWaves = 4;
inline constexpr std::int32_t kMaxPoints = 1048576;

// "PATTERN[,setting...]": PATTERN is an index 0-41 or a pattern's exact name
// (case-insensitive; names may themselves hold commas, the longest matching
// name wins). Settings: phases=N, shift=N, start=N, end=N, invert, noise=N.
Sinus parseWaveSpec(std::string_view spec);

// Parses everything after the program name. Throws UsageError.
CliOptions parseCommandLine(const std::vector<std::string> &args);

// Generates the table and returns the exported text exactly as a saved file
// holds it (every line ended by CR LF). Throws BrevolinError.
std::string generateTable(const CliOptions &options);

std::string helpText();
std::string patternListText();
std::string formatListText();

} // namespace brevolin::cli
