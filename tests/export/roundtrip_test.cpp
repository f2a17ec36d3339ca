// Every format through the toolchain it is written for: the exported file
// must be accepted as it is and give back the same numbers. The tools are
// part of the build machine (scripts/setup.sh); a missing one is a failure.
#include "ExportFormats.h"
#include "FileWriter.h"
#include "TableWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace brevolin {
namespace {

using Ints = std::vector<std::int64_t>;

// values go to the writer, expected holds what the output must read back as, and minimum and
// maximum are passed to writeToMemo as the table's range.
struct Table {
    std::vector<long double> values;
    Ints expected; // rounded independently of the writer
    std::int32_t minimum, maximum;
};

// Values spread over [lo, hi], every fifth one moved onto a tie below it.
Table makeTable(int n, std::int64_t lo, std::int64_t hi, std::int64_t step) {
    Table t;
    t.minimum = static_cast<std::int32_t>(lo);
    t.maximum = static_cast<std::int32_t>(hi);
    // span counts the whole numbers in [lo, hi]; for bytes() that is 256.
    const std::int64_t span = hi - lo + 1;
    for (int j = 0; j < n; ++j) {
        // (j * step) % span walks through the range. For bytes(), j = 1 gives 167 and j = 5 gives
        // 835 % 256 = 67.
        long double v = static_cast<long double>(lo + (j * step) % span);
        // The tie is placed only above lo, so no value falls below the range; j = 0 stays at lo.
        if (j % 5 == 0 && v > lo)
            v -= 0.5L;
        t.values.push_back(v);
        // nearbyint uses the default round-half-to-even mode, so 66.5 gives 66 while 67.5 gives
        // 68; the writer's rounding must agree with this.
        t.expected.push_back(static_cast<std::int64_t>(std::nearbyint(v)));
    }
    return t;
}

// The static table is built once on first use and shared by all tests, so the pointers taken in
// the case tables below stay valid.
const Table &bytes() {
    static const Table t = makeTable(256, 0, 255, 167);
    return t;
}
const Table &unsignedWords() {
    static const Table t = makeTable(300, 0, 65535, 4099);
    return t;
}
const Table &signedWords() {
    static const Table t = makeTable(300, -32768, 32767, 4099);
    return t;
}
const Table &wide() {
    static const Table t = makeTable(500, -100000, 100000, 7919);
    return t;
}

std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shell builtin "command -v" succeeds only if the tool is found on PATH.
bool haveTool(const std::string &command) {
    return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// FAIL() returns from the test function; do/while(0) makes the macro a single statement after an
// if.
#define REQUIRE_TOOL(command, package)                                                             \
    do {                                                                                           \
        if (!haveTool(command))                                                                    \
            FAIL() << "'" << command << "' is not installed; install the Debian package '"         \
                   << package << "' (scripts/setup.sh lists it)";                                  \
    } while (0)

// Little-endian values of `width` bytes, signed or not.
Ints unpack(const std::string &bin, int width, bool isSigned) {
    // Each value is built from its most significant byte down. A partial value at the end of the
    // data is ignored.
    Ints out;
    for (std::size_t k = 0; k + width <= bin.size(); k += static_cast<std::size_t>(width)) {
        std::uint64_t u = 0;
        for (int b = width - 1; b >= 0; --b)
            u = (u << 8) | static_cast<unsigned char>(bin[k + static_cast<std::size_t>(b)]);
        std::int64_t v = static_cast<std::int64_t>(u);
        // If the top bit is set, 2^(8*width) is subtracted; for example, bytes 00 80 give u =
        // 32768 and therefore -32768.
        if (isSigned && (u >> (8 * width - 1)))
            v -= std::int64_t{1} << (8 * width);
        out.push_back(v);
    }
    return out;
}

// Whole numbers separated by blanks, newlines or the given extra characters;
// anything else makes the parse fail.
bool parseInts(std::string text, const std::string &extraSeparators, Ints &out) {
    // CR is turned into a blank as well, so CRLF output parses like LF output.
    for (char &c : text)
        if (extraSeparators.find(c) != std::string::npos || c == '\r')
            c = ' ';
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        std::size_t used = 0;
        try {
            // stoll throws on text that is not a number or that overflows.
            out.push_back(std::stoll(word, &used));
        } catch (...) {
            return false;
        }
        // used shorter than the word means trailing characters such as "12abc", which makes the
        // parse fail.
        if (used != word.size())
            return false;
    }
    return true;
}

class RoundTrip : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/brevolin-rt-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        EXPECT_FALSE(ec) << ec.message();
    }

    // The exported text of a table, saved the way the editor saves it.
    std::string save(int row, const Table &t, const std::string &name) {
        Memo memo;
        writeToMemo(t.values, applyFormat(formatTable[static_cast<std::size_t>(row)]), t.minimum,
                    t.maximum, memo);
        // Writing through writeFileSafely puts the file on disk exactly as the editor would; the
        // returned text is the same bytes.
        writeFileSafely(dir_ + "/" + name, memo.fileBytes());
        return memo.fileBytes();
    }
    void put(const std::string &name, const std::string &text) {
        writeFileSafely(dir_ + "/" + name, text);
    }

    // Runs a shell command in the folder; its output goes to out.txt.
    bool run(const std::string &command) {
        // The braces send the output of the whole command list to the files. The newline lets a
        // closing brace follow a command that ends in a quote.
        const std::string full = "cd '" + dir_ + "' && { " + command + "\n} >out.txt 2>err.txt";
        if (std::system(full.c_str()) == 0)
            return true;
        // Both output files are shown, so the tool's own error text appears in the failure.
        ADD_FAILURE() << "command failed: " << command << "\n"
                      << readAll(dir_ + "/out.txt") << readAll(dir_ + "/err.txt");
        return false;
    }
    std::string output() { return readAll(dir_ + "/out.txt"); }
    std::string file(const std::string &name) { return readAll(dir_ + "/" + name); }

    std::string dir_;
};

TEST_F(RoundTrip, Csv) {
    REQUIRE_TOOL("python3", "python3");
    // 70000 values: the line breaks after 65535 and the rest follows the indent.
    Table t;
    // 70000 values exceed the CSV row's 65535 items per line. Every seventh value is a tie; j = 0
    // gives -34999.5, which rounds to -35000.
    t.minimum = -35000;
    t.maximum = 35000;
    for (int j = 0; j < 70000; ++j) {
        t.values.push_back(j - 35000 + (j % 7 == 0 ? 0.5L : 0.0L));
        t.expected.push_back(static_cast<std::int64_t>(std::nearbyint(t.values.back())));
    }
    save(0, t, "t.csv");
    // Python's csv reader yields each field, and int() rejects anything that is not a whole
    // number, which fails the command.
    ASSERT_TRUE(run("python3 -c 'import csv,sys\n"
                    "for r in csv.reader(open(\"t.csv\", newline=\"\")):\n"
                    "    print(\"\\n\".join(str(int(x)) for x in r))'"));
    Ints got;
    ASSERT_TRUE(parseInts(output(), "", got));
    EXPECT_EQ(got, t.expected);
}

TEST_F(RoundTrip, Asm6502With64tass) {
    REQUIRE_TOOL("64tass", "64tass");
    const struct {
        int row;
        const Table *table;
        int width;
    } cases[] = {
        {1, &bytes(), 1}, {1, &unsignedWords(), 2}, {2, &bytes(), 1}, {2, &unsignedWords(), 2}};
    // Rows 1 and 2 are the decimal and hex 6502 formats. Byte tables are read back one byte per
    // value and word tables two bytes per value, unsigned.
    for (const auto &c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ", " + std::to_string(c.width) +
                     "-byte values");
        save(c.row, *c.table, "t.asm");
        // The output binary holds only the data bytes, which unpack reads back.
        ASSERT_TRUE(run("64tass --quiet --nostart -o t.bin t.asm"));
        EXPECT_EQ(unpack(file("t.bin"), c.width, false), c.table->expected);
    }
}

TEST_F(RoundTrip, AsmX86WithNasm) {
    REQUIRE_TOOL("nasm", "nasm");
    const struct {
        int row;
        const Table *table;
        int width;
        bool isSigned;
    } cases[] = {{3, &bytes(), 1, false},
                 {3, &signedWords(), 2, true},
                 {4, &bytes(), 1, false},
                 {4, &unsignedWords(), 2, false}};
    // Signed words appear only with the decimal row 3; the hex row 4 is checked with unsigned
    // words.
    for (const auto &c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ", " + std::to_string(c.width) +
                     "-byte values");
        save(c.row, *c.table, "t.asm");
        ASSERT_TRUE(run("nasm -f bin -o t.bin t.asm"));
        EXPECT_EQ(unpack(file("t.bin"), c.width, c.isSigned), c.table->expected);
    }
}

TEST_F(RoundTrip, CWithGcc) {
    REQUIRE_TOOL("gcc", "gcc");
    // The wide table goes up to ±100000, beyond 16 bits, so it exercises the int array of the C
    // format.
    save(5, wide(), "table.c");
    // main.c includes the exported file directly and prints every element on its own line.
    put("main.c", "#include <stdio.h>\n#include \"table.c\"\n"
                  "int main(void) {\n"
                  "    for (unsigned i = 0; i < sizeof sinus / sizeof sinus[0]; i++)\n"
                  "        printf(\"%d\\n\", sinus[i]);\n"
                  "    return 0;\n}\n");
    // -Werror turns any warning caused by the exported text into a failed build.
    ASSERT_TRUE(run("gcc -std=c99 -Wall -Werror -o t main.c"));
    ASSERT_TRUE(run("./t"));
    Ints got;
    ASSERT_TRUE(parseInts(output(), "", got));
    EXPECT_EQ(got, wide().expected);
}

TEST_F(RoundTrip, JavaWithJavac) {
    REQUIRE_TOOL("javac", "default-jdk-headless");
    REQUIRE_TOOL("java", "default-jdk-headless");
    Memo memo;
    // The text is taken from the memo without writing a file, because it has to be placed inside a
    // class body.
    writeToMemo(wide().values, applyFormat(formatTable[6]), wide().minimum, wide().maximum, memo);
    // A Java array needs a class around it; the text goes in unchanged.
    put("T.java", "public class T {\nstatic " + memo.fileBytes() +
                      "public static void main(String[] a) {\n"
                      "    StringBuilder s = new StringBuilder();\n"
                      "    for (int v : sinus) s.append(v).append('\\n');\n"
                      "    System.out.print(s);\n}\n}\n");
    // US-ASCII as the encoding makes any non-ASCII byte in the exported text a compile error.
    ASSERT_TRUE(run("javac -encoding US-ASCII T.java"));
    ASSERT_TRUE(run("java -cp . T"));
    Ints got;
    ASSERT_TRUE(parseInts(output(), "", got));
    EXPECT_EQ(got, wide().expected);
}

TEST_F(RoundTrip, JavaScriptWithNode) {
    REQUIRE_TOOL("node", "nodejs");
    save(7, wide(), "table.js");
    // The table assigns a global; modules run in sloppy mode, so that works.
    put("main.js", "require('./table.js');\nconsole.log(JSON.stringify(sinus));\n");
    ASSERT_TRUE(run("node main.js"));
    std::string json = output();
    // Trailing line breaks are removed, so the text ends at the closing bracket.
    while (!json.empty() && (json.back() == '\n' || json.back() == '\r'))
        json.pop_back();
    ASSERT_GE(json.size(), 2u);
    ASSERT_EQ(json.front(), '[');
    ASSERT_EQ(json.back(), ']');
    Ints got;
    // Only the inside of the JSON array is parsed, with commas as extra separators.
    ASSERT_TRUE(parseInts(json.substr(1, json.size() - 2), ",", got)) << json.substr(0, 200);
    EXPECT_EQ(got, wide().expected);
}

TEST_F(RoundTrip, PerlWithPerl) {
    REQUIRE_TOOL("perl", "perl");
    save(8, wide(), "table.pl");
    // do returns the included file's last value. The defined check catches both a compile error
    // ($@) and a read failure ($!), and our declares the package array the file fills.
    put("main.pl", "use warnings;\nour @sinus;\n"
                   "defined(do './table.pl') or die \"table: $@ $!\";\n"
                   "print \"$_\\n\" for @sinus;\n");
    ASSERT_TRUE(run("perl main.pl"));
    Ints got;
    ASSERT_TRUE(parseInts(output(), "", got));
    EXPECT_EQ(got, wide().expected);
}

TEST_F(RoundTrip, PascalWithFpc) {
    REQUIRE_TOOL("fpc", "fp-compiler");
    // The table is saved as an include file and pulled into the const section of t.pas.
    save(9, wide(), "table.inc");
    // Low and High iterate over whatever bounds the exported array declaration gives.
    put("t.pas", "program t;\nconst\n{$I table.inc}\nvar i: Integer;\nbegin\n"
                 "  for i := Low(sinus) to High(sinus) do WriteLn(sinus[i]);\nend.\n");
    // In Delphi mode Free Pascal's Integer is 32 bits, so the ±100000 values fit.
    ASSERT_TRUE(run("fpc -Mdelphi -v0 -ot t.pas"));
    ASSERT_TRUE(run("./t"));
    Ints got;
    ASSERT_TRUE(parseInts(output(), "", got));
    EXPECT_EQ(got, wide().expected);
}

} // namespace
} // namespace brevolin
