// The formula parser fed arbitrary text. The first byte chooses what else
// runs; the rest is the text. Allowed: a program, or a FormulaError whose
// column lies inside the text (or one past its end). A program evaluates
// without a crash and gives the same bits twice at each angle. A program
// costlier than the check takes on is refused before the scan, at any
// length; cheap ones of any length also go through the full check of one
// phase: a formula that passes is finite on the scan's angles and has
// finite bounds that differ; and the scan by enclosures finds what the scan
// of every angle does.
#include "Formula.h"
#include "FuzzInput.h"
#include "SameBits.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

using namespace brevolin;
using brevolin::test::sameBits;
using fuzz::require;

namespace {

// Characters of the text, counted as the error columns count them.
int characters(std::string_view text) {
    int n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

void checkError(const FormulaError &e, std::string_view text) {
    require(e.what()[0] != '\0', "an error has a message");
    require(!e.detail().empty(), "an error says what went wrong");
    switch (e.reason()) {
    case FormulaError::Reason::Syntax:
    case FormulaError::Reason::TooDeep:
        require(e.column() >= 1 && e.column() <= characters(text) + 1, "column inside the text");
        break;
    case FormulaError::Reason::TooCostly:
        require(e.column() == 0, "the cost has no column");
        require(e.detail().starts_with("formula too costly: "), "the cost is named");
        break;
    case FormulaError::Reason::TooLong:
        require(text.size() > Formula::kMaxLength, "only long texts are too long");
        require(e.column() == 0, "the length has no column");
        break;
    default:
        require(e.column() == 0, "checks of the phase have no column");
    }
}

// Full checks scan ~184000 angles: only for cheap programs (about what 80
// characters of arithmetic cost), whatever their length, so that a run
// still tries many inputs.
constexpr std::int64_t kMaxScannedCost = 128;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    const std::string_view text = in.rest();

    std::int64_t cost = 0;
    try {
        const FormulaExpression f = FormulaExpression::compile(text);
        require(text.size() <= Formula::kMaxLength, "length limit kept");
        require(f.size() >= 1 && f.size() <= text.size(), "at most one step per character");
        cost = f.cost().total;
        require(cost >= static_cast<std::int64_t>(f.size()) &&
                    cost <= 100 * static_cast<std::int64_t>(f.size()),
                "every step weighs 1 to 100");
        for (Extended x : {0.0L, 0.001L, 45.0L, 90.0L, 179.999L, 180.0L, 270.0L, -1.0L, 1e19L,
                           static_cast<Extended>(mode)}) {
            const Extended v = f(x);
            require(sameBits(v, f(x)), "evaluation is repeatable");
        }
    } catch (const FormulaError &e) {
        checkError(e, text);
        return 0;
    }

    if (cost > Formula::kMaxCost) {
        // Refused before the scan, which would take seconds or minutes:
        // the fuzzer's time limit catches a refusal that comes after it.
        try {
            (void)Formula::parse(text);
            require(false, "a costly formula is refused");
        } catch (const FormulaError &e) {
            require(e.reason() == FormulaError::Reason::TooCostly, "refused for its cost");
            checkError(e, text);
        }
        return 0;
    }
    if ((mode & 7) == 1 && cost <= kMaxScannedCost) {
        // The scan by enclosures against the one of every angle: the same
        // extremes to the bit, or the same error in the same words.
        const FormulaExpression f = FormulaExpression::compile(text);
        auto outcome = [&](PhaseExtremes (*scan)(const FormulaExpression &)) {
            try {
                const PhaseExtremes e = scan(f);
                return std::pair{std::string(), e};
            } catch (const FormulaError &e) {
                return std::pair{std::string(e.what()), PhaseExtremes{0, 0}};
            }
        };
        const auto [fastError, fast] = outcome(scanPhase);
        const auto [everyError, every] = outcome(scanPhaseEveryAngle);
        require(fastError == everyError, "the same error at the same angle");
        require(sameBits(fast.max, every.max) && sameBits(fast.min, every.min),
                "the same extremes");
        return 0;
    }
    if ((mode & 7) != 0 || cost > kMaxScannedCost)
        return 0;
    FormulaBounds hand;
    if (mode & 0x08)
        hand.max = static_cast<Extended>(mode >> 4);
    if (mode & 0x80)
        hand.min = -1;
    try {
        const Formula formula = Formula::parse(text, hand);
        require(std::isfinite(formula.maxBound()) && std::isfinite(formula.minBound()),
                "finite bounds");
        require(formula.maxBound() != formula.minBound(), "bounds differ");
        require(std::isfinite(formula.maxBound() - formula.minBound()), "a usable span");
        for (Extended x : {0.0L, 0.5L, 90.0L, 180.0L})
            require(std::isfinite(formula(x)), "finite on the scanned angles");
        require(formula.text() == text, "keeps its text");
    } catch (const FormulaError &e) {
        checkError(e, text);
    }
    return 0;
}
