// The generator's command line and its --wave parser. An input starting
// with 'w' is one --wave text; any other input is a command line, one argument per
// line. A command line that parses is also run when its table is small.
// Allowed outcomes: a result, UsageError, or for the run BrevolinError and
// ExportError; anything else (or a result out of range) aborts.
#include "CliOptions.h"
#include "Errors.h"
#include "Formula.h"
#include "FuzzInput.h"
#include "GeneratorExport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace brevolin;
using fuzz::require;
using namespace brevolin::cli;

namespace {

void checkSlot(const WaveSlot &s) {
    require(s.pattern >= 0 && s.pattern <= 41, "preset 0..41");
    require(s.phases >= 1 && s.phases <= 16, "phases 1..16");
    require(s.phaseShift >= 0 && s.phaseShift <= 180, "shift 0..180");
    require(s.startPercent >= 1 && s.startPercent <= 100, "start 1..100");
    require(s.endPercent >= 1 && s.endPercent <= 100, "end 1..100");
    require(s.noiseAmount >= 0 && s.noiseAmount <= 200, "noise 0..200");
    require(s.isFormula() || (!s.formulaMax && !s.formulaMin), "bounds only with a formula");
    if (s.isFormula()) {
        try {
            sharedFormula(s.formula, FormulaBounds{s.formulaMax, s.formulaMin});
        } catch (const FormulaError &) {
            require(false, "an accepted formula compiles");
        }
    }
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        args.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (!text.empty() && text.front() == 'w') {
        try {
            checkSlot(parseWaveSpec(text.substr(1)));
        } catch (const UsageError &) {
        }
        return 0;
    }

    CliOptions options;
    try {
        options = parseCommandLine(splitLines(text));
    } catch (const UsageError &) {
        return 0;
    }
    for (const WaveSlot &s : options.design.slots)
        checkSlot(s);
    require(options.design.points >= 1 && options.design.points <= kMaxPoints, "points in range");

    // Large tables are correct but slow; they would only make the fuzzer crawl.
    if (options.action != Action::Generate || options.design.points > 4096)
        return 0;
    try {
        const Generated g = runGenerator(options);
        require(g.values.size() == static_cast<std::size_t>(options.design.points),
                "one value per point");
        require(g.text || !g.binary.empty(), "something to write");
        if (options.header && g.text) {
            const std::string text = g.text->text();
            // Both header lines are comments made only of what a comment keeps.
            const FormatRow &row = formatRow(options.design.format);
            std::size_t from = 0;
            for (int line = 0; line < 2; ++line) {
                std::size_t end = text.find('\n', from);
                require(end != std::string::npos, "a header line");
                if (end > from && text[end - 1] == '\r')
                    --end;
                const std::string_view comment(text.data() + from, end - from);
                require(comment.substr(0, row.comment.size()) == row.comment,
                        "header line opens a comment");
                for (std::size_t at = row.comment.size(); at < comment.size();) {
                    const std::size_t kept = commentKeeps(comment, at, row);
                    require(kept != 0, "header holds only what a comment keeps");
                    at += kept;
                }
                from = text.find('\n', from) + 1;
            }
        }
    } catch (const BrevolinError &) {
    } catch (const ExportError &) {
    } catch (const UsageError &) {
    } catch (const FormulaError &e) {
        // Only what sampling finds between the angles the check scanned.
        require(e.reason() == FormulaError::Reason::NotFinite ||
                    e.reason() == FormulaError::Reason::OutOfBounds,
                "a formula fails in sampling only at a sampled value");
        require(std::string_view(e.what()).find("(index ") != std::string_view::npos,
                "the failing sample is named");
    }
    return 0;
}
