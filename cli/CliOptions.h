// Command line of the headless generator: options, wave SPECs, and the run.
// The option parser is CliOptions.cpp, the wave SPEC parser WaveSpec.cpp, the
// run Generator.cpp and the help and list texts HelpText.cpp; ArgumentText.h
// holds what the two parsers share.
#pragma once

#include "Design.h"
#include "GeneratorCommand.h"
#include "GeneratorExport.h"
#include "SampleArray.h"
#include "TerminalPlot.h"
#include "WaveSlot.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brevolin::cli {

// A bad option or value: exit code 2 with a one-line message.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A design file that cannot be read: exit code 2 like a bad value, but the
// message names the file and field and needs no hint at --help.
class DesignFileError : public UsageError {
  public:
    using UsageError::UsageError;
};

enum class Action { Generate, Match, Update, Check, ListPatterns, ListFormats, Help, Version };

struct CliOptions {
    Action action = Action::Generate;
    // The table: --design's file, then every option after it, left to right.
    // Without --design and --wave: slot A alone with its defaults.
    Design design;
    std::optional<std::string> output;     // -o FILE
    std::optional<std::string> saveDesign; // --save-design FILE
    std::optional<std::string> match;      // --match FILE: find the design behind a table
    bool deep = false;                     // --deep: with --match, mixes of two slots too

    // Text options beyond the editor's.
    WidthChoice hexWidth = WidthChoice::Default;
    std::optional<std::string> label;
    std::optional<std::int32_t> perLine;
    bool lowercaseHex = false;
    bool splitLoHi = false;
    bool header = false;
    bool block = false;                 // --block
    bool cStatic = false;               // --c-static
    std::optional<std::string> cHeader; // --c-header FILE

    std::optional<std::string> binary;    // --binary FILE
    std::optional<int> binaryWidth;       // 1, 2 or 4; unset: the smallest that holds the table
    std::optional<bool> bigEndian;        // unset: little endian
    std::optional<std::uint32_t> address; // --address: where ihex and srec records start
    std::optional<std::int32_t> depth;    // --depth: 0 for pow2

    bool preview = false;
    bool stats = false; // --stats: what the table holds, on standard error
    std::optional<std::string> png;
    int pngWidth = 360; // the editor's master view
    int pngHeight = 360;

    // --update and --check: the files that follow the options.
    std::vector<std::string> files;

    // The command line as given, for --header.
    std::string program = "brevolin-cli";
    std::vector<std::string> arguments;
};

// What a run produces, all of it checked before any file is written. The
// text is written from the values as it goes out, never held whole.
struct Generated {
    WholeTable values;                // the table, rounded
    std::optional<PreparedText> text; // none with --binary and no -o
    std::string binary;               // --binary bytes
    std::string stats;                // --stats' lines
    std::string cHeader;              // --c-header's text
};

// ---- WaveSpec.cpp

// "PATTERN[,setting...]": PATTERN is an index 0-41 or a pattern's exact name
// (case-insensitive; names may themselves hold commas, the longest matching
// name wins). Settings: phases=N, shift=N, start=N, end=N, invert, noise=N.
WaveSlot parseWaveSpec(std::string_view waveText);

// ---- CliOptions.cpp

// Parses everything after the program name. Throws UsageError.
CliOptions parseCommandLine(const std::vector<std::string> &args);

// The output options a design keeps (OutputChoices), taken into the options
// (--design) and handed back to the design (at the end of the line).
void takeOutputChoices(CliOptions &options, const OutputChoices &choices);
OutputChoices outputChoices(const CliOptions &options);

// The options that make the table of a design on its own (a marked block's),
// checked as the command line's are. Throws UsageError.
CliOptions optionsForDesign(const Design &design);

// ---- Generator.cpp

// Generates the table and everything made from it. Throws BrevolinError and
// ExportError.
Generated runGenerator(const CliOptions &options);

// Gives a design with noise and no seed a fresh seed from the clock, so that
// the run is deterministic and a saved design rebuilds the same bytes.
void pickSeedForNoise(Design &design);

using brevolin::shellQuote;
// The same, for a comment of the row: bytes the comment would not keep as
// they are (controls, bytes that are not UTF-8, line separators, ...) come
// from printf's octal escapes instead, so that the comment holds the exact
// command in characters it keeps.
std::string shellQuoteForComment(std::string_view word, const FormatRow &row);
// The comment lines of --header: how the table was made, and the command
// that makes it again in the output's folder (in a block: from the design).
std::vector<std::string> headerLines(const CliOptions &options);
// A file name (UTF-8) as the program takes it.
std::filesystem::path utf8Path(const std::string &path);
// A file named on the command line as seen from the output's folder, with
// "/" between its parts; as given when it has no such name (another drive,
// standard input) or the table goes to standard output.
std::string pathFromOutputFolder(const std::string &path, const std::optional<std::string> &output);

// ---- SourceBlocks.cpp

// A source file's whole text; nullopt when there is no such file. Throws
// BlockError "FILE: reason".
std::optional<std::string> readSourceFile(const std::string &path);
// The name of a table's block: its label.
std::string blockName(const CliOptions &options);
// What -o gets with --block: the file's text with its block of this name
// rebuilt in place (every other byte kept), or the block added at its end,
// or the block alone for a new file. Throws BlockError.
std::string blockOutput(const CliOptions &options, const PreparedText &text,
                        const std::optional<std::string> &existing, const std::string &fileName);
// --update and --check on options.files. Returns the exit status: 0 done or
// all current, 1 a block not current (--check) or a failed write, 2 a file
// or block that cannot be read or rebuilt (and then nothing is written).
int runSourceBlocks(const CliOptions &options, std::ostream &out, std::ostream &err);

// ---- Match.cpp

// What --match prints for the table in `text`, and the design --save-design
// writes (none when nothing comes close). Throws TableReadError.
struct MatchReport {
    std::string text;
    std::optional<Design> best;
    bool close = false;
};
MatchReport matchReport(std::string_view text, bool deep, int format);

// The --match run: reads the file (or standard input), prints the report,
// writes --save-design. Returns the exit code: 0 when a design comes close,
// 1 when none does or a file fails, 2 for a table that cannot be read.
int runMatch(const CliOptions &options);

// ---- HelpText.cpp

std::string helpText();
std::string patternListText();
// --list-patterns --preview: each pattern with a one-line plot of one phase,
// the lines `columns` wide (the plot at least kMinListPlotCells).
inline constexpr int kMinListPlotCells = 16;
std::string patternPreviewText(int columns, PlotCharacters characters);
std::string formatListText();

} // namespace brevolin::cli
