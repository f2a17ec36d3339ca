// End-to-end runs of the generator binary: exit codes, messages and bytes.
#include "CliOptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readFile(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

RunResult run(const std::string &args) {
    const fs::path dir = fs::temp_directory_path();
    const fs::path out = dir / ("cli_out_" + std::to_string(::getpid()));
    const fs::path err = dir / ("cli_err_" + std::to_string(::getpid()));
    const std::string cmd = std::string(BREVOLIN_CLI_PATH) + " " + args + " >" + out.string() +
                            " 2>" + err.string();
    const int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

class CliRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cli_run_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

} // namespace

TEST_F(CliRun, WritesTheTableAsTheEditorSavesIt) {
    const RunResult r = run("--wave 'Complete Sinus' --points 4 --min 0 --max 100 --format csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "50,100,50,0\r\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(CliRun, FileAndStandardOutputGetTheSameBytes) {
    const std::string args = "--wave 2,phases=3 --wave 'Rising Waves,shift=45' --points 40 "
                             "--format c --stretch";
    const RunResult toStdout = run(args);
    const fs::path file = dir / "table.c";
    const RunResult toFile = run(args + " -o " + file.string());
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(readFile(file), toStdout.out);
    EXPECT_EQ(toStdout.out.rfind("int sinus[] = {", 0), 0u);
}

TEST_F(CliRun, SeedMakesNoiseReproducible) {
    const std::string args = "--wave 2,noise=50 --wave 7,noise=9 --points 64 --format csv";
    const RunResult a = run(args + " --seed 7");
    const RunResult b = run(args + " --seed 7");
    const RunResult c = run(args + " --seed 8");
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
}

TEST_F(CliRun, BadOptionExitsTwoWithOneLine) {
    const RunResult r = run("--points 0");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--points"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(CliRun, EngineErrorExitsOneAndLeavesTheFileAlone) {
    const fs::path file = dir / "keep.txt";
    { std::ofstream(file) << "precious"; }
    const RunResult r = run("--points 1 --stretch -o " + file.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brevolin-cli: Invalid floating point operation.\n");
    EXPECT_EQ(readFile(file), "precious");
}

TEST_F(CliRun, UnwritableTargetReportsTheFileError) {
    const RunResult r = run("-o " + (dir / "missing" / "t.txt").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brevolin-cli: File not found.\n");
}

TEST_F(CliRun, ListsAndHelp) {
    const RunResult patterns = run("--list-patterns");
    EXPECT_EQ(patterns.status, 0);
    EXPECT_EQ(std::count(patterns.out.begin(), patterns.out.end(), '\n'), 42);
    EXPECT_NE(patterns.out.find("41\tBonus F(x): Blunted peak\n"), std::string::npos);
    const RunResult formats = run("--list-formats");
    EXPECT_NE(formats.out.find("9\tpascal\tDelphi\n"), std::string::npos);
    EXPECT_EQ(run("--help").status, 0);
    EXPECT_EQ(run("--version").out, "brevolin-cli 1.0\n");
}
