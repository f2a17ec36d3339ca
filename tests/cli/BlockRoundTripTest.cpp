// Marked blocks through the real tools: empty markers in a program of the
// format's language are filled by --block -o, the design is changed by hand,
// --update rebuilds the table, and the file still assembles or compiles and
// holds the new table. Formats without a Debian tool (KickAssembler, WLA DX,
// RGBDS) are left to the unit tests.
#include "CliProcess.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;
using namespace brevolin::cli;
using brevolin::cli::test::RunResult;

namespace {

// Fixture that gives each run its own scratch folder under the name block_round_trip; the `dir`
// that the test below writes into and reads from is not declared here.
class BlockRoundTrip : public test::ScratchFolderTest {
  protected:
    BlockRoundTrip() : ScratchFolderTest("block_round_trip") {}
};

// Runs one shell loop that asks `command -v` for each name and exits 1 at the first one missing.
// The list is pasted in unquoted, so the shell splits it on blanks, as in "ca65 ld65". Only a zero
// result counts as present, so a shell that cannot start also reads as a missing tool.
bool haveTools(const std::string &tools) {
    return std::system(
               ("for t in " + tools + "; do command -v $t >/dev/null || exit 1; done").c_str()) ==
           0;
}

// One format's case: the text around the marker pair, the command that builds or runs the finished
// file, and the tools that command needs.
struct Program {
    const char *format;
    const char *file;
    const char *label;
    const char *before; // the program around the block
    const char *after;
    const char *command; // makes t.bin (bytes) or prints the values
    const char *tools;
};

// Splits the text on the separator and parses each piece that holds a digit, so empty pieces and
// the trailing piece after a final separator are skipped. stoll skips leading blanks and newlines,
// so "0,5,10\n" split on ',' gives 0, 5 and 10. A piece with a digit behind other text makes stoll
// throw.
std::vector<long long> numbers(const std::string &text, char separator) {
    std::vector<long long> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, separator);)
        if (item.find_first_of("0123456789") != std::string::npos)
            out.push_back(std::stoll(item));
    return out;
}

} // namespace

// Each format gets empty markers written by hand, is filled with 20 points, edited to ask for 24,
// updated, and then built or run. Its values must equal the 24-point CSV reference.
TEST_F(BlockRoundTrip, EveryFormatWithCommentsStillBuildsWithTheRebuiltTable) {
    const char *cPrint = "#include <stdio.h>\nint main(void) {\n"
                         "    for (unsigned i = 0; i < sizeof tbl / sizeof tbl[0]; i++)\n"
                         "        printf(\"%d\\n\", (int)tbl[i]);\n    return 0;\n}\n";
    const char *cBuild = "gcc -std=c99 -Wall -Wextra -Werror -o t t.c && ./t";
    const char *ca65 = "ca65 -o t.o t.s && ld65 -t none -o t.bin t.o";
    const char *tass = "64tass --quiet --nostart -Wall -Werror -o t.bin t.s";
    const char *m68k = "m68k-linux-gnu-as --mri -o t.o t.s && "
                       "m68k-linux-gnu-objcopy -O binary -j .text t.o t.bin";
    const Program programs[] = {
        {"6502", "t.s", "tbl", "", "", tass, "64tass"},
        {"6502-hex", "t.s", "tbl", "", "", tass, "64tass"},
        {"x86", "t.s", "tbl", "", "", "nasm -f bin -w+all -w+error -o t.bin t.s", "nasm"},
        {"x86-hex", "t.s", "tbl", "", "", "nasm -f bin -w+all -w+error -o t.bin t.s", "nasm"},
        {"c", "t.c", "tbl", "", cPrint, cBuild, "gcc"},
        {"java", "T.java", "tbl", "public class T {\nstatic\n",
         "public static void main(String[] a) {\n    for (int v : tbl) "
         "System.out.println(v);\n}\n}\n",
         "javac -Xlint:all -Werror -encoding US-ASCII T.java && java -cp . T", "javac java"},
        {"js", "t.js", "tbl", "", "console.log(tbl.join('\\n'));\n", "node t.js", "node"},
        {"perl", "t.pl", "tbl", "use strict;\nuse warnings;\nour @tbl;\n",
         "print \"$_\\n\" for @tbl;\n", "perl t.pl", "perl"},
        {"pascal", "t.pas", "tbl", "program t;\nconst\n",
         "var i: Integer;\nbegin\n  for i := Low(tbl) to High(tbl) do WriteLn(tbl[i]);\nend.\n",
         "fpc -Mdelphi -v0 -ot t.pas >&2 && ./t", "fpc"},
        {"ca65", "t.s", "tbl", "", "", ca65, "ca65 ld65"},
        {"ca65-hex", "t.s", "tbl", "", "", ca65, "ca65 ld65"},
        {"acme", "t.s", "tbl", "*=0\n", "", "acme -f plain -o t.bin t.s", "acme"},
        {"acme-hex", "t.s", "tbl", "*=0\n", "", "acme -f plain -o t.bin t.s", "acme"},
        {"64tass", "t.s", "tbl", "", "", tass, "64tass"},
        {"64tass-hex", "t.s", "tbl", "", "", tass, "64tass"},
        {"68000", "t.s", "tbl", "", "", m68k, "m68k-linux-gnu-as"},
        {"68000-hex", "t.s", "tbl", "", "", m68k, "m68k-linux-gnu-as"},
        {"z80", "t.s", "tbl", "", "", "z80asm -o t.bin t.s", "z80asm"},
        {"z80-hex", "t.s", "tbl", "", "", "z80asm -o t.bin t.s", "z80asm"},
        {"z80-defb", "t.s", "tbl", "", "", "z80asm -o t.bin t.s", "z80asm"},
        {"z80-defb-hex", "t.s", "tbl", "", "", "z80asm -o t.bin t.s", "z80asm"},
        {"c-stdint", "t.c", "tbl", "", cPrint, cBuild, "gcc"},
        {"c-stdint-hex", "t.c", "tbl", "", cPrint, cBuild, "gcc"},
        {"rust", "t.rs", "TBL", "#![deny(warnings)]\n",
         "fn main() {\n    for v in TBL.iter() {\n        println!(\"{}\", v);\n    }\n}\n",
         "rustc -o t t.rs && ./t", "rustc"},
        {"rust-hex", "t.rs", "TBL", "#![deny(warnings)]\n",
         "fn main() {\n    for v in TBL.iter() {\n        println!(\"{}\", v);\n    }\n}\n",
         "rustc -o t t.rs && ./t", "rustc"},
        {"python", "t.py", "tbl", "", "print('\\n'.join(str(v) for v in tbl))\n", "python3 t.py",
         "python3"},
        {"python-hex", "t.py", "tbl", "", "print('\\n'.join(str(v) for v in tbl))\n",
         "python3 t.py", "python3"},
    };
    // The same pattern and range drive the reference and every format; only --points differs
    // between runs.
    const std::string table = "--wave 'Complete Sinus' --min 0 --max 200";
    // The reference has 24 points because that is the count the hand edit asks for, so it is what
    // --update must produce.
    const RunResult csv = shell("$CLI " + table + " --points 24 --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<long long> expected = numbers(csv.out, ',');
    ASSERT_EQ(expected.size(), 24u);

    for (const Program &p : programs) {
        SCOPED_TRACE(p.format);
        // A missing tool fails the test rather than skipping it, so a machine without it cannot
        // pass by silence.
        if (!haveTools(p.tools))
            GTEST_FAIL() << "'" << p.tools << "' is not installed (scripts/setup.sh lists it)";
        // The first match wins. 68000 files also end in .s, so the 68000 check must come before
        // the ".s" one to get MRI's "*" instead of ";".
        const std::string comment =
            std::string(p.format).starts_with("68000")                                       ? "*"
            : std::string(p.format) == "perl" || std::string(p.format).starts_with("python") ? "#"
            : std::string(p.file).ends_with(".s")                                            ? ";"
                                                                                             : "//";
        // Empty markers where the table is to go, put in by hand.
        const std::string around = std::string(p.before) + comment + " brevolin-begin " + p.label +
                                   "\n" + comment + " brevolin-end " + p.label + "\n" + p.after;
        test::writeFile(dir / p.file, around);
        // --block with -o names an existing file, whose markers get the 20-point table written
        // between them.
        RunResult r = shell("$CLI " + table + " --points 20 --label " + p.label + " --format " +
                            p.format + " --block -o " + p.file);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string text = test::readFile(dir / p.file);
        // Text before the begin marker and after the end marker must come back unchanged, so only
        // the span between the markers was rewritten.
        ASSERT_TRUE(text.starts_with(p.before)) << text;
        ASSERT_TRUE(
            text.ends_with(std::string(comment) + " brevolin-end " + p.label + "\n" + p.after))
            << text;

        // By hand: 24 values instead of 20.
        const std::size_t at = text.find("\"points\":20");
        // The block carries its design as JSON with "points":20; finding none means the block
        // holds no design to edit.
        ASSERT_NE(at, std::string::npos) << text;
        // 11 is the length of "points":20 with its quotes, so the replacement, being just as long,
        // leaves the rest of the file in place.
        text.replace(at, 11, "\"points\":24");
        test::writeFile(dir / p.file, text);
        // --check exits 1 while the table no longer matches the edited design, and exits 0 once
        // --update has rebuilt it.
        EXPECT_EQ(shell(std::string("$CLI --check ") + p.file).status, 1);
        r = shell(std::string("$CLI --update ") + p.file);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(shell(std::string("$CLI --check ") + p.file).status, 0);

        // Folding stderr into stdout puts a failed build's messages into the assertion output.
        r = shell(std::string(p.command) + " 2>&1");
        ASSERT_EQ(r.status, 0) << r.out << test::readFile(dir / p.file);
        std::vector<long long> got;
        // A t.bin means the command wrote bytes. It is removed so that the next format, which may
        // print its values instead, never reads stale bytes.
        if (fs::exists(dir / "t.bin")) {
            for (const char c : test::readFile(dir / "t.bin"))
                got.push_back(static_cast<unsigned char>(c));
            fs::remove(dir / "t.bin");
        } else {
            got = numbers(r.out, '\n');
        }
        // Each byte is read as one value, which matches the CSV numbers because the range 0..200
        // fits in a byte.
        EXPECT_EQ(got, expected) << test::readFile(dir / p.file);
    }
}
