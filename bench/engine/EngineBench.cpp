// Cost per sample of every pattern's bare trig against sampleSlot() on the same
// pattern, the master-view mix (on both roads) and the generator's largest
// table. The summary at the end lists the ratio
// sampleSlot / bare per pattern; sampleSlot should stay within 1.5x.
#include "PatternCatalogue.h"
#include "Sampling.h"
#include "SlotSampler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace brevolin;

namespace {

constexpr int kPoints = 4096;

void perSample(benchmark::State &state, int samplesPerIteration) {
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(samplesPerIteration) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(samplesPerIteration) *
                            static_cast<std::int64_t>(state.iterations()));
}

// The pattern alone on the angles sampleSlot would visit (two phases).
void BM_PatternBare(benchmark::State &state) {
    const PatternFunc f = patternTable[static_cast<std::size_t>(state.range(0))].func;
    const Extended step = Extended(2 * 180) / kPoints;
    for (auto _ : state) {
        Extended x = 0;
        for (int i = 0; i < kPoints; ++i) {
            benchmark::DoNotOptimize(f(x));
            x += step;
            if (x > 180)
                x -= 180;
        }
    }
    perSample(state, kPoints);
}

void BM_Generate(benchmark::State &state) {
    WaveSlot slot;
    slot.pattern = static_cast<std::int32_t>(state.range(0));
    slot.phases = 2;
    slot.startPercent = 100;
    slot.endPercent = 40;
    SampleArray target(kPoints);
    Random rng;
    rng.useDeterministicClock(1);
    for (auto _ : state) {
        sampleSlot(kPoints, 10, 350, slot, target, rng);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    perSample(state, kPoints);
}

void BM_GenerateNoisy(benchmark::State &state) {
    WaveSlot slot;
    slot.pattern = 30;
    slot.phases = 3;
    slot.invert = true;
    slot.noiseOn = true;
    slot.noiseAmount = 25;
    SampleArray target(kPoints);
    Random rng;
    rng.useDeterministicClock(1);
    for (auto _ : state) {
        sampleSlot(kPoints, 10, 350, slot, target, rng);
        benchmark::DoNotOptimize(target.data());
    }
    perSample(state, kPoints);
}

// The master view: 340 points, all four slots mixed, on every edit. The
// trig alone sets the floor, so one mix of light patterns and one of the
// four heaviest.
void BM_SampleMixMasterView(benchmark::State &state, std::array<int, kSlotCount> presets) {
    std::array<WaveSlot, kSlotCount> slots{};
    for (int k = 0; k < kSlotCount; ++k) {
        slots[k].pattern = presets[static_cast<std::size_t>(k)];
        slots[k].phases = k + 1;
        slots[k].phaseShift = 30 * k;
    }
    slots[3].noiseOn = true;
    slots[3].noiseAmount = 20;
    const std::array<bool, kSlotCount> mixed{true, true, true, true};
    std::array<SampleArray, kSlotCount> slotTables{};
    SampleArray masterTable;
    Random rng;
    rng.useDeterministicClock(1);
    for (auto _ : state) {
        sampleMix(340, 10, 350, slots, mixed, slotTables, masterTable, rng);
        benchmark::DoNotOptimize(masterTable.data());
    }
    perSample(state, 340);
}

// The same mix on the x87 road alone: what the fast road saves.
void BM_SampleMixMasterViewX87(benchmark::State &state, std::array<int, kSlotCount> presets) {
    setSamplingRoad(SamplingRoad::Reference);
    BM_SampleMixMasterView(state, presets);
    setSamplingRoad(SamplingRoad::Fast);
}

// The generator's largest table: 1,048,576 points of four slots, stretched
// and rounded, as brevolin-cli makes it (all cores).
void BM_WholeMasterTableMillion(benchmark::State &state) {
    std::array<WaveSlot, kSlotCount> slots{};
    const int presets[kSlotCount] = {22, 25, 40, 41};
    for (int k = 0; k < kSlotCount; ++k) {
        slots[k].pattern = presets[k];
        slots[k].phases = 2 * k + 1;
        slots[k].phaseShift = 40 * k;
    }
    slots[1].noiseOn = true;
    slots[1].noiseAmount = 30;
    slots[2].invert = true;
    slots[3].startPercent = 30;
    const std::array<bool, kSlotCount> mixed{true, true, true, true};
    Random rng;
    rng.useDeterministicClock(3);
    for (auto _ : state) {
        auto table = wholeMasterTable(1 << 20, -32768, 32768, slots, mixed, true, rng);
        benchmark::DoNotOptimize(table.data());
    }
    perSample(state, 4 << 20);
}

} // namespace

BENCHMARK(BM_PatternBare)->DenseRange(0, kPatternCount - 1);
BENCHMARK(BM_Generate)->DenseRange(0, kPatternCount - 1);
BENCHMARK(BM_GenerateNoisy);
BENCHMARK_CAPTURE(BM_SampleMixMasterView, light, std::array<int, kSlotCount>{2, 3, 19, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleMixMasterView, heaviest, std::array<int, kSlotCount>{22, 25, 40, 41})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleMixMasterViewX87, heaviest, std::array<int, kSlotCount>{22, 25, 40, 41})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeMasterTableMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// Console output as usual, then one line per pattern: bare, sampleSlot, ratio
// (CPU time per sample).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            const std::string family = name.substr(0, slash);
            if (family != "BM_PatternBare" && family != "BM_Generate")
                continue;
            const int pattern = std::stoi(name.substr(slash + 1));
            const double ns =
                run.cpu_accumulated_time * 1e9 / static_cast<double>(run.iterations) / kPoints;
            // With --benchmark_repetitions the fastest run counts: on a
            // shared machine that is the one least disturbed.
            auto &best = family == "BM_PatternBare" ? bare_ : generate_;
            const auto it = best.find(pattern);
            if (it == best.end() || ns < it->second)
                best[pattern] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (bare_.empty() || generate_.empty())
            return;
        std::printf("\npattern   bare ns/sample   sampleSlot ns/sample   ratio\n");
        double worst = 0;
        int worstPattern = -1;
        for (const auto &[p, bare] : bare_) {
            const auto g = generate_.find(p);
            if (g == generate_.end())
                continue;
            const double ratio = g->second / bare;
            if (ratio > worst) {
                worst = ratio;
                worstPattern = p;
            }
            std::printf("%7d   %14.1f   %18.1f   %5.2f%s\n", p, bare, g->second, ratio,
                        ratio > 1.5 ? "  over 1.5x" : "");
        }
        std::printf("worst ratio %.2f (pattern %d)\n", worst, worstPattern);
    }

  private:
    std::map<int, double> bare_;
    std::map<int, double> generate_;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
