// What --help, --list-patterns and --list-formats print.
#include "CliOptions.h"

#include "ArgumentText.h"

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

std::string patternPreviewText(int columns, bool utf8) {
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
        const std::vector<std::int64_t> values =
            wholeMasterTable(2 * cells, 0, 1000, slots, {true, false, false, false}, false, rng);
        std::string name(patternTable[i].name);
        name.resize(nameWidth, ' ');
        out << (i < 10 ? " " : "") << i << "  " << name << "  " << plotLine(values, cells, utf8)
            << '\n';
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

// Where the help's explanations start, and how long its lines may be.
constexpr std::size_t kHelpColumn = 19;
constexpr std::size_t kHelpWidth = 79;

// One option's explanation: `head` (the option, padded to the column), then
// the words of text filled into lines of at most kHelpWidth characters, the
// later ones in the column.
std::string helpParagraph(std::string_view head, std::string_view text) {
    std::string out(head);
    std::size_t lineStart = 0;
    bool lineHasWord = false;
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find(' ', from), text.size());
        const std::string_view word = text.substr(from, end - from);
        if (lineHasWord && out.size() - lineStart + 1 + word.size() > kHelpWidth) {
            out += '\n';
            lineStart = out.size();
            out.append(kHelpColumn, ' ');
            lineHasWord = false;
        }
        if (lineHasWord)
            out += ' ';
        out += word;
        lineHasWord = true;
        from = end + 1;
    }
    return out;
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
    return helpParagraph("  --format NAME    ", text) + "   --format rust-hex\n";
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
)" + formatHelp() +
           R"(  --hex-width W    auto, byte, word, long or 64: the width of every value. It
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

  --list-patterns  list the 42 patterns (and how to give a formula); with
                   --preview, each with a one-line plot of its curve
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
