// brevolin-cli --match as a user runs it: a table the generator wrote, in
// any of its forms, comes back with a command that writes the very same
// table; the saved design makes it too; text that is no table, and a table
// nothing makes, are said to be so without writing anything.
#include "CliProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace brevolin::cli::test {
namespace {

namespace fs = std::filesystem;

const std::string kCli = BREVOLIN_CLI_PATH;

class MatchRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("match_run_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// The command of the ranked line numbered 1, with the program's path.
std::string firstCommand(const std::string &report) {
    const auto at = report.find("1. ");
    const auto start = report.find("   brevolin-cli", at);
    if (at == std::string::npos || start == std::string::npos)
        return {};
    const auto end = report.find('\n', start);
    return kCli + report.substr(start + 15, end - start - 15);
}

TEST_F(MatchRun, TheCommandFoundWritesTheSameTable) {
    const struct {
        const char *makes;
        const char *format;
    } cases[] = {
        {"--wave 'Complete Sinus,phases=2' --points 256", "ca65-hex"},
        {"--wave 7,phases=3,shift=40,invert --points 100 --min -40 --max 90", "c-stdint"},
        {"--wave 3,end=50 --points 128 --min 0 --max 1000 --split lohi", "acme-hex"},
        {"--wave 12,shift=17 --points 64 --min -300 --max 700", "68000"},
        {"--wave 2 --points 300 --stretch --min 10 --max 99", "rust-hex"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.makes);
        const std::string table = path("table.txt");
        const RunResult made =
            runShell(kCli + " " + c.makes + " --format " + c.format + " -o " + table);
        ASSERT_EQ(made.status, 0) << made.err;
        const RunResult found = runShell(kCli + " --match " + table + " --format " + c.format);
        ASSERT_EQ(found.status, 0) << found.err;
        EXPECT_NE(found.out.find("1. exact (byte-identical)"), std::string::npos) << found.out;
        // The command, run as printed, writes the bytes of the table as it
        // was made (the split table too, read back joined).
        const std::string command = firstCommand(found.out);
        ASSERT_FALSE(command.empty()) << found.out;
        const bool split = std::string(c.makes).find("--split") != std::string::npos;
        const RunResult again = runShell(command + (split ? " --split lohi" : ""));
        ASSERT_EQ(again.status, 0) << command << "\n" << again.err;
        EXPECT_EQ(again.out, readFile(table)) << command;
    }
}

TEST_F(MatchRun, SavedDesignAndStandardInputAndOneChangedValue) {
    // One value changed: the nearest design, that one value reported.
    const RunResult found =
        runShell(kCli + " --wave 2 --points 32 --format csv | sed 's/^128,/137,/' | " + kCli +
                 " --match - --save-design " + path("near.brevolin"));
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_NE(found.out.find(
                  "1. 1 value differs, largest difference 9 (table -> design: [0] 137 -> 128)"),
              std::string::npos)
        << found.out;
    const RunResult fromDesign =
        runShell(kCli + " --design " + path("near.brevolin") + " --format csv");
    const RunResult original = runShell(kCli + " --wave 2 --points 32 --format csv");
    ASSERT_EQ(fromDesign.status, 0) << fromDesign.err;
    EXPECT_EQ(fromDesign.out, original.out);
}

TEST_F(MatchRun, WhatIsNoTableOrNothingMakesWritesNothing) {
    const std::string design = path("d.brevolin");
    writeFile(path("bad.s"), "sine: .byte 1, 2, 3\n       .byte 4, five, 6\n");
    const RunResult bad = runShell(kCli + " --match " + path("bad.s") + " --save-design " + design);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err,
              "brevolin-cli: " + path("bad.s") + ": line 2, column 17: 'five' is not a number.\n");
    writeFile(path("noise.txt"), "3 250 17 96 4 201 77 140 9 33 180 2 255 64 0 128 91 15");
    const RunResult none =
        runShell(kCli + " --match " + path("noise.txt") + " --save-design " + design);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("No design comes close"), std::string::npos) << none.out;
    EXPECT_FALSE(fs::exists(design));
    const RunResult missing = runShell(kCli + " --match " + path("absent.txt"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "brevolin-cli: " + path("absent.txt") + ": No such file or directory.\n");
    // Options that make a table have no place beside --match.
    const RunResult mixed = runShell(kCli + " --match " + path("noise.txt") + " --points 8");
    EXPECT_EQ(mixed.status, 2);
    EXPECT_NE(mixed.err.find("--points makes a table"), std::string::npos) << mixed.err;
    EXPECT_EQ(runShell(kCli + " --deep").status, 2);
}

} // namespace
} // namespace brevolin::cli::test
