// The floor for brevolin-cli's big table: the same table as a plain C++
// program would make it, in double precision with no attempt at exactness.
// Four slots (the patterns, phases, shift, ramp, inversion and noise that
// compare.sh asks brevolin-cli for), each term of a pattern computed once
// with std::sin or std::cos, the slots mixed, stretched to the range,
// rounded, and the CSV line written with std::to_chars and one write.
// Usage: plain_table POINTS OUTPUT
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

double S(double x, double d) {
    return std::sin(x * kPi / d);
}
double C(double x, double d) {
    return std::cos(x * kPi / d);
}
double K(double x, double d) {
    return std::cos((x * kPi + 171) / d);
}

struct Slot {
    double (*f)(double x);
    double patternMin, patternMax;
    int phases, shift, start, end;
    bool invert;
    int noise;
};

const Slot kSlots[] = {
    {[](double x) {
         const double s22 = S(x, 22.5);
         return s22 * C(x, 90) + s22 * S(x, 45);
     },
     -1.2041, 1.64849, 3, 0, 100, 100, false, 0},
    {[](double x) {
         const double s90 = S(x, 90);
         return S(x, 45) * C(x, 90) - S(x, 22.5) * s90;
     },
     -1.21762, 1.21762, 5, 40, 100, 100, false, 30},
    {[](double x) {
         const double s45 = S(x, 45);
         return S(x, 22.5) * C(x, 90) - s45 * C(x, 45);
     },
     -1.42696, 1.42696, 1, 0, 100, 100, true, 0},
    {[](double x) {
         const double k90 = K(x, 90);
         return K(x, 45) + (k90 - k90 * K(x, 45));
     },
     -1.37037, 1.0, 1, 0, 30, 100, false, 0},
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fputs("usage: plain_table POINTS OUTPUT\n", stderr);
        return 2;
    }
    const int points = std::atoi(argv[1]);
    const double low = -32768, high = 32768;
    std::mt19937_64 rng(3);
    std::vector<double> total(static_cast<std::size_t>(points), 0.0);
    for (const Slot &s : kSlots) {
        const double step = s.phases * 180.0 / points;
        const double rampStep = double(s.end - s.start) / points;
        std::uniform_int_distribution<int> noise(0, std::max(s.noise - 1, 0));
        double x = s.shift;
        double a = s.start;
        for (int i = 0; i < points; ++i) {
            double t = std::nearbyint(((s.f(x) * a / 100 - s.patternMin) * (high - low)) /
                                          (s.patternMax - s.patternMin) +
                                      low);
            if (s.invert)
                t = high - t + low;
            if (s.noise > 0)
                t += noise(rng) - s.noise / 2.0;
            total[static_cast<std::size_t>(i)] += t;
            x += step;
            if (x > 180)
                x -= 180;
            a += rampStep;
        }
    }
    const double count = std::size(kSlots);
    for (double &v : total)
        v /= count;
    const auto [lo, hi] = std::minmax_element(total.begin(), total.end());
    const double bottom = *lo, spread = *hi - *lo;

    std::vector<char> text(static_cast<std::size_t>(points) * 8 + 2);
    char *p = text.data();
    for (int i = 0; i < points; ++i) {
        const double v =
            (high - low) * (total[static_cast<std::size_t>(i)] - bottom) / spread + low;
        if (i > 0)
            *p++ = ',';
        p = std::to_chars(p, text.data() + text.size(), static_cast<long long>(std::nearbyint(v)))
                .ptr;
    }
    *p++ = '\r';
    *p++ = '\n';

    const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 ||
        ::write(fd, text.data(), static_cast<std::size_t>(p - text.data())) != p - text.data() ||
        ::close(fd) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
