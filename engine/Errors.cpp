/*
 * Turns error kinds and numeric file error codes into message text and throws them as
 * BrevolinError. raise covers every kind, handing a File kind on to raiseFileError, so a thrown
 * file error always carries its code and a message from fileErrorMessage.
 */
#include "Errors.h"

namespace brevolin {

const char *errorMessage(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::RangeCheck:
        return "Range check error";
    case ErrorKind::IntegerOverflow:
        return "Integer overflow";
    case ErrorKind::ZeroDivide:
        return "Floating point division by zero";
    case ErrorKind::InvalidOp:
        return "Invalid floating point operation";
    case ErrorKind::Overflow:
        return "Floating point overflow";
    case ErrorKind::OutOfMemory:
        return "Out of memory";
    case ErrorKind::NeedsX87:
        return "Undecidable without an x87: a sine, cosine or tangent lies too near a rounding "
               "midpoint to know the x87's last bit, and the table would depend on it";
    case ErrorKind::File:
        break;
    }
    // ErrorKind::File breaks out of the switch to reach this, and so does any value that matches
    // no case.
    return "I/O error";
}

std::string fileErrorMessage(int code) {
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 101:
        return "Disk full";
    default:
        // Codes without their own text keep their number, e.g. code 7 gives "I/O error 7".
        return "I/O error " + std::to_string(code);
    }
}

void raise(ErrorKind kind) {
    if (kind == ErrorKind::File)
        raiseFileError(0);
    throw BrevolinError(kind, errorMessage(kind));
}

void raiseFileError(int code) {
    throw BrevolinError(ErrorKind::File, fileErrorMessage(code), code);
}

} // namespace brevolin
