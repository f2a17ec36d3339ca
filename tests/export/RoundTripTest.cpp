// Every format through the toolchain it is written for: the exported file
// must be accepted as it is and give back the same numbers. The tools are
// part of the build machine (scripts/setup.sh); a missing one is a failure.
#include "RoundTripSupport.h"

namespace brevolin {
namespace {

using namespace roundtrip;

TEST_F(RoundTrip, Csv) {
    REQUIRE_TOOL("python3", "python3");
    // 70000 values, more than any other row puts on a line: still one record.
    Table t;
    t.minimum = -35000;
    t.maximum = 35000;
    for (int j = 0; j < 70000; ++j) {
        t.values.push_back(j - 35000 + (j % 7 == 0 ? 0.5L : 0.0L));
        t.expected.push_back(static_cast<std::int64_t>(std::nearbyint(t.values.back())));
    }
    save(0, t, "t.csv");
    ASSERT_TRUE(run("python3 -c 'import csv,sys\n"
                    "rows = list(csv.reader(open(\"t.csv\", newline=\"\")))\n"
                    "assert len(rows) == 1, len(rows)\n"
                    "assert all(x == x.strip() for x in rows[0])\n"
                    "print(\"\\n\".join(str(int(x)) for x in rows[0]))'"));
    Ints got;
    ASSERT_TRUE(parseInts(output(), "", got));
    EXPECT_EQ(got, t.expected);
}

// The files as the editor saves them, several in one run of the tool: each
// file is included as it stands, its label SINUS made local to it (a block
// in 64tass, a macro in nasm), and the binary read back table by table.
struct SavedTable {
    int row;
    const Table *table;
    int width;
    bool isSigned;
};

// The tables one after the other in a binary, each in its width and reading.
template <std::size_t N> void expectTables(const SavedTable (&cases)[N], const std::string &bin) {
    std::size_t at = 0;
    for (const SavedTable &c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ", " + std::to_string(c.width) +
                     "-byte values");
        const std::size_t size = c.table->expected.size() * static_cast<std::size_t>(c.width);
        EXPECT_EQ(unpack(bin.substr(std::min(at, bin.size()), size), c.width, c.isSigned),
                  c.table->expected);
        at += size;
    }
    EXPECT_EQ(at, bin.size());
}

TEST_F(RoundTrip, Asm6502With64tass) {
    REQUIRE_TOOL("64tass", "64tass");
    const SavedTable cases[] = {{1, &bytes(), 1, false},
                                {1, &unsignedWords(), 2, false},
                                {2, &bytes(), 1, false},
                                {2, &unsignedWords(), 2, false}};
    std::string main;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const std::string name = "t" + std::to_string(k) + ".asm";
        save(cases[k].row, *cases[k].table, name);
        main += "b" + std::to_string(k) + " .block\n.include \"" + name + "\"\n.bend\n";
    }
    put("main.asm", main);
    ASSERT_TRUE(run("64tass --quiet --nostart -o t.bin main.asm"));
    expectTables(cases, file("t.bin"));
}

TEST_F(RoundTrip, AsmX86WithNasm) {
    REQUIRE_TOOL("nasm", "nasm");
    const SavedTable cases[] = {{3, &bytes(), 1, false},
                                {3, &signedWords(), 2, true},
                                {4, &bytes(), 1, false},
                                {4, &unsignedWords(), 2, false}};
    std::string main;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const std::string name = "t" + std::to_string(k) + ".asm";
        save(cases[k].row, *cases[k].table, name);
        main += "%define SINUS table" + std::to_string(k) + "\n%include \"" + name +
                "\"\n%undef SINUS\n";
    }
    put("main.asm", main);
    ASSERT_TRUE(run("nasm -f bin -o t.bin main.asm"));
    expectTables(cases, file("t.bin"));
}

TEST_F(RoundTrip, CWithGcc) {
    REQUIRE_TOOL("gcc", "gcc");
    save(5, wide(), "table.c");
    put("main.c", "#include <stdio.h>\n#include \"table.c\"\n"
                  "int main(void) {\n"
                  "    for (unsigned i = 0; i < sizeof sinus / sizeof sinus[0]; i++)\n"
                  "        printf(\"%d\\n\", sinus[i]);\n"
                  "    return 0;\n}\n");
    ASSERT_TRUE(run("gcc -std=c99 -Wall -Werror -o t main.c"));
    ASSERT_TRUE(run("./t"));
    Ints got;
    ASSERT_TRUE(parseInts(output(), "", got));
    EXPECT_EQ(got, wide().expected);
}

TEST_F(RoundTrip, JavaWithJavac) {
    REQUIRE_TOOL("javac", "default-jdk-headless");
    REQUIRE_TOOL("java", "default-jdk-headless");
    TableText memo;
    writeTableText(wide().values, formatTable[6], wide().minimum, wide().maximum, memo);
    // A Java array needs a class around it; the text goes in unchanged.
    put("T.java", "public class T {\nstatic " + memo.fileBytes() +
                      "public static void main(String[] a) {\n"
                      "    StringBuilder s = new StringBuilder();\n"
                      "    for (int v : sinus) s.append(v).append('\\n');\n"
                      "    System.out.print(s);\n}\n}\n");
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
    while (!json.empty() && (json.back() == '\n' || json.back() == '\r'))
        json.pop_back();
    ASSERT_GE(json.size(), 2u);
    ASSERT_EQ(json.front(), '[');
    ASSERT_EQ(json.back(), ']');
    Ints got;
    ASSERT_TRUE(parseInts(json.substr(1, json.size() - 2), ",", got)) << json.substr(0, 200);
    EXPECT_EQ(got, wide().expected);
}

TEST_F(RoundTrip, PerlWithPerl) {
    REQUIRE_TOOL("perl", "perl");
    save(8, wide(), "table.pl");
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
    save(9, wide(), "table.inc");
    put("t.pas", "program t;\nconst\n{$I table.inc}\nvar i: Integer;\nbegin\n"
                 "  for i := Low(sinus) to High(sinus) do WriteLn(sinus[i]);\nend.\n");
    ASSERT_TRUE(run("fpc -Mdelphi -v0 -ot t.pas"));
    ASSERT_TRUE(run("./t"));
    Ints got;
    ASSERT_TRUE(parseInts(output(), "", got));
    EXPECT_EQ(got, wide().expected);
}

} // namespace
} // namespace brevolin
