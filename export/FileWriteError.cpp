// What the two sides of the file writer (FileWriter.cpp on POSIX,
// FileWriterWindows.cpp on Windows) share: the error and its codes.
#include "FileWriter.h"

#include <cerrno>
#include <cstring>

namespace brevolin {

// errno -> I/O code of the error report
//
//   errno                                 code  message
//   ------------------------------------  ----  ---------------------
//   ENOENT, ENOTDIR                          2  "File not found" (the editor says
//                                                "Folder not found")
//   ENAMETOOLONG, EINVAL, EILSEQ             3  "Invalid filename"
//   EMFILE, ENFILE                           4  "Too many open files"
//   EACCES, EPERM, EROFS, EISDIR, ETXTBSY    5  "File access denied" (EROFS: "Read-only
//                                                file system")
//   ENOSPC, EDQUOT, EFBIG                  101  "Disk full" (EFBIG: "File too large")
//   anything else                        errno  "I/O error <errno>"
//   ... whose errno is 3, 4, 5 or 101    errno + 1000  (so that EIO, 5, is not
//                                               shown as "File access denied")
int inOutCodeForErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return 2;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return 5;
    case ENOSPC:
#ifdef EDQUOT // not on Windows
    case EDQUOT:
#endif
    case EFBIG:
        return 101;
    default:
        return (err == 3 || err == 4 || err == 5 || err == 101) ? err + 1000 : err;
    }
}

namespace {

// Words of their own for the errors whose code's text would mislead: a file
// size limit is not a full disk, a read-only file system not a permission,
// and a file that is being written need not exist: what is missing is a
// folder on its way.
const char *ownWords(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return "Folder not found";
    case EFBIG:
        return "File too large";
    case EROFS:
        return "Read-only file system";
    default:
        return nullptr;
    }
}

std::string editorText(int err, const std::string &explanation) {
    if (!explanation.empty())
        return explanation;
    if (const char *words = ownWords(err))
        return words;
    return fileErrorMessage(inOutCodeForErrno(err));
}

} // namespace

FileWriteError::FileWriteError(std::string path, int systemError, std::string explanation)
    : BrevolinError(ErrorKind::File, editorText(systemError, explanation),
                    inOutCodeForErrno(systemError)),
      path_(std::move(path)), systemError_(systemError), explanation_(std::move(explanation)) {}

std::string FileWriteError::reason() const {
    // The generator says every file error in the system's words, as it does
    // for a design file it cannot read; a refusal of the writer's own has its
    // explanation.
    if (!explanation_.empty())
        return what();
    return std::strerror(systemError_);
}

std::string FileWriteError::describe(std::string_view shownPath) const {
    std::string out = std::string(shownPath) + ": " + reason();
    if (!note_.empty())
        out += " (" + note_ + ")";
    return out;
}

void writeFileSafely(const std::string &path, std::string_view bytes) {
    FileTransaction t;
    t.add(path, bytes);
    t.commit();
}

} // namespace brevolin
