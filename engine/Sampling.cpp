#include "Sampling.h"

#include "Errors.h"
#include "Formula.h"
#include "SlotSampler.h"
#include "SoftDecimal.h"
#include "X87Inline.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace brevolin {

void sampleSlot(std::int32_t count, std::int32_t low, std::int32_t high, const WaveSlot &slot,
                SampleArray &target, Random &rng) {
    const detail::SlotPlan plan = detail::planSlot(count, low, high, slot);

    // The bounds check is hoisted: write what fits, then fail at the first
    // index past the end exactly as a checked store there would, without
    // drawing its noise or reseeding.
    const std::int32_t fits = count < target.length() ? count : target.length();
    if (fits > 0) {
        Extended *out = &target.at(0);
        detail::RunningPoint at = detail::startOf(plan);
        detail::roundedSamples(plan, at, fits, out);
        detail::finishSamples(plan, fits, out, rng);
    }
    if (fits < count)
        raise(ErrorKind::RangeCheck);
    rng.randomize();
}

namespace {

std::atomic<int> threadSetting{0};

// Below this many samples in all, starting threads costs more than it saves
// (the editor's 340-point master view stays on the calling thread).
constexpr std::int64_t kParallelSamples = 32768;
// Master-table pieces are produced this many at a time, so that only the
// master table is held at full length.
constexpr std::int32_t kPiece = 4096;

int workersFor(std::int64_t samples, std::int32_t count) {
    if (samples < kParallelSamples)
        return 1;
    int threads = threadSetting.load(std::memory_order_relaxed);
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Every worker gets at least a few pieces' worth of one table.
    return std::max(1, std::min<int>(threads, count / (2 * kPiece)));
}

// Runs job(0) .. job(jobs-1) on `workers` threads, the caller being one of
// them. The jobs write disjoint data; an error is raised here after all
// have finished: the one of the lowest job, as one thread would meet it
// first, so that the message does not depend on timing.
template <typename Job> void runJobs(int jobs, int workers, const Job &job) {
    if (workers <= 1 || jobs <= 1) {
        for (int j = 0; j < jobs; ++j)
            job(j);
        return;
    }
    std::atomic<int> next{0};
    std::exception_ptr failure;
    int failedJob = jobs;
    std::mutex failureLock;
    auto work = [&] {
        for (int j = next.fetch_add(1); j < jobs; j = next.fetch_add(1)) {
            try {
                job(j);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (j < failedJob) {
                    failure = std::current_exception();
                    failedJob = j;
                }
            }
        }
    };
    std::vector<std::thread> helpers;
    const int helperCount = std::min(workers, jobs) - 1;
    helpers.reserve(static_cast<std::size_t>(helperCount));
    try {
        for (int t = 0; t < helperCount; ++t)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // No more threads to be had: the ones started and this one share
        // the jobs all the same.
    }
    work();
    for (std::thread &t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

// run(), with a formula's error from sampling naming the slot it came from.
template <typename Run> void inSlot(int slot, const Run &run) {
    try {
        run();
    } catch (const FormulaError &e) {
        throw FormulaError(e.reason(), e.column(),
                           std::string("slot ") + static_cast<char>('A' + slot) + ": " +
                               e.detail());
    }
}

// The first index of piece p of `parts` equal pieces of count.
std::int32_t partStart(std::int32_t count, int p, int parts) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(count) * p / parts);
}

// Where each of `parts` pieces of a slot's table starts: its running point.
std::vector<detail::RunningPoint> partStarts(const detail::SlotPlan &plan, std::int32_t count,
                                             int parts) {
    std::vector<std::int32_t> firsts;
    for (int p = 0; p < parts; ++p)
        firsts.push_back(partStart(count, p, parts));
    return detail::pointsAt(plan, firsts);
}

// The mean of the mixed slots' samples at one index: their sum, added in
// slot order from 0, divided by how many there are.
class MixMean {
  public:
    explicit MixMean(int mixCount) : n_(static_cast<Extended>(mixCount)) {}
    // n >= 1 and the sums are finite: nothing to check.
    Extended operator()(Extended sum) const { return sum / n_; }
    // The same from twice the sum, a whole number (every sample is a whole
    // number of halves).
    Extended ofTwice(std::int64_t twiceSum) const {
        return (static_cast<Extended>(twiceSum) * 0.5L) / n_;
    }

  private:
    Extended n_;
};

// The stretch of the master table: lo onto minimum and hi onto maximum,
// every value rounded. Raises "Integer overflow" for a range beyond 32 bits.
class RangeStretch {
  public:
    RangeStretch(std::int32_t minimum, std::int32_t maximum, Extended lo, Extended hi)
        : lo_(lo), spread_(hi - lo), by_(checkedSub(maximum, minimum)), bottom_(minimum) {}

    // An all-equal table divides 0 by 0 at its first element: raised here,
    // before anything changes, when the elements are stretched apart.
    void checkSpread(Extended first) const {
        if (spread_ == 0)
            checkedDiv(by_ * (first - lo_), spread_);
    }

    std::int64_t operator()(Extended e) const {
        Extended q = (by_ * (e - lo_)) / spread_;
        // checkedDiv's checks, taken only where they can raise.
        if (!ext::isfinite(q)) [[unlikely]]
            q = checkedDiv(by_ * (e - lo_), spread_);
        return detail::roundEvenX87(q + bottom_);
    }

  private:
    Extended lo_, spread_, by_, bottom_;
};

// The mixed slots as a sequential run of sampleSlot would meet them: each
// slot's plan and the generator as that slot's sampling would find it. The
// generator ends as the run leaves it (reseeded once per sampled slot). A
// slot whose checks fail ends the list; its error is kept in `failure`.
struct MixPlan {
    std::vector<int> slots;
    std::vector<detail::SlotPlan> plans;
    std::vector<Random> generators;
    std::exception_ptr failure;
};

MixPlan planMix(std::int32_t count, std::int32_t low, std::int32_t high,
                const std::array<WaveSlot, kSlotCount> &slots,
                const std::array<bool, kSlotCount> &mixed, Random &rng) {
    MixPlan mix;
    for (int k = 0; k < kSlotCount; ++k) {
        if (!mixed[k])
            continue;
        try {
            inSlot(k, [&] { mix.plans.push_back(detail::planSlot(count, low, high, slots[k])); });
        } catch (...) {
            mix.failure = std::current_exception();
            break;
        }
        mix.slots.push_back(k);
        // Sampling reseeds the generator afterwards, whatever it drew, so
        // the next slot's noise starts from that fresh seed.
        mix.generators.push_back(rng);
        rng.randomize();
    }
    return mix;
}

// masterTable = the mean of the mixed slot tables, element by element; with
// no slot mixed that is 0/0 at the first element, as in the editor.
void meanOfSlots(std::int32_t count, const std::array<bool, kSlotCount> &mixed,
                 const std::array<SampleArray, kSlotCount> &slotTables, SampleArray &masterTable,
                 int workers) {
    masterTable.setLength(count);
    int mixCount = 0;
    for (const bool m : mixed)
        mixCount += m ? 1 : 0;
    if (count <= 0)
        return;
    if (mixCount == 0) {
        masterTable.at(0) = 0;
        masterTable.at(0) = checkedDiv(masterTable.at(0), Extended(0));
    }
    Extended *out = &masterTable.at(0);
    const Extended *tables[kSlotCount];
    int used = 0;
    for (int k = 0; k < kSlotCount; ++k)
        if (mixed[k])
            tables[used++] = slotTables[k].data();
    const MixMean mean(mixCount);
    runJobs(workers, workers, [&](int p) {
        const std::int32_t end = partStart(count, p + 1, workers);
        for (std::int32_t i = partStart(count, p, workers); i < end; ++i) {
            Extended element = 0;
            for (int u = 0; u < used; ++u)
                element += tables[u][i];
            out[i] = mean(element);
        }
    });
}

} // namespace

void setSamplingThreads(int threads) {
    threadSetting.store(threads, std::memory_order_relaxed);
}

void sampleMix(std::int32_t count, std::int32_t low, std::int32_t high,
               const std::array<WaveSlot, kSlotCount> &slots,
               const std::array<bool, kSlotCount> &mixed,
               std::array<SampleArray, kSlotCount> &slotTables, SampleArray &masterTable,
               Random &rng) {
    for (SampleArray &data : slotTables)
        data.setLength(count);
    MixPlan mix = planMix(count, low, high, slots, mixed, rng);
    const int slotCount = static_cast<int>(mix.slots.size());
    const int workers = workersFor(std::int64_t(count) * slotCount, count);
    if (count > 0 && slotCount > 0) {
        // The rounded samples, every slot in `workers` stretches; then each
        // slot's inversion and noise, in index order.
        std::vector<std::vector<detail::RunningPoint>> starts;
        for (const detail::SlotPlan &plan : mix.plans)
            starts.push_back(partStarts(plan, count, workers));
        runJobs(workers * slotCount, workers, [&](int job) {
            const int s = job % slotCount;
            const int part = job / slotCount;
            const std::int32_t begin = partStart(count, part, workers);
            const std::int32_t end = partStart(count, part + 1, workers);
            detail::RunningPoint at = starts[s][part];
            inSlot(mix.slots[s], [&] {
                detail::roundedSamples(mix.plans[s], at, end - begin,
                                       &slotTables[mix.slots[s]].at(begin));
            });
        });
        runJobs(slotCount, workers, [&](int s) {
            detail::finishSamples(mix.plans[s], count, &slotTables[mix.slots[s]].at(0),
                                  mix.generators[s]);
        });
    }
    if (mix.failure)
        std::rethrow_exception(mix.failure);
    meanOfSlots(count, mixed, slotTables, masterTable, workers);
}

namespace {

// Samples the mixed slots piece by piece and hands each piece's sums (in
// slot order, starting from 0, as sampleMix adds them) on. Raises what
// sampleMix raises before it sizes its master table; after the checks,
// prepare(number of mixed slots) runs once. When every sample is a whole
// number of halves (wholeFits), twice the sums are whole numbers, added in
// 64-bit integers into wholeTarget(first) (a piece's own buffer when that is
// null) and handed to wholeSink(first, length, twiceSums); otherwise the
// extended sums go to sink(first, length, sums).
template <typename Prepare, typename WholeTarget, typename WholeSink, typename Sink>
void sumPieces(std::int32_t count, std::int32_t low, std::int32_t high,
               const std::array<WaveSlot, kSlotCount> &slots,
               const std::array<bool, kSlotCount> &mixed, Random &rng, const Prepare &prepare,
               const WholeTarget &wholeTarget, const WholeSink &wholeSink, const Sink &sink) {
    // The checks sampleMix's sizing of the slot tables makes.
    if (count < 0)
        raise(ErrorKind::RangeCheck);
    if (count > SampleArray::kMaxLength)
        raise(ErrorKind::OutOfMemory);
    MixPlan mix = planMix(count, low, high, slots, mixed, rng);
    if (mix.failure)
        std::rethrow_exception(mix.failure);
    const int slotCount = static_cast<int>(mix.slots.size());
    prepare(slotCount);
    if (slotCount == 0 || count == 0)
        return;

    // Noise is drawn in index order from each slot's own generator. On one
    // thread the pieces come in order and draw as they go; several threads
    // take the draws from a table made first (a byte each: the editor's
    // amounts go up to 200).
    int workers = workersFor(std::int64_t(count) * slotCount, count);
    for (const detail::SlotPlan &plan : mix.plans)
        if (plan.noisy && plan.noiseAmount > 256)
            workers = 1;
    std::vector<UninitialisedVector<std::uint8_t>> drawn(static_cast<std::size_t>(slotCount));
    if (workers > 1) {
        runJobs(slotCount, workers, [&](int s) {
            const detail::SlotPlan &plan = mix.plans[s];
            if (!plan.noisy)
                return;
            UninitialisedVector<std::uint8_t> &table = drawn[static_cast<std::size_t>(s)];
            table.resize(static_cast<std::size_t>(count));
            Random &r = mix.generators[s];
            for (std::uint8_t &d : table)
                d = static_cast<std::uint8_t>(r.below(plan.noiseAmount));
        });
    }
    // Each worker's stretch starts where the slots' running points are at its
    // first index, known without walking there from index 0.
    std::vector<std::vector<detail::RunningPoint>> starts;
    for (const detail::SlotPlan &plan : mix.plans)
        starts.push_back(partStarts(plan, count, workers));

    bool whole = true;
    for (const detail::SlotPlan &plan : mix.plans)
        whole = whole && plan.wholeFits;
    runJobs(workers, workers, [&](int part) {
        const std::int32_t begin = partStart(count, part, workers);
        const std::int32_t end = partStart(count, part + 1, workers);
        std::vector<detail::RunningPoint> at;
        for (int s = 0; s < slotCount; ++s)
            at.push_back(starts[s][part]);
        // The noise of slot s for the piece from `first`, in index order.
        auto finish = [&](int s, std::int32_t first, std::int32_t len, auto *samples,
                          auto &&finishWith) {
            const detail::SlotPlan &plan = mix.plans[s];
            if (workers > 1) {
                // Only noisy slots have drawn values (and draw from them).
                const auto &noise = drawn[static_cast<std::size_t>(s)];
                std::size_t k = noise.empty() ? 0 : static_cast<std::size_t>(first);
                finishWith(plan, len, samples, [&] { return noise[k++]; });
            } else {
                finishWith(plan, len, samples,
                           [&] { return mix.generators[s].below(plan.noiseAmount); });
            }
        };
        if (whole) {
            // Twice every sample as a 64-bit integer: the same exact sums
            // without 80-bit loads and stores.
            UninitialisedVector<std::int64_t> own(kPiece);
            UninitialisedVector<std::int64_t> piece(kPiece);
            const auto finishTwice = [](const detail::SlotPlan &plan, std::int32_t len,
                                        std::int64_t *samples, auto &&draw) {
                detail::finishTwice(plan, len, samples, draw);
            };
            for (std::int32_t first = begin; first < end; first += kPiece) {
                const std::int32_t len = std::min(kPiece, end - first);
                std::int64_t *sum = wholeTarget(first);
                if (sum == nullptr)
                    sum = own.data();
                for (int s = 0; s < slotCount; ++s) {
                    // The first slot's samples are the sums so far.
                    std::int64_t *samples = s == 0 ? sum : piece.data();
                    inSlot(mix.slots[s],
                           [&] { detail::roundedWhole(mix.plans[s], at[s], len, samples); });
                    finish(s, first, len, samples, finishTwice);
                    if (s > 0)
                        for (std::int32_t i = 0; i < len; ++i)
                            sum[i] += samples[i];
                }
                wholeSink(first, len, sum);
            }
            return;
        }
        std::vector<Extended> sum(kPiece);
        std::vector<Extended> piece(kPiece);
        const auto finishExtended = [](const detail::SlotPlan &plan, std::int32_t len,
                                       Extended *samples, auto &&draw) {
            detail::finishSamples(plan, len, samples, draw);
        };
        for (std::int32_t first = begin; first < end; first += kPiece) {
            const std::int32_t len = std::min(kPiece, end - first);
            std::fill_n(sum.begin(), len, Extended(0));
            for (int s = 0; s < slotCount; ++s) {
                inSlot(mix.slots[s],
                       [&] { detail::roundedSamples(mix.plans[s], at[s], len, piece.data()); });
                finish(s, first, len, piece.data(), finishExtended);
                for (std::int32_t i = 0; i < len; ++i)
                    sum[i] += piece[i];
            }
            sink(first, len, sum.data());
        }
    });
}

} // namespace

void sampleMixWithoutSlots(std::int32_t count, std::int32_t low, std::int32_t high,
                           const std::array<WaveSlot, kSlotCount> &slots,
                           const std::array<bool, kSlotCount> &mixed, SampleArray &masterTable,
                           Random &rng) {
    Extended *out = nullptr;
    std::optional<MixMean> mean;
    sumPieces(
        count, low, high, slots, mixed, rng,
        [&](int slotCount) {
            if (slotCount == 0) {
                // 0/0 at the first element, as sampleMix.
                const std::array<SampleArray, kSlotCount> none{};
                meanOfSlots(count, mixed, none, masterTable, 1);
                return;
            }
            masterTable.setLength(count);
            out = count > 0 ? &masterTable.at(0) : nullptr;
            mean.emplace(slotCount);
        },
        [](std::int32_t) -> std::int64_t * { return nullptr; },
        [&](std::int32_t first, std::int32_t len, const std::int64_t *twiceSum) {
            for (std::int32_t i = 0; i < len; ++i)
                out[first + i] = mean->ofTwice(twiceSum[i]);
        },
        [&](std::int32_t first, std::int32_t len, const Extended *sum) {
            for (std::int32_t i = 0; i < len; ++i)
                out[first + i] = (*mean)(sum[i]);
        });
}

namespace {

// The nearest whole number to t / D, ties to even.
template <std::int64_t D> std::int64_t roundedQuotient(std::int64_t t) {
    std::int64_t q = t / D;
    std::int64_t r = t % D;
    if (r < 0) {
        r += D;
        --q;
    }
    if (2 * r > D || (2 * r == D && (q & 1) != 0))
        ++q;
    return q;
}

template <std::int64_t D> void roundQuotients(std::int64_t *v, std::int32_t len) {
    for (std::int32_t i = 0; i < len; ++i)
        v[i] = roundedQuotient<D>(v[i]);
}

// Replaces twice the sums by their rounded means: roundEven(mean.ofTwice(t))
// for |t| < 2^62, in integers. With one, two or four slots the x87's
// quotient is exact. With three it rounds t / 6, a whole number plus 0, 1/6,
// 1/3, 1/2, 2/3 or 5/6 below 2^60 in magnitude, to 64 bits, which moves it
// by at most 2^-5: never across a half, and an exact half is kept exactly.
void roundMeans(std::int64_t *v, std::int32_t len, int mixCount, const MixMean &mean) {
    switch (mixCount) {
    case 1:
        return roundQuotients<2>(v, len);
    case 2:
        return roundQuotients<4>(v, len);
    case 3:
        return roundQuotients<6>(v, len);
    case 4:
        return roundQuotients<8>(v, len);
    default:
        for (std::int32_t i = 0; i < len; ++i)
            v[i] = detail::roundEvenX87(mean.ofTwice(v[i]));
    }
}

// The stretch of twice the sums on the double road: a value is decided in
// double only where a bound on its error proves the x87 road's rounding;
// the rest (ties, mostly) take the x87 road.
//
// With u = 2^-53, M the larger magnitude of the extremes lo and hi, s their
// spread: the mean e = t / 2n, lo and hi are each within uM of the exact
// ones; e - lo and hi - lo within 2uM + us; so the quotient q = by (e - lo) / s
// (|q| <= |by|) within u |by| (4M/s + 4), and q + bottom within one more
// u (|by| + |bottom|). The x87 road's error has the same form with 2^-64.
// A value is decided when its double result lies more than twice the sum
// of both from the nearest half: then both round to the same whole number.
class FastStretch {
  public:
    FastStretch(std::int64_t lowest, std::int64_t highest, int mixCount, std::int32_t minimum,
                std::int32_t maximum)
        : twoN_(2.0 * mixCount), by_(double(maximum) - double(minimum)), bottom_(minimum) {
        constexpr double kExactInDouble = 0x1p53;
        if (std::fabs(double(lowest)) >= kExactInDouble ||
            std::fabs(double(highest)) >= kExactInDouble)
            return;
        lo_ = double(lowest) / twoN_;
        const double hi = double(highest) / twoN_;
        spread_ = hi - lo_;
        const double largest = std::max(std::fabs(lo_), std::fabs(hi));
        if (!(spread_ > 0) || largest > 0x1p30 * spread_)
            return;
        const double error =
            0x1p-51 * (std::fabs(by_) * (4 * largest / spread_ + 6) + std::fabs(bottom_) + 1);
        limit_ = 0.5 - error;
        usable_ = error < 0.25;
    }

    // Stretches twice the sums in v[0..len-1] into their rounded results.
    void apply(std::int64_t *v, std::int32_t len, const RangeStretch &exact,
               const MixMean &mean) const {
        if (!usable_) {
            for (std::int32_t i = 0; i < len; ++i)
                v[i] = exact(mean.ofTwice(v[i]));
            return;
        }
        constexpr int kChunk = 256;
        constexpr double kShifter = 0x1.8p52;
        double whole[kChunk];
        std::int64_t decided[kChunk];
        for (std::int32_t first = 0; first < len; first += kChunk) {
            const int n = static_cast<int>(std::min<std::int32_t>(kChunk, len - first));
            std::int64_t *chunk = v + first;
            for (int i = 0; i < n; ++i) {
                const double e = double(chunk[i]) / twoN_;
                const double t = (by_ * (e - lo_)) / spread_ + bottom_;
                whole[i] = (t + kShifter) - kShifter; // nearest whole number for |t| < 2^51
                decided[i] = std::fabs(t - whole[i]) < limit_;
            }
            for (int i = 0; i < n; ++i)
                chunk[i] = decided[i] != 0 ? static_cast<std::int64_t>(whole[i])
                                           : exact(mean.ofTwice(chunk[i]));
        }
    }

  private:
    double twoN_;
    double by_;
    double bottom_;
    double lo_ = 0;
    double spread_ = 0;
    double limit_ = 0;
    bool usable_ = false;
};

} // namespace

WholeTable wholeMasterTable(std::int32_t count, std::int32_t low, std::int32_t high,
                            const std::array<WaveSlot, kSlotCount> &slots,
                            const std::array<bool, kSlotCount> &mixed, bool stretch, Random &rng) {
    // Every sum is a whole number of halves; twice it is kept, exactly, as a
    // 64-bit integer, and the mean (sum / n) made again from it when needed.
    // Any sum that is not (only settings far outside the editor's make
    // such) sends the whole table down the extended road instead.
    const Random before = rng;
    WholeTable twice;
    std::optional<MixMean> mean;
    int mixCount = 0;
    std::atomic<bool> exact{true};
    // The extremes of twice the sums, gathered piece by piece.
    std::mutex extremesLock;
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    std::int64_t highest = std::numeric_limits<std::int64_t>::min();
    auto takeIn = [&](std::int32_t len, const std::int64_t *sums) {
        if (len <= 0)
            return;
        const auto [least, most] = std::minmax_element(sums, sums + len);
        const std::lock_guard<std::mutex> hold(extremesLock);
        lowest = std::min(lowest, *least);
        highest = std::max(highest, *most);
    };
    sumPieces(
        count, low, high, slots, mixed, rng,
        [&](int slotCount) {
            if (slotCount == 0) {
                SampleArray unused;
                const std::array<SampleArray, kSlotCount> none{};
                meanOfSlots(count, mixed, none, unused, 1); // raises as sampleMix
            }
            twice.resize(static_cast<std::size_t>(count)); // every element is written below
            mean.emplace(slotCount);
            mixCount = slotCount;
        },
        [&](std::int32_t first) { return twice.data() + first; },
        [&](std::int32_t, std::int32_t len, std::int64_t *sums) {
            // Without a stretch a value needs nothing but its own sum.
            if (stretch)
                takeIn(len, sums);
            else
                roundMeans(sums, len, mixCount, *mean);
        },
        [&](std::int32_t first, std::int32_t len, const Extended *sum) {
            bool fits = true;
            std::int64_t *out = twice.data() + first;
            for (std::int32_t i = 0; i < len; ++i) {
                const Extended t = sum[i] * 2;
                fits = fits && ext::fabs(t) < 0x1p62L;
                const auto whole = fits ? static_cast<std::int64_t>(t) : 0;
                fits = fits && static_cast<Extended>(whole) == t;
                out[i] = whole;
            }
            if (!fits) {
                exact.store(false, std::memory_order_relaxed);
                return;
            }
            if (stretch)
                takeIn(len, out);
            else
                roundMeans(out, len, mixCount, *mean);
        });

    if (!exact.load()) {
        rng = before;
        SampleArray masterTable;
        sampleMixWithoutSlots(count, low, high, slots, mixed, masterTable, rng);
        if (stretch) {
            std::string minlabel;
            stretchToRange(low, high, masterTable, minlabel);
        }
        WholeTable out(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i)
            out[static_cast<std::size_t>(i)] = roundEven(masterTable.at(i));
        return out;
    }
    if (!stretch)
        return twice;
    // stretchToRange on the means; the mean grows with the sum, so the extremes
    // are the means of the extreme sums.
    if (twice.empty())
        raise(ErrorKind::RangeCheck); // stretchToRange reads element 0
    const RangeStretch stretchOf(low, high, mean->ofTwice(lowest), mean->ofTwice(highest));
    // Any other failure (none is possible for sums that fit) would be
    // raised after the stretches end, with the first of them.
    stretchOf.checkSpread(mean->ofTwice(twice[0]));
    const FastStretch fast(lowest, highest, mixCount, low, high);
    // The values are independent: every core takes a stretch.
    const int workers = workersFor(count, count);
    runJobs(workers, workers, [&](int part) {
        const std::int32_t begin = partStart(count, part, workers);
        fast.apply(twice.data() + begin, partStart(count, part + 1, workers) - begin, stretchOf,
                   *mean);
    });
    return twice;
}

namespace {

void extremes(const SampleArray &data, Extended &lo, Extended &hi) {
    lo = data.at(0);
    hi = lo;
    const Extended *e = data.data();
    for (std::int32_t i = 0; i < data.length(); ++i) {
        if (e[i] < lo)
            lo = e[i];
        if (e[i] > hi)
            hi = e[i];
    }
}

} // namespace

void stretchToRange(std::int32_t minimum, std::int32_t maximum, SampleArray &masterTable,
                    std::string &minlabel) {
    Extended lo;
    Extended hi;
    extremes(masterTable, lo, hi);
    minlabel = formatGeneral(lo) + " - " + formatGeneral(hi);

    const RangeStretch stretchOf(minimum, maximum, lo, hi);
    Extended *e = &masterTable.at(0);
    stretchOf.checkSpread(e[0]);
    for (std::int32_t i = 0; i < masterTable.length(); ++i)
        e[i] = static_cast<Extended>(stretchOf(e[i]));

    extremes(masterTable, lo, hi);
    minlabel += " ; " + formatGeneral(lo) + " - " + formatGeneral(hi);
}

std::string formatGeneral(Extended v) {
    if (ext::isnan(v))
        return "NAN";
    if (ext::isinf(v))
        return v < 0 ? "-INF" : "INF";
    if (v == 0)
        return "0";

        // 15 significant digits as d.dddddddddddddde±x, then laid out by hand.
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
    const std::string text = softScientific(v, 14);
#else
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);
#endif
    const std::size_t ePos = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits;
    for (std::size_t k = negative ? 1 : 0; k < ePos; ++k)
        if (text[k] != '.')
            digits += text[k];
    const int exponent = std::stoi(text.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // Built by appending: GCC 12 warns falsely on chains of string + at -O3.
    std::string out;
    if (negative)
        out.push_back('-');
    if (exponent < -5 || exponent >= 15) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('E');
        out.append(std::to_string(exponent));
    } else if (exponent < 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits);
    } else {
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out.append(digits);
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out.push_back('.');
            out.append(digits, intDigits);
        }
    }
    return out;
}

} // namespace brevolin
