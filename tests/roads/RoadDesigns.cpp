/*
 * Builds the fixed list of designs to compare the two roads on, in three groups. Every pattern is
 * crossed with phase counts, point counts and ranges, then 40 four-slot mixes vary noise, seed and
 * stretch, then formula slots, some with given bounds. The result holds 756 + 40 + 18 = 814
 * designs.
 */
#include "RoadDesigns.h"

namespace roads {

namespace {

// Sets slot A and the table's count and range only. Other slots keep their defaults, and mixed
// keeps its default of slot A alone.
Design single(std::int32_t pattern, std::int32_t phases, std::int32_t count, std::int32_t low,
              std::int32_t high) {
    Design d;
    d.slots[0].pattern = pattern;
    d.slots[0].phases = phases;
    d.count = count;
    d.low = low;
    d.high = high;
    return d;
}

} // namespace

std::vector<NamedDesign> designTable() {
    std::vector<NamedDesign> table;
    struct Range {
        std::int32_t low, high;
    };
    // The three ranges are bytes, 16-bit signed values and 0 to 2.
    const Range ranges[] = {{0, 255}, {-32768, 32767}, {0, 2}}; // 0..2: many exact halves
    // 42 patterns × 3 phase counts × 2 point counts × 3 ranges give 756 designs.
    for (std::int32_t pattern = 0; pattern < 42; ++pattern)
        for (std::int32_t phases : {1, 5, 16})
            for (std::int32_t count : {256, 4096})
                for (const Range &r : ranges) {
                    Design d = single(pattern, phases, count, r.low, r.high);
                    // The shift stays within 0 to 180; pattern 5 gives 185 % 181 = 4.
                    d.slots[0].shift = (pattern * 37) % 181;
                    d.slots[0].invert = pattern % 2 == 1;
                    // The start is 30 only for the five-phase designs.
                    d.slots[0].start = phases == 5 ? 30 : 100;
                    table.push_back({"patterns", d});
                }
    for (std::int32_t k = 0; k < 40; ++k) {
        // For k = 3: pattern 3, 4 phases, 1291 points and a range of -100 to 255.
        Design d = single(k % 42, 1 + k % 16, 1000 + 97 * k, k % 3 == 0 ? -100 : 0, 255);
        for (std::size_t s = 1; s < 4; ++s) {
            d.slots[s].pattern = (k * 7 + static_cast<std::int32_t>(s) * 11) % 42;
            d.slots[s].phases = 1 + (k + static_cast<std::int32_t>(s)) % 16;
            // Slot s is mixed when bit s of k is set; for k = 3 only slot B is mixed alongside A.
            d.mixed[s] = (k >> s) % 2 == 1;
        }
        d.slots[0].noiseOn = k % 4 == 1;
        d.slots[0].noise = 3 * k;
        d.seed = 1000 + static_cast<std::uint64_t>(k);
        // Stretch is set for k ending in 0, 1, 5 or 6.
        d.stretch = k % 5 < 2;
        table.push_back({"mixes", d});
    }
    struct Case {
        const char *formula, *max, *min;
    };
    const Case cases[] = {
        {"sin(x)", "", ""},
        {"x/90-1", "", ""},
        {"floor(x/10)-ceil(x/20)", "", ""},
        {"sqrt(x)*min(x,90)-max(x,3)", "", ""},
        {"x^2/32400-x^-1", "", ""},
        {"sin(x)", "1", "-1"},
        {"cos(x)*sin(2*x)", "1", "-1"},
        {"tan(x/500)", "1", "-1"},
        {"sin(x)+sin(3*x)/3", "1.2", "-1.2"},
    };
    for (const Case &c : cases)
        for (std::int32_t count : {256, 3001}) {
            Design d = single(0, 2, count, -1000, 1000);
            d.slots[0].formula = c.formula;
            d.slots[0].formulaMax = c.max;
            // Empty bound texts leave the bounds to the formula's own scan.
            d.slots[0].formulaMin = c.min;
            table.push_back({"formulas", d});
        }
    return table;
}

// Names only slot A plus the count and range, so designs in "mixes" that differ only in other
// slots read alike.
std::string describe(const Design &d) {
    const Slot &a = d.slots[0];
    return "pattern " + std::to_string(a.pattern) + ", formula '" + a.formula + "', phases " +
           std::to_string(a.phases) + ", points " + std::to_string(d.count) + ", range " +
           std::to_string(d.low) + ".." + std::to_string(d.high);
}

} // namespace roads
