#include "FileWriter.h"

#include "SameTarget.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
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

std::atomic<std::atomic<const char *> *> g_tempSlots{nullptr};
std::atomic<std::size_t> g_tempSlotCount{0};
std::atomic<bool> g_committing{false};
std::atomic<int> g_deferredSignal{0};

static_assert(std::atomic<const char *>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void removeTemporaries() {
    std::atomic<const char *> *slots = g_tempSlots.load();
    const std::size_t n = g_tempSlotCount.load();
    for (std::size_t i = 0; slots && i < n; ++i)
        if (const char *path = slots[i].exchange(nullptr))
            ::unlink(path);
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
    explicit InterruptCleanup(std::size_t outputs)
        : slots_(new std::atomic<const char *>[outputs]) {
        for (std::size_t i = 0; i < outputs; ++i)
            slots_[i].store(nullptr);
        std::atomic<const char *> *none = nullptr;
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

    void track(std::size_t i, const std::string &path) { slots_[i].store(path.c_str()); }
    void untrack(std::size_t i) { slots_[i].store(nullptr); }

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
    std::unique_ptr<std::atomic<const char *>[]> slots_;
    bool active_ = false;
    bool installed_[std::size(kCleanedUpSignals)] = {};
    struct sigaction old_[std::size(kCleanedUpSignals)] = {};
};

// ---- small helpers -------------------------------------------------------------

struct Failure {
    int err;
};

[[noreturn]] void fail(int err) {
    throw Failure{err};
}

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

int openRetrying(const char *path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void closeQuietly(int &fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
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
    std::string target; // the file acted on, links followed
    int fd = -1;        // Replace, InPlace: the target, open for writing; Descriptor: it
    struct stat old {};
    std::string temp; // the staged copy while it exists
    int tempFd = -1;
    std::string backup;   // InPlace: the old bytes
    bool touched = false; // InPlace: the file has been changed
};

// Writes the output's bytes, or its producer's pieces, to fd.
void writeBytes(const Output &o, int fd) {
    if (o.produce)
        o.produce([&](std::string_view piece) { writeAll(fd, piece); });
    else
        writeAll(fd, o.bytes);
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
    struct stat st;
    if (::stat(o.path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            fail(EISDIR);
        if (!S_ISREG(st.st_mode)) {
            // Opened only when written: a FIFO's open waits for its reader.
            if (::faccessat(AT_FDCWD, o.path.c_str(), W_OK, AT_EACCESS) != 0)
                fail(errno);
            o.way = Way::Device;
            return;
        }
        // The user's right to write this very file decides, not the folder's.
        o.fd = openRetrying(o.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (o.fd < 0)
            fail(errno);
        if (::fstat(o.fd, &o.old) != 0)
            fail(errno);
        o.target = resolved(o.path); // a link stays: its target is written
        o.way = o.old.st_nlink > 1 ? Way::InPlace : Way::Replace;
        return;
    }
    if (errno != ENOENT)
        fail(errno);
    o.target = followDanglingLinks(o.path);
    if (o.target.back() == '/')
        fail(ENOENT); // a folder that is not there
    struct stat folder;
    if (::stat(folderOf(o.target).c_str(), &folder) != 0)
        fail(errno);
    if (!S_ISDIR(folder.st_mode))
        fail(ENOTDIR);
    o.way = Way::NewFile;
}

// Creates the temporary beside the target. False when the folder takes no
// new files from this user.
bool createTemp(Output &o, InterruptCleanup &cleanup, std::size_t index) {
    const std::string dir = folderOf(o.target);
    // Shortened so that a name near the length limit still leaves room for
    // the temporary's dot and random tail.
    std::string pattern = dir + "/." + baseOf(o.target).substr(0, 200) + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) {
        if ((errno == EACCES || errno == EPERM) && o.way == Way::Replace)
            return false;
        fail(errno);
    }
    o.tempFd = fd;
    o.temp = buf.data();
    cleanup.track(index, o.temp);
    return true;
}

void dropTemp(Output &o, InterruptCleanup &cleanup, std::size_t index) {
    closeQuietly(o.tempFd);
    if (!o.temp.empty()) {
        cleanup.untrack(index);
        ::unlink(o.temp.c_str());
        o.temp.clear();
    }
}

// Writes the new text whole beside its target. An existing file whose owner
// or group this user cannot give to a new file is written in place instead.
void stage(Output &o, InterruptCleanup &cleanup, std::size_t index) {
    if (o.way == Way::Replace) {
        if (!createTemp(o, cleanup, index)) {
            o.way = Way::InPlace;
        } else if ((o.old.st_uid != ::geteuid() || o.old.st_gid != ::getegid()) &&
                   ::fchown(o.tempFd, o.old.st_uid, o.old.st_gid) != 0) {
            dropTemp(o, cleanup, index);
            o.way = Way::InPlace;
        }
    } else if (o.way == Way::NewFile) {
        createTemp(o, cleanup, index);
    }

    if (o.way == Way::InPlace) {
        // The old bytes are kept until the new ones are in; a file the user
        // may write but not read cannot be put back, so it is not touched.
        int readFd = openRetrying(o.target.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (readFd < 0)
            fail(errno);
        try {
            o.backup = readWhole(readFd);
        } catch (...) {
            closeQuietly(readFd);
            throw;
        }
        closeQuietly(readFd);
        return;
    }
    if (o.way != Way::NewFile && o.way != Way::Replace)
        return;

    writeBytes(o, o.tempFd);
    // After fchown, which clears the set-id bits.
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
    int fd = openRetrying(o.path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    try {
        SigpipeGuard guard;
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
std::string putBack(Output &o) {
    try {
        pwriteAll(o.fd, o.backup);
        if (::ftruncate(o.fd, static_cast<off_t>(o.backup.size())) != 0)
            fail(errno);
        ::fsync(o.fd);
        return {};
    } catch (const Failure &) {
    }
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

void syncFolder(const std::string &dir) {
    const int fd = openRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: the rename is done either way
        ::close(fd);
    }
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
            ::unlink(o.temp.c_str());
        if (o.way != Way::Descriptor)
            closeQuietly(o.fd);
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
    auto failAt = [&](int err) { return FileWriteError(outs[current].path, err); };
    try {
        for (current = 0; current < outs.size(); ++current)
            inspect(outs[current]);
    } catch (const Failure &f) {
        throw failAt(f.err);
    }

    InterruptCleanup cleanup(outs.size());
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
                if (::rename(o.temp.c_str(), o.target.c_str()) != 0)
                    fail(errno);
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
        FileWriteError e = failAt(f.err);
        e.setOldContentsNote(note);
        throw e;
    }
    for (const Output &o : outs)
        if (o.way == Way::NewFile || o.way == Way::Replace)
            syncFolder(folderOf(o.target));
}

void setInPlaceWriteHookForTest(void (*hook)()) {
    g_inPlaceHook = hook;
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
