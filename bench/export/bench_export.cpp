// One export as the Save and Clip commands run it: 32768 points of four mixed
// slots generated, written as text in each format and taken as one string.
// Target: well under 5 ms per export.
#include "ExportFormats.h"
#include "Random.h"
#include "Sampling.h"
#include "TableWriter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

using namespace brevolin;

constexpr std::int32_t kPoints = 32768;
// The widest numbers the spin edits allow: word form, up to six characters.
constexpr std::int32_t kMinimum = -32768;
constexpr std::int32_t kMaximum = 32768;

std::array<Sinus, kSlotCount> slots() {
    std::array<Sinus, kSlotCount> s{};
    s[0].preset = 0;
    s[1].preset = 7;
    s[1].noPhases = 3;
    s[1].phaseShift = 45;
    s[2].preset = 19;
    s[2].noPhases = 5;
    s[2].invert = true;
    s[3].preset = 33;
    s[3].noPhases = 2;
    s[3].randomize = true;
    s[3].randomAmount = 20;
    s[3].startPercent = 40;
    return s;
}

// The four slots mixed, with their tables, on a seeded generator.
struct FourSlotMix {
    std::array<Sinus, kSlotCount> sinuses = slots();
    std::array<bool, kSlotCount> mixed{true, true, true, true};
    std::array<SampleArray, kSlotCount> slotData;
    SampleArray finalData;
    Random rng;

    FourSlotMix() { rng.useDeterministicClock(1); }
    void generate() {
        genFinal(kPoints, kMinimum, kMaximum, sinuses, mixed, slotData, finalData, rng);
    }
};

void BM_ExportFinal(benchmark::State &state) {
    const FormatRow &row = formatTable[static_cast<std::size_t>(state.range(0))];
    FourSlotMix mix;
    Memo memo;
    std::size_t size = 0;
    for (auto _ : state) {
        mix.generate();
        writeToMemo(mix.finalData.values(), row, kMinimum, kMaximum, memo);
        std::string text = memo.text();
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetLabel(std::string(row.cliName) + ", " + std::to_string(size) + " chars");
}
BENCHMARK(BM_ExportFinal)->DenseRange(0, kFormatCount - 1)->Unit(benchmark::kMillisecond);

// The engine's share of an export, to tell it apart from the writer's.
void BM_GenFinalOnly(benchmark::State &state) {
    FourSlotMix mix;
    for (auto _ : state) {
        mix.generate();
        benchmark::DoNotOptimize(mix.finalData.data());
    }
}
BENCHMARK(BM_GenFinalOnly)->Unit(benchmark::kMillisecond);

void BM_WriteToMemo(benchmark::State &state) {
    const FormatRow &row = formatTable[static_cast<std::size_t>(state.range(0))];
    FourSlotMix mix;
    mix.generate();
    Memo memo;
    for (auto _ : state) {
        writeToMemo(mix.finalData.values(), row, kMinimum, kMaximum, memo);
        benchmark::DoNotOptimize(memo.rawLineCount());
    }
    state.SetLabel(std::string(row.cliName));
}
BENCHMARK(BM_WriteToMemo)->DenseRange(0, kFormatCount - 1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
