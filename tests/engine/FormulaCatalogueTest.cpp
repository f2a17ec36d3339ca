// Every catalogue row typed as a formula: the same bits at every angle the
// sampler can visit, and the scan finds the row's stored bounds. With the
// same value per angle and the same bounds the sampler's mapping, rounding,
// inversion and noise are the same operations on the same operands, so the
// tables come out identical.
#include "Errors.h"
#include "Formula.h"
#include "PatternCatalogue.h"
#include "SameBits.h"
#include "Sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace brevolin;
using brevolin::test::sameBits;

namespace {

struct CatalogueRow {
    int index;
    const char *formula;
};

// Rows 2 and 19 in the spacing and case a user might type.
constexpr CatalogueRow kRows[] = {
    {0, "2*sin(x*pi/180)-1"},
    {1, "1-2*sin(x*pi/180)"},
    {2, "SIN(X * PI / 90)"},
    {3, "sin(x*pi/90)*cos(x*pi/45)"},
    {4, "sin(x*pi/45)*cos(x*pi/90)"},
    {5, "sin(x*pi/22.5)*cos(x*pi/90)"},
    {6, "sin(x*pi/90)*cos(x*pi/22.5)"},
    {7, "sin(x*pi/90)*cos(x*pi/11.25)"},
    {8, "sin(x*pi/11.25)*cos(x*pi/90)"},
    {9, "(sin(x*pi/45)*cos(x*pi/90))*cos(x*pi/90)"},
    {10, "(-cos(x*pi/45)*sin(x*pi/90))*sin(x*pi/90)"},
    {11, "(-cos(x*pi/45)*sin(x*pi/45))*sin(x*pi/90)"},
    {12, "(sin(x*pi/22.5)*cos(x*pi/45))*cos(x*pi/90)"},
    {13, "(-cos(x*pi/22.5)*sin(x*pi/90))*sin(x*pi/90)"},
    {14, "(sin(x*pi/22.5)*cos(x*pi/90))*cos(x*pi/90)"},
    {15, "(sin(x*pi/45)*sin(x*pi/45))*sin(x*pi/90)"},
    {16, "(sin(x*pi/22.5)*sin(x*pi/45))*sin(x*pi/90)"},
    {17, "(cos(x*pi/22.5)*cos(x*pi/90))*sin(x*pi/90)"},
    {18, "(cos(x*pi/22.5)*cos(x*pi/45))*sin(x*pi/90)"},
    {19, " sin(x*pi / 45) + cos(x*pi / 90) "},
    {20, "cos(x*pi/90)-sin(x*pi/22.5)"},
    {21, "sin(x*pi/90)-sin(x*pi/22.5)"},
    {22, "sin(x*pi/22.5)*cos(x*pi/90)+sin(x*pi/22.5)*sin(x*pi/45)"},
    {23, "-(sin(x*pi/22.5)*sin(x*pi/45)+cos(x*pi/45))"},
    {24, "sin(x*pi/45)-sin(x*pi/22.5)*sin(x*pi/90)"},
    {25, "sin(x*pi/45)*cos(x*pi/90)-sin(x*pi/22.5)*sin(x*pi/90)"},
    {26, "sin(x*pi/22.5)*sin(x*pi/45)+sin(x*pi/22.5)"},
    {27, "sin(x*pi/45)*cos(x*pi/90)+sin(x*pi/22.5)"},
    {28, "sin(x*pi/22.5)-sin(x*pi/45)*cos(x*pi/90)"},
    {29, "(sin(x*pi/22.5)-sin(x*pi/45))+cos(x*pi/90)"},
    {30, "(sin(x*pi/45)+sin(x*pi/22.5))-cos(x*pi/90)"},
    {31, "(sin(x*pi/45)+sin(x*pi/22.5))+sin(x*pi/90)"},
    {32, "-(cos(x*pi/22.5)*cos(x*pi/90)+cos(x*pi/45))"},
    {33, "sin(x*pi/90)*cos(x*pi/22.5)-cos(x*pi/45)"},
    {34, "sin(x*pi/90)*sin(x*pi/22.5)-sin(x*pi/45)"},
    {35, "sin(x*pi/90)*sin(x*pi/45)+sin(x*pi/45)"},
    {36, "(sin(x*pi/90)*cos(x*pi/45))/(sin(x*pi/22.5)+2)"},
    {37, "(sin(x*pi/90)*cos(x*pi/45))/(sin(x*pi/45)+2)"},
    {38, "(cos(x*pi/22.5)+sin(x*pi/45))/(cos(x*pi/45)+2)"},
    {39, "(sin(x*pi/90)-sin(x*pi/22.5))/(sin(x*pi/45)+2)"},
    {40, "sin(x*pi/22.5)*cos(x*pi/90)-sin(x*pi/45)*cos(x*pi/45)"},
    {41, "cos((x*pi+171)/45)+(cos((x*pi+171)/90)-cos((x*pi+171)/90)*cos((x*pi+171)/45))"},
};

constexpr bool everyRowInOrder() {
    for (int i = 0; i < kPatternCount; ++i)
        if (kRows[i].index != i)
            return false;
    return std::size(kRows) == kPatternCount;
}
static_assert(everyRowInOrder(), "one formula per catalogue row, in order");

// The 80 bits of the value; padding bytes are left out.
// The angles the sampler visits for one slot: a running extended sum from
// the phase shift, reduced once by 180 whenever it passes 180.
struct Walk {
    int phases;
    int count;
    int phaseShift;
};
std::vector<Extended> anglesOf(const Walk &w) {
    std::vector<Extended> angles;
    const Extended step = static_cast<Extended>(w.phases * 180) / w.count;
    Extended x = w.phaseShift;
    for (int i = 0; i < w.count; ++i) {
        angles.push_back(x);
        x += step;
        if (x > 180)
            x -= 180;
    }
    return angles;
}

const Walk kWalks[] = {
    {1, 4, 0},   {2, 4, 0},      {5, 2, 0}, // one reduction per step: angle 270
    {1, 256, 0}, {3, 1000, 30},  {7, 333, 45},   {16, 4096, 178}, {1, 1, 180},
    {4, 96, 90}, {16, 32768, 0}, {9, 1234, 179}, {16, 17, 1},
};

class CatalogueAsFormula : public ::testing::TestWithParam<CatalogueRow> {
  protected:
    const PatternRow &row() const {
        return patternTable[static_cast<std::size_t>(GetParam().index)];
    }
    FormulaExpression expression() const { return FormulaExpression::compile(GetParam().formula); }

    // Reports the first angle where the bits differ; false there.
    bool sameAt(const FormulaExpression &f, Extended x) const {
        const Extended mine = f(x);
        const Extended theirs = row().func(x);
        if (sameBits(mine, theirs))
            return true;
        ADD_FAILURE() << row().name << " at x = " << static_cast<double>(x) << ": formula "
                      << static_cast<double>(mine) << ", catalogue " << static_cast<double>(theirs);
        return false;
    }
};

TEST_P(CatalogueAsFormula, SameBitsOverAndBeyondOnePhase) {
    const FormulaExpression f = expression();
    // Every 1/64 degree from -180 to 540.
    for (int i = -180 * 64; i <= 540 * 64; ++i)
        if (!sameAt(f, static_cast<Extended>(i) / 64))
            return;
    // Near 0, then far out where the trig arguments reach 2^63 and give 0.
    for (Extended x : {1e-9L, 0.001L, 0.3L, 1e16L, 2.9e18L, 3e18L, 1e30L, -1e30L})
        sameAt(f, x);
}

TEST_P(CatalogueAsFormula, SameBitsAtEveryAngleTheSamplerVisits) {
    const FormulaExpression f = expression();
    for (const Walk &walk : kWalks)
        for (Extended x : anglesOf(walk))
            if (!sameAt(f, x))
                return;
}

// Row 18 is stored upside down; typed with max=-1 and min=1 it is the row
// itself, and its own scan gives the bounds of the formula.
TEST_P(CatalogueAsFormula, ScanFindsTheStoredBounds) {
    const bool upsideDown = GetParam().index == 18;
    const Formula scanned = Formula::parse(GetParam().formula);
    EXPECT_TRUE(sameBits(scanned.maxBound(), upsideDown ? row().patternMin : row().patternMax))
        << row().name << ": scanned max " << static_cast<double>(scanned.maxBound());
    EXPECT_TRUE(sameBits(scanned.minBound(), upsideDown ? row().patternMax : row().patternMin))
        << row().name << ": scanned min " << static_cast<double>(scanned.minBound());

    if (upsideDown) {
        const Formula byHand = Formula::parse(GetParam().formula, {.max = -1.0L, .min = 1.0L});
        EXPECT_TRUE(sameBits(byHand.maxBound(), row().patternMax));
        EXPECT_TRUE(sameBits(byHand.minBound(), row().patternMin));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, CatalogueAsFormula, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<CatalogueRow> &info) {
                             return "Row" + std::to_string(info.param.index);
                         });

} // namespace

// Whole tables: a slot holding the row's formula against the row itself.

namespace {

struct TableCase {
    const char *name;
    int row;
    std::int32_t phases, shift, start, end;
    bool invert;
    std::int32_t noise; // 0: none
    std::int32_t count, low, high;
};

// Rows 2, 3, 9, 13 and 19 (and the shifted-cosine row 41) with assorted
// settings; the large counts go through the threaded mix.
constexpr TableCase kTables[] = {
    {"Row2Plain", 2, 1, 0, 100, 100, false, 0, 256, 0, 255},
    {"Row3PhasesShift", 3, 3, 45, 100, 100, false, 0, 1000, -128, 127},
    {"Row9RampInvert", 9, 2, 30, 20, 90, true, 0, 777, -32768, 32768},
    {"Row13NoiseRamp", 13, 5, 170, 100, 1, false, 40, 4096, 0, 65535},
    {"Row19Inverted", 19, 16, 180, 1, 100, true, 0, 333, 100, -100},
    {"Row13Threads", 13, 7, 10, 30, 100, true, 200, 200000, -32768, 32767},
    {"Row41Threads", 41, 4, 90, 100, 50, false, 0, 150000, 0, 1023},
};

class FormulaSlotTable : public ::testing::TestWithParam<TableCase> {};

WaveSlot slotOf(const TableCase &c) {
    WaveSlot s;
    s.pattern = c.row;
    s.phases = c.phases;
    s.phaseShift = c.shift;
    s.startPercent = c.start;
    s.endPercent = c.end;
    s.invert = c.invert;
    s.noiseOn = c.noise > 0;
    s.noiseAmount = c.noise;
    return s;
}

TEST_P(FormulaSlotTable, SameTableAsTheRow) {
    const TableCase &c = GetParam();
    const WaveSlot row = slotOf(c);
    WaveSlot typed = row;
    typed.pattern = 0; // ignored for a formula slot
    typed.formula = kRows[c.row].formula;
    // Both slots mixed, beside a catalogue slot, so the mean is checked too.
    WaveSlot other;
    other.pattern = 7;
    const std::array<bool, kSlotCount> mixed{true, true, false, false};
    auto table = [&](const WaveSlot &s) {
        std::array<SampleArray, kSlotCount> slots;
        SampleArray final;
        Random rng;
        rng.useDeterministicClock(12345);
        sampleMix(c.count, c.low, c.high, {s, other, WaveSlot{}, WaveSlot{}}, mixed, slots, final,
                  rng);
        Random rng2;
        rng2.useDeterministicClock(12345);
        const WholeTable whole = wholeMasterTable(
            c.count, c.low, c.high, {s, other, WaveSlot{}, WaveSlot{}}, mixed, true, rng2);
        return std::tuple{slots[0].values(), final.values(), whole, rng.below(1 << 30)};
    };
    const auto [rowSlot, rowFinal, rowWhole, rowNext] = table(row);
    const auto [formulaSlot, formulaFinal, formulaWhole, formulaNext] = table(typed);
    ASSERT_EQ(rowSlot.size(), static_cast<std::size_t>(c.count));
    EXPECT_TRUE(rowSlot == formulaSlot); // whole numbers: equal values are equal bits
    EXPECT_TRUE(rowFinal == formulaFinal);
    EXPECT_EQ(rowWhole, formulaWhole);
    EXPECT_EQ(rowNext, formulaNext);
}

INSTANTIATE_TEST_SUITE_P(Rows, FormulaSlotTable, ::testing::ValuesIn(kTables),
                         [](const auto &info) { return std::string(info.param.name); });

// The FormulaError that call throws (none: a failure).
template <typename Call> FormulaError formulaErrorOf(const Call &call) {
    try {
        call();
    } catch (const FormulaError &e) {
        return e;
    }
    ADD_FAILURE() << "no FormulaError";
    return FormulaError(FormulaError::Reason::Syntax, 0, "none");
}

// The generator's road and the editor's, for one slot mixed in slot `at`.
struct SlotRoads {
    WaveSlot slot;
    int at = 0;
    std::int32_t count, low, high;

    std::array<WaveSlot, kSlotCount> slots() const {
        std::array<WaveSlot, kSlotCount> all{};
        all[static_cast<std::size_t>(at)] = slot;
        return all;
    }
    std::array<bool, kSlotCount> mixed() const {
        std::array<bool, kSlotCount> m{};
        m[static_cast<std::size_t>(at)] = true;
        return m;
    }
    WholeTable whole() const {
        Random rng;
        rng.useDeterministicClock(1);
        return wholeMasterTable(count, low, high, slots(), mixed(), false, rng);
    }
    std::vector<Extended> mix() const {
        std::array<SampleArray, kSlotCount> tables;
        SampleArray master;
        Random rng;
        rng.useDeterministicClock(1);
        sampleMix(count, low, high, slots(), mixed(), tables, master, rng);
        return master.values();
    }
    std::vector<Extended> single() const {
        SampleArray table(count);
        Random rng;
        sampleSlot(count, low, high, slot, table, rng);
        return table.values();
    }
    // The error of every road: the mixes name the slot, the single slot
    // (the editor's preview of the slot) does not.
    void expectError(FormulaError::Reason reason, const std::string &detail) const {
        const std::string slotName = std::string("slot ") + static_cast<char>('A' + at) + ": ";
        for (const auto &[road, error, prefix] :
             {std::tuple{"whole", formulaErrorOf([&] { whole(); }), slotName},
              std::tuple{"mix", formulaErrorOf([&] { mix(); }), slotName},
              std::tuple{"single", formulaErrorOf([&] { single(); }), std::string()}}) {
            EXPECT_EQ(error.reason(), reason) << road << ": " << error.what();
            EXPECT_EQ(error.detail(), prefix + detail) << road;
        }
    }
};

WaveSlot formulaSlot(const char *text, std::optional<Extended> max = {},
                     std::optional<Extended> min = {}) {
    WaveSlot s;
    s.formula = text;
    s.formulaMax = max;
    s.formulaMin = min;
    return s;
}

// Hand bounds half the formula's height: 382 and -128 in a 0..255 table
// unless refused. The first sample past 255 is named with its value, angle
// (45/64 degree steps) and index.
TEST(FormulaSlot, HandBoundsNarrowerThanTheValuesAreAnError) {
    const SlotRoads narrow{formulaSlot("sin(x*pi/90)", 0.5L, -0.5L), 0, 256, 0, 255};
    narrow.expectError(FormulaError::Reason::OutOfBounds,
                       "value 0.514102744193222 at x = 15.46875 (index 22) is outside the "
                       "formula's bounds -0.5..0.5 and gives 259 outside the range 0..255");
    // Upside down, in slot C, and into a range given high to low.
    const SlotRoads flipped{formulaSlot("sin(x*pi/90)", -0.5L, 0.5L), 2, 256, 100, -100};
    flipped.expectError(FormulaError::Reason::OutOfBounds,
                        "value 0.514102744193222 at x = 15.46875 (index 22) is outside the "
                        "formula's bounds -0.5..0.5 and gives 103 outside the range -100..100");
    // exp reaches e^180: far beyond any whole number the table could hold.
    const SlotRoads huge{formulaSlot("exp(x)", 1, 0), 1, 64, 0, 255};
    huge.expectError(FormulaError::Reason::OutOfBounds,
                     "value 16.6514949636101 at x = 2.8125 (index 1) is outside the formula's "
                     "bounds 0..1 and gives 4246 outside the range 0..255");
}

// 1024 points step by 0.17578125 degree, between the scan's millionths: a
// spike at index 1 that the scan cannot see, and a pole there.
TEST(FormulaSlot, ASpikeOrAPoleBetweenTheScannedAnglesIsAnError) {
    const SlotRoads spike{formulaSlot("1/((x-0.17578125)^2+1e-30)"), 0, 1024, 0, 255};
    spike.expectError(
        FormulaError::Reason::OutOfBounds,
        "value 1E30 at x = 0.17578125 (index 1) is outside the formula's bounds "
        "0.0000309246..16000000000000 and gives a value far outside the range 0..255");
    const SlotRoads pole{formulaSlot("1/(x-0.17578125)"), 3, 1024, 0, 255};
    pole.expectError(FormulaError::Reason::NotFinite,
                     "the value at x = 0.17578125 (index 1) is infinite (a division by zero, "
                     "log(0) or an overflow), between the angles the check scanned");
}

// Bounds rounded to six digits lie a little inside the values: a table that
// rounds back into its range is the same as ever; a range so wide that the
// difference shows in whole numbers is refused rather than overrun.
TEST(FormulaSlot, ValuesPastSixDigitBoundsStandWhereTheyRoundIntoTheRange) {
    const WaveSlot s = formulaSlot("0.76980049*sin(x*pi/90)");
    ASSERT_EQ(Formula::parse(s.formula).maxBound(), 0.7698L);
    const SlotRoads byte{s, 0, 256, 0, 255};
    const WholeTable table = byte.whole();
    EXPECT_EQ(table[64], 255); // at 45 degrees, 0.76980049 > 0.7698
    EXPECT_EQ(table[192], 0);
    EXPECT_EQ(*std::max_element(table.begin(), table.end()), 255);
    EXPECT_EQ(byte.mix().at(64), 255);
    const SlotRoads wide{s, 0, 256, 0, 2147483647};
    wide.expectError(FormulaError::Reason::OutOfBounds,
                     "value 0.76980049 at x = 45 (index 64) is outside the formula's bounds "
                     "-0.7698..0.7698 and gives 2147484330 outside the range "
                     "0..2147483647");
}

// A table large enough for several threads names the first failing index,
// as one thread does, on both roads: here the later spike lies nearer the
// start of its thread's piece, so it is met first in time.
TEST(FormulaSlot, TheErrorNamesTheFirstIndexOnAnyNumberOfThreads) {
    const SlotRoads spike{
        formulaSlot("1/((x-54.931640625)^2+1e-30)+1/((x-137.3291015625)^2+1e-30)"), 1, 131072, 0,
        255};
    const std::string detail = "value 1E30 at x = 54.931640625 (index 40000) is outside";
    for (const int threads : {1, 4}) {
        setSamplingThreads(threads);
        for (const FormulaError &e :
             {formulaErrorOf([&] { spike.whole(); }), formulaErrorOf([&] { spike.mix(); })})
            EXPECT_TRUE(e.detail().starts_with("slot B: " + detail))
                << threads << " threads: " << e.what();
    }
    setSamplingThreads(0);
}

// A text that does not compile reaches the sampler only by mistake: it
// still gives its own error, not a table.
TEST(FormulaSlot, BadTextThrowsItsError) {
    WaveSlot s;
    s.formula = "sin(";
    std::array<SampleArray, kSlotCount> slots;
    SampleArray final;
    Random rng;
    rng.useDeterministicClock(1);
    EXPECT_THROW(sampleMix(16, 0, 255, {s, WaveSlot{}, WaveSlot{}, WaveSlot{}},
                           {true, false, false, false}, slots, final, rng),
                 FormulaError);
}

} // namespace
