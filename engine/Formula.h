// A wave of the user's own: a formula of the angle x in degrees, computed with
// the catalogue's 80-bit arithmetic and its x87 sine and cosine, so that a
// catalogue row typed as a formula gives the row's very bits.
//
// Notation (names are case-insensitive, blanks are ignored between tokens):
//   numbers    12  0.5  .5  2.  1e-3        (read exactly as decimal literals)
//   names      x (the angle in degrees), pi (the catalogue's extended pi)
//   operators  + - * / ^, unary - and +, brackets
//   functions  sin cos tan (of radians)  abs sqrt exp log floor ceil
//              min(a, b) max(a, b)
// Precedence, loosest first:  + -  then  * /  then unary -  then ^.
// + - * / group left to right, so sin(x*pi/90) forms x*pi, then divides by
// 90, as the catalogue does; -cos(a)*b is (-cos a)*b. ^ groups right to left
// and binds tighter than unary minus, as in maths: -2^2 is -4, 2^3^2 is 512,
// and 2^-1 is allowed.
//
// Arithmetic: every step is one rounded extended operation, as written.
//   sin, cos, tan  the x87's fsin, fcos and fptan; an argument of magnitude
//                  2^63 or more gives 0 (the unit cannot reduce it), an
//                  infinite one is undefined. fptan rather than sin/cos: one
//                  rounding, and the unit's own reduction, so that tan agrees
//                  with the unit's sin(x)/cos(x) to a few ulps everywhere,
//                  poles included.
//   a^n            for a whole n with |n| <= 32 the product written out from
//                  the left, so x^3 is (x*x)*x to the bit and x^-2 is
//                  1/(x*x); any other exponent goes through the C library's
//                  powl.
//   exp, log       the C library's expl and logl (log is the natural one).
//   min, max       an undefined argument gives an undefined result, so that
//                  max(sqrt(x-200), 0) is an error, not a silent 0.
// A division by zero, an overflow or a value outside a function's domain
// gives an infinite or undefined value; the checks below turn that into an
// error for every angle of one phase.
#pragma once

#include "Extended.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brevolin {

namespace detail {
class FormulaRange;
class FormulaFast;
} // namespace detail

class FormulaError : public std::runtime_error {
  public:
    enum class Reason {
        Syntax,      // the text does not parse
        TooLong,     // longer than Formula::kMaxLength bytes
        TooDeep,     // nested deeper than Formula::kMaxDepth
        NotFinite,   // infinite or undefined somewhere in the phase
        Flat,        // largest and smallest value are equal
        Bounds,      // hand-set bounds unusable
        TooCostly,   // checking it would take more work than Formula::kMaxCost allows
        OutOfBounds, // a sampled value lies outside the bounds (see the sampler)
        NeedsX87,    // uses what only the x87's library computes (software road)
    };

    // column: 1-based, counted in characters (UTF-8), where the text goes
    // wrong; 0 for the errors that have no place in it.
    FormulaError(Reason reason, int column, const std::string &detail);

    Reason reason() const noexcept { return reason_; }
    int column() const noexcept { return column_; }
    // The message without the "column N: " in front.
    const std::string &detail() const noexcept { return detail_; }

  private:
    Reason reason_;
    int column_;
    std::string detail_;
};

// The parsed text as a postfix program. Evaluating it allocates nothing and
// never throws; it checks nothing either: use Formula for a checked wave.
class FormulaExpression {
  public:
    // Parses in one pass, linear in the length. Throws FormulaError (Syntax,
    // TooLong or TooDeep).
    static FormulaExpression compile(std::string_view text);

    Extended operator()(Extended x) const noexcept;

    // Number of program steps; at most one per token of the text.
    std::size_t size() const noexcept { return program_.size(); }

    // The work of one evaluation, in units of a plain step (an add, a load):
    // each step weighs what it costs on ordinary operands, from 1 for
    // arithmetic to 100 for a power through powl. Subnormal, infinite and
    // undefined operands run far slower than their weight on the x87; the
    // scan charges those as it meets them (countingSpecial).
    struct Cost {
        std::int64_t total = 0;
        // The kind of step with the largest share of the total (for
        // messages): its name, how many there are and their weight in all.
        const char *heaviest = "";
        std::int64_t heaviestCount = 0;
        std::int64_t heaviestWeight = 0;
    };
    Cost cost() const noexcept;

    // The value at x, adding to `special` how many steps take a
    // subnormal, infinite or undefined operand (which the x87 handles many
    // times slower than its weight).
    Extended countingSpecial(Extended x, std::int64_t &special) const noexcept;

    // Why the value at x is infinite or undefined, from the first step that
    // made such a value out of ordinary ones ("division by zero", "log of a
    // negative number"); empty when the value there is an ordinary number.
    std::string whyNotFinite(Extended x) const;

  private:
    friend class FormulaParser;
    friend class Formula;
    friend class detail::FormulaRange;
    friend class detail::FormulaFast;
    FormulaExpression() = default; // only an empty program, which nothing may run

    // The first step that made an infinite or undefined value out of
    // ordinary operands: the step's operation and its operands.
    struct Fault;
    template <bool kCountSpecial, bool kFindFault = false>
    Extended evaluate(Extended x, std::int64_t &special, Fault *fault = nullptr) const noexcept;

    enum class Op : std::uint8_t {
        Constant,
        Angle,
        Add,
        Subtract,
        Multiply,
        Divide,
        Power,
        Min,
        Max,
        Negate,
        Sin,
        Cos,
        Tan,
        Abs,
        Sqrt,
        Exp,
        Log,
        Floor,
        Ceil,
    };
    struct Step {
        Op op;
        Extended value; // Constant only
    };
    std::vector<Step> program_;
};

// Bounds set by hand; a missing one is taken from the scan.
struct FormulaBounds {
    std::optional<Extended> max;
    std::optional<Extended> min;
};

// A checked formula with the bounds the sampler maps onto the range.
class Formula {
  public:
    static constexpr std::size_t kMaxLength = 4096; // bytes of text
    static constexpr int kMaxDepth = 64;            // brackets, signs, calls, ^ chains
    // Most work per evaluation (FormulaExpression::cost) that the check of
    // one phase takes on: it evaluates the formula at about 184000 angles,
    // so this keeps it to a few seconds at worst, while formulas of a
    // thousand characters of sines and arithmetic stay well inside.
    static constexpr std::int64_t kMaxCost = 2048;

    // Parses text and scans one phase, 0..180 degrees (see scanPhase): any
    // angle where the value is not finite is an error; the bounds not given
    // by hand are the scan's extremes rounded to six significant digits.
    // Max below min is allowed (the wave comes out upside down); equal
    // bounds are not. A formula costlier than kMaxCost is refused before
    // the scan (TooCostly). Throws FormulaError; nothing is kept on an error.
    static Formula parse(std::string_view text, const FormulaBounds &hand = {});

    Extended operator()(Extended x) const noexcept { return expression_(x); }

    Extended maxBound() const noexcept { return max_; }
    Extended minBound() const noexcept { return min_; }
    const std::string &text() const noexcept { return text_; }
    const FormulaBounds &handBounds() const noexcept { return hand_; }
    const FormulaExpression &expression() const noexcept { return expression_; }

  private:
    Formula() = default;
    std::string text_;
    FormulaBounds hand_;
    FormulaExpression expression_;
    Extended max_ = 0;
    Extended min_ = 0;
};

// Formula::parse(text, hand), shared: the last few formulas compiled are
// kept, so that sampling the same slot again (the editor does so on every
// change) does not parse and scan it again. Thread-safe; throws what parse
// throws, and keeps nothing on an error.
std::shared_ptr<const Formula> sharedFormula(std::string_view text, const FormulaBounds &hand);

// The extremes of one phase, unrounded. The scan is fixed and deterministic:
// every 1/1000 degree from 0 to 180, then every 1/1000000 degree within
// 1/1000 degree of the first point where each extreme was found. Throws
// FormulaError (NotFinite) naming the first angle with a non-finite value,
// or (TooCostly) once the work, slow operands charged, passes what
// Formula::kMaxCost allows the whole scan.
struct PhaseExtremes {
    Extended max;
    Extended min;
    // Software road: some value of the scan met an open trig answer
    // (OpenAnswers.h), so max and min may differ from the x87's by an ulp.
    bool open = false;
};
PhaseExtremes scanPhase(const FormulaExpression &expression);

// The same scan with every angle evaluated on the x87 road, as the one
// above proves it need not be: the reference the tests hold it to.
PhaseExtremes scanPhaseEveryAngle(const FormulaExpression &expression);

// v rounded to six significant digits, as the extended value of that decimal
// (so 0.76980049 gives exactly 0.7698L). Zero, infinities and NaN pass
// unchanged; so do values whose decimal falls outside the normal range.
Extended roundToSixDigits(Extended v);

// A bound typed by hand ("0.7698", "-1", "1e3"), read exactly as the formula
// reads its numbers, with an optional sign and blanks around. Throws
// FormulaError (Syntax) with the column.
Extended parseFormulaNumber(std::string_view text);

} // namespace brevolin
