// The long differential run of the software extended road against the x87:
//   soft_differential [ARGUMENTS [SEED]]
// ARGUMENTS trig arguments in all (a billion by default), split over random
// ones, ones near multiples of pi/4 and the catalogue's angles, each given
// to fsin, fcos and fptan; a tenth as many random arithmetic pairs. Prints
// the counts and exits 1 on the first run with a difference.
#include "SoftDifferential.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace brevolin::test;

int main(int argc, char **argv) {
    const std::uint64_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000000ULL;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    constexpr std::uint64_t kBatch = 1000000;
    const Angles sets[] = {Angles::Random, Angles::NearQuarters, Angles::Catalogue};
    const char *names[] = {"random", "near pi/4", "catalogue"};
    bool failed = false;
    for (int s = 0; s < 3; ++s) {
        const std::uint64_t count = total / 3;
        const std::uint64_t batches = (count + kBatch - 1) / kBatch;
        std::vector<DiffReport> reports(threads);
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (std::uint64_t b = t; b < batches; b += threads)
                    reports[t].add(trigDifferential(sets[s], seed * 1000003 + b,
                                                    std::min(kBatch, count - b * kBatch)));
            });
        for (std::thread &w : workers)
            w.join();
        DiffReport all;
        for (const DiffReport &r : reports)
            all.add(r);
        std::printf("%-10s %llu results, %llu open (%.3f%%), %llu differences\n", names[s],
                    static_cast<unsigned long long>(all.checked),
                    static_cast<unsigned long long>(all.uncertain),
                    100.0 * static_cast<double>(all.uncertain) / static_cast<double>(all.checked),
                    static_cast<unsigned long long>(all.differences));
        if (all.differences != 0) {
            std::printf("  first: %s\n", all.first.c_str());
            failed = true;
        }
    }
    DiffReport arithmetic = edgeArithmetic();
    arithmetic.add(randomArithmetic(seed, total / 10));
    std::printf("arithmetic %llu results, %llu differences\n",
                static_cast<unsigned long long>(arithmetic.checked),
                static_cast<unsigned long long>(arithmetic.differences));
    if (arithmetic.differences != 0) {
        std::printf("  first: %s\n", arithmetic.first.c_str());
        failed = true;
    }
    return failed ? 1 : 0;
}
