#include "OptionTable.h"
#include "CliOptions.h"
#include "DesignFile.h"
#include "HelpText.h"

#include <gtest/gtest.h>

#include <getopt.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include <unistd.h>

using namespace brevolin::cli;

namespace {

// What the reader makes of a command line: "--name=value" for each option
// read (the bare name for a flag), then "error: message" if it stopped there.
std::vector<std::string> readAll(const std::vector<std::string> &args) {
    std::vector<std::string> out;
    OptionReader reader(args);
    try {
        while (const auto option = reader.next())
            out.push_back(std::string(option->row->name) +
                          (option->row->takesValue() ? "=" + option->value : ""));
    } catch (const UsageError &e) {
        out.push_back(std::string("error: ") + e.what());
    }
    return out;
}

// The same through the C library's getopt_long, with the options built from
// the table: "error" where it reports one (its messages are its own).
std::vector<std::string> readWithGetoptLong(const std::vector<std::string> &args) {
    std::vector<option> longOptions;
    std::string shortOptions = "+:"; // no reordering; ':' for a missing value
    for (const OptionRow &row : optionTable()) {
        const int id = static_cast<int>(&row - optionTable().data()) + 256;
        longOptions.push_back({row.name.data() + 2,
                               row.takesValue() ? required_argument : no_argument, nullptr,
                               row.shortName != 0 ? row.shortName : id});
        if (row.shortName != 0)
            shortOptions += std::string(1, row.shortName) + (row.takesValue() ? ":" : "");
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
    std::vector<std::string> storage{"brevolin-cli"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    std::vector<std::string> out;
    optind = 0; // a fresh scan
    opterr = 0;
    for (int c; (c = getopt_long(static_cast<int>(storage.size()), argv.data(),
                                 shortOptions.c_str(), longOptions.data(), nullptr)) != -1;) {
        if (c == '?' || c == ':') {
            out.push_back("error");
            return out;
        }
        const OptionRow *row = nullptr;
        for (const OptionRow &r : optionTable())
            if ((r.shortName != 0 && r.shortName == c) ||
                static_cast<int>(&r - optionTable().data()) + 256 == c)
                row = &r;
        out.push_back(std::string(row->name) +
                      (row->takesValue() ? "=" + std::string(optarg) : ""));
    }
    if (optind < static_cast<int>(storage.size()))
        out.push_back("error"); // an argument that is no option
    return out;
}

// The words of an example as a POSIX shell splits them; the examples quote
// only with '...'.
std::vector<std::string> shellWords(std::string_view line) {
    std::vector<std::string> words{""};
    bool quoted = false;
    for (const char c : line) {
        if (c == '\'')
            quoted = !quoted;
        else if (c == ' ' && !quoted)
            words.emplace_back();
        else
            words.back() += c;
    }
    return words;
}

} // namespace

// Short options, grouped flags, attached values and abbreviations, each row
// read as getopt_long reads it, with the program's own messages.
TEST(OptionReader, ReadsAsGetoptLongDoes) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> read;
    } rows[] = {
        {{"-oFILE"}, {"--output=FILE"}},
        {{"-o", "FILE"}, {"--output=FILE"}},
        {{"-o", "-V"}, {"--output=-V"}}, // a value may look like an option
        {{"-o-"}, {"--output=-"}},
        {{"-V"}, {"--version"}},
        {{"-hV"}, {"--help", "--version"}},
        {{"-Vofile.s"}, {"--version", "--output=file.s"}},
        {{"--out=x"}, {"--output=x"}},
        {{"--out", "x"}, {"--output=x"}},
        {{"--poi", "8", "--str"}, {"--points=8", "--stretch"}},
        {{"--poi=8"}, {"--points=8"}},
        {{"--mi", "-5", "--max", "9"}, {"--min=-5", "--max=9"}},
        {{"--mat", "t.s"}, {"--match=t.s"}},
        {{"--ma", "9"}, {"error: option '--ma' is ambiguous (--match, --max)"}},
        {{"--png", "v.png"}, {"--png=v.png"}},     // exact beats --png-size
        {{"--png-", "9x9"}, {"--png-size=9x9"}},   // the one that is left
        {{"--hex", "byte"}, {"--hex-width=byte"}}, // not --header: "hex" is not "hea"
        {{"--des", "d", "--save", "s"}, {"--design=d", "--save-design=s"}},
        {{"--ver"}, {"--version"}},
        {{"--output="}, {"--output="}},
        {{"--points", "4", "--"}, {"--points=4"}},
        {{"--"}, {}},
        {{}, {}},
        // errors, left to right: the first problem on the line is the one named
        {{"--p"},
         {"error: option '--p' is ambiguous (--points, --per-line, --preview, --png, "
          "--png-size)"}},
        {{"--m", "3"}, {"error: option '--m' is ambiguous (--match, --min, --max)"}},
        {{"--li"}, {"error: option '--li' is ambiguous (--list-patterns, --list-formats)"}},
        {{"--frob"}, {"error: unknown option '--frob'"}},
        {{"--points-x", "3"}, {"error: unknown option '--points-x'"}},
        {{"-x"}, {"error: unknown option '-x'"}},
        {{"-Vx"}, {"--version", "error: unknown option '-x' in '-Vx'"}},
        {{"-points"}, {"error: unknown option '-p' in '-points'"}},
        {{"-o"}, {"error: -o needs a value"}},
        {{"--outp"}, {"error: --output needs a value"}},
        {{"--str=1"}, {"error: --stretch takes no value"}},
        {{"--st"}, {"error: option '--st' is ambiguous (--stretch, --stats)"}},
        {{"--poi", "8", "stray", "--frob"},
         {"--points=8", "error: unexpected argument 'stray' (the generator takes options only)"}},
        {{"-"}, {"error: unexpected argument '-' (the generator takes options only)"}},
        {{"--", "-V"},
         {"error: unexpected argument '-V' after -- (the generator takes options only)"}},
    };
    for (const auto &row : rows) {
        std::string joined;
        for (const std::string &a : row.args)
            joined += a + ' ';
        EXPECT_EQ(readAll(row.args), row.read) << joined;

        // The C library agrees on every option and on where it stops.
        std::vector<std::string> expected = row.read;
        if (!expected.empty() && expected.back().rfind("error: ", 0) == 0)
            expected.back() = "error";
        EXPECT_EQ(readWithGetoptLong(row.args), expected) << joined;
    }
}

// Every option of the table is read by the parser (an option with no branch
// there would be silently dropped), and every example it shows is a command
// line the parser takes.
TEST(OptionTable, EveryRowIsReadAndItsExamplesParse) {
    // The examples' --design files exist, in a folder of the test's own.
    namespace fs = std::filesystem;
    const fs::path before = fs::current_path();
    const fs::path scratch =
        fs::temp_directory_path() / ("option_table_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    fs::current_path(scratch);
    std::ofstream("sine.brevolin") << brevolin::designToJson(brevolin::Design{});

    std::set<std::string_view> names;
    std::set<char> letters;
    for (const OptionRow &row : optionTable()) {
        EXPECT_TRUE(row.name.starts_with("--")) << row.name;
        EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
        if (row.shortName != 0) {
            EXPECT_TRUE(letters.insert(row.shortName).second) << row.shortName;
        }
        EXPECT_FALSE(row.help.empty()) << row.name;
        EXPECT_EQ(row.hint == ValueHint::Words, !row.words.empty()) << row.name;
        EXPECT_TRUE(row.takesValue() || row.hint == ValueHint::None) << row.name;

        std::vector<std::string> args{std::string(row.name)};
        if (row.takesValue())
            args.emplace_back(
                row.hint == ValueHint::Words ? row.words.substr(0, row.words.find(' ')) : "1");
        try {
            parseCommandLine(args);
        } catch (const UsageError &) {
            // reached its branch, which did not like "1"
        } catch (const std::logic_error &e) {
            ADD_FAILURE() << row.name << ": " << e.what();
        }

        for (const std::string_view example : lines(row.examples))
            EXPECT_NO_THROW(parseCommandLine(shellWords(example))) << example;
    }
    for (const HelpExample &example : kExamples)
        EXPECT_NO_THROW(parseCommandLine(shellWords(example.arguments))) << example.arguments;
    fs::current_path(before);
    fs::remove_all(scratch);
}
