// The phase scan that settles runs of angles by enclosing the formula's
// values against the scan that evaluates every angle on the x87 road: the
// same extremes to the bit, or the same error with the same words.
#include "Formula.h"

#include "SameBits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

using namespace brevolin;
using brevolin::test::sameBits;

namespace {

// The outcome of a scan as text: both extremes by their bits, or the error.
std::string outcome(PhaseExtremes (*scan)(const FormulaExpression &), const std::string &text) {
    const FormulaExpression f = FormulaExpression::compile(text);
    try {
        const PhaseExtremes e = scan(f);
        char bits[64];
        unsigned char raw[2][10];
        std::memcpy(raw[0], &e.max, 10);
        std::memcpy(raw[1], &e.min, 10);
        std::string out = "max ";
        for (int k = 0; k < 2; ++k) {
            for (int i = 9; i >= 0; --i) {
                std::snprintf(bits, sizeof bits, "%02x", raw[k][i]);
                out += bits;
            }
            out += k == 0 ? " min " : "";
        }
        return out;
    } catch (const FormulaError &e) {
        return "error " + std::to_string(static_cast<int>(e.reason())) + ": " + e.what();
    }
}

void expectSameScan(const std::string &text) {
    EXPECT_EQ(outcome(scanPhase, text), outcome(scanPhaseEveryAngle, text)) << text;
}

TEST(FormulaScan, SameAsEveryAngleWhereEnclosuresAreHardPressed) {
    const char *formulas[] = {
        // Smooth waves, a peak between the coarse angles, long sums.
        "sin(x*pi/90)",
        "-(x-100.0004)^2",
        "sin(x*pi/22.5)*cos(x*pi/90)+sin(x*pi/22.5)*sin(x*pi/45)",
        "cos((x*pi+171)/45)+(cos((x*pi+171)/90)-cos((x*pi+171)/90)*cos((x*pi+171)/45))",
        "sin(x*1000)+cos(x*77)/3",
        "sin(x*1e7)", // arguments beyond what an enclosure takes on
        "x/7",
        // Plateaus, steps and signed zeros: the first angle of a tie wins.
        "min(sin(x*pi/90),0.5)",
        "max(sin(x*pi/90),0.5)",
        "floor(sin(x*pi/90)*3)",
        "ceil(x/30)-x*0",
        "x-x",
        "(x-x)*-1",
        "-max(x-90,0)",
        "abs(x-90)",
        "0.5",
        // Poles, domains and huge values, met exactly or passed between.
        "1/(x-90)",
        "1/(x-90.0005)",
        "1/(x-90.0000005)",
        "tan(x*pi/180)",
        "tan(x*pi/180+0.3)",
        "sqrt(x-90)",
        "sqrt(90-x)",
        "log(x)",
        "log(x-x+1)",
        "x^0.5",
        "(x-90)^3",
        "(x-90)^-2",
        "(-1-x)^33",
        "2^(x/10)",
        "x*1e300*1e300",
        "x*1e-300*1e-300",
        // Slow values: charged alike, refused at the same angle.
        "exp(-x*100)+sin(x*pi/90)",
        "x*1e-4900/1e40*2",
        "1/(1/(0*x))+1/(1/(0*x))+1/(1/(0*x))+1/(1/(0*x))+1/(1/(0*x))+1/(1/(0*x))+x",
    };
    for (const char *f : formulas)
        expectSameScan(f);

    std::string slow;
    for (int i = 0; i < 255; ++i)
        slow += (i ? "+" : "") + std::string("1/(1/(0*x))");
    expectSameScan(slow);
}

// Random formulas of every operation, fully bracketed, from a fixed seed.
class FormulaMaker {
  public:
    explicit FormulaMaker(unsigned seed) : rng_(seed) {}

    std::string make(int depth) {
        const int kind = depth <= 0 ? pick(3) % 2 : pick(6) % 5; // angles twice as often
        if (kind == 0) {
            static const char *angles[] = {"x",      "x*pi/90",   "x*pi/45",
                                           "(x-90)", "x*pi/22.5", "(x*pi+171)/45"};
            return angles[pick(static_cast<int>(std::size(angles)))];
        }
        if (kind == 1) {
            static const char *constants[] = {"0",    "1",    "2",  "0.5", "90",    "180",
                                              "1e-3", "45.5", "pi", "3",   "1e-20", "7"};
            return constants[pick(static_cast<int>(std::size(constants)))];
        }
        if (kind == 2) {
            static const char *unary[] = {"-",    "sin", "cos", "tan",   "abs",
                                          "sqrt", "exp", "log", "floor", "ceil"};
            return unary[pick(static_cast<int>(std::size(unary)))] + ("(" + make(depth - 1) + ")");
        }
        if (kind == 3) {
            static const char *calls[] = {"min", "max"};
            return calls[pick(2)] + ("(" + make(depth - 1) + "," + make(depth - 1) + ")");
        }
        static const char *binary[] = {"+", "-", "*", "/", "^", "*", "+"};
        const std::string op = binary[pick(static_cast<int>(std::size(binary)))];
        return "(" + make(depth - 1) + ")" + op + "(" + (op == "^" ? make(0) : make(depth - 1)) +
               ")";
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::mt19937 rng_;
};

TEST(FormulaScan, SameAsEveryAngleForRandomFormulas) {
    FormulaMaker maker(20261213);
    int scanned = 0;
    while (scanned < 80) {
        const std::string text = maker.make(4);
        if (FormulaExpression::compile(text).cost().total > 300)
            continue;
        expectSameScan(text);
        ++scanned;
    }
}

} // namespace
