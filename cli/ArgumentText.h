// Reading the words of a command line: numbers, ranges and messages that
// show the user's text. Shared by the option parser and the wave SPEC parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brevolin::cli {

std::string_view trim(std::string_view s);

// "+5", " 5 " and "5" alike, as every number option takes them.
std::optional<std::int64_t> parseInteger(std::string_view text);
std::optional<std::uint64_t> parseUnsigned(std::string_view text);

// A whole number from lo to hi, or a UsageError naming `what`.
std::int32_t integerIn(std::string_view what, std::string_view text, std::int64_t lo,
                       std::int64_t hi);

// A message that shows the user's text: control characters written as
// escapes, so that a newline or a terminal command in a value cannot break
// the one-line message or act on the terminal.
std::string withControlsEscaped(std::string_view message);

} // namespace brevolin::cli
