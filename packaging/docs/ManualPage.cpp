// brevolin-cli(1), made from the tables the program itself reads: the option
// rows with their help, the patterns, the formats, the slot settings, the
// exit statuses and a design written by the program's own writer.
#include "Docs.h"

#include "BrevolinVersion.h"
#include "DesignFile.h"
#include "ExportFormats.h"
#include "HelpText.h"
#include "OptionTable.h"
#include "PatternCatalogue.h"
#include "WaveSlot.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace brevolin::docs {

using cli::OptionRow;
using cli::optionTable;

namespace {

// Text as roff prints it: backslashes, hyphens (as minus signs, so that a
// pasted option works) and quotes escaped, and no line that starts like a
// request.
std::string roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else if (c == '\'')
            out += "\\(aq";
        else if (c == '`')
            out += "\\(ga";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// Prose: as roff(), with the generator's options set in bold.
std::string prose(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const bool wordStart =
            at == 0 ||
            !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '-');
        if (wordStart && text.substr(at, 2) == "--") {
            std::size_t end = at + 2;
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-'))
                ++end;
            if (cli::findOption(text.substr(at, end - at)) != nullptr) {
                out += "\\fB" + roff(text.substr(at, end - at)) + "\\fR";
                at = end;
                continue;
            }
        }
        out += roff(text.substr(at, 1));
        ++at;
    }
    return out;
}

// The manual's text is 53 characters wide at 60 columns, 46 in an option's
// paragraph; commands are broken to fit, with room for their " \".
constexpr std::size_t kCommandWidth = 44;

// Lines set as they are (commands, a file), indented unless `inOption`.
std::string verbatim(std::string_view text, bool inOption = false) {
    std::string out = inOption ? ".IP\n.nf\n" : ".RS\n.nf\n";
    for (const std::string_view line : cli::lines(text))
        out += (line.empty() ? std::string("\\&") : roff(line)) + "\n";
    return out + (inOption ? ".fi\n" : ".fi\n.RE\n");
}

std::string commands(std::string_view argumentLines, std::size_t width) {
    std::string out;
    for (const std::string_view arguments : cli::lines(argumentLines))
        out += cli::wrapCommand("brevolin-cli " + std::string(arguments), width, 4);
    return out;
}

std::string optionEntry(const OptionRow &row) {
    std::string out = ".TP\n";
    if (row.shortName != 0)
        out += "\\fB\\-" + std::string(1, row.shortName) + "\\fR, ";
    out += "\\fB" + roff(row.name) + "\\fR";
    if (row.takesValue())
        out += " \\fI" + roff(row.valueName) + "\\fR";
    out += "\n";
    const std::string help = cli::expandHelp(row.help);
    bool first = true;
    for (const std::string_view paragraph : cli::lines(help)) {
        out += (first ? "" : ".IP\n") + prose(paragraph) + "\n";
        first = false;
    }
    if (!row.examples.empty())
        out += ".IP\nFor example:\n" + verbatim(commands(row.examples, kCommandWidth), true);
    return out;
}

// The design the documentation shows and installs as an example: two
// patterns and a formula, mixed, with noise from a fixed seed.
Design sampleDesign() {
    Design d;
    d.points = 64;
    d.minimum = -100;
    d.maximum = 100;
    d.format = findAnyFormat("ca65-hex");
    d.stretch = true;
    d.seed = 7;
    d.slots[0].pattern = findPattern("Complete Sinus");
    d.slots[0].phases = 2;
    d.slots[1].pattern = findPattern("Rising Waves");
    d.slots[1].phaseShift = 45;
    d.slots[1].noiseOn = true;
    d.slots[1].noiseAmount = 20;
    d.slots[2].formula = "max(sin(x*pi/90),0)";
    d.slots[2].formulaMin = Extended(-1);
    d.mixed = {true, true, true, false};
    return d;
}

struct Field {
    std::string_view key;
    std::string_view meaning;
};
// What each key of a design file holds. Every key the writer writes must be
// here: manualPage() fails otherwise.
constexpr Field kDesignFields[] = {
    {"brevolin-design", "the version of the file's layout, 1"},
    {"points", "the number of values, as --points"},
    {"min", "(of the design) the minimum, as --min; (of a slot with a formula) the formula's "
            "lower bound, as min= of --wave"},
    {"max", "(of the design) the maximum, as --max; (of a slot with a formula) the formula's "
            "upper bound, as max= of --wave"},
    {"format", "the format's name, as --format takes it"},
    {"stretch", "true or false, as --stretch"},
    {"seed", "the noise seed, a whole number from 0 to 2^64-1 written as a string, or null for "
             "none (a fresh seed every table)"},
    {"selected", "the slot the editor shows, \"A\" to \"D\""},
    {"slots", "the four slots A to D, in order"},
    {"slot", "the slot's letter"},
    {"mixed", "true when the slot is mixed into the table (at least one is)"},
    {"pattern", "the pattern's name, or \"formula\" for a formula of the user's own"},
    {"index", "the pattern's index; it must agree with the name"},
    {"formula", "the formula, as expr= of --wave takes it"},
    {"randomize", "true when noise is on"},
    {"invert", "true when the slot is turned upside down"},
};

std::string designSection() {
    const std::string sample = designToJson(sampleDesign());
    // Every key the writer wrote is explained below.
    for (std::size_t at = 0; (at = sample.find('"', at)) != std::string::npos;) {
        const std::size_t end = sample.find('"', at + 1);
        if (sample.compare(end + 1, 1, ":") == 0) {
            const std::string key = sample.substr(at + 1, end - at - 1);
            bool known = false;
            for (const Field &f : kDesignFields)
                known = known || f.key == key;
            for (const SlotSetting &s : kSlotSettings)
                known = known || s.name == key;
            if (!known)
                throw std::runtime_error("the manual does not explain the design key \"" + key +
                                         "\"");
        }
        at = end + 1;
    }

    std::string out = ".SH \"THE DESIGN FILE\"\n";
    out += prose("A design file (*.brevolin, of the MIME type application/x-brevolin-design) "
                 "holds everything that makes a table. --save-design and the editor write it, "
                 "--design and the editor read it. It is JSON text with one key a line. Every "
                 "key may be left out, and then keeps its default; a key that is present must "
                 "be right, or the file is refused with a message naming the file and the key.") +
           "\n.PP\nThe keys of the design:\n";
    auto entry = [&](std::string_view key, std::string_view meaning) {
        out += ".TP\n.B \"" + roff(key) + "\"\n" + prose(meaning) + "\n";
    };
    for (const Field &f : kDesignFields) {
        if (f.key == "slot")
            out += ".PP\nThe keys of each slot:\n";
        entry(f.key, f.meaning);
    }
    for (const SlotSetting &s : kSlotSettings)
        entry(s.name, std::string(s.help) + ", " + std::to_string(s.minimum) + " to " +
                          std::to_string(s.maximum) + " (default " +
                          std::to_string(s.defaultValue) + ")");
    out += ".PP\nFor example, the design installed as "
           "\\fIexample.brevolin\\fR with this manual:\n" +
           verbatim(sample);
    return out;
}

} // namespace

std::string exampleDesign() {
    return designToJson(sampleDesign());
}

std::string manualPage() {
    std::ostringstream out;
    // The first line asks man to run the page through tbl.
    out << "'\\\" t\n";
    out << ".\\\" Written by brevolin-docs from the generator's own tables; do not edit.\n";
    out << ".TH BREVOLIN\\-CLI 1 \"\" \"Brevolin " BREVOLIN_VERSION "\" \"User Commands\"\n";
    // No hyphenation and a ragged right edge: options and file names stay
    // whole, and a narrow terminal shows no wide gaps.
    out << ".nh\n.ad l\n";
    out << ".SH NAME\nbrevolin\\-cli \\- " << roff(cli::kProgramSummary) << "\n";
    out << ".SH SYNOPSIS\n.B brevolin\\-cli\n.RI [ OPTION ]...\n.br\n.B brevolin\\-cli\n"
        << ".BR \\-\\-update \" | \" \\-\\-check\n.IR FILE ...\n";
    out << ".SH DESCRIPTION\n" << prose(cli::kDescription) << "\n";
    out << ".PP\n"
        << prose("Options are read left to right, and a later one changes what an earlier one "
                 "set; --design takes the whole design of its file at its place on the line. A "
                 "long option may be shortened to any start that no other option shares (--poi "
                 "for --points) and takes its value as --points=N or --points N; -o takes it as "
                 "-oFILE or -o FILE. -- ends the options.")
        << "\n";

    out << ".SH OPTIONS\n";
    std::string_view group = "(none yet)";
    for (const OptionRow &row : optionTable()) {
        if (row.group != group) {
            group = row.group;
            out << ".SS \"" << roff(group.empty() ? "Other options" : group) << "\"\n";
        }
        out << optionEntry(row);
    }
    out << ".TP\n.B \\-\\-\n" << prose(cli::kEndOfOptionsHelp) << "\n";

    out << ".SH PATTERNS\n"
        << prose("--wave takes a pattern by its index or its name, in any case; a name may "
                 "hold commas and blanks, so quote it for the shell.")
        << "\n.PP\n.TS\nnokeep;\nr l .\n";
    for (int i = 0; i < kPatternCount; ++i)
        out << i << "\t" << roff(patternTable[static_cast<std::size_t>(i)].name) << "\n";
    out << ".TE\n.PP\n"
        << prose("In place of a pattern, expr=FORMULA gives a formula of the user's own (see "
                 "--wave).")
        << "\n";

    out << ".SH FORMATS\n"
        << prose("--format takes a format by its name or its index. The first ten are the "
                 "editor's formats, byte for byte as its Save writes them, with lines ending in "
                 "CR LF; the others are the generator's own, with lines ending in LF.")
        << "\n.PP\n.TS\nnokeep;\nr l lx .\n";
    for (int i = 0; i < kAllFormatCount; ++i)
        out << i << "\t" << roff(formatRow(i).cliName) << "\tT{\n"
            << roff(formatRow(i).itemText) << "\nT}\n";
    out << ".TE\n";

    out << designSection();

    out << ".SH \"EXIT STATUS\"\n";
    for (const cli::ExitStatusRow &row : cli::kExitStatuses)
        out << ".TP\n.B " << roff(row.status) << "\n" << prose(row.meaning) << "\n";
    out << ".PP\n" << prose(cli::kNothingHalfWritten) << "\n";

    out << ".SH ENVIRONMENT\n"
        << ".TP\n.B COLUMNS\n"
        << prose("The width of the --preview plot, in characters (24 to 1000); without it, the "
                 "terminal's own width, else 80.")
        << "\n.TP\n.BR LC_ALL \", \" LC_CTYPE \", \" LANG\n"
        << prose("--preview draws in Unicode braille where the locale's character set is "
                 "UTF-8, and in plain ASCII characters otherwise.")
        << "\n.TP\n.B TMPDIR\n"
        << prose("Where the old contents of a file that was being rewritten in place are "
                 "saved when they cannot be put back after a failed write (default /tmp); the "
                 "message names the file they went to.")
        << "\n";

    out << ".SH FILES\n"
        << ".TP\n.I *.brevolin\n"
        << prose("Design files, as --design reads and --save-design writes them (see THE DESIGN "
                 "FILE).")
        << "\n.TP\n.I PREFIX/libexec/brevolin/brevolin\\-png\\-render\n"
        << prose("The renderer --png draws with, where PREFIX is the folder above the one "
                 "brevolin-cli is in; one beside brevolin-cli is used first. It comes with the "
                 "editor; without it --png fails and writes nothing.")
        << "\n";

    out << ".SH EXAMPLES\n";
    bool first = true;
    for (const cli::HelpExample &example : cli::kExamples) {
        out << (first ? "" : ".PP\n") << prose(example.what) << "\n"
            << verbatim(commands(example.arguments, kCommandWidth));
        first = false;
    }
    out << ".PP\n"
        << prose("Shape a table once, keep its design with the sources, and make the table from "
                 "it in every build:")
        << "\n"
        << verbatim(commands("--wave 'Complete Sinus' --points 64 --format c -o sine.c "
                             "--save-design sine.brevolin\n"
                             "--design sine.brevolin -o sine.c",
                             kCommandWidth));

    out << ".SH COPYRIGHT\nCopyright \\(co " << roff(BREVOLIN_COPYRIGHT)
        << ".\n.br\nLicence: " << roff(BREVOLIN_LICENCE) << ".\n";
    out << ".SH \"SEE ALSO\"\n.BR brevolin (1)\n";
    return out.str();
}

} // namespace brevolin::docs
