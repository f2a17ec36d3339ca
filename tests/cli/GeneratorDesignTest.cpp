// Designs in the generator: --design, --save-design and the command line that
// rebuilds a design's table.
#include "CliOptions.h"
#include "CliProcess.h"
#include "DesignFile.h"
#include "ExportFormats.h"
#include "GeneratorCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace brevolin;
using namespace brevolin::cli;

namespace {

using test::readFile;
using test::RunResult;
using test::writeFile;

class CliDesign : public test::ScratchFolderTest {
  protected:
    CliDesign() : ScratchFolderTest("cli_design") {}

    std::set<std::string> names() const {
        std::set<std::string> n;
        for (const auto &e : fs::directory_iterator(dir))
            n.insert(e.path().filename().string());
        return n;
    }
};

} // namespace

TEST_F(CliDesign, SavedDesignRebuildsTheSameBytes) {
    const struct {
        const char *options;
        bool noise;
    } cases[] = {
        {"", false},
        {"--wave 2,noise=40 --seed 7", true},
        {"--wave 2,noise=40", true}, // the seed comes from the clock and is saved
        {"--wave 'Complete Sinus,phases=3,invert,noise=120' --wave 5,shift=45,start=20,end=80 "
         "--points 300 --min -1000 --max 1000 --format rust-hex",
         true},
        {"--wave 7,phases=16,shift=180,start=1,end=1 --wave 0 --wave 1 --wave 2 --stretch "
         "--points 64 --min -128 --max 127 --seed 99 --format json",
         false},
        {"--points 64 --min -128 --max 127 --symmetric --wrap 16 --keep 8:70 --format c", false},
        {"--points 256 --keep 0:65 --format 68000", false},
        {"--wave 2,noise=40 --wrap 1 --seed 3 --format csv", true},
        // Memory images and records keep where they start and how deep they are.
        {"--points 100 --format ihex --address 0x1FFF0 --per-line 16", false},
        {"--points 100 --format mif --depth pow2", false},
        {"--points 100 --format readmemh --address 64 --depth 300", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        const RunResult saved =
            shell(std::string("\"$CLI\" ") + c.options + " -o a.txt --save-design d.brevolin");
        ASSERT_EQ(saved.status, 0) << saved.err;
        const Design design = readDesignFile((dir / "d.brevolin").string());
        EXPECT_EQ(design.seed.has_value(),
                  c.noise || std::string(c.options).find("--seed") != std::string::npos);
        const RunResult rebuilt = shell("\"$CLI\" --design d.brevolin -o b.txt");
        ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
        EXPECT_EQ(readFile(dir / "a.txt"), readFile(dir / "b.txt"));
        // The design saved again from the design is the same file.
        ASSERT_EQ(shell("\"$CLI\" --design d.brevolin --save-design e.brevolin").status, 0);
        EXPECT_EQ(readFile(dir / "d.brevolin"), readFile(dir / "e.brevolin"));
    }
    // Two unseeded noisy runs draw different noise, and each saved design
    // holds its own.
    ASSERT_EQ(shell("\"$CLI\" --wave 2,noise=200 -o n1 --save-design n1.brevolin && "
                    "\"$CLI\" --wave 2,noise=200 -o n2 --save-design n2.brevolin")
                  .status,
              0);
    EXPECT_NE(readFile(dir / "n1"), readFile(dir / "n2"));
    EXPECT_NE(readDesignFile((dir / "n1.brevolin").string()).seed,
              readDesignFile((dir / "n2.brevolin").string()).seed);
}

TEST_F(CliDesign, OptionsApplyLeftToRight) {
    Design file;
    file.slots[0].pattern = 3;
    file.slots[1].pattern = 9;
    file.slots[1].invert = true;
    file.mixed = {true, true, false, false};
    file.selectedSlot = 1;
    file.points = 100;
    file.format = findAnyFormat("c");
    file.seed = 5;
    const std::string path = (dir / "f.brevolin").string();
    writeFile(path, designToJson(file));

    // Options after --design change the file's values; the rest stay.
    CliOptions o = parseCommandLine({"--design", path, "--points", "16", "--format", "csv"});
    Design want = file;
    want.points = 16;
    want.format = findAnyFormat("csv");
    EXPECT_EQ(o.design, want);

    // Options before it are replaced by the file's.
    o = parseCommandLine({"--points", "16", "--seed", "1", "--wave", "4", "--design", path});
    EXPECT_EQ(o.design, file);

    // The first --wave after --design replaces all four slots; later ones add.
    o = parseCommandLine({"--wave", "1", "--design", path, "--wave", "20", "--wave", "21"});
    want = file;
    want.slots = {};
    want.slots[0].pattern = 20;
    want.slots[1].pattern = 21;
    want.mixed = {true, true, false, false};
    want.selectedSlot = 0;
    EXPECT_EQ(o.design, want);
    // Waves before --design do not count towards the four.
    EXPECT_NO_THROW(parseCommandLine({"--wave", "1", "--wave", "1", "--wave", "1", "--design", path,
                                      "--wave", "1", "--wave", "1", "--wave", "1", "--wave", "1"}));
    EXPECT_THROW(parseCommandLine({"--design", path, "--wave", "1", "--wave", "1", "--wave", "1",
                                   "--wave", "1", "--wave", "1"}),
                 UsageError);

    // The command line gives the same bytes.
    writeFile(dir / "g.brevolin", designToJson(file));
    const RunResult a = shell("\"$CLI\" --design g.brevolin --points 16 --format csv -o a.txt");
    const RunResult b = shell("\"$CLI\" --points 64 --design g.brevolin --points 16 --format csv "
                              "-o b.txt");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(readFile(dir / "a.txt"), readFile(dir / "b.txt"));
    const RunResult c =
        shell("\"$CLI\" --wave 3 --wave 9,invert --points 16 --format csv -o c.txt");
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(readFile(dir / "a.txt"), readFile(dir / "c.txt"));
}

TEST_F(CliDesign, BadDesignFileIsRefusedAndNothingIsWritten) {
    const std::string good = designToJson(Design{});
    std::string newer = good;
    newer.replace(newer.find("\"brevolin-design\": 1"), 20, "\"brevolin-design\": 2");
    std::string outOfRange = good;
    outOfRange.replace(outOfRange.find("\"points\": 256"), 13, "\"points\": 0");
    const struct {
        const char *name;
        std::optional<std::string> contents; // none: no such file
        const char *says;                    // besides the file's name
    } cases[] = {
        {"text.brevolin", "not a design\n", ":1:1: not JSON: expected a value"},
        {"cut.brevolin", good.substr(0, good.size() / 2),
         ":32:16: not JSON: the text ends too early"},
        {"newer.brevolin", newer, ": the design version (\"brevolin-design\")"},
        {"range.brevolin", outOfRange, ": the number of points (\"points\")"},
        {"gone.brevolin", std::nullopt, ": No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.contents)
            writeFile(dir / c.name, *c.contents);
        writeFile(dir / "out.txt", "old");
        const RunResult r = shell(std::string("\"$CLI\" --design ") + c.name +
                                  " -o out.txt --save-design saved.brevolin");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The file first, as compilers name it, so that an editor can jump there.
        EXPECT_EQ(r.err.rfind("brevolin-cli: " + std::string(c.name) + c.says, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(readFile(dir / "out.txt"), "old");
        EXPECT_FALSE(fs::exists(dir / "saved.brevolin"));
        fs::remove(dir / c.name);
    }
}

// A design's comment shapes nothing and stays in a design saved from it.
TEST_F(CliDesign, CommentIsKeptAndShapesNothing) {
    Design d;
    d.points = 32;
    writeFile(dir / "plain.brevolin", designToJson(d));
    d.comment = "tuned by ear; see the wiki";
    writeFile(dir / "noted.brevolin", designToJson(d));
    const RunResult r = shell("\"$CLI\" --design plain.brevolin -o a.txt && "
                              "\"$CLI\" --design noted.brevolin -o b.txt --save-design c.brevolin "
                              "&& \"$CLI\" --design - --save-design d.brevolin < noted.brevolin");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir / "a.txt"), readFile(dir / "b.txt"));
    EXPECT_EQ(readFile(dir / "c.brevolin"), readFile(dir / "noted.brevolin"));
    EXPECT_EQ(readFile(dir / "d.brevolin"), readFile(dir / "noted.brevolin"));
}

// "--design -" reads the design from standard input, piped or redirected,
// with the file reader's checks and limit; its errors name standard input.
// A file called "-" is still reached as "./-".
TEST_F(CliDesign, DesignFromStandardInput) {
    ASSERT_EQ(shell("\"$CLI\" --wave 2,noise=40 --seed 7 --points 64 --format c "
                    "-o a.txt --save-design d.brevolin")
                  .status,
              0);
    for (const char *command : {"cat d.brevolin | \"$CLI\" --design - -o b.txt",
                                "\"$CLI\" --design - -o b.txt < d.brevolin",
                                "cp d.brevolin ./- && \"$CLI\" --design ./- -o b.txt </dev/null"}) {
        SCOPED_TRACE(command);
        fs::remove(dir / "b.txt");
        const RunResult r = shell(command);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir / "a.txt"), readFile(dir / "b.txt"));
    }
    fs::remove(dir / "-");

    std::string outOfRange = designToJson(Design{});
    outOfRange.replace(outOfRange.find("\"points\": 256"), 13, "\"points\": 0");
    writeFile(dir / "range.txt", outOfRange);
    const struct {
        const char *input;
        const char *says;
    } cases[] = {
        {"printf 'not a design\\n'", ":1:1: not JSON: expected a value"},
        {"printf ''", ":1:1: not JSON: the text ends too early"},
        {"cat range.txt", ": the number of points (\"points\")"},
        // An endless stream is cut off at the limit, not read forever.
        {"yes", ": is larger than a design file can be (1 MiB)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        writeFile(dir / "out.txt", "old");
        const RunResult r = shell(std::string(c.input) + " | \"$CLI\" --design - -o out.txt");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("brevolin-cli: standard input" + std::string(c.says), 0), 0u)
            << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(readFile(dir / "out.txt"), "old");
    }
}

// A design that cannot be read (a failing disk gives the same EIO) is an
// error in the system's words, exit 2, not an abort by an uncaught exception.
TEST_F(CliDesign, UnreadableDesignIsAnErrorNotACrash) {
    writeFile(dir / "out.txt", "old");
    const RunResult r = shell("\"$CLI\" --design /proc/self/mem -o out.txt");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "brevolin-cli: /proc/self/mem: Input/output error.\n");
    EXPECT_EQ(readFile(dir / "out.txt"), "old");
}

TEST_F(CliDesign, SavedDesignIsPartOfTheRunsTransaction) {
    writeFile(dir / "d.brevolin", "old");
    // Another output fails: the design is not written either.
    RunResult r = shell("\"$CLI\" --points 8 --save-design d.brevolin --binary /dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(dir / "d.brevolin"), "old");
    r = shell("\"$CLI\" --points 8 --max 100000 --save-design d.brevolin");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(readFile(dir / "d.brevolin"), "old");
    for (const char *outputs :
         {"-o d.brevolin --save-design ./d.brevolin",
          "--binary d.brevolin --save-design d.brevolin", "--png ./x --save-design x"}) {
        SCOPED_TRACE(outputs);
        r = shell(std::string("\"$CLI\" ") + outputs);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("name the same file"), std::string::npos) << r.err;
        EXPECT_EQ(readFile(dir / "d.brevolin"), "old");
    }
    EXPECT_EQ(names(), std::set<std::string>{"d.brevolin"});
    // Written beside the text, it holds the design of the run.
    r = shell("\"$CLI\" --points 8 -o t.txt --save-design d.brevolin");
    ASSERT_EQ(r.status, 0) << r.err;
    Design want;
    want.points = 8;
    EXPECT_EQ(readDesignFile((dir / "d.brevolin").string()), want);
    EXPECT_EQ(readFile(dir / "d.brevolin"), designToJson(want));
}

TEST(GeneratorCommand, NamesOnlyWhatDiffersInAFixedOrder) {
    EXPECT_EQ(generatorCommand(Design{}), "brevolin-cli");
    Design d;
    d.slots[0].phases = 2;
    d.slots[0].invert = true;
    d.slots[2].pattern = 5;      // not mixed: not part of the table
    d.slots[1].noiseAmount = 30; // noise width, but noise is off
    d.mixed = {true, true, false, false};
    d.points = 16;
    d.format = findAnyFormat("c");
    d.stretch = true;
    d.seed = 12; // no noise: no --seed
    EXPECT_EQ(generatorCommand(d, "/opt/my tools/brevolin-cli"),
              "'/opt/my tools/brevolin-cli' --wave 'Hi Sinus,phases=2,invert' "
              "--wave 'Hi Sinus' --points 16 --stretch --format c");
    Design laidOut;
    laidOut.minimum = -128;
    laidOut.layout = {KeepSlice{3, 40}, 16, true};
    EXPECT_EQ(generatorCommand(laidOut),
              "brevolin-cli --min -128 --symmetric --wrap 16 --keep 3:40");
}

TEST_F(CliDesign, GeneratorCommandMakesTheSameBytesAsTheDesign) {
    std::vector<Design> designs;
    {
        Design d; // noise in slots B and D only, with a seed
        d.slots[1].pattern = 2;
        d.slots[1].noiseOn = true;
        d.slots[1].noiseAmount = 77;
        d.slots[3].pattern = 30;
        d.slots[3].noiseOn = true;
        d.slots[3].noiseAmount = 200;
        d.slots[0].pattern = 11; // unmixed
        d.mixed = {false, true, false, true};
        d.seed = 424242;
        d.format = findAnyFormat("6502-hex");
        designs.push_back(d);
    }
    {
        Design d; // every setting, inverted, stretched
        for (const SlotSetting &s : kSlotSettings)
            d.slots[0].*s.member = s.maximum - 1;
        d.slots[0].noiseOn = true;
        d.slots[0].invert = true;
        d.slots[0].pattern = 41;
        d.mixed = {true, false, false, false};
        d.stretch = true;
        d.points = 1000;
        d.minimum = -32768;
        d.maximum = 32768;
        d.seed = 1;
        d.format = findAnyFormat("c-stdint");
        designs.push_back(d);
    }
    {
        Design d; // settings at their minimums, a name with a comma, csv
        for (int k = 0; k < kSlotCount; ++k) {
            for (const SlotSetting &s : kSlotSettings)
                d.slots[static_cast<std::size_t>(k)].*s.member = s.minimum;
            d.slots[static_cast<std::size_t>(k)].pattern = 10 * k + 1;
        }
        d.slots[0].pattern = findPattern("Two up, two down");
        d.mixed = {true, true, true, true};
        d.points = 3;
        d.minimum = 10;
        d.maximum = 20;
        d.format = findAnyFormat("csv");
        designs.push_back(d);
    }
    {
        Design d; // formulas beside a pattern: one with hand bounds, one scanned
        d.slots[0].formula = "max(sin(x*pi/90),0)";
        d.slots[0].formulaMax = 1.0L;
        d.slots[0].formulaMin = -0.3L;
        d.slots[0].phases = 2;
        d.slots[1].pattern = 13;
        d.slots[2].formula = "-cos(x*pi/22.5)*sin(x*pi/90)*sin(x*pi/90)";
        d.slots[2].invert = true;
        d.mixed = {true, true, true, false};
        d.points = 40;
        d.format = findAnyFormat("c");
        designs.push_back(d);
    }
    {
        Design d; // every layout, in a signed range
        d.points = 100;
        d.minimum = -32768;
        d.maximum = 32767;
        d.layout = {KeepSlice{20, 90}, 25, true};
        d.format = findAnyFormat("rust-hex");
        designs.push_back(d);
    }
    {
        Design d; // the default slot A alone, other table options
        d.points = 1;
        d.format = findAnyFormat("json");
        designs.push_back(d);
    }
    for (std::size_t k = 0; k < designs.size(); ++k) {
        SCOPED_TRACE(k);
        const Design &d = designs[k];
        writeFile(dir / "d.brevolin", designToJson(d));
        const RunResult fromDesign = shell("\"$CLI\" --design d.brevolin -o a.txt");
        ASSERT_EQ(fromDesign.status, 0) << fromDesign.err;
        const std::string command = generatorCommand(d, BREVOLIN_CLI_PATH);
        SCOPED_TRACE(command);
        const RunResult fromCommand = shell(command + " -o b.txt");
        ASSERT_EQ(fromCommand.status, 0) << fromCommand.err;
        EXPECT_EQ(readFile(dir / "a.txt"), readFile(dir / "b.txt"));
        EXPECT_FALSE(readFile(dir / "a.txt").empty());
    }
}
