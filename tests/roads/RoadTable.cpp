// Built twice: as x87Table against the x87 engine and, with
// BREVOLIN_SOFT_EXTENDED (and the engine's namespace renamed), as softTable.
#include "RoadTable.h"

#include "Errors.h"
#include "Formula.h"
#include "Random.h"
#include "Sampling.h"

#ifdef BREVOLIN_SOFT_EXTENDED
#define ROAD_TABLE softTable
#else
#define ROAD_TABLE x87Table
#endif

namespace roads {

Outcome ROAD_TABLE(const Design &design) {
    using namespace brevolin;
    Outcome out;
    try {
        std::array<WaveSlot, kSlotCount> slots;
        for (int i = 0; i < kSlotCount; ++i) {
            const Slot &s = design.slots[static_cast<std::size_t>(i)];
            WaveSlot &w = slots[static_cast<std::size_t>(i)];
            w.pattern = s.pattern;
            w.phases = s.phases;
            w.invert = s.invert;
            w.phaseShift = s.shift;
            w.noiseOn = s.noiseOn;
            w.noiseAmount = s.noise;
            w.startPercent = s.start;
            w.endPercent = s.end;
            w.formula = s.formula;
            if (!s.formulaMax.empty())
                w.formulaMax = parseFormulaNumber(s.formulaMax);
            if (!s.formulaMin.empty())
                w.formulaMin = parseFormulaNumber(s.formulaMin);
        }
        Random rng;
        rng.useDeterministicClock(design.seed);
        const WholeTable table = wholeMasterTable(design.count, design.low, design.high, slots,
                                                  design.mixed, design.stretch, rng);
        out.values.assign(table.begin(), table.end());
    } catch (const BrevolinError &e) {
        out.error = e.what();
        out.needsX87 = e.kind() == ErrorKind::NeedsX87;
    } catch (const FormulaError &e) {
        out.error = e.what();
        out.needsX87 = e.reason() == FormulaError::Reason::NeedsX87;
    }
    return out;
}

#ifndef BREVOLIN_SOFT_EXTENDED
std::string compareRoads(const Design &design, bool &refused) {
    const Outcome hard = x87Table(design);
    const Outcome soft = softTable(design);
    refused = soft.needsX87;
    if (soft.needsX87 || soft == hard)
        return {};
    if (soft.error != hard.error)
        return "x87: '" + hard.error + "', software: '" + soft.error + "'";
    if (soft.values.size() != hard.values.size())
        return "tables of " + std::to_string(hard.values.size()) + " and " +
               std::to_string(soft.values.size()) + " values";
    for (std::size_t i = 0; i < hard.values.size(); ++i)
        if (hard.values[i] != soft.values[i])
            return "at index " + std::to_string(i) + ": x87 " + std::to_string(hard.values[i]) +
                   ", software " + std::to_string(soft.values[i]);
    return "differ";
}
#endif

} // namespace roads
