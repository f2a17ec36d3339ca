#include "FileWriter.h"

#include "Errors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevolin {

// errno -> I/O code of the error report
//
//   errno                                 code  message
//   ------------------------------------  ----  ---------------------
//   ENOENT, ENOTDIR                          2  "File not found"
//   ENAMETOOLONG, EINVAL, EILSEQ             3  "Invalid filename"
//   EMFILE, ENFILE                           4  "Too many open files"
//   EACCES, EPERM, EROFS, EISDIR, ETXTBSY    5  "File access denied"
//   ENOSPC, EDQUOT, EFBIG                  101  "Disk full"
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
    case EDQUOT:
    case EFBIG:
        return 101;
    default:
        return (err == 3 || err == 4 || err == 5 || err == 101) ? err + 1000 : err;
    }
}

namespace {

[[noreturn]] void fail(int err) {
    raiseInOut(inOutCodeForErrno(err));
}

// Writes every byte, going on after short writes and interrupted calls.
void writeAll(int fd, std::string_view bytes) {
    const char *p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t w = ::write(fd, p, std::min<std::size_t>(left, SSIZE_MAX));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (w == 0)
            fail(ENOSPC); // a device that takes nothing more is full
        p += w;
        left -= static_cast<std::size_t>(w);
    }
}

// A FIFO whose reader has gone would kill the program with SIGPIPE; block it
// while writing and swallow one that arrived, so the write fails with EPIPE.
class SigpipeGuard {
  public:
    SigpipeGuard() {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &old_);
    }
    ~SigpipeGuard() {
        if (!wasPending_) {
            sigset_t pipeOnly;
            sigemptyset(&pipeOnly);
            sigaddset(&pipeOnly, SIGPIPE);
            const timespec zero{0, 0};
            while (sigtimedwait(&pipeOnly, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard &) = delete;
    SigpipeGuard &operator=(const SigpipeGuard &) = delete;

  private:
    sigset_t old_;
    bool wasPending_ = false;
};

// Devices and FIFOs cannot be replaced by renaming; they are written as they
// are (/dev/null, /dev/full, a pipe to another program).
void writeDirect(const std::string &path, std::string_view bytes) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        fail(errno);
    try {
        SigpipeGuard guard;
        writeAll(fd, bytes);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0 && errno != EINTR)
        fail(errno);
}

mode_t currentUmask() {
    // The only way to read the mask is to set it; the program has one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The temporary file; removed again unless it was renamed into place.
struct TempFile {
    int fd = -1;
    std::string path;
    bool kept = false;

    ~TempFile() {
        if (fd >= 0)
            ::close(fd);
        if (!kept && !path.empty())
            ::unlink(path.c_str());
    }
};

// Writes bytes to a temporary file beside target and renames it over target
// once everything is on disk. `old` is the file being replaced, if any: its
// permission bits (and, where allowed, its owner) carry over.
void replaceThroughTemp(const std::string &target, std::string_view bytes, const struct stat *old) {
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Shortened so that a name near the length limit still leaves room for the
    // temporary's dot and random tail.
    std::string pattern =
        (slash == std::string::npos ? std::string() : dir) + "." + name.substr(0, 200) + ".XXXXXX";

    TempFile tmp;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    tmp.fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (tmp.fd < 0)
        fail(errno);
    tmp.path = buf.data();

    writeAll(tmp.fd, bytes);
    const mode_t mode = old ? (old->st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(tmp.fd, mode) != 0)
        fail(errno);
    if (old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid())) {
        if (::fchown(tmp.fd, old->st_uid, old->st_gid) != 0) {
            // Not ours to give away: the new file stays with its writer.
        }
    }
    if (::fsync(tmp.fd) != 0)
        fail(errno);
    const int fd = tmp.fd;
    tmp.fd = -1;
    // After fsync the data is safe; an interrupted close has still closed it.
    if (::close(fd) != 0 && errno != EINTR)
        fail(errno);
    if (::rename(tmp.path.c_str(), target.c_str()) != 0)
        fail(errno);
    tmp.kept = true;

    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd); // best effort: the rename is done either way
        ::close(dirFd);
    }
}

std::string resolved(const std::string &path) {
    char *real = ::realpath(path.c_str(), nullptr);
    if (!real)
        fail(errno);
    std::string out(real);
    std::free(real);
    return out;
}

} // namespace

void writeFileSafely(const std::string &path, std::string_view bytes) {
    if (path.empty())
        fail(ENOENT);

    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            fail(EISDIR);
        if (!S_ISREG(st.st_mode)) {
            writeDirect(path, bytes);
            return;
        }
        // A link stays a link: its target is what gets replaced.
        replaceThroughTemp(resolved(path), bytes, &st);
        return;
    }
    const int err = errno;
    if (err != ENOENT)
        fail(err);

    struct stat lst;
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // A dangling link: create its target as opening it would, then treat
        // that empty placeholder like any file to replace, and take it away
        // again if the write fails.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            fail(errno);
        struct stat created;
        const bool statted = ::fstat(fd, &created) == 0;
        const int statErr = errno;
        ::close(fd);
        std::string target;
        try {
            target = resolved(path);
            if (!statted)
                fail(statErr);
            replaceThroughTemp(target, bytes, &created);
        } catch (...) {
            if (!target.empty())
                ::unlink(target.c_str());
            throw;
        }
        return;
    }
    replaceThroughTemp(path, bytes, nullptr);
}

} // namespace brevolin
