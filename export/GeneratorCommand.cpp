#include "GeneratorCommand.h"

#include "ExportFormats.h"
#include "GeneratorExport.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace brevolin {

bool designHasNoise(const Design &design) {
    for (std::size_t k = 0; k < design.slots.size(); ++k)
        if (design.mixed[k] && design.slots[k].noiseOn && design.slots[k].noiseAmount > 0)
            return true;
    return false;
}

namespace {

// "PATTERN,setting,...": the pattern by name, then the settings that differ
// from a fresh slot's. A formula takes the pattern's place at the end
// ("setting,...,max=X,min=X,expr=FORMULA"), since it runs to the end of the text.
std::string waveSpec(const WaveSlot &slot) {
    std::string text;
    auto item = [&text](const std::string &s) { text += (text.empty() ? "" : ",") + s; };
    if (!slot.isFormula())
        item(slot.pattern >= 0 && slot.pattern < kPatternCount
                 ? std::string(patternTable[static_cast<std::size_t>(slot.pattern)].name)
                 : std::to_string(slot.pattern));
    for (const SlotSetting &setting : kSlotSettings) {
        const std::int32_t value = slot.*setting.member;
        // noise=N is what switches noise on; without it the width is unused.
        const bool written =
            setting.member == &WaveSlot::noiseAmount ? slot.noiseOn : value != setting.defaultValue;
        if (written)
            item(std::string(setting.name) + "=" + std::to_string(value));
    }
    if (slot.invert)
        item("invert");
    if (slot.isFormula()) {
        for (const auto &[bound, key] :
             {std::pair{slot.formulaMax, "max="}, std::pair{slot.formulaMin, "min="}}) {
            if (!bound)
                continue;
            // The shortest decimal that reads back as the same extended value.
            char buf[64];
            const auto res = std::to_chars(buf, buf + sizeof buf, *bound);
            item(key + std::string(buf, res.ptr));
        }
        item("expr=" + slot.formula);
    }
    return text;
}

} // namespace

std::string generatorCommand(const Design &design, std::string_view program) {
    const Design defaults;
    std::string command = shellQuote(program);
    auto add = [&](std::string_view option, const std::string &value) {
        command += " ";
        command += option;
        if (!value.empty())
            command += " " + shellQuote(value);
    };

    // Without --wave the generator mixes slot A alone with its defaults.
    const bool onlyDefaultSlotA = design.mixed == defaults.mixed && design.slots[0] == WaveSlot{};
    if (!onlyDefaultSlotA)
        for (std::size_t k = 0; k < design.slots.size(); ++k)
            if (design.mixed[k])
                add("--wave", waveSpec(design.slots[k]));
    if (design.points != defaults.points)
        add("--points", std::to_string(design.points));
    if (design.minimum != defaults.minimum)
        add("--min", std::to_string(design.minimum));
    if (design.maximum != defaults.maximum)
        add("--max", std::to_string(design.maximum));
    if (design.stretch)
        add("--stretch", "");
    if (design.seed && designHasNoise(design))
        add("--seed", std::to_string(*design.seed));
    if (design.format != defaults.format)
        add("--format", std::string(formatRow(design.format).cliName));
    if (const std::string layout = layoutArguments(design.layout); !layout.empty())
        command += " " + layout;
    // How the text is written, as the design keeps it (the binary's width and
    // byte order need a --binary FILE, which a design does not name).
    const OutputChoices &o = design.output;
    if (o.label)
        add("--label", *o.label);
    if (o.hexWidth != WidthChoice::Default)
        add("--hex-width", widthChoiceName(o.hexWidth));
    if (o.perLine)
        add("--per-line", std::to_string(*o.perLine));
    if (o.address)
        add("--address", std::to_string(*o.address));
    if (o.depth)
        add("--depth", *o.depth == 0 ? std::string("pow2") : std::to_string(*o.depth));
    if (o.splitLoHi)
        add("--split", "lohi");
    for (const auto &[on, option] :
         {std::pair{o.lowercaseHex, "--lowercase-hex"}, std::pair{o.header, "--header"},
          std::pair{o.block, "--block"}, std::pair{o.cStatic, "--c-static"}})
        if (on)
            add(option, "");
    return command;
}

std::string layoutArguments(const TableLayout &layout) {
    // Words of safe characters only: no quoting needed.
    std::string out;
    auto add = [&](std::string_view word) {
        out += out.empty() ? "" : " ";
        out += word;
    };
    if (layout.symmetric)
        add("--symmetric");
    if (layout.wrap != 0)
        add("--wrap " + std::to_string(layout.wrap));
    if (layout.keep)
        add("--keep " + keepSliceText(*layout.keep));
    return out;
}

std::string shellQuote(std::string_view word) {
    auto safe = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_-+=,./:@%").find(c) != std::string_view::npos;
    };
    if (!word.empty() && std::all_of(word.begin(), word.end(), safe))
        return std::string(word);
    // Inside single quotes everything is literal except the quote itself,
    // which closes, is written escaped, and reopens.
    std::string out = "'";
    for (const char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace brevolin
