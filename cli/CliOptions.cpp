#include "CliOptions.h"

#include "Design.h"
#include "DesignFile.h"
#include "ExportFormats.h"
#include "Formula.h"
#include "PatternsUnit.h"
#include "Random.h"
#include "Sampling.h"
#include "TableWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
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

// "+5", " 5 " and "5" alike, as every number option takes them.
std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A message that shows the user's text: control characters written as
// escapes, so that a newline or a terminal command in a value cannot break
// the one-line message or act on the terminal.
std::string withControlsEscaped(std::string_view message) {
    std::string out;
    for (std::size_t k = 0; k < message.size(); ++k) {
        const auto c = static_cast<unsigned char>(message[k]);
        // C1 controls in UTF-8: C2 80 to C2 9F.
        const bool c1 = c == 0xC2 && k + 1 < message.size() &&
                        static_cast<unsigned char>(message[k + 1]) >= 0x80 &&
                        static_cast<unsigned char>(message[k + 1]) <= 0x9F;
        if (c >= 0x20 && c != 0x7F && !c1) {
            out += static_cast<char>(c);
            continue;
        }
        const unsigned code = c1 ? static_cast<unsigned char>(message[++k]) : c;
        if (code == '\n')
            out += "\\n";
        else if (code == '\r')
            out += "\\r";
        else if (code == '\t')
            out += "\\t";
        else {
            out += c1 ? "\\u{00" : "\\x";
            out += "0123456789ABCDEF"[code >> 4];
            out += "0123456789ABCDEF"[code & 0xF];
            if (c1)
                out += '}';
        }
    }
    return out;
}

std::int32_t integerIn(std::string_view what, std::string_view text, std::int64_t lo,
                       std::int64_t hi) {
    auto value = parseInteger(text);
    if (!value)
        throw UsageError(std::string(what) + ": '" + std::string(text) + "' is not a whole number");
    if (*value < lo || *value > hi)
        throw UsageError(std::string(what) + ": " + std::to_string(*value) + " is out of range " +
                         std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<std::int32_t>(*value);
}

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

void applySetting(Sinus &slot, std::string_view setting, std::string_view waveText,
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
        if (known->member == &Sinus::randomAmount)
            slot.randomize = true;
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
Sinus parseFormulaWave(std::string_view waveText, const FormulaItem &at) {
    Sinus slot;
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

Sinus parseWaveText(std::string_view waveText) {
    if (const auto item = findFormulaItem(waveText))
        return parseFormulaWave(waveText, *item);
    // Pattern names may hold commas ("Two up, two down"), so every prefix
    // that ends at a comma is a candidate, and the longest one naming a
    // pattern wins. One pass: the prefixes share their leading blanks, the
    // last non-blank is carried along, and only the text before the first
    // comma can be an index; later candidates hold a comma, so they can only
    // be names, and only short ones are looked up.
    int preset = -1;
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
                preset = index;
                rest = end;
            }
            if (end == waveText.size())
                break;
        }
        if (!isBlank(waveText[end]))
            contentEnd = end + 1;
    }
    if (preset < 0)
        throw UsageError("--wave '" + std::string(waveText) +
                         "': unknown pattern (give 0-41 or a name from --list-patterns)");

    Sinus slot;
    slot.preset = preset;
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

Sinus parseWaveSpec(std::string_view waveText) {
    try {
        return parseWaveText(waveText);
    } catch (const UsageError &e) {
        throw UsageError(withControlsEscaped(e.what()));
    }
}

namespace {

WidthChoice widthChoice(const std::string &text) {
    static const std::pair<const char *, WidthChoice> names[] = {{"auto", WidthChoice::Auto},
                                                                 {"byte", WidthChoice::Byte},
                                                                 {"word", WidthChoice::Word},
                                                                 {"long", WidthChoice::Long},
                                                                 {"64", WidthChoice::Quad}};
    for (const auto &[name, choice] : names)
        if (text == name)
            return choice;
    throw UsageError("--hex-width: '" + text + "' is not auto, byte, word, long or 64");
}

// "WxH", each side 32 to 4096 pixels.
void parseSize(const std::string &text, int &width, int &height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos)
        throw UsageError("--png-size: '" + text + "' is not WIDTHxHEIGHT");
    width = integerIn("--png-size width", text.substr(0, x), 32, 4096);
    height = integerIn("--png-size height", text.substr(x + 1), 32, 4096);
}

bool hasControlCharacter(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Combinations that no single option can see.
void checkCombinations(const CliOptions &o) {
    if (o.action != Action::Generate)
        return;
    const FormatRow &row = formatRow(o.design.format);
    const std::string format = "format " + std::string(row.cliName);
    if (o.label && row.prefix.find("%s") == std::string_view::npos)
        throw UsageError("--label: " + format + " has no label");
    if (o.perLine && row.oneLine)
        throw UsageError("--per-line: " + format + " is always one line");
    if (o.header && row.comment.empty())
        throw UsageError("--header: " + format + " has no comments");
    if (o.header)
        for (const std::string &a : o.arguments)
            if (hasControlCharacter(a))
                throw UsageError("--header: an argument holds a control character, which a "
                                 "comment line cannot hold");
    if (o.hexWidth >= WidthChoice::Byte) {
        const auto w = static_cast<DataWidth>(static_cast<int>(o.hexWidth) -
                                              static_cast<int>(WidthChoice::Byte));
        if (!offersWidth(row, w))
            throw UsageError("--hex-width " + std::string(widthName(w)) + ": " + format +
                             " has no directive for " + std::string(widthName(w)) + " values");
    }
    if (o.splitLoHi) {
        if (o.hexWidth > WidthChoice::Byte)
            throw UsageError("--split lohi writes byte tables; --hex-width must be auto or byte");
        if (row.cliName == "json")
            throw UsageError("--split lohi: " + format + " holds a single array");
        if (o.binaryWidth || o.bigEndian)
            throw UsageError("--split lohi writes single bytes; --width and --endian do not apply");
    }
    if ((o.binaryWidth || o.bigEndian) && !o.binary)
        throw UsageError("--width and --endian need --binary FILE");
    const std::optional<std::string> *files[] = {&o.output, &o.binary, &o.png, &o.saveDesign};
    constexpr std::size_t fileCount = std::size(files);
    for (std::size_t a = 0; a < fileCount; ++a)
        for (std::size_t b = a + 1; b < fileCount; ++b)
            if (*files[a] && *files[b] && **files[a] == **files[b])
                throw UsageError("two outputs name the same file '" + **files[a] + "'");
}

CliOptions parseOptions(const std::vector<std::string> &args) {
    CliOptions o;
    o.arguments = args;
    bool pngSizeGiven = false;
    // --wave fills slots A.. in order; the first one (after the start or after
    // --design) clears all four slots, so the waves given are the whole mix.
    int wavesGiven = 0;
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
            if (wavesGiven == kMaxWaves)
                throw UsageError("--wave: at most four waves (slots A to D)");
            const Sinus wave = parseWaveSpec(value());
            if (wavesGiven == 0) {
                o.design.slots = {};
                o.design.mixed = {};
                o.design.selectedSlot = 0;
            }
            o.design.slots[static_cast<std::size_t>(wavesGiven)] = wave;
            o.design.mixed[static_cast<std::size_t>(wavesGiven)] = true;
            ++wavesGiven;
        } else if (name == "--design") {
            const std::string v = value();
            if (v.empty())
                throw UsageError(name + " needs a file name");
            try {
                o.design = readDesignFile(v);
            } catch (const DesignError &e) {
                throw DesignFileError("--design " + std::string(e.what()));
            }
            wavesGiven = 0;
        } else if (name == "--save-design") {
            o.saveDesign = value();
            if (o.saveDesign->empty())
                throw UsageError(name + " needs a file name");
        } else if (name == "--points") {
            o.design.points = integerIn(name, value(), kMinPoints, kMaxPoints);
        } else if (name == "--min") {
            o.design.minimum = integerIn(name, value(), -kValueLimit, kValueLimit);
        } else if (name == "--max") {
            o.design.maximum = integerIn(name, value(), -kValueLimit, kValueLimit);
        } else if (name == "--format") {
            const std::string v = value();
            int index = findAnyFormat(v);
            if (index < 0)
                if (auto n = parseInteger(v); n && *n >= 0 && *n < kAllFormatCount)
                    index = static_cast<int>(*n);
            if (index < 0)
                throw UsageError("--format: unknown format '" + v + "' (see --list-formats)");
            o.design.format = index;
        } else if (name == "--stretch") {
            flag();
            o.design.stretch = true;
        } else if (name == "--seed") {
            const std::string v = value();
            o.design.seed = parseUnsigned(v);
            if (!o.design.seed)
                throw UsageError("--seed: '" + v + "' is not a whole number from 0 to 2^64-1");
        } else if (name == "-o" || name == "--output") {
            o.output = value();
            if (o.output->empty())
                throw UsageError(name + " needs a file name");
        } else if (name == "--hex-width") {
            o.hexWidth = widthChoice(value());
        } else if (name == "--label") {
            const std::string v = value();
            if (!isIdentifier(v))
                throw UsageError("--label: '" + v +
                                 "' is not a label (a letter or _, then letters, digits or _; "
                                 "at most 64)");
            o.label = v;
        } else if (name == "--per-line") {
            o.perLine = integerIn(name, value(), 1, 65535);
        } else if (name == "--lowercase-hex") {
            flag();
            o.lowercaseHex = true;
        } else if (name == "--split") {
            const std::string v = value();
            if (v != "lohi")
                throw UsageError("--split: '" + v + "' is not lohi");
            o.splitLoHi = true;
        } else if (name == "--header") {
            flag();
            o.header = true;
        } else if (name == "--binary") {
            o.binary = value();
            if (o.binary->empty())
                throw UsageError(name + " needs a file name");
        } else if (name == "--width") {
            const std::string v = value();
            if (v != "1" && v != "2" && v != "4")
                throw UsageError("--width: '" + v + "' is not 1, 2 or 4");
            o.binaryWidth = v[0] - '0';
        } else if (name == "--endian") {
            const std::string v = value();
            if (v != "little" && v != "big")
                throw UsageError("--endian: '" + v + "' is not little or big");
            o.bigEndian = v == "big";
        } else if (name == "--preview") {
            flag();
            o.preview = true;
        } else if (name == "--png") {
            o.png = value();
            if (o.png->empty())
                throw UsageError(name + " needs a file name");
        } else if (name == "--png-size") {
            parseSize(value(), o.pngWidth, o.pngHeight);
            pngSizeGiven = true;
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
        } else if (args[i] == "--") {
            // The end of the options; the generator takes no other arguments.
            if (i + 1 < args.size())
                throw UsageError("unexpected argument '" + args[i + 1] +
                                 "' after -- (the generator takes options only)");
        } else if (args[i].empty() || args[i][0] != '-') {
            throw UsageError("unexpected argument '" + args[i] +
                             "' (the generator takes options only)");
        } else {
            throw UsageError("unknown option '" + args[i] + "'");
        }
    }
    if (pngSizeGiven && !o.png)
        throw UsageError("--png-size needs --png FILE");
    checkCombinations(o);
    return o;
}

} // namespace

CliOptions parseCommandLine(const std::vector<std::string> &args) {
    try {
        return parseOptions(args);
    } catch (const DesignFileError &e) {
        throw DesignFileError(withControlsEscaped(e.what()));
    } catch (const UsageError &e) {
        throw UsageError(withControlsEscaped(e.what()));
    }
}

void pickSeedForNoise(Design &design) {
    if (design.seed || !designHasNoise(design))
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
    // Two clocks stirred (splitmix64's finaliser) so that runs close
    // together still get unrelated seeds.
    std::uint64_t z = static_cast<std::uint64_t>(now.count()) ^
                      (static_cast<std::uint64_t>(ticks.count()) << 17);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    design.seed = z ^ (z >> 31);
}

void mixOf(const CliOptions &options, std::array<Sinus, 4> &sinuses, std::array<bool, 4> &mixed) {
    sinuses = options.design.slots;
    mixed = options.design.mixed;
}

Generated runGenerator(const CliOptions &options) {
    Random &rng = programRandom();
    const Design &design = options.design;
    if (design.seed)
        rng.useDeterministicClock(*design.seed);
    else
        rng.randomize();

    std::array<Sinus, kSlotCount> sinuses{};
    std::array<bool, kSlotCount> mixed{};
    mixOf(options, sinuses, mixed);
    // Only the rounded master table is needed: no slot tables, no extended
    // copy (the numbers of genFinal, scaleData and roundTable).
    Generated g;
    g.values = wholeMasterTable(design.points, design.minimum, design.maximum, sinuses, mixed,
                                design.stretch, rng);
    g.writeText = !options.binary || options.output;
    if (g.writeText) {
        TextOptions text;
        text.width = options.hexWidth;
        text.label = options.label;
        text.perLine = options.perLine;
        text.lowercaseHex = options.lowercaseHex;
        text.splitLoHi = options.splitLoHi;
        if (options.header)
            text.header = headerLines(options);
        g.text =
            exportText(g.values, formatRow(design.format), design.minimum, design.maximum, text);
    }
    if (options.binary)
        g.binary = exportBinary(g.values, options.binaryWidth, options.bigEndian.value_or(false),
                                options.splitLoHi);
    return g;
}

std::string generateTable(const CliOptions &options) {
    return runGenerator(options).text;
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
    return {"Made by brevolin-cli; this command makes it again:", command};
}

std::string patternListText() {
    std::ostringstream out;
    for (int i = 0; i < kPatternCount; ++i)
        out << i << '\t' << patternTable[i].name << '\n';
    out << "expr=FORMULA\tyour own: a formula of x in degrees, e.g. expr=sin(x*pi/90) (see --help)\n";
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

// The --wave settings, two lines, in the columns of the help text.
std::string waveSettingsHelp() {
    const std::string indent(21, ' ');
    const std::string phases = "phases=N " + settingRange("phases") + "  ";
    std::string invert = "invert";
    invert.resize(phases.size(), ' ');
    return indent + phases + "shift=N " + settingRange("shift") + "  start=N, end=N " +
           settingRange("start") + "\n" + indent + invert + "noise=N " +
           settingRange("noise", "turns noise on") + "\n";
}

} // namespace

std::string helpText() {
    return R"(Usage: brevolin-cli [OPTION]...
Generates a periodic lookup table from up to four mixed wave slots and writes
it as source text, exactly as the editor's Save (or, with --stretch, Clip) does,
or in one of the generator's own dialects, or as a binary table.

Designs:
  --design FILE    start from the design in FILE (a .brevolin file, as
                   --save-design writes it). Options are applied left to
                   right: an option after --design changes the file's value,
                   one before it is replaced by the file's.
                     --design sine.brevolin --format c --points 16
  --save-design FILE
                   write the design of this run (slots, mixed set, points,
                   range, format, stretch, seed) to FILE, together with the
                   other outputs. Noise without --seed gets a seed from the
                   clock, which the file records, so --design FILE makes the
                   same bytes again.
                     --wave 2,noise=40 -o noisy.s --save-design noisy.brevolin

Table:
  --wave SPEC      add a mixed slot (up to four, A to D). SPEC is a pattern, by
                   index 0-41 or exact name (case-insensitive), followed by
                   optional comma-separated settings:
)" + waveSettingsHelp() +
           R"(                   Without --wave: one slot of pattern 0 with the defaults.
                   The first --wave after --design replaces the file's slots.
                     --wave 'Complete Sinus,phases=2,shift=90'
                   Or a formula of your own: the item expr=FORMULA stands for
                   the pattern and takes the rest of SPEC, commas included,
                   so the settings come before it; max=X and min=X set its
                   bounds by hand (default: its extremes over one phase, to
                   six digits). FORMULA is a function of x, the angle in
                   degrees (one phase is 0-180): numbers, x, pi, + - * / ^,
                   brackets, sin cos tan (of radians) abs sqrt exp log floor
                   ceil min(a,b) max(a,b); sin(x*pi/90) is Complete Sinus.
                     --wave 'phases=2,max=1,min=-1,expr=max(sin(x*pi/90),0)'
  --points N       number of values, 1-1048576 (default 256)
  --min N          minimum, -32768..32768 (default 0)
  --max N          maximum, -32768..32768 (default 255)
  --stretch        stretch the mixed table to reach --min and --max exactly
  --seed N         make noise reproducible, 0 to 2^64-1:
                     --wave 2,noise=40 --seed 7

Text:
  --format NAME    the dialect, by name or index (see --list-formats; default
                   6502). The editor's ten: csv, 6502, 6502-hex, x86, x86-hex,
                   c, java, js, perl, pascal (lines end in CR LF, as the editor
                   saves them). The generator's: ca65, acme, kickass, 64tass,
                   68000, z80 (db/dw), z80-defb (defb/defw), wla-dx, rgbds,
                   c-stdint, rust, python (each also as NAME-hex) and json
                   (lines end in LF).   --format rust-hex
  --hex-width W    auto, byte, word, long or 64: the width of every value. It
                   picks the directive (.byte/.word/.dword, dc.b/dc.w/dc.l, ...)
                   or the C/Rust type, gives hex exactly that many digits and
                   writes a negative value as its two's complement in it ($FB
                   for -5 in a byte table; C, Rust and Python write -0x05). auto
                   takes the smallest width the dialect has that holds --min,
                   --max and every value. A width holds a table when every
                   value fits one reading of it, signed or unsigned (a byte:
                   -128..127 or 0..255, not -1 beside 255). Default: auto for
                   the generator's dialects; the editor's own output (byte or
                   word form from --min/--max, 64-bit hex) for its ten formats.
                   A value that does not fit is an error naming it and its
                   index.   --format 6502-hex --hex-width byte
  --label NAME     the table's name (a letter or _, then letters, digits, _;
                   at most 64)   --format ca65 --label sine_x
  --per-line N     values on one line, 1-65535 (not for csv, which is always
                   one line)   --per-line 8
  --lowercase-hex  hex digits a-f instead of A-F
                     --format c-stdint-hex --lowercase-hex
  --split lohi     write a table of the values' low bytes (NAME_lo), then one
                   of their high bytes (NAME_hi); values must fit 16 bits,
                   signed or unsigned
                     --format acme-hex --min 0 --max 1023 --split lohi
  --header         start with comment lines holding the command line that
                   makes the table again (what a comment cannot hold as it
                   is, it holds escaped)   --format 68000 --header -o sine.s
  -o, --output FILE
                   write the text to FILE instead of standard output; an
                   existing FILE is replaced only when the whole run succeeded

Binary:
  --binary FILE    write the values as binary to FILE (and then no text to
                   standard output; give -o for the text as well)
  --width 1|2|4    bytes per value (default: the smallest that holds them all,
                   signed or unsigned)
  --endian little|big   byte order (default little)
                     --binary sine.bin --width 2 --endian big
                   With --split lohi: all low bytes, then all high bytes.
                     --binary sine.bin --split lohi

Looking at it:
  --preview        plot the table on standard error, as wide as the terminal
                   (or $COLUMNS; 24 to 1000 characters), its maximum and
                   minimum marked; the table
                   still goes to standard output or -o   --preview -o sine.s
  --png FILE       draw the master view as the editor does into a PNG file
  --png-size WxH   its size, 32-4096 each (default 360x360, the editor's)
                     --png view.png --png-size 720x360

  --list-patterns  list the 42 patterns (and how to give a formula)
  --list-formats   list the output formats
  -h, --help       this text
  --version        the version
  --               ends the options (the generator takes no other arguments)

Examples:
  brevolin-cli --wave 'Complete Sinus' --points 32 --format c
  brevolin-cli --wave 2,phases=2 --wave 'Rising Waves,shift=45' --stretch \
               --min 0 --max 255 --format 6502-hex -o sinus.asm
  brevolin-cli --wave 'Complete Sinus' --min -128 --max 127 --format z80-hex \
               --label wobble --per-line 8 --header -o wobble.asm

Exit status: 0 on success, 2 for a bad option or value or a design file that
cannot be read (the message names the file and the field), 1 when the table
cannot be generated or written (a value that does not fit its width, a file
error); no file is written unless the whole run succeeded.
)";
}

} // namespace brevolin::cli
