// End-to-end runs of the generator binary: exit codes, messages and bytes.
#include "CliOptions.h"
#include "CliProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using brevolin::cli::test::readFile;
using brevolin::cli::test::RunResult;

// Splices the arguments into a shell line unquoted, so quotes written in a test's argument string,
// such as 'Complete Sinus', are taken apart by the shell before the generator sees them. Output is
// caught through the temporary-folder files of the shared runShell, never inside the test's own
// folder.
RunResult run(const std::string &args) {
    return brevolin::cli::test::runShell(std::string(BREVOLIN_CLI_PATH) + " " + args);
}

// Gives each test a scratch folder of its own under the temporary folder. TearDown removes it
// whole, so whatever a test leaves there is gone before the next test's SetUp creates it again.
class CliRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps two test processes running at once apart; tests within
        // one process reuse the name one after another.
        dir = fs::temp_directory_path() / ("cli_run_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

} // namespace

// Four points of one full sine across 0..100 sample the middle, the top, the middle and the
// bottom, giving 50,100,50,0. CSV is a single record ending in CR LF.
TEST_F(CliRun, WritesTheTableAsTheEditorSavesIt) {
    const RunResult r = run("--wave 'Complete Sinus' --points 4 --min 0 --max 100 --format csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "50,100,50,0\r\n");
    EXPECT_EQ(r.err, "");
}

// The same options are run twice, once to standard output and once to a file, so that any
// difference between the two write paths shows up as differing bytes.
TEST_F(CliRun, FileAndStandardOutputGetTheSameBytes) {
    const std::string args = "--wave 2,phases=3 --wave 'Rising Waves,shift=45' --points 40 "
                             "--format c --stretch";
    const RunResult toStdout = run(args);
    const fs::path file = dir / "table.c";
    const RunResult toFile = run(args + " -o " + file.string());
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    // With -o the table goes only to the file; nothing may leak onto standard output.
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(readFile(file), toStdout.out);
    // Format c opens with the declaration, so this also checks that the bytes compared are a real
    // table and not two empty outputs.
    EXPECT_EQ(toStdout.out.rfind("int sinus[] = {", 0), 0u);
}

// Two runs with seed 7 must agree byte for byte and a run with seed 8 must differ. Only the first
// run's status is checked, since a failed run would already break the equality.
TEST_F(CliRun, SeedMakesNoiseReproducible) {
    const std::string args = "--wave 2,noise=50 --wave 7,noise=9 --points 64 --format csv";
    const RunResult a = run(args + " --seed 7");
    const RunResult b = run(args + " --seed 7");
    const RunResult c = run(args + " --seed 8");
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
}

// A refused option is a usage error: exit 2, nothing on standard output, and exactly one line on
// standard error that names the option.
TEST_F(CliRun, BadOptionExitsTwoWithOneLine) {
    const RunResult r = run("--points 0");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--points"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// One point with --stretch makes the engine fail with a floating-point error. That is exit 1, not
// a usage error, and the file that already exists must keep its old contents.
TEST_F(CliRun, EngineErrorExitsOneAndLeavesTheFileAlone) {
    const fs::path file = dir / "keep.txt";
    { std::ofstream(file) << "precious"; }
    const RunResult r = run("--points 1 --stretch -o " + file.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brevolin-cli: Invalid floating point operation.\n");
    EXPECT_EQ(readFile(file), "precious");
}

TEST_F(CliRun, UnwritableTargetNamesTheFileAndTheReason) {
    // Two links pointing at each other, so opening either one fails with the system's
    // too-many-links error instead of reaching a file.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const struct {
        fs::path target;
        const char *reason;
    } cases[] = {
        // The system's words, whatever the error.
        {dir / "missing" / "t.txt", "No such file or directory"},
        {dir / "loop-a", "Too many levels of symbolic links"},
        {dir, "Is a directory"},
    };
    // Each target fails in its own way: a missing parent folder, the link loop, and a folder given
    // as a file. The message is the program name, the path, then the system's text with a final
    // period.
    for (const auto &c : cases) {
        const RunResult r = run("-o " + c.target.string());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "brevolin-cli: " + c.target.string() + ": " + c.reason + ".\n");
    }
}

TEST_F(CliRun, ListsAndHelp) {
    const RunResult patterns = run("--list-patterns");
    EXPECT_EQ(patterns.status, 0);
    // One line per pattern; the count pins the catalogue's size, so a pattern added or lost fails
    // here.
    EXPECT_EQ(std::count(patterns.out.begin(), patterns.out.end(), '\n'), 43);
    EXPECT_NE(patterns.out.find("\nexpr=FORMULA\t"), std::string::npos);
    EXPECT_NE(patterns.out.find("41\tBonus F(x): Blunted peak\n"), std::string::npos);
    const RunResult formats = run("--list-formats");
    // The format list is tab-separated: number, the name --format takes, and a description.
    EXPECT_NE(formats.out.find("9\tpascal\tDelphi\n"), std::string::npos);
    EXPECT_NE(formats.out.find("10\tca65\tca65\n"), std::string::npos);
    EXPECT_NE(formats.out.find("34\tjson\tJSON (a plain array)\n"), std::string::npos);
    EXPECT_NE(formats.out.find("44\tihex\tIntel HEX\n"), std::string::npos);
    EXPECT_NE(formats.out.find("61\tzig-hex\tZig, base-16\n"), std::string::npos);
    EXPECT_EQ(std::count(formats.out.begin(), formats.out.end(), '\n'), 62);
    EXPECT_EQ(run("--help").status, 0);
    // The version, then who holds the rights and on what terms; -V says the same.
    const RunResult version = run("--version");
    // The exact three lines are compared, so any change to the version text must be made here as
    // well.
    EXPECT_EQ(version.out, "brevolin-cli 1.0\nCopyright (C) 1991-2004 Orvat\n"
                           "Licence: proprietary; all rights reserved.\n");
    EXPECT_EQ(run("-V").out, version.out);
}

// ---- the generator's options ---------------------------------------------------

namespace {

// Runs a command line through /bin/sh in dir, as a Makefile rule would.
RunResult runShell(const fs::path &dir, const std::string &command) {
    // Unlike the shared runShell, the captured output lands inside the test folder and is not
    // removed. Tests that list the folder's names must expect sh_out and sh_err.
    const fs::path out = dir / "sh_out", err = dir / "sh_err";
    // The command is quoted so that /bin/sh -c receives it as one word. The redirections stay
    // outside the quotes and are applied by the shell std::system starts, so they catch everything
    // the inner shell prints.
    const std::string full = "cd '" + dir.string() + "' && /bin/sh -c " +
                             brevolin::cli::shellQuote(command) + " >" + out.string() + " 2>" +
                             err.string();
    const int raw = std::system(full.c_str());
    RunResult r;
    // WIFEXITED is false when the shell was ended by a signal; -1 then marks a status no exit
    // could give.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

// The command in a header: the second comment line, without its opener.
std::string headerCommand(const std::string &text, const std::string &comment) {
    // The header's first line ends at the first newline and the command is the whole second line.
    // For "; x\n; brevolin-cli --wave 2\r\n" with comment ";" the result is "brevolin-cli --wave
    // 2".
    const std::size_t first = text.find('\n');
    const std::size_t second = text.find('\n', first + 1);
    std::string line = text.substr(first + 1, second - first - 1);
    // Lines may end in CR LF; without dropping the CR, the command handed to the shell would carry
    // a stray CR on its last argument.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // If the opener is missing the test fails here, but the function still cuts comment.size()+1
    // bytes and returns the remainder.
    EXPECT_EQ(line.rfind(comment + " ", 0), 0u) << line;
    return line.substr(comment.size() + 1);
}

// Splits on commas only; std::stoll skips leading whitespace and stops at the first non-digit, so
// the CR LF after the last number is ignored. "50,100,50,0\r\n" gives {50, 100, 50, 0}.
std::vector<std::int64_t> csvNumbers(const std::string &csv) {
    std::vector<std::int64_t> out;
    std::istringstream in(csv);
    for (std::string item; std::getline(in, item, ',');)
        out.push_back(std::stoll(item));
    return out;
}

} // namespace

// Help and lists on a standard output that takes nothing: the system's words,
// as every file error has them.
TEST_F(CliRun, FullStandardOutputIsAFileError) {
    // /dev/full refuses every write with "No space left on device". Help and lists must notice the
    // failed write, name standard output, and exit 1 like any other file error.
    for (const char *option : {"--help", "--list-formats"}) {
        const RunResult r = runShell(dir, brevolin::cli::shellQuote(BREVOLIN_CLI_PATH) + " " +
                                              option + " >/dev/full");
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_EQ(r.err, "brevolin-cli: standard output: No space left on device.\n") << option;
    }
}

// Each case pairs its options with the comment opener its format uses, which headerCommand needs
// in order to strip it from the second line.
TEST_F(CliRun, HeaderCommandMakesTheSameBytesAgain) {
    const struct {
        const char *args;
        const char *comment;
    } cases[] = {
        {"--wave 'Two up, two down,phases=2' --wave \"Rising Waves,shift=45,noise=30\" "
         "--seed 99 --points 100 --min -100 --max 100 --format ca65-hex --label wave",
         ";"},
        {"--wave 7,invert --points 40 --min 0 --max 1000 --format c-stdint --per-line 5", "//"},
        {"--wave 3 --points 33 --format 6502-hex --split lohi --lowercase-hex", ";"},
        {"--wave 2 --points 16 --format 68000 --hex-width long", "*"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult first = run(std::string(c.args) + " --header");
        ASSERT_EQ(first.status, 0) << first.err;
        // The command must itself carry --header, or running it again would produce a table
        // without a header and the bytes could not match.
        const std::string command = headerCommand(first.out, c.comment);
        EXPECT_NE(command.find("--header"), std::string::npos) << command;
        // Runs the extracted line through /bin/sh exactly as written, so the header's own quoting
        // of 'Two up, two down,phases=2' and the label must survive the shell.
        const RunResult again = runShell(dir, command);
        ASSERT_EQ(again.status, 0) << command << "\n" << again.err;
        EXPECT_EQ(again.out, first.out);
    }

    // Written to a file whose name needs quoting, or holds what Python would
    // read as its source encoding ("coding=" or "coding:" in the first two
    // lines): running the header's command replaces it with the same bytes.
    const struct {
        // File names with a quote, or holding "coding=" or "coding:", put into the header's -o
        // argument text that the shell or Python would otherwise misread.
        const char *file, *format, *comment;
    } files[] = {
        {"it's a table.s", "z80-hex", ";"},
        {"transcoding=on.py", "python", "#"},
        {"x -*- coding: latin-1 -*-.py", "python-hex", "#"},
        {"coding:utf-8 'coding=x'.c", "c-stdint", "//"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.file);
        const fs::path file = dir / f.file;
        const RunResult toFile =
            run(std::string("--wave 'Whatever,noise=20' --seed 5 --header --format ") + f.format +
                " -o " + brevolin::cli::shellQuote(file.string()));
        ASSERT_EQ(toFile.status, 0) << toFile.err;
        const std::string bytes = readFile(file);
        // Everything up to the second newline, that is the first two lines, where Python looks for
        // an encoding declaration.
        const std::string twoLines = bytes.substr(0, bytes.find('\n', bytes.find('\n') + 1));
        // Python takes a comment matching coding[:=] in those lines as the source encoding. The
        // header must not let that pattern through even when the file name contains it.
        EXPECT_FALSE(std::regex_search(twoLines, std::regex("coding[:=]"))) << twoLines;
        fs::remove(file);
        // The file was removed first, so the equality only holds if the header's command names the
        // file with -o and recreates it.
        const RunResult again = runShell(dir, headerCommand(bytes, f.comment));
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(readFile(file), bytes);
    }
}

TEST_F(CliRun, BinaryTableAloneOrBesideTheText) {
    const std::string table = "--wave 'Complete Sinus' --points 64 --min -300 --max 300";
    const RunResult csv = run(table + " --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The CSV run gives the reference values that the binary files are then rebuilt from.
    const std::vector<std::int64_t> values = csvNumbers(csv.out);
    ASSERT_EQ(values.size(), 64u);

    // Only the binary file: nothing on standard output.
    const fs::path bin = dir / "t.bin";
    const RunResult alone = run(table + " --binary " + bin.string() + " --width 2 --endian big");
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.out, "");
    std::string expected;
    // Two bytes per value, high byte first for big-endian. Negatives are taken through uint64 so
    // their low 16 bits are two's complement: -300 gives 0xFED4, that is bytes FE then D4.
    for (const std::int64_t v : values) {
        expected += static_cast<char>((static_cast<std::uint64_t>(v) >> 8) & 0xFF);
        expected += static_cast<char>(static_cast<std::uint64_t>(v) & 0xFF);
    }
    EXPECT_EQ(readFile(bin), expected);

    // With -o the text is written as well; the split binary is all low bytes,
    // then all high bytes.
    const fs::path text = dir / "t.csv";
    const RunResult both =
        run(table + " --format csv --binary " + bin.string() + " --split lohi -o " + text.string());
    ASSERT_EQ(both.status, 0) << both.err;
    // With --split lohi the 64 low bytes come first and the 64 high bytes follow, 128 bytes in
    // all.
    std::string split(128, '\0');
    for (std::size_t i = 0; i < 64; ++i) {
        split[i] = static_cast<char>(static_cast<std::uint64_t>(values[i]) & 0xFF);
        split[64 + i] = static_cast<char>((static_cast<std::uint64_t>(values[i]) >> 8) & 0xFF);
    }
    EXPECT_EQ(readFile(bin), split);
    const std::string lines = readFile(text);
    // The text written beside the binary is expected to hold two line ends, where the plain CSV
    // run above holds one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
}

TEST_F(CliRun, ValueOutsideTheWidthFailsAndWritesNoFile) {
    const fs::path text = dir / "keep.s", bin = dir / "keep.bin";
    { std::ofstream(text) << "old text"; }
    { std::ofstream(bin) << "old bin"; }
    // A sine over 0..300 sampled at 8 points gives 150 at index 0 and 150 + 150·0.707 ≈ 256 at
    // index 1, the first value a byte cannot hold.
    const RunResult r = run("--wave 'Complete Sinus' --points 8 --min 0 --max 300 --format ca65 "
                            "--hex-width byte -o " +
                            text.string() + " --binary " + bin.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "brevolin-cli: value 256 at index 1 does not fit a byte (-128..127 or 0..255).\n");
    // Both the text and the binary keep their old bytes, so the width check comes before either
    // file is replaced.
    EXPECT_EQ(readFile(text), "old text");
    EXPECT_EQ(readFile(bin), "old bin");

    // The binary width is checked as well, before the text file is touched.
    const RunResult b = run("--points 8 --max 1000 --format ca65 -o " + text.string() +
                            " --binary " + bin.string() + " --width 1");
    EXPECT_EQ(b.status, 1);
    EXPECT_NE(b.err.find("does not fit a byte"), std::string::npos) << b.err;
    EXPECT_EQ(readFile(text), "old text");
    EXPECT_EQ(readFile(bin), "old bin");
}

TEST_F(CliRun, PreviewGoesToStandardErrorOnly) {
    const std::string table = "--wave 'Complete Sinus' --points 50 --format c";
    // Without --preview, as the reference for what standard output must hold.
    const RunResult plain = run(table);
    // Braille in a UTF-8 locale; plain ASCII in any other, or in one that is
    // not installed.
    const struct {
        const char *locale;
        bool braille;
    } locales[] = {{"C.UTF-8", true}, {"C", false}, {"xx_NO.UTF-8", false}};
    // setenv changes this test process's environment, which std::system hands to the generator. It
    // is undone right after the run so later tests do not inherit COLUMNS or the locale.
    for (const auto &l : locales) {
        ::setenv("COLUMNS", "60", 1);
        ::setenv("LC_ALL", l.locale, 1);
        const RunResult shown = run("--preview " + table);
        ::unsetenv("COLUMNS");
        ::unsetenv("LC_ALL");
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(shown.out, plain.out);
        // The stats line of the preview, whose figures do not depend on the locale.
        EXPECT_NE(shown.err.find("50 values; max 255 at index 13, min 0 at index 37"),
                  std::string::npos)
            << shown.err;
        // Sized to COLUMNS: the top line is 60 characters wide.
        const std::string top = shown.err.substr(0, shown.err.find('\n'));
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a multi-byte
        // character counts once and the width is measured in characters whatever the locale.
        EXPECT_EQ(
            std::count_if(top.begin(), top.end(),
                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }),
            60)
            << top;
        const bool ascii = std::all_of(shown.err.begin(), shown.err.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // The plot is pure ASCII exactly when the locale is not a working UTF-8 one.
        EXPECT_EQ(ascii, !l.braille) << l.locale << "\n" << shown.err;
        // The top row starts with the maximum, 255, and the axis mark, which is non-ASCII in the
        // braille case and "+" otherwise.
        EXPECT_EQ(top.find(l.braille ? "255 \u2524" : "255 +"), 0u) << l.locale << ": " << top;
    }
}

TEST_F(CliRun, StatsGoToStandardErrorOnly) {
    // 8 points over 0..256 give a midpoint of 128. Index 1 is 128 + 128·0.707 ≈ 219, the step of
    // +91; index 2 is the top, 256; index 6 is the bottom, 0.
    const std::string table = "--wave 'Complete Sinus' --points 8 --min 0 --max 256 --format csv";
    const RunResult plain = run(table);
    const RunResult counted = run(table + " --stats");
    ASSERT_EQ(counted.status, 0) << counted.err;
    EXPECT_EQ(counted.out, plain.out);
    // The whole standard error is compared: the statistics plus the warning that the single value
    // 256 alone forces 16 bits.
    EXPECT_EQ(counted.err, "values: 8\n"
                           "minimum: 0 at index 6\n"
                           "maximum: 256 at index 2\n"
                           "largest step: +91 (index 0 to 1)\n"
                           "warning: 256 at index 2 sits on the range's maximum and needs 16 "
                           "bits, where every other value fits 8 (0..255); --max 255 keeps the "
                           "table in 8 bits\n");
}

TEST_F(CliRun, LayoutOutsideTheTableWritesNothing) {
    const fs::path file = dir / "keep.txt";
    { std::ofstream(file) << "precious"; }
    // 64 values have indices 0..63, so 0:65 runs past the end. It is a usage error, exit 2, and
    // --stats prints nothing because the whole message is the one line.
    const RunResult r = run("--points 64 --keep 0:65 --stats -o " + file.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "brevolin-cli: --keep 0:65 is outside the table of 64 values (indices "
                     "0..63) (try --help)\n");
    EXPECT_EQ(readFile(file), "precious");
}

TEST_F(CliRun, PngIsWrittenOnlyWhenEverythingSucceeded) {
    const fs::path png = dir / "view.png";
    { std::ofstream(png) << "old picture"; }
    // A value outside the asked width stops the run before the picture is written.
    const RunResult bad = run("--max 1000 --format ca65 --hex-width byte --png " + png.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(readFile(png), "old picture");

    const RunResult r = run("--wave 2 --points 10 --format csv --png " + png.string());
    // BREVOLIN_CLI_HAS_PNG tells whether this build has a renderer to find; the expectations split
    // on it.
    if (BREVOLIN_CLI_HAS_PNG) {
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The first eight bytes are the PNG file signature, which shows that a real picture
        // replaced the old bytes.
        EXPECT_EQ(readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
        // Asking for a picture must not change the table on standard output.
        EXPECT_EQ(r.out, run("--wave 2 --points 10 --format csv").out);
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("--png needs the renderer brevolin-png-render"), std::string::npos)
            << r.err;
        EXPECT_EQ(readFile(png), "old picture");
    }
}

// ---- the files of one run ----------------------------------------------------------

namespace {

// Lists only the folder's direct entries by name, for exact comparisons of which files a run left
// behind.
std::set<std::string> namesIn(const fs::path &dir) {
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// The program path quoted once, at static initialisation, for the command lines given to runShell.
const std::string kCli = brevolin::cli::shellQuote(BREVOLIN_CLI_PATH);

} // namespace

TEST_F(CliRun, StandardOutputNamesWriteTheStreamAsItIs) {
    const std::string table = run("--points 8 --format csv").out;
    ASSERT_FALSE(table.empty());
    // Every name that reaches the process's own standard output.
    for (const char *name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        { std::ofstream(dir / "build.log") << "log line\n"; }
        // Standard output is opened in append mode onto build.log. Opening any of these names anew
        // with truncation would empty the log, so the surviving log line shows the generator
        // writes to the stream it was given.
        const RunResult r = runShell(dir, kCli + " --points 8 --format csv -o " +
                                              std::string(name) + " >> build.log");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir / "build.log"), "log line\n" + table) << "appended, not replaced";
        // "-" means standard output and must never create a file with that name.
        EXPECT_FALSE(fs::exists(dir / "-"));
    }
}

// Each case makes the binary fail in a different way after the text file has been named.
TEST_F(CliRun, OneRunIsOneTransaction) {
    const fs::path text = dir / "t.txt";
    const struct {
        std::string option;
        std::string err;
    } cases[] = {
        {"--binary /dev/full", "brevolin-cli: /dev/full: No space left on device.\n"},
        {"--binary " + (dir / "gone" / "t.bin").string(),
         "brevolin-cli: " + (dir / "gone" / "t.bin").string() + ": No such file or directory.\n"},
        {"--binary " + dir.string(), "brevolin-cli: " + dir.string() + ": Is a directory.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        { std::ofstream(text) << "old text"; }
        // run() keeps its capture files in the temporary folder, so the test folder should hold
        // t.txt and nothing else.
        const RunResult r = run("--points 8 -o " + text.string() + " " + c.option);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(readFile(text), "old text");
        // Exactly t.txt remains: no temporary for the text or the binary is left behind.
        EXPECT_EQ(namesIn(dir), std::set<std::string>{"t.txt"});
    }
}

// Every pair names one file twice: by a relative and a ./ path, by a link and its target, as - and
// /dev/stdout, and as -o and --png.
TEST_F(CliRun, SameFileNamedTwiceIsAUsageError) {
    { std::ofstream(dir / "target.bin") << "old"; }
    fs::create_symlink("target.bin", dir / "link.bin");
    for (const char *outputs : {"-o ./same --binary same", "-o link.bin --binary target.bin",
                                "-o - --binary /dev/stdout", "-o t.txt --png ./t.txt"}) {
        SCOPED_TRACE(outputs);
        const RunResult r = runShell(dir, kCli + " " + outputs);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("name the same file"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(readFile(dir / "target.bin"), "old");
        // sh_out and sh_err are runShell's own capture files. Any other new name would be a file
        // the refused run created.
        EXPECT_EQ(namesIn(dir),
                  (std::set<std::string>{"target.bin", "link.bin", "sh_out", "sh_err"}));
    }
}

// The generator writes the text file's temporary, then stops at a FIFO that
// is opened but never read; the signal comes while it waits there.
TEST_F(CliRun, InterruptLeavesNoTemporary) {
    // A FIFO as the binary target blocks the writer until a reader opens it and then while nobody
    // reads, which holds the generator mid-run.
    const fs::path text = dir / "big.txt", fifo = dir / "pipe";
    for (const int sig : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        { std::ofstream(text) << "old text"; }
        // mkfifo fails if the name exists; the FIFO is removed at the end of each round so the
        // next signal can make it again.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Flushes the test's buffered output before fork, so the child cannot write out a copy of
        // it.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A test run started with the signal ignored (a background job)
            // would hand that on, and the generator leaves an ignored signal alone.
            std::signal(sig, SIG_DFL);
            // The generator's output is thrown away so that it cannot mix into the test's own
            // output.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            // 128 KiB of binary: more than a pipe holds.
            ::execl(BREVOLIN_CLI_PATH, BREVOLIN_CLI_PATH, "--points", "32768", "--width", "4", "-o",
                    text.c_str(), "--binary", fifo.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        // Opening for reading blocks until the child opens its end for writing. By then the text
        // file's temporary exists and the child sits blocked, since 32768 values of 4 bytes outrun
        // what the pipe holds.
        const int reader = ::open(fifo.c_str(), O_RDONLY); // waits for the writer
        ::kill(pid, sig);
        // The child must die by the same signal and not exit normally, so the generator removes
        // its temporary and then lets the signal end it.
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(reader);
        // A shell shows this as 128 + sig.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        EXPECT_EQ(readFile(text), "old text");
        // Only the old file and the FIFO remain, and the old file keeps its contents.
        EXPECT_EQ(namesIn(dir), (std::set<std::string>{"big.txt", "pipe"}));
        fs::remove(fifo);
    }
}

// Permission bits decide nothing for root, and CI runs as root: each case
// runs the generator in a child that has dropped to uid and gid 65534 (as the
// current user when not run as root).
TEST_F(CliRun, WhatTheUserMayWriteDecidesNotTheFolder) {
    // Only as root can a file belong to another user, and only then does the child drop to uid
    // 65534.
    const bool root = ::geteuid() == 0;
    // The uid and gid the child runs as under root; the file and folder of a case are handed to it
    // so they count as the user's own.
    const uid_t nobody = 65534;
    const struct {
        const char *name;
        bool othersFile;
        fs::perms folderMode, fileMode;
        int status;
    } cases[] = {
        {"read-only file of one's own", false, fs::perms(0755), fs::perms(0444), 1},
        {"root's file in a folder anyone may write", true, fs::perms(0777), fs::perms(0644), 1},
        {"writable file in a folder that takes no new files", false, fs::perms(0555),
         fs::perms(0644), 0},
    };
    // The folders below must stay reachable by the dropped user, whatever the temporary folder's
    // mode.
    fs::permissions(dir, fs::perms(0755));
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without root the test cannot create a file owned by someone else, so that case is
        // skipped.
        if (c.othersFile && !root)
            continue;
        // A fresh folder per case, so each case's leftover names are checked on their own.
        const fs::path folder = dir / ("case" + std::to_string(row++));
        const fs::path file = folder / "t.txt";
        fs::create_directory(folder);
        { std::ofstream(file) << "old text"; }
        // As root, the file and folder are given to 65534, so after the drop they are "one's own"
        // and the permission bits decide.
        if (root && !c.othersFile) {
            ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
            ASSERT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
        }
        fs::permissions(file, c.fileMode);
        fs::permissions(folder, c.folderMode);
        const fs::path errFile = dir / "err.txt";
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Opened before the privileges are dropped, so the child can still write its message
            // into the root-owned test folder.
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            ::dup2(err, 2);
            // The order matters: once setuid has dropped root, the process may no longer change
            // its groups or gid. Exit 250 marks a failed drop, which the status check then
            // reports.
            if (root &&
                (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                ::_exit(250);
            ::execl(BREVOLIN_CLI_PATH, BREVOLIN_CLI_PATH, "--points", "8", "-o", file.c_str(),
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // An abnormal end would mean a crash, not a refusal.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        // Gives the folder its write bit back, so reading and TearDown's removal work for a
        // non-root run.
        fs::permissions(folder, fs::perms(0755));
        // Success in a folder that takes no new files means the table went into the existing file
        // itself, since no new file could be made there.
        if (c.status == 0) {
            EXPECT_NE(readFile(file), "old text");
        } else {
            EXPECT_EQ(readFile(file), "old text");
            EXPECT_EQ(readFile(errFile),
                      "brevolin-cli: " + file.string() + ": Permission denied.\n");
        }
        // No temporary or other new name is left in the case's folder, whichever way the run went.
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"t.txt"});
    }
}

// A width holds a table only in one reading of its bits: the minimum and the
// maximum never come out as the same bits.
TEST_F(CliRun, WidthsNeverMergeTwoValues) {
    const std::string sine = "--wave 'Complete Sinus' --points 8 ";
    // z80 has no width that holds -32768 beside 32768.
    const RunResult z80 = run("--points 4 --min -32768 --max 32768 --format z80");
    EXPECT_EQ(z80.status, 1);
    EXPECT_EQ(z80.out, "");
    EXPECT_NE(z80.err.find("does not fit a word, the widest in format z80"), std::string::npos)
        << z80.err;

    // auto takes words for -100..200, an explicit byte width stops the run.
    const RunResult words = run(sine + "--min -100 --max 200 --format ca65-hex");
    ASSERT_EQ(words.status, 0) << words.err;
    EXPECT_EQ(words.out.rfind("sinus: .word $", 0), 0u) << words.out;
    const RunResult bytes = run(sine + "--min -100 --max 200 --format ca65-hex --hex-width byte");
    EXPECT_EQ(bytes.status, 1);
    // A byte holds -128..127 signed or 0..255 unsigned. -56 needs the first reading and 156 the
    // second, so no one reading holds both.
    EXPECT_NE(bytes.err.find("value -56 at index 5 does not fit a byte (-128..127 or 0..255) "
                             "beside value 156 at index 1"),
              std::string::npos)
        << bytes.err;

    // The same for binary tables and split tables.
    const fs::path bin = dir / "t.bin";
    const RunResult packed = run(sine + "--min -128 --max 255 --binary " + bin.string());
    ASSERT_EQ(packed.status, 0) << packed.err;
    // The range -128..255 needs two bytes per value, so 8 values take 16 bytes.
    EXPECT_EQ(fs::file_size(bin), 16u) << "two bytes a value";
    EXPECT_EQ(run(sine + "--min -128 --max 255 --binary " + bin.string() + " --width 1").status, 1);
    // -128..127 fits a signed byte, so the same 8 values in one byte each succeed.
    EXPECT_EQ(run(sine + "--min -128 --max 127 --binary " + bin.string() + " --width 1").status, 0);
    const RunResult split = run(sine + "--min -32768 --max 32768 --format ca65-hex --split lohi");
    EXPECT_EQ(split.status, 1);
    // The split halves share one 16-bit reading, which the 17-bit range overflows.
    EXPECT_NE(split.err.find("does not fit 16 bits"), std::string::npos) << split.err;
}

TEST_F(CliRun, CsvIsOneRecordPastTheOtherRowsLineLength) {
    // Counts around the 16-bit boundary and past it; the CSV must stay one record whatever its
    // length.
    for (const int points : {65535, 65536, 131070}) {
        const RunResult r = run("--points " + std::to_string(points) + " --format csv");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << points;
        ASSERT_GE(r.out.size(), 2u);
        EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
        EXPECT_EQ(r.out.find(' '), std::string::npos);
        // Every value must be present: no line break or wrap may have swallowed or split one.
        EXPECT_EQ(csvNumbers(r.out).size(), static_cast<std::size_t>(points));
    }
}

TEST_F(CliRun, PreviewWidthIsBoundedAndItsWriteChecked) {
    const std::string table = "--wave 'Complete Sinus' --points 50 --format c --preview";
    // Values far beyond any terminal, one of them larger than a 32-bit int. The plot must stay
    // within bounds and not fail.
    for (const char *columns : {"200000000", "100000000", "2147483647", "99999999999"}) {
        ::setenv("COLUMNS", columns, 1);
        const RunResult r = run(table);
        ::unsetenv("COLUMNS");
        ASSERT_EQ(r.status, 0) << columns << ": " << r.err.substr(0, 200);
        const std::string top = r.err.substr(0, r.err.find('\n'));
        const auto width = std::count_if(top.begin(), top.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        });
        // The width is held between 24 and 1000 characters whatever COLUMNS says.
        EXPECT_LE(width, 1000) << columns;
        EXPECT_GE(width, 24) << columns;
        // A bound on the whole preview, so a huge COLUMNS cannot produce huge output.
        EXPECT_LT(r.err.size(), 200000u) << columns;
    }
    // Standard error that takes nothing: the plot is lost, so the run fails.
    const std::string command =
        std::string(BREVOLIN_CLI_PATH) + " " + table + " >/dev/null 2>/dev/full";
    // With stderr at /dev/full the plot cannot be written, and --preview makes that a failure of
    // the run.
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    const int plain = std::system(
        (std::string(BREVOLIN_CLI_PATH) + " --points 5 >/dev/null 2>/dev/full").c_str());
    // Without --preview the generator writes nothing to standard error, so a full one does not
    // matter.
    EXPECT_EQ(WEXITSTATUS(plain), 0) << "without --preview nothing goes to standard error";
}

TEST_F(CliRun, DoubleDashEndsTheOptions) {
    const RunResult r = run("--wave 'Complete Sinus' --points 4 --min 0 --max 100 --format csv --");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "50,100,50,0\r\n");
    // After --, "--points" is an operand, not an option, and operands are refused as a usage
    // error.
    EXPECT_EQ(run("-- --points 4").status, 2);
    const RunResult help = run("-h");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("-o, --output FILE"), std::string::npos);
    EXPECT_NE(help.out.find("-h, --help"), std::string::npos);
}

// A program name and a file name that a comment cannot hold as they are: the
// header keeps every line a comment, and its command still makes the same
// bytes again.
TEST_F(CliRun, HeaderWithHostileProgramAndFileNames) {
    // A program name holding a line break and bytes that are not valid UTF-8. The header would
    // copy it as it stands unless it is made safe.
    const std::string program = "bre\nvolin\xE2\x80\xA8"
                                "cli\xE4";
    const fs::path link = dir / program;
    // Invoked through this link, the generator sees the awkward name as its program name.
    fs::create_symlink(BREVOLIN_CLI_PATH, link);
    const struct {
        const char *format;
        const char *comment;
        const char *file;
    } cases[] = {
        {"python", "#", "t\xE4\xE2\x80\xA8.py"},
        {"js", "//", "t\xE2\x80\xA9\xFF.js"},
        {"c", "//", "t\xC3\xBC\\.c"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        const fs::path file = dir / c.file;
        const std::string command = brevolin::cli::shellQuote(link.string()) +
                                    " --wave 2 --points 20 --min -5 --max 5 --header --format " +
                                    c.format + " -o " + brevolin::cli::shellQuote(file.string());
        const RunResult first = runShell(dir, command);
        ASSERT_EQ(first.status, 0) << first.err;
        const std::string bytes = readFile(file);
        // The two header lines are comments holding nothing the comment
        // cannot keep: no line breaks of any kind, no bytes that are not UTF-8.
        const std::size_t headerEnd = bytes.find('\n', bytes.find('\n') + 1);
        const std::string header = bytes.substr(0, headerEnd);
        std::string line2 = header.substr(header.find('\n') + 1);
        // Dropped before the byte checks, so that the expected CR LF ending is not mistaken for a
        // forbidden CR inside the line.
        if (!line2.empty() && line2.back() == '\r')
            line2.pop_back(); // the editor's rows end their lines in CR LF
        EXPECT_EQ(line2.rfind(std::string(c.comment) + " ", 0), 0u) << line2;
        // None of the awkward bytes from the program or file name may appear in the comment line
        // as they stand.
        for (const char *bad : {"\xE4", "\xFF", "\xE2\x80\xA8", "\xE2\x80\xA9", "\r"})
            EXPECT_EQ(line2.find(bad), std::string::npos) << line2;
        if (std::string(c.format) == "c") {
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char ch) {
                return (static_cast<unsigned char>(ch)) < 0x80;
            })) << "the editor's rows stay ASCII";
        }
        fs::remove(file);
        // The escaped command must still reach the same link and the same file name, or the bytes
        // would differ.
        const RunResult again = runShell(dir, headerCommand(bytes, c.comment));
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(readFile(file), bytes);
    }
}

// The generator loads no Qt; --png finds its renderer beside the program
// first, then in the installation's libexec folder, and without one fails
// before any file is touched.
TEST_F(CliRun, GeneratorLinksNoQt) {
    // readelf -d prints the dynamic section, with one NEEDED entry per library the program loads.
    const RunResult r = runShell(dir, std::string("readelf -d ") + BREVOLIN_CLI_PATH);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("libQt"), std::string::npos) << r.out;
    // Linked statically (as released) it loads no library at all; the
    // sanitizer builds link the C++ library and no more.
    if (r.out.find("(NEEDED)") != std::string::npos)
        EXPECT_NE(r.out.find("libstdc++"), std::string::npos) << r.out;
    else
        EXPECT_NE(r.out.find("PIE"), std::string::npos) << "a static program, loaded anywhere\n"
                                                        << r.out;
}

TEST_F(CliRun, PngRendererIsLookedForBesideTheProgramThenInLibexec) {
    // An installation in miniature: prefix/bin and prefix/libexec/brevolin.
    const fs::path bin = dir / "prefix/bin", libexec = dir / "prefix/libexec/brevolin";
    fs::create_directories(bin);
    // The program is copied, not linked, so the renderer search starts from the copy's own folder.
    fs::copy_file(BREVOLIN_CLI_PATH, bin / "brevolin-cli");
    const fs::path png = dir / "view.png", text = dir / "table.txt";
    { std::ofstream(png) << "old picture"; }
    { std::ofstream(text) << "old table"; }
    const std::string cli = (bin / "brevolin-cli").string();
    const std::string args = " --points 8 -o " + text.string() + " --png " + png.string();

    // No renderer in either place: exit 1 with a message that names both folders looked in, and
    // neither the text nor the picture is written.
    RunResult r = runShell(dir, cli + args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brevolin-cli: --png needs the renderer brevolin-png-render, which is not "
                     "installed (looked in " +
                         bin.string() + " or " + libexec.string() + ").\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(png), "old picture");
    EXPECT_EQ(readFile(text), "old table");

    // A renderer that fails: its message is the generator's, nothing is written.
    fs::create_directories(libexec);
    {
        // The script drains its input so the generator can finish writing to it, then fails with
        // its own message on standard error.
        std::ofstream(libexec / "brevolin-png-render")
            << "#!/bin/sh\ncat >/dev/null\necho 'broken renderer' >&2\nexit 1\n";
    }
    // The renderer must be executable to be run; owner_all gives read, write and execute to the
    // owner.
    fs::permissions(libexec / "brevolin-png-render", fs::perms::owner_all);
    r = runShell(dir, cli + args);
    EXPECT_EQ(r.status, 1);
    // The renderer's line becomes the generator's message, with the program prefix and a final
    // period.
    EXPECT_EQ(r.err, "brevolin-cli: broken renderer.\n");
    EXPECT_EQ(readFile(png), "old picture");
    EXPECT_EQ(readFile(text), "old table");

#ifdef BREVOLIN_PNG_RENDER_PATH
    // The real renderer beside the program wins over the broken one.
    fs::copy_file(BREVOLIN_PNG_RENDER_PATH, bin / "brevolin-png-render");
    // Both renderers exist now; success shows the one beside the program was chosen over the
    // broken one in libexec.
    r = runShell(dir, cli + args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    // With the renderer present the text is written as well, with the same bytes as standard
    // output.
    EXPECT_EQ(readFile(text), run("--points 8").out);
    // And alone in libexec it is found there.
    fs::remove(bin / "brevolin-png-render");
    fs::copy_file(BREVOLIN_PNG_RENDER_PATH, libexec / "brevolin-png-render",
                  fs::copy_options::overwrite_existing);
    // Removed first, so the signature check below proves a picture written by this run.
    fs::remove(png);
    r = runShell(dir, cli + args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
#endif
}

namespace {

// A catalogue row written as a formula, with the same settings before it.
struct FormulaRun {
    // Used as the parameter's printable name for the test.
    const char *name;
    const char *row;     // --wave SPEC of the row
    const char *formula; // --wave SPEC of the formula
    const char *rest;    // the other options
};

// Each row is a catalogue pattern next to a formula meant to draw the same shape, with the same
// slot settings in front of it.
const FormulaRun kFormulaRuns[] = {
    {"Row2", "2", "expr=sin(x*pi/90)", "--points 64 --format c"},
    {"Row3", "3,phases=3,shift=45", "phases=3,shift=45,expr=sin(x*pi/90)*cos(x*pi/45)",
     "--points 1000 --min -128 --max 127 --format 6502-hex"},
    {"Row9", "9,start=20,end=90,invert",
     "start=20, end=90, invert, expr=(sin(x*pi/45)*cos(x*pi/90))*cos(x*pi/90)",
     "--points 300 --min -32768 --max 32767 --format rust-hex --stretch"},
    {"Row13", "13,phases=5,shift=170,noise=40",
     "phases=5,shift=170,noise=40,expr=(-cos(x*pi/22.5)*sin(x*pi/90))*sin(x*pi/90)",
     "--points 4096 --max 1023 --format json --seed 7"},
    {"Row19", "19,phases=16,invert", "invert,phases=16,expr=sin(x*pi/45)+cos(x*pi/90)",
     "--points 100000 --min -100 --max 100 --format csv"},
};

class CliFormula : public ::testing::TestWithParam<FormulaRun> {};

TEST_P(CliFormula, SameBytesAsTheRow) {
    const FormulaRun &c = GetParam();
    // The spec is single-quoted, so commas and parentheses reach the generator as one argument.
    const RunResult row = run(std::string("--wave '") + c.row + "' " + c.rest);
    const RunResult formula = run(std::string("--wave '") + c.formula + "' " + c.rest);
    ASSERT_EQ(row.status, 0) << row.err;
    ASSERT_EQ(formula.status, 0) << formula.err;
    // A real table, so two empty or failed outputs cannot pass as equal.
    EXPECT_GT(row.out.size(), 50u);
    // EXPECT_TRUE with == reports only true or false, where EXPECT_EQ would print both outputs in
    // full, up to 100000 values each.
    EXPECT_TRUE(row.out == formula.out);
}

// The name field becomes the instance's suffix in the test name.
INSTANTIATE_TEST_SUITE_P(Rows, CliFormula, ::testing::ValuesIn(kFormulaRuns),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

TEST_F(CliRun, FormulaTakesTheRestOfTheSpecCommasIncluded) {
    // The commas inside max(...) belong to the formula; max= and min= before
    // expr= are its bounds. Both halves: max(sin, 0) between -1 and 1.
    const RunResult clipped =
        run("--wave 'phases=2,max=1,min=-1,expr=max(sin(x*pi/90),0)' --points 8 --format csv");
    ASSERT_EQ(clipped.status, 0) << clipped.err;
    // The bounds -1..1 put 0 at 128 and 1 at 255. Two cycles in 8 points give 0, 1, 0, clipped -1,
    // twice over, hence 255 at indices 1 and 5 and 128 elsewhere.
    EXPECT_EQ(clipped.out, "128,255,128,128,128,255,128,128\r\n");
}

// A formula value beyond its bounds at a sampled angle: hand bounds half
// the wave's height, and a spike between the angles the bounds scan looks
// at. Exit 1 with the value, angle and index, and no table over the file.
TEST_F(CliRun, FormulaValueBeyondItsBoundsExitsOneAndLeavesTheFileAlone) {
    const fs::path file = dir / "keep.s";
    { std::ofstream(file) << "precious"; }
    const struct {
        const char *args;
        const char *err;
    } cases[] = {
        {"--wave 'max=.5,min=-.5,expr=sin(x*pi/90)' --points 256",
         "brevolin-cli: slot A: value 0.514102744193222 at x = 15.46875 (index 22) is outside the "
         "formula's bounds -0.5..0.5 and gives 259 outside the range 0..255.\n"},
        {"--wave 2 --wave 'expr=1/((x-0.17578125)^2+1e-30)' --points 1024",
         "brevolin-cli: slot B: value 1E30 at x = 0.17578125 (index 1) is outside the formula's "
         "bounds 0.0000309246..16000000000000 and gives a value far outside the range 0..255.\n"},
    };
    for (const auto &c : cases) {
        const RunResult r =
            run(std::string(c.args) + " --min 0 --max 255 --format ca65 -o " + file.string());
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(readFile(file), "precious");
    }
}

// The formula of the attack: 4 KB of x^.5 would keep the check busy for
// more than a minute. Refused before it starts.
TEST_F(CliRun, CostlyFormulaIsRefusedBeforeItsCheck) {
    std::string costly = "x^.5";
    // Starts at 4 characters and adds 5 per term while the total stays within 4096: 4 + 5·818 =
    // 4094, so 819 terms of x^.5.
    while (costly.size() + 5 <= 4096)
        costly += "+x^.5";
    const RunResult r = run("--wave 'expr=" + costly + "' --points 16");
    // The cost check runs before any evaluation, so the refusal is a usage error with exit 2.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("': formula too costly: its check would do 84356 units of work at each "
                         "of 184003 angles, over the limit of 2048 (most of it in 819 powers "
                         "with a fractional, large or computed exponent) (try --help)\n"),
              std::string::npos)
        << r.err.substr(r.err.size() - 300);
}

struct FormulaFault {
    const char *name;
    const char *waveText;
    const char *message; // the one line on standard error
};

class CliFormulaFault : public ::testing::TestWithParam<FormulaFault> {};

// The wave spec is the only option, so each fault lies in the spec alone.
TEST_P(CliFormulaFault, ExitsTwoWithOneLine) {
    const RunResult r = run(std::string("--wave '") + GetParam().waveText + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    // Compares the text up to " (try --help)". If that suffix is missing, find returns npos and
    // the whole message is compared.
    EXPECT_EQ(r.err.substr(0, r.err.find(" (try --help)")), GetParam().message);
}

// Each case is a spec and the one message it must give: a syntax error with its column, an
// undefined value, misplaced or unknown settings, or a setting out of range.
const FormulaFault kFormulaFaults[] = {
    {"Unfinished", "expr=sin(",
     "brevolin-cli: --wave 'expr=sin(': column 5: expected a number, x, pi, a function or '(', "
     "found the end of the formula"},
    {"Undefined", "expr=sqrt(x-90)",
     "brevolin-cli: --wave 'expr=sqrt(x-90)': the value at x = 0 is undefined (outside the domain "
     "of a function)"},
    {"SettingAfterFormula", "expr=sin(x*pi/90),phases=2",
     "brevolin-cli: --wave 'expr=sin(x*pi/90),phases=2': column 13: ',' outside min( ) or max( )"},
    {"BoundWithoutFormula", "2,max=1",
     "brevolin-cli: --wave '2,max=1': max is only for a formula (expr=)"},
    {"BadBound", "max=1x,expr=x",
     "brevolin-cli: --wave 'max=1x,expr=x': max: column 2: expected the end after the number, "
     "found 'x'"},
    {"PatternAndFormula", "2,expr=x", "brevolin-cli: --wave '2,expr=x': unknown setting '2'"},
    {"BadSettingBefore", "phases=17,expr=x",
     "brevolin-cli: --wave 'phases=17,expr=x': phases: 17 is out of range 1..16"},
};

// The name field names each instance, so a failure reports which fault it was.
INSTANTIATE_TEST_SUITE_P(Faults, CliFormulaFault, ::testing::ValuesIn(kFormulaFaults),
                         [](const auto &info) { return std::string(info.param.name); });
