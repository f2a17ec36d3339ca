#include "Random.h"

#include <atomic>
#include <chrono>

namespace brevolin {

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

// Two reseeds within one clock tick must still differ.
std::atomic<std::uint64_t> reseedCounter{0};

} // namespace

Random::Random() {
    randomize();
}

// splitmix64: a Weyl sequence through the finaliser; 64 bits of state, full
// period, and good enough statistics for noise and shuffles.
std::uint64_t Random::next() {
    state_ += kGolden;
    return splitmixFinish(state_);
}

std::int32_t Random::below(std::int32_t n) {
    if (n <= 0)
        return 0;
    // Lemire's multiply-and-reject: unbiased without a division per draw.
    const auto range = static_cast<std::uint32_t>(n);
    auto x = static_cast<std::uint32_t>(next() >> 32);
    std::uint64_t m = std::uint64_t(x) * range;
    auto low = static_cast<std::uint32_t>(m);
    if (low < range) {
        const std::uint32_t threshold = -range % range;
        while (low < threshold) {
            x = static_cast<std::uint32_t>(next() >> 32);
            m = std::uint64_t(x) * range;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::int32_t>(m >> 32);
}

void Random::randomize() {
    if (deterministic_) {
        fakeClock_ += kGolden;
        state_ = splitmixFinish(fakeClock_);
        return;
    }
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    const std::uint64_t k = reseedCounter.fetch_add(1, std::memory_order_relaxed);
    state_ = splitmixFinish(ticks ^ splitmixFinish(k + kGolden));
}

void Random::seed(std::uint64_t s) {
    state_ = s;
}

void Random::useDeterministicClock(std::uint64_t s) {
    deterministic_ = true;
    fakeClock_ = splitmixFinish(s);
    state_ = s;
}

void Random::useClock() {
    deterministic_ = false;
}

Random &programRandom() {
    static Random instance;
    return instance;
}

} // namespace brevolin
