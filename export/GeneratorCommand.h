// The brevolin-cli command line that makes a design's table. Here rather
// than in the generator so that the editor can offer it too.
#pragma once

#include "Design.h"

#include <string>
#include <string_view>

namespace brevolin {

// True when the table draws noise: a mixed slot with noise switched on.
bool designHasNoise(const Design &design);

// The command that rebuilds the design's table byte for byte: the mixed slots
// as --wave in order (the generator fills slots A.. with them, which draws the
// same noise), then only the options that differ from the defaults, in a fixed
// order, each word shell-quoted. --seed is given when the table has noise and
// the design holds a seed. Unmixed slots and the selected slot are not part of
// the table and are left out.
std::string generatorCommand(const Design &design, std::string_view program = "brevolin-cli");

// The layout's options as generatorCommand writes them ("--symmetric
// --wrap 64 --keep 0:65"); empty for the whole table as drawn.
std::string layoutArguments(const TableLayout &layout);

// One word for a POSIX shell: unchanged when it is made of safe characters,
// else in single quotes.
std::string shellQuote(std::string_view word);

} // namespace brevolin
