/*
 * Holds the table of command-line options and reads argument lists against it. optionTable and
 * findOption hand out pointers into this one static array, so a row found stays valid for the
 * whole run. OptionReader::next is called repeatedly and returns one option per call, or nothing
 * once the arguments are used up. It keeps its place in index_ and its position inside a group of
 * short options in shortAt_. When operands_ is set, it puts the arguments that are not options
 * there. takeValue finishes each option by attaching its value, taken from after '=', from the
 * rest of a short group or from the next argument.
 */
#include "OptionTable.h"

#include "CliOptions.h"

#include <algorithm>

namespace brevolin::cli {
namespace {

// One row per option: long name, short letter (0 for none), the value's placeholder (empty for
// flags), its section heading (empty for the last four), a ValueHint, the accepted words for the
// ValueHint::Words rows, the help text and examples one per line. The help may hold {settings},
// {formats} and {default-format}, which expandHelp fills in. Long names must stay distinct, since
// lookup stops at the first exact match.
constexpr OptionRow kOptions[] = {
    // ---- Designs
    {"--design",
     0,
     "FILE",
     "Designs",
     ValueHint::DesignFile,
     {},
     "start from the design in FILE (a .brevolin file, as --save-design writes it). Options are "
     "applied left to right: an option after --design changes the file's value, one before it is "
     "replaced by the file's. FILE - reads the design from standard input.",
     "--design sine.brevolin --format c --points 16"},
    {"--save-design",
     0,
     "FILE",
     "Designs",
     ValueHint::File,
     {},
     "write the design of this run (slots, mixed set, points, range, format, stretch, seed, "
     "layout, and how the text is written: --label, --hex-width, --per-line, --lowercase-hex, "
     "--split, --header, --block, --c-static, --width, --endian) to "
     "FILE, together with the other outputs. Noise without --seed gets a seed from the clock, "
     "which the file records, so --design FILE makes the same bytes again.",
     "--wave 2,noise=40 -o noisy.s --save-design noisy.brevolin"},

    {"--match",
     0,
     "FILE",
     "Designs",
     ValueHint::File,
     {},
     "find the design behind a table instead of making one: read the numbers in FILE (- for "
     "standard input) as pasted from a listing or a source file (decimal or hex as $FF, 0xFF, "
     "0FFh, %1010 or &HFF; any separators; labels, data directives, array declarations and "
     "comments ignored; NAME_lo and NAME_hi byte tables, as --split lohi writes them, joined) and "
     "print the nearest designs, ranked: byte-identical first, else by how many values differ "
     "and by how much, each with the command that makes it. It tries every pattern as one slot "
     "(phases, shift, invert, amplitude ramp, the range from the values, plain and stretched), "
     "then the classic c + a*sin(2*pi*k/P) tables as formulas (rounded half up, half to even, "
     "down or towards zero; end point included or not; whole, half or quarter waves). "
     "--save-design writes the best; --format sets the format its command names. Exits 1 when "
     "no design comes close (more than a quarter of the values differ), 2 for text that holds "
     "no table, naming the line and column.",
     "--match sine.s\n--match - --save-design found.brevolin"},
    {"--deep",
     0,
     {},
     "Designs",
     ValueHint::None,
     {},
     "with --match: when no single slot makes the table, try mixes of two slots as well (slower)",
     "--match table.txt --deep"},

    // ---- Table
    {"--wave",
     0,
     "SPEC",
     "Table",
     ValueHint::Pattern,
     {},
     "add a mixed slot (up to four, A to D). SPEC is a pattern, by index 0-41 or exact name "
     "(case-insensitive), followed by optional comma-separated settings: {settings}. Without "
     "--wave: one slot of pattern 0 with the defaults. The first --wave after --design replaces "
     "the file's slots.\n"
     "Or a formula of your own: the item expr=FORMULA stands for the pattern and takes the rest "
     "of SPEC, commas included, so the settings come before it; max=X and min=X set its bounds by "
     "hand (default: its extremes over one phase, to six digits). FORMULA is a function of x, the "
     "angle in degrees (one phase is 0-180): numbers, x, pi, + - * / ^, brackets, sin cos tan (of "
     "radians) abs sqrt exp log floor ceil min(a,b) max(a,b); sin(x*pi/90) is Complete Sinus.",
     "--wave 'Complete Sinus,phases=2,shift=90'\n"
     "--wave 'phases=2,min=-1,expr=max(sin(x*pi/90),0)'"},
    {"--points",
     0,
     "N",
     "Table",
     ValueHint::None,
     {},
     "number of values, 1-1048576 (default 256)",
     {}},
    {"--min", 0, "N", "Table", ValueHint::None, {}, "minimum, -32768..32768 (default 0)", {}},
    {"--max", 0, "N", "Table", ValueHint::None, {}, "maximum, -32768..32768 (default 255)", {}},
    {"--stretch",
     0,
     {},
     "Table",
     ValueHint::None,
     {},
     "stretch the mixed table to reach --min and --max exactly",
     {}},
    {"--seed",
     0,
     "N",
     "Table",
     ValueHint::None,
     {},
     "make noise reproducible, 0 to 2^64-1",
     "--wave 2,noise=40 --seed 7"},

    // ---- Layout
    {"--keep",
     0,
     "FIRST:COUNT",
     "Layout",
     ValueHint::None,
     {},
     "write only COUNT values from index FIRST of the finished table (after --wrap); a quarter "
     "wave with its end value, for a table of N, is 0:N/4+1. A slice beyond the table is an "
     "error.",
     "--points 256 --min -127 --max 127 --keep 0:65"},
    {"--wrap",
     0,
     "K",
     "Layout",
     ValueHint::None,
     {},
     "append the first K values again after the end, 0-1048576 (going round the table again "
     "when K is larger): N/4 for sine and cosine from one table, 1 as a guard for "
     "interpolation",
     "--points 256 --wrap 64"},
    {"--symmetric",
     0,
     {},
     "Layout",
     ValueHint::None,
     {},
     "with a range from below zero to above it, draw the table in -M..M, M the smaller of -min "
     "and max, so that -128..127 gives -127..127 and no lone -128 breaks the symmetry",
     "--min -128 --max 127 --symmetric"},

    // ---- Text
    {"--format", 0, "NAME", "Text", ValueHint::Format, {}, "{formats}", "--format rust-hex"},
    {"--hex-width", 0, "W", "Text", ValueHint::Words, "auto byte word long 64",
     "auto, byte, word, long or 64: the width of every value. It picks the directive "
     "(.byte/.word/.dword, dc.b/dc.w/dc.l, ...) or the C/Rust type, gives hex exactly that many "
     "digits and writes a negative value as its two's complement in it ($FB for -5 in a byte "
     "table; C, Rust and Python write -0x05). auto takes the smallest width the dialect has that "
     "holds --min, --max and every value. A width holds a table when every value fits one "
     "reading of it, signed or unsigned (a byte: -128..127 or 0..255, not -1 beside 255). "
     "Default: auto for the generator's dialects; the editor's own output (byte or word form "
     "from --min/--max, 64-bit hex) for its ten formats. A value that does not fit is an error "
     "naming it and its index.",
     "--format 6502-hex --hex-width byte"},
    {"--label",
     0,
     "NAME",
     "Text",
     ValueHint::None,
     {},
     "the table's name (a letter or _, then letters, digits, _; at most 64; no keyword, "
     "register or directive of the format)",
     "--format ca65 --label sine_x"},
    {"--per-line",
     0,
     "N",
     "Text",
     ValueHint::None,
     {},
     "values on one line, 1-65535 (not for csv, which is always one line)",
     "--per-line 8"},
    {"--address",
     0,
     "A",
     "Text",
     ValueHint::None,
     {},
     "ihex and srec: the address of the first byte, 0-4294967295 or 0x0-0xFFFFFFFF "
     "(default 0); the bytes are those of --binary, sized by --width and --endian, and "
     "--per-line is the data bytes of a record (1-255 for ihex, 1-250 for srec; default 16). "
     "readmemh and readmemb: an @address line (in words) before the values",
     "--format ihex --address 0x8000 --width 2"},
    {"--depth",
     0,
     "N|pow2",
     "Text",
     ValueHint::None,
     {},
     "memory images only (mif, coe, readmemh, readmemb, logisim, vhdl): zeros after the values "
     "up to N of them, 1-2097152, or up to the next power of two for tools that want one; "
     "less than the table is an error",
     "--format mif-hex --points 1000 --depth pow2"},
    {"--lowercase-hex",
     0,
     {},
     "Text",
     ValueHint::None,
     {},
     "hex digits a-f instead of A-F",
     "--format c-stdint-hex --lowercase-hex"},
    {"--split", 0, "lohi", "Text", ValueHint::Words, "lohi",
     "write a table of the values' low bytes (NAME_lo), then one of their high bytes (NAME_hi); "
     "values must fit 16 bits, signed or unsigned",
     "--format acme-hex --min 0 --max 1023 --split lohi"},
    {"--header",
     0,
     {},
     "Text",
     ValueHint::None,
     {},
     "start with comment lines holding the command line that makes the table again when run in "
     "the output's folder: the program as brevolin-cli, file names as seen from that folder, so "
     "that every build folder writes the same bytes (what a comment cannot hold as it is, it "
     "holds escaped). In a marked block: a line saying that --update rebuilds it.",
     "--format 68000 --header -o sine.s"},
    {"--block",
     0,
     {},
     "Text",
     ValueHint::None,
     {},
     "write the table as a marked block: between the comment lines 'brevolin-begin NAME' and "
     "'brevolin-end NAME' (NAME the label), the design on the comment line after the begin, so "
     "that --update rebuilds it in place. With -o FILE holding a block of that name, only the "
     "block's lines are replaced; a FILE without one gets the block at its end. Not for csv and "
     "json, which have no comments.",
     "--format ca65 --label sine_x --block -o sines.s"},
    {"--c-header",
     0,
     "FILE",
     "Text",
     ValueHint::File,
     {},
     "C formats: also write FILE, a header declaring the table (extern, its exact type and "
     "length) with a NAME_LEN macro and an include guard; the table's text includes it, so a "
     "design that changes the type or length breaks the build instead of reading past the end",
     "--format c-stdint --label sine --c-header sine.h -o sine.c"},
    {"--c-static",
     0,
     {},
     "Text",
     ValueHint::None,
     {},
     "C formats: write the table as static const, for a table included in one file",
     "--format c-stdint --c-static -o sine.inc"},
    {"--output",
     'o',
     "FILE",
     "Text",
     ValueHint::File,
     {},
     "write the text to FILE instead of standard output; an existing FILE is replaced only when "
     "the whole run succeeded",
     {}},

    // ---- Binary
    {"--binary",
     0,
     "FILE",
     "Binary",
     ValueHint::File,
     {},
     "write the values as binary to FILE (and then no text to standard output; give -o for the "
     "text as well)",
     {}},
    {"--width",
     0,
     "1|2|4",
     "Binary",
     ValueHint::Words,
     "1 2 4",
     "bytes per value (default: the smallest that holds them all, signed or unsigned)",
     {}},
    {"--endian", 0, "little|big", "Binary", ValueHint::Words, "little big",
     "byte order (default little). With --split lohi: all low bytes, then all high bytes.",
     "--binary sine.bin --width 2 --endian big\n--binary sine.bin --split lohi"},

    // ---- Looking at it
    {"--preview",
     0,
     {},
     "Looking at it",
     ValueHint::None,
     {},
     "plot the table on standard error, as wide as the terminal (or $COLUMNS; 24 to 1000 "
     "characters), its maximum and minimum marked; in braille where the locale is UTF-8, else in "
     "plain characters. The table still goes to standard output or -o.",
     "--preview -o sine.s"},
    {"--png",
     0,
     "FILE",
     "Looking at it",
     ValueHint::File,
     {},
     "draw the master view as the editor does into a PNG file",
     {}},
    {"--png-size",
     0,
     "WxH",
     "Looking at it",
     ValueHint::None,
     {},
     "its size, 32-4096 each (default 360x360, the editor's)",
     "--png view.png --png-size 720x360"},

    {"--stats",
     0,
     {},
     "Looking at it",
     ValueHint::None,
     {},
     "write to standard error the table's minimum and maximum and where they occur, its "
     "largest step between neighbours, and a warning when a value on the range's edge needs a "
     "wider type than all the others (a peak of 256 in a byte table). The table is the same "
     "with or without it.",
     "--min 0 --max 256 --stats"},

    // ---- Source files
    {"--update",
     0,
     {},
     "Source files",
     ValueHint::None,
     {},
     "rebuild every marked block (see --block) in the FILEs that follow the options, each from "
     "its own design, and rewrite only the lines between its markers: everything else stays byte "
     "for byte (line endings, a missing last newline). All files change together or none does. "
     "Says which blocks changed. A missing, unbalanced, nested or doubled marker, or a design that "
     "does not read, is an error (exit 2) naming the file and line, and nothing is written.",
     "--update src/tables.s src/sine.h"},
    {"--check",
     0,
     {},
     "Source files",
     ValueHint::None,
     {},
     "change nothing; name every marked block in the FILEs whose table is not what its design "
     "makes and exit 1, or exit 0 when all are current (for CI and pre-commit hooks)",
     "--check src/tables.s"},

    // ---- The rest
    {"--list-patterns",
     0,
     {},
     {},
     ValueHint::None,
     {},
     "list the 42 patterns (and how to give a formula); with --preview, each with a one-line "
     "plot of its curve",
     {}},
    {"--list-formats", 0, {}, {}, ValueHint::None, {}, "list the output formats", {}},
    {"--help", 'h', {}, {}, ValueHint::None, {}, "this text", {}},
    {"--version", 'V', {}, {}, ValueHint::None, {}, "the version, copyright and licence", {}},
};

} // namespace

// The whole table in row order; the span refers to the static array, so it stays valid for the
// program's life.
std::span<const OptionRow> optionTable() {
    return kOptions;
}

// Exact, case-sensitive match on the long name with its dashes, e.g. "--png" finds --png and not
// --png-size; anything else, abbreviations included, gives null.
const OptionRow *findOption(std::string_view longName) {
    for (const OptionRow &row : kOptions)
        if (row.name == longName)
            return &row;
    return nullptr;
}

// Each call consumes one option, or one letter of a short group, and leaves index_ and shortAt_ at
// the next one; nullopt means the arguments are used up.
std::optional<ReadOption> OptionReader::next() {
    // Operands ("-" too) are taken aside, when asked for, up to the next option.
    while (operands_ != nullptr && shortAt_ == 0 && index_ < args_.size() &&
           args_[index_] != "--" && (args_[index_].size() < 2 || args_[index_][0] != '-'))
        operands_->push_back(args_[index_++]);
    // Reached after the last option, or after operands that ran to the end of the list.
    if (index_ >= args_.size())
        return std::nullopt;
    const std::string &arg = args_[index_];

    if (shortAt_ == 0 && arg == "--") {
        // The end of the options; the generator takes no other arguments.
        if (operands_ != nullptr) {
            operands_->insert(operands_->end(), args_.begin() + static_cast<long>(index_) + 1,
                              args_.end());
            index_ = args_.size();
            return std::nullopt;
        }
        // Without a collector, only a trailing "--" is accepted; in "--stretch -- x" the error
        // names x.
        if (index_ + 1 < args_.size())
            throw UsageError("unexpected argument '" + args_[index_ + 1] +
                             "' after -- (the generator takes options only)");
        // index_ goes to the end, so any later call also returns nullopt.
        index_ = args_.size();
        return std::nullopt;
    }

    // A long option, "--name" or "--name=value"; with no '=', eq is npos and substr keeps the
    // whole argument as the name.
    if (shortAt_ == 0 && arg.rfind("--", 0) == 0) {
        const std::size_t eq = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, eq);
        const OptionRow *found = findOption(name);
        // Abbreviations are tried only after an exact match fails, and only past the bare dashes
        // (the name "--" from "--=5" would match every row). For example, "--dep" finds only
        // --depth, while "--de" matches --design, --deep and --depth and is refused as ambiguous.
        if (!found && name.size() > 2) {
            // An abbreviation: the one option that starts with it.
            std::vector<const OptionRow *> matches;
            for (const OptionRow &row : kOptions)
                if (row.name.starts_with(name))
                    matches.push_back(&row);
            // The error lists every candidate in table order, so the user can see how much longer
            // the prefix must be.
            if (matches.size() > 1) {
                std::string names;
                for (const OptionRow *m : matches)
                    names += (names.empty() ? "" : ", ") + std::string(m->name);
                throw UsageError("option '" + std::string(name) + "' is ambiguous (" + names + ")");
            }
            if (matches.size() == 1)
                found = matches.front();
        }
        // A prefix matching nothing ends here too; the message quotes the whole argument, value
        // included.
        if (!found)
            throw UsageError("unknown option '" + arg + "'");
        // The text after the first '=' is the value even when empty: "--points=" passes an empty
        // value on, and "--stretch=" is refused as a value for a flag.
        std::optional<std::string> attached;
        if (eq != std::string::npos)
            attached = arg.substr(eq + 1);
        // index_ moves past the option before takeValue, so a value that is not attached is taken
        // from the following argument. Errors show the full long name, not the abbreviation typed.
        ++index_;
        return takeValue(*found, std::string(found->name), std::move(attached));
    }

    // A group of single letters after one '-'. shortAt_ is the index of the letter to read: it is
    // 1 for a new group and stays inside the argument between calls while flags remain.
    if (arg.size() > 1 && arg[0] == '-') {
        // A group of short options: "-hV", "-oFILE", "-o FILE".
        if (shortAt_ == 0)
            shortAt_ = 1;
        const char letter = arg[shortAt_];
        const auto row = std::find_if(std::begin(kOptions), std::end(kOptions),
                                      [&](const OptionRow &r) { return r.shortName == letter; });
        // A letter no row has. The whole group is quoted when it has more than one letter: "-x"
        // gives "unknown option '-x'", and "-xy" gives "unknown option '-x' in '-xy'".
        if (row == std::end(kOptions))
            throw UsageError("unknown option '-" + std::string(1, letter) + "'" +
                             (arg.size() > 2 ? " in '" + arg + "'" : std::string()));
        std::string spelling = "-" + std::string(1, letter);
        std::optional<std::string> attached;
        // Worked cases: for "-hV", with both flags, this returns -h with shortAt_ at 2, and the
        // next call returns -V and moves to the next argument. "-oFILE" makes "FILE" the value of
        // -o, and "-o FILE" ends the group at once, so takeValue reads "FILE" from the next
        // argument.
        if (++shortAt_ >= arg.size()) {
            shortAt_ = 0;
            ++index_;
        } else if (row->takesValue()) {
            attached = arg.substr(shortAt_);
            shortAt_ = 0;
            ++index_;
        }
        // For a flag letter in the middle of a group nothing is attached and index_ stays put, so
        // the group resumes on the next call.
        return takeValue(*row, std::move(spelling), std::move(attached));
    }

    // Reached for a lone "-", an empty argument or any word when no operand collector is set.
    throw UsageError("unexpected argument '" + arg + "' (the generator takes options only)");
}

// Builds the result from the row and the spelling shown in errors (the full long name, or "-o" for
// a short letter), then attaches the value the row needs.
ReadOption OptionReader::takeValue(const OptionRow &row, std::string spelling,
                                   std::optional<std::string> attached) {
    ReadOption out{&row, {}, std::move(spelling)};
    if (!row.takesValue()) {
        // Only "--name=value" can attach a value to a flag; a short group never does, since its
        // remaining letters are read as further options.
        if (attached)
            throw UsageError(out.spelling + " takes no value");
        return out;
    }
    if (attached) {
        out.value = std::move(*attached);
    } else {
        // The next argument is taken whatever it looks like, so "--min -128" gives -128 and "-o
        // --help" makes "--help" the value of -o. Only the end of the list makes the value
        // missing.
        if (index_ >= args_.size())
            throw UsageError(out.spelling + " needs a value");
        out.value = args_[index_++];
    }
    return out;
}

} // namespace brevolin::cli
