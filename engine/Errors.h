// The errors the engine and the writer raise. Each carries the system's own
// message text; the editor shows it followed by a period, the generator after
// its name. Nothing here knows about message boxes.
#pragma once

#include <stdexcept>
#include <string>

namespace brevolin {

enum class ErrorKind {
    RangeCheck,      // "Range check error"
    IntegerOverflow, // "Integer overflow"
    ZeroDivide,      // "Floating point division by zero"
    InvalidOp,       // "Invalid floating point operation"
    Overflow,        // "Floating point overflow"
    OutOfMemory,     // "Out of memory"
    NeedsX87,        // the software road cannot tell the x87's answer (see OpenAnswers.h)
    File,            // file errors, by code (see fileErrorMessage)
};

class BrevolinError : public std::runtime_error {
  public:
    BrevolinError(ErrorKind kind, const std::string &message, int code = 0)
        : std::runtime_error(message), kind_(kind), code_(code) {}
    ErrorKind kind() const noexcept { return kind_; }
    int code() const noexcept { return code_; } // I/O code for ErrorKind::File, else 0

  private:
    ErrorKind kind_;
    int code_;
};

// The message text of a kind (not File).
const char *errorMessage(ErrorKind kind);
// "File not found" (2), "Invalid filename" (3), "Too many open files" (4),
// "File access denied" (5), "Disk full" (101), "I/O error %d" otherwise.
std::string fileErrorMessage(int code);

[[noreturn]] void raise(ErrorKind kind);
[[noreturn]] void raiseFileError(int code);

} // namespace brevolin
