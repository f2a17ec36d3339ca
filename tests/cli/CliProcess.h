// Running the built generator from a test, through the shell, with its
// standard output and error caught whole.
#pragma once

#include "GeneratorCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace brevolin::cli::test {

struct RunResult {
    int status = -1; // the exit status; -1 when ended by a signal
    std::string out;
    std::string err;
};

inline std::string readFile(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path &p, const std::string &bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Runs a shell command line; its output goes through two files beside each
// other in the temporary folder, named for this process.
inline RunResult runShell(const std::string &command) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path();
    const fs::path out = dir / ("cli_out_" + std::to_string(::getpid()));
    const fs::path err = dir / ("cli_err_" + std::to_string(::getpid()));
    const std::string full = command + " >" + out.string() + " 2>" + err.string();
    const int raw = std::system(full.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

// A test with a scratch folder of its own, where shell() runs a command line
// through /bin/sh with $CLI standing for the generator.
class ScratchFolderTest : public ::testing::Test {
  protected:
    explicit ScratchFolderTest(const std::string &prefix)
        : dir(std::filesystem::temp_directory_path() /
              (prefix + "_" + std::to_string(::getpid()))) {}
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    RunResult shell(const std::string &command) const {
        return runShell("cd " + shellQuote(dir.string()) + " && CLI=" +
                        shellQuote(BREVOLIN_CLI_PATH) + " /bin/sh -c " + shellQuote(command));
    }

    std::filesystem::path dir;
};

} // namespace brevolin::cli::test
