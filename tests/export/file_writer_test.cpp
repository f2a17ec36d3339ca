// Saving exported text: new files, replaced files, links, devices, and that
// every failure leaves the old file as it was and no temporary behind.
#include "Errors.h"
#include "FileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevolin {
namespace {

// Binary mode keeps the "\r\n" pairs exactly as they were written, which matters because the
// expected texts contain them.
std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of this statement, before the chmod. The explicit
// chmod then sets exactly the requested bits, whatever the umask did to the mode the file was
// created with.
void writeRaw(const std::string &path, const std::string &bytes, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

// A set makes the comparison independent of readdir order. An unreadable folder gives an empty
// set.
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

// Masking with 07777 drops the file-type bits, so the result compares directly with plain octal
// modes such as 0640. If stat fails, st stays zeroed and the result is 0.
mode_t modeOf(const std::string &path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The umask can only be read by setting it, so it is set to 0 and the old value is put back at
// once.
mode_t currentUmask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// The I/O code of the error that writeFileSafely raised, checking the kind and
// that the message is the one the code stands for; -1 if nothing was raised.
int ioCode(const std::string &path, const std::string &bytes, std::string *message = nullptr) {
    try {
        writeFileSafely(path, bytes);
    } catch (const BrevolinError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::InOut);
        EXPECT_EQ(e.what(), inOutMessage(e.code()));
        if (message)
            *message = e.what();
        return e.code();
    }
    return -1;
}

// Each test gets a fresh folder under /tmp holding keep.txt with kOld at mode 0640;
// expectUntouched compares against exactly this state.
class FileWriter : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/brevolin-fw-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        keep_ = dir_ + "/keep.txt";
        // 0640 differs from the mode a newly created file gets (0666 & ~umask), so a file that was
        // recreated instead of kept shows up in modeOf.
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

    // The CRLF line ends and the leading blank of the second line make any text-mode conversion or
    // trimming of the old file visible.
    static constexpr const char *kOld = "old text that must survive\r\n line two\r\n";
    std::string dir_, keep_;
};

TEST_F(FileWriter, CreatesANewFileWithTheUsualMode) {
    const std::string path = dir_ + "/new.asm";
    writeFileSafely(path, "SINUS .byte 1,2\r\n");
    EXPECT_EQ(readAll(path), "SINUS .byte 1,2\r\n");
    // A new file gets 0666 masked by the umask, as with open and O_CREAT; with umask 022 that is
    // 0644.
    EXPECT_EQ(modeOf(path), 0666u & ~currentUmask());
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "new.asm"}));

    // An empty text gives an empty file.
    writeFileSafely(dir_ + "/empty.csv", "");
    EXPECT_EQ(readAll(dir_ + "/empty.csv"), "");
}

TEST_F(FileWriter, RelativeNameLandsInTheWorkingFolder) {
    // Passing nullptr and 0 lets getcwd allocate the buffer, which is released with free below.
    char *cwd = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    writeFileSafely("rel.txt", "x");
    // EXPECT rather than ASSERT, so the working folder is restored and cwd freed even when the
    // change back fails.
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
    // Only keep.txt is listed, so no temporary of either write is left behind.
    EXPECT_EQ(listDir(dir_), std::set<std::string>{"keep.txt"});
}

TEST_F(FileWriter, LinkStaysAndItsTargetIsReplaced) {
    ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0755), 0);
    const std::string target = dir_ + "/sub/target.c";
    writeRaw(target, "old", 0600);
    const std::string link = dir_ + "/link.c";
    // A relative link target resolves from the link's own folder, so "sub/target.c" names
    // dir_/sub/target.c.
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
    // Neither the target's folder nor the link's folder may hold a leftover temporary.
    EXPECT_EQ(listDir(dir_ + "/sub"), std::set<std::string>{"target.c"});
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "link.c", "sub"}));
}

TEST_F(FileWriter, DanglingLinkCreatesItsTarget) {
    const std::string link = dir_ + "/dangling.pl";
    // made.pl does not exist yet; writing through the link must create it next to the link, where
    // the relative target points.
    ASSERT_EQ(::symlink("made.pl", link.c_str()), 0);
    writeFileSafely(link, "@sinus = ();\r\n");
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readAll(dir_ + "/made.pl"), "@sinus = ();\r\n");
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", "dangling.pl", "made.pl"}));
}

// After the write /dev/null must still be a character device, so the text went into the device
// rather than replacing the node.
TEST_F(FileWriter, DevicesAreWrittenDirectly) {
    writeFileSafely("/dev/null", "anything");
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    std::string message;
    // Writes to /dev/full fail with ENOSPC, which the ErrnoMap test maps to 101, "Disk full".
    EXPECT_EQ(ioCode("/dev/full", "x", &message), 101);
    EXPECT_EQ(message, "Disk full");
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(FileWriter, FifoGetsEveryByteAndStaysAFifo) {
    const std::string fifo = dir_ + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 3 << 20 is 3 MiB.
    std::string bytes(3 << 20, 'x'); // far more than a pipe holds at once
    // Every 4093rd byte gets a letter that depends on its position, so a lost, repeated or
    // reordered chunk changes the content and not just the length.
    for (std::size_t k = 0; k < bytes.size(); k += 4093)
        bytes[k] = static_cast<char>('a' + k % 26);
    std::string received;
    // Opening a FIFO for writing blocks until some reader opens it, so the reader must run in its
    // own thread before the write starts.
    std::thread reader([&] { received = readAll(fifo); });
    writeFileSafely(fifo, bytes);
    reader.join();
    // Comparing with == keeps a mismatch from printing megabytes; only the received size is shown.
    EXPECT_TRUE(received == bytes) << "received " << received.size() << " bytes";
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    // lstat checks the FIFO node itself, which must not have been replaced by a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FileWriter, FifoWhoseReaderLeavesIsAnErrorNotACrash) {
    const std::string fifo = dir_ + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader takes at most ten bytes and closes its end. Later writes then hit a pipe with no
    // reader, which raises SIGPIPE and fails with EPIPE; the test passes only if the process
    // survives and EPIPE is reported.
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char buf[10];
        (void)!::read(fd, buf, sizeof buf);
        ::close(fd);
    });
    std::string message;
    // 4 MiB is far more than a pipe holds, so the writer is still writing when the reader leaves.
    const int code = ioCode(fifo, std::string(4 << 20, 'y'), &message);
    reader.join();
    EXPECT_EQ(code, EPIPE);
    // EPIPE has no code of its own, so it passes through and gets the generic "I/O error N" text.
    EXPECT_EQ(message, "I/O error " + std::to_string(EPIPE));
}

// name labels the trace, path builds the bad path from the fixture folder, and code with message
// is the expected error.
struct PathError {
    const char *name;
    std::string (*path)(const std::string &dir);
    int code;
    const char *message;
};

TEST_F(FileWriter, BadPathsRaiseAndChangeNothing) {
    const PathError cases[] = {
        {"missing folder", [](const std::string &d) { return d + "/no/such/folder/t.asm"; }, 2,
         "File not found"},
        {"under a regular file", [](const std::string &d) { return d + "/keep.txt/t.asm"; }, 2,
         "File not found"},
        {"empty name", [](const std::string &) { return std::string(); }, 2, "File not found"},
        {"name too long", [](const std::string &d) { return d + "/" + std::string(300, 'n'); }, 3,
         "Invalid filename"},
        {"the folder itself", [](const std::string &d) { return d; }, 5, "File access denied"},
        {"the folder with a slash", [](const std::string &d) { return d + "/"; }, 5,
         "File access denied"},
    };
    // In the cases, "under a regular file" fails with ENOTDIR (code 2), 300 characters exceed the
    // 255-byte name limit of common Linux file systems (code 3), and the folder itself is a
    // directory (code 5). After each case the old file and the folder listing are checked again.
    for (const PathError &c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        EXPECT_EQ(ioCode(c.path(dir_), "new text", &message), c.code);
        EXPECT_EQ(message, c.message);
        expectUntouched();
    }
}

TEST_F(FileWriter, LongButValidNameStillWorks) {
    // The temporary's name adds characters; it must not push it over the limit.
    const std::string name(250, 'L');
    writeFileSafely(dir_ + "/" + name, "ok");
    EXPECT_EQ(readAll(dir_ + "/" + name), "ok");
    // The listing holds only the two names, so no temporary survived under any name.
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"keep.txt", name}));
}

TEST_F(FileWriter, AccessDenied) {
    std::string path;
    // Without root, a 0555 folder still lets the owner write keep.txt itself, but nothing can be
    // created or renamed in the folder.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
        path = keep_; // the file may be written, the folder may not
    } else {
        // Permission bits do not stop root; sysfs refuses new files to anyone.
        path = "/sys/brevolin-export-test.txt";
        // Probe whether /sys really refuses a new file. O_EXCL makes the probe never reuse an
        // existing file, and a created one is removed at once.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        const int err = errno;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
        // Only these errno values map to code 5; any other refusal would not exercise the
        // access-denied path, so the test is skipped.
        if (fd >= 0 || (err != EACCES && err != EPERM && err != EROFS))
            GTEST_SKIP() << "running as root and /sys accepts new files here; nothing to "
                            "deny access";
    }
    std::string message;
    EXPECT_EQ(ioCode(path, "new text", &message), 5);
    EXPECT_EQ(message, "File access denied");
    ::chmod(dir_.c_str(), 0700);
    expectUntouched();
}

// Resource limits make a write fail halfway even for root.
class LimitGuard {
  public:
    // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise it
    // back at the end of the scope. ok_ records whether lowering succeeded.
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
        // Exceeding RLIMIT_FSIZE sends SIGXFSZ, whose default action ends the process; ignoring it
        // makes the write fail with EFBIG instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        LimitGuard limit(RLIMIT_FSIZE, 4096);
        ASSERT_TRUE(limit.ok());
        code = ioCode(keep_, big, &message);
        std::signal(SIGXFSZ, oldHandler);
    }
    // EFBIG maps to 101, reported as "Disk full".
    EXPECT_EQ(code, 101);
    EXPECT_EQ(message, "Disk full");
    expectUntouched();

    // The same for a file that did not exist yet: nothing is left of it.
    {
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        LimitGuard limit(RLIMIT_FSIZE, 4096);
        // No message pointer is passed here; ioCode still checks that the message matches the
        // code.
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
    // EMFILE maps to 4.
    EXPECT_EQ(code, 4);
    EXPECT_EQ(message, "Too many open files");
    expectUntouched();
}

// Named errors collapse onto a few codes. ELOOP, EXDEV and EPIPE pass through as their own errno
// values, while EIO and ESRCH get the fixed codes 1005 and 1003.
TEST(InOutCode, ErrnoMap) {
    const struct {
        int err, code;
    } cases[] = {
        {ENOENT, 2},    {ENOTDIR, 2},   {ENAMETOOLONG, 3}, {EINVAL, 3},   {EILSEQ, 3},
        {EMFILE, 4},    {ENFILE, 4},    {EACCES, 5},       {EPERM, 5},    {EROFS, 5},
        {EISDIR, 5},    {ETXTBSY, 5},   {ENOSPC, 101},     {EDQUOT, 101}, {EFBIG, 101},
        {ELOOP, ELOOP}, {EXDEV, EXDEV}, {EPIPE, EPIPE},   {EIO, 1005},   {ESRCH, 1003},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inOutCodeForErrno(c.err), c.code) << "errno " << c.err;
    // A passed-through errno has no name and reads as "I/O error" followed by its number.
    EXPECT_EQ(inOutMessage(inOutCodeForErrno(ELOOP)), "I/O error " + std::to_string(ELOOP));
    // EIO must not read as one of the named errors
    EXPECT_EQ(inOutMessage(inOutCodeForErrno(EIO)), "I/O error 1005");
}

} // namespace
} // namespace brevolin
