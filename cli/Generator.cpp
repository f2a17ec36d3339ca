// The run: the table from the options, and its text and binary forms.
#include "CliOptions.h"

#include "ExportFormats.h"
#include "Random.h"
#include "Sampling.h"
#include "TableLayout.h"
#include "TableStats.h"

#include <chrono>

namespace brevolin::cli {

void pickSeedForNoise(Design &design) {
    if (design.seed || !designHasNoise(design))
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
    // Two clocks stirred so that runs close together still get unrelated seeds.
    design.seed = splitmixFinish(static_cast<std::uint64_t>(now.count()) ^
                                 (static_cast<std::uint64_t>(ticks.count()) << 17));
}

Generated runGenerator(const CliOptions &options) {
    Random &rng = programRandom();
    const Design &design = options.design;
    if (design.seed)
        rng.useDeterministicClock(*design.seed);
    else
        rng.randomize();

    // Only the rounded master table is needed: no slot tables, no extended
    // copy (the numbers of sampleMix, stretchToRange and roundTable).
    if (const auto problem =
            layoutProblem(design.points, design.minimum, design.maximum, design.layout))
        throw ExportError(*problem);
    const DrawnRange range = drawnRange(design.minimum, design.maximum, design.layout);
    Generated g;
    g.values = applyLayout(wholeMasterTable(design.points, range.minimum, range.maximum,
                                            design.slots, design.mixed, design.stretch, rng),
                           design.layout);
    if (options.stats)
        g.stats = tableStatsText(g.values, range.minimum, range.maximum);
    if (!options.binary || options.output) {
        TextOptions text;
        text.width = options.hexWidth;
        text.label = options.label;
        text.perLine = options.perLine;
        text.lowercaseHex = options.lowercaseHex;
        text.splitLoHi = options.splitLoHi;
        text.binaryWidth = options.binaryWidth;
        text.bigEndian = options.bigEndian.value_or(false);
        text.address = options.address;
        text.depth = options.depth;
        if (options.header)
            text.header = headerLines(options);
        g.text.emplace(g.values, formatRow(design.format), range.minimum, range.maximum, text);
    }
    if (options.binary)
        g.binary = exportBinary(g.values, options.binaryWidth, options.bigEndian.value_or(false),
                                options.splitLoHi);
    return g;
}

std::string shellQuoteForComment(std::string_view word, const FormatRow &row) {
    std::string out;
    for (std::size_t at = 0; at < word.size();) {
        std::size_t end = at;
        if (commentKeeps(word, at, row) != 0) {
            for (std::size_t kept; end < word.size() && (kept = commentKeeps(word, end, row)) != 0;)
                end += kept;
            out += shellQuote(word.substr(at, end - at));
        } else {
            while (end < word.size() && commentKeeps(word, end, row) == 0)
                ++end;
            // The command substitution drops the newlines at the end of its
            // output, so a newline takes the next byte along; a newline at
            // the very end of a word is lost.
            if (word[end - 1] == '\n' && end < word.size())
                ++end;
            // printf's octal escapes make any byte.
            out += "\"$(printf '";
            for (std::size_t k = at; k < end; ++k) {
                const auto c = static_cast<unsigned char>(word[k]);
                out += '\\';
                out += static_cast<char>('0' + (c >> 6));
                out += static_cast<char>('0' + ((c >> 3) & 7));
                out += static_cast<char>('0' + (c & 7));
            }
            out += "')\"";
        }
        at = end;
    }
    return out.empty() ? shellQuote(word) : out;
}

std::vector<std::string> headerLines(const CliOptions &options) {
    const FormatRow &row = formatRow(options.design.format);
    std::string command = shellQuoteForComment(options.program, row);
    for (const std::string &a : options.arguments)
        command += " " + shellQuoteForComment(a, row);
    // "coding:" or "coding=" in the first two lines sets Python's source
    // encoding, and the comment writer would escape it, changing the command.
    // An empty quote between the two leaves the shell's word as it was
    // (each stands outside quotes or inside single quotes, where '' closes
    // and reopens them).
    for (std::size_t at = 0; (at = command.find("coding", at)) != std::string::npos;) {
        at += 6;
        if (at < command.size() && (command[at] == ':' || command[at] == '='))
            command.insert(at, "''");
    }
    return {"Made by brevolin-cli; this command makes it again:", command};
}

} // namespace brevolin::cli
