// The fast sampling road against the x87 road: one random slot, or a random
// four-slot mix on a random number of threads, sampled on both; any
// difference in a single bit, in the error raised or in the generator's
// state afterwards aborts.
#include "Errors.h"
#include "FuzzInput.h"
#include "Random.h"
#include "SameBits.h"
#include "Sampling.h"
#include "SlotSampler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace brevolin;
using brevolin::test::sameBits;

namespace {

// Failures print what differs and abort, so the fuzzer keeps the input as a crash; this local
// require is used throughout the file.
void require(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "fast road differs: %s\n", what);
        std::abort();
    }
}

// Mostly what the editor allows, so that the fast road is taken; now and
// then anything, so that its fallbacks are.
WaveSlot takeWaveSlot(fuzz::FuzzInput &in) {
    WaveSlot s;
    // One input in eight is wild: the byte's low three bits are all zero, for example 0x08 or
    // 0x10.
    const bool wild = (in.byte() & 7) == 0;
    auto pick = [&](std::int32_t modulus, std::int32_t offset) {
        const std::int32_t v = in.int32();
        // A tame value lands in offset to offset+modulus-1 even for a negative v: with v = -5 and
        // modulus 16, -5 % 16 is -5, adding 16 gives 11, % 16 keeps 11, and adding 1 gives 12
        // phases. A wild value keeps v's sign and can range from -99999 to 99999.
        return wild ? v % 100000 : (v % modulus + modulus) % modulus + offset;
    };
    // The pattern is picked apart from the wild choice.
    s.pattern = (in.byte() % kPatternCount);
    s.phases = pick(16, 1);
    s.invert = in.flag();
    s.phaseShift = pick(181, 0);
    s.noiseOn = in.flag();
    s.noiseAmount = pick(201, 0);
    s.startPercent = pick(100, 1);
    s.endPercent = pick(100, 1);
    return s;
}

std::int32_t takeBound(fuzz::FuzzInput &in) {
    const std::int32_t v = in.int32();
    // Small ranges put many samples on exact halves.
    switch (in.byte() % 4) {
    case 0:
        return v % 4;
    case 1:
        return v % 256;
    case 2:
        return v % 32769;
    default:
        return v % 1000000;
    }
}

// Returns the kind of a BrevolinError that f throws, or nullopt if f returns; other exceptions
// pass through.
template <typename F> std::optional<ErrorKind> kindOf(F &&f) {
    try {
        f();
    } catch (const BrevolinError &e) {
        return e.kind();
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::uint64_t seed = in.take<std::uint64_t>();
    const bool mix = in.flag();
    // count runs from 1 to 9000.
    const std::int32_t count = 1 + static_cast<std::int32_t>(in.take<std::uint16_t>() % 9000);
    const std::int32_t low = takeBound(in);
    const std::int32_t high = takeBound(in);

    if (!mix) {
        const WaveSlot slot = takeWaveSlot(in);
        SampleArray fast(count);
        SampleArray reference(count);
        Random rngFast;
        Random rngReference;
        // Both generators start from the same seed, so any noise draws must match draw for draw.
        rngFast.useDeterministicClock(seed);
        rngReference.useDeterministicClock(seed);
        // The road is a global setting: each call runs on the road set just before it, and Fast is
        // set again afterwards.
        setSamplingRoad(SamplingRoad::Fast);
        const auto fastError = kindOf([&] { sampleSlot(count, low, high, slot, fast, rngFast); });
        setSamplingRoad(SamplingRoad::Reference);
        const auto refError =
            kindOf([&] { sampleSlot(count, low, high, slot, reference, rngReference); });
        setSamplingRoad(SamplingRoad::Fast);
        require(fastError == refError, "error");
        require(sameBits(fast, reference), "samples");
        // Comparing one further draw checks that both roads consumed the same number of draws.
        require(rngFast.below(1 << 30) == rngReference.below(1 << 30), "generator");
        return 0;
    }

    std::array<WaveSlot, kSlotCount> waveSlots;
    std::array<bool, kSlotCount> mixed{};
    for (int k = 0; k < kSlotCount; ++k) {
        waveSlots[k] = takeWaveSlot(in);
        mixed[k] = in.flag();
    }
    const int threads = 1 + in.byte() % 4;
    // Large enough now and then for the threads to take part.
    const std::int32_t mixCount = in.flag() ? count * 8 : count;

    // The reference runs on one thread as the baseline that every threaded fast result must match.
    setSamplingRoad(SamplingRoad::Reference);
    setSamplingThreads(1);
    std::array<SampleArray, kSlotCount> refSlots{};
    SampleArray refFinal;
    Random refRng;
    refRng.useDeterministicClock(seed);
    const auto refError = kindOf(
        [&] { sampleMix(mixCount, low, high, waveSlots, mixed, refSlots, refFinal, refRng); });

    setSamplingRoad(SamplingRoad::Fast);
    setSamplingThreads(threads);
    std::array<SampleArray, kSlotCount> slots{};
    SampleArray final;
    Random rng;
    rng.useDeterministicClock(seed);
    const auto error =
        kindOf([&] { sampleMix(mixCount, low, high, waveSlots, mixed, slots, final, rng); });
    // The same mix without slot tables, from a fresh generator on the same seed.
    SampleArray streamed;
    Random streamRng;
    streamRng.useDeterministicClock(seed);
    const auto streamError = kindOf(
        [&] { sampleMixWithoutSlots(mixCount, low, high, waveSlots, mixed, streamed, streamRng); });
    const bool stretch = in.flag();
    Random wholeRng;
    wholeRng.useDeterministicClock(seed);
    WholeTable whole;
    const auto wholeError = kindOf([&] {
        whole = wholeMasterTable(mixCount, low, high, waveSlots, mixed, stretch, wholeRng);
    });
    setSamplingThreads(0);

    // What the generator made of the x87 road's table before: stretchToRange if
    // asked, then every value rounded.
    std::optional<ErrorKind> refWholeError = refError;
    // If the reference mix failed, refWholeError stays at its error, and the whole table must fail
    // the same way.
    WholeTable refWhole;
    if (!refError) {
        refWholeError = kindOf([&] {
            if (stretch) {
                std::string minlabel;
                stretchToRange(low, high, refFinal, minlabel);
            }
            for (const Extended v : refFinal.values())
                refWhole.push_back(roundEven(v));
        });
    }
    require(wholeError == refWholeError, "whole table error");
    require(wholeError || whole == refWhole, "whole table");
    // The draw comes from a copy, so refRng's own next draw is kept for the mix check below. Since
    // refRng did no stretching or rounding, a match also shows that those steps draw nothing from
    // the generator.
    require(wholeRng.below(1 << 30) == Random(refRng).below(1 << 30), "whole table generator");

    require(error == refError && streamError == refError, "mix error");
    require(sameBits(final, refFinal), "master table");
    // The streamed table is compared only when the reference succeeded; on an error only the error
    // kinds are compared.
    if (!refError)
        require(sameBits(streamed, refFinal), "streamed master table");
    for (int k = 0; k < kSlotCount; ++k)
        require(sameBits(slots[k], refSlots[k]), "slot table");
    // One reference draw is checked against both fast generators.
    const std::int32_t next = refRng.below(1 << 30);
    require(rng.below(1 << 30) == next && streamRng.below(1 << 30) == next, "mix generator");
    return 0;
}
