// Writing exported text to a file without ever leaving a damaged one behind.
#pragma once

#include <string>
#include <string_view>

namespace brevolin {

// Writes bytes to path. A regular file (or a link to one) is replaced through
// a temporary file in the same folder that is renamed over it only when every
// byte is written and closed; it keeps its permission bits. A device or FIFO
// is written directly. On failure the old file is untouched, no temporary is
// left, and a BrevolinError of kind InOut is raised with the matching code.
void writeFileSafely(const std::string &path, std::string_view bytes);

// The I/O code for an errno value (see the table in the source).
int inOutCodeForErrno(int err);

} // namespace brevolin
