// The search for the design behind a table (--match without --deep): 256 and
// 4,096 values, for a table a single slot makes exactly, a classic rounded
// sine that only a formula makes, and a table with one value changed, which
// no design makes and so runs every stage to its end. Each should stay
// within 1 s at 256 values and 5 s at 4,096 on the build machine.
#include "Sampling.h"
#include "TableMatch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace brevolin;

namespace {

std::vector<std::int64_t> tableFor(int kind, std::int32_t n) {
    std::vector<std::int64_t> t;
    if (kind == 1) {
        for (std::int32_t k = 0; k < n; ++k)
            t.push_back(static_cast<std::int64_t>(
                std::floor(128 + 127 * std::sin(2 * std::numbers::pi * k / n) + 0.5)));
        return t;
    }
    Design d;
    d.slots[0].pattern = 17;
    d.slots[0].phases = 3;
    d.slots[0].phaseShift = 40;
    d.slots[0].endPercent = 70;
    d.points = n;
    d.minimum = -200;
    d.maximum = 900;
    Random rng;
    rng.useDeterministicClock(1);
    const WholeTable w = wholeMasterTable(n, d.minimum, d.maximum, d.slots, d.mixed, false, rng);
    t.assign(w.begin(), w.end());
    if (kind == 2)
        t[static_cast<std::size_t>(n / 3)] += 5;
    return t;
}

void BM_MatchTable(benchmark::State &state) {
    const auto kind = static_cast<int>(state.range(0));
    const auto n = static_cast<std::int32_t>(state.range(1));
    const std::vector<std::int64_t> table = tableFor(kind, n);
    std::int64_t differing = -1;
    for (auto _ : state) {
        const MatchResult r = matchTable(table);
        differing = r.ranked.empty() ? -1 : r.ranked.front().differing;
        benchmark::DoNotOptimize(differing);
    }
    state.SetLabel(kind == 0   ? "single slot, exact"
                   : kind == 1 ? "classic formula"
                               : "one value changed");
    state.counters["differing"] = static_cast<double>(differing);
}

} // namespace

BENCHMARK(BM_MatchTable)
    ->ArgsProduct({{0, 1, 2}, {256, 4096}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
