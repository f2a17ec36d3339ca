// sampleSlot and sampleMix fed arbitrary 32-bit settings and counts (the count
// capped so that one input stays fast). Allowed: the tables, or a
// BrevolinError; a successful sampleMix leaves every table at the count.
#include "Errors.h"
#include "FuzzInput.h"
#include "Random.h"
#include "Sampling.h"

#include <cstdio>
#include <cstdlib>

using namespace brevolin;
using fuzz::require;

namespace {

constexpr std::int32_t kMaxCount = 4096;

std::int32_t cappedCount(std::int32_t raw) {
    return raw % (kMaxCount + 1); // keeps the sign: negative counts are inputs too
}

WaveSlot takeWaveSlot(fuzz::FuzzInput &in) {
    WaveSlot s;
    // Half the time a plausible slot, so that the sampling loops are reached
    // with interesting values rather than failing at the first check.
    const bool wild = in.flag();
    auto pick = [&](std::int32_t modulus, std::int32_t offset) {
        const std::int32_t v = in.int32();
        return wild ? v : (v % modulus + modulus) % modulus + offset;
    };
    s.pattern = pick(44, -1);
    s.phases = pick(18, 0);
    s.invert = in.flag();
    s.phaseShift = pick(182, 0);
    s.noiseOn = in.flag();
    s.noiseAmount = pick(202, 0);
    s.startPercent = pick(101, 0);
    s.endPercent = pick(101, 0);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    Random rng;
    rng.useDeterministicClock(in.take<std::uint64_t>());

    if (in.flag()) {
        const std::int32_t count = cappedCount(in.int32());
        const std::int32_t low = in.int32();
        const std::int32_t high = in.int32();
        const WaveSlot slot = takeWaveSlot(in);
        const std::int32_t length = in.flag() ? count : cappedCount(in.int32());
        SampleArray target;
        try {
            target.setLength(length);
        } catch (const BrevolinError &) {
            return 0;
        }
        try {
            sampleSlot(count, low, high, slot, target, rng);
            require(target.length() == length, "generate keeps the length");
        } catch (const BrevolinError &) {
        }
        return 0;
    }

    const std::int32_t count = cappedCount(in.int32());
    const std::int32_t low = in.int32();
    const std::int32_t high = in.int32();
    std::array<WaveSlot, kSlotCount> slots;
    std::array<bool, kSlotCount> mixed{};
    for (int k = 0; k < kSlotCount; ++k) {
        slots[k] = takeWaveSlot(in);
        mixed[k] = in.flag();
    }
    std::array<SampleArray, kSlotCount> slotTables;
    SampleArray masterTable;
    try {
        sampleMix(count, low, high, slots, mixed, slotTables, masterTable, rng);
        require(masterTable.length() == count, "master table at the count");
        for (const SampleArray &d : slotTables)
            require(d.length() == count, "slot tables at the count");
    } catch (const BrevolinError &) {
    }
    if (masterTable.length() > 0 && in.flag()) {
        std::string minlabel;
        try {
            stretchToRange(in.int32(), in.int32(), masterTable, minlabel);
        } catch (const BrevolinError &) {
        }
    }
    return 0;
}
