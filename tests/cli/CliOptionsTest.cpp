/*
 * Unit tests for the generator's command line: the --wave spec parser, parseCommandLine with its
 * defaults, spellings, abbreviations and error messages, shellQuote, the --help and list texts,
 * and the --preview terminal plot. Each test calls a function directly and checks either the
 * fields of the WaveSlot or CliOptions it returns, or that it throws a UsageError whose text holds
 * a given phrase. Most error tables match a substring; one compares whole messages. The
 * documentation tests read the README and golden files from paths given as macros.
 */
#include "CliOptions.h"
#include "HelpText.h"
#include "OptionTable.h"
#include "TerminalPlot.h"
#include "TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>

using namespace brevolin;
using namespace brevolin::cli;

// 41 is accepted here while 42 is rejected as unknown further down, so the index range checked
// ends at 41.
TEST(WaveSpec, PatternByIndexNameAndCase) {
    EXPECT_EQ(parseWaveSpec("2").pattern, 2);
    EXPECT_EQ(parseWaveSpec("Complete Sinus").pattern, 2);
    EXPECT_EQ(parseWaveSpec("complete sinus").pattern, 2);
    EXPECT_EQ(parseWaveSpec("41").pattern, 41);
}

// Commas separate settings, but a pattern name may contain them. A whole name is tried before the
// rest is read as settings, so "Two up, two down's twin" is pattern 15 and not pattern 4 followed
// by a bad setting. After the name, the next comma starts the settings.
TEST(WaveSpec, NamesHoldingCommasWinOverSettings) {
    EXPECT_EQ(parseWaveSpec("Two up, two down").pattern, 4);
    EXPECT_EQ(parseWaveSpec("Two up, two down's twin").pattern, 15);
    const WaveSlot s = parseWaveSpec("Two up, two down,phases=3");
    EXPECT_EQ(s.pattern, 4);
    EXPECT_EQ(s.phases, 3);
}

// Blanks around the pattern part and a leading plus are dropped, so " +2 " is pattern 2.
TEST(WaveSpec, BlanksAroundThePatternAndHugeTexts) {
    EXPECT_EQ(parseWaveSpec("  Two up, two down ,phases=3").pattern, 4);
    EXPECT_EQ(parseWaveSpec("  Two up, two down ,phases=3").phases, 3);
    EXPECT_EQ(parseWaveSpec(" +2 ,phases=2").pattern, 2);
    EXPECT_EQ(parseWaveSpec(std::string(100000, ' ') + "7").pattern, 7);
    // Millions of blanks and commas are read in one pass: each comma starts
    // a candidate, and looking each one up from the start again would take
    // hours here.
    const std::string blanksThenCommas = std::string(2000000, ' ') + std::string(2000000, ',');
    // Nothing in blanks and commas names a pattern, so the spec must end in a UsageError, and in
    // reasonable time.
    EXPECT_THROW(parseWaveSpec(blanksThenCommas), UsageError);
    try {
        // Right after the pattern comes an empty setting, which is reported as an unknown setting,
        // as with "2,,phases=2" below.
        parseWaveSpec("2" + std::string(2000000, ',') + "phases=2");
        ADD_FAILURE() << "accepted";
    } catch (const UsageError &e) {
        EXPECT_NE(std::string(e.what()).find("unknown setting"), std::string::npos);
    }
    // Two million leading zeros still read as 2, so the digits do not overflow on the way.
    EXPECT_EQ(parseWaveSpec(std::string(2000000, '0') + "2").pattern, 2);
}

// Each key reaches its own field. invert takes no value, and noise=N sets both noiseOn and
// noiseAmount.
TEST(WaveSpec, EverySettingReachesItsField) {
    const WaveSlot s = parseWaveSpec("7,phases=16,shift=180,start=1,end=55,invert,noise=200");
    WaveSlot expected;
    expected.pattern = 7;
    expected.phases = 16;
    expected.phaseShift = 180;
    expected.startPercent = 1;
    expected.endPercent = 55;
    expected.invert = true;
    expected.noiseOn = true;
    expected.noiseAmount = 200;
    EXPECT_EQ(s, expected);
    // A bare pattern number leaves every other field at the values this brace list spells out in
    // WaveSlot's member order.
    EXPECT_EQ(parseWaveSpec("3"), (WaveSlot{3, 1, false, 0, false, 0, 100, 100, {}, {}, {}}));
    // noise=0 still turns noise on (it then adds nothing)
    EXPECT_TRUE(parseWaveSpec("3,noise=0").noiseOn);
}

// The ranges checked are phases 1..16, shift 0..180, start and end 1..100, and noise 0..200. A
// value too large for a number is "not a whole number", and a value-taking key given without '='
// counts as an unknown setting.
TEST(WaveSpec, MalformedSpecsNameWhatIsWrong) {
    struct Row {
        const char *waveText;
        const char *mentions;
    };
    const Row rows[] = {
        {"42", "unknown pattern"},
        {"-1", "unknown pattern"},
        {"No Such Wave", "unknown pattern"},
        {"", "unknown pattern"},
        {"2,phases=0", "out of range 1..16"},
        {"2,phases=17", "out of range 1..16"},
        {"2,shift=181", "out of range 0..180"},
        {"2,start=0", "out of range 1..100"},
        {"2,end=101", "out of range 1..100"},
        {"2,noise=201", "out of range 0..200"},
        {"2,phases=two", "not a whole number"},
        {"2,phases=", "not a whole number"},
        {"2,phases=99999999999999999999", "not a whole number"},
        {"2,invert=1", "takes no value"},
        {"2,wobble=3", "unknown setting"},
        {"2,phases", "unknown setting"},
        {"2,,phases=2", "unknown setting"},
        {"2,phases=2,phases=3", "given twice"},
    };
    // Only UsageError is caught; any other exception escapes and fails the test through gtest.
    for (const Row &row : rows) {
        try {
            parseWaveSpec(row.waveText);
            ADD_FAILURE() << "accepted: " << row.waveText;
        } catch (const UsageError &e) {
            EXPECT_NE(std::string(e.what()).find(row.mentions), std::string::npos)
                << row.waveText << " -> " << e.what();
        }
    }
}

// An empty argument list gives Generate with a default Design of 256 points, range 0..255 and
// format 1, with no stretch, no seed and no output file.
TEST(CommandLine, DefaultsMatchTheEditor) {
    const CliOptions o = parseCommandLine({});
    EXPECT_EQ(o.action, Action::Generate);
    EXPECT_EQ(o.design, Design{});
    EXPECT_EQ(o.design.points, 256);
    EXPECT_EQ(o.design.minimum, 0);
    EXPECT_EQ(o.design.maximum, 255);
    EXPECT_EQ(o.design.format, 1);
    EXPECT_FALSE(o.design.stretch);
    EXPECT_FALSE(o.design.seed);
    EXPECT_FALSE(o.output);
}

// A value can follow its option as "--opt=value" or as the next word. The seed takes the whole
// unsigned 64-bit range, and "x86-hex" is format 4.
TEST(CommandLine, ValuesInBothSpellings) {
    const CliOptions o =
        parseCommandLine({"--points=1048576", "--min", "-32768", "--max=32768", "--format",
                          "x86-hex", "--stretch", "--seed", "18446744073709551615", "-o", "t.asm"});
    EXPECT_EQ(o.design.points, 1048576);
    EXPECT_EQ(o.design.minimum, -32768);
    EXPECT_EQ(o.design.maximum, 32768);
    EXPECT_EQ(o.design.format, 4);
    EXPECT_TRUE(o.design.stretch);
    EXPECT_EQ(*o.design.seed, 18446744073709551615ull);
    EXPECT_EQ(*o.output, "t.asm");
    EXPECT_EQ(parseCommandLine({"--format", "9"}).design.format, 9);
    // Format names ignore letter case, so "CSV" finds format 0.
    EXPECT_EQ(parseCommandLine({"--format", "CSV"}).design.format, 0);
    // The generator's dialects follow the editor's ten.
    EXPECT_EQ(parseCommandLine({"--format", "10"}).design.format, findAnyFormat("ca65"));
    EXPECT_EQ(parseCommandLine({"--format", "rust-hex"}).design.format, findAnyFormat("rust-hex"));
}

TEST(CommandLine, Conventions) {
    // -- ends the options.
    EXPECT_EQ(parseCommandLine({"--points", "4", "--"}).design.points, 4);
    // -o takes the next word as its value even when it is "--"; only the second "--" ends the
    // options.
    EXPECT_EQ(parseCommandLine({"-o", "--", "--"}).output, "--"); // a value, then the end
    // After "--", even an option-looking word is rejected, and so is any bare word, each one
    // quoted in the message.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--", "--points"}, {"--", "x"}, {"stray"}}) {
        try {
            parseCommandLine(args);
            ADD_FAILURE() << "accepted " << args.back();
        } catch (const UsageError &e) {
            EXPECT_NE(std::string(e.what()).find("unexpected argument '" + args.back() + "'"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(parseCommandLine({"-h"}).action, Action::Help);
    EXPECT_EQ(parseCommandLine({"-V"}).action, Action::Version);
    // --vers is accepted as an unambiguous prefix of --version.
    EXPECT_EQ(parseCommandLine({"--vers"}).action, Action::Version);
    // A short option can carry its value attached, without a blank.
    EXPECT_EQ(*parseCommandLine({"-ot.s"}).output, "t.s");
    EXPECT_EQ(*parseCommandLine({"--out", "t.s"}).output, "t.s");
    // Abbreviations act like the whole name, left to right with the rest.
    const CliOptions abbreviated = parseCommandLine(
        {"--wav", "2", "--poi=16", "--form", "c-stdint-hex", "--lower", "--wave", "3", "--str"});
    // Two --wave options fill slots 0 and 1 in order. A fifth --wave is rejected in
    // BadOptionsAreUsageErrors, so at most four slots are filled.
    EXPECT_EQ(abbreviated.design.slots[1].pattern, 3);
    EXPECT_EQ(abbreviated.design.points, 16);
    EXPECT_EQ(abbreviated.design.format, findAnyFormat("c-stdint-hex"));
    EXPECT_TRUE(abbreviated.lowercaseHex);
    EXPECT_TRUE(abbreviated.design.stretch);
    // --header's command line is the one typed, abbreviations and all.
    EXPECT_EQ(abbreviated.arguments[0], "--wav");
    EXPECT_EQ(*parseCommandLine({"--output", "t.s"}).output, "t.s");
    EXPECT_EQ(*parseCommandLine({"--output=t.s"}).output, "t.s");
    // --seed reads numbers as --points does.
    for (const char *seed : {"5", " 5", "+5", "5 ", "\t+5\n"})
        EXPECT_EQ(parseCommandLine({"--seed", seed}).design.seed, 5u) << seed;
    // --points accepts the leading blank and plus just as --seed does.
    EXPECT_EQ(parseCommandLine({"--points", " +5"}).design.points, 5);
    // Rejected: any sign but one leading plus, trailing junk, empty or blank text, and
    // 18446744073709551616, which is one past the largest 64-bit unsigned value.
    for (const char *seed : {"-5", "+-5", "++5", "5x", "", " ", "18446744073709551616"})
        EXPECT_THROW(parseCommandLine({"--seed", seed}), UsageError) << seed;
}

// Messages name an abbreviated option in full, a short one as typed, and the
// first problem from the left.
TEST(CommandLine, MessagesNameTheOptionMeant) {
    // An ambiguous prefix lists every option it could mean, and an empty file name counts as
    // missing.
    const struct {
        std::vector<std::string> args;
        const char *message;
    } rows[] = {
        {{"--poi", "x"}, "--points: 'x' is not a whole number"},
        {{"--poi", "x", "--frob"}, "--points: 'x' is not a whole number"},
        {{"--frob", "--poi", "x"}, "unknown option '--frob'"},
        {{"-o", ""}, "-o needs a file name"},
        {{"--out="}, "--output needs a file name"},
        {{"--sa", ""}, "--save-design needs a file name"},
        {{"--pre=1"}, "--preview takes no value"},
        {{"--pn", "x"}, "option '--pn' is ambiguous (--png, --png-size)"},
        {{"-x"}, "unknown option '-x'"},
    };
    // These messages are compared whole, while the other tables only search for a phrase.
    for (const auto &row : rows) {
        try {
            parseCommandLine(row.args);
            ADD_FAILURE() << "accepted " << row.message;
        } catch (const UsageError &e) {
            EXPECT_EQ(std::string(e.what()), row.message);
        }
    }
}

TEST(CommandLine, ControlCharactersInValuesAreShownEscaped) {
    const struct {
        std::vector<std::string> args;
        const char *message;
    } rows[] = {
        {{"--points", "1\n2"}, "--points: '1\\n2' is not a whole number"},
        {{"--format", "c\x1B[2Jx"}, "--format: unknown format 'c\\x1B[2Jx'"},
        {{"--wave", "2,phases=\r\t"}, "--wave '2,phases=\\r\\t': phases"},
        {{"--seed", "\x7F"}, "--seed: '\\x7F'"},
        {{"--label", "a\xC2\x9B"
                     "1"},
         "--label: 'a\\u{009B}1'"},
        {{"--frob\x07"}, "unknown option '--frob\\x07'"},
        {{"--header", "-o", "a\nb"}, "control character"},
    };
    for (const auto &row : rows) {
        try {
            parseCommandLine(row.args);
            ADD_FAILURE() << "accepted " << row.message;
        } catch (const UsageError &e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(row.message), std::string::npos) << message;
            // No raw byte below 0x20 and no 0x7F may remain in the message.
            EXPECT_TRUE(std::none_of(message.begin(), message.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            })) << message;
        }
    }
    // UTF-8 text is no control and stays.
    try {
        // The ü in this unknown format name is UTF-8 but no control, so its two bytes must appear
        // in the message unescaped.
        parseCommandLine({"--format", "f\xC3\xBCnf"});
        ADD_FAILURE();
    } catch (const UsageError &e) {
        EXPECT_NE(std::string(e.what()).find("'f\xC3\xBCnf'"), std::string::npos) << e.what();
    }
}

TEST(CommandLine, GeneratorOptionsReachTheirFields) {
    const CliOptions o = parseCommandLine({"--format",
                                           "ca65-hex",
                                           "--hex-width",
                                           "word",
                                           "--label",
                                           "wave_1",
                                           "--per-line=65535",
                                           "--lowercase-hex",
                                           "--header",
                                           "--binary",
                                           "t.bin",
                                           "--width",
                                           "4",
                                           "--endian",
                                           "big",
                                           "--preview",
                                           "--png",
                                           "t.png",
                                           "--png-size",
                                           "640x200",
                                           "-o",
                                           "t.s"});
    EXPECT_EQ(o.hexWidth, WidthChoice::Word);
    EXPECT_EQ(*o.label, "wave_1");
    EXPECT_EQ(*o.perLine, 65535);
    EXPECT_TRUE(o.lowercaseHex);
    EXPECT_TRUE(o.header);
    EXPECT_EQ(*o.binary, "t.bin");
    EXPECT_EQ(*o.binaryWidth, 4);
    EXPECT_TRUE(*o.bigEndian);
    EXPECT_TRUE(o.preview);
    EXPECT_EQ(*o.png, "t.png");
    EXPECT_EQ(o.pngWidth, 640);
    EXPECT_EQ(o.pngHeight, 200);
    // 22 is the count of words given, so arguments keeps option names and their values alike.
    EXPECT_EQ(o.arguments.size(), 22u);
    EXPECT_EQ(o.arguments[5], "wave_1");

    // Options left out keep their defaults: hex width Default, no binary width or byte order, and
    // a 360x360 picture.
    const CliOptions d = parseCommandLine({"--split", "lohi", "--binary", "b"});
    EXPECT_TRUE(d.splitLoHi);
    EXPECT_EQ(d.hexWidth, WidthChoice::Default);
    EXPECT_FALSE(d.binaryWidth);
    EXPECT_FALSE(d.bigEndian);
    EXPECT_EQ(d.pngWidth, 360);
    EXPECT_EQ(d.pngHeight, 360);
    // Four spellings for --hex-width: auto, byte, long and 64.
    for (const auto &[text, choice] :
         {std::pair{"auto", WidthChoice::Auto}, std::pair{"byte", WidthChoice::Byte},
          std::pair{"long", WidthChoice::Long}, std::pair{"64", WidthChoice::Quad}})
        EXPECT_EQ(parseCommandLine({"--format", "c", "--hex-width", text}).hexWidth, choice)
            << text;
}

// Among the rejected cases: --per-line of 0 and 65536 (65535 passes above), at most 255 bytes a
// record for ihex and 250 for srec, a width of 31 and a height of 4097 for --png-size, an address
// past 32 bits, and the same file given for two outputs.
TEST(CommandLine, BadGeneratorOptionsNameWhatIsWrong) {
    const struct {
        std::vector<std::string> args;
        const char *mentions;
    } rows[] = {
        {{"--hex-width", "nibble"}, "--hex-width"},
        {{"--format", "z80", "--hex-width", "long"}, "format z80 has no directive for long"},
        {{"--format", "6502", "--hex-width", "64"}, "format 6502 has no directive for 64"},
        {{"--label", "9lives"}, "--label"},
        {{"--label", "a-b"}, "--label"},
        {{"--label", ""}, "--label"},
        {{"--format", "csv", "--label", "x"}, "format csv has no label"},
        {{"--format", "json", "--label", "x"}, "format json has no label"},
        // A word the chosen format reserves, whichever comes first.
        {{"--label", "int", "--format", "c"},
         "--label: 'int' is a keyword or type name of C and C++, which format c cannot take"},
        {{"--format", "x86", "--label", "EAX"}, "'EAX' is an x86 register name"},
        {{"--format", "rust", "--label", "self"}, "'self' is a keyword of Rust"},
        {{"--format", "ca65-hex", "--label", "a"}, "'a' is a 6502 register or instruction name"},
        {{"--per-line", "0"}, "--per-line"},
        {{"--per-line", "65536"}, "--per-line"},
        {{"--per-line", "8", "--format", "csv"}, "format csv is always one line"},
        {{"--lowercase-hex=1"}, "takes no value"},
        {{"--split", "hilo"}, "--split"},
        {{"--split", "lohi", "--hex-width", "word"}, "--hex-width must be auto or byte"},
        {{"--split", "lohi", "--format", "json"}, "single array"},
        {{"--split", "lohi", "--binary", "b", "--width", "2"}, "--width and --endian"},
        {{"--header", "--format", "json"}, "format json has no comments"},
        {{"--header", "--format", "csv"}, "format csv has no comments"},
        {{"--header", "--label", "x\ny"}, "--label"},
        {{"--header", "-o", "a\nb"}, "control character"},
        {{"--binary", ""}, "--binary"},
        {{"--width", "2"}, "need --binary FILE or format ihex or srec"},
        {{"--format", "c", "--address", "16"}, "format c has no addresses"},
        {{"--format", "c", "--depth", "16"}, "format c is no memory image"},
        {{"--format", "mif", "--depth", "0"}, "--depth"},
        {{"--format", "mif", "--depth", "pow3"}, "--depth"},
        {{"--format", "ihex", "--address", "0x1FFFFFFFF"}, "--address: '0x1FFFFFFFF'"},
        {{"--format", "srec", "--address", "-1"}, "--address: '-1'"},
        {{"--format", "srec", "--address", "0x"}, "--address: '0x'"},
        {{"--format", "ihex", "--hex-width", "word"}, "their size is --width"},
        {{"--format", "ihex", "--per-line", "256"}, "format ihex takes at most 255 bytes a record"},
        {{"--format", "srec", "--per-line", "251"}, "format srec takes at most 250 bytes a record"},
        {{"--format", "mif", "--per-line", "2"}, "format mif takes one value a line"},
        {{"--format", "pic-retlw", "--per-line", "4"}, "takes one value a line"},
        {{"--format", "vhdl", "--hex-width", "long"}, "format vhdl has no long values"},
        {{"--format", "pic-dt", "--hex-width", "word"}, "format pic-dt has no directive for word"},
        {{"--format", "avr-progmem", "--hex-width", "64"}, "format avr-progmem has no 64 values"},
        {{"--endian", "big"}, "need --binary"},
        {{"--binary", "b", "--width", "3"}, "--width"},
        {{"--binary", "b", "--endian", "middle"}, "--endian"},
        {{"--png-size", "100x100"}, "needs --png"},
        {{"--png", "p", "--png-size", "100"}, "WIDTHxHEIGHT"},
        {{"--png", "p", "--png-size", "31x100"}, "width"},
        {{"--png", "p", "--png-size", "100x4097"}, "height"},
        {{"--preview=yes"}, "takes no value"},
        {{"-o", "same", "--binary", "same"}, "same file"},
        {{"--binary", "same", "--png", "same"}, "same file"},
    };
    for (const auto &row : rows) {
        std::string joined;
        for (const auto &a : row.args)
            joined += a + ' ';
        try {
            parseCommandLine(row.args);
            ADD_FAILURE() << "accepted: " << joined;
        } catch (const UsageError &e) {
            EXPECT_NE(std::string(e.what()).find(row.mentions), std::string::npos)
                << joined << " -> " << e.what();
        }
    }
}

// Every option and every format name is explained in --help and in the README.
TEST(Documentation, NamesEveryOptionAndFormat) {
    std::ifstream in(BREVOLIN_README);
    std::ostringstream readme;
    readme << in.rdbuf();
    // A missing README stops the test here with one message naming its path, instead of a failure
    // for every option.
    ASSERT_FALSE(readme.str().empty()) << BREVOLIN_README;
    const std::string help = helpText();
    // Each option must show its head in --help as it prints there, and its long name in backticks
    // in the README. A short option must appear as `-x`.
    for (const OptionRow &row : optionTable()) {
        EXPECT_NE(help.find(optionHead(row)), std::string::npos) << row.name;
        EXPECT_NE(readme.str().find("`" + std::string(row.name)), std::string::npos) << row.name;
        if (row.shortName != 0) {
            EXPECT_NE(readme.str().find("`-" + std::string(1, row.shortName)), std::string::npos)
                << row.shortName;
        }
    }
    for (int i = 0; i < kAllFormatCount; ++i) {
        std::string name(formatRow(i).cliName);
        // Dialect names past the editor's formats are checked without their suffix, so "ca65-hex"
        // is looked up as "ca65". The editor's own "x86-hex" keeps its full name.
        if (name.size() > 4 && name.substr(name.size() - 4) == "-hex" && i >= kFormatCount)
            name.resize(name.size() - 4); // documented as NAME and NAME-hex
        EXPECT_NE(help.find(name), std::string::npos) << name;
        EXPECT_NE(readme.str().find("`" + name), std::string::npos) << name;
    }
}

// The texts the generator prints, byte for byte: --help, --list-formats and
// --list-patterns are built from the tables, so a change to a table row or to
// how the texts are put together shows here as a diff.
TEST(Documentation, HelpAndListsAreUnchanged) {
    const struct {
        const char *golden;
        std::string text;
    } rows[] = {
        {"help.txt", helpText()},
        {"list-formats.txt", formatListText()},
        {"list-patterns.txt", patternListText()},
    };
    for (const auto &row : rows) {
        const std::string path = std::string(BREVOLIN_CLI_GOLDEN_DIR) + "/" + row.golden;
        // Read in binary so the comparison covers every byte, line endings included.
        std::ifstream in(path, std::ios::binary);
        // A missing golden file stops this case instead of comparing against empty text.
        ASSERT_TRUE(in) << path;
        std::ostringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(row.text, expected.str()) << row.golden;
    }
}

// Words made only of letters, digits and / . , = : @ % + _ - stay bare, and everything else is
// wrapped in single quotes. An inner quote becomes '\'' (close, escaped quote, reopen), and the
// empty word becomes '' so that the shell still sees one argument.
TEST(ShellQuote, WordsComeBackThroughTheShell) {
    const struct {
        const char *word;
        const char *quoted;
    } rows[] = {
        {"--points", "--points"},
        {"a/b.c,d=1:2@x%+_", "a/b.c,d=1:2@x%+_"},
        {"", "''"},
        {"Two up, two down", "'Two up, two down'"},
        {"it's", "'it'\\''s'"},
        {"$HOME", "'$HOME'"},
        {"a\\b", "'a\\b'"},
        {"*", "'*'"},
        {"~x", "'~x'"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(shellQuote(row.word), row.quoted) << row.word;
}

TEST(CommandLine, BadOptionsAreUsageErrors) {
    // The bounds checked: points 1..1048576 (1048576 passes elsewhere), min and max within ±32768
    // with no exponent form, and format numbers below 0 or at 62. A fifth --wave is rejected.
    const std::vector<std::vector<std::string>> rows = {
        {"--points", "0"},
        {"--points", "1048577"},
        {"--points"},
        {"--min", "-32769"},
        {"--max", "32769"},
        {"--max", "1e3"},
        {"--format", "cobol"},
        {"--format", "62"},
        {"--format", "-1"},
        {"--seed", "-1"},
        {"--seed", "x"},
        {"--stretch=yes"},
        {"-o", ""},
        {"--frobnicate"},
        {"stray"},
        {"--wave", "2", "--wave", "3", "--wave", "4", "--wave", "5", "--wave", "6"},
    };
    for (const auto &args : rows) {
        std::string joined;
        for (const auto &a : args)
            joined += a + ' ';
        EXPECT_THROW(parseCommandLine(args), UsageError) << joined;
    }
}

// ---- --preview ----------------------------------------------------------------

using test::displayWidth;
using test::splitLines;

// The values repeat 0..49, with 4567 at index 300 and -123 at index 700. At each width, the six
// plot rows are exactly that many cells wide, followed by a summary line. The top row is labelled
// with the maximum, the bottom row with the minimum, and the rows between get blanks and a plain
// axis.
TEST(TerminalPlot, FillsTheWidthAndMarksMinAndMax) {
    std::vector<std::int64_t> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(i == 700 ? -123 : i == 300 ? 4567 : i % 50);
    for (const int columns : {24, 80, 200}) {
        const std::vector<std::string> lines = splitLines(plotTable(values, columns, 6));
        ASSERT_EQ(lines.size(), 7u);
        for (std::size_t r = 0; r < 6; ++r)
            EXPECT_EQ(displayWidth(lines[r]), static_cast<std::size_t>(columns)) << lines[r];
        EXPECT_EQ(lines[0].rfind("4567 \u2524", 0), 0u) << lines[0];
        EXPECT_EQ(lines[5].rfind("-123 \u2524", 0), 0u) << lines[5];
        EXPECT_EQ(lines[1].rfind("     \u2502", 0), 0u) << lines[1];
        EXPECT_EQ(lines[6], "1000 values; max 4567 at index 300, min -123 at index 700");
    }
    // Too narrow a terminal still gets a usable plot, a wild width a wide
    // one (not gigabytes), and so does a wild height.
    EXPECT_EQ(displayWidth(splitLines(plotTable(values, 5, 3))[0]), 24u);
    for (const int columns : {1000, 1001, 200000000, INT_MAX}) {
        const std::vector<std::string> lines = splitLines(plotTable(values, columns, 3));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(displayWidth(lines[0]), 1000u) << columns;
    }
    EXPECT_EQ(splitLines(plotTable(values, 80, INT_MAX)).size(),
              static_cast<std::size_t>(kMaxPlotRows) + 1);
}

// The span from INT64_MIN to INT64_MAX does not fit in int64, yet both labels come out exact. The
// shorter label is padded to the 20 characters of the minimum.
TEST(TerminalPlot, TableSpanningSixtyFourBits) {
    const std::vector<std::int64_t> values{INT64_MIN, 0, INT64_MAX, -1};
    const std::vector<std::string> lines = splitLines(plotTable(values, 40, 2));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind(" 9223372036854775807 \u2524", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("-9223372036854775808 \u2524", 0), 0u) << lines[1];
}

TEST(TerminalPlot, DotsLandWhereTheValuesAre) {
    // Four values on 24 columns: 1 label character + 2 for the axis leave 21
    // cells, 42 dot columns; two lines make 8 dot rows. A falling ramp: 7 on top, 0 at
    // the bottom, and each value spans its share of the dot columns.
    const std::string plot = plotTable(std::vector<std::int64_t>{7, 5, 2, 0}, 24, 2);
    const std::vector<std::string> lines = splitLines(plot);
    ASSERT_EQ(lines.size(), 3u);
    // First cell: dot row 0 in both dot columns (bits 0x01 and 0x08): U+2809.
    EXPECT_EQ(lines[0].substr(0, 8), "7 \u2524\u2809") << lines[0];
    // Last cell: dot row 7 in both columns (0x40 and 0x80): U+28C0.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "\u28C0") << lines[1];
    // A constant table sits on the middle row.
    const std::vector<std::string> flat =
        splitLines(plotTable(std::vector<std::int64_t>{5, 5}, 24, 2));
    // Two equal values land on dot row 4, the top dots of the second line, so U+2809 appears there
    // and not on the first line.
    EXPECT_NE(flat[1].find("\u2809"), std::string::npos) << flat[1];
    EXPECT_EQ(flat[0].find("\u2809"), std::string::npos) << flat[0];
    // An empty table prints just this one line, with no plot and no summary.
    EXPECT_EQ(plotTable({}, 80), "(no values)\n");
}

// Without UTF-8 the same plot in ASCII: one dot column and two dot rows a
// character.
TEST(TerminalPlot, PlainCharactersWhereTheTerminalIsNotUtf8) {
    // The falling ramp again: 21 cells are 21 dot columns, two lines 4 dot rows.
    const std::vector<std::string> lines =
        splitLines(plotTable(std::vector<std::int64_t>{7, 5, 2, 0}, 24, 2, PlotCharacters::Plain));
    ASSERT_EQ(lines.size(), 3u);
    // 7 on dot row 0 (upper dot of line 0), 5 on row 1, 2 on row 2, 0 on row 3;
    // the steps between them drawn as lines.
    EXPECT_EQ(lines[0], "7 +'''''':.....         ");
    // The bottom row is labelled 0 and the top row 7; the label column is one character wide.
    EXPECT_EQ(lines[1], "0 +           ''''':....");
    EXPECT_EQ(lines[2], "4 values; max 7 at index 0, min 0 at index 3");
    std::vector<std::int64_t> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(i % 77);
    // At every width, each line holds only printable ASCII.
    for (const int columns : {24, 80, 1000}) {
        const std::string plot = plotTable(values, columns, 12, PlotCharacters::Plain);
        for (const std::string &line : splitLines(plot))
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) {
                return c >= 0x20 && c < 0x7F;
            })) << line;
        // In plain mode every character is one byte, so the fifth-index row's byte length equals
        // the requested width.
        EXPECT_EQ(splitLines(plot)[5].size(), static_cast<std::size_t>(columns));
    }
}
