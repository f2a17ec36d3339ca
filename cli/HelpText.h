// The words --help and the manual page share, so that the two never differ:
// the option rows' texts with their tables filled in, the description, the
// examples and the exit status.
#pragma once

#include "OptionTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace brevolin::cli {

// An option's help with "{settings}", "{formats}" and "{default-format}"
// filled in from the slot settings' and the format table.
std::string expandHelp(std::string_view text);

// "-o, --output FILE": how --help and the manual name a row.
std::string optionHead(const OptionRow &row);

// A command line broken between its words (never inside a quoted one, and
// between an option and its value only when they do not fit a line together)
// into lines of at most `width` characters, each but the last then ended by
// " \", the later ones indented by `indent`; ends in a newline.
std::string wrapCommand(std::string_view command, std::size_t width, std::size_t indent);

// The lines of a row's text or examples (they are kept one per line).
std::vector<std::string_view> lines(std::string_view text);

inline constexpr std::string_view kProgramSummary =
    "generate periodic lookup tables as source text";
inline constexpr std::string_view kDescription =
    "Generates a periodic lookup table from up to four mixed wave slots and writes it as source "
    "text, exactly as the editor's Save (or, with --stretch, Clip) does, or in one of the "
    "generator's own dialects, or as a binary table. With --update or --check it rebuilds or "
    "checks the marked blocks (see --block) in source files instead.";
// The second usage line: the files after --update or --check.
inline constexpr std::string_view kSourceFilesUsage = "--update|--check FILE...";
inline constexpr std::string_view kEndOfOptionsHelp =
    "ends the options (only --update and --check take other arguments: the files)";

struct HelpExample {
    std::string_view what; // for the manual
    std::string_view arguments;
};
inline constexpr HelpExample kExamples[] = {
    {"A 32-value sine as C source:", "--wave 'Complete Sinus' --points 32 --format c"},
    {"Two slots mixed and stretched to 0..255, as 6502 assembler in hex, into a file:",
     "--wave 2,phases=2 --wave 'Rising Waves,shift=45' --stretch --min 0 --max 255 "
     "--format 6502-hex -o sinus.asm"},
    {"A signed byte table for a Z80 assembler, named, eight values a line, with the command "
     "that makes it again in a comment:",
     "--wave 'Complete Sinus' --min -128 --max 127 --format z80-hex --label wobble "
     "--per-line 8 --header -o wobble.asm"},
    {"A table kept in your own assembler file, rebuilt in place from the design beside it:",
     "--format ca65 --label sine_x --block -o tables.s"},
    {"Every marked block of two files checked against its design, for CI:",
     "--check tables.s sine.h"},
};

// The exit statuses, for --help's last paragraph and the manual's EXIT STATUS.
struct ExitStatusRow {
    std::string_view status;
    std::string_view meaning;
};
inline constexpr ExitStatusRow kExitStatuses[] = {
    {"0", "on success"},
    {"1", "when the table cannot be generated or written (a value that does not fit its width, a "
          "file error), or with --check when a block is not what its design makes"},
    {"2", "for a bad option or value, a design file that cannot be read (the message names the "
          "file and the field), or a source file whose marked blocks cannot be read or rebuilt "
          "(the message names the file and line)"},
    {"128+N", "when ended by signal N (SIGINT, SIGTERM or SIGHUP) while writing"},
};
inline constexpr std::string_view kNothingHalfWritten =
    "No file is written unless the whole run succeeded: on any failure every existing file is "
    "left as it was.";

} // namespace brevolin::cli
