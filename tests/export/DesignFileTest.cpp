// The design file: what is written reads back as the same design, its text
// stays as reviewed (golden), and every kind of bad file is refused with a
// message that names the field.
#include "DesignFile.h"
#include "ExportFormats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace brevolin {
namespace {

Design busyDesign() {
    Design d;
    d.slots[0].pattern = 2;
    d.slots[1] = {41, 16, true, 180, true, 200, 1, 100, {}, {}, {}};
    d.slots[2] = {18, 3, false, 45, false, 40, 100, 1, {}, {}, {}};
    d.slots[3].pattern = 0;
    d.mixed = {false, true, true, false};
    d.selectedSlot = 3;
    d.points = 1048576;
    d.minimum = -32768;
    d.maximum = 32768;
    d.format = findAnyFormat("rust-hex");
    d.stretch = true;
    d.seed = UINT64_MAX;
    return d;
}

TEST(DesignFile, ReadsBackWhatItWrites) {
    Design noSeed = busyDesign();
    noSeed.seed.reset();
    Design zeroSeed = busyDesign();
    zeroSeed.seed = 0;
    Design keep, wrap, symmetric, laidOut = busyDesign();
    keep.layout.keep = KeepSlice{0, 65};
    wrap.layout.wrap = 64;
    symmetric.layout.symmetric = true;
    laidOut.layout = {KeepSlice{2097151, 2097152}, kMaxWrap, true};
    Design noted = busyDesign();
    noted.comment = "Sinus for the raster bars.\n\"Do not\" touch; \u00e9t\u00e9 \\ \t tab";
    // Every output option away from its default, then each alone.
    Design written = busyDesign();
    written.output = {
        WidthChoice::Quad, "sine_x", 7, true, true, true, true, true, 4, true, 0x8000, 0};
    Design littleEnd, autoWidth, byteWidth, image, pow2;
    image.output.address = 0xFFFFFFFF;
    image.output.depth = 4096;
    pow2.output.depth = 0;
    littleEnd.output.bigEndian = false;
    autoWidth.output.hexWidth = WidthChoice::Auto;
    byteWidth.output.hexWidth = WidthChoice::Byte;
    byteWidth.output.binaryWidth = 2;
    for (const Design &d :
         {Design{}, busyDesign(), noSeed, zeroSeed, keep, wrap, symmetric, laidOut, noted, written,
          littleEnd, autoWidth, byteWidth, image, pow2}) {
        const std::string text = designToJson(d);
        EXPECT_EQ(designFromJson(text), d) << text;
        // Writing is stable: the same design always gives the same bytes.
        EXPECT_EQ(designToJson(designFromJson(text)), text);
    }
}

std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The layout users commit and diff; a change here is a change of the format.
TEST(DesignFile, TextIsAsReviewed) {
    const std::string path = std::string(BREVOLIN_GOLDEN_DIR) + "/design-busy.brevolin";
    const std::string text = designToJson(busyDesign());
    if (std::getenv("BREVOLIN_UPDATE_GOLDEN") != nullptr)
        std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(text, readAll(path));
}

Design formulaDesign() {
    Design d;
    d.slots[0].formula = "max(sin(x*pi/90), 0)";
    d.slots[0].phases = 2;
    d.slots[0].phaseShift = 30;
    d.slots[0].formulaMax = 1;
    d.slots[0].formulaMin = -0.25L;
    d.slots[1].formula = "x^2/3"; // scanned bounds, none by hand
    d.slots[1].invert = true;
    d.slots[2].formula = "sin(x*pi/90)";
    d.slots[2].formulaMax = 0.7698L; // a bound that is no short binary fraction
    d.mixed = {true, true, true, false};
    return d;
}

TEST(DesignFile, FormulaSlotsReadBackAndStayAsReviewed) {
    const Design d = formulaDesign();
    const std::string text = designToJson(d);
    EXPECT_EQ(designFromJson(text), d) << text;
    EXPECT_EQ(designToJson(designFromJson(text)), text);
    const std::string path = std::string(BREVOLIN_GOLDEN_DIR) + "/design-formula.brevolin";
    if (std::getenv("BREVOLIN_UPDATE_GOLDEN") != nullptr)
        std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(text, readAll(path));
}

TEST(DesignFile, LeftOutFieldsKeepTheirDefaults) {
    EXPECT_EQ(designFromJson(R"({"brevolin-design": 1})"), Design{});
    const Design d = designFromJson(R"({"brevolin-design": 1, "points": 16,
        "slots": [{"pattern": "complete sinus", "phases": 2}, {"index": 3, "mixed": true}]})");
    EXPECT_EQ(d.points, 16);
    EXPECT_EQ(d.slots[0].pattern, 2);
    EXPECT_EQ(d.slots[0].phases, 2);
    EXPECT_TRUE(d.mixed[0]);
    EXPECT_EQ(d.slots[1].pattern, 3);
    EXPECT_TRUE(d.mixed[1]);
    EXPECT_EQ(d.slots[2], WaveSlot{});
    // A design from before layouts has the whole table.
    EXPECT_EQ(d.layout, TableLayout{});
    EXPECT_EQ(designToJson(d).find("keep"), std::string::npos);
    // A comment is the user's: kept, shaping nothing; none is written when
    // there is none.
    const Design noted =
        designFromJson(R"({"comment": "from the 1987 demo", "brevolin-design": 1, "points": 16})");
    EXPECT_EQ(noted.comment, "from the 1987 demo");
    Design plain = noted;
    plain.comment.clear();
    EXPECT_EQ(plain, designFromJson(R"({"brevolin-design": 1, "points": 16})"));
    EXPECT_EQ(designToJson(Design{}).find("comment"), std::string::npos);
    EXPECT_EQ(designFromJson(R"({"brevolin-design": 1, "comment": ""})"), Design{});
    // A seed may be a plain number too.
    EXPECT_EQ(designFromJson(R"({"brevolin-design": 1, "seed": 42})").seed, 42u);
}

struct BadDesign {
    const char *name;
    const char *text;
    const char *message; // a part of the message that must be there
    std::size_t length;  // of text, zero bytes included
    template <std::size_t N, std::size_t M>
    constexpr BadDesign(const char *n, const char (&t)[N], const char (&m)[M])
        : name(n), text(t), message(m), length(N - 1) {}
    friend void PrintTo(const BadDesign &d, std::ostream *out) { *out << d.name; }
};

class DesignFileRefuses : public testing::TestWithParam<BadDesign> {};

TEST_P(DesignFileRefuses, WithAMessageNamingTheField) {
    try {
        // Through string_view's length: some rows hold zero bytes.
        designFromJson(std::string_view(GetParam().text, GetParam().length));
        FAIL() << "accepted";
    } catch (const DesignError &e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

const BadDesign kBadDesigns[] = {
    {"Empty", "", "not JSON: the text ends too early"},
    {"NotJson", "phases=2", "not JSON: line 1, column 1"},
    {"Truncated", "{\"brevolin-design\": 1, \"slots\": [{\"phases\": 2",
     "not JSON: the text ends too early"},
    {"TrailingComma", "{\"brevolin-design\": 1,}", "line 1, column 23: expected a key"},
    {"TextAfter", "{\"brevolin-design\": 1} {}", "unexpected text after the document"},
    {"DuplicateKey", "{\"brevolin-design\": 1, \"points\": 2, \"points\": 3}",
     "\"points\" appears twice"},
    {"NotUtf8", "{\"brevolin-design\": 1, \"format\": \"\xff\"}", "not UTF-8"},
    {"TooDeep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
     "nested deeper"},
    {"NotAnObject", "[1, 2]", "the document: expected an object"},
    {"CommentNotText", "{\"brevolin-design\": 1, \"comment\": [\"a\", \"b\"]}",
     "the comment (\"comment\"): expected a string"},
    {"CommentInASlot", "{\"brevolin-design\": 1, \"slots\": [{\"comment\": \"x\"}]}",
     "field \"slots[0].comment\": is not a field of a design"},
    {"NoVersion", "{\"points\": 2}", "\"brevolin-design\" is missing"},
    {"LabelNotAName", "{\"brevolin-design\": 1, \"label\": \"2x\"}",
     "the label (\"label\"): \"2x\" is not a label"},
    {"HexWidthUnknown", "{\"brevolin-design\": 1, \"hex-width\": \"nibble\"}",
     "the hex width (\"hex-width\"): \"nibble\" is not auto, byte, word, long or 64"},
    {"PerLineZero", "{\"brevolin-design\": 1, \"per-line\": 0}",
     "the values per line (\"per-line\"): 0 is out of range 1..65535"},
    {"SplitNotLohi", "{\"brevolin-design\": 1, \"split\": \"hilo\"}",
     "the split (\"split\"): \"hilo\" is not \"lohi\""},
    {"BlockNotBool", "{\"brevolin-design\": 1, \"block\": 1}",
     "the block switch (\"block\"): expected true or false"},
    {"BinaryWidthThree", "{\"brevolin-design\": 1, \"binary-width\": 3}",
     "the binary width (\"binary-width\"): 3 is not 1, 2 or 4"},
    {"AddressPast32Bits", "{\"brevolin-design\": 1, \"address\": 4294967296}",
     "the start address (\"address\"): 4294967296 is out of range 0..4294967295"},
    {"DepthNotPow2", "{\"brevolin-design\": 1, \"depth\": \"pow3\"}",
     "the memory depth (\"depth\"): \"pow3\" is not a number or \"pow2\""},
    {"EndianUnknown", "{\"brevolin-design\": 1, \"endian\": \"middle\"}",
     "the byte order (\"endian\"): \"middle\" is not \"little\" or \"big\""},
    {"OutputInASlot", "{\"brevolin-design\": 1, \"slots\": [{\"label\": \"x\"}]}",
     "field \"slots[0].label\": is not a field of a design"},
    {"NewerVersion", "{\"brevolin-design\": 2}", "newer Brevolin (version 2"},
    {"VersionNotWhole", "{\"brevolin-design\": 1.5}",
     "the design version (\"brevolin-design\"): 1.5 is not a whole number"},
    {"UnknownField", "{\"brevolin-design\": 1, \"colour\": 3}", "field \"colour\": is not a field"},
    {"UnknownSlotField", "{\"brevolin-design\": 1, \"slots\": [{\"phase\": 3}]}",
     "\"slots[0].phase\""},
    {"PhasesOutOfRange", "{\"brevolin-design\": 1, \"slots\": [{}, {\"phases\": 17}]}",
     "slot B's number of phases (\"slots[1].phases\"): 17 is out of range 1..16"},
    {"NoiseOutOfRange", "{\"brevolin-design\": 1, \"slots\": [{\"noise\": -1}]}",
     "slot A's noise width (\"slots[0].noise\"): -1 is out of range 0..200"},
    {"HugeNumber", "{\"brevolin-design\": 1, \"points\": 99999999999999999999}",
     "the number of points (\"points\"): 99999999999999999999 is out of range"},
    {"PointsZero", "{\"brevolin-design\": 1, \"points\": 0}",
     "the number of points (\"points\"): 0 is out of range 1..1048576"},
    {"MinOutOfRange", "{\"brevolin-design\": 1, \"min\": -32769}",
     "the minimum (\"min\"): -32769 is out of range"},
    {"WrongType", "{\"brevolin-design\": 1, \"stretch\": \"yes\"}",
     "the stretch switch (\"stretch\"): expected true or false, found a string"},
    {"UnknownFormat", "{\"brevolin-design\": 1, \"format\": \"cobol\"}",
     "the format (\"format\"): \"cobol\" is not a format"},
    {"UnknownPattern", "{\"brevolin-design\": 1, \"slots\": [{\"pattern\": \"Sinus\"}]}",
     "slot A's pattern (\"slots[0].pattern\"): \"Sinus\" is not a pattern"},
    {"NameAndIndexDisagree",
     "{\"brevolin-design\": 1, \"slots\": [{\"pattern\": \"Complete Sinus\", \"index\": 3}]}",
     "slot A's pattern index (\"slots[0].index\"): 3 is not the index of the pattern \"Complete "
     "Sinus\" (2)"},
    {"SlotOutOfPlace", "{\"brevolin-design\": 1, \"slots\": [{\"slot\": \"B\"}]}",
     "slot A's letter (\"slots[0].slot\"): slot A stands at this place"},
    {"FiveSlots", "{\"brevolin-design\": 1, \"slots\": [{}, {}, {}, {}, {}]}", "holds 5 slots"},
    {"NothingMixed", "{\"brevolin-design\": 1, \"slots\": [{\"mixed\": false}]}",
     "no slot is mixed"},
    {"BadSelected", "{\"brevolin-design\": 1, \"selected\": \"E\"}",
     "the selected slot (\"selected\"): \"E\" is not a slot"},
    {"BadSeed", "{\"brevolin-design\": 1, \"seed\": \"-1\"}",
     "the noise seed (\"seed\"): \"-1\" is not a whole number"},
    {"FormulaDoesNotParse",
     "{\"brevolin-design\": 1, \"slots\": [{}, {\"pattern\": \"formula\", \"formula\": \"sin(\"}]}",
     "slot B's formula (\"slots[1].formula\"): column 5: expected"},
    {"FormulaUndefined", "{\"brevolin-design\": 1, \"slots\": [{\"formula\": \"sqrt(x-90)\"}]}",
     "slot A's formula (\"slots[0].formula\"): square root of a negative number at x = 0"},
    {"FormulaFlat", "{\"brevolin-design\": 1, \"slots\": [{\"formula\": \"3\"}]}",
     "slot A's formula (\"slots[0].formula\"): the formula is flat"},
    {"FormulaNotText", "{\"brevolin-design\": 1, \"slots\": [{\"formula\": 3}]}",
     "slot A's formula (\"slots[0].formula\"): expected a string"},
    {"FormulaMissing", "{\"brevolin-design\": 1, \"slots\": [{\"pattern\": \"formula\"}]}",
     "slot A's formula (\"slots[0].formula\"): is missing"},
    {"FormulaWithIndex",
     "{\"brevolin-design\": 1, \"slots\": [{\"formula\": \"x\", \"index\": 2}]}",
     "slot A's pattern index (\"slots[0].index\")"},
    {"FormulaWithPattern",
     "{\"brevolin-design\": 1, \"slots\": [{\"formula\": \"x\", \"pattern\": \"Complete Sinus\"}]}",
     "slot A's pattern (\"slots[0].pattern\"): a slot with a formula"},
    {"BoundsEqual",
     "{\"brevolin-design\": 1, \"slots\": [{\"formula\": \"x\", \"max\": 1, \"min\": 1}]}",
     "slot A's formula (\"slots[0].formula\"): max and min are both 1"},
    {"BoundNotANumber",
     "{\"brevolin-design\": 1, \"slots\": [{\"formula\": \"x\", \"max\": \"1\"}]}",
     "slot A's formula maximum (\"slots[0].max\"): expected a number"},
    {"BoundWithoutFormula",
     "{\"brevolin-design\": 1, \"slots\": [{\"pattern\": \"Complete Sinus\", \"min\": 0}]}",
     "slot A's formula minimum (\"slots[0].min\"): is only for a slot that holds a formula"},
    {"KeepNotText", "{\"brevolin-design\": 1, \"keep\": 65}",
     "the kept slice (\"keep\"): expected a string"},
    {"KeepCountZero", "{\"brevolin-design\": 1, \"keep\": \"0:0\"}",
     "the kept slice (\"keep\"): \"0:0\" is not \"FIRST:COUNT\""},
    {"KeepNegative", "{\"brevolin-design\": 1, \"keep\": \"-1:4\"}",
     "the kept slice (\"keep\"): \"-1:4\" is not"},
    {"WrapNegative", "{\"brevolin-design\": 1, \"wrap\": -1}",
     "the wrap (\"wrap\"): -1 is out of range 0..1048576"},
    {"WrapTooLong", "{\"brevolin-design\": 1, \"wrap\": 1048577}",
     "the wrap (\"wrap\"): 1048577 is out"},
    {"SymmetricNotBool", "{\"brevolin-design\": 1, \"symmetric\": 1}",
     "the symmetric switch (\"symmetric\"): expected true or false"},
    {"SeedTooBig", "{\"brevolin-design\": 1, \"seed\": 18446744073709551616}",
     "the noise seed (\"seed\")"},
    // Saved with a byte order mark or as UTF-16: said so, not "expected a value".
    {"ByteOrderMark", "\xEF\xBB\xBF{\"brevolin-design\": 1}",
     "line 1, column 1: the text starts "
     "with a byte order mark"},
    {"Utf16WithMark", "\xFF\xFE{\0\"\0", "the text is UTF-16"},
    {"Utf16BigEndianMark", "\xFE\xFF\0{", "the text is UTF-16"},
    // A subnormal bound: refused on every system alike.
    {"SubnormalBound",
     "{\"brevolin-design\": 1, \"slots\": [{\"formula\": \"x\", \"max\": 1e-4940}]}",
     "slot A's formula maximum (\"slots[0].max\"): 1e-4940 is not a number"},
    {"SubnormalInFormula", "{\"brevolin-design\": 1, \"slots\": [{\"formula\": \"x*1e-4940\"}]}",
     "slot A's formula (\"slots[0].formula\"): column 3"},
};

// What the file holds is shown in a message only as far as it is readable:
// a huge value, key or number is cut to its start and its size.
TEST(DesignFile, MessagesCutHugeValuesShort) {
    const std::string huge(1 << 20, 'q');
    const struct {
        std::string text;
        const char *message;
    } cases[] = {
        {"{\"brevolin-design\": 1, \"format\": \"" + huge + "\"}",
         "the format (\"format\"): \"qqqq"},
        {"{\"brevolin-design\": 1, \"" + huge + "\": 1}", "field \"qqqq"},
        {"{\"brevolin-design\": 1, \"points\": 1" + std::string((1 << 20) - 1, '0') + "}",
         "the number of points (\"points\"): 1000"},
        {"{\"brevolin-design\": 1, \"slots\": [{\"pattern\": \"" + huge + "\"}]}",
         "slot A's pattern (\"slots[0].pattern\"): \"qqqq"},
        {"{\"" + huge + "\": 1, \"" + huge + "\": 2}", "the key \"qqqq"},
    };
    for (const auto &c : cases) {
        try {
            designFromJson(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const DesignError &e) {
            const std::string message = e.what();
            EXPECT_LT(message.size(), 200u) << message.substr(0, 300);
            EXPECT_NE(message.find(c.message), std::string::npos) << message.substr(0, 300);
            EXPECT_NE(message.find("... (1048576 bytes)"), std::string::npos)
                << message.substr(0, 300);
        }
    }
}

// No design has more than a few dozen keys in one object: a file with tens
// of thousands is refused where the limit is passed, not after a look at
// every key (which, comparing each key with all before it, took seconds).
TEST(DesignFile, RefusesAnObjectWithMoreKeysThanADesignHasWhereTheLimitIsPassed) {
    std::string text = "{\"brevolin-design\": 1";
    for (int k = 0; k < 87000; ++k)
        text += ",\n\"k" + std::to_string(k) + "\": 0";
    text += "}\n";
    ASSERT_GT(text.size(), 1000000u);
    try {
        designFromJson(text);
        FAIL() << "accepted";
    } catch (const DesignError &e) {
        // The 65th key stands on line 65.
        EXPECT_EQ(std::string(e.what()), "not JSON: line 65, column 1: more than 64 members in one "
                                         "object or array; no design has that many");
    }
}

INSTANTIATE_TEST_SUITE_P(BadFiles, DesignFileRefuses, testing::ValuesIn(kBadDesigns),
                         [](const auto &info) { return std::string(info.param.name); });

class DesignFileOnDisk : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("brevolin-design-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string errorOf(const std::string &path) {
        try {
            readDesignFile(path);
        } catch (const DesignError &e) {
            return e.what();
        }
        return "(read)";
    }

    std::filesystem::path dir_;
};

TEST_F(DesignFileOnDisk, ReadsAFileAndNamesItInEveryError) {
    const std::string good = (dir_ / "good.brevolin").string();
    std::ofstream(good) << designToJson(busyDesign());
    EXPECT_EQ(readDesignFile(good), busyDesign());

    const std::string bad = (dir_ / "bad.brevolin").string();
    std::ofstream(bad) << R"({"brevolin-design": 1, "max": 40000})";
    EXPECT_EQ(errorOf(bad), bad + ": the maximum (\"max\"): 40000 is out of range -32768..32768");
    EXPECT_EQ(errorOf((dir_ / "missing.brevolin").string()),
              (dir_ / "missing.brevolin").string() + ": No such file or directory");
    EXPECT_EQ(errorOf(dir_.string()), dir_.string() + ": is a folder, not a design file");
}

// A syntax error says FILE:LINE:COLUMN first, as compilers do, so that an
// editor can jump to it.
TEST_F(DesignFileOnDisk, SyntaxErrorsStartWithFileLineAndColumn) {
    const std::string bad = (dir_ / "bad.brevolin").string();
    std::ofstream(bad) << "{\n  \"brevolin-design\": 1,\n  \"points\" 5\n}\n";
    EXPECT_EQ(errorOf(bad), bad + ":3:12: not JSON: expected ':'");
    std::ofstream(bad) << "{\n  \"brevolin-design\": 1,";
    EXPECT_EQ(errorOf(bad), bad + ":2:24: not JSON: the text ends too early: expected a key in "
                                  "double quotes");
}

#ifndef _WIN32
// A FIFO would block a reader that simply opened it; it is refused unread.
TEST_F(DesignFileOnDisk, RefusesWhatIsNotARegularFile) {
    const std::string fifo = (dir_ / "pipe.brevolin").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(errorOf(fifo), fifo + ": is not a regular file");
    EXPECT_EQ(errorOf("/dev/null"), "/dev/null: is not a regular file");
}

// A read that fails (here a file that says it is regular but cannot be read
// from its start; a failing disk does the same) is an error naming the file,
// in the system's words; it used to end the program by an uncaught exception.
TEST_F(DesignFileOnDisk, AReadErrorIsAMessageNotACrash) {
    EXPECT_EQ(errorOf("/proc/self/mem"), "/proc/self/mem: Input/output error");
}

std::string hookedSwap;

// What is checked is what is read: the file as opened, never more than the
// limit, whatever happens to its name or its size meanwhile.
TEST_F(DesignFileOnDisk, ReadsTheFileItCheckedAndNoMoreThanTheLimit) {
    const std::string file = (dir_ / "d.brevolin").string();
    std::ofstream(file) << designToJson(busyDesign());

    // Grown past the limit after it was checked: refused, not read whole.
    setDesignReadHookForTest([](const std::string &path) {
        std::ofstream(path, std::ios::app) << std::string(3 << 20, ' ');
    });
    EXPECT_EQ(errorOf(file), file + ": is larger than a design file can be (1 MiB)");

    // Swapped for a FIFO after it was opened: the file opened is read, and
    // nothing waits on the FIFO.
    std::ofstream(file, std::ios::trunc) << designToJson(busyDesign());
    hookedSwap = (dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(hookedSwap.c_str(), 0600), 0);
    setDesignReadHookForTest(
        [](const std::string &path) { ASSERT_EQ(::rename(hookedSwap.c_str(), path.c_str()), 0); });
    EXPECT_EQ(readDesignFile(file), busyDesign());
    setDesignReadHookForTest(nullptr);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the swap happened";
}
#endif

} // namespace
} // namespace brevolin
