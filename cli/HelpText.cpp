// What --help, --list-patterns and --list-formats print.
#include "CliOptions.h"

#include "ArgumentText.h"
#include "HelpText.h"

#include "ExportFormats.h"
#include "PatternCatalogue.h"
#include "Sampling.h"
#include "TerminalPlot.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

namespace brevolin::cli {

namespace {
constexpr std::string_view kFormulaListLine =
    "expr=FORMULA\tyour own: a formula of x in degrees, e.g. expr=sin(x*pi/90) (see --help)\n";
} // namespace

std::string patternListText() {
    std::ostringstream out;
    for (int i = 0; i < kPatternCount; ++i)
        out << i << '\t' << patternTable[i].name << '\n';
    out << kFormulaListLine;
    return out.str();
}

std::string patternPreviewText(int columns, PlotCharacters characters) {
    std::size_t nameWidth = 0;
    for (const PatternRow &row : patternTable)
        nameWidth = std::max(nameWidth, row.name.size());
    // "NN  NAME  " comes before the plot.
    const int lead = static_cast<int>(nameWidth) + 6;
    const int cells =
        std::max(kMinListPlotCells, std::clamp(columns, kMinPlotColumns, kMaxPlotColumns) - lead);
    std::ostringstream out;
    for (int i = 0; i < kPatternCount; ++i) {
        // One phase of the pattern with a slot's defaults, a value per dot column.
        std::array<WaveSlot, kSlotCount> slots{};
        slots[0].pattern = i;
        Random rng;
        const WholeTable values =
            wholeMasterTable(2 * cells, 0, 1000, slots, {true, false, false, false}, false, rng);
        std::string name(patternTable[i].name);
        name.resize(nameWidth, ' ');
        out << (i < 10 ? " " : "") << i << "  " << name << "  "
            << plotLine(values, cells, characters) << '\n';
    }
    out << kFormulaListLine;
    return out.str();
}

std::string formatListText() {
    std::ostringstream out;
    for (int i = 0; i < kAllFormatCount; ++i)
        out << i << '\t' << formatRow(i).cliName << '\t' << formatRow(i).itemText << '\n';
    return out.str();
}

namespace {

// "(1-16)": a slot setting's range as the slots and the design file have it.
std::string settingRange(std::string_view name, std::string_view note = {}) {
    const SlotSetting *s = findSlotSetting(name);
    std::string out = "(" + std::to_string(s->minimum) + "-" + std::to_string(s->maximum);
    if (!note.empty())
        out += ", " + std::string(note);
    return out + ")";
}

// "phases=N (1-16), shift=N (0-180), ...": the --wave settings from the slot
// settings' table.
std::string waveSettingsHelp() {
    return "phases=N " + settingRange("phases") + ", shift=N " + settingRange("shift") +
           ", start=N and end=N " + settingRange("start") + ", invert, noise=N " +
           settingRange("noise", "turns noise on");
}

// Where the help's explanations start, and how long its lines may be.
constexpr std::size_t kHelpColumn = 19;
constexpr std::size_t kHelpWidth = 79;

// The words of a text, split at blanks; with `shell`, not at blanks inside
// single quotes, so that a quoted argument stays whole.
std::vector<std::string_view> wordsOf(std::string_view text, bool shell = false) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        if (k < text.size() && shell && text[k] == '\'')
            quoted = !quoted;
        if (k == text.size() || (text[k] == ' ' && !quoted)) {
            words.push_back(text.substr(start, k - start));
            start = k + 1;
        }
    }
    return words;
}

// `head`, then the words filled into lines of at most `width` characters, the
// later ones indented by `indent`; `lineEnd` ends every line but the last.
std::string fillWords(std::string_view head, const std::vector<std::string_view> &words,
                      std::size_t indent, std::size_t width = kHelpWidth,
                      std::string_view lineEnd = "") {
    std::string out(head);
    const std::size_t lastBreak = out.rfind('\n');
    std::size_t lineStart = lastBreak == std::string::npos ? 0 : lastBreak + 1;
    bool lineHasWord = false;
    for (const std::string_view word : words) {
        if (lineHasWord && out.size() - lineStart + 1 + word.size() > width) {
            out += lineEnd;
            out += '\n';
            lineStart = out.size();
            out.append(indent, ' ');
            lineHasWord = false;
        }
        if (lineHasWord)
            out += ' ';
        out += word;
        lineHasWord = true;
    }
    return out + '\n';
}

std::string fillText(std::string_view head, std::string_view text,
                     std::size_t indent = kHelpColumn) {
    return fillWords(head, wordsOf(text), indent);
}

// "a, b, c": the names joined; with `last`, the final one after "and".
std::string nameList(const std::vector<std::string> &names, std::string_view last = ", ") {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += i + 1 == names.size() ? last : ", ";
        out += names[i];
    }
    return out;
}

// --format's explanation, its names read from the format table. A dialect
// with a base-16 twin ("NAME-hex") is named once; two dialects of one
// assembler (one name the other's plus "-...") are told apart by their
// directives.
std::string formatHelp() {
    static_assert(kFormatCount == 10, "the help counts the editor's formats in words");
    std::vector<std::string> editorNames;
    for (const FormatRow &row : formatTable)
        editorNames.emplace_back(row.cliName);

    auto isHexTwin = [](std::string_view name) {
        return name.size() > 4 && name.substr(name.size() - 4) == "-hex";
    };
    std::vector<std::string_view> dialects;
    for (const FormatRow &row : generatorFormatTable)
        if (!isHexTwin(row.cliName))
            dialects.push_back(row.cliName);
    auto sameAssembler = [&](std::string_view name) {
        for (std::string_view other : dialects)
            if (other != name && (name.starts_with(std::string(other) + "-") ||
                                  other.starts_with(std::string(name) + "-")))
                return true;
        return false;
    };
    std::vector<std::string> withHex, alone;
    for (const FormatRow &row : generatorFormatTable) {
        if (isHexTwin(row.cliName))
            continue;
        std::string name(row.cliName);
        if (sameAssembler(row.cliName))
            name += " (" + std::string(trim(row.byteDirective)) + "/" +
                    std::string(trim(row.wordDirective)) + ")";
        (findAnyFormat(std::string(row.cliName) + "-hex") >= 0 ? withHex : alone)
            .push_back(std::move(name));
    }
    std::string generatorNames = nameList(withHex) + " (each also as NAME-hex)";
    if (!alone.empty())
        generatorNames += " and " + nameList(alone, " and ");

    const std::string text =
        "the dialect, by name or index (see --list-formats; default " +
        std::string(formatRow(Design{}.format).cliName) +
        "). The editor's ten: " + nameList(editorNames) +
        " (lines end in CR LF, as the editor saves them). The generator's: " + generatorNames +
        " (lines end in LF).";
    return text;
}
} // namespace

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        out.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

std::string expandHelp(std::string_view text) {
    const struct {
        std::string_view key;
        std::string (*value)();
    } fills[] = {
        {"{settings}", waveSettingsHelp},
        {"{formats}", formatHelp},
        {"{default-format}", [] { return std::string(formatRow(Design{}.format).cliName); }},
    };
    std::string out(text);
    for (const auto &fill : fills)
        for (std::size_t at; (at = out.find(fill.key)) != std::string::npos;)
            out.replace(at, fill.key.size(), fill.value());
    return out;
}

std::string optionHead(const OptionRow &row) {
    std::string head;
    if (row.shortName != 0)
        head = std::string("-") + row.shortName + ", ";
    head += row.name;
    if (row.takesValue())
        head += " " + std::string(row.valueName);
    return head;
}

std::string wrapCommand(std::string_view command, std::size_t width, std::size_t indent) {
    // An option and its value stay on one line, unless together they are too
    // long for any.
    std::vector<std::string_view> units;
    for (const std::string_view word : wordsOf(command, true)) {
        if (!units.empty() && !word.starts_with("-") && units.back().starts_with("-") &&
            units.back().size() + 1 + word.size() + indent <= width)
            units.back() = std::string_view(
                units.back().data(),
                static_cast<std::size_t>(word.data() + word.size() - units.back().data()));
        else
            units.push_back(word);
    }
    return fillWords("", units, indent, width, " \\");
}

std::string helpText() {
    std::string out = "Usage: brevolin-cli [OPTION]...\n  or:  brevolin-cli " +
                      std::string(kSourceFilesUsage) + "\n" + fillText("", kDescription, 0);
    std::string_view group = "(none yet)";
    for (const OptionRow &row : optionTable()) {
        if (row.group != group) {
            group = row.group;
            out += group.empty() ? "\n" : "\n" + std::string(group) + ":\n";
        }
        // The option, then its text in the column, or below it when the
        // option is too long to leave a blank before the column.
        std::string head = "  " + optionHead(row);
        if (head.size() + 1 > kHelpColumn)
            head += "\n" + std::string(kHelpColumn, ' ');
        else
            head.resize(kHelpColumn, ' ');
        const std::string help = expandHelp(row.help);
        for (const std::string_view paragraph : lines(help)) {
            out += fillText(head, paragraph);
            head = std::string(kHelpColumn, ' ');
        }
        for (const std::string_view example : lines(row.examples))
            out += std::string(kHelpColumn + 2, ' ') + std::string(example) + "\n";
    }
    std::string end = "  --";
    end.resize(kHelpColumn, ' ');
    out += fillText(end, kEndOfOptionsHelp);

    out += "\nExamples:\n";
    for (const HelpExample &example : kExamples)
        out += "  " +
               wrapCommand("brevolin-cli " + std::string(example.arguments), kHelpWidth - 4, 15);

    std::string status;
    for (const ExitStatusRow &row : kExitStatuses)
        status +=
            (status.empty() ? "" : ", ") + std::string(row.status) + " " + std::string(row.meaning);
    out += "\n" + fillText("Exit status: ", status + ". " + std::string(kNothingHalfWritten), 0);
    return out;
}

} // namespace brevolin::cli
