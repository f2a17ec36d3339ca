// Outputs made while they are written (FileTransaction::add with a
// producer), as the generator writes its text: every piece lands in order,
// on every kind of target, and the transaction stays all or nothing.
#include "Errors.h"
#include "FileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace brevolin {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A text of many pieces of different sizes, one of them larger than any
// buffer on the way, and how many times it was made.
struct PieceText {
    std::string whole;
    int runs = 0;

    PieceText() {
        for (int k = 0; k < 20000; ++k)
            whole += std::to_string(k) + (k % 16 == 15 ? "\r\n" : ",");
        whole += std::string(300000, 'x');
    }
    FileTransaction::Producer producer() {
        return [this](const std::function<void(std::string_view)> &put) {
            ++runs;
            std::string_view rest = whole;
            for (std::size_t size = 1; !rest.empty(); size = size * 3 + 1) {
                const std::size_t n = std::min(size, rest.size());
                put(rest.substr(0, n));
                rest.remove_prefix(n);
            }
        };
    }
};

class StreamedWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("brevolin-streamed-" +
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

    fs::path dir_;
};

TEST_F(StreamedWrite, NewReplacedAndHardLinkedFilesGetEveryPieceOnce) {
    PieceText text;
    std::ofstream(at("old.txt")) << "old";
    std::ofstream(at("linked.txt")) << "linked";
    std::error_code ec;
    fs::create_hard_link(at("linked.txt"), at("other-name.txt"), ec);
#ifdef _WIN32
    const bool linked =
        false; // Windows replaces the name written; its other names keep the old text
#else
    const bool linked = !ec; // a file with two names is rewritten in place
#endif
    for (const char *name : {"new.txt", "old.txt", "linked.txt"}) {
        SCOPED_TRACE(name);
        text.runs = 0;
        FileTransaction t;
        t.add(at(name), text.producer());
        t.commit();
        EXPECT_EQ(text.runs, 1);
        EXPECT_EQ(readAll(at(name)), text.whole);
    }
    if (linked) {
        EXPECT_EQ(readAll(at("other-name.txt")), text.whole);
        EXPECT_EQ(names(),
                  (std::set<std::string>{"new.txt", "old.txt", "linked.txt", "other-name.txt"}));
    }
}

#ifndef _WIN32
TEST_F(StreamedWrite, ADeviceGetsThePiecesAsTheyCome) {
    PieceText text;
    FileTransaction t;
    t.add("/dev/null", text.producer());
    t.commit();
    EXPECT_EQ(text.runs, 1);
}
#endif

// A streamed output fails like a whole one: nothing replaced, no temporary.
TEST_F(StreamedWrite, AFailureElsewhereLeavesEveryFileAsItWas) {
    PieceText text;
    std::ofstream(at("table.txt")) << "old table";
    FileTransaction t;
    t.add(at("table.txt"), text.producer());
    t.add(at("missing/folder/x.bin"), std::string_view("bytes"));
    EXPECT_THROW(t.commit(), FileWriteError);
    EXPECT_EQ(readAll(at("table.txt")), "old table");
    EXPECT_EQ(names(), std::set<std::string>{"table.txt"});

    // And the other way round: the streamed output is the one that fails.
    FileTransaction u;
    u.add(at("table.txt"), std::string_view("new"));
    u.add(at("missing/folder/t.txt"), text.producer());
    EXPECT_THROW(u.commit(), FileWriteError);
    EXPECT_EQ(readAll(at("table.txt")), "old table");
    EXPECT_EQ(names(), std::set<std::string>{"table.txt"});
}

} // namespace
} // namespace brevolin
