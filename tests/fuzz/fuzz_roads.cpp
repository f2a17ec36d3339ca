// The software extended road against the x87 road on arbitrary designs: up
// to four mixed slots of any pattern or a formula, any range, noise, stretch.
// The two must give the same table or the same error, or the software road
// must refuse (NeedsX87); anything else aborts.
#include "FuzzInput.h"
#include "RoadTable.h"

#include <cstdio>
#include <cstdlib>

using brevolin::fuzz::FuzzInput;

namespace {

constexpr std::int32_t kMaxCount = 4096;

const char *const kFormulas[] = {
    "sin(x)",          "cos(2*x)*sin(x)", "tan(x/300)",         "sqrt(x)/14-0.3", "sin(x)^2",
    "floor(x/7)/25-1", "x/90-1",          "min(sin(x),cos(x))", "abs(sin(3*x))",
};

roads::Slot takeSlot(FuzzInput &in) {
    roads::Slot s;
    const bool wild = (in.byte() & 15) == 0;
    auto pick = [&](std::int32_t modulus, std::int32_t offset) {
        const std::int32_t v = in.int32();
        return wild ? v % 100000 : (v % modulus + modulus) % modulus + offset;
    };
    s.pattern = pick(42, 0);
    s.phases = pick(16, 1);
    s.invert = in.flag();
    s.shift = pick(181, 0);
    s.noiseOn = in.flag();
    s.noise = pick(201, 0);
    s.start = pick(100, 1);
    s.end = pick(100, 1);
    if ((in.byte() & 7) == 0) {
        s.formula = kFormulas[in.byte() % std::size(kFormulas)];
        // Hand-set bounds, mostly: the scan's own meet open answers.
        if ((in.byte() & 3) != 0) {
            const int height = 1 + in.byte() % 4;
            s.formulaMax = std::to_string(height);
            s.formulaMin = std::to_string(-height);
        }
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput in(data, size);
    roads::Design d;
    for (roads::Slot &s : d.slots)
        s = takeSlot(in);
    for (bool &m : d.mixed)
        m = in.flag();
    d.count = std::abs(in.int32() % kMaxCount) + 1;
    const std::int32_t a = in.int32() % 40000;
    const std::int32_t b = in.int32() % 40000;
    d.low = std::min(a, b);
    d.high = std::max(a, b);
    d.stretch = in.flag();
    d.seed = in.take<std::uint64_t>();
    bool refused = false;
    const std::string difference = roads::compareRoads(d, refused);
    if (!difference.empty()) {
        std::fprintf(stderr, "roads differ: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
