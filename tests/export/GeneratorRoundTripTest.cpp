// The generator's dialects through their real tools: each text must be taken
// as it is, header and all, and give back the same numbers. Dialects with no
// Debian package (KickAssembler, WLA DX, RGBDS) are checked against worked
// examples in GeneratorExportTest.cpp instead.
#include "GeneratorExport.h"
#include "RoundTripSupport.h"

#include <algorithm>
#include <functional>

namespace brevolin {
namespace {

using namespace roundtrip;

Ints bigEndian(const std::string &bin, int width, bool isSigned) {
    std::string swapped = bin;
    for (std::size_t k = 0; k + static_cast<std::size_t>(width) <= swapped.size();
         k += static_cast<std::size_t>(width))
        std::reverse(swapped.begin() + static_cast<std::ptrdiff_t>(k),
                     swapped.begin() + static_cast<std::ptrdiff_t>(k) + width);
    return unpack(swapped, width, isSigned);
}

struct Range {
    std::int64_t lo, hi;
    int bytes; // the width auto picks for an assembler
};
// Each width in both readings.
constexpr Range kSignedByte{-128, 127, 1}, kByte{0, 255, 1}, kSignedWord{-32768, 32767, 2},
    kWord{0, 65535, 2}, kSignedLong{-2147483648LL, 2147483647LL, 4}, kLong{0, 4294967295LL, 4};
constexpr Range kEveryWidth[] = {kSignedByte, kByte, kSignedWord, kWord, kSignedLong, kLong};
constexpr Range kBytesAndWords[] = {kSignedByte, kByte, kSignedWord, kWord};

class GeneratorRoundTrip : public RoundTrip {
  protected:
    // Writes a table of each range in a format, one after the other (labels
    // t0, t1, ..., the header on each, lower-case hex in the one range that
    // asks for it) to `name`, runs the tool once and reads the binary it
    // makes (little or big endian) back, each table in its own reading.
    template <std::size_t N>
    void assemble(const std::string &format, const Range (&ranges)[N], const std::string &name,
                  const std::string &command, bool big = false, const std::string &before = "",
                  int lowercaseBytes = 0) {
        SCOPED_TRACE(format);
        std::string text = before;
        std::vector<Ints> tables;
        for (std::size_t k = 0; k < N; ++k) {
            tables.push_back(spread(ranges[k].lo, ranges[k].hi));
            TextOptions o = withHeader();
            o.label = "t" + std::to_string(k);
            o.lowercaseHex = ranges[k].bytes == lowercaseBytes;
            text += exportText(tables.back(), formatRow(findAnyFormat(format)), 0, 0, o);
        }
        put(name, text);
        ASSERT_TRUE(run(command)) << text.substr(0, 400);
        const std::string bin = file("t.bin");
        std::size_t at = 0;
        for (std::size_t k = 0; k < N; ++k) {
            const Range &r = ranges[k];
            SCOPED_TRACE(std::to_string(r.lo) + ".." + std::to_string(r.hi));
            const std::size_t size = tables[k].size() * static_cast<std::size_t>(r.bytes);
            const std::string part = bin.substr(std::min(at, bin.size()), size);
            at += size;
            const bool isSigned = r.lo < 0;
            EXPECT_EQ(big ? bigEndian(part, r.bytes, isSigned) : unpack(part, r.bytes, isSigned),
                      tables[k]);
        }
        EXPECT_EQ(at, bin.size());
    }
};

TEST_F(GeneratorRoundTrip, Ca65) {
    REQUIRE_TOOL("ca65", "cc65");
    for (const char *format : {"ca65", "ca65-hex"})
        assemble(format, kEveryWidth, "t.s", "ca65 -o t.o t.s && ld65 -t none -o t.bin t.o", false,
                 "", 2);
}

TEST_F(GeneratorRoundTrip, Acme) {
    REQUIRE_TOOL("acme", "acme");
    for (const char *format : {"acme", "acme-hex"})
        assemble(format, kEveryWidth, "t.a", "acme -f plain -o t.bin t.a", false, "*=0\n", 1);
}

TEST_F(GeneratorRoundTrip, SixtyFourTass) {
    REQUIRE_TOOL("64tass", "64tass");
    for (const char *format : {"64tass", "64tass-hex"})
        assemble(format, kEveryWidth, "t.s", "64tass --quiet --nostart -o t.bin t.s", false, "", 4);
}

// GNU as reads Motorola syntax ("$" hex, "*" comments) in its MRI mode only;
// in its own mode it takes "$80" for a symbol and stores zeros.
TEST_F(GeneratorRoundTrip, M68000WithGnuAs) {
    REQUIRE_TOOL("m68k-linux-gnu-as", "binutils-m68k-linux-gnu");
    for (const char *format : {"68000", "68000-hex"})
        assemble(format, kEveryWidth, "t.s",
                 "m68k-linux-gnu-as --mri -o t.o t.s && "
                 "m68k-linux-gnu-objcopy -O binary -j .text t.o t.bin",
                 true, "", 2);
}

TEST_F(GeneratorRoundTrip, Z80WithZ80asm) {
    REQUIRE_TOOL("z80asm", "z80asm");
    for (const char *format : {"z80", "z80-hex", "z80-defb", "z80-defb-hex"})
        assemble(format, kBytesAndWords, "t.asm", "z80asm -o t.bin t.asm", false, "", 1);
}

TEST_F(GeneratorRoundTrip, GnuAsForArmAndRiscV) {
    REQUIRE_TOOL("arm-none-eabi-as", "binutils-arm-none-eabi");
    REQUIRE_TOOL("riscv64-unknown-elf-as", "binutils-riscv64-unknown-elf");
    for (const char *format : {"gas-arm", "gas-arm-hex"})
        assemble(format, kEveryWidth, "t.s",
                 "arm-none-eabi-as -o t.o t.s && "
                 "arm-none-eabi-objcopy -O binary -j .rodata t.o t.bin",
                 false, "", 2);
    for (const char *format : {"gas-riscv", "gas-riscv-hex"})
        assemble(format, kEveryWidth, "t.s",
                 "riscv64-unknown-elf-as -o t.o t.s && "
                 "riscv64-unknown-elf-objcopy -O binary -j .rodata t.o t.bin",
                 false, "", 4);
}

// Every retlw and every value of DT is one 14-bit word, 0x34 above the
// value's byte; gpasm writes them to Intel HEX, srec_cat makes it bytes.
TEST_F(GeneratorRoundTrip, PicTablesThroughGpasm) {
    REQUIRE_TOOL("gpasm", "gputils");
    REQUIRE_TOOL("srec_cat", "srecord");
    for (const char *format : {"pic-retlw", "pic-retlw-hex", "pic-dt", "pic-dt-hex"}) {
        SCOPED_TRACE(format);
        std::string text;
        Ints words;
        for (const Range &r : {kSignedByte, kByte}) {
            const Ints values = spread(r.lo, r.hi);
            TextOptions o = withHeader();
            o.label = "t" + std::to_string(words.size());
            text += exportText(values, formatRow(findAnyFormat(format)), 0, 0, o);
            for (const std::int64_t v : values)
                words.push_back(0x3400 | (v & 0xFF));
        }
        put("t.asm", text + "    end\n");
        ASSERT_TRUE(run("gpasm -p 16f84a -o t.hex t.asm && srec_cat t.hex -intel -o t.bin -binary"))
            << text.substr(0, 400);
        EXPECT_EQ(unpack(file("t.bin"), 2, false), words);
    }
}

TEST_F(GeneratorRoundTrip, SplitTablesAssembleToTheBinarySplit) {
    REQUIRE_TOOL("ca65", "cc65");
    for (const Range &r : {kSignedWord, kWord}) {
        const Ints values = spread(r.lo, r.hi);
        TextOptions o = withHeader();
        o.splitLoHi = true;
        put("t.s", exportText(values, formatRow(findAnyFormat("ca65-hex")), 0, 0, o));
        ASSERT_TRUE(run("ca65 -o t.o t.s && ld65 -t none -o t.bin t.o"));
        EXPECT_EQ(file("t.bin"), exportBinary(values, std::nullopt, false, true));
    }
}

// Languages: one file holds a table of every range in the decimal and in
// the hex dialect (labels from `label`), and its program prints them all, one
// value a line; one compile a language.
struct Language {
    std::vector<const char *> formats;
    const char *file;
    const char *label; // "%d": the table's number
    std::function<std::string(const std::string &tables, const std::vector<std::string> &labels)>
        program;
    const char *command;
};

TEST_F(GeneratorRoundTrip, CRustPythonAndJson) {
    REQUIRE_TOOL("gcc", "gcc");
    REQUIRE_TOOL("rustc", "rustc");
    REQUIRE_TOOL("python3", "python3");
    const auto cProgram = [](const std::string &tables, const std::vector<std::string> &labels) {
        std::string loops;
        for (const std::string &l : labels)
            loops += "    for (unsigned i = 0; i < sizeof " + l + " / sizeof " + l +
                     "[0]; i++)\n        printf(\"%lld\\n\", (long long)" + l + "[i]);\n";
        return tables + "#include <stdio.h>\nint main(void) {\n" + loops + "    return 0;\n}\n";
    };
    const auto rustProgram = [](const std::string &tables, const std::vector<std::string> &labels) {
        std::string loops;
        for (const std::string &l : labels)
            loops += "    for v in " + l + ".iter() {\n        println!(\"{}\", v);\n    }\n";
        return "#![deny(warnings)]\n" + tables + "fn main() {\n" + loops + "}\n";
    };
    const auto pythonProgram = [](const std::string &tables,
                                  const std::vector<std::string> &labels) {
        std::string all;
        for (const std::string &l : labels)
            all += (all.empty() ? "" : " + ") + l;
        return tables + "print('\\n'.join(str(v) for v in " + all + "))\n";
    };
    const Language languages[] = {
        {{"c-stdint", "c-stdint-hex"},
         "t.c",
         "t%d",
         cProgram,
         "gcc -std=c99 -pedantic -Wall -Wextra -Werror -o t t.c && ./t"},
        {{"rust", "rust-hex"}, "t.rs", "T%d", rustProgram, "rustc -o t t.rs && ./t"},
        {{"python", "python-hex"}, "t.py", "t%d", pythonProgram, "python3 t.py"},
    };
    // Every typed element: u8, i8, u16, i16, i32 (and u32).
    const Range ranges[] = {{0, 255, 1},
                            {-128, 127, 1},
                            {0, 65535, 2},
                            {-32768, 32767, 2},
                            {-2147483648LL, 2147483647, 4},
                            {0, 4294967295LL, 4}};
    std::vector<Ints> tables;
    Ints all;
    for (const Range &r : ranges) {
        tables.push_back(spread(r.lo, r.hi, 100));
        all.insert(all.end(), tables.back().begin(), tables.back().end());
    }
    for (const Language &l : languages) {
        SCOPED_TRACE(l.formats[0]);
        std::string text;
        std::vector<std::string> labels;
        Ints want;
        for (const char *format : l.formats) {
            for (std::size_t k = 0; k < tables.size(); ++k) {
                std::string label = l.label;
                label.replace(label.find("%d"), 2, std::to_string(labels.size()));
                TextOptions o = withHeader();
                o.label = label;
                text += exportText(tables[k], formatRow(findAnyFormat(format)), 0, 0, o);
                labels.push_back(label);
            }
            want.insert(want.end(), all.begin(), all.end());
        }
        put(l.file, l.program(text, labels));
        ASSERT_TRUE(run(l.command)) << text.substr(0, 400);
        Ints got;
        ASSERT_TRUE(parseInts(output(), "", got));
        EXPECT_EQ(got, want);
    }

    // A JSON text is one array: a file each, read by one program.
    std::string files;
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const std::string name = "t" + std::to_string(k) + ".json";
        put(name, exportText(tables[k], formatRow(findAnyFormat("json")), 0, 0, {}));
        files += (files.empty() ? "\"" : ", \"") + name + "\"";
    }
    ASSERT_TRUE(run("python3 -c 'import json; print(\"\\n\".join(str(v) for f in [" + files +
                    "] for v in json.load(open(f))))'"));
    Ints got;
    ASSERT_TRUE(parseInts(output(), "", got));
    EXPECT_EQ(got, all);
}

// The editor's ten rows with the same hostile header, through their tools:
// the header stays a comment, the file stays ASCII, and the numbers come back.
TEST_F(GeneratorRoundTrip, EditorRowsKeepAHostileHeaderInItsComments) {
    REQUIRE_TOOL("gcc", "gcc");
    REQUIRE_TOOL("javac", "default-jdk-headless");
    REQUIRE_TOOL("node", "nodejs");
    REQUIRE_TOOL("perl", "perl");
    REQUIRE_TOOL("fpc", "fp-compiler");
    REQUIRE_TOOL("nasm", "nasm");
    REQUIRE_TOOL("64tass", "64tass");
    struct EditorRow {
        const char *format;
        const char *file;
        std::function<std::string(const std::string &text)> program;
        const char *command;
        int binaryWidth; // 0: the program prints the values
        std::int32_t lo = -1000, hi = 1000;
    };
    const auto same = [](const std::string &text) { return text; };
    const EditorRow rows[] = {
        {"c", "t.c",
         [](const std::string &text) {
             return text + "#include <stdio.h>\nint main(void) {\n"
                           "    for (unsigned i = 0; i < sizeof sinus / sizeof sinus[0]; i++)\n"
                           "        printf(\"%d\\n\", sinus[i]);\n    return 0;\n}\n";
         },
         "gcc -std=c99 -Wall -Wextra -Werror -o t t.c && ./t", 0},
        {"java", "T.java",
         [](const std::string &text) {
             return "public class T {\nstatic " + text +
                    "public static void main(String[] a) {\n"
                    "    for (int v : sinus) System.out.println(v);\n}\n}\n";
         },
         "javac -Xlint:all -Werror -encoding US-ASCII T.java && java -cp . T", 0},
        {"js", "t.js",
         [](const std::string &text) { return text + "console.log(sinus.join('\\n'));\n"; },
         "node t.js", 0},
        {"perl", "t.pl",
         [](const std::string &text) {
             return "use strict;\nuse warnings;\nour @sinus;\n" + text +
                    "print \"$_\\n\" for @sinus;\n";
         },
         "perl t.pl", 0},
        {"pascal", "t.pas",
         [](const std::string &text) {
             return "program t;\nconst\n" + text +
                    "var i: Integer;\nbegin\n"
                    "  for i := Low(sinus) to High(sinus) do WriteLn(sinus[i]);\nend.\n";
         },
         "fpc -Mdelphi -v0 -ot t.pas >&2 && ./t", 0},
        {"x86", "t.asm", same, "nasm -f bin -w+all -w+error -o t.bin t.asm", 2},
        // 64tass takes no negative .word values.
        {"6502", "t.asm", same, "64tass --quiet --nostart -Wall -Werror -o t.bin t.asm", 2, 0,
         1000},
    };
    for (const EditorRow &r : rows) {
        SCOPED_TRACE(r.format);
        const Ints values = spread(r.lo, r.hi, 100);
        const std::string text =
            exportText(values, formatRow(findAnyFormat(r.format)), r.lo, r.hi, withHeader());
        EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        put(r.file, r.program(text));
        ASSERT_TRUE(run(r.command)) << text.substr(0, 1200);
        Ints got;
        if (r.binaryWidth) {
            got = unpack(file("t.bin"), r.binaryWidth, r.lo < 0);
        } else {
            ASSERT_TRUE(parseInts(output(), "", got)) << output().substr(0, 400);
        }
        EXPECT_EQ(got, values);
    }
}

} // namespace
} // namespace brevolin
