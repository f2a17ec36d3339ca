// The sampling of one slot, split into its setup and a run over any stretch
// of consecutive indices, so that the stretches of one table can be sampled
// apart (on other threads, or one piece at a time) with the very same
// results as one pass from index 0.
#pragma once

#include "Formula.h"
#include "FormulaFast.h"
#include "PatternCatalogue.h"
#include "Random.h"
#include "WaveSlot.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace brevolin {

// How the sampler reaches each rounded sample. Both give the same bits:
// Fast decides most samples from a double-precision evaluation with a proven
// error bound and takes the exact x87 road for the rest; Reference evaluates
// every sample on the x87 road. Reference exists for the tests that prove
// the two equal; it is process-wide.
enum class SamplingRoad { Fast, Reference };
void setSamplingRoad(SamplingRoad road);
SamplingRoad samplingRoad();

namespace detail {

// Everything a slot's samples depend on, computed once.
struct SlotPlan {
    std::int32_t pattern = 0;
    PatternFunc f = nullptr;
    std::shared_ptr<const Formula> formula; // in f's place for a formula slot
    Extended angleStep = 0;
    Extended ampStep = 0;
    Extended x0 = 0; // angle of sample 0
    Extended a0 = 0; // amplitude of sample 0
    Extended patternMin = 0;
    Extended range = 0;
    Extended span = 0;
    Extended top = 0;
    Extended bottom = 0;
    Extended halfNoise = 0;
    // A formula slot's bounds and the table's range, each lowest first: a
    // formula value outside the bounds must still give a sample within the
    // range (it may lie outside by a rounding of its bounds), or sampling
    // fails naming it.
    Extended valueLow = 0;
    Extended valueHigh = 0;
    Extended tableLow = 0;
    Extended tableHigh = 0;
    bool invert = false;
    bool noisy = false;
    std::int32_t noiseAmount = 0;

    // The fast road: usable only when the bound below is small.
    bool fast = false;
    double patternMinD = 0;
    double spanD = 0;
    double rangeD = 0;
    double bottomD = 0;
    double tError = 0; // proven bound on |t (double road) - t (x87 road)|
    // A formula's fast road, where fast holds: its program in double, the
    // bounds rounded inwards (a value proven strictly inside them needs no
    // check), and t's bound as tError plus tPerValue times the value's.
    std::shared_ptr<const FormulaFast> formulaFast;
    double valueLowD = 0;
    double valueHighD = 0;
    double tPerValue = 0;
    // Every sample, inverted and noisy, is a whole number of halves far
    // below 2^62, so twice it is exact in 64-bit integers (and the extended
    // arithmetic on it exact too).
    bool wholeFits = false;

    // Every step of the running angle and amplitude is exact (so with a
    // count that is a power of two, or a multiple of 3, 5 or 9 that
    // divides 180 times the phases into few bits): the angle and amplitude
    // are whole numbers of units of 2^angleExp and 2^ampExp, and the point
    // at an index follows from the index alone.
    bool exactSteps = false;
    int angleExp = 0;
    int ampExp = 0;
    std::uint64_t angleStepUnits = 0;
    std::uint64_t halfTurnUnits = 0; // 180 degrees
    std::uint64_t startAngleUnits = 0;
    std::int64_t ampStepUnits = 0;
    std::int64_t startAmpUnits = 0;
};

// The checks and working values of a sampling, in the order sampling makes
// them; raises the same errors. count must be at least 1.
SlotPlan planSlot(std::int32_t count, std::int32_t low, std::int32_t high, const WaveSlot &slot);

// The running angle and amplitude at index i (by the same repeated additions
// as sampling from index 0), and i itself, which errors name.
struct RunningPoint {
    Extended x;
    Extended a;
    std::int64_t index = 0;
};
RunningPoint startOf(const SlotPlan &plan);
void advance(const SlotPlan &plan, RunningPoint &at, std::int64_t steps);

// The running points at ascending indices, as advance() from index 0 gives
// them: from each index alone when the plan's steps are exact, otherwise by
// one walk from index 0 (so that pieces of a table start without each
// walking up to its start).
std::vector<RunningPoint> pointsAt(const SlotPlan &plan, std::span<const std::int32_t> indices);

// The rounded samples (before inversion and noise) of n consecutive indices
// from `at`, which moves on by n. Never raises for a catalogue plan; for a
// formula plan, a value that is not finite, or outside the bounds so far
// that its sample leaves the range, throws FormulaError (NotFinite or
// OutOfBounds) naming the value, the angle and the index.
void roundedSamples(const SlotPlan &plan, RunningPoint &at, std::int32_t n, Extended *out);

// The same rounded samples as whole numbers.
void roundedWhole(const SlotPlan &plan, RunningPoint &at, std::int32_t n, std::int64_t *out);

// Twice the finished samples (inverted, noisy) of n rounded ones, for a plan
// whose wholeFits holds: exactly twice what finishSamples gives.
template <typename Draw>
void finishTwice(const SlotPlan &plan, std::int32_t n, std::int64_t *samples, Draw &&draw) {
    const std::int64_t top2 = 2 * std::int64_t(static_cast<std::int32_t>(plan.top));
    const std::int64_t bottom2 = 2 * std::int64_t(static_cast<std::int32_t>(plan.bottom));
    const std::int64_t amount = plan.noiseAmount;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int64_t sample = 2 * samples[i];
        if (plan.invert)
            sample = (top2 - sample) + bottom2;
        if (plan.noisy)
            sample = (2 * std::int64_t(draw()) + sample) - amount;
        samples[i] = sample;
    }
}

// Inversion and noise of n rounded samples; draw() gives the next noise
// value, in index order.
template <typename Draw>
void finishSamples(const SlotPlan &plan, std::int32_t n, Extended *samples, Draw &&draw) {
    if (!plan.invert && !plan.noisy)
        return;
    for (std::int32_t i = 0; i < n; ++i) {
        Extended sample = samples[i];
        if (plan.invert)
            sample = (plan.top - sample) + plan.bottom;
        if (plan.noisy)
            sample = (static_cast<Extended>(draw()) + sample) - plan.halfNoise;
        samples[i] = sample;
    }
}
inline void finishSamples(const SlotPlan &plan, std::int32_t n, Extended *samples, Random &rng) {
    finishSamples(plan, n, samples, [&] { return rng.below(plan.noiseAmount); });
}

// A catalogue pattern's values at n angles in degrees (0..180), on the fast
// road's double arithmetic: within a few 1e-12 of the x87 values. For
// searching and estimating only; samples are never made from them.
void patternValuesFast(std::int32_t pattern, const double *angles, std::size_t n, double *values);

} // namespace detail
} // namespace brevolin
