// The program's one pseudo-random generator. Sampling draws noise from it and
// reseeds it "from the clock" after every table; Shuffle reseeds it before its
// draws. In deterministic mode the clock is replaced by a seeded sequence so
// that the generator's --seed and the tests give reproducible tables.
#pragma once

#include <cstdint>

namespace brevolin {

// The splitmix64 finaliser: turns any 64-bit value into a well-spread one
// (the generator's step, and the stirring of clock readings into seeds).
constexpr std::uint64_t splitmixFinish(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

class Random {
  public:
    Random(); // seeded from the clock

    // Uniform whole number in 0..n-1; 0 when n <= 0.
    std::int32_t below(std::int32_t n);
    // 64 uniform bits (the editor draws its noise seeds with it).
    std::uint64_t bits() { return next(); }
    // Fresh seed from the clock (or, in deterministic mode, the next seed of
    // the seeded sequence).
    void randomize();
    // Sets the state directly; the clock stays as it is.
    void seed(std::uint64_t s);
    // Deterministic mode: seeds the state and replaces the clock by a
    // sequence derived from s. useClock() returns to the real clock.
    void useDeterministicClock(std::uint64_t s);
    void useClock();
    bool deterministic() const { return deterministic_; }

  private:
    std::uint64_t next();
    std::uint64_t state_ = 0;
    std::uint64_t fakeClock_ = 0;
    bool deterministic_ = false;
};

// The one generator of the program.
Random &programRandom();

} // namespace brevolin
