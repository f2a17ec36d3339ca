// Sampling one slot into a table, and mixing and scaling the master table.
#pragma once

#include "Random.h"
#include "SampleArray.h"
#include "WaveSlot.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brevolin {

// Samples `slot` into target[0..count-1] between low (patternMin) and high
// (patternMax). Draws noise from rng and reseeds it after the loop. The target
// must already hold count elements; see the error rules in the source.
void sampleSlot(std::int32_t count, std::int32_t low, std::int32_t high, const WaveSlot &slot,
                SampleArray &target, Random &rng);

// Resizes all four slot tables to count, samples every mixed slot (A to D)
// into its table and sets masterTable to their mean, point by point.
void sampleMix(std::int32_t count, std::int32_t low, std::int32_t high,
               const std::array<WaveSlot, kSlotCount> &slots,
               const std::array<bool, kSlotCount> &mixed,
               std::array<SampleArray, kSlotCount> &slotTables, SampleArray &masterTable,
               Random &rng);

// sampleMix without the slot tables: the same masterTable, the same generator
// state afterwards and the same errors, holding only the master table at
// full length (the slots are sampled and summed piece by piece).
void sampleMixWithoutSlots(std::int32_t count, std::int32_t low, std::int32_t high,
                           const std::array<WaveSlot, kSlotCount> &slots,
                           const std::array<bool, kSlotCount> &mixed, SampleArray &masterTable,
                           Random &rng);

// What the generator writes: the master table of sampleMixWithoutSlots(count, low, high),
// stretched by stretchToRange(low, high) when `stretch`, every value rounded to
// the nearest whole number (ties to even); the same numbers, generator state
// and errors, without an extended table.
WholeTable wholeMasterTable(std::int32_t count, std::int32_t low, std::int32_t high,
                            const std::array<WaveSlot, kSlotCount> &slots,
                            const std::array<bool, kSlotCount> &mixed, bool stretch, Random &rng);

// Threads that sampleMix and sampleMixWithoutSlots use for large tables: 0 (the default)
// for one per core. Results are the same bits for any number.
void setSamplingThreads(int threads);

// Stretches masterTable so that its extremes become minimum and maximum, every
// value rounded. minlabel receives "lo - hi" before the stretch and
// " ; lo - hi" after it (only the first part when the stretch fails).
void stretchToRange(std::int32_t minimum, std::int32_t maximum, SampleArray &masterTable,
                    std::string &minlabel);

// General decimal format of the labels: up to 15 significant digits, no
// trailing zeros ("10", "127.5", "10.3333333333333"); scientific ("1E20",
// "1.5E-7") below 1E-5 or from 1E15. Independent of the C locale.
std::string formatGeneral(Extended v);

} // namespace brevolin
