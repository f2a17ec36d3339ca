// Built once per road: as x87Table against the x87 engine, and as
// softTable against the software one (on x86 BREVOLIN_SOFT_EXTENDED with
// the engine's namespace renamed; elsewhere the only road there is).
#include "RoadTable.h"

#include "Errors.h"
#include "Formula.h"
#include "Random.h"
#include "Sampling.h"

#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
// The same source compiles as softTable under BREVOLIN_EXTENDED_IN_SOFTWARE and as x87Table
// otherwise, so each build of this file yields one road.
#define ROAD_TABLE softTable
#else
#define ROAD_TABLE x87Table
#endif

namespace roads {

// Copies the design's slots into the engine's WaveSlot type. Bound texts are parsed only when
// given; otherwise the WaveSlot's own default stays.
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
        // Each call makes its own generator started from design.seed, so both roads get the same
        // seed and the program's shared generator is left untouched.
        Random rng;
        rng.useDeterministicClock(design.seed);
        const WholeTable table = wholeMasterTable(design.count, design.low, design.high, slots,
                                                  design.mixed, design.stretch, rng);
        // The values are widened to int64 so both roads' tables compare as one type.
        out.values.assign(table.begin(), table.end());
    } catch (const BrevolinError &e) {
        // Any other error is kept as text, so the comparison can require both roads to fail in the
        // same way.
        out.error = e.what();
        // needsX87 is set only for the refusal kind; every other error leaves it false.
        out.needsX87 = e.kind() == ErrorKind::NeedsX87;
    } catch (const FormulaError &e) {
        out.error = e.what();
        out.needsX87 = e.reason() == FormulaError::Reason::NeedsX87;
    }
    return out;
}

} // namespace roads
