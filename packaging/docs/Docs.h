// brevolin-docs: writes the generator's manual page and its bash, zsh and fish
// completions from the generator's own tables (options, patterns, formats),
// so that none of them can drift from the program.
#pragma once

#include "OptionTable.h"

#include <string>
#include <vector>

namespace brevolin::docs {

// The pattern names, in the order of their indexes.
std::vector<std::string> patternNames();
// The format names --format takes, in the order of their indexes.
std::vector<std::string> formatNames();
// `text` in single quotes for a POSIX shell (and for fish, whose quotes differ
// only in taking \' inside).
std::string singleQuoted(const std::string &text);
// The first clause of an option's help, for a completion's one-line hint.
std::string shortHelp(const cli::OptionRow &row);

std::string bashCompletion();
std::string zshCompletion();
std::string fishCompletion();

// brevolin-cli(1) in man(7) markup, with the version, copyright and licence
// given.
std::string manualPage();
// The example design installed with the documentation.
std::string exampleDesign();

} // namespace brevolin::docs
