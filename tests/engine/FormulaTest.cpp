// The formula's notation, arithmetic, checks and limits.
#include "Formula.h"

#include "Extended.h"
#include "SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace brevolin;
using brevolin::test::sameBits;
using Reason = FormulaError::Reason;

namespace {

Extended eval(const char *text, Extended x = 0) {
    return FormulaExpression::compile(text)(x);
}

FormulaError errorOf(auto &&call) {
    try {
        call();
    } catch (const FormulaError &e) {
        return e;
    }
    ADD_FAILURE() << "no FormulaError";
    return FormulaError(Reason::Syntax, -1, "none");
}

// --- Notation ---------------------------------------------------------------

struct ValueCase {
    const char *text;
    Extended x;
    Extended expected;
};

class FormulaValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FormulaValue, IsExact) {
    const ValueCase &c = GetParam();
    const Extended v = eval(c.text, c.x);
    EXPECT_TRUE(sameBits(v, c.expected))
        << c.text << " at " << static_cast<double>(c.x) << " gave " << static_cast<double>(v);
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, FormulaValue,
    ::testing::Values(ValueCase{"2+3*4", 0, 14}, ValueCase{"(2+3)*4", 0, 20},
                      ValueCase{"8/4/2", 0, 1}, ValueCase{"8-4-2", 0, 2},
                      ValueCase{"2*3-4*5", 0, -14},
                      // ^ binds tighter than unary minus and groups from the right.
                      ValueCase{"-2^2", 0, -4}, ValueCase{"(-2)^2", 0, 4},
                      ValueCase{"2^3^2", 0, 512}, ValueCase{"2^-1", 0, 0.5L},
                      ValueCase{"-x*3", 2, -6}, ValueCase{"3*-x", 2, -6}, ValueCase{"--x", 5, 5},
                      ValueCase{"+x", 5, 5}, ValueCase{"x- -1", 5, 6}, ValueCase{"-x^2", 3, -9},
                      ValueCase{"2^x^2", 2, 16}));

INSTANTIATE_TEST_SUITE_P(NumbersAndNames, FormulaValue,
                         ::testing::Values(ValueCase{"PI", 0, kPi}, ValueCase{"Pi*X", 2, kPi * 2},
                                           ValueCase{"1e3", 0, 1000}, ValueCase{"2.5E-1", 0, 0.25L},
                                           ValueCase{".5", 0, 0.5L}, ValueCase{"5.", 0, 5},
                                           ValueCase{"0.7698", 0,
                                                     0.7698L}, // the nearest extended, not a double
                                           ValueCase{"171", 0, 171}, ValueCase{"\t x \r\n", 7, 7},
                                           ValueCase{"0001.2500", 0, 1.25L}));

INSTANTIATE_TEST_SUITE_P(
    Functions, FormulaValue,
    ::testing::Values(ValueCase{"abs(-3)", 0, 3}, ValueCase{"sqrt(16)", 0, 4},
                      ValueCase{"sqrt(2)", 0, std::sqrt(2.0L)}, ValueCase{"floor(-1.5)", 0, -2},
                      ValueCase{"ceil(-1.5)", 0, -1}, ValueCase{"min(3, 2)", 0, 2},
                      ValueCase{"max(3, 2)", 0, 3}, ValueCase{"max(sin(x),0)", 0, 0},
                      ValueCase{"exp(0)", 0, 1}, ValueCase{"log(1)", 0, 0},
                      ValueCase{"tan(0)", 0, 0}, ValueCase{"Sin(x)", 1, x87Sin(1)},
                      ValueCase{"cos(x)", 1, x87Cos(1)},
                      // The catalogue's rule for arguments the unit cannot reduce.
                      ValueCase{"sin(x)", 1e19L, 0}, ValueCase{"cos(x)", -1e19L, 0},
                      ValueCase{"tan(x)", 1e19L, 0}));

// exp and log are the C library's, called at run time (the compiler would
// fold a constant argument with its own, correctly rounded, arithmetic).
TEST(FormulaLibraryFunctions, ExpAndLogAreTheLibrarys) {
    const FormulaExpression exp = FormulaExpression::compile("exp(x)");
    const FormulaExpression log = FormulaExpression::compile("log(x)");
    for (volatile Extended x : {1.5L, 7.0L, 0.001L, 123.456L}) {
        EXPECT_TRUE(sameBits(exp(x), std::exp(static_cast<Extended>(x)))) << static_cast<double>(x);
        EXPECT_TRUE(sameBits(log(x), std::log(static_cast<Extended>(x)))) << static_cast<double>(x);
    }
}

// Whole exponents up to 32 are the product written out from the left.
TEST(FormulaPower, WholeExponentsAreTheProductWrittenOut) {
    const FormulaExpression cube = FormulaExpression::compile("x^3");
    const FormulaExpression fourth = FormulaExpression::compile("x^4");
    const FormulaExpression inverseSquare = FormulaExpression::compile("x^-2");
    const FormulaExpression thirtySecond = FormulaExpression::compile("x^32");
    for (Extended x : {0.1L, 1.7L, -2.3L, 3.14159L, 1e-3L, 12345.678L}) {
        EXPECT_TRUE(sameBits(cube(x), (x * x) * x)) << static_cast<double>(x);
        EXPECT_TRUE(sameBits(fourth(x), ((x * x) * x) * x)) << static_cast<double>(x);
        EXPECT_TRUE(sameBits(inverseSquare(x), 1 / (x * x))) << static_cast<double>(x);
        Extended product = x;
        for (int i = 1; i < 32; ++i)
            product *= x;
        EXPECT_TRUE(sameBits(thirtySecond(x), product)) << static_cast<double>(x);
    }
    EXPECT_EQ(eval("x^0", 0), 1);
    EXPECT_EQ(eval("x^0", -7), 1);
}

TEST(FormulaPower, OtherExponentsGoThroughPowl) {
    for (volatile Extended input : {0.1L, 1.7L, 3.14159L, 12345.678L}) {
        const Extended x = input; // not a constant the compiler could fold
        EXPECT_TRUE(sameBits(eval("x^2.5", x), std::pow(x, 2.5L)));
        EXPECT_TRUE(sameBits(eval("x^33", x), std::pow(x, 33.0L)));
        EXPECT_TRUE(sameBits(eval("x^-40", x), std::pow(x, -40.0L)));
    }
    EXPECT_TRUE(std::isnan(eval("x^0.5", -4)));
}

// fptan is one x87 operation, like fsin and fcos, with the same reduction by
// the unit's own pi: it agrees with sin/cos of that unit to a few ulps
// everywhere, and with the C library's tangent as closely away from the
// poles. Near a pole the unit's reduction is off by up to ~100 ulps, as
// fsin is near a multiple of pi.
TEST(FormulaTangent, AgreesWithSinOverCosOfTheSameUnit) {
    const FormulaExpression tangent = FormulaExpression::compile("tan(x)");
    const FormulaExpression ratio = FormulaExpression::compile("sin(x)/cos(x)");
    constexpr Extended ulp = std::numeric_limits<Extended>::epsilon();
    for (int i = -3000; i <= 3000; i += 7) {
        const Extended x = static_cast<Extended>(i) / 1000;
        const Extended t = tangent(x);
        EXPECT_LE(std::fabs(t - ratio(x)), 4 * ulp * std::fabs(t)) << static_cast<double>(x);
        const bool nearPole = std::fabs(std::cos(x)) < 0.01L;
        EXPECT_LE(std::fabs(t - std::tan(x)), (nearPole ? 1000 : 4) * ulp * std::fabs(t))
            << static_cast<double>(x);
    }
    EXPECT_NEAR(static_cast<double>(tangent(kPi / 4)), 1.0, 1e-18);
    EXPECT_GT(tangent(kPi / 2 - 1e-10L), 1e9L);
}

// An undefined value stays undefined through min, max and ^0, so the scan
// sees it.
TEST(FormulaUndefined, SpreadsThroughEveryOperation) {
    for (const char *text : {"max(sqrt(x), 0)", "min(0, sqrt(x))", "sqrt(x)^0", "0^sqrt(x)",
                             "floor(sqrt(x))", "sin(sqrt(x))", "tan(1/(x+1))"}) {
        EXPECT_TRUE(std::isnan(eval(text, -1))) << text;
    }
    EXPECT_TRUE(std::isnan(eval("sin(1/x)", 0))) << "an infinite argument is undefined";
    EXPECT_TRUE(std::isinf(eval("1/x", 0)));
    EXPECT_TRUE(std::isinf(eval("log(x)", 0)));
}

// --- Parse errors -----------------------------------------------------------

struct SyntaxCase {
    const char *text;
    int column;
    const char *detail; // a part of the message
};

class FormulaSyntaxError : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(FormulaSyntaxError, NamesTheColumnAndWhatWasExpected) {
    const SyntaxCase &c = GetParam();
    const FormulaError e = errorOf([&] { FormulaExpression::compile(c.text); });
    EXPECT_EQ(e.reason(), Reason::Syntax) << c.text;
    EXPECT_EQ(e.column(), c.column) << c.text << ": " << e.what();
    EXPECT_NE(e.detail().find(c.detail), std::string::npos) << c.text << ": " << e.what();
    EXPECT_EQ(std::string(e.what()), "column " + std::to_string(c.column) + ": " + e.detail());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormulaSyntaxError,
    ::testing::Values(
        SyntaxCase{"", 1, "expected a number, x, pi, a function or '(', found the end"},
        SyntaxCase{"   ", 4, "found the end of the formula"},
        SyntaxCase{"2x", 2,
                   "expected an operator (+ - * / ^) or the end of the formula, found 'x'"},
        SyntaxCase{"1 2", 3, "found '2'"}, SyntaxCase{"x)", 2, "unmatched ')'"},
        SyntaxCase{"x,1", 2, "',' outside min( ) or max( )"},
        SyntaxCase{"(x", 3, "expected an operator or ')' to close the '(' at column 1"},
        SyntaxCase{"((x)+1", 7, "to close the '(' at column 1"},
        SyntaxCase{"sin(x", 6, "to close sin( at column 1"},
        SyntaxCase{"1 + sin x", 9, "expected '(' after sin, found 'x'"},
        SyntaxCase{"max(x)", 6, "max takes two arguments: expected ','"},
        SyntaxCase{"max(x 1)", 7, "expected an operator or ',' in max( )"},
        SyntaxCase{"min(x,1,2)", 8, "min takes two arguments"},
        SyntaxCase{"sin(x, 1)", 6, "sin takes one argument"},
        SyntaxCase{"foo(x)", 1, "unknown name 'foo'"}, SyntaxCase{"x + e", 5, "unknown name 'e'"},
        SyntaxCase{"1 + * 2", 5, "expected a number, x, pi, a function or '(', found '*'"},
        SyntaxCase{"2^", 3, "found the end of the formula"},
        SyntaxCase{"x # 2", 3, "unexpected character '#'"},
        SyntaxCase{"x = 2", 3, "unexpected character '='"},
        SyntaxCase{"2 \xC3\x97 x", 3, "write * to multiply"},
        SyntaxCase{"x \xC3\xB7 2", 3, "write / to divide"}, SyntaxCase{"\xCF\x80", 1, "write pi"},
        SyntaxCase{"x+\xC3\xA9", 3, "unexpected character '\xC3\xA9'"},
        SyntaxCase{"sin(x\xC2\xB0)", 6, "unexpected character '\xC2\xB0': x is in degrees"},
        SyntaxCase{"x+\xE2\x82\xAC", 3, "unexpected character '\xE2\x82\xAC'"},
        SyntaxCase{"x+\xF0\x9F\x98\x80", 3, "unexpected character '\xF0\x9F\x98\x80'"},
        SyntaxCase{"x+\xC3", 3, "unexpected character"},
        SyntaxCase{"x+\xC2\x85", 3, "unexpected character"},
        SyntaxCase{"x+\xED\xA0\x80", 3, "unexpected character"},
        SyntaxCase{"x + .", 5, "expected a digit"},
        SyntaxCase{"1e5000", 1, "the number '1e5000' is out of range"},
        SyntaxCase{"x*1e-5000", 3, "out of range"}, SyntaxCase{"2e+", 2, "expected an operator"}));

TEST(FormulaLimits, LengthUpToTheLimitParsesAndOneMoreDoesNot) {
    // "1+1+...+1" padded to exactly the limit with a blank.
    std::string text = "1";
    while (text.size() + 2 <= Formula::kMaxLength)
        text += "+1";
    while (text.size() < Formula::kMaxLength)
        text += ' ';
    ASSERT_EQ(text.size(), Formula::kMaxLength);
    const FormulaExpression sum = FormulaExpression::compile(text);
    EXPECT_EQ(sum(0), static_cast<Extended>((Formula::kMaxLength) / 2));
    // A postfix program: one step per operand and per operator.
    EXPECT_EQ(sum.size(), Formula::kMaxLength - 1);

    text += "+";
    const FormulaError e = errorOf([&] { FormulaExpression::compile(text); });
    EXPECT_EQ(e.reason(), Reason::TooLong);
    EXPECT_EQ(e.column(), 0);
    EXPECT_NE(std::string(e.what()).find("longer than 4096 characters"), std::string::npos);
}

struct DepthCase {
    const char *name;
    std::string open;  // repeated to nest one level deeper
    std::string inner; // at the bottom
    std::string close; // repeated after it
};

class FormulaDepth : public ::testing::TestWithParam<DepthCase> {
  protected:
    std::string nested(int levels) const {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += GetParam().open;
        text += GetParam().inner;
        for (int i = 0; i < levels; ++i)
            text += GetParam().close;
        return text;
    }
};

// The outermost term is level 1, so kMaxDepth - 1 wrappings are the most.
TEST_P(FormulaDepth, DeepestAllowedParsesAndOneMoreIsRefusedWhereItGoesTooDeep) {
    const int most = Formula::kMaxDepth - 1;
    EXPECT_NO_THROW(FormulaExpression::compile(nested(most))) << GetParam().name;

    const std::string tooDeep = nested(most + 1);
    const FormulaError e = errorOf([&] { FormulaExpression::compile(tooDeep); });
    EXPECT_EQ(e.reason(), Reason::TooDeep) << GetParam().name;
    const int expectedColumn = static_cast<int>((most + 1) * GetParam().open.size()) + 1;
    EXPECT_EQ(e.column(), expectedColumn) << GetParam().name << ": " << e.what();
    EXPECT_NE(e.detail().find("nested more than 64 deep"), std::string::npos);
}

TEST_P(FormulaDepth, FarTooDeepIsRefusedWithoutExhaustingTheStack) {
    const std::string text = nested(100000);
    EXPECT_EQ(errorOf([&] { FormulaExpression::compile(text); }).reason(), Reason::TooLong);
    const std::string longest =
        nested(static_cast<int>((Formula::kMaxLength - GetParam().inner.size()) /
                                (GetParam().open.size() + GetParam().close.size())));
    EXPECT_EQ(errorOf([&] { FormulaExpression::compile(longest); }).reason(), Reason::TooDeep);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FormulaDepth,
                         ::testing::Values(DepthCase{"brackets", "(", "x", ")"},
                                           DepthCase{"calls", "sin(", "x", ")"},
                                           DepthCase{"firstArguments", "min(", "x", ",1)"},
                                           DepthCase{"signs", "-", "x", ""},
                                           DepthCase{"powers", "2^", "x", ""},
                                           DepthCase{"sumsInBrackets", "1+(", "x", ")"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each level here leaves three values waiting on the evaluator's stack (the
// sum's 0, the product's 1 and the power's base): the deepest formula the
// parser takes still fits it.
TEST(FormulaLimits, DeepestFormulaFitsTheEvaluatorStack) {
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "0+1*1^(";
        text += "x";
        for (int i = 0; i < levels; ++i)
            text += ")";
        return text;
    };
    int levels = 1;
    while (levels < 1000) {
        try {
            FormulaExpression::compile(nested(levels + 1));
        } catch (const FormulaError &e) {
            EXPECT_EQ(e.reason(), Reason::TooDeep) << e.what();
            break;
        }
        ++levels;
    }
    EXPECT_GE(levels, Formula::kMaxDepth / 2 - 1);
    EXPECT_EQ(FormulaExpression::compile(nested(levels))(2), 1);
}

// Shallow but long is fine: the limit is on nesting, not on size.
TEST(FormulaLimits, LongShallowFormulasParse) {
    std::string text = "x";
    for (int i = 0; i < 1000; ++i)
        text += "+x*2";
    EXPECT_EQ(FormulaExpression::compile(text)(1.5L), 1.5L + 1000 * 3);
}

// --- Checks of one phase and the bounds ---------------------------------------

struct DomainCase {
    const char *text;
    Reason reason;
    const char *detail;
};

class FormulaDomain : public ::testing::TestWithParam<DomainCase> {};

TEST_P(FormulaDomain, IsRefusedWithAClearMessage) {
    const DomainCase &c = GetParam();
    const FormulaError e = errorOf([&] { Formula::parse(c.text); });
    EXPECT_EQ(e.reason(), c.reason) << c.text << ": " << e.what();
    EXPECT_EQ(e.column(), 0);
    EXPECT_NE(std::string(e.what()).find(c.detail), std::string::npos)
        << c.text << ": " << e.what();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormulaDomain,
    ::testing::Values(
        // The cause of an infinite or undefined value, at the first angle.
        DomainCase{"1/0", Reason::NotFinite,
                   "division by zero at x = 0 (the value there is infinite)"},
        DomainCase{"x/0", Reason::NotFinite,
                   "division by zero at x = 0 (the value there is undefined)"},
        DomainCase{"sqrt(x-200)", Reason::NotFinite,
                   "square root of a negative number at x = 0 (the value there is undefined)"},
        DomainCase{"log(0)", Reason::NotFinite, "log of 0 at x = 0 (the value there is infinite)"},
        DomainCase{"1/(x-90)", Reason::NotFinite, "division by zero at x = 90 "},
        // A pole of tan inside the phase is found as 1/(x-90) is, not drawn as a spike.
        DomainCase{"tan(x*pi/180)", Reason::NotFinite, "a pole of tan at x = 90 "},
        DomainCase{"tan(x*pi/180-pi/4)", Reason::NotFinite, "a pole of tan at x = 135 "},
        DomainCase{"log(x-0.25)", Reason::NotFinite, "log of a negative number at x = 0 "},
        DomainCase{"sqrt(90-x)", Reason::NotFinite,
                   "square root of a negative number at x = 90.001 "},
        DomainCase{"(x-100)^0.5", Reason::NotFinite,
                   "a negative number to a fractional power at x = 0 "},
        DomainCase{"0^(x-90)", Reason::NotFinite,
                   "division by zero (0 to a negative power) at x = 0"},
        // e^11357 overflows; the first angle past it is named to the 1/1000.
        DomainCase{"exp(x*100)", Reason::NotFinite, "an overflow in exp at x = 113.566 "},
        // The first step that went wrong is named, not what followed from it.
        DomainCase{"exp(x*100)-exp(x*100)", Reason::NotFinite,
                   "an overflow in exp at x = 113.566 (the value there is undefined)"},
        DomainCase{"x*1e4931*x", Reason::NotFinite, "an overflow at x = "},
        DomainCase{"max(sqrt(x-200), 0)", Reason::NotFinite, "undefined"},
        DomainCase{"sin(1/x)", Reason::NotFinite, "division by zero at x = 0 "},
        DomainCase{"1", Reason::Flat, "the formula is flat"},
        DomainCase{"x-x", Reason::Flat, "both 0"}, DomainCase{"pi", Reason::Flat, "both 3.14159"},
        // Flat to six digits is flat: the sampler divides by max - min.
        DomainCase{"sin(x)^2+cos(x)^2", Reason::Flat, "both 1"},
        DomainCase{"1+1e-9*sin(x*pi/90)", Reason::Flat, "flat"},
        DomainCase{"(x-90)*1e4930", Reason::Bounds, "max - min is too large"}));

// --- Cost of the check ----------------------------------------------------------

// n copies of term joined by '+'.
std::string sumOf(const std::string &term, int n) {
    std::string text = term;
    for (int i = 1; i < n; ++i)
        text += "+" + term;
    return text;
}

struct CostCase {
    const char *text;
    std::int64_t cost;
};

// The weights that matter: a power is cheap only when its exponent is a
// written whole number (perhaps negated) up to 32, which the evaluator
// multiplies out; any other exponent may go through powl.
TEST(FormulaCost, PowersAreHeavyUnlessTheExponentIsAWrittenWholeNumber) {
    const CostCase cases[] = {
        {"x", 1},       {"x+1", 3},      {"sin(x)", 13}, {"tan(x)", 13},   {"exp(x)", 17},
        {"log(x)", 17}, {"floor(x)", 3}, {"x^2", 4},     {"x^-32", 13},    {"x^(2)", 4},
        {"x^.5", 102},  {"x^x", 102},    {"2^x", 102},   {"x^(1+1)", 104}, {"x^33", 102},
        {"x^2.5", 102}, {"x^-(2)", 5},   {"x^-x", 103},
    };
    for (const CostCase &c : cases)
        EXPECT_EQ(FormulaExpression::compile(c.text).cost().total, c.cost) << c.text;
}

// The formula of the attack (4 KB of x^.5 terms) would take more than a
// minute to scan; it is refused before the scan, which the undefined first
// term shows: the scan would have named x = 0.
TEST(FormulaCost, ACostlyFormulaIsRefusedBeforeTheScan) {
    const std::string costly = sumOf("x^.5", 819);
    ASSERT_LE(costly.size(), Formula::kMaxLength);
    for (const std::string &text :
         {costly, "sqrt(x-200)+" + sumOf("x^.5", 100), sumOf("sin(x)", 200), sumOf("x", 2048)}) {
        const FormulaError e = errorOf([&] { Formula::parse(text); });
        EXPECT_EQ(e.reason(), Reason::TooCostly) << text.substr(0, 40) << ": " << e.what();
        EXPECT_EQ(e.column(), 0);
        EXPECT_TRUE(std::string(e.what()).starts_with("formula too costly: ")) << e.what();
        EXPECT_NE(std::string(e.what()).find("over the limit of 2048"), std::string::npos)
            << e.what();
    }
    const std::string message = errorOf([&] { Formula::parse(costly); }).what();
    EXPECT_NE(message.find("(most of it in 819 powers with a fractional, large or computed "
                           "exponent)"),
              std::string::npos)
        << message;
    // Refused also through the shared cache, which the editor and the
    // generator both go through, and with hand bounds.
    EXPECT_EQ(errorOf([&] { sharedFormula(costly, {.max = 1, .min = 0}); }).reason(),
              Reason::TooCostly);
}

// Long formulas of ordinary terms stay well inside the limit: a thousand
// characters of weighted sines, and a sum of plain steps just under it.
TEST(FormulaCost, NormalLongFormulasAreChecked) {
    std::string harmonics;
    for (int k = 1; harmonics.size() < 1000; ++k)
        harmonics += (k > 1 ? "+" : "") + std::string("sin(x*pi/90*") + std::to_string(k) + ")/" +
                     std::to_string(k);
    const Formula wave = Formula::parse(harmonics);
    EXPECT_GT(wave.maxBound(), 0);
    EXPECT_LT(wave.minBound(), 0);
    // At the limit the scan runs (and here fails at once); one step more
    // is refused.
    std::string plain = "sqrt(x-200)";
    for (std::int64_t c = 4; c < Formula::kMaxCost; c += 2)
        plain += "+x";
    ASSERT_EQ(FormulaExpression::compile(plain).cost().total, Formula::kMaxCost);
    EXPECT_EQ(errorOf([&] { Formula::parse(plain); }).reason(), Reason::NotFinite);
    EXPECT_EQ(errorOf([&] { Formula::parse("-" + plain); }).reason(), Reason::TooCostly);
}

// Subnormal, infinite and undefined operands take the x87's slow road, far
// above their step's weight: the scan charges each step that meets one,
// so a formula cheap on paper but slow in fact stops within the limit's time.
TEST(FormulaCost, SlowValuesCountAgainstTheLimitDuringTheScan) {
    const struct {
        const char *text;
        Extended x;
        std::int64_t special;
    } counts[] = {
        {"x+1", 1, 0},
        {"x*1e-4900/1e40*2", 1, 1},              // a subnormal quotient, then doubled
        {"1/(1/(0*x))+x", 1, 1},                 // 1/0 is infinite, its reciprocal 0
        {"sqrt(-x)+1", 1, 1},                    // undefined
        {"x*1e-4900/1e40+x*1e-4900/1e40", 1, 2}, // the last result is not taken by a step
    };
    for (const auto &c : counts) {
        std::int64_t special = 0;
        const FormulaExpression f = FormulaExpression::compile(c.text);
        const Extended v = f.countingSpecial(c.x, special);
        EXPECT_EQ(special, c.special) << c.text;
        EXPECT_TRUE(sameBits(v, f(c.x)) || (std::isnan(v) && std::isnan(f(c.x)))) << c.text;
    }

    const std::string slow = sumOf("1/(1/(0*x))", 255);
    ASSERT_LE(FormulaExpression::compile(slow).cost().total, Formula::kMaxCost);
    const FormulaError e = errorOf([&] { Formula::parse(slow); });
    EXPECT_EQ(e.reason(), Reason::TooCostly) << e.what();
    EXPECT_TRUE(std::string(e.what()).starts_with("formula too costly: by x = ")) << e.what();
    EXPECT_NE(std::string(e.what()).find("met subnormal, infinite or undefined values"),
              std::string::npos)
        << e.what();
    // A few slow values over part of the phase are nothing: exp(-x*100)
    // is subnormal from x = 113.6 on.
    EXPECT_EQ(Formula::parse("exp(-x*100)+sin(x*pi/90)").minBound(), -1);
}

TEST(FormulaBounds, ScanBoundsAreRoundedToSixDigits) {
    const Formula line = Formula::parse("x/7");
    EXPECT_EQ(line.maxBound(), 25.7143L); // 180/7 = 25.714285...
    EXPECT_EQ(line.minBound(), 0);
    const Formula ramp = Formula::parse("1234567*x/180");
    EXPECT_EQ(ramp.maxBound(), 1234570);
    EXPECT_EQ(ramp.minBound(), 0);
    // The refinement finds a peak that lies between the 1/1000 steps.
    const Formula peak = Formula::parse("-(x-100.0004)^2");
    EXPECT_EQ(peak.maxBound(), 0);
    EXPECT_EQ(peak.minBound(), -10000.1L);
}

TEST(FormulaBounds, HandBoundsReplaceTheScannedOnes) {
    const char *text = "sin(x*pi/90)";
    const Formula both = Formula::parse(text, {.max = 2.5L, .min = -0.5L});
    EXPECT_EQ(both.maxBound(), 2.5L);
    EXPECT_EQ(both.minBound(), -0.5L);
    const Formula onlyMax = Formula::parse(text, {.max = 3, .min = {}});
    EXPECT_EQ(onlyMax.maxBound(), 3);
    EXPECT_EQ(onlyMax.minBound(), -1);
    const Formula onlyMin = Formula::parse(text, {.max = {}, .min = 0.25L});
    EXPECT_EQ(onlyMin.maxBound(), 1);
    EXPECT_EQ(onlyMin.minBound(), 0.25L);
    // Upside down on purpose is allowed, as catalogue row 18 is.
    const Formula flipped = Formula::parse(text, {.max = -1, .min = 1});
    EXPECT_EQ(flipped.maxBound(), -1);
    EXPECT_EQ(flipped.minBound(), 1);
    EXPECT_EQ(flipped.text(), text);
    EXPECT_EQ(flipped.handBounds().max, -1);
    EXPECT_EQ(flipped.handBounds().min, 1);
    // Hand bounds rescue a flat formula: a constant wave is a choice.
    const Formula level = Formula::parse("0.5", {.max = 1, .min = 0});
    EXPECT_EQ(level(90), 0.5L);
}

TEST(FormulaBounds, UnusableHandBoundsAreRefused) {
    constexpr Extended inf = std::numeric_limits<Extended>::infinity();
    constexpr Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const struct {
        FormulaBounds hand;
        const char *detail;
    } cases[] = {
        {{.max = 1, .min = 1}, "max and min are both 1"},
        {{.max = {}, .min = 1}, "max and min are both 1"}, // equals the scanned max
        {{.max = inf, .min = {}}, "max is not a finite number"},
        {{.max = {}, .min = nan}, "min is not a finite number"},
        {{.max = 1e4932L, .min = -1e4932L}, "max - min is too large"},
    };
    for (const auto &c : cases) {
        const FormulaError e = errorOf([&] { Formula::parse("sin(x*pi/180)", c.hand); });
        EXPECT_EQ(e.reason(), Reason::Bounds) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.detail), std::string::npos) << e.what();
    }
    // The formula's own error comes first, and a domain error is not
    // excused by hand bounds.
    EXPECT_EQ(errorOf([] { Formula::parse("sin(", {.max = 1, .min = 1}); }).reason(),
              Reason::Syntax);
    EXPECT_EQ(errorOf([] { Formula::parse("1/(x-90)", {.max = 1, .min = 0}); }).reason(),
              Reason::NotFinite);
}

TEST(FormulaBounds, ScanIsTheSameEveryTime) {
    const FormulaExpression f = FormulaExpression::compile("sin(x*pi/22.5)*cos(x*pi/11.25)+x/1000");
    const PhaseExtremes first = scanPhase(f);
    const PhaseExtremes second = scanPhase(f);
    EXPECT_TRUE(sameBits(first.max, second.max));
    EXPECT_TRUE(sameBits(first.min, second.min));
    EXPECT_GT(first.max, first.min);
}

struct RoundCase {
    Extended in;
    Extended out;
};

TEST(FormulaRounding, SixSignificantDigitsAsTheDecimalsExtendedValue) {
    const RoundCase cases[] = {
        {0.76980049L, 0.7698L},
        {1.760174L, 1.76017L},
        {-1.3703749L, -1.37037L},
        {0.1234565001L, 0.123457L},
        {123456789, 123457000},
        {-0.000123456789L, -0.000123457L},
        {1, 1},
        {0.99999951L, 1},
        {2.5e-300L, 2.5e-300L},
        {1.18973149e4932L, 1.18973e4932L},
    };
    for (const RoundCase &c : cases)
        EXPECT_TRUE(sameBits(roundToSixDigits(c.in), c.out)) << static_cast<double>(c.in);
    EXPECT_EQ(roundToSixDigits(0), 0);
    EXPECT_TRUE(std::isinf(roundToSixDigits(std::numeric_limits<Extended>::infinity())));
    // A subnormal's decimal does not read back; the value stays as it was.
    const Extended tiny = std::numeric_limits<Extended>::denorm_min() * 12345;
    EXPECT_TRUE(sameBits(roundToSixDigits(tiny), tiny));
}

TEST(FormulaNumber, ReadsHandBoundsExactly) {
    EXPECT_TRUE(sameBits(parseFormulaNumber("0.7698"), 0.7698L));
    EXPECT_TRUE(sameBits(parseFormulaNumber(" -1.37037 "), -1.37037L));
    EXPECT_EQ(parseFormulaNumber("+2.5"), 2.5L);
    EXPECT_EQ(parseFormulaNumber("1e3"), 1000);

    const struct {
        const char *text;
        int column;
        const char *detail;
    } bad[] = {
        {"", 1, "expected a number, found the end"},
        {"pi", 1, "expected a number, found 'pi'"},
        {"--1", 2, "expected a number, found '-'"},
        {"1 2", 3, "expected the end after the number"},
        {"1e99999", 1, "out of range"},
        {"0,5", 2, "expected the end after the number, found ','"},
    };
    for (const auto &c : bad) {
        const FormulaError e = errorOf([&] { parseFormulaNumber(c.text); });
        EXPECT_EQ(e.reason(), Reason::Syntax) << c.text;
        EXPECT_EQ(e.column(), c.column) << c.text << ": " << e.what();
        EXPECT_NE(e.detail().find(c.detail), std::string::npos) << c.text << ": " << e.what();
    }
}

} // namespace
