// A user formula against the compiled catalogue row it spells, per sample on
// the angles sampleSlot would visit, and the cost of checking a formula (parse
// plus the scan of one phase), which the editor pays on every edit.
#include "Formula.h"
#include "PatternCatalogue.h"
#include "Random.h"
#include "SampleArray.h"
#include "Sampling.h"
#include "SlotSampler.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace brevolin;

namespace {

constexpr int kSamples = 4096;

const char *spelled(int row) {
    switch (row) {
    case 2:
        return "sin(x*pi/90)";
    case 22:
        return "sin(x*pi/22.5)*cos(x*pi/90)+sin(x*pi/22.5)*sin(x*pi/45)";
    case 41: // the longest row
        return "cos((x*pi+171)/45)+(cos((x*pi+171)/90)-cos((x*pi+171)/90)*cos((x*pi+171)/45))";
    default: // 200 characters of several rows' terms, for the check
        return "sin(x*pi/22.5)*cos(x*pi/90)+sin(x*pi/22.5)*sin(x*pi/45)-cos((x*pi+171)/"
               "45)*(cos((x*pi+171)/90)-cos((x*pi+171)/90)*cos((x*pi+171)/45))/3+sin(x*pi/"
               "11.25)*cos(x*pi/45)/2+x/360-abs(sin(x*pi/180))/4";
    }
}

template <typename F> void walk(benchmark::State &state, const F &f) {
    const Extended step = Extended(2 * 180) / kSamples;
    for (auto _ : state) {
        Extended x = 0;
        for (int i = 0; i < kSamples; ++i) {
            benchmark::DoNotOptimize(f(x));
            x += step;
            if (x > 180)
                x -= 180;
        }
    }
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(kSamples) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FormulaSample(benchmark::State &state) {
    const FormulaExpression f =
        FormulaExpression::compile(spelled(static_cast<int>(state.range(0))));
    walk(state, f);
}

void BM_CatalogueRowSample(benchmark::State &state) {
    walk(state, patternTable[static_cast<std::size_t>(state.range(0))].func);
}

void BM_FormulaCheck(benchmark::State &state) {
    const std::string text = spelled(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Formula::parse(text).maxBound());
}

// The scan with every angle on the x87 road, which the check's scan gives
// the same extremes as: what the check cost before enclosures.
void BM_FormulaScanEveryAngle(benchmark::State &state) {
    const FormulaExpression f =
        FormulaExpression::compile(spelled(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(scanPhaseEveryAngle(f).max);
}

// A whole slot through the sampler, as the generator and the editor sample
// it: the formula spelling a row against the row itself, both on the fast
// road (a sample decided in double where its bound proves the rounding).
void slotSample(benchmark::State &state, const WaveSlot &slot) {
    SampleArray table(kSamples);
    Random rng;
    for (auto _ : state) {
        sampleSlot(kSamples, 0, 65535, slot, table, rng);
        benchmark::DoNotOptimize(table[0]);
    }
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(kSamples) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FormulaSlot(benchmark::State &state) {
    WaveSlot slot;
    slot.phases = 2;
    slot.formula = spelled(static_cast<int>(state.range(0)));
    slotSample(state, slot);
}

// The formula slot with every sample on the x87 road, as before its fast road.
void BM_FormulaSlotX87(benchmark::State &state) {
    WaveSlot slot;
    slot.phases = 2;
    slot.formula = spelled(static_cast<int>(state.range(0)));
    setSamplingRoad(SamplingRoad::Reference);
    slotSample(state, slot);
    setSamplingRoad(SamplingRoad::Fast);
}

void BM_CatalogueSlot(benchmark::State &state) {
    WaveSlot slot;
    slot.phases = 2;
    slot.pattern = static_cast<std::int32_t>(state.range(0));
    slotSample(state, slot);
}

} // namespace

BENCHMARK(BM_FormulaSlot)->Arg(2)->Arg(22)->Arg(41);
BENCHMARK(BM_FormulaSlotX87)->Arg(2)->Arg(22)->Arg(41);
BENCHMARK(BM_CatalogueSlot)->Arg(2)->Arg(22)->Arg(41);
BENCHMARK(BM_FormulaSample)->Arg(2)->Arg(22)->Arg(41);
BENCHMARK(BM_CatalogueRowSample)->Arg(2)->Arg(22)->Arg(41);
BENCHMARK(BM_FormulaCheck)->Arg(2)->Arg(41)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaScanEveryAngle)->Arg(2)->Arg(41)->Arg(200)->Unit(benchmark::kMillisecond);
