#include "TableMatch.h"

#include "Errors.h"
#include "Formula.h"
#include "PatternCatalogue.h"
#include "Sampling.h"
#include "SlotSampler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace brevolin {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kShiftCount = 181; // 0..180 degrees
constexpr int kMaxPhases = 16;
// Values a screening fit looks at, spread over the table.
constexpr int kSubset = 32;
// How far a screening fit may miss a value: the true design's values lie
// within 0.5 of its curve, and the fit of a few points wanders a little.
constexpr double kFitTolerance = 1.25;
// Screened candidates worked through exactly, best fits first.
constexpr std::size_t kMaxSurvivors = 600;
constexpr std::size_t kMaxStretched = 40;
// The best fits whose every amplitude is tried with its neighbours.
constexpr std::size_t kCloseLooks = 24;
constexpr std::size_t kCloseStretches = 3;

struct Score {
    std::int64_t differing = 0;
    std::int64_t largest = 0;
};

bool better(const Score &a, const Score &b) {
    return a.differing != b.differing ? a.differing < b.differing : a.largest < b.largest;
}

// The candidates found so far, nearest first, each design once.
class Ranking {
  public:
    Ranking(std::span<const std::int64_t> table, std::size_t keep)
        : table_(table), keep_(std::max<std::size_t>(1, keep)) {
        const auto [lo, hi] = std::minmax_element(table.begin(), table.end());
        low_ = lo == table.end() ? 0 : *lo;
        high_ = hi == table.end() ? 0 : *hi;
    }

    // Most differing values a candidate may have and still be kept.
    std::int64_t cap() const {
        if (list_.size() < keep_)
            return closeLimit(table_.size());
        return list_.back().differing;
    }
    bool exact() const { return !list_.empty() && list_.front().differing == 0; }
    const Design &best() const { return list_.front().design; }
    bool exactInRange() const {
        return exact() && best().minimum == low_ && best().maximum == high_;
    }

    void add(const Design &design, const Score &s, const std::string &family) {
        if (s.differing > cap())
            return;
        for (const MatchCandidate &c : list_)
            if (c.design == design)
                return;
        MatchCandidate c;
        c.design = design;
        c.family = family;
        c.differing = s.differing;
        c.largest = s.largest;
        // As near as each other: the design whose range is the table's
        // own reads more plainly.
        const auto offRange = [this](const MatchCandidate &m) {
            return m.design.minimum != low_ || m.design.maximum != high_;
        };
        const auto at = std::upper_bound(
            list_.begin(), list_.end(), c, [&](const MatchCandidate &a, const MatchCandidate &b) {
                if (a.differing != b.differing || a.largest != b.largest)
                    return better({a.differing, a.largest}, {b.differing, b.largest});
                return !offRange(a) && offRange(b);
            });
        list_.insert(at, std::move(c));
        if (list_.size() > keep_)
            list_.pop_back();
    }

    std::vector<MatchCandidate> take() { return std::move(list_); }

  private:
    std::span<const std::int64_t> table_;
    std::size_t keep_;
    std::int64_t low_ = 0;
    std::int64_t high_ = 0;
    std::vector<MatchCandidate> list_;
};

Design oneSlotDesign(const WaveSlot &slot, std::int32_t points, std::int32_t low, std::int32_t high,
                     bool stretch) {
    Design d;
    d.slots[0] = slot;
    d.mixed = {true, false, false, false};
    d.points = points;
    d.minimum = low;
    d.maximum = high;
    d.stretch = stretch;
    return d;
}

// The differences of one slot's table (no stretch, no noise) from the
// table, given up once more than cap differ. A one-slot mix is its slot's
// samples, inverted, as they are: the generator's numbers exactly.
std::optional<Score> scoreSlot(const WaveSlot &slot, std::int32_t low, std::int32_t high,
                               std::span<const std::int64_t> table, std::int64_t cap) {
    const auto n = static_cast<std::int32_t>(table.size());
    detail::SlotPlan plan;
    try {
        plan = detail::planSlot(n, low, high, slot);
    } catch (const BrevolinError &) {
        return std::nullopt;
    } catch (const FormulaError &) {
        return std::nullopt;
    }
    const auto top = static_cast<std::int64_t>(static_cast<std::int32_t>(plan.top));
    const auto bottom = static_cast<std::int64_t>(static_cast<std::int32_t>(plan.bottom));
    Score s;
    detail::RunningPoint at = detail::startOf(plan);
    std::int64_t made[128];
    // A few values first: most candidates are wrong from the start.
    std::int32_t chunk = 8;
    try {
        for (std::int32_t first = 0; first < n; first += chunk, chunk = 128) {
            const std::int32_t len = std::min(chunk, n - first);
            detail::roundedWhole(plan, at, len, made);
            for (std::int32_t i = 0; i < len; ++i) {
                const std::int64_t v = slot.invert ? (top - made[i]) + bottom : made[i];
                const std::int64_t d =
                    v > table[first + i] ? v - table[first + i] : table[first + i] - v;
                if (d == 0)
                    continue;
                s.largest = std::max(s.largest, d);
                if (++s.differing > cap)
                    return std::nullopt;
            }
        }
    } catch (const FormulaError &) {
        return std::nullopt;
    }
    return s;
}

// The least-squares fit y ~ c + p*v + q*v*r over the points not skipped.
struct Fit {
    double c = 0, p = 0, q = 0;
    double sse = 0;
    double worst = 0; // largest miss
    int worstAt = -1;
    bool ok = false;
};

Fit fitLine(const double *v, const double *r, const double *y, int n, int skip, bool ramp) {
    double s[3][3] = {};
    double b[3] = {};
    for (int i = 0; i < n; ++i) {
        if (i == skip)
            continue;
        const double f[3] = {1.0, v[i], ramp ? v[i] * r[i] : 0.0};
        for (int a = 0; a < 3; ++a) {
            b[a] += f[a] * y[i];
            for (int c = 0; c < 3; ++c)
                s[a][c] += f[a] * f[c];
        }
    }
    Fit fit;
    const int m = ramp ? 3 : 2;
    // Gaussian elimination with pivoting on the small normal equations.
    double a[3][4] = {};
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j)
            a[i][j] = s[i][j];
        a[i][3] = b[i];
    }
    const double scale = std::max(1.0, std::fabs(s[1][1]) + std::fabs(s[0][0]));
    for (int col = 0; col < m; ++col) {
        int pivot = col;
        for (int i = col + 1; i < m; ++i)
            if (std::fabs(a[i][col]) > std::fabs(a[pivot][col]))
                pivot = i;
        if (std::fabs(a[pivot][col]) < 1e-9 * scale)
            return fit; // the curve is flat on these points: it tells nothing
        for (int j = 0; j < 4; ++j)
            std::swap(a[col][j], a[pivot][j]);
        for (int i = 0; i < m; ++i) {
            if (i == col)
                continue;
            const double f = a[i][col] / a[col][col];
            for (int j = col; j < 4; ++j)
                a[i][j] -= f * a[col][j];
        }
    }
    fit.c = a[0][3] / a[0][0];
    fit.p = a[1][3] / a[1][1];
    fit.q = ramp ? a[2][3] / a[2][2] : 0.0;
    for (int i = 0; i < n; ++i) {
        if (i == skip)
            continue;
        const double e = std::fabs(fit.c + fit.p * v[i] + fit.q * v[i] * r[i] - y[i]);
        fit.sse += e * e;
        if (e > fit.worst) {
            fit.worst = e;
            fit.worstAt = i;
        }
    }
    fit.ok = true;
    return fit;
}

// The fits that pass: without a ramp and with one (a small ramp passes
// both ways), each again without its worst point where all of them do not
// pass (one value of the table may be off).
std::vector<Fit> screen(const double *v, const double *r, const double *y, int n,
                        double tolerance) {
    std::vector<Fit> out;
    for (const bool ramp : {false, true}) {
        Fit f = fitLine(v, r, y, n, -1, ramp);
        if (!f.ok)
            continue;
        if (f.worst > tolerance && n > 8)
            f = fitLine(v, r, y, n, f.worstAt, ramp);
        if (f.ok && f.worst <= tolerance)
            out.push_back(f);
    }
    return out;
}

struct Survivor {
    int pattern;
    int phases;
    int shift;
    Fit fit;
};

std::int32_t clampInt(double v) {
    if (!(v > -4.0 * kValueLimit))
        return -4 * kValueLimit;
    if (!(v < 4.0 * kValueLimit))
        return 4 * kValueLimit;
    return static_cast<std::int32_t>(std::lround(v));
}

bool inRange(std::int32_t low, std::int32_t high) {
    return low >= -kValueLimit && high <= kValueLimit && low <= high;
}

class Search {
  public:
    Search(std::span<const std::int64_t> table, const MatchOptions &options)
        : table_(table), options_(options),
          ranking_(table, 4 * std::max<std::size_t>(1, options.keep)),
          n_(static_cast<std::int32_t>(table.size())) {
        const auto [lo, hi] = std::minmax_element(table.begin(), table.end());
        min_ = *lo;
        max_ = *hi;
        // A stretched table of a small slot has gaps between the values it
        // uses: its curve lies within half a gap of them, not half a unit.
        std::vector<std::int64_t> used(table.begin(), table.end());
        std::sort(used.begin(), used.end());
        const auto distinct = std::unique(used.begin(), used.end()) - used.begin();
        const double gap =
            distinct > 1 ? static_cast<double>(max_ - min_) / double(distinct - 1) : 1;
        if (gap > 1.5 && distinct > 2)
            tolerance_ = kFitTolerance + gap / 2;
    }

    std::vector<MatchCandidate> run() {
        if (min_ < -kValueLimit || max_ > kValueLimit)
            return {};
        if (min_ == max_) {
            // Every pattern squeezed into a range of one value.
            WaveSlot slot;
            add(oneSlotDesign(slot, n_, static_cast<std::int32_t>(min_),
                              static_cast<std::int32_t>(max_), false),
                "pattern");
            return finish();
        }
        singleSlots();
        // A single slot that makes the table only at an odd amplitude over a
        // wide range (a 1% wave over 25000 units rounds like anything) does
        // not stop the search: a formula over the table's own range says it
        // better, and ranks first when it is as exact.
        if (!ranking_.exactInRange())
            classicFormulas();
        if (!ranking_.exact() && options_.deep)
            twoSlots();
        return finish();
    }

  private:
    // Compares the design exactly and ranks it.
    void add(const Design &d, const std::string &family) {
        try {
            const MatchCandidate c = compareDesign(d, table_);
            ranking_.add(d, {c.differing, c.largest}, family);
        } catch (const BrevolinError &) {
        } catch (const FormulaError &) {
        }
    }

    std::vector<MatchCandidate> finish() {
        // Made again from the design alone, with the differences listed.
        // Designs that differ from the table in the same few values make the
        // same table: only the first (the simplest found) is kept.
        std::vector<MatchCandidate> out;
        for (const MatchCandidate &c : ranking_.take()) {
            MatchCandidate again = compareDesign(c.design, table_);
            again.family = c.family;
            const bool same = std::any_of(out.begin(), out.end(), [&](const MatchCandidate &o) {
                return o.differing == again.differing &&
                       again.differing <= static_cast<std::int64_t>(kListedDifferences) &&
                       std::equal(o.differences.begin(), o.differences.end(),
                                  again.differences.begin(), again.differences.end(),
                                  [](const MatchDifference &a, const MatchDifference &b) {
                                      return a.index == b.index && a.made == b.made;
                                  });
            });
            if (!same && out.size() < std::max<std::size_t>(1, options_.keep))
                out.push_back(std::move(again));
        }
        return out;
    }

    // Indexes by the golden ratio's sequence rather than evenly spaced: a
    // table of few phases over few points repeats with a short period, and
    // evenly spaced points would meet only a handful of its angles.
    void subset() {
        const int k = static_cast<int>(std::min<std::int32_t>(n_, kSubset));
        std::vector<bool> taken(static_cast<std::size_t>(n_), false);
        std::vector<std::int32_t> picked;
        for (int j = 0; j < k; ++j) {
            const double golden = 0.6180339887498949 * j;
            auto i = static_cast<std::int32_t>((golden - std::floor(golden)) * n_);
            while (taken[static_cast<std::size_t>(i)])
                i = (i + 1) % n_;
            taken[static_cast<std::size_t>(i)] = true;
            picked.push_back(i);
        }
        std::sort(picked.begin(), picked.end());
        for (const std::int32_t i : picked) {
            index_.push_back(i);
            ramp_.push_back(static_cast<double>(i) / n_);
            y_.push_back(static_cast<double>(table_[static_cast<std::size_t>(i)]));
        }
    }

    // The angle of index i: as the sampler's running angle, which turns back
    // by 180 degrees whenever it passes 180.
    double angle(int shift, int phases, std::int32_t i) const {
        if (i == 0)
            return shift;
        const std::int64_t units = std::int64_t(shift) * n_ + std::int64_t(i) * phases * 180;
        const std::int64_t half = std::int64_t(180) * n_;
        return static_cast<double>((units - 1) % half + 1) / n_;
    }

    void singleSlots() {
        subset();
        const int k = static_cast<int>(index_.size());
        std::vector<Survivor> survivors;
        std::vector<double> angles(static_cast<std::size_t>(kShiftCount * k));
        std::vector<double> values(angles.size());
        for (int phases = 1; phases <= kMaxPhases && phases <= n_; ++phases) {
            for (int shift = 0; shift < kShiftCount; ++shift)
                for (int j = 0; j < k; ++j)
                    angles[static_cast<std::size_t>(shift * k + j)] =
                        angle(shift, phases, index_[static_cast<std::size_t>(j)]);
            for (int pattern = 0; pattern < kPatternCount; ++pattern) {
                detail::patternValuesFast(pattern, angles.data(), angles.size(), values.data());
                for (int shift = 0; shift < kShiftCount; ++shift) {
                    const double *v = values.data() + static_cast<std::size_t>(shift * k);
                    for (const Fit &fit : screen(v, ramp_.data(), y_.data(), k, tolerance_))
                        survivors.push_back({pattern, phases, shift, fit});
                }
            }
        }
        std::stable_sort(
            survivors.begin(), survivors.end(),
            [](const Survivor &a, const Survivor &b) { return a.fit.sse < b.fit.sse; });
        if (survivors.size() > kMaxSurvivors)
            survivors.resize(kMaxSurvivors);
        // First every candidate at its likeliest amplitude (the simplest
        // designs), then the other amplitudes.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < survivors.size(); ++i) {
                const Survivor &s = survivors[i];
                plainDesigns(s, pass == 0, i < kCloseLooks);
                if (ranking_.exact()) {
                    // The same slot stretched onto the table's own range may make
                    // it too, and says more plainly what the table is.
                    if (ranking_.best().minimum != min_ || ranking_.best().maximum != max_) {
                        Design stretched = ranking_.best();
                        stretched.minimum = static_cast<std::int32_t>(min_);
                        stretched.maximum = static_cast<std::int32_t>(max_);
                        stretched.stretch = true;
                        add(stretched, "stretched pattern");
                    }
                    return;
                }
            }
        }
        for (std::size_t i = 0; i < survivors.size() && i < kMaxStretched; ++i) {
            stretchedDesign(survivors[i], i < kCloseStretches);
            if (ranking_.exact())
                return;
        }
    }

    struct Shape {
        bool invert;
        double ratio; // end amplitude over start amplitude
        double pMin;
        double span;
    };

    std::optional<Shape> shapeOf(const Survivor &s) const {
        const PatternRow &row = patternTable[static_cast<std::size_t>(s.pattern)];
        Shape shape;
        shape.pMin = static_cast<double>(row.patternMin);
        shape.span = static_cast<double>(row.patternMax - row.patternMin);
        if (!(std::fabs(s.fit.p) > 1e-12) || shape.span == 0)
            return std::nullopt;
        // A few patterns name their bounds the other way round (maximum
        // below minimum): their curve comes out upside down uninverted.
        shape.invert = (s.fit.p < 0) != (shape.span < 0);
        shape.ratio = 1 + s.fit.q / s.fit.p;
        if (!(shape.ratio > 0.005 && shape.ratio < 200))
            return std::nullopt;
        return shape;
    }

    // The slot of a survivor in its fitted shape, amplitudes still to try.
    static WaveSlot slotOf(const Survivor &s, const Shape &shape) {
        WaveSlot slot;
        slot.pattern = s.pattern;
        slot.phases = s.phases;
        slot.phaseShift = s.shift;
        slot.invert = shape.invert;
        return slot;
    }

    // The amplitude ramp of a ratio with its larger end at 100 percent.
    static std::pair<std::int32_t, std::int32_t> mainRamp(double ratio) {
        if (ratio <= 1)
            return {100, std::clamp<std::int32_t>(clampInt(100 * ratio), 1, 100)};
        return {std::clamp<std::int32_t>(clampInt(100 / ratio), 1, 100), 100};
    }

    void tryPlain(const Survivor &s, const Shape &shape, std::int32_t start, std::int32_t end,
                  int reach) {
        if (start < 1 || start > 100 || end < 1 || end > 100)
            return;
        const double p = std::fabs(s.fit.p);
        const double range = 100 * std::fabs(shape.span) * p / start;
        const double low = shape.invert ? (s.fit.c - shape.pMin * range / shape.span) - range
                                        : s.fit.c + shape.pMin * range / shape.span;
        WaveSlot slot = slotOf(s, shape);
        slot.startPercent = start;
        slot.endPercent = end;
        const std::int32_t l0 = clampInt(low);
        const std::int32_t r0 = clampInt(range);
        for (int dl = -reach; dl <= reach; ++dl) {
            for (int dr = -reach; dr <= reach; ++dr) {
                const std::int32_t lo = l0 + dl;
                const std::int32_t hi = lo + r0 + dr;
                if (!inRange(lo, hi))
                    continue;
                if (const auto score = scoreSlot(slot, lo, hi, table_, ranking_.cap()))
                    ranking_.add(oneSlotDesign(slot, n_, lo, hi, false), *score, "pattern");
                if (ranking_.exact())
                    return;
            }
        }
    }

    void plainDesigns(const Survivor &s, bool likeliest, bool closely) {
        const auto shape = shapeOf(s);
        if (!shape)
            return;
        const auto [start, end] = mainRamp(shape->ratio);
        if (likeliest) {
            // The fit of a few points leaves the range and the ramp a little
            // uncertain: the neighbours of the likeliest are tried too.
            tryPlain(s, *shape, start, end, 3);
            for (const auto &[ds, de] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                if (!ranking_.exact())
                    tryPlain(s, *shape, start + ds, end + de, 1);
            return;
        }
        // The same shape at a smaller amplitude with a wider range rounds
        // differently: every start, each with its end.
        if (closely) {
            closeDesigns(s);
            return;
        }
        for (std::int32_t a = 1; a <= 100 && !ranking_.exact(); ++a)
            if (a != start)
                tryPlain(s, *shape, a, clampInt(a * shape->ratio), 0);
    }

    // For the best fits: the curve at every index, the ramp fitted again on
    // all of them, and for every start amplitude the range and offset fitted
    // on all of them too, each tried with its neighbours. A few points leave
    // a narrow table's range a unit or two uncertain; all of them do not.
    void closeDesigns(const Survivor &s) {
        const auto n = static_cast<std::size_t>(n_);
        std::vector<double> angles(n), v(n), r(n), y(n);
        for (std::size_t i = 0; i < n; ++i) {
            angles[i] = angle(s.shift, s.phases, static_cast<std::int32_t>(i));
            r[i] = static_cast<double>(i) / n_;
            y[i] = static_cast<double>(table_[i]);
        }
        detail::patternValuesFast(s.pattern, angles.data(), n, v.data());
        Survivor all = s;
        all.fit = fitLine(v.data(), r.data(), y.data(), n_, -1, true);
        if (!all.fit.ok)
            return;
        const auto shape = shapeOf(all);
        if (!shape)
            return;
        WaveSlot slot = slotOf(s, *shape);
        for (std::int32_t a = 1; a <= 100 && !ranking_.exact(); ++a) {
            const std::int32_t b = clampInt(a * shape->ratio);
            if (b < 1 || b > 100)
                continue;
            // y ~ low + range * u, u the curve's share of the range.
            double su = 0, suu = 0, sy = 0, suy = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double amp = a + (b - a) * r[i];
                double u = (v[i] * amp / 100 - shape->pMin) / shape->span;
                if (shape->invert)
                    u = 1 - u;
                su += u;
                suu += u * u;
                sy += y[i];
                suy += u * y[i];
            }
            const double det = n_ * suu - su * su;
            if (!(det > 0))
                continue;
            const double range = (n_ * suy - su * sy) / det;
            const double low = (sy - range * su) / n_;
            slot.startPercent = a;
            slot.endPercent = b;
            for (int dl = -1; dl <= 1; ++dl) {
                for (int dr = -1; dr <= 1; ++dr) {
                    const std::int32_t lo = clampInt(low) + dl;
                    const std::int32_t hi = lo + clampInt(range) + dr;
                    if (!inRange(lo, hi))
                        continue;
                    if (const auto score = scoreSlot(slot, lo, hi, table_, ranking_.cap()))
                        ranking_.add(oneSlotDesign(slot, n_, lo, hi, false), *score, "pattern");
                    if (ranking_.exact())
                        return;
                }
            }
        }
    }

    // A stretched table's extremes are the table's, whatever the slot's
    // amplitude; the amplitude only moves its rounding. The best fits try
    // every one with the fitted ramp's ratio.
    void stretchedDesign(const Survivor &s, bool everyAmplitude) {
        const auto shape = shapeOf(s);
        if (!shape)
            return;
        WaveSlot slot = slotOf(s, *shape);
        const auto [start, end] = mainRamp(shape->ratio);
        std::vector<std::pair<std::int32_t, std::int32_t>> ramps{{start, end}};
        if (everyAmplitude)
            for (std::int32_t a = 1; a <= 100; ++a)
                if (a != start)
                    ramps.push_back({a, clampInt(a * shape->ratio)});
        for (const auto &[a, b] : ramps) {
            if (b < 1 || b > 100)
                continue;
            slot.startPercent = a;
            slot.endPercent = b;
            add(oneSlotDesign(slot, n_, static_cast<std::int32_t>(min_),
                              static_cast<std::int32_t>(max_), true),
                "stretched pattern");
            if (ranking_.exact())
                return;
        }
    }

    // ---- c + a*sin(2*pi*(k + o)/P + q*pi/2), rounded one of four ways.

    enum class Rounding { HalfEven, HalfUp, Floor, Trunc };

    struct Classic {
        std::int64_t period; // P
        int half;            // o = half / 2
        int quarter;         // q
        double c;
        double a;
        Rounding rounding;
        Score score;
    };

    static double rounded(double v, Rounding r) {
        switch (r) {
        case Rounding::HalfEven:
            return std::nearbyint(v);
        case Rounding::HalfUp:
            return std::floor(v + 0.5);
        case Rounding::Floor:
            return std::floor(v);
        case Rounding::Trunc:
            return std::trunc(v);
        }
        return v;
    }

    // The shortest text that reads back as v.
    static std::string number(double v) {
        char buf[64];
#if defined(__cpp_lib_to_chars)
        const auto res = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, res.ptr);
#else
        // A library without floating-point to_chars (emscripten's): the
        // fewest significant digits that read back.
        for (int digits = 1;; ++digits) {
            std::snprintf(buf, sizeof buf, "%.*g", digits, v);
            if (digits >= 17 || std::strtod(buf, nullptr) == v)
                return buf;
        }
#endif
    }

    // The formula slot that makes a classic table: with one phase the angle
    // x of index k is k*180/N, so 2*pi*(k + o)/P is (x*2N + 360*o)/P degrees.
    // The mapping is made the identity (bounds equal to the range), so the
    // formula's own rounding is the table's; half-even is the sampler's.
    std::string formulaText(const Classic &c, double bias) const {
        std::string angle = "(x*" + std::to_string(2 * std::int64_t(n_));
        if (c.half != 0)
            angle += "+180";
        angle += ")/" + std::to_string(c.period);
        if (c.quarter != 0)
            angle += "+" + std::to_string(90 * c.quarter);
        std::string v = number(c.c) + "+" + number(c.a) + "*sin((" + angle + ")*pi/180)";
        if (bias != 0)
            v += (bias > 0 ? "+" : "-") + number(std::fabs(bias));
        switch (c.rounding) {
        case Rounding::HalfEven:
            return v;
        case Rounding::HalfUp:
            return "floor(" + v + "+0.5)";
        case Rounding::Floor:
            return "floor(" + v + ")";
        case Rounding::Trunc:
            return "floor(max(" + v + ",0))+ceil(min(" + v + ",0))";
        }
        return v;
    }

    void classicFormulas() {
        std::vector<std::int64_t> periods;
        for (const std::int64_t p :
             {std::int64_t(n_), std::int64_t(n_) - 1, 2 * std::int64_t(n_),
              2 * std::int64_t(n_) - 2, 4 * std::int64_t(n_), 4 * std::int64_t(n_) - 4})
            if (p >= 2 && std::find(periods.begin(), periods.end(), p) == periods.end())
                periods.push_back(p);
        std::vector<double> s(static_cast<std::size_t>(n_));
        std::vector<Classic> best;
        const std::int64_t cap = closeLimit(table_.size());
        for (const std::int64_t period : periods) {
            for (int half = 0; half < 2; ++half) {
                for (int quarter = 0; quarter < 4; ++quarter) {
                    double sy = 0, ss = 0, sss = 0, ssy = 0;
                    for (std::int32_t k = 0; k < n_; ++k) {
                        const double theta =
                            2 * kPi * (k + 0.5 * half) / static_cast<double>(period) +
                            quarter * kPi / 2;
                        const double v = std::sin(theta);
                        s[static_cast<std::size_t>(k)] = v;
                        const double y = static_cast<double>(table_[static_cast<std::size_t>(k)]);
                        sy += y;
                        ss += v;
                        sss += v * v;
                        ssy += v * y;
                    }
                    const double det = n_ * sss - ss * ss;
                    if (!(std::fabs(det) > 1e-9 * n_))
                        continue;
                    const double a = (n_ * ssy - ss * sy) / det;
                    const double c = (sy - a * ss) / n_;
                    if (!(a > 0))
                        continue;
                    const double c0 = std::round(2 * c) / 2;
                    const double a0 = std::round(2 * a) / 2;
                    for (const double dc : {0.0, -0.5, 0.5, -1.0, 1.0}) {
                        for (const double da : {0.0, -0.5, 0.5, -1.0, 1.0}) {
                            for (const Rounding r : {Rounding::HalfUp, Rounding::HalfEven,
                                                     Rounding::Floor, Rounding::Trunc}) {
                                Classic cl{period, half, quarter, c0 + dc, a0 + da, r, {}};
                                if (!(cl.a > 0))
                                    continue;
                                bool kept = true;
                                for (std::int32_t k = 0; k < n_; ++k) {
                                    const double v =
                                        rounded(cl.c + cl.a * s[static_cast<std::size_t>(k)], r);
                                    const double d =
                                        std::fabs(v - static_cast<double>(
                                                          table_[static_cast<std::size_t>(k)]));
                                    if (d == 0)
                                        continue;
                                    cl.score.largest =
                                        std::max(cl.score.largest, static_cast<std::int64_t>(d));
                                    if (++cl.score.differing > cap) {
                                        kept = false;
                                        break;
                                    }
                                }
                                if (kept)
                                    best.push_back(cl);
                            }
                        }
                    }
                }
            }
        }
        std::stable_sort(best.begin(), best.end(), [](const Classic &a, const Classic &b) {
            return better(a.score, b.score);
        });
        if (best.size() > 3)
            best.resize(3);
        for (const Classic &c : best) {
            // Where the table's maker and the x87 land on opposite sides of
            // a whole number (sin(pi) is not quite 0 in either), a nudge far
            // below one unit settles it.
            for (const double bias : {0.0, 1e-9, -1e-9}) {
                classicDesign(c, bias);
                if (ranking_.exactInRange())
                    return;
            }
        }
    }

    void classicDesign(const Classic &c, double bias) {
        std::int64_t lo = INT64_MAX;
        std::int64_t hi = INT64_MIN;
        for (std::int32_t k = 0; k < n_; ++k) {
            const double theta =
                2 * kPi * (k + 0.5 * c.half) / static_cast<double>(c.period) + c.quarter * kPi / 2;
            const auto v =
                static_cast<std::int64_t>(rounded(c.c + c.a * std::sin(theta), c.rounding));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (hi == lo)
            ++hi;
        WaveSlot slot;
        slot.formula = formulaText(c, bias);
        // Bounds equal to the range map every value onto itself; one more on
        // either side lets a value the x87 rounds past them through.
        for (const std::int64_t widen : {0, 1}) {
            const auto l = static_cast<std::int32_t>(lo - widen);
            const auto h = static_cast<std::int32_t>(hi + widen);
            if (!inRange(l, h))
                return;
            slot.formulaMin = static_cast<Extended>(l);
            slot.formulaMax = static_cast<Extended>(h);
            if (const auto score = scoreSlot(slot, l, h, table_, ranking_.cap())) {
                ranking_.add(oneSlotDesign(slot, n_, l, h, false), *score, "formula");
                return;
            }
        }
    }

    // ---- Two slots: each screened curve against every other.

    void twoSlots() {
        const int k = static_cast<int>(index_.size());
        if (k == 0)
            return;
        // Every curve's values on the subset (pattern, phases, shift).
        const int phaseCount = std::min<int>(kMaxPhases, n_);
        const std::size_t curves = std::size_t(kPatternCount) * phaseCount * kShiftCount;
        std::vector<double> all(curves * static_cast<std::size_t>(k));
        std::vector<double> angles(static_cast<std::size_t>(kShiftCount * k));
        for (int phases = 1; phases <= phaseCount; ++phases) {
            for (int shift = 0; shift < kShiftCount; ++shift)
                for (int j = 0; j < k; ++j)
                    angles[static_cast<std::size_t>(shift * k + j)] =
                        angle(shift, phases, index_[static_cast<std::size_t>(j)]);
            for (int pattern = 0; pattern < kPatternCount; ++pattern) {
                const std::size_t curve =
                    (std::size_t(pattern) * phaseCount + std::size_t(phases - 1)) * kShiftCount;
                detail::patternValuesFast(pattern, angles.data(), angles.size(),
                                          all.data() + curve * static_cast<std::size_t>(k));
            }
        }
        auto curveOf = [&](std::size_t c) {
            Survivor s{};
            s.shift = static_cast<int>(c % kShiftCount);
            s.phases = static_cast<int>((c / kShiftCount) % phaseCount) + 1;
            s.pattern = static_cast<int>(c / kShiftCount / phaseCount);
            return s;
        };
        // Many curves are the same on these points (a shift of a whole
        // period, a pattern that repeats): each counts once.
        std::vector<std::size_t> distinct;
        {
            std::vector<std::pair<std::vector<double>, std::size_t>> keyed;
            keyed.reserve(curves);
            for (std::size_t c = 0; c < curves; ++c) {
                std::vector<double> key(all.begin() + static_cast<std::ptrdiff_t>(c * k),
                                        all.begin() + static_cast<std::ptrdiff_t>((c + 1) * k));
                for (double &x : key)
                    x = std::round(x * 1e6);
                keyed.push_back({std::move(key), c});
            }
            std::sort(keyed.begin(), keyed.end());
            for (std::size_t i = 0; i < keyed.size(); ++i)
                if (i == 0 || keyed[i].first != keyed[i - 1].first)
                    distinct.push_back(keyed[i].second);
            std::sort(distinct.begin(), distinct.end());
        }
        // Centred curves and table: a pair's least-squares fit then needs
        // only the one product of its two curves.
        const double *y = y_.data();
        double yMean = 0;
        for (int j = 0; j < k; ++j)
            yMean += y[j];
        yMean /= k;
        std::vector<double> yc(static_cast<std::size_t>(k));
        double yy = 0;
        for (int j = 0; j < k; ++j) {
            yc[static_cast<std::size_t>(j)] = y[j] - yMean;
            yy += yc[static_cast<std::size_t>(j)] * yc[static_cast<std::size_t>(j)];
        }
        const std::size_t m = distinct.size();
        std::vector<double> centred(m * static_cast<std::size_t>(k));
        std::vector<double> mean(m), norm(m), withY(m);
        for (std::size_t i = 0; i < m; ++i) {
            const double *v = all.data() + distinct[i] * k;
            double mu = 0;
            for (int j = 0; j < k; ++j)
                mu += v[j];
            mu /= k;
            double nn = 0, ny = 0;
            double *out = centred.data() + i * static_cast<std::size_t>(k);
            for (int j = 0; j < k; ++j) {
                out[j] = v[j] - mu;
                nn += out[j] * out[j];
                ny += out[j] * yc[static_cast<std::size_t>(j)];
            }
            mean[i] = mu;
            norm[i] = nn;
            withY[i] = ny;
        }
        // The first slot from the curves that explain most of the table
        // alone; the second from all.
        constexpr std::size_t kFirsts = 256;
        std::vector<std::pair<double, std::size_t>> alone;
        for (std::size_t i = 0; i < m; ++i)
            if (norm[i] > 1e-12)
                alone.push_back({-(withY[i] * withY[i]) / norm[i], i});
        const std::size_t firsts = std::min(kFirsts, alone.size());
        std::partial_sort(alone.begin(), alone.begin() + static_cast<std::ptrdiff_t>(firsts),
                          alone.end());
        alone.resize(firsts);
        struct Pair {
            double sse;
            std::size_t a, b;
            double c, p1, p2;
        };
        std::vector<Pair> pairs;
        // A fit that leaves more than this, on average, cannot be a mix of
        // two rounded slots rounded again (each point within about 1).
        const double sseLimit = 0.6 * k;
        for (const auto &[unused, ia] : alone) {
            const double *a = centred.data() + ia * static_cast<std::size_t>(k);
            for (std::size_t ib = 0; ib < m; ++ib) {
                if (ib == ia || norm[ib] <= 1e-12)
                    continue;
                const double *b = centred.data() + ib * static_cast<std::size_t>(k);
                double ab = 0;
                for (int j = 0; j < k; ++j)
                    ab += a[j] * b[j];
                const double det = norm[ia] * norm[ib] - ab * ab;
                if (!(det > 1e-9 * norm[ia] * norm[ib]))
                    continue;
                const double p1 = (withY[ia] * norm[ib] - withY[ib] * ab) / det;
                const double p2 = (withY[ib] * norm[ia] - withY[ia] * ab) / det;
                const double sse = yy - p1 * withY[ia] - p2 * withY[ib];
                if (sse > sseLimit)
                    continue;
                // Both slots must matter: a second slot of a few percent is
                // the first one's rounding, not a wave.
                const PatternRow &ra =
                    patternTable[static_cast<std::size_t>(curveOf(distinct[ia]).pattern)];
                const PatternRow &rb =
                    patternTable[static_cast<std::size_t>(curveOf(distinct[ib]).pattern)];
                const double wa =
                    std::fabs(p1 * static_cast<double>(ra.patternMax - ra.patternMin));
                const double wb =
                    std::fabs(p2 * static_cast<double>(rb.patternMax - rb.patternMin));
                if (std::min(wa, wb) < 0.05 * std::max(wa, wb))
                    continue;
                const double c = yMean - p1 * mean[ia] - p2 * mean[ib];
                pairs.push_back({sse, distinct[ia], distinct[ib], c, p1, p2});
            }
        }
        std::sort(pairs.begin(), pairs.end(),
                  [](const Pair &x, const Pair &z) { return x.sse < z.sse; });
        // A composite pattern with a sliver of anything fits about as well
        // as the true pair, so a good many are worked through.
        if (pairs.size() > 240)
            pairs.resize(240);
        for (const Pair &pr : pairs) {
            mixDesigns(curveOf(pr.a), curveOf(pr.b), pr.c, pr.p1, pr.p2);
            if (ranking_.exact())
                return;
        }
    }

    // The mean of two slots over one range: slot j adds about
    // (R*A_j/(200*span_j)) * v_j, and (low + R*d_j)/2 with d_j its offset.
    void mixDesigns(const Survivor &a, const Survivor &b, double c, double p1, double p2) {
        const PatternRow &ra = patternTable[static_cast<std::size_t>(a.pattern)];
        const PatternRow &rb = patternTable[static_cast<std::size_t>(b.pattern)];
        const double spanA = static_cast<double>(ra.patternMax - ra.patternMin);
        const double spanB = static_cast<double>(rb.patternMax - rb.patternMin);
        const double wa = std::fabs(p1 * spanA); // R*A_a/200
        const double wb = std::fabs(p2 * spanB);
        const bool invertA = (p1 < 0) != (spanA < 0);
        const bool invertB = (p2 < 0) != (spanB < 0);
        if (!(wa > 0 && wb > 0))
            return;
        const double range = 2 * std::max(wa, wb);
        const std::int32_t ampA = clampInt(100 * wa / std::max(wa, wb));
        const std::int32_t ampB = clampInt(100 * wb / std::max(wa, wb));
        auto offset = [](const PatternRow &row, bool invert) {
            const double ratio =
                static_cast<double>(row.patternMin / (row.patternMax - row.patternMin));
            return invert ? 1 + ratio : -ratio;
        };
        const double low = c - range * (offset(ra, invertA) + offset(rb, invertB)) / 2;
        WaveSlot sa;
        sa.pattern = a.pattern;
        sa.phases = a.phases;
        sa.phaseShift = a.shift;
        sa.invert = invertA;
        WaveSlot sb;
        sb.pattern = b.pattern;
        sb.phases = b.phases;
        sb.phaseShift = b.shift;
        sb.invert = invertB;
        for (int dl = -1; dl <= 1; ++dl) {
            for (int dr = -1; dr <= 1; ++dr) {
                for (int da = -1; da <= 1; ++da) {
                    sa.startPercent = sa.endPercent = std::clamp(ampA + (wa < wb ? da : 0), 1, 100);
                    sb.startPercent = sb.endPercent =
                        std::clamp(ampB + (wb <= wa ? da : 0), 1, 100);
                    const std::int32_t lo = clampInt(low) + dl;
                    const std::int32_t hi = lo + clampInt(range) + dr;
                    if (!inRange(lo, hi))
                        continue;
                    Design d = oneSlotDesign(sa, n_, lo, hi, false);
                    d.slots[1] = sb;
                    d.mixed[1] = true;
                    add(d, "two slots");
                    if (ranking_.exact())
                        return;
                }
            }
        }
    }

    std::span<const std::int64_t> table_;
    MatchOptions options_;
    Ranking ranking_;
    std::int32_t n_;
    std::int64_t min_ = 0;
    std::int64_t max_ = 0;
    std::vector<std::int32_t> index_;
    std::vector<double> ramp_;
    std::vector<double> y_;
    double tolerance_ = kFitTolerance;
};

} // namespace

MatchCandidate compareDesign(const Design &design, std::span<const std::int64_t> table) {
    Random rng;
    rng.useDeterministicClock(design.seed.value_or(1));
    const WholeTable made = wholeMasterTable(design.points, design.minimum, design.maximum,
                                             design.slots, design.mixed, design.stretch, rng);
    MatchCandidate c;
    c.design = design;
    const std::size_t n = std::min(made.size(), table.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t m = made[i];
        const std::int64_t w = table[i];
        if (m == w)
            continue;
        ++c.differing;
        c.largest = std::max(c.largest, m > w ? m - w : w - m);
        if (c.differences.size() < kListedDifferences)
            c.differences.push_back({static_cast<std::int32_t>(i), w, m});
    }
    // Values one has and the other lacks count as differing too.
    const std::size_t longer = std::max(made.size(), table.size());
    c.differing += static_cast<std::int64_t>(longer - n);
    return c;
}

MatchResult matchTable(std::span<const std::int64_t> table, const MatchOptions &options) {
    MatchResult result;
    if (table.empty() || table.size() > static_cast<std::size_t>(kMaxPoints))
        return result;
    result.ranked = Search(table, options).run();
    return result;
}

} // namespace brevolin
