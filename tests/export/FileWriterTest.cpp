// Saving exported text: new files, replaced files, links, devices, and that
// every failure leaves the old file as it was and no temporary behind.
#include "FileWriter.h"
#include "AsWriter.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brevolin {
namespace {

std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeRaw(const std::string &path, const std::string &bytes, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

std::set<std::string> listDir(const std::string &dir) {
    std::set<std::string> names;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (dirent *e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.insert(n);
        }
        ::closedir(d);
    }
    return names;
}

mode_t modeOf(const std::string &path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

mode_t currentUmask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// The I/O code of the error that writeFileSafely raised, checking the kind and
// that the message is the one the code stands for; -1 if nothing was raised.
// The error names the path it was given; `reason` receives the generator's
// wording of it.
int ioCode(const std::string &path, const std::string &bytes, std::string *message = nullptr,
           std::string *reason = nullptr) {
    try {
        writeFileSafely(path, bytes);
    } catch (const FileWriteError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::File);
        EXPECT_EQ(e.what(), fileErrorMessage(e.code()));
        EXPECT_EQ(e.path(), path);
        if (message)
            *message = e.what();
        if (reason)
            *reason = e.reason();
        return e.code();
    }
    return -1;
}

class FileWriter : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/brevolin-fw-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        keep_ = dir_ + "/keep.txt";
        writeRaw(keep_, kOld, 0640);
    }
    void TearDown() override {
        ::chmod(dir_.c_str(), 0755);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        EXPECT_FALSE(ec) << ec.message();
    }
    // After a failure: the old file is byte for byte as it was, with its
    // mode, and the folder holds nothing new.
    void expectUntouched() {
        EXPECT_EQ(readAll(keep_), kOld);
        EXPECT_EQ(modeOf(keep_), 0640u);
        EXPECT_EQ(listDir(dir_), std::set<std::string>{"keep.txt"});
    }

    static constexpr const char *kOld = "old text that must survive\r\n line two\r\n";
    std::string dir_, keep_;
};

TEST_F(FileWriter, CreatesANewFileWithTheUsualMode) {
    const std::string path = dir_ + "/new.asm";
    writeFileSafely(path, "SINUS .byte 1,2\r\n");
    EXPECT_EQ(readAll(path), "SINUS .byte 1,2\r\n");
    EXPECT_EQ(modeOf(path), 0666u & ~currentUmask());
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "new.asm"}));

    // An empty text gives an empty file.
    writeFileSafely(dir_ + "/empty.csv", "");
    EXPECT_EQ(readAll(dir_ + "/empty.csv"), "");
}

TEST_F(FileWriter, RelativeNameLandsInTheWorkingFolder) {
    char *cwd = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    writeFileSafely("rel.txt", "x");
    EXPECT_EQ(::chdir(cwd), 0);
    std::free(cwd);
    EXPECT_EQ(readAll(dir_ + "/rel.txt"), "x");
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "rel.txt"}));
}

TEST_F(FileWriter, ReplacesWithoutAskingAndKeepsPermissionBits) {
    writeFileSafely(keep_, "short");
    EXPECT_EQ(readAll(keep_), "short"); // shorter than before: nothing of the old text left
    EXPECT_EQ(modeOf(keep_), 0640u);
    ::chmod(keep_.c_str(), 0604);
    writeFileSafely(keep_, "again");
    EXPECT_EQ(readAll(keep_), "again");
    EXPECT_EQ(modeOf(keep_), 0604u);
    EXPECT_EQ(listDir(dir_), std::set<std::string>{"keep.txt"});
}

TEST_F(FileWriter, LinkStaysAndItsTargetIsReplaced) {
    ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0755), 0);
    const std::string target = dir_ + "/sub/target.c";
    writeRaw(target, "old", 0600);
    const std::string link = dir_ + "/link.c";
    ASSERT_EQ(::symlink("sub/target.c", link.c_str()), 0);

    writeFileSafely(link, "int sinus[] = {};\r\n");

    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    char buf[64] = {};
    ASSERT_GT(::readlink(link.c_str(), buf, sizeof buf - 1), 0);
    EXPECT_STREQ(buf, "sub/target.c");
    EXPECT_EQ(readAll(target), "int sinus[] = {};\r\n");
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(listDir(dir_ + "/sub"), std::set<std::string>{"target.c"});
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "link.c", "sub"}));
}

TEST_F(FileWriter, DanglingLinkCreatesItsTarget) {
    const std::string link = dir_ + "/dangling.pl";
    ASSERT_EQ(::symlink("made.pl", link.c_str()), 0);
    writeFileSafely(link, "@sinus = ();\r\n");
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readAll(dir_ + "/made.pl"), "@sinus = ();\r\n");
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "dangling.pl", "made.pl"}));
}

TEST_F(FileWriter, DevicesAreWrittenDirectly) {
    writeFileSafely("/dev/null", "anything");
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    std::string message;
    EXPECT_EQ(ioCode("/dev/full", "x", &message), 101);
    EXPECT_EQ(message, "Disk full");
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(FileWriter, FifoGetsEveryByteAndStaysAFifo) {
    const std::string fifo = dir_ + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes(3 << 20, 'x'); // far more than a pipe holds at once
    for (std::size_t k = 0; k < bytes.size(); k += 4093)
        bytes[k] = static_cast<char>('a' + k % 26);
    std::string received;
    std::thread reader([&] { received = readAll(fifo); });
    writeFileSafely(fifo, bytes);
    reader.join();
    EXPECT_TRUE(received == bytes) << "received " << received.size() << " bytes";
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FileWriter, FifoWhoseReaderLeavesIsAnErrorNotACrash) {
    const std::string fifo = dir_ + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char buf[10];
        (void)!::read(fd, buf, sizeof buf);
        ::close(fd);
    });
    std::string message;
    const int code = ioCode(fifo, std::string(4 << 20, 'y'), &message);
    reader.join();
    EXPECT_EQ(code, EPIPE);
    EXPECT_EQ(message, "I/O error " + std::to_string(EPIPE));
}

struct PathError {
    const char *name;
    std::string (*path)(const std::string &dir);
    int code;
    const char *message;
    const char *reason; // as the generator words it
};

TEST_F(FileWriter, BadPathsRaiseAndChangeNothing) {
    const PathError cases[] = {
        {"missing folder", [](const std::string &d) { return d + "/no/such/folder/t.asm"; }, 2,
         "File not found", "File not found"},
        {"under a regular file", [](const std::string &d) { return d + "/keep.txt/t.asm"; }, 2,
         "File not found", "File not found"},
        {"empty name", [](const std::string &) { return std::string(); }, 2, "File not found",
         "File not found"},
        {"name too long", [](const std::string &d) { return d + "/" + std::string(300, 'n'); }, 3,
         "Invalid filename", "Invalid filename"},
        {"the folder itself", [](const std::string &d) { return d; }, 5, "File access denied",
         "Is a folder"},
        {"the folder with a slash", [](const std::string &d) { return d + "/"; }, 5,
         "File access denied", "Is a folder"},
        {"a folder that is not there, with a slash",
         [](const std::string &d) { return d + "/newdir/"; }, 2, "File not found",
         "File not found"},
        {"a closed descriptor", [](const std::string &) { return std::string("/dev/fd/999"); },
         EBADF, "I/O error 9", "Bad file descriptor"},
    };
    for (const PathError &c : cases) {
        SCOPED_TRACE(c.name);
        std::string message, reason;
        EXPECT_EQ(ioCode(c.path(dir_), "new text", &message, &reason), c.code);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(reason, c.reason);
        expectUntouched();
    }

    // Links that go round in a circle: the system's own words.
    ASSERT_EQ(::symlink("loop-b", (dir_ + "/loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", (dir_ + "/loop-b").c_str()), 0);
    std::string message, reason;
    EXPECT_EQ(ioCode(dir_ + "/loop-a", "new text", &message, &reason), ELOOP);
    EXPECT_EQ(message, "I/O error " + std::to_string(ELOOP));
    EXPECT_EQ(reason, "Too many levels of symbolic links");
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "loop-a", "loop-b"}));
}

TEST_F(FileWriter, LongButValidNameStillWorks) {
    // The temporary's name adds characters; it must not push it over the limit.
    const std::string name(250, 'L');
    writeFileSafely(dir_ + "/" + name, "ok");
    EXPECT_EQ(readAll(dir_ + "/" + name), "ok");
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", name}));
}

TEST_F(FileWriter, APlaceThatRefusesEveryoneIsAccessDenied) {
    // sysfs takes no new files from anyone, root included.
    const std::string path = "/sys/brevolin-export-test.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    const int err = errno;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.c_str());
    }
    if (fd >= 0 || (err != EACCES && err != EPERM && err != EROFS))
        GTEST_SKIP() << "/sys accepts new files here; nothing to deny access";
    std::string message;
    EXPECT_EQ(ioCode(path, "new text", &message), 5);
    EXPECT_EQ(message, "File access denied");
    expectUntouched();
}

// Resource limits make a write fail halfway even for root.
class LimitGuard {
  public:
    LimitGuard(int resource, rlim_t soft) : resource_(resource) {
        ::getrlimit(resource_, &old_);
        rlimit lim = old_;
        lim.rlim_cur = soft;
        ok_ = ::setrlimit(resource_, &lim) == 0;
    }
    ~LimitGuard() { ::setrlimit(resource_, &old_); }
    bool ok() const { return ok_; }

  private:
    int resource_;
    rlimit old_{};
    bool ok_ = false;
};

TEST_F(FileWriter, FailureHalfwayLeavesTheOldFile) {
    // Larger than the file size limit: the write stops with EFBIG.
    const std::string big(64 * 1024, 'z');
    std::string message;
    int code;
    {
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        LimitGuard limit(RLIMIT_FSIZE, 4096);
        ASSERT_TRUE(limit.ok());
        code = ioCode(keep_, big, &message);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(code, 101);
    EXPECT_EQ(message, "Disk full");
    expectUntouched();

    // The same for a file that did not exist yet: nothing is left of it.
    {
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        LimitGuard limit(RLIMIT_FSIZE, 4096);
        code = ioCode(dir_ + "/fresh.txt", big);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(code, 101);
    expectUntouched();
}

TEST_F(FileWriter, TooManyOpenFiles) {
    // Allow no descriptor beyond those already open.
    const int probe = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(probe, 0);
    ::close(probe);
    std::string message;
    int code;
    {
        LimitGuard limit(RLIMIT_NOFILE, static_cast<rlim_t>(probe));
        ASSERT_TRUE(limit.ok());
        code = ioCode(keep_, "new text", &message);
    }
    EXPECT_EQ(code, 4);
    EXPECT_EQ(message, "Too many open files");
    expectUntouched();
}

// ---- whose file it is ------------------------------------------------------------
//
// Permission bits decide nothing for root, and CI runs as root: these cases
// write from a child process that has dropped to uid and gid 65534 (as the
// current user when not run as root).

using test::inChildAsWriter;
using test::kNobody;
using test::runningAsRoot;

uid_t writerUid() {
    return runningAsRoot() ? kNobody : ::geteuid();
}
gid_t writerGid() {
    return runningAsRoot() ? kNobody : ::getegid();
}

// The I/O code of the write, 0 when it succeeded.
int codeAsWriter(const std::string &path, const std::string &bytes) {
    return inChildAsWriter([&] {
        try {
            writeFileSafely(path, bytes);
        } catch (const BrevolinError &e) {
            return e.code();
        }
        return 0;
    });
}

struct stat statOf(const std::string &path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

struct Permission {
    const char *name;
    bool othersFile; // file and folder belong to root, not to the writer
    mode_t folderMode, fileMode;
    int code; // 0: written
};

TEST_F(FileWriter, WhatTheUserMayWriteDecidesNotTheFolder) {
    const Permission cases[] = {
        {"a read-only file of one's own", false, 0755, 0444, 5},
        {"root's file in a folder anyone may write", true, 0777, 0644, 5},
        {"a writable file in a folder that takes no new files", false, 0555, 0644, 0},
        {"root's writable file in a folder anyone may write", true, 0777, 0666, 0},
        // Its old bytes could not be kept while it is rewritten in place.
        {"a write-only file in a folder that takes no new files", false, 0555, 0200, 5},
    };
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    int row = 0;
    for (const Permission &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersFile && !runningAsRoot()) {
            std::cout << "[ skipped  ] " << c.name << ": needs root to make another's file\n";
            continue;
        }
        const std::string folder = dir_ + "/case" + std::to_string(row++);
        const std::string file = folder + "/f.txt";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        writeRaw(file, kOld, c.fileMode);
        const uid_t owner = c.othersFile ? 0 : writerUid();
        const gid_t group = c.othersFile ? 0 : writerGid();
        if (runningAsRoot()) {
            ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
            ASSERT_EQ(::chown(folder.c_str(), owner, group), 0);
        }
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const struct stat before = statOf(file);

        EXPECT_EQ(codeAsWriter(file, "new text"), c.code);

        const struct stat after = statOf(file);
        ::chmod(folder.c_str(), 0755);
        ::chmod(file.c_str(), 0644);
        EXPECT_EQ(readAll(file), c.code == 0 ? "new text" : kOld);
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, group);
        EXPECT_EQ(after.st_ino, before.st_ino) << "written where it is, or not at all";
        EXPECT_EQ(listDir(folder), std::set<std::string>{"f.txt"});
    }
}

TEST_F(FileWriter, OwnerGroupAndSetIdBitsSurviveAReplace) {
    // Not root: the file stays one's own, and its group one of one's own.
    const uid_t owner = runningAsRoot() ? 1234 : ::geteuid();
    const gid_t group = runningAsRoot() ? 5678 : ::getegid();
    for (const mode_t mode : {04755, 02755, 06750, 0600, 01644}) {
        SCOPED_TRACE(mode);
        writeRaw(keep_, kOld, mode);
        ASSERT_EQ(::chown(keep_.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(keep_.c_str(), mode), 0); // chown cleared the set-id bits
        writeFileSafely(keep_, "#!/bin/sh\n");
        const struct stat after = statOf(keep_);
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, group);
        EXPECT_EQ(readAll(keep_), "#!/bin/sh\n");
        EXPECT_EQ(listDir(dir_), std::set<std::string>{"keep.txt"});
    }
}

TEST_F(FileWriter, HardLinksStayLinked) {
    const std::string other = dir_ + "/other.txt";
    ASSERT_EQ(::link(keep_.c_str(), other.c_str()), 0);
    const ino_t inode = statOf(keep_).st_ino;

    writeFileSafely(other, "new text\r\n");
    EXPECT_EQ(readAll(keep_), "new text\r\n");
    EXPECT_EQ(statOf(other).st_ino, inode);
    EXPECT_EQ(statOf(keep_).st_nlink, 2u);
    EXPECT_EQ(modeOf(keep_), 0640u);
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "other.txt"}));

    // Longer than what fits before the disk is full: the old text comes back.
    writeRaw(keep_, kOld, 0640);
    std::string message;
    int code;
    {
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        LimitGuard limit(RLIMIT_FSIZE, 4096);
        ASSERT_TRUE(limit.ok());
        code = ioCode(other, std::string(64 * 1024, 'z'), &message);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(code, 101);
    EXPECT_EQ(message, "Disk full");
    EXPECT_EQ(readAll(keep_), kOld);
    EXPECT_EQ(statOf(other).st_ino, inode);
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "other.txt"}));
}

TEST_F(FileWriter, DescriptorNamesWriteTheOpenFileAsItIs) {
    const std::string log = dir_ + "/build.log";
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        SCOPED_TRACE(prefix);
        writeRaw(log, "first\n");
        const ino_t inode = statOf(log).st_ino;
        const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        writeFileSafely(prefix + std::to_string(fd), "second\n");
        ::close(fd);
        EXPECT_EQ(readAll(log), "first\nsecond\n") << "appended, not replaced";
        EXPECT_EQ(statOf(log).st_ino, inode);
    }
    // A descriptor open only for reading cannot be written.
    const int readOnly = ::open(log.c_str(), O_RDONLY);
    EXPECT_EQ(ioCode("/dev/fd/" + std::to_string(readOnly), "x"), EBADF);
    ::close(readOnly);
    EXPECT_EQ(readAll(log), "first\nsecond\n");
}

TEST_F(FileWriter, OneTransactionReplacesAllOrNothing) {
    const std::string fresh = dir_ + "/fresh.bin";
    const struct {
        std::string path;
        int code;
    } lastOutputs[] = {
        {"/dev/full", 101},           // fails while written, after the others are staged
        {dir_ + "/no/such/t.png", 2}, // fails when checked
        {dir_, 5},                    // a folder
    };
    for (const auto &bad : lastOutputs) {
        SCOPED_TRACE(bad.path);
        FileTransaction t;
        t.add(keep_, "new text");
        t.add(fresh, "binary");
        t.add(bad.path, "picture");
        try {
            t.commit();
            ADD_FAILURE() << "no error";
        } catch (const FileWriteError &e) {
            EXPECT_EQ(e.path(), bad.path);
            EXPECT_EQ(e.code(), bad.code);
        }
        expectUntouched();
    }

    FileTransaction t;
    t.add(keep_, "new text");
    t.add(fresh, "binary");
    t.add("/dev/null", "picture");
    t.commit();
    EXPECT_EQ(readAll(keep_), "new text");
    EXPECT_EQ(readAll(fresh), "binary");
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "fresh.bin"}));
}

TEST_F(FileWriter, SameFileUnderTwoNamesIsFound) {
    ASSERT_EQ(::symlink("keep.txt", (dir_ + "/link.txt").c_str()), 0);
    ASSERT_EQ(::link(keep_.c_str(), (dir_ + "/hard.txt").c_str()), 0);
    const std::string d = dir_ + "/";
    using Pair = std::optional<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(findSameTarget({d + "a.bin", d + "./a.bin"}), Pair({0, 1})); // not there yet
    EXPECT_EQ(findSameTarget({d + "x", keep_, d + "link.txt"}), Pair({1, 2}));
    EXPECT_EQ(findSameTarget({d + "hard.txt", d + "y", keep_}), Pair({0, 2}));
    EXPECT_EQ(findSameTarget({d + "a.bin", d + "b.bin", keep_}), Pair());
}

// A transaction whose second output is a FIFO that nobody reads: the child
// stops there with the first output's temporary written.
TEST_F(FileWriter, InterruptsLeaveNoTemporary) {
    const std::string fifo = dir_ + "/pipe";
    const std::string big(1 << 20, 'b'); // more than any pipe holds
    for (const int sig : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A test run started with the signal ignored would hand that on,
            // and the writer leaves an ignored signal alone.
            std::signal(sig, SIG_DFL);
            try {
                FileTransaction t;
                t.add(keep_, big);
                t.add(fifo, big);
                t.commit();
            } catch (...) {
            }
            ::_exit(0);
        }
        // Opening the reading end waits for the child to open the writing end.
        const int reader = ::open(fifo.c_str(), O_RDONLY);
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(reader);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        ::unlink(fifo.c_str());
        expectUntouched();
    }
}

TEST_F(FileWriter, SignalWhileRewritingInPlaceWaitsForTheWholeFile) {
    const std::string other = dir_ + "/other.txt";
    ASSERT_EQ(::link(keep_.c_str(), other.c_str()), 0);
    const std::string text(100000, 'n');
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        setInPlaceWriteHookForTest([] { ::raise(SIGTERM); });
        try {
            writeFileSafely(other, text);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_TRUE(readAll(keep_) == text);
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "other.txt"}));
}

TEST(FileErrorCode, ErrnoMap) {
    const struct {
        int err, code;
    } cases[] = {
        {ENOENT, 2},    {ENOTDIR, 2},   {ENAMETOOLONG, 3}, {EINVAL, 3},   {EILSEQ, 3},
        {EMFILE, 4},    {ENFILE, 4},    {EACCES, 5},       {EPERM, 5},    {EROFS, 5},
        {EISDIR, 5},    {ETXTBSY, 5},   {ENOSPC, 101},     {EDQUOT, 101}, {EFBIG, 101},
        {ELOOP, ELOOP}, {EXDEV, EXDEV}, {EPIPE, EPIPE},    {EIO, 1005},   {ESRCH, 1003},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inOutCodeForErrno(c.err), c.code) << "errno " << c.err;
    EXPECT_EQ(fileErrorMessage(inOutCodeForErrno(ELOOP)), "I/O error " + std::to_string(ELOOP));
    // EIO must not read as one of the named errors
    EXPECT_EQ(fileErrorMessage(inOutCodeForErrno(EIO)), "I/O error 1005");
}

} // namespace
} // namespace brevolin
