// The software road's trig answers that the model leaves open (SoftTrig.h:
// the x87 gives one of two neighbours and no model says which). A sample is
// a whole number; it stands when every choice among the open answers it met
// gives the same one, and is refused ("Undecidable without an x87")
// otherwise, never guessed. Only the software road uses this.
#pragma once

#include "Errors.h"
#include "SoftTrig.h"

#include <cstdint>
#include <optional>

namespace brevolin::detail {

struct OpenAnswers {
    int met = 0;            // open answers met so far in this evaluation
    std::uint32_t flip = 0; // bit i: take the other candidate at the i-th
    bool deciding = false;  // inside decided(); outside, the nearest is taken
};

inline thread_local OpenAnswers openAnswers;

// More open answers in one sample than this are refused outright (2^n reruns).
inline constexpr int kMaxOpenAnswers = 8;

inline SoftExtended chosen(const SoftTrigResult &r) {
    if (r.certain || !openAnswers.deciding) // outside, e.g. the views: the nearest
        return r.value;
    const int i = openAnswers.met++;
    return (i < 32 && ((openAnswers.flip >> i) & 1) != 0) ? r.other : r.value;
}

// sample() under every choice among the open answers it meets; the whole
// number they all give, or NeedsX87. An error the first run raises stands
// only if no open answer was met on the way to it.
template <typename Sample> std::int64_t decided(const Sample &sample) {
    const OpenAnswers outer = openAnswers;
    struct Restore {
        const OpenAnswers &saved;
        ~Restore() { openAnswers = saved; }
    } restore{outer};
    openAnswers = {0, 0, true};
    std::optional<std::int64_t> first;
    try {
        first = sample();
    } catch (...) {
        if (openAnswers.met == 0)
            throw;
        raise(ErrorKind::NeedsX87);
    }
    const int met = openAnswers.met;
    if (met == 0)
        return *first;
    if (met > kMaxOpenAnswers)
        raise(ErrorKind::NeedsX87);
    for (std::uint32_t flip = 1; flip < (std::uint32_t(1) << met); ++flip) {
        openAnswers = {0, flip, true};
        std::optional<std::int64_t> other;
        try {
            other = sample();
        } catch (...) {
        }
        if (other != first)
            raise(ErrorKind::NeedsX87);
    }
    return *first;
}

} // namespace brevolin::detail
