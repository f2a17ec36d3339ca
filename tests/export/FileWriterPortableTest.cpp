// The file transaction's behaviour that both its POSIX and its Windows side
// must show: whole new files, replaced files, the errors of bad targets, and
// a failed transaction that leaves every file as it was and no temporary.
#include "Errors.h"
#include "FileWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace brevolin {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PortableWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("brevolin-writer-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string at(const std::string &name) const { return (dir_ / name).string(); }

    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto &e : fs::directory_iterator(dir_))
            out.insert(e.path().filename().string());
        return out;
    }

    // The I/O code of the error writing `bytes` to `path` raised.
    static int codeOfFailedWrite(const std::string &path, const std::string &bytes) {
        try {
            writeFileSafely(path, bytes);
        } catch (const FileWriteError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::File);
            EXPECT_EQ(e.path(), path);
            return e.code();
        }
        ADD_FAILURE() << "no error for " << path;
        return 0;
    }

    fs::path dir_;
};

TEST_F(PortableWriterTest, NewAndReplacedFilesGetExactlyTheBytes) {
    // Line ends and a NUL stay as they are: no translation on any system.
    const std::string table = std::string("SINUS .byte 1,2\r\n\t.byte 3\n") + '\0' + "\x80\xff";
    writeFileSafely(at("new.s"), table);
    EXPECT_EQ(readAll(at("new.s")), table);

    writeFileSafely(at("new.s"), "short\n");
    EXPECT_EQ(readAll(at("new.s")), "short\n");
    writeFileSafely(at("empty.csv"), "");
    EXPECT_EQ(readAll(at("empty.csv")), "");
    EXPECT_EQ(names(), (std::set<std::string>{"new.s", "empty.csv"}));
}

TEST_F(PortableWriterTest, Utf8NamesAreKept) {
    const std::string name = "t\xc3\xa4\x62le-\xe2\x88\xbf.inc"; // "täble-∿.inc"
    // at() would take the name in the system's code page on Windows.
    writeFileSafely(dir_.string() + "/" + name, "x");
    EXPECT_EQ(readAll(dir_ / fs::u8path(name)), "x");
}

TEST_F(PortableWriterTest, BadTargetsGiveTheirCodesAndWriteNothing) {
    fs::create_directories(dir_ / "folder");
    EXPECT_EQ(codeOfFailedWrite(at("folder"), "x"), 5);        // a folder
    EXPECT_EQ(codeOfFailedWrite(at("missing/out.s"), "x"), 2); // no such folder
    EXPECT_EQ(codeOfFailedWrite("", "x"), 2);                  // no name
    EXPECT_EQ(names(), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

TEST_F(PortableWriterTest, AFailedTransactionChangesNoFile) {
    std::ofstream(dir_ / "keep.s", std::ios::binary) << "old";
    FileTransaction t;
    t.add(at("keep.s"), "new");
    t.add(at("nowhere/b.bin"), "bytes");
    try {
        t.commit();
        ADD_FAILURE() << "the transaction went through";
    } catch (const FileWriteError &e) {
        EXPECT_EQ(e.path(), at("nowhere/b.bin"));
        EXPECT_EQ(e.code(), 2);
    }
    EXPECT_EQ(readAll(at("keep.s")), "old");
    EXPECT_EQ(names(), std::set<std::string>{"keep.s"});
}

TEST_F(PortableWriterTest, SeveralFilesGoInTogether) {
    std::ofstream(dir_ / "a.s", std::ios::binary) << "old a";
    const std::string binary("\x01\x00\x02", 3); // the transaction only borrows it
    FileTransaction t;
    t.add(at("a.s"), "new a");
    t.add(at("b.bin"), binary);
    t.commit();
    EXPECT_EQ(readAll(at("a.s")), "new a");
    EXPECT_EQ(readAll(at("b.bin")), binary);
    EXPECT_EQ(names(), (std::set<std::string>{"a.s", "b.bin"}));
}

// A build that goes by the time redoes nothing when the table is the same:
// an unchanged file keeps its time, whether its bytes came whole or in
// pieces; a file that differs, even by a byte more or less at the end, is
// replaced.
TEST_F(PortableWriterTest, AFileThatWouldNotChangeKeepsItsTime) {
    const std::string path = at("table.s");
    const auto write = [&](const std::string &bytes, bool streamed) {
        FileTransaction t;
        if (streamed)
            t.add(path, [&](const std::function<void(std::string_view)> &put) {
                for (std::size_t at = 0; at < bytes.size(); at += 3)
                    put(std::string_view(bytes).substr(at, 3));
            });
        else
            t.add(path, bytes);
        t.commit();
    };
    const std::string table = "SINUS .byte 1,2,3\r\n";
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    const struct {
        const char *name;
        std::string bytes;
        bool replaced;
    } cases[] = {
        {"same", table, false},
        {"empty file, empty text", "", false},
        {"one byte differs", "SINUS .byte 1,2,4\r\n", true},
        {"a prefix of the old bytes", table.substr(0, table.size() - 1), true},
        {"longer by a byte", table + "\n", true},
        {"empty text", "", true},
    };
    for (const bool streamed : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (streamed ? ", streamed" : ", whole"));
            const std::string old = c.bytes.empty() && !c.replaced ? "" : table;
            std::ofstream(path, std::ios::binary | std::ios::trunc) << old;
            fs::last_write_time(path, longAgo);
            // As the file system keeps it (Windows to 100 ns).
            const fs::file_time_type before = fs::last_write_time(path);
            write(c.bytes, streamed);
            EXPECT_EQ(readAll(path), c.bytes);
            EXPECT_EQ(fs::last_write_time(path) != before, c.replaced);
            EXPECT_EQ(names(), std::set<std::string>{"table.s"});
        }
}

TEST_F(PortableWriterTest, TheNullDeviceTakesTheBytesAndStaysADevice) {
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    writeFileSafely(device, "anything\n");
    FileTransaction t;
    t.add(device, "text");
    t.add(at("b.bin"), "bin");
    t.commit();
    EXPECT_EQ(readAll(at("b.bin")), "bin");
    EXPECT_EQ(names(), std::set<std::string>{"b.bin"});
}

#ifdef _WIN32
// As root on POSIX a file without write permission is still writable, so
// this row is the Windows side's own (the POSIX one runs as uid 65534).
TEST_F(PortableWriterTest, AReadOnlyFileIsRefusedAndKept) {
    std::ofstream(dir_ / "ro.s", std::ios::binary) << "old";
    fs::permissions(dir_ / "ro.s",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(codeOfFailedWrite(at("ro.s"), "new"), 5);
    EXPECT_EQ(readAll(at("ro.s")), "old");
    EXPECT_EQ(names(), std::set<std::string>{"ro.s"});
    fs::permissions(dir_ / "ro.s", fs::perms::owner_write, fs::perm_options::add);
}
#endif

TEST_F(PortableWriterTest, SameTargetIsFoundThroughOtherSpellings) {
    using Pair = std::pair<std::size_t, std::size_t>;
    std::ofstream(dir_ / "there.s") << "x";
    EXPECT_EQ(findSameTarget({at("there.s"), (dir_ / "." / "there.s").string()}), Pair(0, 1));
    EXPECT_EQ(findSameTarget({at("new.s"), at("other.s"), (dir_ / "." / "new.s").string()}),
              Pair(0, 2));
    EXPECT_EQ(findSameTarget({at("there.s"), at("new.s")}), std::nullopt);
#ifdef _WIN32
    // Windows names ignore case beyond ASCII too: "Äx.s" and "äx.s" are one file,
    // new or existing.
    const std::string upper = dir_.string() + "\\\xC3\x84x.s",
                      lower = dir_.string() + "\\\xC3\xA4x.s";
    EXPECT_EQ(findSameTarget({upper, at("other.s"), lower}), Pair(0, 2));
    writeFileSafely(upper, "x");
    EXPECT_EQ(findSameTarget({lower, upper}), Pair(0, 1));
    EXPECT_EQ(findSameTarget({at("ab.s"), at("AB.S")}), Pair(0, 1));
#endif
}

#ifdef _WIN32
TEST_F(PortableWriterTest, DeviceNamesAreRefusedButNulAsSuch) {
    // In any folder, with any extension or case, these name devices: writing
    // them would leave no file.
    for (const char *name : {"aux.txt", "AUX", "COM1", "nul.txt", "Con", "lpt9.log", "com1.tar.gz",
                             "PRN ", "conout$"}) {
        SCOPED_TRACE(name);
        try {
            writeFileSafely(at(name), "table");
            ADD_FAILURE() << "no error";
        } catch (const FileWriteError &e) {
            EXPECT_EQ(e.code(), 3);
            EXPECT_EQ(e.reason(), "A device name on Windows; not a file");
        }
    }
    EXPECT_EQ(names(), std::set<std::string>{});
    // Names that only begin like one are files.
    for (const char *name : {"auxiliary.txt", "com10.s", "null.s", "console"})
        writeFileSafely(at(name), "table");
    EXPECT_EQ(names(), (std::set<std::string>{"auxiliary.txt", "com10.s", "null.s", "console"}));
    // The null device itself, named as such.
    for (const char *nul : {"NUL", "nul", "\\\\.\\NUL"})
        EXPECT_NO_THROW(writeFileSafely(nul, "anything")) << nul;
}
#endif

} // namespace
} // namespace brevolin
