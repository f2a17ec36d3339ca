// The --wave SPEC: a pattern by index or name with its settings, or a
// formula of your own (expr=).
#include "CliOptions.h"

#include "ArgumentText.h"
#include "Formula.h"
#include "PatternCatalogue.h"

#include <algorithm>
#include <cctype>

namespace brevolin::cli {
namespace {

int patternIndex(std::string_view text) {
    if (auto n = parseInteger(text))
        return *n >= 0 && *n < kPatternCount ? static_cast<int>(*n) : -1;
    return findPattern(trim(text));
}

// "--wave 'SPEC': " and a formula error, with its column when it has one.
std::string formulaMessage(std::string_view waveText, std::string_view what,
                           const FormulaError &e) {
    std::string message = "--wave '" + std::string(waveText) + "': " + std::string(what);
    if (e.column() > 0)
        message += "column " + std::to_string(e.column()) + ": ";
    return message + e.detail();
}

void applySetting(WaveSlot &slot, std::string_view setting, std::string_view waveText,
                  std::vector<std::string_view> &seen, bool formulaSlot) {
    setting = trim(setting);
    const auto eq = setting.find('=');
    const std::string_view key = trim(setting.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? "" : setting.substr(eq + 1);
    const std::string where = "--wave '" + std::string(waveText) + "': " + std::string(key);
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
        throw UsageError("--wave '" + std::string(waveText) + "': unknown setting '" +
                         std::string(setting) + "'");
    if (const SlotSetting *known = findSlotSetting(key)) {
        slot.*known->member = integerIn(where, value, known->minimum, known->maximum);
        if (known->member == &WaveSlot::noiseAmount)
            slot.noiseOn = true;
        return;
    }
    if (key == "max" || key == "min") {
        if (!formulaSlot)
            throw UsageError(where + " is only for a formula (expr=)");
        try {
            (key == "max" ? slot.formulaMax : slot.formulaMin) = parseFormulaNumber(value);
        } catch (const FormulaError &e) {
            throw UsageError(formulaMessage(waveText, std::string(key) + ": ", e));
        }
        return;
    }
    throw UsageError("--wave '" + std::string(waveText) + "': unknown setting '" +
                     std::string(key) + "'");
}

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The longest pattern name, which bounds the texts worth looking up.
std::size_t longestPatternName() {
    static const std::size_t longest = [] {
        std::size_t n = 0;
        for (const PatternRow &row : patternTable)
            n = std::max(n, row.name.size());
        return n;
    }();
    return longest;
}

// The item "expr=FORMULA": where it begins and where its formula does
// (just past the '='); none when no item starts with "expr=".
struct FormulaItem {
    std::size_t item;
    std::size_t formula;
};

std::optional<FormulaItem> findFormulaItem(std::string_view waveText) {
    for (std::size_t item = 0;;) {
        std::size_t k = item;
        while (k < waveText.size() && isBlank(waveText[k]))
            ++k;
        if (waveText.substr(k, 4) == "expr") {
            k += 4;
            while (k < waveText.size() && isBlank(waveText[k]))
                ++k;
            if (k < waveText.size() && waveText[k] == '=')
                return FormulaItem{item, k + 1};
        }
        item = waveText.find(',', item);
        if (item == std::string_view::npos)
            return std::nullopt;
        ++item;
    }
}

// "setting,...,expr=FORMULA": the formula takes the rest of the text,
// commas and all, so the settings come first.
WaveSlot parseFormulaWave(std::string_view waveText, const FormulaItem &at) {
    WaveSlot slot;
    std::vector<std::string_view> seen;
    if (at.item > 0) {
        const std::string_view settings = waveText.substr(0, at.item - 1); // before its comma
        for (std::size_t from = 0;;) {
            const std::size_t comma = std::min(settings.find(',', from), settings.size());
            applySetting(slot, settings.substr(from, comma - from), waveText, seen, true);
            if (comma == settings.size())
                break;
            from = comma + 1;
        }
    }
    slot.formula = std::string(waveText.substr(at.formula));
    try {
        // Compiled now for its errors; the sampler finds it kept.
        sharedFormula(slot.formula, FormulaBounds{slot.formulaMax, slot.formulaMin});
    } catch (const FormulaError &e) {
        throw UsageError(formulaMessage(waveText, "", e));
    }
    return slot;
}

WaveSlot parseWaveText(std::string_view waveText) {
    if (const auto item = findFormulaItem(waveText))
        return parseFormulaWave(waveText, *item);
    // Pattern names may hold commas ("Two up, two down"), so every prefix
    // that ends at a comma is a candidate, and the longest one naming a
    // pattern wins. One pass: the prefixes share their leading blanks, the
    // last non-blank is carried along, and only the text before the first
    // comma can be an index; later candidates hold a comma, so they can only
    // be names, and only short ones are looked up.
    int pattern = -1;
    std::size_t rest = std::string_view::npos;
    std::size_t start = 0;
    while (start < waveText.size() && isBlank(waveText[start]))
        ++start;
    std::size_t contentEnd = start; // one past the last non-blank so far
    bool firstCandidate = true;
    for (std::size_t end = start;; ++end) {
        if (end == waveText.size() || waveText[end] == ',') {
            const std::string_view candidate = waveText.substr(start, contentEnd - start);
            int index = -1;
            if (firstCandidate)
                index = patternIndex(candidate);
            else if (candidate.size() <= longestPatternName())
                index = findPattern(candidate);
            firstCandidate = false;
            if (index >= 0) {
                pattern = index;
                rest = end;
            }
            if (end == waveText.size())
                break;
        }
        if (!isBlank(waveText[end]))
            contentEnd = end + 1;
    }
    if (pattern < 0)
        throw UsageError("--wave '" + std::string(waveText) +
                         "': unknown pattern (give 0-41 or a name from --list-patterns)");

    WaveSlot slot;
    slot.pattern = pattern;
    std::vector<std::string_view> seen;
    while (rest < waveText.size()) {
        const std::size_t from = rest + 1;
        std::size_t comma = waveText.find(',', from);
        if (comma == std::string_view::npos)
            comma = waveText.size();
        applySetting(slot, waveText.substr(from, comma - from), waveText, seen, false);
        rest = comma;
    }
    return slot;
}

} // namespace

WaveSlot parseWaveSpec(std::string_view waveText) {
    try {
        return parseWaveText(waveText);
    } catch (const UsageError &e) {
        throw UsageError(withControlsEscaped(e.what()));
    }
}

} // namespace brevolin::cli
