#include "FileWriter.h"

#include "SameTarget.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace brevolin {

namespace {

// ---- interrupts ---------------------------------------------------------------
//
// While a transaction runs, the temporaries' names sit in slots that a signal
// handler can read; the handler removes them and ends the program by the same
// signal. While files are being put in place the handler only notes the
// signal, and the transaction ends the program once everything is in place
// (or put back).

constexpr int kCleanedUpSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGPIPE};

// A temporary's name within its folder, open as `folder`.
struct TempSlot {
    std::atomic<int> folder{-1};
    std::atomic<const char *> name{nullptr};
};

std::atomic<TempSlot *> g_tempSlots{nullptr};
std::atomic<std::size_t> g_tempSlotCount{0};
std::atomic<bool> g_committing{false};
std::atomic<int> g_deferredSignal{0};

static_assert(std::atomic<const char *>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void removeTemporaries() {
    TempSlot *slots = g_tempSlots.load();
    const std::size_t n = g_tempSlotCount.load();
    for (std::size_t i = 0; slots && i < n; ++i)
        if (const char *name = slots[i].name.exchange(nullptr))
            ::unlinkat(slots[i].folder.load(), name, 0);
}

// Only async-signal-safe calls.
void endBySignal(int sig) {
    removeTemporaries();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
}

extern "C" void onInterrupt(int sig) {
    if (g_committing.load()) {
        g_deferredSignal.store(sig);
        return;
    }
    endBySignal(sig);
}

class InterruptCleanup {
  public:
    explicit InterruptCleanup(std::size_t outputs) : slots_(new TempSlot[outputs]) {
        TempSlot *none = nullptr;
        if (!g_tempSlots.compare_exchange_strong(none, slots_.get()))
            return; // another transaction is in charge
        active_ = true;
        g_tempSlotCount.store(outputs);
        g_deferredSignal.store(0);
        for (std::size_t k = 0; k < std::size(kCleanedUpSignals); ++k) {
            const int sig = kCleanedUpSignals[k];
            struct sigaction current {};
            if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
                (current.sa_flags & SA_SIGINFO))
                continue; // ignored or handled by someone else: theirs to deal with
            struct sigaction ours {};
            ours.sa_handler = onInterrupt;
            ours.sa_flags = SA_RESTART;
            sigemptyset(&ours.sa_mask);
            for (const int other : kCleanedUpSignals)
                sigaddset(&ours.sa_mask, other);
            if (::sigaction(sig, &ours, &old_[k]) == 0)
                installed_[k] = true;
        }
    }
    ~InterruptCleanup() {
        if (!active_)
            return;
        g_committing.store(false);
        for (std::size_t k = 0; k < std::size(kCleanedUpSignals); ++k)
            if (installed_[k])
                ::sigaction(kCleanedUpSignals[k], &old_[k], nullptr);
        g_tempSlotCount.store(0);
        g_tempSlots.store(nullptr);
    }
    InterruptCleanup(const InterruptCleanup &) = delete;
    InterruptCleanup &operator=(const InterruptCleanup &) = delete;

    // name must stay as it is until untracked.
    void track(std::size_t i, int folder, const std::string &name) {
        slots_[i].folder.store(folder);
        slots_[i].name.store(name.c_str());
    }
    void untrack(std::size_t i) { slots_[i].name.store(nullptr); }

    // Files are being put in place: signals wait.
    void beginCritical() {
        if (active_)
            g_committing.store(true);
    }
    // Everything is in place or put back; a signal that waited ends the
    // program now.
    void endCritical() {
        if (!active_)
            return;
        g_committing.store(false);
        if (const int sig = g_deferredSignal.exchange(0))
            endBySignal(sig);
    }

  private:
    std::unique_ptr<TempSlot[]> slots_;
    bool active_ = false;
    bool installed_[std::size(kCleanedUpSignals)] = {};
    struct sigaction old_[std::size(kCleanedUpSignals)] = {};
};

// ---- small helpers -------------------------------------------------------------

struct Failure {
    int err;
    const char *why = nullptr; // in the system's message's place, when set
};

[[noreturn]] void fail(int err, const char *why = nullptr) {
    throw Failure{err, why};
}

constexpr const char *kChangedMeanwhile =
    "Changed by someone else while it was being saved; left as it is";
constexpr const char *kForeignLink = "Not following a link another user owns in a shared folder";

// Writes every byte, going on after short writes, interrupted calls and a
// descriptor that was left non-blocking.
void writeAll(int fd, std::string_view bytes) {
    const char *p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t w = ::write(fd, p, std::min<std::size_t>(left, SSIZE_MAX));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd pfd{fd, POLLOUT, 0};
                ::poll(&pfd, 1, -1);
                continue;
            }
            fail(errno);
        }
        if (w == 0)
            fail(ENOSPC); // a device that takes nothing more is full
        p += w;
        left -= static_cast<std::size_t>(w);
    }
}

// Writes bytes at offset `from` onwards of the file.
void pwriteAll(int fd, std::string_view bytes, std::size_t from = 0) {
    std::size_t done = from;
    while (done < bytes.size()) {
        const ssize_t w =
            ::pwrite(fd, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, SSIZE_MAX),
                     static_cast<off_t>(done));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (w == 0)
            fail(ENOSPC);
        done += static_cast<std::size_t>(w);
    }
}

std::string readWhole(int fd) {
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t r = ::pread(fd, buf, sizeof buf, static_cast<off_t>(bytes.size()));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (r == 0)
            return bytes;
        bytes.append(buf, static_cast<std::size_t>(r));
    }
}

int openAtRetrying(int at, const char *path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(at, path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void closeQuietly(int &fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A signal that the kernel sends for a failed write is blocked while writing,
// and one that arrived is swallowed, so that the write fails with its error
// instead: SIGPIPE (a FIFO whose reader has gone: EPIPE) and SIGXFSZ (the
// file size limit: EFBIG).
class HeldSignal {
  public:
    explicit HeldSignal(int sig) : sig_(sig) {
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, sig_);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, sig_) == 1;
        pthread_sigmask(SIG_BLOCK, &only, &old_);
    }
    ~HeldSignal() {
        if (!wasPending_) {
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, sig_);
            const timespec zero{0, 0};
            while (sigtimedwait(&only, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    HeldSignal(const HeldSignal &) = delete;
    HeldSignal &operator=(const HeldSignal &) = delete;

  private:
    int sig_;
    sigset_t old_;
    bool wasPending_ = false;
};

mode_t currentUmask() {
    // The only way to read the mask is to set it; saves run on one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string folderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string resolved(const std::string &path) {
    char *real = ::realpath(path.c_str(), nullptr);
    if (!real)
        fail(errno);
    std::string out(real);
    std::free(real);
    return out;
}

// The descriptor a name stands for: the program's own open files.
std::optional<int> descriptorNamed(const std::string &path) {
    if (path == "/dev/stdin")
        return 0;
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 ||
            path.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = path.substr(prefix.size());
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::atoi(digits.c_str());
    }
    return std::nullopt;
}

// Where a name that does not exist yet would be created: a dangling link is
// followed to the file it names, as opening it for writing would.
std::string followDanglingLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat lst;
        if (::lstat(path.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode))
            return path;
        std::vector<char> buf(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
        if (n < 0)
            fail(errno);
        const std::string text(buf.data(), static_cast<std::size_t>(n));
        path = text.rfind('/', 0) == 0 ? text : folderOf(path) + "/" + text;
    }
    fail(ELOOP);
}

void (*g_inPlaceHook)() = nullptr;
void (*g_targetOpenedHook)() = nullptr;

// ---- folders by descriptor -------------------------------------------------------
//
// A target is looked up once, following its links from a folder held open;
// everything after that (the temporary, the rename, the check that the name
// is still the file that was opened) goes through that folder's descriptor.
// Another user who can write the folder may swap the name in between, but
// cannot send the bytes, or the opened file's owner, anywhere else.

#ifdef O_PATH
// Enough to work relative to it: a folder the user may search but not list
// still takes new files.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The folder `path` names (relative to `at`), or -1 with errno. A path longer
// than the system takes in one call is opened a piece at a time.
int openFolder(int at, const std::string &path) {
    int fd = openAtRetrying(at, path.c_str(), kFolderFlags);
    if (fd >= 0 || errno != ENAMETOOLONG)
        return fd;
    std::string rest = path;
    int current = at;
    auto step = [&](const char *piece) {
        const int next = openAtRetrying(current, piece, kFolderFlags);
        const int err = errno;
        if (current != at)
            ::close(current);
        current = next;
        errno = err;
        return next >= 0;
    };
    while (rest.size() >= static_cast<std::size_t>(PATH_MAX)) {
        const std::size_t slash = rest.rfind('/', static_cast<std::size_t>(PATH_MAX) - 2);
        if (slash == std::string::npos) {
            if (current != at)
                ::close(current);
            errno = ENAMETOOLONG; // one name longer than any the system takes
            return -1;
        }
        if (!step(slash == 0 ? "/" : rest.substr(0, slash).c_str()))
            return -1;
        rest.erase(0, slash + 1);
    }
    return step(rest.empty() ? "." : rest.c_str()) ? current : -1;
}

std::string readLinkAt(int folder, const std::string &name) {
    std::vector<char> buf(static_cast<std::size_t>(PATH_MAX) + 1);
    const ssize_t n = ::readlinkat(folder, name.c_str(), buf.data(), buf.size());
    if (n < 0)
        fail(errno);
    if (static_cast<std::size_t>(n) == buf.size())
        fail(ENAMETOOLONG);
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

// As the kernel's protected-symlinks rule does for a plain open: in a sticky
// folder that anyone may write, a link is followed only for its owner or the
// folder's. Anyone else's link there may lead wherever its owner likes.
void refuseForeignLink(int folder, const struct stat &link) {
    struct stat dir;
    if (::fstat(folder, &dir) != 0)
        fail(errno);
    const mode_t shared = S_ISVTX | S_IWOTH;
    if ((dir.st_mode & shared) == shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid)
        fail(EACCES, kForeignLink);
}

// Six letters or digits for a temporary's name.
std::string randomTail() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char raw[6];
    if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof raw)) {
        // No entropy yet (early boot): the clock and a count still differ
        // from one try to the next, and O_EXCL decides.
        static std::atomic<std::uint64_t> count{0};
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^
                          (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                          (++count * 0x9E3779B97F4A7C15ull) ^
                          static_cast<std::uint64_t>(::getpid());
        for (unsigned char &r : raw) {
            r = static_cast<unsigned char>(x);
            x = (x >> 8) | (x << 56);
        }
    }
    std::string tail;
    for (const unsigned char r : raw)
        tail.push_back(kChars[r % (sizeof kChars - 1)]);
    return tail;
}

// ---- what a replaced file keeps besides its bytes ---------------------------------

constexpr const char *kAccessAcl = "system.posix_acl_access";

bool readAttribute(int fd, const char *name, std::string &value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) // grown in between: ask again
            return false;
    }
}

// The old file's ACL and user attributes onto the new one (the system's own,
// such as security labels, are the system's to set). False when one of them
// could not be copied.
bool copyExtendedAttributes(int from, int to) {
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::flistxattr(from, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP; // a file system without them: nothing to keep
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::flistxattr(from, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return false;
    }
    bool hadAcl = false;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at, ::strnlen(names.data() + at, names.size() - at));
        at += name.size() + 1;
        const bool acl = name == kAccessAcl;
        if (!acl && name.rfind("user.", 0) != 0)
            continue;
        std::string value;
        if (!readAttribute(from, name.c_str(), value) ||
            ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
        hadAcl = hadAcl || acl;
    }
    // The folder's default ACL may have given the new file one the old did
    // not have.
    if (!hadAcl && ::fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    return true;
}

// ---- the transaction -----------------------------------------------------------

enum class Way {
    NewFile,    // created through a temporary
    Replace,    // an existing file replaced through a temporary
    InPlace,    // an existing file rewritten where it is
    Device,     // a device or FIFO, opened and written
    Descriptor, // one of the program's open descriptors
};

struct Output {
    std::string path; // as given
    std::string_view bytes;
    FileTransaction::Producer produce; // in bytes' place when set
    std::string held;                  // produced bytes that must be whole at once
    Way way = Way::NewFile;
    int folder = -1;  // the folder the target's name is in, links followed
    std::string name; // the target's name there
    int fd = -1;      // Replace, InPlace: the target, open for writing; Descriptor: it
    struct stat old {};
    std::string temp; // the staged copy's name in the folder while it exists
    int tempFd = -1;
    int readFd = -1;        // InPlace: the target, open for reading
    std::string backup;     // InPlace: the old bytes
    bool touched = false;   // InPlace: the file has been changed
    bool unchanged = false; // Replace, InPlace: the file already holds the new bytes
};

// Whether pieces, fed in order, are exactly a file's bytes. A file that
// cannot be read counts as different: it is then replaced as usual.
class SameBytes {
  public:
    explicit SameBytes(int fd) : fd_(fd), same_(fd >= 0) {}
    void feed(std::string_view piece) {
        char buf[65536];
        while (same_ && !piece.empty()) {
            const ssize_t r =
                ::pread(fd_, buf, std::min(piece.size(), sizeof buf), static_cast<off_t>(at_));
            if (r < 0 && errno == EINTR)
                continue;
            const auto got = static_cast<std::size_t>(r);
            if (r <= 0 || std::memcmp(buf, piece.data(), got) != 0) {
                same_ = false;
                return;
            }
            at_ += got;
            piece.remove_prefix(got);
        }
    }
    // After the last piece: the file has nothing more.
    bool same() const {
        for (;;) {
            char c;
            const ssize_t r = ::pread(fd_, &c, 1, static_cast<off_t>(at_));
            if (r < 0 && errno == EINTR)
                continue;
            return same_ && r == 0;
        }
    }

  private:
    int fd_;
    bool same_;
    std::size_t at_ = 0;
};

// Writes the output's bytes, or its producer's pieces, to fd, comparing them
// with a file's on the way when asked to.
void writeBytes(const Output &o, int fd, SameBytes *compare = nullptr) {
    const auto put = [&](std::string_view piece) {
        writeAll(fd, piece);
        if (compare)
            compare->feed(piece);
    };
    if (o.produce)
        o.produce(put);
    else
        put(o.bytes);
}

// The name, looked at again, must still be the file that was opened.
void requireOpenedFile(const Output &o, const struct stat &now) {
    if (now.st_dev != o.old.st_dev || now.st_ino != o.old.st_ino)
        fail(EAGAIN, kChangedMeanwhile);
}

// Everything that can be known before anything is written: the kind of the
// target and, for an existing file, that the user may write it.
void inspect(Output &o) {
    if (o.path.empty())
        fail(ENOENT);
    if (const std::optional<int> fd = descriptorNamed(o.path)) {
        const int flags = ::fcntl(*fd, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
            fail(EBADF);
        o.way = Way::Descriptor;
        o.fd = *fd;
        return;
    }
    o.folder = openFolder(AT_FDCWD, folderOf(o.path));
    if (o.folder < 0)
        fail(errno);
    std::string name = baseOf(o.path);
    if (name.empty())
        fail(EISDIR); // "folder/"
    // A link stays: the file it leads to is written.
    for (int hops = 0;; ++hops) {
        if (hops > 40)
            fail(ELOOP);
        struct stat st;
        if (::fstatat(o.folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                fail(errno);
            o.name = name;
            o.way = Way::NewFile;
            return;
        }
        if (S_ISLNK(st.st_mode)) {
            refuseForeignLink(o.folder, st);
            struct stat led;
            if (::fstatat(o.folder, name.c_str(), &led, 0) == 0 && !S_ISREG(led.st_mode)) {
                // A device, FIFO or folder: the system follows the link when
                // it is opened (links such as /proc's have no real path).
                if (S_ISDIR(led.st_mode))
                    fail(EISDIR);
                if (::faccessat(AT_FDCWD, o.path.c_str(), W_OK, AT_EACCESS) != 0)
                    fail(errno);
                o.way = Way::Device;
                return;
            }
            const std::string text = readLinkAt(o.folder, name);
            if (text.empty())
                fail(ENOENT);
            const int next = openFolder(o.folder, folderOf(text));
            if (next < 0)
                fail(errno);
            ::close(o.folder);
            o.folder = next;
            name = baseOf(text);
            if (name.empty())
                fail(EISDIR); // a link to "folder/"
            continue;
        }
        if (S_ISDIR(st.st_mode))
            fail(EISDIR);
        o.name = name;
        if (!S_ISREG(st.st_mode)) {
            // Opened only when written: a FIFO's open waits for its reader.
            if (::faccessat(o.folder, name.c_str(), W_OK, AT_EACCESS) != 0)
                fail(errno);
            o.way = Way::Device;
            return;
        }
        // The user's right to write this very file decides, not the folder's.
        // Not blocking: a FIFO put in its place since is not waited for.
        o.fd = openAtRetrying(o.folder, name.c_str(),
                              O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (o.fd < 0) {
            if (errno == ELOOP)
                continue; // a link now: looked at again
            fail(errno);
        }
        if (::fstat(o.fd, &o.old) != 0)
            fail(errno);
        if (!S_ISREG(o.old.st_mode)) {
            closeQuietly(o.fd);
            continue; // something else now: looked at again
        }
        if (g_targetOpenedHook)
            g_targetOpenedHook();
        o.way = o.old.st_nlink > 1 ? Way::InPlace : Way::Replace;
        return;
    }
}

// Creates the temporary beside the target. False when the folder takes no
// new files from this user.
bool createTemp(Output &o, InterruptCleanup &cleanup, std::size_t index) {
    // Shortened so that a name near the length limit still leaves room for
    // the temporary's dot and random tail.
    const std::string stem = "." + o.name.substr(0, 200) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem + randomTail();
        const int fd = openAtRetrying(o.folder, name.c_str(),
                                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            o.tempFd = fd;
            o.temp = std::move(name);
            cleanup.track(index, o.folder, o.temp);
            return true;
        }
        if (errno == EEXIST)
            continue;
        if ((errno == EACCES || errno == EPERM) && o.way == Way::Replace)
            return false;
        fail(errno);
    }
    fail(EEXIST);
}

void dropTemp(Output &o, InterruptCleanup &cleanup, std::size_t index) {
    closeQuietly(o.tempFd);
    if (!o.temp.empty()) {
        cleanup.untrack(index);
        ::unlinkat(o.folder, o.temp.c_str(), 0);
        o.temp.clear();
    }
}

// The old file's owner and group (a new file takes the user's, or the
// folder's group where the folder is set-group-id), ACL and user attributes
// on the temporary. False when one of them cannot be given to it.
bool takeOverAttributes(const Output &o) {
    struct stat now;
    if (::fstat(o.tempFd, &now) != 0)
        fail(errno);
    if ((now.st_uid != o.old.st_uid || now.st_gid != o.old.st_gid) &&
        ::fchown(o.tempFd, o.old.st_uid, o.old.st_gid) != 0)
        return false;
    return copyExtendedAttributes(o.fd, o.tempFd);
}

// The target opened for reading, to compare its bytes with the new ones;
// -1 when it cannot be read or is no longer the file that was opened.
int openForComparing(const Output &o) {
    int fd = openAtRetrying(o.folder, o.name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat now;
    if (fd >= 0 &&
        (::fstat(fd, &now) != 0 || now.st_dev != o.old.st_dev || now.st_ino != o.old.st_ino))
        closeQuietly(fd);
    return fd;
}

// Writes the new text whole beside its target. An existing file whose owner,
// group, ACL or attributes this user cannot give to a new file is written in
// place instead. An existing file that already holds the new bytes is left
// as it is (its inode and time too), so that builds which go by the time do
// not redo what depends on it.
void stage(Output &o, InterruptCleanup &cleanup, std::size_t index) {
    if (o.way == Way::Replace) {
        o.readFd = openForComparing(o);
        // Bytes at hand are compared before anything is written; a
        // producer's pieces while they go to the temporary.
        if (!o.produce && o.bytes.size() == static_cast<std::size_t>(o.old.st_size)) {
            SameBytes compare(o.readFd);
            compare.feed(o.bytes);
            if (compare.same()) {
                o.unchanged = true;
                return;
            }
        }
    }
    if (o.way == Way::Replace) {
        if (!createTemp(o, cleanup, index)) {
            o.way = Way::InPlace;
        } else if (!takeOverAttributes(o)) {
            dropTemp(o, cleanup, index);
            o.way = Way::InPlace;
        }
    } else if (o.way == Way::NewFile) {
        createTemp(o, cleanup, index);
    }

    if (o.way == Way::InPlace) {
        // The old bytes are kept until the new ones are in; a file the user
        // may write but not read cannot be put back, so it is not touched.
        closeQuietly(o.readFd);
        o.readFd = openAtRetrying(o.folder, o.name.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (o.readFd < 0)
            fail(errno == ELOOP ? EAGAIN : errno, errno == ELOOP ? kChangedMeanwhile : nullptr);
        struct stat now;
        if (::fstat(o.readFd, &now) != 0)
            fail(errno);
        requireOpenedFile(o, now);
        o.backup = readWhole(o.readFd);
        return;
    }
    if (o.way != Way::NewFile && o.way != Way::Replace)
        return;

    SameBytes compare(o.way == Way::Replace && o.produce ? o.readFd : -1);
    writeBytes(o, o.tempFd, &compare);
    o.unchanged = o.way == Way::Replace && o.produce && compare.same();
    // After fchown, which clears the set-id bits, and the ACL, which sets the
    // group bits from its mask.
    const mode_t mode = o.way == Way::Replace ? (o.old.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(o.tempFd, mode) != 0)
        fail(errno);
    if (::fsync(o.tempFd) != 0)
        fail(errno);
    const int fd = o.tempFd;
    o.tempFd = -1;
    // After fsync the data is safe; an interrupted close has still closed it.
    if (::close(fd) != 0 && errno != EINTR)
        fail(errno);
}

void writeDevice(Output &o) {
    if (o.way == Way::Descriptor) {
        writeBytes(o, o.fd);
        return;
    }
    // Without O_TRUNC, which devices and FIFOs ignore: a regular file put in
    // the device's place since it was looked at is left as it is.
    int fd = o.name.empty()
                 ? openAtRetrying(AT_FDCWD, o.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)
                 : openAtRetrying(o.folder, o.name.c_str(),
                                  O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP && !o.name.empty())
            fail(EAGAIN, kChangedMeanwhile); // a link now
        fail(errno);
    }
    try {
        struct stat now;
        if (::fstat(fd, &now) != 0)
            fail(errno);
        if (S_ISREG(now.st_mode) || S_ISDIR(now.st_mode))
            fail(EAGAIN, kChangedMeanwhile);
        HeldSignal pipe(SIGPIPE);
        writeBytes(o, fd);
    } catch (...) {
        closeQuietly(fd);
        throw;
    }
    if (::close(fd) != 0 && errno != EINTR)
        fail(errno);
}

void rewriteInPlace(Output &o) {
    // Written in two halves around the size check: the whole text first.
    if (o.produce) {
        o.produce([&](std::string_view piece) { o.held.append(piece); });
        o.produce = nullptr;
        o.bytes = o.held;
    }
    if (o.bytes == o.backup) {
        o.unchanged = true;
        return;
    }
#ifdef FALLOC_FL_KEEP_SIZE
    // Room for the longer text first, so that a full disk stops the write
    // before the first byte changes.
    if (o.bytes.size() > o.backup.size() &&
        ::fallocate(o.fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(o.bytes.size())) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        fail(errno);
#endif
    o.touched = true;
    const std::size_t half = o.bytes.size() / 2;
    pwriteAll(o.fd, o.bytes.substr(0, half));
    if (g_inPlaceHook)
        g_inPlaceHook();
    pwriteAll(o.fd, o.bytes, half);
    if (::ftruncate(o.fd, static_cast<off_t>(o.bytes.size())) != 0)
        fail(errno);
    if (::fsync(o.fd) != 0)
        fail(errno);
}

// Puts a file rewritten in place back as it was; when even that fails, its
// old bytes go to a new file in the temporary folder.
// Whether the file still holds exactly its old bytes.
bool holdsOldBytes(const Output &o) {
    try {
        return o.readFd >= 0 && readWhole(o.readFd) == o.backup;
    } catch (const Failure &) {
        return false;
    }
}

// Puts a file rewritten in place back as it was; when even that fails, its
// old bytes go to a new file in the temporary folder. Empty when the file
// holds its old bytes again, else where they went or that they are lost.
std::string putBack(Output &o) {
    try {
        pwriteAll(o.fd, o.backup);
        if (::ftruncate(o.fd, static_cast<off_t>(o.backup.size())) != 0)
            fail(errno);
        ::fsync(o.fd);
        return {};
    } catch (const Failure &) {
    }
    // A write that failed before its first changed byte (a file already past
    // the size limit, say) leaves nothing to tell.
    if (holdsOldBytes(o))
        return {};
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brevolin-rescue-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0) {
        try {
            writeAll(fd, o.backup);
            if (::fsync(fd) == 0 && ::close(fd) == 0)
                return std::string("its old contents are in ") + buf.data();
            fd = -1;
        } catch (const Failure &) {
        }
        closeQuietly(fd);
        ::unlink(buf.data());
    }
    return "its old contents could not be put back and are lost";
}

// The staged copy takes the target's name, in the folder it was looked up
// in: a new file only while the name is still free, a replaced one only
// while the name is still the file that was opened.
void putInPlace(const Output &o) {
    const char *temp = o.temp.c_str();
    const char *name = o.name.c_str();
    if (o.way == Way::Replace) {
        struct stat now;
        if (::fstatat(o.folder, name, &now, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                fail(EAGAIN, kChangedMeanwhile);
            fail(errno);
        }
        requireOpenedFile(o, now);
        if (::renameat(o.folder, temp, o.folder, name) != 0)
            fail(errno);
        return;
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(o.folder, temp, o.folder, name, RENAME_NOREPLACE) == 0)
        return;
    if (errno == EEXIST)
        fail(EAGAIN, kChangedMeanwhile);
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        fail(errno);
#endif
    // A file system that cannot rename without replacing: a second name
    // for the temporary is refused as well when the name has been taken.
    if (::linkat(o.folder, temp, o.folder, name, 0) == 0) {
        ::unlinkat(o.folder, temp, 0);
        return;
    }
    if (errno == EEXIST)
        fail(EAGAIN, kChangedMeanwhile);
    // Nor has hard links: renamed as it is.
    if (::renameat(o.folder, temp, o.folder, name) != 0)
        fail(errno);
}

void syncFolder(int folder) {
    const int fd = openAtRetrying(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: the rename is done either way
        ::close(fd);
    }
}

FileWriteError errorFor(const std::string &path, const Failure &f) {
    return FileWriteError(path, f.err, f.why ? f.why : "");
}

} // namespace

struct FileTransaction::Impl {
    std::vector<Output> outputs;
};

FileTransaction::FileTransaction() : impl_(std::make_unique<Impl>()) {}

FileTransaction::~FileTransaction() {
    for (Output &o : impl_->outputs) {
        closeQuietly(o.tempFd);
        if (!o.temp.empty())
            ::unlinkat(o.folder, o.temp.c_str(), 0);
        if (o.way != Way::Descriptor)
            closeQuietly(o.fd);
        closeQuietly(o.readFd);
        closeQuietly(o.folder);
    }
}

void FileTransaction::add(std::string path, std::string_view bytes) {
    Output o;
    o.path = std::move(path);
    o.bytes = bytes;
    impl_->outputs.push_back(std::move(o));
}

void FileTransaction::add(std::string path, Producer produce) {
    Output o;
    o.path = std::move(path);
    o.produce = std::move(produce);
    impl_->outputs.push_back(std::move(o));
}

void FileTransaction::commit() {
    std::vector<Output> &outs = impl_->outputs;
    std::size_t current = 0;
    try {
        for (current = 0; current < outs.size(); ++current)
            inspect(outs[current]);
    } catch (const Failure &f) {
        throw errorFor(outs[current].path, f);
    }

    InterruptCleanup cleanup(outs.size());
    // A file size limit then fails the write with EFBIG, which is put right
    // like any other failure, instead of ending the program halfway.
    HeldSignal fileSize(SIGXFSZ);
    std::string note;
    try {
        for (current = 0; current < outs.size(); ++current)
            stage(outs[current], cleanup, current);
        // Devices, FIFOs and descriptors cannot be taken back: they come
        // after every staged copy is whole, before anything is replaced.
        for (current = 0; current < outs.size(); ++current)
            if (outs[current].way == Way::Device || outs[current].way == Way::Descriptor)
                writeDevice(outs[current]);

        cleanup.beginCritical();
        try {
            for (current = 0; current < outs.size(); ++current)
                if (outs[current].way == Way::InPlace)
                    rewriteInPlace(outs[current]);
            for (current = 0; current < outs.size(); ++current) {
                Output &o = outs[current];
                if (o.temp.empty())
                    continue;
                if (o.unchanged) {
                    dropTemp(o, cleanup, current);
                    continue;
                }
                putInPlace(o);
                cleanup.untrack(current);
                o.temp.clear();
            }
        } catch (const Failure &) {
            for (Output &o : outs)
                if (o.touched) {
                    std::string lost = putBack(o);
                    if (!lost.empty() && note.empty())
                        note = o.path + ": " + lost;
                }
            for (std::size_t i = 0; i < outs.size(); ++i)
                dropTemp(outs[i], cleanup, i);
            cleanup.endCritical();
            throw;
        }
        cleanup.endCritical();
    } catch (const Failure &f) {
        for (std::size_t i = 0; i < outs.size(); ++i)
            dropTemp(outs[i], cleanup, i);
        FileWriteError e = errorFor(outs[current].path, f);
        e.setOldContentsNote(note);
        throw e;
    }
    for (const Output &o : outs)
        if (o.way == Way::NewFile || (o.way == Way::Replace && !o.unchanged))
            syncFolder(o.folder);
}

void setInPlaceWriteHookForTest(void (*hook)()) {
    g_inPlaceHook = hook;
}

void setTargetOpenedHookForTest(void (*hook)()) {
    g_targetOpenedHook = hook;
}

namespace {

// What a name stands for, to find two names of one file.
struct Identity {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string newName; // for a file not yet there: its folder, resolved, and name

    bool sameFileAs(const Identity &o) const {
        return known && o.known && newName == o.newName &&
               (!newName.empty() || (dev == o.dev && ino == o.ino));
    }
};

Identity identityOf(const std::string &path) {
    Identity id;
    struct stat st;
    if (const std::optional<int> fd = descriptorNamed(path)) {
        if (::fstat(*fd, &st) != 0)
            return id;
    } else if (::stat(path.c_str(), &st) != 0) {
        try {
            const std::string target = followDanglingLinks(path);
            id.newName = resolved(folderOf(target)) + "/" + baseOf(target);
            id.known = true;
        } catch (const Failure &) {
        }
        return id;
    }
    id.known = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return id;
}

} // namespace

std::optional<std::pair<std::size_t, std::size_t>>
findSameTarget(const std::vector<std::string> &paths) {
    return firstSameTarget(paths, identityOf);
}

} // namespace brevolin
