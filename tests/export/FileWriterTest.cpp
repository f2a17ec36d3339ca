// Saving exported text: new files, replaced files, links, devices, and that
// every failure leaves the old file as it was and no temporary behind.
#include "FileWriter.h"
#include "AsWriter.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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
        // The code's fixed text, or words of its own that the generator says
        // as well (a file size limit, a read-only file system, a refusal).
        // A missing folder is the editor's own words alone.
        if (e.what() != fileErrorMessage(e.code()) && e.what() != std::string("Folder not found")) {
            EXPECT_EQ(e.what(), e.reason());
        }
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
         "Folder not found", "No such file or directory"},
        {"under a regular file", [](const std::string &d) { return d + "/keep.txt/t.asm"; }, 2,
         "Folder not found", "Not a directory"},
        {"empty name", [](const std::string &) { return std::string(); }, 2, "Folder not found",
         "No such file or directory"},
        {"name too long", [](const std::string &d) { return d + "/" + std::string(300, 'n'); }, 3,
         "Invalid filename", "File name too long"},
        {"the folder itself", [](const std::string &d) { return d; }, 5, "File access denied",
         "Is a directory"},
        {"the folder with a slash", [](const std::string &d) { return d + "/"; }, 5,
         "File access denied", "Is a directory"},
        {"a folder that is not there, with a slash",
         [](const std::string &d) { return d + "/newdir/"; }, 2, "Folder not found",
         "No such file or directory"},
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
    // SIGXFSZ keeps its default action, which would end the program with
    // the temporary left behind: the writer holds it while it writes.
    const std::string big(64 * 1024, 'z');
    std::string message, reason;
    int code;
    {
        LimitGuard limit(RLIMIT_FSIZE, 4096);
        ASSERT_TRUE(limit.ok());
        code = ioCode(keep_, big, &message, &reason);
    }
    EXPECT_EQ(code, 101);
    EXPECT_EQ(message, "File too large");
    EXPECT_EQ(reason, "File too large");
    expectUntouched();

    // The same for a file that did not exist yet: nothing is left of it.
    {
        LimitGuard limit(RLIMIT_FSIZE, 4096);
        code = ioCode(dir_ + "/fresh.txt", big);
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

    // Longer than the file size limit lets it grow (SIGXFSZ at its default
    // action): the old text comes back.
    writeRaw(keep_, kOld, 0640);
    std::string message;
    int code;
    {
        LimitGuard limit(RLIMIT_FSIZE, 4096);
        ASSERT_TRUE(limit.ok());
        code = ioCode(other, std::string(64 * 1024, 'z'), &message);
    }
    EXPECT_EQ(code, 101);
    EXPECT_EQ(message, "File too large");
    EXPECT_EQ(readAll(keep_), kOld);
    EXPECT_EQ(statOf(other).st_ino, inode);
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "other.txt"}));

    // A file already larger than the limit: the write fails partway and so
    // does putting its first bytes back, yet the bytes it holds are its old
    // ones, so nothing is said to be lost or moved elsewhere.
    const std::string large(8192, 'o');
    writeRaw(keep_, large, 0640);
    try {
        LimitGuard limit(RLIMIT_FSIZE, 4096);
        writeFileSafely(other, std::string(64 * 1024, 'z'));
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError &e) {
        EXPECT_EQ(e.reason(), "File too large");
        EXPECT_EQ(e.oldContentsNote(), "");
    }
    EXPECT_TRUE(readAll(keep_) == large);
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "other.txt"}));
}

// Writing the bytes a file already holds leaves that very file alone: its
// inode, time and change time, for a file replaced through a temporary and
// one with other hard links (rewritten in place otherwise); different bytes
// still go in, by the file's usual way.
TEST_F(FileWriter, AFileThatWouldNotChangeIsLeftAsItIs) {
    const std::string other = dir_ + "/other.txt";
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "hard-linked" : "single");
        writeRaw(keep_, kOld, 0640);
        ::unlink(other.c_str());
        if (linked) {
            ASSERT_EQ(::link(keep_.c_str(), other.c_str()), 0);
        }
        ASSERT_EQ(::utimensat(AT_FDCWD, keep_.c_str(), longAgo, 0), 0);
        const struct stat before = statOf(keep_);

        writeFileSafely(keep_, kOld);
        FileTransaction streamed;
        streamed.add(keep_, [](const std::function<void(std::string_view)> &put) {
            const std::string_view old = kOld;
            put(old.substr(0, 5));
            put(old.substr(5));
        });
        streamed.commit();
        const struct stat after = statOf(keep_);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
        EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
        EXPECT_EQ(readAll(keep_), kOld);

        writeFileSafely(keep_, std::string(kOld) + "!");
        const struct stat changed = statOf(keep_);
        EXPECT_EQ(readAll(keep_), std::string(kOld) + "!");
        EXPECT_NE(changed.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(changed.st_ino == before.st_ino, linked);
        EXPECT_EQ(modeOf(keep_), 0640u);
        EXPECT_EQ(listDir(dir_).size(), linked ? 2u : 1u);
    }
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

// ---- other users' names in shared folders ----------------------------------------
//
// Root saving into a folder anyone may write (sticky, as /tmp): another user
// there controls the names, never where root's bytes go.

// The user who plants names in the shared folder; the file root saves to
// is theirs.
constexpr uid_t kPlanter = 1234;

class SharedFolder : public FileWriter {
  protected:
    void SetUp() override {
        FileWriter::SetUp();
        if (!runningAsRoot())
            GTEST_SKIP() << "needs root to make another user's files";
        shared_ = dir_ + "/shared";
        priv_ = dir_ + "/private";
        victim_ = priv_ + "/victim.txt";
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(shared_.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
        ASSERT_EQ(::mkdir(priv_.c_str(), 0700), 0);
        writeRaw(victim_, kVictim, 0600);
    }
    // Root's file elsewhere is as it was, and nothing new is beside it.
    void expectVictimUntouched() {
        EXPECT_EQ(readAll(victim_), kVictim);
        const struct stat st = statOf(victim_);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(listDir(priv_), std::set<std::string>{"victim.txt"});
    }
    void plantLink(const std::string &name, const std::string &to, uid_t owner = kPlanter) {
        const std::string link = shared_ + "/" + name;
        ASSERT_EQ(::symlink(to.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
    }

    static constexpr const char *kVictim = "root:secret\n";
    std::string shared_, priv_, victim_;
};

std::string g_swapName, g_swapTo;

TEST_F(SharedFolder, ANameSwappedForALinkWhileSavingIsNotFollowed) {
    // The other user's file, which root saves over; between root opening it
    // and putting the new file in place, its name becomes a link to root's
    // file elsewhere. With a second hard link the file is rewritten in place,
    // its old bytes read first through the same name.
    g_swapName = shared_ + "/t.txt";
    g_swapTo = victim_;
    setTargetOpenedHookForTest([] {
        ::unlink(g_swapName.c_str());
        if (::symlink(g_swapTo.c_str(), g_swapName.c_str()) == 0 &&
            ::lchown(g_swapName.c_str(), kPlanter, kPlanter) != 0)
            std::perror("lchown");
    });
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "rewritten in place" : "replaced");
        ::unlink(g_swapName.c_str());
        writeRaw(g_swapName, kOld, 0666);
        ASSERT_EQ(::chown(g_swapName.c_str(), kPlanter, kPlanter), 0);
        const std::string second = dir_ + "/second-name.txt";
        if (hardLinked) {
            ASSERT_EQ(::link(g_swapName.c_str(), second.c_str()), 0);
        }

        std::string reason;
        const int code = ioCode(g_swapName, "table\n", nullptr, &reason);

        EXPECT_NE(code, -1) << "saved through a name that changed";
        EXPECT_NE(reason.find("Changed by someone else"), std::string::npos) << reason;
        expectVictimUntouched();
        EXPECT_TRUE(S_ISLNK(statOf(g_swapName).st_mode)) << "the planted link is left alone";
        EXPECT_EQ(listDir(shared_), std::set<std::string>{"t.txt"});
        if (hardLinked) {
            EXPECT_EQ(readAll(second), kOld);
            ::unlink(second.c_str());
        }
    }
    setTargetOpenedHookForTest(nullptr);
}

TEST_F(SharedFolder, AnotherUsersLinkIsNotFollowed) {
    // As the kernel's protected-symlinks rule: a link in a sticky folder anyone
    // may write is followed only for its owner or the folder's owner. Root's
    // links lead into root's folder, the other writer's into a folder of its
    // own, so that only the rule stops them.
    const std::string mine = dir_ + "/mine";
    ASSERT_EQ(::mkdir(mine.c_str(), 0755), 0);
    ASSERT_EQ(::chown(mine.c_str(), writerUid(), writerGid()), 0);
    writeRaw(mine + "/own.txt", kOld, 0644);
    ASSERT_EQ(::chown((mine + "/own.txt").c_str(), writerUid(), writerGid()), 0);
    const struct {
        const char *name, *to;
        bool asRoot;
    } cases[] = {
        {"dangling.s", "../private/planted.s", true},
        {"existing.s", "../private/victim.txt", true},
        {"dangling-mine.s", "../mine/planted.s", false},
        {"existing-mine.s", "../mine/own.txt", false},
    };
    std::set<std::string> planted;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        plantLink(c.name, c.to);
        planted.insert(c.name);
        const std::string path = shared_ + "/" + c.name;
        if (c.asRoot) {
            std::string message, reason;
            EXPECT_EQ(ioCode(path, "table\n", &message, &reason), 5);
            EXPECT_NE(reason.find("link"), std::string::npos) << reason;
            EXPECT_EQ(message, reason);
        } else {
            EXPECT_EQ(codeAsWriter(path, "table\n"), 5);
        }
        expectVictimUntouched();
        EXPECT_EQ(readAll(mine + "/own.txt"), kOld);
        EXPECT_EQ(listDir(mine), std::set<std::string>{"own.txt"});
        EXPECT_EQ(listDir(shared_), planted);
    }

    // One's own link there is followed, as anywhere.
    plantLink("own.s", "own-target.s", writerUid());
    EXPECT_EQ(codeAsWriter(shared_ + "/own.s", "table\n"), 0);
    EXPECT_EQ(readAll(shared_ + "/own-target.s"), "table\n");
    EXPECT_TRUE(S_ISLNK(statOf(shared_ + "/own.s").st_mode));
}

// ---- what a replaced file keeps besides its bytes --------------------------------

// A POSIX ACL as the kernel stores it in system.posix_acl_access.
std::string aclBytes(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
    std::string out;
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
    };
    put(2, 4); // version
    for (const auto &e : entries) {
        put(e[0], 2); // tag
        put(e[1], 2); // permissions
        put(e[2], 4); // id
    }
    return out;
}
constexpr std::uint32_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20, kNoId = 0xffffffff;

// The attribute's bytes, or nullopt when the file has none by that name.
std::optional<std::string> attribute(const std::string &path, const char *name) {
    const ssize_t n = ::getxattr(path.c_str(), name, nullptr, 0);
    if (n < 0)
        return std::nullopt;
    std::string value(static_cast<std::size_t>(n), '\0');
    if (::getxattr(path.c_str(), name, value.data(), value.size()) != n)
        return std::nullopt;
    return value;
}

TEST_F(FileWriter, AclsAndUserAttributesSurviveAReplace) {
    // A named user may read; the mask leaves the group read only.
    const std::string acl = aclBytes({{kUserObj, 6, kNoId},
                                      {kUser, 4, 4321},
                                      {kGroupObj, 4, kNoId},
                                      {kMask, 4, kNoId},
                                      {kOther, 0, kNoId}});
    if (::setxattr(keep_.c_str(), "user.brevolin.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
    if (::setxattr(keep_.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
    ASSERT_EQ(modeOf(keep_), 0640u);
    const ino_t before = statOf(keep_).st_ino;

    writeFileSafely(keep_, "replaced\n");

    EXPECT_EQ(readAll(keep_), "replaced\n");
    EXPECT_NE(statOf(keep_).st_ino, before) << "replaced, not rewritten in place";
    EXPECT_EQ(attribute(keep_, "user.brevolin.note"), std::optional<std::string>("kept"));
    EXPECT_EQ(attribute(keep_, "system.posix_acl_access"), std::optional<std::string>(acl));
    EXPECT_EQ(modeOf(keep_), 0640u);
    EXPECT_EQ(listDir(dir_), std::set<std::string>{"keep.txt"});

    // A folder whose default ACL would give new files more: a file without an
    // ACL stays without one, with its mode.
    const std::string folderAcl = aclBytes({{kUserObj, 7, kNoId},
                                            {kUser, 7, 4321},
                                            {kGroupObj, 7, kNoId},
                                            {kMask, 7, kNoId},
                                            {kOther, 7, kNoId}});
    ASSERT_EQ(
        ::setxattr(dir_.c_str(), "system.posix_acl_default", folderAcl.data(), folderAcl.size(), 0),
        0);
    const std::string plain = dir_ + "/plain.txt";
    writeRaw(plain, kOld, 0600);
    ASSERT_EQ(::removexattr(plain.c_str(), "system.posix_acl_access"), 0);
    ASSERT_EQ(::chmod(plain.c_str(), 0600), 0);
    writeFileSafely(plain, "replaced\n");
    EXPECT_EQ(attribute(plain, "system.posix_acl_access"), std::nullopt);
    EXPECT_EQ(modeOf(plain), 0600u);
}

TEST_F(FileWriter, ASetGroupIdFolderDoesNotChangeTheGroup) {
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root to give the folder a group of its own";
    // New files in the folder take its group; a private file of another group
    // must keep its own, or that group's members could read it.
    const std::string folder = dir_ + "/team";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), 0, 5678), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    const std::string file = folder + "/private.txt";
    writeRaw(file, kOld, 0640);
    ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);

    writeFileSafely(file, "replaced\n");

    EXPECT_EQ(readAll(file), "replaced\n");
    EXPECT_EQ(statOf(file).st_gid, 0u);
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(listDir(folder), std::set<std::string>{"private.txt"});
}

// ---- the system's reasons in the user's words -----------------------------------

TEST_F(FileWriter, AReadOnlyFileSystemSaysSo) {
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root to mount a file system";
    const std::string mnt = dir_ + "/ro";
    ASSERT_EQ(::mkdir(mnt.c_str(), 0755), 0);
    if (::mount("brevolin-test", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    writeRaw(mnt + "/there.txt", kOld);
    const int remounted = ::mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    for (const std::string name : {"there.txt", "new.txt"}) {
        SCOPED_TRACE(name);
        if (remounted != 0)
            break;
        std::string message, reason;
        EXPECT_EQ(ioCode(mnt + "/" + name, "table\n", &message, &reason), 5);
        EXPECT_EQ(message, "Read-only file system");
        EXPECT_EQ(reason, "Read-only file system");
    }
    EXPECT_EQ(readAll(mnt + "/there.txt"), kOld);
    ASSERT_EQ(::umount(mnt.c_str()), 0);
    ASSERT_EQ(remounted, 0) << std::strerror(errno);
}

// Removes a tree too deep to name in one path, one folder at a time.
void removeDeep(int at, const std::string &name) {
    const int fd = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) {
        ::unlinkat(at, name.c_str(), 0);
        return;
    }
    std::vector<std::string> children;
    if (DIR *d = ::fdopendir(::dup(fd))) {
        while (dirent *e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                children.push_back(e->d_name);
        ::closedir(d);
    }
    for (const std::string &c : children)
        removeDeep(fd, c);
    ::close(fd);
    ::unlinkat(at, name.c_str(), AT_REMOVEDIR);
}

TEST_F(FileWriter, AFolderPathLongerThanTheSystemTakesAtOnce) {
    // Twenty folders of 240 characters: about 4,800 characters, past PATH_MAX.
    const std::string level(240, 'd');
    std::string deep = dir_;
    int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int k = 0; k < 20; ++k) {
        ASSERT_EQ(::mkdirat(fd, level.c_str(), 0755), 0);
        const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
        deep += "/" + level;
    }
    ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
    const int existing = ::openat(fd, "keep.txt", O_WRONLY | O_CREAT | O_EXCL, 0640);
    ASSERT_GE(existing, 0);
    ASSERT_EQ(::write(existing, "old", 3), 3);
    ::close(existing);
    auto readAt = [&fd](const char *name) {
        std::string bytes;
        const int in = ::openat(fd, name, O_RDONLY);
        char buf[64];
        for (ssize_t n; in >= 0 && (n = ::read(in, buf, sizeof buf)) > 0;)
            bytes.append(buf, static_cast<std::size_t>(n));
        if (in >= 0)
            ::close(in);
        return bytes;
    };

    std::string reason;
    EXPECT_EQ(ioCode(deep + "/keep.txt", "replaced\n", nullptr, &reason), -1) << reason;
    EXPECT_EQ(readAt("keep.txt"), "replaced\n");
    EXPECT_EQ(ioCode(deep + "/new.txt", "made\n", nullptr, &reason), -1) << reason;
    EXPECT_EQ(readAt("new.txt"), "made\n");
    struct stat st {};
    ASSERT_EQ(::fstatat(fd, "keep.txt", &st, 0), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ::close(fd);
    removeDeep(AT_FDCWD, dir_ + "/" + level);
}

TEST(FileErrorCode, MessagesNameTheCause) {
    const struct {
        int err;
        const char *message; // what the editor shows
        const char *reason;  // what the generator says
    } cases[] = {
        {ENOSPC, "Disk full", "No space left on device"},
        {EFBIG, "File too large", "File too large"},
        {EROFS, "Read-only file system", "Read-only file system"},
        {EACCES, "File access denied", "Permission denied"},
        {EISDIR, "File access denied", "Is a directory"},
        {ELOOP, "I/O error 40", "Too many levels of symbolic links"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err);
        const FileWriteError e("out.s", c.err);
        EXPECT_STREQ(e.what(), c.message);
        EXPECT_EQ(e.reason(), c.reason);
        EXPECT_EQ(e.code(), inOutCodeForErrno(c.err)) << "the I/O code stays";
    }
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
