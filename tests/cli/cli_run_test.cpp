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

// Outcome of one run of the generator: status holds the exit code, or -1 when the process did not
// exit normally (for example when a signal ended it), so it never matches an expected 0, 1 or 2.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads the whole file in binary mode so that "\r\n" line ends reach the comparisons unchanged. A
// file that cannot be opened gives an empty string.
std::string readFile(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the generator through the shell with stdout and stderr redirected to temporary files, then
// reads and deletes them. The file names carry the process id, so separate test processes do not
// share them. Successive calls in one process reuse the same names one after another. args is
// pasted into the command unquoted, so callers quote values with spaces themselves, as in
// 'Complete Sinus'.
RunResult run(const std::string &args) {
    const fs::path dir = fs::temp_directory_path();
    const fs::path out = dir / ("cli_out_" + std::to_string(::getpid()));
    const fs::path err = dir / ("cli_err_" + std::to_string(::getpid()));
    const std::string cmd =
        std::string(BREVOLIN_CLI_PATH) + " " + args + " >" + out.string() + " 2>" + err.string();
    // std::system returns a wait status, not the exit code; WIFEXITED and WEXITSTATUS decode it.
    const int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

// Each test gets a scratch folder named by the process id. TearDown removes it with everything in
// it, including the sh_out and sh_err files that runShell leaves behind.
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

// Four points over 0..100 give one CSV line ending in "\r\n". Stderr must stay empty on success.
TEST_F(CliRun, WritesTheTableAsTheEditorSavesIt) {
    const RunResult r = run("--wave 'Complete Sinus' --points 4 --min 0 --max 100 --format csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "50,100,50,0\r\n");
    EXPECT_EQ(r.err, "");
}

// The same arguments run once to stdout and once with -o. With -o nothing goes to stdout, and the
// file must hold exactly the bytes stdout got without it.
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
    // rfind with start position 0 can only match at the very beginning, so this checks that the
    // output starts with the C array opener.
    EXPECT_EQ(toStdout.out.rfind("int sinus[] = {", 0), 0u);
}

// Two runs with seed 7 must match byte for byte, and seed 8 must give different noise.
TEST_F(CliRun, SeedMakesNoiseReproducible) {
    const std::string args = "--wave 2,noise=50 --wave 7,noise=9 --points 64 --format csv";
    const RunResult a = run(args + " --seed 7");
    const RunResult b = run(args + " --seed 7");
    const RunResult c = run(args + " --seed 8");
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
}

// An invalid option value exits with 2, writes nothing to stdout, and gives exactly one line on
// stderr that names the option.
TEST_F(CliRun, BadOptionExitsTwoWithOneLine) {
    const RunResult r = run("--points 0");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--points"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// The target file is filled first so the test can show that a failed run leaves an existing -o
// file as it was.
TEST_F(CliRun, EngineErrorExitsOneAndLeavesTheFileAlone) {
    const fs::path file = dir / "keep.txt";
    { std::ofstream(file) << "precious"; }
    // One point combined with --stretch makes the engine fail; the expected message is the program
    // name, then the engine's text.
    const RunResult r = run("--points 1 --stretch -o " + file.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brevolin-cli: Invalid floating point operation.\n");
    EXPECT_EQ(readFile(file), "precious");
}

// The folder "missing" is never created, so opening the -o target fails and the run exits with 1.
TEST_F(CliRun, UnwritableTargetReportsTheFileError) {
    const RunResult r = run("-o " + (dir / "missing" / "t.txt").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brevolin-cli: File not found.\n");
}

// Each pattern and format takes one line; formats are listed as index, name and description
// separated by tabs. The counts, 42 pattern lines and 35 format lines, are fixed here.
TEST_F(CliRun, ListsAndHelp) {
    const RunResult patterns = run("--list-patterns");
    EXPECT_EQ(patterns.status, 0);
    EXPECT_EQ(std::count(patterns.out.begin(), patterns.out.end(), '\n'), 42);
    EXPECT_NE(patterns.out.find("41\tBonus F(x): Blunted peak\n"), std::string::npos);
    const RunResult formats = run("--list-formats");
    EXPECT_NE(formats.out.find("9\tpascal\tDelphi\n"), std::string::npos);
    EXPECT_NE(formats.out.find("10\tca65\tca65\n"), std::string::npos);
    EXPECT_NE(formats.out.find("34\tjson\tJSON (a plain array)\n"), std::string::npos);
    EXPECT_EQ(std::count(formats.out.begin(), formats.out.end(), '\n'), 35);
    EXPECT_EQ(run("--help").status, 0);
    EXPECT_EQ(run("--version").out, "brevolin-cli 1.0\n");
}

// ---- the generator's options ---------------------------------------------------

namespace {

// Runs a command line through /bin/sh in dir, as a Makefile rule would.
RunResult runShell(const fs::path &dir, const std::string &command) {
    // These files stay in dir after the call; the fixture's TearDown removes them.
    const fs::path out = dir / "sh_out", err = dir / "sh_err";
    // The outer shell changes into dir, then hands the command as one shellQuote'd argument to
    // /bin/sh -c. The inner shell therefore parses the text exactly as written, and relative paths
    // resolve from dir.
    const std::string full = "cd '" + dir.string() + "' && /bin/sh -c " +
                             brevolin::cli::shellQuote(command) + " >" + out.string() + " 2>" +
                             err.string();
    const int raw = std::system(full.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

// The command in a header: the second comment line, without its opener.
std::string headerCommand(const std::string &text, const std::string &comment) {
    // The command sits on the second line of the output. These find calls assume the text holds at
    // least two line ends.
    const std::size_t first = text.find('\n');
    const std::size_t second = text.find('\n', first + 1);
    std::string line = text.substr(first + 1, second - first - 1);
    // CRLF formats leave a '\r' at the end of the line; it is dropped so the rerun's command ends
    // where the typed one would.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The line must start with the format's comment opener and one space. What follows that prefix
    // is returned as the command.
    EXPECT_EQ(line.rfind(comment + " ", 0), 0u) << line;
    return line.substr(comment.size() + 1);
}

// Splits on commas only. std::stoll skips leading white space and stops at the first non-digit, so
// the line end attached to the last item is ignored.
std::vector<std::int64_t> csvNumbers(const std::string &csv) {
    std::vector<std::int64_t> out;
    std::istringstream in(csv);
    for (std::string item; std::getline(in, item, ',');)
        out.push_back(std::stoll(item));
    return out;
}

} // namespace

// For each format the comment opener is the one its header line starts with. The command read from
// that header must contain --header itself, otherwise the rerun would lack the header line and its
// bytes would differ.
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
        const std::string command = headerCommand(first.out, c.comment);
        EXPECT_NE(command.find("--header"), std::string::npos) << command;
        const RunResult again = runShell(dir, command);
        ASSERT_EQ(again.status, 0) << command << "\n" << again.err;
        EXPECT_EQ(again.out, first.out);
    }

    // Written to a file whose name needs quoting: running the header's
    // command replaces it with the same bytes.
    const fs::path file = dir / "it's a table.s";
    // The file name holds a quote and spaces. It is quoted for this run's shell, and the header
    // must record it quoted well enough that sh -c rebuilds the same path.
    const RunResult toFile =
        run("--wave 'Whatever,noise=20' --seed 5 --format z80-hex --header -o " +
            brevolin::cli::shellQuote(file.string()));
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    const std::string bytes = readFile(file);
    // The file is deleted before the rerun so the comparison proves the header command writes it
    // again, not that an old file survived.
    fs::remove(file);
    const RunResult again = runShell(dir, headerCommand(bytes, ";"));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readFile(file), bytes);
}

TEST_F(CliRun, BinaryTableAloneOrBesideTheText) {
    const std::string table = "--wave 'Complete Sinus' --points 64 --min -300 --max 300";
    const RunResult csv = run(table + " --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::int64_t> values = csvNumbers(csv.out);
    ASSERT_EQ(values.size(), 64u);

    // Only the binary file: nothing on standard output.
    const fs::path bin = dir / "t.bin";
    // --binary without -o writes only the binary file; stdout stays empty.
    const RunResult alone = run(table + " --binary " + bin.string() + " --width 2 --endian big");
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.out, "");
    std::string expected;
    for (const std::int64_t v : values) {
        // Big-endian, two bytes per value: high byte first. The cast to unsigned gives two's
        // complement, so -300 becomes 0xFE then 0xD4.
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
    // With --split lohi the expected 128 bytes are the 64 low bytes followed by the 64 high bytes.
    std::string split(128, '\0');
    for (std::size_t i = 0; i < 64; ++i) {
        split[i] = static_cast<char>(static_cast<std::uint64_t>(values[i]) & 0xFF);
        split[64 + i] = static_cast<char>((static_cast<std::uint64_t>(values[i]) >> 8) & 0xFF);
    }
    EXPECT_EQ(readFile(bin), split);
    const std::string lines = readFile(text);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
}

TEST_F(CliRun, ValueOutsideTheWidthFailsAndWritesNoFile) {
    const fs::path text = dir / "keep.s", bin = dir / "keep.bin";
    { std::ofstream(text) << "old text"; }
    { std::ofstream(bin) << "old bin"; }
    // The Complete Sinus over 0..300 yields 256 at index 1, which a byte cannot hold. The run must
    // fail before either existing file is replaced.
    const RunResult r = run("--wave 'Complete Sinus' --points 8 --min 0 --max 300 --format ca65 "
                            "--hex-width byte -o " +
                            text.string() + " --binary " + bin.string());
    EXPECT_EQ(r.status, 1);
    // The message gives the value, its index and the byte's allowed range -128..255.
    EXPECT_EQ(r.err, "brevolin-cli: value 256 at index 1 does not fit a byte (-128..255).\n");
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

// The preview goes to stderr only, so stdout must equal a plain run's bytes. COLUMNS is set in
// this process before the run so the child inherits it. It is removed straight after so later runs
// are not sized by it.
TEST_F(CliRun, PreviewGoesToStandardErrorOnly) {
    const std::string table = "--wave 'Complete Sinus' --points 50 --format c";
    const RunResult plain = run(table);
    ::setenv("COLUMNS", "60", 1);
    const RunResult shown = run("--preview " + table);
    ::unsetenv("COLUMNS");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, plain.out);
    EXPECT_NE(shown.err.find("50 values; max 255 at index 13, min 0 at index 37"),
              std::string::npos)
        << shown.err;
    // Sized to COLUMNS: the top line is 60 characters wide.
    const std::string top = shown.err.substr(0, shown.err.find('\n'));
    // Counts characters, not bytes: bytes of the form 10xxxxxx continue a UTF-8 character, so
    // skipping them counts one per character. The top line must be 60 wide.
    EXPECT_EQ(std::count_if(top.begin(), top.end(),
                            [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }),
              60)
        << top;
}

TEST_F(CliRun, PngIsWrittenOnlyWhenEverythingSucceeded) {
    const fs::path png = dir / "view.png";
    { std::ofstream(png) << "old picture"; }
    // A value outside the asked width stops the run before the picture is written.
    const RunResult bad = run("--max 1000 --format ca65 --hex-width byte --png " + png.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(readFile(png), "old picture");

    const RunResult r = run("--wave 2 --points 10 --format csv --png " + png.string());
    // BREVOLIN_CLI_HAS_PNG decides whether a renderer was built. Without it, --png must fail and
    // touch nothing.
    if (BREVOLIN_CLI_HAS_PNG) {
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The first eight bytes must be the standard PNG signature.
        EXPECT_EQ(readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(r.out, run("--wave 2 --points 10 --format csv").out);
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("--png needs the renderer brevolin-png-render"), std::string::npos)
            << r.err;
        EXPECT_EQ(readFile(png), "old picture");
    }
}

// The generator loads no Qt; --png finds its renderer beside the program
// first, then in the installation's libexec folder, and without one fails
// before any file is touched.
TEST_F(CliRun, GeneratorLinksNoQt) {
    // readelf -d lists the dynamic section. At least one NEEDED entry must be present, so an empty
    // listing cannot pass, and none of them may name a Qt library.
    const RunResult r = runShell(dir, std::string("readelf -d ") + BREVOLIN_CLI_PATH);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("(NEEDED)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("libQt"), std::string::npos) << r.out;
}

TEST_F(CliRun, PngRendererIsLookedForBesideTheProgramThenInLibexec) {
    // An installation in miniature: prefix/bin and prefix/libexec/brevolin.
    const fs::path bin = dir / "prefix/bin", libexec = dir / "prefix/libexec/brevolin";
    fs::create_directories(bin);
    // The copy makes prefix/bin the program's own folder, the first place searched for the
    // renderer.
    fs::copy_file(BREVOLIN_CLI_PATH, bin / "brevolin-cli");
    const fs::path png = dir / "view.png", text = dir / "table.txt";
    { std::ofstream(png) << "old picture"; }
    { std::ofstream(text) << "old table"; }
    const std::string cli = (bin / "brevolin-cli").string();
    const std::string args = " --points 8 -o " + text.string() + " --png " + png.string();

    // No renderer in either place: exit 1, a message naming both folders searched, empty stdout,
    // and neither file changed.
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
    { std::ofstream(libexec / "brevolin-png-render") << "#!/bin/sh\ncat >/dev/null\necho 'broken renderer' >&2\nexit 1\n"; }
    // The script reads all of its input, prints an error and exits with 1. owner_all makes it
    // executable. The generator must repeat that text as its own message with a full stop added.
    fs::permissions(libexec / "brevolin-png-render", fs::perms::owner_all);
    r = runShell(dir, cli + args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brevolin-cli: broken renderer.\n");
    EXPECT_EQ(readFile(png), "old picture");
    EXPECT_EQ(readFile(text), "old table");

#ifdef BREVOLIN_PNG_RENDER_PATH
    // The real renderer beside the program wins over the broken one.
    fs::copy_file(BREVOLIN_PNG_RENDER_PATH, bin / "brevolin-png-render");
    r = runShell(dir, cli + args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The text file must match what a plain run writes to stdout.
    EXPECT_EQ(readFile(text), run("--points 8").out);
    // And alone in libexec it is found there.
    fs::remove(bin / "brevolin-png-render");
    fs::copy_file(BREVOLIN_PNG_RENDER_PATH, libexec / "brevolin-png-render",
                  fs::copy_options::overwrite_existing);
    // The old picture is deleted so a PNG signature after this run shows that the libexec renderer
    // wrote it.
    fs::remove(png);
    r = runShell(dir, cli + args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
#endif
}
