// Tables kept in the user's own files: --block, --update and --check run as
// a build or a hook runs them, and the outputs a saved design rebuilds.
#include "CliOptions.h"
#include "CliProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace brevolin;
using namespace brevolin::cli;

namespace {

using test::readFile;
using test::RunResult;
using test::writeFile;

class SourceBlocks : public test::ScratchFolderTest {
  protected:
    SourceBlocks() : ScratchFolderTest("source_blocks") {}
    std::string read(const std::string &name) const { return readFile(dir / name); }
    void write(const std::string &name, const std::string &bytes) const {
        writeFile(dir / name, bytes);
    }
};

// The text with the first match of a pattern replaced.
std::string replaced(const std::string &text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.substr(0, at) + to + text.substr(at + from.size());
}

} // namespace

// A block put into a file that has text of its own, its design changed by
// hand, --check and --update: every byte outside the block stays as it was
// whatever the file's line breaks, encoding or last line.
TEST_F(SourceBlocks, UpdateRebuildsOnlyTheBlockAndCheckSaysWhenItIsStale) {
    const struct {
        const char *name;
        std::string before, after; // around the block
        const char *format;
        const char *comment;
    } files[] = {
        {"lf.s", "; sines for the \xC3\xA9t\xC3\xA9 demo\n.segment \"DATA\"\n",
         "; \xE2\x80\x94 the end\n.byte 1", "ca65", ";"},
        {"crlf.asm", "; DOS file\r\nORG 100h\r\n", "db 7\r\n", "x86", ";"},
        {"last.h", "#pragma once\n", "/* no final newline */", "c-stdint", "//"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const bool crlf = f.before.find('\r') != std::string::npos;
        const std::string lineBreak = crlf ? "\r\n" : "\n";
        // The block goes at the end of what is there, then more is added
        // after it by hand.
        write(f.name, f.before);
        const RunResult made =
            shell(std::string("$CLI --wave 'Complete Sinus' --points 16 --min 0 --max 200 "
                              "--label sine_x --format ") +
                  f.format + " --block -o " + f.name);
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string withBlock = read(f.name);
        ASSERT_EQ(withBlock.rfind(f.before, 0), 0u);
        write(f.name, withBlock + f.after);
        const std::string begin =
            std::string(f.comment) + " brevolin-begin sine_x" + lineBreak + f.comment + " {";
        EXPECT_EQ(withBlock.find(begin), f.before.size()) << withBlock;
        EXPECT_TRUE(
            withBlock.ends_with(std::string(f.comment) + " brevolin-end sine_x" + lineBreak));

        RunResult check = shell(std::string("$CLI --check ") + f.name);
        EXPECT_EQ(check.status, 0) << check.err;
        EXPECT_EQ(check.err, "");

        // By hand: 24 values, and a comment.
        std::string edited = replaced(read(f.name), "\"points\":16", "\"points\":24");
        edited =
            replaced(edited, "\"brevolin-design\":1,", "\"brevolin-design\":1,\"comment\":\"x\",");
        write(f.name, edited);
        check = shell(std::string("$CLI --check ") + f.name);
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.err,
                  std::string("brevolin-cli: ") + f.name + ":" +
                      std::to_string(std::count(f.before.begin(), f.before.end(), '\n') + 1) +
                      ": block sine_x is not what its design makes.\n");
        EXPECT_EQ(read(f.name), edited) << "--check changes nothing";

        const RunResult update = shell(std::string("$CLI --update ") + f.name);
        EXPECT_EQ(update.status, 0) << update.err;
        EXPECT_EQ(update.out, std::string("rebuilt ") + f.name + ": sine_x\n");
        const std::string rebuilt = read(f.name);
        // Everything up to the table and after the end marker is as it was,
        // the design line the hand wrote included.
        const std::size_t tableStart =
            edited.find(lineBreak, edited.find("{\"brevolin-design\"")) + lineBreak.size();
        const std::size_t endAt = edited.find(std::string(f.comment) + " brevolin-end");
        EXPECT_EQ(rebuilt.substr(0, tableStart), edited.substr(0, tableStart));
        EXPECT_TRUE(rebuilt.ends_with(edited.substr(endAt)));
        // The table is the one 24 points make, in the file's line breaks.
        const RunResult fresh =
            shell(std::string("$CLI --wave 'Complete Sinus' --points 24 --min 0 --max 200 "
                              "--label sine_x --format ") +
                  f.format);
        ASSERT_EQ(fresh.status, 0) << fresh.err;
        std::string table = fresh.out;
        if (crlf && table.find('\r') == std::string::npos)
            table = std::regex_replace(table, std::regex("\n"), "\r\n");
        EXPECT_EQ(rebuilt.substr(tableStart, rebuilt.size() - (edited.size() - endAt) - tableStart),
                  table);

        EXPECT_EQ(shell(std::string("$CLI --check ") + f.name).status, 0);
        const auto time = fs::last_write_time(dir / f.name);
        const RunResult again = shell(std::string("$CLI --update ") + f.name);
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.out, "") << "nothing changed, nothing said";
        EXPECT_EQ(fs::last_write_time(dir / f.name), time) << "a current file is left untouched";
    }
}

// A file that cannot be rebuilt stops the whole run: exit 2, the file and
// line named, and no file of the run changed, the good ones neither.
TEST_F(SourceBlocks, AnyBrokenFileLeavesEveryFileAsItWas) {
    ASSERT_EQ(shell("$CLI --points 8 --format ca65 --label good --block -o good.s").status, 0);
    const std::string good = replaced(read("good.s"), "\"points\":8", "\"points\":9");
    write("good.s", good);
    const std::string design = "; {\"brevolin-design\":1,\"format\":\"ca65\",\"label\":\"t\"}\n";
    const struct {
        std::string text;
        const char *message;
    } broken[] = {
        {"x\n; brevolin-begin t\n" + design, "bad.s:2: brevolin-begin t has no brevolin-end t"},
        {"; brevolin-end t\n", "bad.s:1: brevolin-end t has no brevolin-begin before it"},
        {"; brevolin-begin t\n" + design +
             "; brevolin-begin u\n; brevolin-end u\n; brevolin-end t\n",
         "bad.s:3: brevolin-begin u inside the block t"},
        {"; brevolin-begin t\n" + design + "; brevolin-end t\n; brevolin-begin t\n" + design +
             "; brevolin-end t\n",
         "bad.s:4: a second block named t (the first begins on line 1)"},
        {"plain text\n", "bad.s: holds no marked block"},
        {"; brevolin-begin t\n; {\"brevolin-design\":1,\"points\":\"many\"}\n; brevolin-end t\n",
         "bad.s:2: the number of points (\"points\"): expected a number, found a string"},
        {"; brevolin-begin t\n; {\"brevolin-design\":1,\"format\":\"ca65\",\"label\":\"u\"}\n"
         "; brevolin-end t\n",
         "bad.s:1: block t: its design names the table u"},
        {"; brevolin-begin t\n; {\"brevolin-design\":1,\"format\":\"c\",\"label\":\"t\"}\n"
         "; brevolin-end t\n",
         "bad.s:1: block t: its markers use ';', but format c writes comments with '//'"},
        {"; brevolin-begin t\n; {\"brevolin-design\":1,\"format\":\"ca65\",\"label\":\"t\","
         "\"slots\":[{\"noise\":9,\"randomize\":true}]}\n; brevolin-end t\n",
         "bad.s:1: block t: its design has noise but no \"seed\""},
    };
    for (const auto &b : broken) {
        SCOPED_TRACE(b.message);
        write("bad.s", b.text);
        for (const char *action : {"--update", "--check"}) {
            const RunResult r = shell(std::string("$CLI ") + action + " good.s bad.s");
            EXPECT_EQ(r.status, 2) << action;
            EXPECT_EQ(r.err.rfind(std::string("brevolin-cli: ") + b.message, 0), 0u) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(read("good.s"), good);
            EXPECT_EQ(read("bad.s"), b.text);
        }
    }
    EXPECT_EQ(shell("$CLI --update missing.s").status, 2);
    EXPECT_EQ(shell("$CLI --update good.s ./good.s").status, 2) << "one file named twice";
    // Both files change together once both can be rebuilt.
    write("bad.s", "; brevolin-begin t\n" + design + "; brevolin-end t\n");
    const RunResult both = shell("$CLI --update good.s bad.s");
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out, "rebuilt good.s: good\nrebuilt bad.s: t\n");
    EXPECT_EQ(shell("$CLI --check good.s bad.s").status, 0);
}

// -o FILE --block rebuilds the block of its name and no other byte, or adds
// the block at the end; the markers of the file must pair up first.
TEST_F(SourceBlocks, BlockOutputReplacesItsOwnBlockOnly) {
    const std::string head = "// mine\r\n";
    write("t.c", head);
    ASSERT_EQ(shell("$CLI --format c --points 4 --label one --block -o t.c").status, 0);
    ASSERT_EQ(shell("$CLI --format c --points 4 --label two --block -o t.c").status, 0);
    const std::string first = read("t.c");
    EXPECT_EQ(first.rfind(head + "// brevolin-begin one\r\n", 0), 0u) << first;
    const std::size_t twoAt = first.find("// brevolin-begin two");
    ASSERT_NE(twoAt, std::string::npos);

    const RunResult r = shell("$CLI --format c --points 6 --per-line 2 --label one --block -o t.c");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string second = read("t.c");
    EXPECT_TRUE(second.ends_with(first.substr(twoAt))) << "block two is as it was";
    EXPECT_NE(second.find("\"points\":6"), std::string::npos);
    EXPECT_NE(second.find("\"per-line\":2"), std::string::npos);
    EXPECT_EQ(shell("$CLI --check t.c").status, 0);

    write("t.c", first + "// brevolin-begin one\n");
    const RunResult broken = shell("$CLI --format c --label one --block -o t.c");
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.err.find("t.c:"), std::string::npos) << broken.err;
    EXPECT_EQ(read("t.c"), first + "// brevolin-begin one\n");

    const RunResult csv = shell("$CLI --format csv --block");
    EXPECT_EQ(csv.status, 2);
    EXPECT_NE(csv.err.find("--block: format csv has no comments"), std::string::npos) << csv.err;
}

// A saved design rebuilds the same bytes alone, output options and all.
TEST_F(SourceBlocks, SavedDesignKeepsEveryOutputOption) {
    const struct {
        const char *options;
    } cases[] = {
        {"--format ca65-hex --label wave --hex-width word --per-line 3 --lowercase-hex --header"},
        {"--format acme-hex --min 0 --max 1023 --split lohi --binary t.bin"},
        {"--format c-stdint --c-static --min -100 --max 100"},
        {"--format 68000 --binary t.bin --width 4 --endian big --block"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        const RunResult made = shell(std::string("$CLI --wave 5 --points 20 ") + c.options +
                                     " -o first.txt --save-design d.brevolin");
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string text = read("first.txt");
        const std::string binary = fs::exists(dir / "t.bin") ? read("t.bin") : "";
        fs::remove(dir / "t.bin");
        const std::string binaryOption = binary.empty() ? "" : " --binary t.bin";
        const RunResult again = shell("$CLI --design d.brevolin -o again.txt" + binaryOption +
                                      " --save-design d2.brevolin");
        ASSERT_EQ(again.status, 0) << again.err;
        if (std::string(c.options).find("--header") != std::string::npos) {
            // The header's command is the second run's own; the table is the same.
            EXPECT_EQ(read("again.txt").substr(read("again.txt").find("\nwave")),
                      text.substr(text.find("\nwave")));
        } else {
            EXPECT_EQ(read("again.txt"), text);
        }
        EXPECT_EQ(binary.empty() ? "" : read("t.bin"), binary);
        EXPECT_EQ(read("d2.brevolin"), read("d.brevolin"));
        fs::remove(dir / "t.bin");
    }
}

// --header's command is the same from every build folder: the program by its
// name, files as seen from the output's folder, where it makes the same bytes.
TEST_F(SourceBlocks, HeaderIsTheSameInEveryBuildFolder) {
    fs::create_directories(dir / "src");
    ASSERT_EQ(shell("$CLI --points 10 --save-design src/sine.brevolin -o src/x.s").status, 0);
    std::string texts[2];
    for (int k = 0; k < 2; ++k) {
        const fs::path build = dir / ("build" + std::to_string(k));
        fs::create_directories(build);
        const RunResult r =
            shell("$CLI --design " + shellQuote((dir / "src/sine.brevolin").string()) +
                  " --header --format c-stdint --label sine --c-header " +
                  shellQuote((build / "sine.h").string()) + " -o " +
                  shellQuote((build / "sine.c").string()));
        ASSERT_EQ(r.status, 0) << r.err;
        texts[k] = readFile(build / "sine.c");
        EXPECT_EQ(readFile(build / "sine.h"), readFile(dir / "build0" / "sine.h"));
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_NE(texts[0].find("// brevolin-cli --design ../src/sine.brevolin --header --format "
                            "c-stdint --label sine --c-header sine.h -o sine.c\n"),
              std::string::npos)
        << texts[0];
    EXPECT_NE(texts[0].find("#include \"sine.h\"\n"), std::string::npos) << texts[0];
}

// --c-header: one definition, declared for any number of files in C and
// C++; a changed length breaks the user's code that says the old one.
// --c-static: a table included in one file.
TEST_F(SourceBlocks, CHeaderDeclaresTheTableForEveryFileAndStaticKeepsItInOne) {
    if (std::system("command -v gcc >/dev/null && command -v g++ >/dev/null") != 0)
        GTEST_FAIL() << "gcc and g++ are needed (Debian packages gcc, g++)";
    const std::string uses =
        "#include \"sine.h\"\n#include <stdio.h>\n"
        "_Static_assert(sizeof sine / sizeof sine[0] == sine_LEN, \"length\");\n";
    write("a.c", uses + "int sum(void);\nint main(void) { printf(\"%d %d\\n\", (int)sine_LEN, "
                        "sum() + sine[3]); return 0; }\n");
    write("b.cpp", "#include \"sine.h\"\nextern \"C\" int sum(void);\n"
                   "int sum(void) { int s = 0; for (int v : sine) s += v; return s; }\n");
    for (const char *format : {"c-stdint", "c-stdint-hex", "c"}) {
        SCOPED_TRACE(format);
        RunResult r =
            shell(std::string("$CLI --points 8 --min -100 --max 100 --label sine --format ") +
                  format + " --c-header sine.h -o sine.c");
        ASSERT_EQ(r.status, 0) << r.err;
        r = shell(
            "gcc -std=c11 -Wall -Wextra -Werror -c sine.c a.c && g++ -std=c++17 -Wall -Wextra "
            "-Werror -c b.cpp && g++ -o t sine.o a.o b.o && ./t");
        ASSERT_EQ(r.status, 0) << r.err << read("sine.h");
        // The table from the CSV: its sum and its value at 3.
        const RunResult csv = shell("$CLI --points 8 --min -100 --max 100 --format csv");
        int sum = 0, third = 0, index = 0;
        std::stringstream values(csv.out);
        for (std::string v; std::getline(values, v, ','); ++index) {
            sum += std::stoi(v);
            third = index == 3 ? std::stoi(v) : third;
        }
        EXPECT_EQ(r.out, "8 " + std::to_string(sum + third) + "\n");
    }
    // Code that counts on the old length no longer builds.
    write("old.c", "#include \"sine.h\"\n_Static_assert(sine_LEN == 8, \"the old length\");\n");
    ASSERT_EQ(
        shell("$CLI --points 9 --label sine --format c-stdint --c-header sine.h -o sine.c").status,
        0);
    EXPECT_NE(shell("gcc -std=c11 -c old.c").status, 0);

    // Static: two files may each include their own copy under one name.
    ASSERT_EQ(shell("$CLI --points 4 --label sine --format c-stdint --c-static -o sine.inc").status,
              0);
    write("s1.c", "#include \"sine.inc\"\nint first(void) { return sine[1]; }\n");
    write("s2.c", "#include \"sine.inc\"\nint first(void);\n"
                  "int main(void) { return first() == sine[1] ? 0 : 1; }\n");
    const RunResult linked = shell("gcc -std=c11 -Wall -Werror -o s s1.c s2.c && ./s");
    EXPECT_EQ(linked.status, 0) << linked.err << read("sine.inc");

    const RunResult notC = shell("$CLI --format rust --c-header x.h");
    EXPECT_EQ(notC.status, 2);
    EXPECT_NE(notC.err.find("--c-header: format rust is not C"), std::string::npos) << notC.err;
}
