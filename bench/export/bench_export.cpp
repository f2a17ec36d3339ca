// One export as the Save and Clip commands run it: 32768 points of four mixed
// slots generated, written as text in each format and taken as one string.
// Target: well under 5 ms per export.
#include "DesignFile.h"
#include "ExportFormats.h"
#include "GeneratorExport.h"
#include "Random.h"
#include "Sampling.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

using namespace brevolin;

constexpr std::int32_t kPoints = 32768;
// The widest numbers the spin edits allow: word form, up to six characters.
constexpr std::int32_t kMinimum = -32768;
constexpr std::int32_t kMaximum = 32768;

std::array<WaveSlot, kSlotCount> benchSlots() {
    std::array<WaveSlot, kSlotCount> s{};
    s[0].pattern = 0;
    s[1].pattern = 7;
    s[1].phases = 3;
    s[1].phaseShift = 45;
    s[2].pattern = 19;
    s[2].phases = 5;
    s[2].invert = true;
    s[3].pattern = 33;
    s[3].phases = 2;
    s[3].noiseOn = true;
    s[3].noiseAmount = 20;
    s[3].startPercent = 40;
    return s;
}

// The four slots mixed, with their tables, on a seeded generator.
struct FourSlotMix {
    std::array<WaveSlot, kSlotCount> slots = benchSlots();
    std::array<bool, kSlotCount> mixed{true, true, true, true};
    std::array<SampleArray, kSlotCount> slotTables;
    SampleArray masterTable;
    Random rng;

    FourSlotMix() { rng.useDeterministicClock(1); }
    void generate() {
        sampleMix(kPoints, kMinimum, kMaximum, slots, mixed, slotTables, masterTable, rng);
    }
};

void BM_ExportFinal(benchmark::State &state) {
    const FormatRow &row = formatTable[static_cast<std::size_t>(state.range(0))];
    FourSlotMix mix;
    TableText memo;
    std::size_t size = 0;
    for (auto _ : state) {
        mix.generate();
        writeTableText(mix.masterTable.values(), row, kMinimum, kMaximum, memo);
        const std::string text = memo.text();
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetLabel(std::string(row.cliName) + ", " + std::to_string(size) + " chars");
}
BENCHMARK(BM_ExportFinal)->DenseRange(0, kFormatCount - 1)->Unit(benchmark::kMillisecond);

// The engine's share of an export, to tell it apart from the writer's.
void BM_SampleMixOnly(benchmark::State &state) {
    FourSlotMix mix;
    for (auto _ : state) {
        mix.generate();
        benchmark::DoNotOptimize(mix.masterTable.data());
    }
}
BENCHMARK(BM_SampleMixOnly)->Unit(benchmark::kMillisecond);

void BM_WriteTableText(benchmark::State &state) {
    const FormatRow &row = formatTable[static_cast<std::size_t>(state.range(0))];
    FourSlotMix mix;
    mix.generate();
    TableText memo;
    for (auto _ : state) {
        writeTableText(mix.masterTable.values(), row, kMinimum, kMaximum, memo);
        benchmark::DoNotOptimize(memo.fileBytes().data());
    }
    state.SetLabel(std::string(row.cliName));
}
BENCHMARK(BM_WriteTableText)->DenseRange(0, kFormatCount - 1)->Unit(benchmark::kMicrosecond);

// Refusing hostile design files of the largest size read (1 MiB): tens of
// thousands of keys (0), or one huge unknown value to show in the message (1).
// Both must stay far below what a user notices (the keys once took seconds).
void BM_RefuseHostileDesign(benchmark::State &state) {
    std::string text = "{\"brevolin-design\": 1";
    if (state.range(0) == 0) {
        for (int k = 0; text.size() < (1 << 20) - 32; ++k)
            text += ",\"k" + std::to_string(k) + "\": 0";
    } else {
        text += ", \"format\": \"" + std::string((1 << 20) - 64, 'q') + "\"";
    }
    text += "}";
    for (auto _ : state) {
        try {
            designFromJson(text);
        } catch (const DesignError &e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
    state.SetLabel(state.range(0) == 0 ? "many keys" : "huge value");
}
BENCHMARK(BM_RefuseHostileDesign)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
