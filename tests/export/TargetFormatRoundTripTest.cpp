// The formats of FPGA tools, EPROM programmers, microcontrollers and more
// languages, each loaded by the tool that reads it: srec_cat (Intel HEX,
// S-records, MIF), Icarus Verilog ($readmemh/$readmemb), GHDL (the VHDL
// package), avr-gcc, Go and Mono's C# compiler. COE, Logisim and Zig have
// no reader in Debian: small readers of their published grammar stand in.
#include "GeneratorExport.h"
#include "RoundTripSupport.h"

#include <cstring>
#include <limits>

namespace brevolin {
namespace {

using namespace roundtrip;

// A table in one reading of one width: its values and how many bytes each.
struct Case {
    // The table's values, in the reading `isSigned` names; `reread` turns exported bits back into
    // this reading.
    Ints values;
    // Bytes per value: 1, 2, 4 or 8, as `casesUpTo` builds them.
    int bytes;
    bool isSigned;
};

constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

// Each width up to `bytes` in both readings (64 bits: its ends and a few
// between, since spread() cannot span it).
std::vector<Case> casesUpTo(int bytes, int n = 100) {
    std::vector<Case> out;
    // Doubles `b` through 1, 2 and 4 only, so a 64-bit table never comes from `spread`. For b = 4,
    // half = 2^31, and 2*half-1 = 2^32-1 still fits in int64 without overflow.
    for (int b = 1; b <= std::min(bytes, 4); b *= 2) {
        // Half the range of b bytes. For b = 1 it is 1 << 7 = 128, giving -128..127 signed and
        // 0..255 unsigned.
        const std::int64_t half = std::int64_t{1} << (8 * b - 1);
        out.push_back({spread(-half, half - 1, n), b, true});
        out.push_back({spread(0, 2 * half - 1, n), b, false});
    }
    // The 64-bit pair is added only when `bytes` is exactly 8. So casesUpTo(8) gives eight cases,
    // casesUpTo(4) six and casesUpTo(2) four.
    if (bytes == 8) {
        out.push_back({{kMin64, kMax64, -1, 0, 1, -1234567890123456789LL}, 8, true});
        // The unsigned 64-bit values stay at or below kMax64 so they keep their value as int64.
        // 9876543210987654321 is above 2^63, but shifted right once it is 4938271605493827160,
        // which is below.
        out.push_back({{0, kMax64, 1, 9876543210987654321ULL >> 1}, 8, false});
    }
    return out;
}

// Joins the cases' values in case order, the same order in which the tests print or read back
// their tables.
Ints allOf(const std::vector<Case> &cases) {
    Ints all;
    for (const Case &c : cases)
        all.insert(all.end(), c.values.begin(), c.values.end());
    return all;
}

// The value as a reading of `bytes` bytes of bits, signed or not.
std::int64_t reread(std::uint64_t bits, int bytes, bool isSigned) {
    // The 8-byte case is left whole: the bits already are the int64 pattern, and shifting by 64
    // would be undefined.
    if (bytes < 8) {
        // Keeps the low 8*bytes bits. For bytes = 1 and bits = 0x...FF80, the mask leaves 0x80.
        // Signed, the top bit is set, so the result is 128 - 256 = -128; unsigned, it is 128.
        bits &= (std::uint64_t{1} << (8 * bytes)) - 1;
        if (isSigned && (bits >> (8 * bytes - 1)))
            return static_cast<std::int64_t>(bits) - (std::int64_t{1} << (8 * bytes));
    }
    // For 8 bytes the pattern is returned as int64 in either reading, which is why the unsigned
    // 64-bit cases hold no value above kMax64.
    return static_cast<std::int64_t>(bits);
}

// Exports the whole table in the format found by name, with a header unless the caller passes
// other options.
std::string text(const Ints &values, const char *format, TextOptions options = withHeader()) {
    return exportText(values, formatRow(findAnyFormat(format)), 0, 0, options);
}

// The fixture adds nothing; `put`, `run`, `output` and `file` used below come from RoundTrip.
class TargetFormatRoundTrip : public RoundTrip {};

// ---- EPROM images ---------------------------------------------------------------

TEST_F(TargetFormatRoundTrip, IntelHexAndSRecordsHoldTheBinarysBytesAtTheirAddress) {
    REQUIRE_TOOL("srec_cat", "srecord");
    // One image per entry: `width` is bytes per value, `big` the byte order, `address` where the
    // image starts, and `perRecord` is given to the exporter as its `perLine`.
    const struct {
        const char *format;
        int width;
        bool big;
        std::uint32_t address;
        int perRecord;
    } cases[] = {
        {"ihex", 1, false, 0, 16},
        {"ihex", 2, true, 0xFFF0, 255},      // an extended address record midway
        {"ihex", 4, false, 0x1FFFF, 1},      // one byte a record across a boundary
        {"ihex", 2, false, 0xFFFFF000u, 32}, // up to the last 4 KiB
        {"srec", 1, false, 0, 16},           // S1
        {"srec", 2, true, 0xFFF0, 250},      // S2: past 64 KiB
        {"srec", 4, false, 0xFFFFF0, 3},     // S3: past 16 MiB
        {"srec", 2, false, 0xFFFFF000u, 32},
    };
    std::string commands;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto &c = cases[k];
        // Seven hundred values: -128..127 for one byte, -30000..30000 for wider words so each
        // value fits in 16 bits.
        const Ints values = spread(c.width == 1 ? -128 : -30000, c.width == 1 ? 127 : 30000, 700);
        TextOptions o;
        o.binaryWidth = c.width;
        o.bigEndian = c.big;
        o.address = c.address;
        o.perLine = c.perRecord;
        const std::string name = "t" + std::to_string(k);
        // The `.rec` file is the text image. The `.want` file is the raw binary of the same
        // values, in the same width and byte order, that srec_cat must reproduce.
        put(name + ".rec", text(values, c.format, o));
        put(name + ".want", exportBinary(values, c.width, c.big, false));
        // `-offset -address` moves the data back to address 0, so the binary output starts at the
        // table's first byte. The commands are chained with `&&`, so the first failing case stops
        // the chain.
        commands += "srec_cat " + name + ".rec " + (c.format[0] == 'i' ? "-intel" : "-motorola") +
                    " -offset -" + std::to_string(c.address) + " -o " + name +
                    ".bin -binary && cmp " + name + ".bin " + name + ".want && ";
    }
    // All cases run in one shell call. The final `true` closes the trailing `&&`.
    EXPECT_TRUE(run(commands + "true"));
}

// ---- FPGA memories --------------------------------------------------------------

// MIF by its grammar: the four settings, CONTENT BEGIN, "address : value;"
// with every address once and in order, END. Returns the values as
// unsigned bits; fails on anything else.
bool readMif(const std::string &mif, int &width, Ints &bits) {
    // Each line is cut at "--", MIF's comment mark, and the lines are joined again. A line without
    // "--" is kept whole, since substr(0, npos) takes it all.
    std::istringstream in(mif);
    std::string line, all;
    while (std::getline(in, line))
        all += line.substr(0, line.find("--")) + "\n";
    int depth = -1;
    std::string addressRadix, dataRadix;
    std::size_t at = 0;
    // Searches for NAME= only from `at` onwards, then moves `at` past the ";\n" that ends the
    // value. This forces the order WIDTH, DEPTH, ADDRESS_RADIX, DATA_RADIX.
    auto setting = [&](const char *name, std::string &value) {
        const std::size_t found = all.find(std::string(name) + "=", at);
        if (found == std::string::npos)
            return false;
        const std::size_t end = all.find(";\n", found);
        // For "WIDTH=16;\n" found at f, the value starts at f+6 and runs end-f-6 characters,
        // giving "16".
        value = all.substr(found + std::strlen(name) + 1, end - found - std::strlen(name) - 1);
        at = end + 2;
        return true;
    };
    std::string w, d;
    if (!setting("WIDTH", w) || !setting("DEPTH", d) || !setting("ADDRESS_RADIX", addressRadix) ||
        !setting("DATA_RADIX", dataRadix))
        return false;
    width = std::stoi(w);
    depth = std::stoi(d);
    // Only the HEX and UNS radixes are accepted; any other becomes 0 and is refused below.
    const int dataBase = dataRadix == "HEX" ? 16 : dataRadix == "UNS" ? 10 : 0;
    const int addressBase = addressRadix == "HEX" ? 16 : addressRadix == "UNS" ? 10 : 0;
    // CONTENT BEGIN is looked for after the last setting, while END; is the last one in the text.
    const std::size_t begin = all.find("CONTENT BEGIN\n", at);
    const std::size_t end = all.rfind("END;");
    if (dataBase == 0 || addressBase == 0 || begin == std::string::npos || end == std::string::npos)
        return false;
    // 14 is the length of "CONTENT BEGIN\n"; the body is everything up to END;.
    std::istringstream content(all.substr(begin + 14, end - begin - 14));
    // Words are split on blanks, so each entry must read as three words: the address, a lone ":",
    // and the value with its ";".
    for (std::string address, colon, value; content >> address >> colon >> value;) {
        if (colon != ":" || value.back() != ';')
            return false;
        // Addresses must run 0, 1, 2, … matching the count read so far, so a gap, a repeat or a
        // change of order is refused.
        if (std::stoull(address, nullptr, addressBase) != bits.size())
            return false;
        value.pop_back();
        std::size_t used = 0;
        // A word that is not a number in the radix makes `stoull` throw rather than return false.
        bits.push_back(static_cast<std::int64_t>(std::stoull(value, &used, dataBase)));
        // Rejects trailing characters and any value with bits above `width`. At width 64 the shift
        // would be undefined, so the check is skipped.
        if (used != value.size() ||
            (width < 64 && static_cast<std::uint64_t>(bits.back()) >> width))
            return false;
    }
    // The entries must number exactly DEPTH.
    return static_cast<int>(bits.size()) == depth;
}

TEST_F(TargetFormatRoundTrip, MifReadBySrecCatAndByItsGrammar) {
    REQUIRE_TOOL("srec_cat", "srecord");
    for (const char *format : {"mif", "mif-hex"}) {
        SCOPED_TRACE(format);
        std::string commands;
        const std::vector<Case> cases = casesUpTo(8);
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const Case &c = cases[k];
            const std::string mif = text(c.values, format);
            int width = 0;
            Ints bits;
            ASSERT_TRUE(readMif(mif, width, bits)) << mif.substr(0, 600);
            // MIF width is 8 bits per byte of the case.
            EXPECT_EQ(width, 8 * c.bytes);
            Ints got;
            // MIF values come back as unsigned bits; `reread` restores the case's reading before
            // the comparison.
            for (const std::int64_t b : bits)
                got.push_back(reread(static_cast<std::uint64_t>(b), c.bytes, c.isSigned));
            EXPECT_EQ(got, c.values);
            // srec_cat reads a word as its bytes, low byte first; up to 32 bits.
            if (c.bytes <= 4) {
                const std::string name = "t" + std::to_string(k);
                put(name + ".mif", mif);
                // Little-endian and unsigned, matching how srec_cat reads a MIF word.
                put(name + ".want", exportBinary(c.values, c.bytes, false, false));
                commands += "srec_cat " + name + ".mif -mif -o " + name + ".bin -binary && cmp " +
                            name + ".bin " + name + ".want && ";
            }
        }
        // One shell call per format holds the srec_cat runs of all cases of up to 32 bits.
        EXPECT_TRUE(run(commands + "true"));
    }
}

// $readmemh and $readmemb into memories of each width; the module prints
// every word in its table's reading.
TEST_F(TargetFormatRoundTrip, ReadmemFilesLoadInIcarusVerilog) {
    REQUIRE_TOOL("iverilog", "iverilog");
    // Eight cases: 8, 16 and 32 bits in both readings, and the two 64-bit tables.
    const std::vector<Case> cases = casesUpTo(8);
    for (const char *format : {"readmemh", "readmemb"}) {
        SCOPED_TRACE(format);
        std::string declarations, body;
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const Case &c = cases[k];
            const std::string m = "m" + std::to_string(k), n = std::to_string(c.values.size());
            put(m + ".mem", text(c.values, format));
            // Declares a memory `m<k>` of n words, each 8*bytes bits wide, indexed from 0.
            declarations +=
                "  reg [" + std::to_string(8 * c.bytes - 1) + ":0] " + m + " [0:" + n + "-1];\n";
            // For signed cases `$signed` makes %0d print negatives; unsigned words print as they
            // are.
            body += std::string("    $") + format + "(\"" + m + ".mem\", " + m + ");\n" +
                    "    for (i = 0; i < " + n + "; i = i + 1) $display(\"%0d\", " +
                    (c.isSigned ? "$signed(" + m + "[i])" : m + "[i]") + ");\n";
        }
        // The first table again, from the address an @ line names.
        const Case &first = cases[0];
        // Address 0x2A is 42, so the memory is declared up to 42+n-1 and printed from 42. cases[0]
        // is the signed 8-bit table, which matches reg [7:0] and `$signed`.
        TextOptions at = withHeader();
        at.address = 0x2A;
        put("at.mem", text(first.values, format, at));
        const std::string n = std::to_string(first.values.size());
        declarations += "  reg [7:0] at [0:42+" + n + "-1];\n";
        body += std::string("    $") + format + "(\"at.mem\", at);\n" + "    for (i = 42; i < 42+" +
                n + "; i = i + 1) $display(\"%0d\", $signed(at[i]));\n";
        put("t.v", "module t;\n" + declarations + "  integer i;\n  initial begin\n" + body +
                       "    $finish;\n  end\nendmodule\n");
        // grep drops lines that begin with VCD or contain "finish", so only the printed numbers
        // reach `parseInts`.
        ASSERT_TRUE(run("iverilog -Wall -o t.vvp t.v && vvp -n t.vvp | grep -v '^VCD\\|finish'"));
        // Any WARNING from the simulator fails the case, even when the numbers match.
        EXPECT_EQ(output().find("WARNING"), std::string::npos) << output().substr(0, 400);
        Ints got;
        ASSERT_TRUE(parseInts(output(), "", got)) << output().substr(0, 400);
        // Expected output is every table in order, then the first table again from the @-addressed
        // memory.
        Ints want = allOf(cases);
        want.insert(want.end(), first.values.begin(), first.values.end());
        EXPECT_EQ(got, want);
    }
}

// The packages analysed, elaborated and run by GHDL: integers print as they
// are, vectors as hex that the test reads back in the table's reading.
TEST_F(TargetFormatRoundTrip, VhdlPackagesCompileAndRunInGhdl) {
    REQUIRE_TOOL("ghdl", "ghdl");
    const struct {
        const char *format;
        std::vector<Case> cases;
    } formats[] = {{"vhdl", casesUpTo(2)}, {"vhdl-hex", casesUpTo(8)}};
    for (const auto &f : formats) {
        SCOPED_TRACE(f.format);
        std::string packages, uses, body;
        const bool vectors = std::string(f.format) == "vhdl-hex";
        for (std::size_t k = 0; k < f.cases.size(); ++k) {
            const std::string t = "t" + std::to_string(k);
            TextOptions o = withHeader();
            // The label names the constant `t<k>` and its package `t<k>_pkg`, which the `use` and
            // loop lines below refer to.
            o.label = t;
            packages += exportText(f.cases[k].values, formatRow(findAnyFormat(f.format)), 0, 0, o);
            uses += "use work." + t + "_pkg.all;\n";
            body += "    for i in " + t + "'range loop\n        write(l, " +
                    (vectors ? "to_hstring(" + t + "(i))" : "integer'image(" + t + "(i))") +
                    ");\n        writeline(output, l);\n    end loop;\n";
        }
        // A table of one value is still an aggregate.
        TextOptions one;
        // The one-value table gets no header, only its label.
        one.label = "single";
        packages += exportText(Ints{5}, formatRow(findAnyFormat(f.format)), 0, 0, one);
        uses += "use work.single_pkg.all;\n";
        body += std::string("    write(l, ") +
                (vectors ? "to_hstring(single(0))" : "integer'image(single(0))") +
                ");\n    writeline(output, l);\n";
        put("t.vhd", packages);
        put("m.vhd", "library ieee;\nuse ieee.numeric_std.all;\nuse std.textio.all;\n" + uses +
                         "entity m is end;\narchitecture a of m is begin\n  process\n"
                         "    variable l : line;\n  begin\n" +
                         body + "    wait;\n  end process;\nend;\n");
        // Removes the work library's .cf file left by the previous format, then analyses,
        // elaborates and runs under VHDL-2008.
        ASSERT_TRUE(run("rm -f *.cf && ghdl -a --std=08 t.vhd m.vhd && ghdl -e --std=08 m && "
                        "ghdl -r --std=08 m"))
            << packages.substr(0, 800);
        // Reads one word per expected value, case by case, so a short output leaves `got` short
        // and the comparison fails.
        std::istringstream in(output());
        Ints got;
        std::string word;
        for (const Case &c : f.cases)
            for (std::size_t j = 0; j < c.values.size() && in >> word; ++j)
                got.push_back(vectors ? reread(std::stoull(word, nullptr, 16), c.bytes, c.isSigned)
                                      : std::stoll(word));
        EXPECT_EQ(got, allOf(f.cases));
        // The single table's word comes last, after every case's values.
        ASSERT_TRUE(in >> word);
        // The value 5 reads as 5 both in decimal and in hex.
        EXPECT_EQ(vectors ? std::stoll(word, nullptr, 16) : std::stoll(word), 5);
    }
}

// ---- Microcontrollers and languages -----------------------------------------------

// avr-gcc puts each table in flash (.progmem.data, low byte first) and
// compiles its reader; the object's flash bytes are the tables.
TEST_F(TargetFormatRoundTrip, AvrTablesCompileIntoFlashWithTheirReaders) {
    REQUIRE_TOOL("avr-gcc", "gcc-avr");
    // Six cases: 8, 16 and 32 bits in both readings.
    const std::vector<Case> cases = casesUpTo(4);
    for (const char *format : {"avr-progmem", "avr-progmem-hex"}) {
        SCOPED_TRACE(format);
        std::string source, uses;
        for (std::size_t k = 0; k < cases.size(); ++k) {
            TextOptions o = withHeader();
            o.label = "t" + std::to_string(k);
            source += text(cases[k].values, format, o);
            // The sum calls every table's generated `t<k>_at` reader, so each reader must compile
            // without warnings under -Werror.
            uses += " + (long long)t" + std::to_string(k) + "_at(i)";
        }
        put("t.c", source +
                       "long long sum(uint16_t i);\nlong long sum(uint16_t i) {\n"
                       "    return 0" +
                       uses + ";\n}\n");
        // `-fno-toplevel-reorder` keeps the tables in source order within `.progmem.data`. The
        // walk below depends on that order. objcopy writes only that section as raw bytes.
        ASSERT_TRUE(run("avr-gcc -mmcu=atmega2560 -std=c99 -Os -fno-toplevel-reorder -Wall -Wextra "
                        "-Werror -c t.c && "
                        "avr-objcopy -O binary -j .progmem.data t.o t.bin"))
            << source.substr(0, 400);
        const std::string bin = file("t.bin");
        std::size_t at = 0;
        for (const Case &c : cases) {
            // Each table takes count × bytes bytes. `min` keeps `substr` from throwing when the
            // binary is shorter than expected.
            const std::size_t size = c.values.size() * static_cast<std::size_t>(c.bytes);
            EXPECT_EQ(unpack(bin.substr(std::min(at, bin.size()), size), c.bytes, c.isSigned),
                      c.values);
            at += size;
        }
        // The section must hold the tables and nothing more, so any padding or extra data fails.
        EXPECT_EQ(at, bin.size());
    }
}

// Go and C# print every table, a value a line, decimal and hex in one
// program; the C# tables are members of the test's class, as they would be
// of the user's.
TEST_F(TargetFormatRoundTrip, GoAndCSharpPrintTheirTables) {
    REQUIRE_TOOL("go", "golang-go");
    REQUIRE_TOOL("mcs", "mono-mcs");
    const std::vector<Case> cases = casesUpTo(8);
    // `loop` is a print template whose %s becomes the table name. `before`, `main` and `after`
    // wrap the tables into a program.
    const struct {
        std::vector<const char *> formats;
        const char *file, *command, *loop;
        std::string before, main, after;
    } languages[] = {
        {{"go", "go-hex"},
         "t.go",
         "HOME=$PWD GOCACHE=$PWD/cache GO111MODULE=off go run t.go",
         "    for _, v := range %s {\n        fmt.Println(v)\n    }\n",
         "package main\n\nimport \"fmt\"\n\n",
         "\nfunc main() {\n",
         ""},
        {{"csharp", "csharp-hex"},
         "t.cs",
         "mcs -warnaserror+ t.cs >&2 && mono t.exe",
         "    foreach (var v in %s) System.Console.WriteLine(v);\n",
         "static class T {\n",
         "static void Main() {\n",
         "}\n"},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.file);
        std::string tables, loops;
        Ints want;
        for (const char *format : l.formats) {
            for (const Case &c : cases) {
                TextOptions o = withHeader();
                // The label is the count of values so far, giving unique names across both
                // formats. The first case holds 100 values, so its label is t0 and the next
                // table's is t100.
                o.label = "t" + std::to_string(want.size());
                want.insert(want.end(), c.values.begin(), c.values.end());
                tables += text(c.values, format, o);
                std::string loop = l.loop;
                // `label` is dereferenced here, so it must be set above.
                loop.replace(loop.find("%s"), 2, *o.label);
                loops += loop;
            }
        }
        // The "}\n" closes the main function. For C#, `after` then closes the class T opened in
        // `before`.
        put(l.file, l.before + tables + l.main + loops + "}\n" + l.after);
        ASSERT_TRUE(run(l.command)) << tables.substr(0, 400);
        Ints got;
        ASSERT_TRUE(parseInts(output(), "", got)) << output().substr(0, 400);
        EXPECT_EQ(got, want);
    }
}

// ---- By their grammar: COE, Logisim, Zig -------------------------------------------

// COE: "memory_initialization_radix=R;", "memory_initialization_vector=",
// then values in radix R separated by commas or blanks, ended by ";".
// ";" starts a comment only at the start of a line.
bool readCoe(const std::string &coe, Ints &bits) {
    // Lines that start with ';' are COE comments and are dropped; a ';' elsewhere ends a
    // statement.
    std::istringstream in(coe);
    std::string line, all;
    while (std::getline(in, line))
        if (line.empty() || line[0] != ';')
            all += line + "\n";
    const std::string radixKey = "memory_initialization_radix=",
                      vectorKey = "memory_initialization_vector=";
    const std::size_t radixAt = all.find(radixKey), vectorAt = all.find(vectorKey);
    // The radix setting must open the remaining text; the vector key may come anywhere after it.
    if (radixAt != 0 || vectorAt == std::string::npos)
        return false;
    const int radix = std::stoi(all.substr(radixKey.size()));
    // The text between the key and the first ';' must be exactly the number. "16" passes, while
    // "016" or "16 " fail.
    if (all.substr(radixKey.size(), all.find(';') - radixKey.size()) != std::to_string(radix))
        return false;
    std::string vector = all.substr(vectorAt + vectorKey.size());
    const std::size_t end = vector.find(';');
    // After the vector's closing ';', only blanks and line ends may follow.
    if (end == std::string::npos || vector.find_first_not_of(" \n", end + 1) != std::string::npos)
        return false;
    vector.resize(end);
    // Commas become blanks, so values separated by commas, blanks or both split alike.
    for (char &c : vector)
        if (c == ',')
            c = ' ';
    std::istringstream values(vector);
    for (std::string word; values >> word;) {
        std::size_t used = 0;
        // Values are parsed in the file's own radix and kept as unsigned bits.
        bits.push_back(static_cast<std::int64_t>(std::stoull(word, &used, radix)));
        if (used != word.size())
            return false;
    }
    return true;
}

// Logisim's "v2.0 raw": that line, then hex values (or COUNT*VALUE runs)
// separated by blanks and line ends.
bool readLogisim(const std::string &image, Ints &bits) {
    // `rfind` at position 0 tests that the text begins with the header line.
    if (image.rfind("v2.0 raw\n", 0) != 0)
        return false;
    // 9 is the length of "v2.0 raw\n".
    std::istringstream in(image.substr(9));
    for (std::string word; in >> word;) {
        const std::size_t star = word.find('*');
        // A run like "3*ff" gives count 3, read in decimal, and value 0xff, so three copies of 255
        // are appended.
        const std::size_t count = star == std::string::npos ? 1 : std::stoul(word.substr(0, star));
        std::size_t used = 0;
        const std::string value = star == std::string::npos ? word : word.substr(star + 1);
        const auto v = static_cast<std::int64_t>(std::stoull(value, &used, 16));
        // `stoull` in base 16 would accept a sign or a 0x prefix, which the grammar does not
        // allow, so these are refused.
        if (used != value.size() || value.find_first_of("+-xX") != std::string::npos)
            return false;
        bits.insert(bits.end(), count, v);
    }
    return true;
}

// Zig: "pub const NAME = [_]TYPE{", literals each followed by a comma
// (decimal or 0x hex, an optional minus), "};". TYPE is iN or uN and
// every value must fit it.
bool readZig(const std::string &zig, const std::string &name, Ints &values, std::string &type) {
    // The table's type sits between "[_]" and "{", and the closing "};" must begin a line.
    const std::string open = "pub const " + name + " = [_]";
    const std::size_t at = zig.find(open);
    const std::size_t brace = zig.find('{', at);
    const std::size_t close = zig.find("\n};", brace);
    if (at == std::string::npos || brace == std::string::npos || close == std::string::npos)
        return false;
    // For example "i16" or "u8".
    type = zig.substr(at + open.size(), brace - at - open.size());
    const int bits = std::stoi(type.substr(1));
    // The letter must be i or u, followed by a bare decimal width, so "i08" is refused.
    if ((type[0] != 'i' && type[0] != 'u') || type.substr(1) != std::to_string(bits))
        return false;
    const std::string body = zig.substr(brace + 1, close - brace - 1);
    std::istringstream in(body);
    for (std::string word; in >> word;) {
        if (word.back() != ',')
            return false; // every literal, the last too, ends in a comma
        word.pop_back();
        const bool minus = word[0] == '-';
        const std::string digits = word.substr(minus ? 1 : 0);
        // A 0x prefix is allowed after the optional minus.
        const bool hex = digits.rfind("0x", 0) == 0;
        std::size_t used = 0;
        const std::uint64_t magnitude =
            std::stoull(hex ? digits.substr(2) : digits, &used, hex ? 16 : 10);
        // All digits must be used, and a leading '+', which `stoull` would take, is refused.
        if (used != digits.size() - (hex ? 2 : 0) || digits.empty() || digits[0] == '+')
            return false;
        const std::int64_t v =
            minus ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
        // A signed N-bit type takes -2^(N-1) up to 2^(N-1)-1. An unsigned one takes 0 up to 2^N-1,
        // and at 64 bits the shift is skipped. For i8, -128 fits and 128 does not.
        const bool fits = type[0] == 'u'
                              ? !minus && (bits == 64 || magnitude < (std::uint64_t{1} << bits))
                              : (minus ? magnitude <= (std::uint64_t{1} << (bits - 1))
                                       : magnitude < (std::uint64_t{1} << (bits - 1)));
        if (!fits)
            return false;
        values.push_back(v);
    }
    return true;
}

// A plain test with no fixture: these readers need no outside tool.
TEST(TargetFormatGrammar, CoeLogisimAndZigReadBackByTheirRules) {
    for (const Case &c : casesUpTo(8)) {
        SCOPED_TRACE(std::to_string(c.bytes) + (c.isSigned ? " signed" : " unsigned"));
        for (const char *format : {"coe", "coe-hex", "logisim"}) {
            SCOPED_TRACE(format);
            const std::string image =
                text(c.values, format, format[0] == 'l' ? TextOptions{} : withHeader());
            Ints bits;
            ASSERT_TRUE(format[0] == 'c' ? readCoe(image, bits) : readLogisim(image, bits))
                << image.substr(0, 400);
            Ints got;
            for (const std::int64_t b : bits)
                got.push_back(reread(static_cast<std::uint64_t>(b), c.bytes, c.isSigned));
            EXPECT_EQ(got, c.values);
        }
        for (const char *format : {"zig", "zig-hex"}) {
            SCOPED_TRACE(format);
            const std::string zig = text(c.values, format);
            Ints got;
            std::string type;
            // With no label set, the constant is expected to be named `sinus`.
            ASSERT_TRUE(readZig(zig, "sinus", got, type)) << zig.substr(0, 400);
            EXPECT_EQ(type, (c.isSigned ? "i" : "u") + std::to_string(8 * c.bytes));
            // Zig literals carry their sign, so the values compare directly, with no `reread`.
            EXPECT_EQ(got, c.values);
        }
    }
    // The readers refuse what their grammar does not hold.
    Ints ignored;
    std::string type;
    // No radix line, so `radixAt` is npos, not 0.
    EXPECT_FALSE(readCoe("memory_initialization_vector=\n1,2;\n", ignored));
    // The header line is not "v2.0 raw".
    EXPECT_FALSE(readLogisim("v2.0\n1 2\n", ignored));
    // The last literal, 2, has no trailing comma.
    EXPECT_FALSE(readZig("pub const sinus = [_]i8{\n    1, 2\n};\n", "sinus", ignored, type));
    // 128 is one past the largest i8.
    EXPECT_FALSE(readZig("pub const sinus = [_]i8{\n    128,\n};\n", "sinus", ignored, type));
}

} // namespace
} // namespace brevolin
