// The generator's options, one row each. The option reader, --help, the
// manual page and the shell completions all read this table: an option added
// here is parsed, explained and completed everywhere.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevolin::cli {

// What a shell may offer as an option's value.
enum class ValueHint {
    None,       // free text or a number: nothing to offer
    File,       // any file name
    DesignFile, // a *.brevolin file
    Format,     // a format name from the format table
    Pattern,    // a pattern name, or expr=
    Words,      // one of OptionRow::words
};

struct OptionRow {
    std::string_view name;      // the long name, with its "--"
    char shortName = 0;         // 'o' for -o; 0 for none
    std::string_view valueName; // "FILE", "N"; empty: the option takes no value
    std::string_view group;     // the heading it stands under in --help and the manual
    ValueHint hint = ValueHint::None;
    std::string_view words; // ValueHint::Words: the values, blank-separated
    // Paragraphs, one per line. "{settings}", "{formats}" and "{default-format}" are
    // filled in from the slot settings' and the format table.
    std::string_view help;
    std::string_view examples; // argument lines, one per line

    bool takesValue() const { return !valueName.empty(); }
};

std::span<const OptionRow> optionTable();

// The row of an exact long name ("--points"), or nullptr.
const OptionRow *findOption(std::string_view longName);

// One option as the reader found it.
struct ReadOption {
    const OptionRow *row = nullptr;
    std::string value;    // empty for an option that takes none
    std::string spelling; // for messages: "-o", or the whole long name however abbreviated
};

// Reads a command line an option at a time, as getopt_long reads it: long
// options abbreviated to any unambiguous start (an exact name always wins),
// "--name=value" or "--name value", short options "-o FILE", "-oFILE" and
// grouped flags ("-hV"), "--" ending the options. Unlike getopt_long it never
// reorders: options are read and acted on strictly left to right, so the first
// problem on the line is the one reported. Throws UsageError.
class OptionReader {
  public:
    explicit OptionReader(const std::vector<std::string> &args) : args_(args) {}
    // The next option, or nothing at the end (or after "--").
    std::optional<ReadOption> next();
    // Arguments that are no options (and all after "--") are put here, in
    // order, instead of being refused.
    void collectOperands(std::vector<std::string> *into) { operands_ = into; }

  private:
    ReadOption takeValue(const OptionRow &row, std::string spelling,
                         std::optional<std::string> attached);
    const std::vector<std::string> &args_;
    std::size_t index_ = 0;
    std::size_t shortAt_ = 0; // within args_[index_], inside a group of short options
    std::vector<std::string> *operands_ = nullptr;
};

} // namespace brevolin::cli
