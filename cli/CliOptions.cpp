// The generator's options, read left to right into one CliOptions.
#include "CliOptions.h"

#include "ArgumentText.h"
#include "DesignFile.h"
#include "ExportFormats.h"
#include "OptionTable.h"

#include <algorithm>
#include <charconv>

namespace brevolin::cli {
namespace {

// Turns an empty result from parseWidthChoice into a UsageError that names the option, so every
// bad --hex-width value gets the same one-line message.
WidthChoice widthChoice(const std::string &text) {
    if (const auto choice = parseWidthChoice(text))
        return *choice;
    throw UsageError("--hex-width: '" + text + "' is not auto, byte, word, long or 64");
}

// "WxH", each side 32 to 4096 pixels.
void parseSize(const std::string &text, int &width, int &height) {
    // The first x or X splits the text, so "64x128" gives width "64" and height "128", and any
    // later x stays in the height text for integerIn to judge.
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos)
        throw UsageError("--png-size: '" + text + "' is not WIDTHxHEIGHT");
    // Each side is read on its own, so the message says which side is outside 32 to 4096.
    width = integerIn("--png-size width", text.substr(0, x), 32, 4096);
    height = integerIn("--png-size height", text.substr(x + 1), 32, 4096);
}

// The cast to unsigned char keeps bytes 0x80 and above out of the test, so UTF-8 text passes and
// only bytes below 0x20 and DEL count.
bool hasControlCharacter(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Combinations that no single option can see.
void checkCombinations(const CliOptions &o) {
    // Only a generate run makes a table, so match, update, check, the lists, help and version skip
    // every format rule below; optionsForDesign leaves the action at Generate, so a design always
    // goes through all of them.
    if (o.action != Action::Generate)
        return;
    // The chosen format's row decides most rules below, and `format` is the "format NAME" phrase
    // the messages share.
    const FormatRow &row = formatRow(o.design.format);
    const std::string format = "format " + std::string(row.cliName);
    if (o.block && row.comment.empty())
        throw UsageError("--block: " + format + " has no comments to mark a block with");
    if (o.cHeader && !isCFormat(row))
        throw UsageError("--c-header: " + format + " is not C");
    if (o.cStatic && !isCFormat(row))
        throw UsageError("--c-static: " + format + " is not C");
    // Each of the two is already limited to C formats above; this rule only forbids giving both.
    if (o.cHeader && o.cStatic)
        throw UsageError("--c-header declares the table for other files; --c-static keeps it in "
                         "one: give one of them");
    if (o.label && row.prefix.find("%s") == std::string_view::npos)
        throw UsageError("--label: " + format + " has no label");
    if (o.label)
        if (const auto clash = labelClash(row, *o.label, o.splitLoHi))
            throw UsageError("--label: " + *clash);
    if (o.perLine && row.oneLine)
        throw UsageError("--per-line: " + format + " is always one line");
    if (o.perLine && *o.perLine > row.maxPerLine)
        throw UsageError("--per-line: " + format + " takes " + mostPerLine(row));
    if (o.header && row.comment.empty())
        throw UsageError("--header: " + format + " has no comments");
    // Every argument is checked, not only --header's, because headerLines quotes the whole command
    // line into a comment.
    if (o.header)
        for (const std::string &a : o.arguments)
            if (hasControlCharacter(a))
                throw UsageError("--header: an argument holds a control character, which a "
                                 "comment line cannot hold");
    // Choices ordered from Byte onward name a width: subtracting Byte maps Byte to DataWidth 0 and
    // the next choice to 1, and so on, so choices before Byte skip this check.
    if (o.hexWidth >= WidthChoice::Byte) {
        const auto w = static_cast<DataWidth>(static_cast<int>(o.hexWidth) -
                                              static_cast<int>(WidthChoice::Byte));
        if (!offersWidth(row, w))
            throw UsageError("--hex-width " + std::string(widthName(w)) + ": " + format +
                             (row.directives ? " has no directive for " : " has no ") +
                             std::string(widthName(w)) + " values");
    }
    // Split tables hold single bytes, so any hex width wider than Byte is refused, and so is json,
    // which holds only one array.
    if (o.splitLoHi) {
        if (o.hexWidth > WidthChoice::Byte)
            throw UsageError("--split lohi writes byte tables; --hex-width must be auto or byte");
        if (row.cliName == "json")
            throw UsageError("--split lohi: " + format + " holds a single array");
        if (o.binaryWidth || o.bigEndian)
            throw UsageError("--split lohi writes single bytes; --width and --endian do not apply");
    }
    // runGenerator makes the same layout check and throws ExportError; making it here reports it
    // as a usage error before anything runs.
    if (const auto problem =
            layoutProblem(o.design.points, o.design.minimum, o.design.maximum, o.design.layout))
        throw UsageError(*problem);
    // Record formats write the --binary bytes as records, so --width and --endian mean something
    // for them even without --binary.
    const bool records = row.records != Records::None;
    if ((o.binaryWidth || o.bigEndian) && !o.binary && !records)
        throw UsageError("--width and --endian need --binary FILE or format ihex or srec");
    if (o.depth && !row.memoryImage)
        throw UsageError("--depth: " + format +
                         " is no memory image (mif, coe, readmemh, "
                         "readmemb, logisim and vhdl are)");
    if (o.address && !records && row.startAddress.empty())
        throw UsageError("--address: " + format +
                         " has no addresses (ihex, srec, readmemh and readmemb have)");
    // A record format sizes its values by --width, so any --hex-width other than the default is
    // refused.
    if (records && o.hexWidth != WidthChoice::Default)
        throw UsageError("--hex-width: " + format +
                         " writes the bytes of --binary; their size is --width");
    // Pointers to the five optional file fields let one pair loop compare every pair (ten pairs);
    // names are compared as typed, so "out" and "./out" count as different.
    const std::optional<std::string> *files[] = {&o.output, &o.binary, &o.png, &o.saveDesign,
                                                 &o.cHeader};
    constexpr std::size_t fileCount = std::size(files);
    for (std::size_t a = 0; a < fileCount; ++a)
        for (std::size_t b = a + 1; b < fileCount; ++b)
            if (*files[a] && *files[b] && **files[a] == **files[b])
                throw UsageError("two outputs name the same file '" + **files[a] + "'");
}

// Reads every option in order, later values replacing earlier ones, then checks what only the
// whole line shows: operands, --png-size, --deep, --match, and last the format combinations.
CliOptions parseOptions(const std::vector<std::string> &args) {
    CliOptions o;
    // The arguments are kept exactly as given so that --header can repeat the command.
    o.arguments = args;
    bool pngSizeGiven = false;
    // --wave fills slots A.. in order; the first one (after the start or after
    // --design) clears all four slots, so the waves given are the whole mix.
    int wavesGiven = 0;
    // Options that make a table, which --match has none of.
    std::optional<std::string> tableOption;
    // The reader is handed o.files for the operands, which the checks after the loop accept only
    // with --update or --check.
    OptionReader reader(args);
    reader.collectOperands(&o.files);
    // Counts every option read, so that --update or --check can be required to stand alone.
    int optionsRead = 0;
    while (const std::optional<ReadOption> option = reader.next()) {
        ++optionsRead;
        // The long name, however the option was spelled; messages say it as typed
        // for a short option and in full for an abbreviated one.
        const std::string_view name = option->row->name;
        const std::string &spelled = option->spelling;
        auto value = [&]() -> const std::string & { return option->value; };
        // Holds the first grouped option, as the user spelled it, that --match cannot take;
        // --match, --deep, --save-design and --format are the ones it can.
        if (!tableOption && !option->row->group.empty() && name != "--match" && name != "--deep" &&
            name != "--save-design" && name != "--format")
            tableOption = spelled;

        if (name == "--wave") {
            // A fifth --wave is refused here, before its SPEC is parsed.
            if (wavesGiven == kSlotCount)
                throw UsageError("--wave: at most four waves (slots A to D)");
            const WaveSlot wave = parseWaveSpec(value());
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
                throw UsageError(spelled + " needs a file name");
            try {
                // "-": piped from another program ("./-" names a file so called).
                o.design = v == "-" ? readDesignFromStandardInput() : readDesignFile(v);
            } catch (const DesignError &e) {
                // "FILE: ..." or "FILE:LINE:COLUMN: ...", as every file error says it.
                throw DesignFileError(e.what());
            }
            // The file's output options overwrite any given before --design, and later options
            // overwrite the file's; -o, --binary, --png and --c-header are not among them and
            // survive.
            takeOutputChoices(o, o.design.output);
            wavesGiven = 0;
        } else if (name == "--match") {
            o.match = value();
            if (o.match->empty())
                throw UsageError(spelled + " needs a file name (- for standard input)");
            if (o.action == Action::Generate)
                o.action = Action::Match;
        } else if (name == "--deep") {
            o.deep = true;
        } else if (name == "--save-design") {
            o.saveDesign = value();
            if (o.saveDesign->empty())
                throw UsageError(spelled + " needs a file name");
        } else if (name == "--points") {
            o.design.points = integerIn(name, value(), kMinPoints, kMaxPoints);
        } else if (name == "--min") {
            o.design.minimum = integerIn(name, value(), -kValueLimit, kValueLimit);
        } else if (name == "--max") {
            o.design.maximum = integerIn(name, value(), -kValueLimit, kValueLimit);
        } else if (name == "--format") {
            const std::string v = value();
            // A name is tried first; only then is a number taken, and only an index from 0 to
            // below kAllFormatCount.
            int index = findAnyFormat(v);
            if (index < 0)
                if (auto n = parseInteger(v); n && *n >= 0 && *n < kAllFormatCount)
                    index = static_cast<int>(*n);
            if (index < 0)
                throw UsageError("--format: unknown format '" + v + "' (see --list-formats)");
            o.design.format = index;
        } else if (name == "--stretch") {
            o.design.stretch = true;
        } else if (name == "--seed") {
            const std::string v = value();
            // An empty result means a bad number; 0 is a valid seed, since the optional then still
            // holds a value.
            o.design.seed = parseUnsigned(v);
            if (!o.design.seed)
                throw UsageError("--seed: '" + v + "' is not a whole number from 0 to 2^64-1");
        } else if (name == "--output") {
            o.output = value();
            if (o.output->empty())
                throw UsageError(spelled + " needs a file name");
        } else if (name == "--hex-width") {
            o.hexWidth = widthChoice(value());
        } else if (name == "--label") {
            const std::string v = value();
            if (!isIdentifier(v))
                throw UsageError("--label: '" + v +
                                 "' is not a label (a letter or _, then letters, digits or _; "
                                 "at most 64)");
            o.label = v;
        } else if (name == "--address") {
            const std::string v = value();
            // The 0x prefix counts only with a digit after it, so "0x" alone is read in base 10
            // and fails at 'x'. "0x1F" is read from "1F" in base 16 and gives 31.
            const bool hex = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
            std::uint64_t a = 0;
            const char *begin = v.data() + (hex ? 2 : 0), *end = v.data() + v.size();
            // For an unsigned type from_chars takes no sign, so "-1" fails, and a value too big
            // for 64 bits returns an error rather than wrapping.
            const auto [stop, ec] = std::from_chars(begin, end, a, hex ? 16 : 10);
            if (v.empty() || ec != std::errc() || stop != end || a > 0xFFFFFFFFu)
                throw UsageError("--address: '" + v +
                                 "' is not an address 0-4294967295 (or 0x0-0xFFFFFFFF)");
            o.address = static_cast<std::uint32_t>(a);
        } else if (name == "--depth") {
            const std::string v = value();
            // The range starts at 1, so 0 in depth only ever means pow2.
            o.depth = v == "pow2" ? 0 : integerIn(name, v, 1, kMaxKeep);
        } else if (name == "--per-line") {
            o.perLine = integerIn(name, value(), 1, 65535);
        } else if (name == "--lowercase-hex") {
            o.lowercaseHex = true;
        } else if (name == "--split") {
            const std::string v = value();
            if (v != "lohi")
                throw UsageError("--split: '" + v + "' is not lohi");
            o.splitLoHi = true;
        } else if (name == "--header") {
            o.header = true;
        } else if (name == "--block") {
            o.block = true;
        } else if (name == "--c-static") {
            o.cStatic = true;
        } else if (name == "--c-header") {
            o.cHeader = value();
            if (o.cHeader->empty())
                throw UsageError(spelled + " needs a file name");
        } else if (name == "--update" || name == "--check") {
            // Also refuses the same option given twice.
            if (o.action == Action::Update || o.action == Action::Check)
                throw UsageError("give --update or --check, not both");
            o.action = name == "--update" ? Action::Update : Action::Check;
        } else if (name == "--binary") {
            o.binary = value();
            if (o.binary->empty())
                throw UsageError(spelled + " needs a file name");
        } else if (name == "--width") {
            const std::string v = value();
            // Only the exact strings pass, so "01" is refused; v[0] - '0' then gives 1, 2 or 4.
            if (v != "1" && v != "2" && v != "4")
                throw UsageError("--width: '" + v + "' is not 1, 2 or 4");
            o.binaryWidth = v[0] - '0';
        } else if (name == "--endian") {
            const std::string v = value();
            if (v != "little" && v != "big")
                throw UsageError("--endian: '" + v + "' is not little or big");
            // Both "little" and "big" set the optional, so an explicit --endian little still
            // counts as given for the checks on --width and --endian.
            o.bigEndian = v == "big";
        } else if (name == "--keep") {
            const std::string v = value();
            const auto slice = parseKeepSlice(v);
            if (!slice)
                throw UsageError("--keep: '" + v +
                                 "' is not FIRST:COUNT (FIRST from 0, COUNT from 1)");
            o.design.layout.keep = slice;
        } else if (name == "--wrap") {
            o.design.layout.wrap = integerIn(name, value(), 0, kMaxWrap);
        } else if (name == "--symmetric") {
            o.design.layout.symmetric = true;
        } else if (name == "--stats") {
            o.stats = true;
        } else if (name == "--preview") {
            o.preview = true;
        } else if (name == "--png") {
            o.png = value();
            if (o.png->empty())
                throw UsageError(spelled + " needs a file name");
        } else if (name == "--png-size") {
            // A flag is kept because the 360 defaults cannot show whether a size was given.
            parseSize(value(), o.pngWidth, o.pngHeight);
            pngSizeGiven = true;
        } else if (name == "--list-patterns") {
            o.action = Action::ListPatterns;
        } else if (name == "--list-formats") {
            o.action = Action::ListFormats;
        } else if (name == "--help") {
            o.action = Action::Help;
        } else if (name == "--version") {
            o.action = Action::Version;
        } else {
            // Every option the table yields must have a branch here; a missing one is a program
            // error, a logic_error that parseCommandLine does not turn into a usage message.
            throw std::logic_error("the option " + std::string(name) + " is read by nothing");
        }
    }
    if (o.action == Action::Update || o.action == Action::Check) {
        const std::string option = o.action == Action::Update ? "--update" : "--check";
        // Exactly one option means --update or --check itself, with only files around it.
        if (optionsRead != 1)
            throw UsageError(option + " takes files only: each block's design says the rest");
        if (o.files.empty())
            throw UsageError(option + " needs the files to look at");
    } else if (!o.files.empty()) {
        throw UsageError("unexpected argument '" + o.files.front() +
                         "' (the generator takes options only, files only after --update or "
                         "--check)");
    }
    if (pngSizeGiven && !o.png)
        throw UsageError("--png-size needs --png FILE");
    // The design takes the output options as they stand after the whole line, so it holds the
    // final choices.
    o.design.output = outputChoices(o);
    if (o.deep && !o.match)
        throw UsageError("--deep needs --match FILE");
    if (o.action == Action::Match && tableOption)
        throw UsageError("--match finds a design; " + *tableOption +
                         " makes a table (with --match: --deep, --save-design, --format)");
    if (o.match && o.action != Action::Match)
        throw UsageError("--match finds a design; it does not go with --update or --check");
    // Runs last, once design.output and every option are final.
    checkCombinations(o);
    return o;
}

} // namespace

// Copies the twelve output fields a design keeps; outputChoices must list the same fields, or a
// design that passes through the options would lose one.
void takeOutputChoices(CliOptions &o, const OutputChoices &c) {
    o.hexWidth = c.hexWidth;
    o.label = c.label;
    o.perLine = c.perLine;
    o.lowercaseHex = c.lowercaseHex;
    o.splitLoHi = c.splitLoHi;
    o.header = c.header;
    o.block = c.block;
    o.cStatic = c.cStatic;
    o.binaryWidth = c.binaryWidth;
    o.bigEndian = c.bigEndian;
    o.address = c.address;
    o.depth = c.depth;
}

OutputChoices outputChoices(const CliOptions &o) {
    return {.hexWidth = o.hexWidth,
            .label = o.label,
            .perLine = o.perLine,
            .lowercaseHex = o.lowercaseHex,
            .splitLoHi = o.splitLoHi,
            .header = o.header,
            .block = o.block,
            .cStatic = o.cStatic,
            .binaryWidth = o.binaryWidth,
            .bigEndian = o.bigEndian,
            .address = o.address,
            .depth = o.depth};
}

// The options start from their defaults: the action is Generate and there are no arguments, so the
// --header argument check sees nothing, while every format rule still applies.
CliOptions optionsForDesign(const Design &design) {
    CliOptions o;
    o.design = design;
    takeOutputChoices(o, design.output);
    checkCombinations(o);
    return o;
}

CliOptions parseCommandLine(const std::vector<std::string> &args) {
    try {
        return parseOptions(args);
    } catch (const DesignFileError &e) {
        throw DesignFileError(withControlsEscaped(e.what()));
    } catch (const UsageError &e) {
        throw UsageError(withControlsEscaped(e.what()));
    }
}

} // namespace brevolin::cli
