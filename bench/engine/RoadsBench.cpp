// What the software extended road costs beside the x87 road: the
// generator's big table (1,048,576 points) of a few patterns on each road
// (the fast double road decides nearly every sample on both; the software
// road pays only for the close calls), and one trig call on each road.
#include "RoadTable.h"
#include "SoftTrig.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

roads::Design bigTable(std::int32_t pattern) {
    roads::Design d;
    d.slots[0].pattern = pattern;
    d.slots[0].phases = 16;
    d.count = 1048576;
    d.low = -32768;
    d.high = 32767;
    return d;
}

template <roads::Outcome (*Table)(const roads::Design &)>
void BM_BigTable(benchmark::State &state) {
    const roads::Design d = bigTable(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Table(d));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * d.count);
}
BENCHMARK(BM_BigTable<roads::x87Table>)
    ->Name("BM_BigTable/x87")
    ->Arg(2)
    ->Arg(13)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigTable<roads::softTable>)
    ->Name("BM_BigTable/software")
    ->Arg(2)
    ->Arg(13)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond);

void BM_SinX87(benchmark::State &state) {
    long double x = 0.7L;
    for (auto _ : state) {
        long double r;
        asm volatile("fsin" : "=t"(r) : "0"(x));
        benchmark::DoNotOptimize(r);
        x += 0.001L;
    }
}
BENCHMARK(BM_SinX87);

void BM_SinSoftware(benchmark::State &state) {
    double x = 0.7;
    for (auto _ : state) {
        benchmark::DoNotOptimize(brevolin::softSin(brevolin::SoftExtended(x)));
        x += 0.001;
    }
}
BENCHMARK(BM_SinSoftware);

} // namespace
