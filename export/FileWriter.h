// Writing exported text to files without ever leaving a damaged one behind.
#pragma once

#include "Errors.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevolin {

// One output that could not be written. what() is the editor's text: the
// fixed text for the I/O code, or words of its own where the code's would
// mislead; path() and reason() let the generator name the file and the
// system's own words for what went wrong.
class FileWriteError : public BrevolinError {
  public:
    // explanation, when given, says why in place of the system's message
    // (a refusal of the writer's own); the I/O code stays systemError's.
    FileWriteError(std::string path, int systemError, std::string explanation = {});
    const std::string &path() const noexcept { return path_; }
    int systemError() const noexcept { return systemError_; }
    // The explanation when there is one, otherwise the system's message
    // ("No such file or directory", "File too large", ...).
    std::string reason() const;
    // Empty, unless a file written in place could not be put back as it was:
    // then where its old contents went, or that they are lost.
    const std::string &oldContentsNote() const noexcept { return note_; }
    void setOldContentsNote(std::string note) { note_ = std::move(note); }
    // The message the user reads: "out/x.bin: No such file or directory", with the old
    // contents' note in parentheses when there is one. shownPath names the
    // output as the user knows it.
    std::string describe(std::string_view shownPath) const;

  private:
    std::string path_;
    int systemError_;
    std::string explanation_;
    std::string note_;
};

// Several files written as one: commit() first checks every target, then
// writes every new text whole beside its target (or, for devices, FIFOs and
// open descriptors, straight to it), and only then puts them all in place.
// A failure anywhere leaves every regular file as it was and no temporary
// behind; it raises FileWriteError naming the output.
// A file that already holds exactly the new bytes is left alone (its inode,
// time and everything else), so builds that go by the time do not redo what
// depends on it.
//
// How each target is written:
// - a regular file, or a symbolic link to one (the link stays): written to a
//   temporary in its folder that is renamed over it, with the old owner,
//   group and mode (set-id bits too), ACL and user extended attributes; the
//   name is looked up once, from the folder held open, and must still be the
//   file that was opened when the temporary takes its place;
// - ... when its folder takes no new files, it has other hard links, or its
//   owner, group, ACL or attributes could not be kept: rewritten in place
//   once everything else is ready, with its old bytes held until the write
//   has succeeded and put back if it fails;
// - a link that another user owns in a sticky folder anyone may write is
//   not followed (EACCES, saying why);
// - a file the user may not write is refused (EACCES), even if the folder
//   would let it be replaced;
// - /dev/stdout, /dev/stderr, /dev/stdin, /dev/fd/N and /proc/self/fd/N: the
//   program's own open descriptor, written as it is (no truncation);
// - other devices and FIFOs: opened and written directly.
// SIGHUP, SIGINT, SIGTERM and SIGPIPE (where they have their default action)
// remove the temporaries before the program ends by them; while files are
// being put in place they wait until that is done. SIGXFSZ is held while
// committing, so a file size limit fails the write with EFBIG.
//
// A folder path longer than PATH_MAX is opened a piece at a time.
//
// That is the POSIX side (FileWriter.cpp). The Windows side
// (FileWriterWindows.cpp) takes UTF-8 names, replaces a file by moving a
// temporary over it, knows /dev/stdout and /dev/stderr as the standard
// handles and writes devices such as NUL directly; it has no owners, modes,
// in-place rewrites or signals.
class FileTransaction {
  public:
    FileTransaction();
    ~FileTransaction();
    FileTransaction(const FileTransaction &) = delete;
    FileTransaction &operator=(const FileTransaction &) = delete;

    // bytes must stay alive until commit() returns.
    void add(std::string path, std::string_view bytes);
    // Bytes made while they are written: produce(put) calls put with every
    // piece, in order, and runs once (a file rewritten in place holds its
    // pieces first). A large text is never held whole.
    using Producer = std::function<void(const std::function<void(std::string_view)> &put)>;
    void add(std::string path, Producer produce);
    void commit();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A transaction of one file.
void writeFileSafely(const std::string &path, std::string_view bytes);

// The first two of paths that name the same file (the same existing file,
// through links or descriptors, or the same new name in the same folder).
std::optional<std::pair<std::size_t, std::size_t>>
findSameTarget(const std::vector<std::string> &paths);

// Tests only: called halfway through a file rewritten in place.
void setInPlaceWriteHookForTest(void (*hook)());
// Tests only: called right after an existing target was opened, before
// anything else is looked at (where another user could swap its name).
void setTargetOpenedHookForTest(void (*hook)());

// The I/O code for an errno value (see the table in the source).
int inOutCodeForErrno(int err);

} // namespace brevolin
