#include "CliOptions.h"

#include "ExportFormats.h"
#include "PatternsUnit.h"
#include "Random.h"
#include "Sampling.h"
#include "TableWriter.h"

#include <array>
#include <cctype>
#include <charconv>
#include <sstream>

namespace brevolin::cli {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::int32_t integerIn(std::string_view what, std::string_view text, std::int64_t lo,
                       std::int64_t hi) {
    auto value = parseInteger(text);
    if (!value)
        throw UsageError(std::string(what) + ": '" + std::string(text) + "' is not a whole number");
    if (*value < lo || *value > hi)
        throw UsageError(std::string(what) + ": " + std::to_string(*value) +
                         " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<std::int32_t>(*value);
}

int patternIndex(std::string_view text) {
    if (auto n = parseInteger(text))
        return *n >= 0 && *n < kPatternCount ? static_cast<int>(*n) : -1;
    return findPattern(trim(text));
}

void applySetting(Sinus &slot, std::string_view setting, std::string_view spec,
                  std::vector<std::string_view> &seen) {
    setting = trim(setting);
    const auto eq = setting.find('=');
    const std::string_view key = trim(setting.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? "" : setting.substr(eq + 1);
    const std::string where = "--wave '" + std::string(spec) + "': " + std::string(key);
    for (auto k : seen)
        if (k == key)
            throw UsageError(where + " is given twice");
    seen.push_back(key);

    if (key == "invert") {
        if (eq != std::string_view::npos)
            throw UsageError(where + " takes no value");
        slot.invert = true;
        return;
    }
    if (eq == std::string_view::npos)
        throw UsageError("--wave '" + std::string(spec) + "': unknown setting '" +
                         std::string(setting) + "'");
    if (key == "phases")
        slot.noPhases = integerIn(where, value, 1, 16);
    else if (key == "shift")
        slot.phaseShift = integerIn(where, value, 0, 180);
    else if (key == "start")
        slot.startPercent = integerIn(where, value, 1, 100);
    else if (key == "end")
        slot.endPercent = integerIn(where, value, 1, 100);
    else if (key == "noise") {
        slot.randomAmount = integerIn(where, value, 0, 200);
        slot.randomize = true;
    } else
        throw UsageError("--wave '" + std::string(spec) + "': unknown setting '" +
                         std::string(key) + "'");
}

} // namespace

Sinus parseWaveSpec(std::string_view spec) {
    // Pattern names may hold commas ("Two up, two down"), so try every prefix
    // that ends at a comma and keep the longest one naming a pattern.
    int preset = -1;
    std::size_t rest = std::string_view::npos;
    for (std::size_t end = 0;; ++end) {
        if (end == spec.size() || spec[end] == ',') {
            const int index = patternIndex(spec.substr(0, end));
            if (index >= 0) {
                preset = index;
                rest = end;
            }
            if (end == spec.size())
                break;
        }
    }
    if (preset < 0)
        throw UsageError("--wave '" + std::string(spec) +
                         "': unknown pattern (give 0-41 or a name from --list-patterns)");

    Sinus slot;
    slot.preset = preset;
    std::vector<std::string_view> seen;
    while (rest < spec.size()) {
        const std::size_t from = rest + 1;
        std::size_t comma = spec.find(',', from);
        if (comma == std::string_view::npos)
            comma = spec.size();
        applySetting(slot, spec.substr(from, comma - from), spec, seen);
        rest = comma;
    }
    return slot;
}

CliOptions parseCommandLine(const std::vector<std::string> &args) {
    CliOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            if (auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
        }
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                throw UsageError(name + " needs a value");
            return args[++i];
        };
        auto flag = [&] {
            if (inlineValue)
                throw UsageError(name + " takes no value");
        };

        if (name == "--wave") {
            if (o.waves.size() == kMaxWaves)
                throw UsageError("--wave: at most four waves (slots A to D)");
            o.waves.push_back(parseWaveSpec(value()));
        } else if (name == "--points") {
            o.points = integerIn(name, value(), 1, kMaxPoints);
        } else if (name == "--min") {
            o.minimum = integerIn(name, value(), -32768, 32768);
        } else if (name == "--max") {
            o.maximum = integerIn(name, value(), -32768, 32768);
        } else if (name == "--format") {
            const std::string v = value();
            int index = findFormat(v);
            if (index < 0)
                if (auto n = parseInteger(v); n && *n >= 0 && *n < kFormatCount)
                    index = static_cast<int>(*n);
            if (index < 0)
                throw UsageError("--format: unknown format '" + v + "' (see --list-formats)");
            o.format = index;
        } else if (name == "--stretch") {
            flag();
            o.stretch = true;
        } else if (name == "--seed") {
            const std::string v = value();
            std::uint64_t seed = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            if (v.empty() || ec != std::errc() || end != v.data() + v.size())
                throw UsageError("--seed: '" + v + "' is not a whole number from 0 to 2^64-1");
            o.seed = seed;
        } else if (name == "-o" || name == "--output") {
            o.output = value();
            if (o.output->empty())
                throw UsageError(name + " needs a file name");
        } else if (name == "--list-patterns") {
            flag();
            o.action = Action::ListPatterns;
        } else if (name == "--list-formats") {
            flag();
            o.action = Action::ListFormats;
        } else if (name == "--help" || name == "-h") {
            flag();
            o.action = Action::Help;
        } else if (name == "--version") {
            flag();
            o.action = Action::Version;
        } else {
            throw UsageError("unknown option '" + args[i] + "'");
        }
    }
    return o;
}

std::string generateTable(const CliOptions &options) {
    Random &rng = programRandom();
    if (options.seed)
        rng.useDeterministicClock(*options.seed);
    else
        rng.randomize();

    std::array<Sinus, kSlotCount> sinuses{};
    std::array<bool, kSlotCount> mixed{};
    if (options.waves.empty()) {
        mixed[0] = true;
    } else {
        for (std::size_t i = 0; i < options.waves.size(); ++i) {
            sinuses[i] = options.waves[i];
            mixed[i] = true;
        }
    }
    std::array<SampleArray, kSlotCount> slotData;
    SampleArray finalData;
    genFinal(options.points, options.minimum, options.maximum, sinuses, mixed, slotData,
             finalData, rng);
    if (options.stretch) {
        std::string minlabel;
        scaleData(options.minimum, options.maximum, finalData, minlabel);
    }
    Memo memo;
    writeToMemo(finalData.values(), applyFormat(formatTable[options.format]), options.minimum,
                options.maximum, memo);
    return memo.fileBytes();
}

std::string patternListText() {
    std::ostringstream out;
    for (int i = 0; i < kPatternCount; ++i)
        out << i << '\t' << patternTable[i].name << '\n';
    return out.str();
}

std::string formatListText() {
    std::ostringstream out;
    for (int i = 0; i < kFormatCount; ++i)
        out << i << '\t' << formatTable[i].cliName << '\t' << formatTable[i].itemText << '\n';
    return out.str();
}

std::string helpText() {
    return R"(Usage: brevolin-cli [OPTION]...
Generates a periodic lookup table from up to four mixed wave slots and writes
it as source text, exactly as the editor's Save (or, with --stretch, Clip) does.

  --wave SPEC      add a mixed slot (up to four, A to D). SPEC is a pattern, by
                   index 0-41 or exact name (case-insensitive), followed by
                   optional comma-separated settings:
                     phases=N (1-16)  shift=N (0-180)  start=N, end=N (1-100)
                     invert           noise=N (0-200, turns noise on)
                   Without --wave: one slot of pattern 0 with the defaults.
  --points N       number of values, 1-1048576 (default 256)
  --min N          minimum, -32768..32768 (default 0)
  --max N          maximum, -32768..32768 (default 255)
  --format NAME    csv, 6502, 6502-hex, x86, x86-hex, c, java, js, perl,
                   pascal, or the index 0-9 (default 6502)
  --stretch        stretch the mixed table to reach --min and --max exactly
  --seed N         make noise reproducible
  -o FILE          write FILE (lines ended by CR LF) instead of standard output;
                   an existing FILE is replaced only when the whole table is written
  --list-patterns  list the 42 patterns
  --list-formats   list the output formats
  --help, --version

Examples:
  brevolin-cli --wave 'Complete Sinus' --points 32 --format c
  brevolin-cli --wave 2,phases=2 --wave 'Rising Waves,shift=45' --stretch \
               --min 0 --max 255 --format 6502-hex -o sinus.asm

Exit status: 0 on success, 2 for a bad option or value, 1 when the table
cannot be generated or written.
)";
}

} // namespace brevolin::cli
