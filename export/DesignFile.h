// The design file (.brevolin): a Design written down as JSON, with a stable
// key order and one slot per block so that it reads well in a diff.
#pragma once

#include "Design.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace brevolin {

// A design that cannot be read; the message names the file (where there is
// one) and the field.
class DesignError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kDesignVersion = 1;
inline constexpr std::string_view kDesignSuffix = ".brevolin";

// A field as its error message names it: in the user's words, with the
// key's path in the file after it ("slot B's formula ("slots[1].formula")");
// a key the design does not have as "field "KEY"".
std::string designFieldName(const std::string &path);

// The file's text, ending in a newline.
std::string designToJson(const Design &design);

// Reads a design from its text. Every field may be left out (it keeps the
// value of a fresh Design); anything present must be right. Throws DesignError.
Design designFromJson(std::string_view text);

// Reads the file at path; the messages start with the path, a syntax error
// as "PATH:LINE:COLUMN: not JSON: ...". The file is opened once and what the
// descriptor holds is checked: anything but a regular file (a folder, a FIFO,
// a device) is refused unread, and no more than 1 MiB is ever read.
Design readDesignFile(const std::string &path);

// Reads a design from standard input (the generator's "--design -"), to its
// end: the same reader and limit, the messages starting "standard input".
Design readDesignFromStandardInput();

// Reads a design whose text stands in a file at line and column (a marked
// block's comment line, its openers taken off): a syntax error is named
// "FILE:LINE:COLUMN: not JSON: ...", counted in the file, anything else
// "FILE:LINE: field ...".
Design readDesignAt(std::string_view text, const std::string &file, std::size_t line,
                    std::size_t column);
// Any text file read the same careful way (regular files only, never more
// than `limit` bytes; "-" reads standard input), for other inputs than
// designs. The messages start with the path (or "standard input") and name
// the file as `kind` ("table file"). Throws DesignError.
std::string readLimitedText(const std::string &path, std::size_t limit, const std::string &kind);

// Tests only: called with the path once the file is open and checked, just
// before it is read.
void setDesignReadHookForTest(void (*hook)(const std::string &path));

} // namespace brevolin
