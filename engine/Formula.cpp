#include "Formula.h"

#include "FormulaRange.h"
#include "SoftDecimal.h"
#include "SoftTrig.h"
#include "X87Inline.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace brevolin {

namespace {

constexpr Extended kUndefined = std::numeric_limits<Extended>::quiet_NaN();

// Deep enough for any program the depth limit lets through: between two
// nesting levels at most three values wait (a sum's left side, a product's
// left side, and a power's base or min/max's first argument).
constexpr int kMaxStack = 4 * (Formula::kMaxDepth + 2);

// Whole exponents up to this size are multiplied out as written.
constexpr Extended kWrittenOutPower = 32;

int columnAt(std::string_view text, std::size_t offset) {
    int column = 1;
    const std::size_t end = std::min(offset, text.size());
    for (std::size_t i = 0; i < end; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) // not a UTF-8 continuation
            ++column;
    return column;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of the decimal number starting at pos (digits, an optional fraction,
// an optional exponent), 0 if there is none. An 'e' not followed by digits
// is left out: it starts a name.
std::size_t numberLength(std::string_view text, std::size_t pos) {
    std::size_t i = pos;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i - pos;
}

// The extended value nearest to the decimal, as the compiler reads a long
// double literal. Locale-independent.
bool readDecimal(std::string_view digits, Extended &value) {
#if defined(BREVOLIN_EXTENDED_IN_SOFTWARE)
    return softFromChars(digits, value);
#elif defined(_WIN32)
    // MinGW's libstdc++ reads a long double through a double, losing the
    // last 11 bits; its C library's strtold rounds correctly. strtold reads
    // the locale's decimal point, so the text is given in its terms.
    std::string text(digits);
    const char *point = std::localeconv()->decimal_point;
    if (point && point[0] && !point[1])
        std::replace(text.begin(), text.end(), '.', point[0]);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+' ||
        text.find_first_of("xX") != std::string::npos)
        return false; // strtold would take them, from_chars does not
    errno = 0;
    char *end = nullptr;
    const Extended read = std::strtold(text.c_str(), &end);
    // As from_chars on Linux: an overflow, an underflow to zero and a
    // subnormal result are no value (MinGW's strtold gives a subnormal without
    // ERANGE), so that a file read on one system reads on the other.
    if (end != text.c_str() + text.size() || errno == ERANGE ||
        std::fpclassify(read) == FP_SUBNORMAL)
        return false;
    value = read;
    return true;
#else
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
#endif
}

// The x87's tangent, under the same rule for huge arguments as its sine.
Extended tanX87(Extended a) {
    if (ext::fabs(a) >= detail::kTwo63)
        return 0;
#ifndef BREVOLIN_EXTENDED_IN_SOFTWARE
    // fptan leaves tan(a) below a pushed 1.0, like fsincos leaves sin below cos.
    Extended one;
    Extended tangent;
    asm("fptan" : "=t"(one), "=u"(tangent) : "0"(a));
    (void)one;
    return tangent;
#else
    return detail::chosen(softTan(a));
#endif
}

// The trig road of the catalogue, except that an infinite argument, which
// only a formula can produce, is undefined rather than 0.
Extended trig(Extended (*f)(Extended), Extended a) {
    return ext::isinf(a) ? kUndefined : f(a);
}

// tan of a formula. The rounded pi/2 lies a few units of the last place
// from the pole, where fptan gives some 10^19 instead of an infinity: a
// value that no angle of the phase grid (a millionth of a degree, some
// 10^8 from the pole at most) comes near is the pole itself, and is
// infinite like 1/(x-90) at x = 90.
constexpr Extended kTanPole = 1e15L;
Extended formulaTan(Extended a) {
    const Extended t = trig(tanX87, a);
    if (ext::fabs(t) > kTanPole)
        return t > 0 ? std::numeric_limits<Extended>::infinity()
                     : -std::numeric_limits<Extended>::infinity();
    return t;
}

Extended power(Extended base, Extended exponent) {
    if (ext::isnan(base) || ext::isnan(exponent))
        return kUndefined; // powl(NaN, 0) would be 1 and hide a domain error
    const Extended size = ext::fabs(exponent);
    if (size <= kWrittenOutPower && exponent == ext::floor(exponent)) {
        const int n = static_cast<int>(size);
        Extended product = 1; // 1 * base is exact, so x^n is x*x*...*x from the left
        for (int i = 0; i < n; ++i)
            product *= base;
        return exponent < 0 ? 1 / product : product;
    }
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
    return kUndefined; // refused when compiled (needsTheX87Library)
#else
    return std::pow(base, exponent);
#endif
}

Extended minimum(Extended a, Extended b) {
    if (ext::isnan(a) || ext::isnan(b))
        return kUndefined;
    return b < a ? b : a;
}
Extended maximum(Extended a, Extended b) {
    if (ext::isnan(a) || ext::isnan(b))
        return kUndefined;
    return b > a ? b : a;
}

} // namespace

FormulaError::FormulaError(Reason reason, int column, const std::string &detail)
    : std::runtime_error(column > 0 ? "column " + std::to_string(column) + ": " + detail : detail),
      reason_(reason), column_(column), detail_(detail) {}

// Recursive descent straight into postfix. Every cycle of the recursion runs
// through parseSigned, which counts the depth, so the C stack stays bounded
// and each token is read once.
class FormulaParser {
  public:
    using Op = FormulaExpression::Op;

    FormulaParser(std::string_view text, std::vector<FormulaExpression::Step> &program)
        : text_(text), program_(program) {}

    void parseAll() {
        advance();
        parseSum();
        switch (next_.kind) {
        case Kind::End:
            return;
        case Kind::Close:
            fail(next_, "unmatched ')'");
        case Kind::Comma:
            fail(next_, "',' outside min( ) or max( )");
        default:
            fail(next_, "expected an operator (+ - * / ^) or the end of the formula, found " +
                            describe(next_));
        }
    }

    // A lone number with an optional sign, for hand-set bounds.
    static Extended readNumber(std::string_view text) {
        std::vector<FormulaExpression::Step> unused;
        return FormulaParser(text, unused).parseNumber();
    }

  private:
    Extended parseNumber() {
        advance();
        bool negative = false;
        if (next_.kind == Kind::Minus || next_.kind == Kind::Plus) {
            negative = next_.kind == Kind::Minus;
            advance();
        }
        if (next_.kind != Kind::Number)
            fail(next_, "expected a number, found " + describe(next_));
        const Extended value = next_.number;
        advance();
        if (next_.kind != Kind::End)
            fail(next_, "expected the end after the number, found " + describe(next_));
        return negative ? -value : value;
    }

    enum class Kind { Number, Name, Plus, Minus, Star, Slash, Caret, Open, Close, Comma, End };
    struct Token {
        Kind kind = Kind::End;
        std::size_t start = 0;
        std::size_t length = 0;
        Extended number = 0;
    };

    struct FunctionName {
        std::string_view name;
        int arity;
    };
    static constexpr FunctionName kFunctions[] = {
        {"sin", 1}, {"cos", 1},   {"tan", 1},  {"abs", 1}, {"sqrt", 1}, {"exp", 1},
        {"log", 1}, {"floor", 1}, {"ceil", 1}, {"min", 2}, {"max", 2},
    };
    static constexpr Op kFunctionOps[] = {
        Op::Sin, Op::Cos,   Op::Tan,  Op::Abs, Op::Sqrt, Op::Exp,
        Op::Log, Op::Floor, Op::Ceil, Op::Min, Op::Max,
    };

    [[noreturn]] void failAt(std::size_t offset, const std::string &detail,
                             FormulaError::Reason reason = FormulaError::Reason::Syntax) const {
        throw FormulaError(reason, columnAt(text_, offset), detail);
    }
    [[noreturn]] void fail(const Token &at, const std::string &detail) const {
        failAt(at.start, detail);
    }

    std::string describe(const Token &t) const {
        if (t.kind == Kind::End)
            return "the end of the formula";
        constexpr std::size_t kShown = 24;
        std::string shown(text_.substr(t.start, std::min(t.length, kShown)));
        if (t.length > kShown)
            shown += "...";
        return "'" + shown + "'";
    }

    void advance() {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
        next_ = Token{};
        next_.start = pos_;
        if (pos_ == text_.size())
            return;
        const char c = text_[pos_];
        if (isDigit(c) || c == '.') {
            const std::size_t length = numberLength(text_, pos_);
            if (length == 0)
                failAt(pos_, "expected a digit before or after '.'");
            next_.kind = Kind::Number;
            next_.length = length;
            if (!readDecimal(text_.substr(pos_, length), next_.number))
                failAt(pos_, "the number " + describe(next_) + " is out of range");
            pos_ += length;
            return;
        }
        if (isLetter(c)) {
            std::size_t end = pos_;
            while (end < text_.size() && (isLetter(text_[end]) || isDigit(text_[end])))
                ++end;
            next_.kind = Kind::Name;
            next_.length = end - pos_;
            pos_ = end;
            return;
        }
        next_.length = 1;
        switch (c) {
        case '+':
            next_.kind = Kind::Plus;
            break;
        case '-':
            next_.kind = Kind::Minus;
            break;
        case '*':
            next_.kind = Kind::Star;
            break;
        case '/':
            next_.kind = Kind::Slash;
            break;
        case '^':
            next_.kind = Kind::Caret;
            break;
        case '(':
            next_.kind = Kind::Open;
            break;
        case ')':
            next_.kind = Kind::Close;
            break;
        case ',':
            next_.kind = Kind::Comma;
            break;
        default:
            unexpectedCharacter();
        }
        ++pos_;
    }

    // The length of the UTF-8 sequence that starts the text, or 0 when it
    // is no whole, shortest spelling of a printable character.
    static std::size_t utf8Length(std::string_view text) {
        const auto lead = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
        const std::size_t n = lead >= 0xF0 && lead <= 0xF4   ? 4
                              : lead >= 0xE0                 ? 3
                              : lead >= 0xC2 && lead <= 0xDF ? 2
                                                             : 0;
        if (n == 0 || text.size() < n || (n == 3 && lead > 0xEF))
            return 0;
        for (std::size_t i = 1; i < n; ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                return 0;
        const auto second = static_cast<unsigned char>(text[1]);
        // Overlong forms, UTF-16 halves and beyond U+10FFFF are no characters.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
            return 0;
        // C1 controls (U+0080..U+009F) are not shown.
        if (lead == 0xC2 && second < 0xA0)
            return 0;
        return n;
    }

    [[noreturn]] void unexpectedCharacter() const {
        const std::string_view rest = text_.substr(pos_);
        // The catalogue's own notation, pasted in.
        if (rest.starts_with("\xC3\x97"))
            failAt(pos_, "unexpected '\xC3\x97': write * to multiply");
        if (rest.starts_with("\xC3\xB7"))
            failAt(pos_, "unexpected '\xC3\xB7': write / to divide");
        if (rest.starts_with("\xCF\x80"))
            failAt(pos_, "unexpected '\xCF\x80': write pi");
        if (rest.starts_with("\xC2\xB0"))
            failAt(pos_, "unexpected character '\xC2\xB0': x is in degrees already");
        const char c = text_[pos_];
        if (c > ' ' && c < 127)
            failAt(pos_, std::string("unexpected character '") + c + "'");
        // Any other character that UTF-8 spells whole is named too.
        if (const std::size_t n = utf8Length(rest); n > 1)
            failAt(pos_, "unexpected character '" + std::string(rest.substr(0, n)) + "'");
        failAt(pos_, "unexpected character");
    }

    std::string nameOf(const Token &t) const {
        std::string name(text_.substr(t.start, t.length));
        for (char &c : name)
            c = lower(c);
        return name;
    }

    void emit(Op op, Extended value = 0) {
        switch (op) {
        case Op::Constant:
        case Op::Angle:
            ++stack_;
            break;
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        case Op::Power:
        case Op::Min:
        case Op::Max:
            --stack_;
            break;
        default:
            break;
        }
        // Cannot happen within the depth limit; kept so that the evaluator's
        // fixed stack is safe whatever the grammar becomes.
        if (stack_ > kMaxStack)
            failAt(next_.start, "the formula is nested too deep", FormulaError::Reason::TooDeep);
        program_.push_back({op, value});
    }

    void parseSum() {
        parseProduct();
        while (next_.kind == Kind::Plus || next_.kind == Kind::Minus) {
            const Op op = next_.kind == Kind::Plus ? Op::Add : Op::Subtract;
            advance();
            parseProduct();
            emit(op);
        }
    }

    void parseProduct() {
        parseSigned();
        while (next_.kind == Kind::Star || next_.kind == Kind::Slash) {
            const Op op = next_.kind == Kind::Star ? Op::Multiply : Op::Divide;
            advance();
            parseSigned();
            emit(op);
        }
    }

    struct DepthGuard {
        int &depth;
        ~DepthGuard() { --depth; }
    };

    void parseSigned() {
        if (++depth_ > Formula::kMaxDepth)
            failAt(next_.start,
                   "the formula is nested more than " + std::to_string(Formula::kMaxDepth) +
                       " deep",
                   FormulaError::Reason::TooDeep);
        DepthGuard guard{depth_};
        if (next_.kind == Kind::Minus) {
            advance();
            parseSigned();
            emit(Op::Negate);
        } else if (next_.kind == Kind::Plus) {
            advance();
            parseSigned();
        } else {
            parsePower();
        }
    }

    void parsePower() {
        parsePrimary();
        if (next_.kind == Kind::Caret) {
            advance();
            parseSigned(); // right to left, and 2^-1 is allowed
            emit(Op::Power);
        }
    }

    void expectClose(const Token &open, const std::string &what) {
        if (next_.kind != Kind::Close)
            fail(next_, "expected an operator or ')' to close " + what + " at column " +
                            std::to_string(columnAt(text_, open.start)) + ", found " +
                            describe(next_));
        advance();
    }

    void parsePrimary() {
        const Token token = next_;
        switch (token.kind) {
        case Kind::Number:
            emit(Op::Constant, token.number);
            advance();
            return;
        case Kind::Open:
            advance();
            parseSum();
            expectClose(token, "the '('");
            return;
        case Kind::Name:
            parseName(token);
            return;
        default:
            fail(token, "expected a number, x, pi, a function or '(', found " + describe(token));
        }
    }

    void parseName(const Token &token) {
        const std::string name = nameOf(token);
        advance();
        if (name == "x") {
            emit(Op::Angle);
            return;
        }
        if (name == "pi") {
            emit(Op::Constant, kPi);
            return;
        }
        for (std::size_t f = 0; f < std::size(kFunctions); ++f) {
            if (kFunctions[f].name != name)
                continue;
            if (next_.kind != Kind::Open)
                fail(next_, "expected '(' after " + name + ", found " + describe(next_));
            advance();
            parseSum();
            if (kFunctions[f].arity == 2) {
                if (next_.kind == Kind::Close)
                    fail(next_, name + " takes two arguments: expected ','");
                if (next_.kind != Kind::Comma)
                    fail(next_, "expected an operator or ',' in " + name + "( ), found " +
                                    describe(next_));
                advance();
                parseSum();
            }
            if (next_.kind == Kind::Comma)
                fail(next_, name + (kFunctions[f].arity == 2 ? " takes two arguments"
                                                             : " takes one argument"));
            expectClose(token, name + "(");
            emit(kFunctionOps[f]);
            return;
        }
        fail(token, "unknown name " + describe(token) +
                        " (known: x, pi, sin, cos, tan, abs, sqrt, exp, log, floor, ceil, min, "
                        "max)");
    }

    std::string_view text_;
    std::vector<FormulaExpression::Step> &program_;
    std::size_t pos_ = 0;
    Token next_;
    int depth_ = 0;
    int stack_ = 0;
};

FormulaExpression FormulaExpression::compile(std::string_view text) {
    if (text.size() > Formula::kMaxLength)
        throw FormulaError(FormulaError::Reason::TooLong, 0,
                           "the formula is longer than " + std::to_string(Formula::kMaxLength) +
                               " characters");
    FormulaExpression expression;
    FormulaParser(text, expression.program_).parseAll();
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
    // expl, logl and powl are the C library's x87 programs, not single
    // instructions: no model of them is proven, so a formula that needs one
    // is refused here rather than sampled differently from the x87 build.
    const auto &program = expression.program_;
    bool needsLibrary = false;
    for (std::size_t i = 0; i < program.size(); ++i) {
        const Op op = program[i].op;
        if (op == Op::Exp || op == Op::Log)
            needsLibrary = true;
        if (op == Op::Power) { // as cost(): a written whole exponent is multiplied out
            std::size_t e = i - 1;
            if (program[e].op == Op::Negate && e > 0)
                --e;
            const Extended n = ext::fabs(program[e].value);
            needsLibrary = needsLibrary || program[e].op != Op::Constant ||
                           !(n <= kWrittenOutPower && n == ext::floor(n));
        }
    }
    if (needsLibrary)
        throw FormulaError(FormulaError::Reason::NeedsX87, 0,
                           "exp, log and powers other than whole numbers up to 32 need the x87 "
                           "(this build computes without one and cannot match it there)");
#endif
    return expression;
}

struct FormulaExpression::Fault {
    bool found = false;
    Op op = Op::Constant;
    Extended left = 0, right = 0; // a unary step's operand is `right`
};

Extended FormulaExpression::operator()(Extended x) const noexcept {
    std::int64_t unused = 0;
    return evaluate<false>(x, unused);
}

Extended FormulaExpression::countingSpecial(Extended x, std::int64_t &special) const noexcept {
    return evaluate<true>(x, special);
}

template <bool kCountSpecial, bool kFindFault>
Extended FormulaExpression::evaluate(Extended x, std::int64_t &special,
                                     Fault *fault) const noexcept {
    Extended stack[kMaxStack];
    Extended *top = stack; // next free place
    for (const Step &step : program_) {
        [[maybe_unused]] Extended left = 0, right = 0;
        if constexpr (kFindFault) {
            right = top != stack ? top[-1] : 0;
            left = top - stack >= 2 ? top[-2] : 0;
        }
        if constexpr (kCountSpecial) {
            // The result of the step before: the x87 takes its slow road
            // for subnormal, infinite and undefined operands.
            if (top != stack) {
                const int kind = ext::fpclassify(top[-1]);
                special += kind == FP_SUBNORMAL || kind == FP_INFINITE || kind == FP_NAN;
            }
        }
        switch (step.op) {
        case Op::Constant:
            *top++ = step.value;
            break;
        case Op::Angle:
            *top++ = x;
            break;
        case Op::Add:
            --top;
            top[-1] = top[-1] + top[0];
            break;
        case Op::Subtract:
            --top;
            top[-1] = top[-1] - top[0];
            break;
        case Op::Multiply:
            --top;
            top[-1] = top[-1] * top[0];
            break;
        case Op::Divide:
            --top;
            top[-1] = top[-1] / top[0];
            break;
        case Op::Power:
            --top;
            top[-1] = power(top[-1], top[0]);
            break;
        case Op::Min:
            --top;
            top[-1] = minimum(top[-1], top[0]);
            break;
        case Op::Max:
            --top;
            top[-1] = maximum(top[-1], top[0]);
            break;
        case Op::Negate:
            top[-1] = -top[-1];
            break;
        case Op::Sin:
            top[-1] = trig(detail::sinX87, top[-1]);
            break;
        case Op::Cos:
            top[-1] = trig(detail::cosX87, top[-1]);
            break;
        case Op::Tan:
            top[-1] = formulaTan(top[-1]);
            break;
        case Op::Abs:
            top[-1] = ext::fabs(top[-1]);
            break;
        case Op::Sqrt:
            top[-1] = ext::sqrt(top[-1]);
            break;
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
        case Op::Exp:
        case Op::Log:
            top[-1] = kUndefined; // refused when compiled (needsTheX87Library)
            break;
#else
        case Op::Exp:
            top[-1] = std::exp(top[-1]);
            break;
        case Op::Log:
            top[-1] = std::log(top[-1]);
            break;
#endif
        case Op::Floor:
            top[-1] = ext::floor(top[-1]);
            break;
        case Op::Ceil:
            top[-1] = ext::ceil(top[-1]);
            break;
        }
        if constexpr (kFindFault) {
            const bool binary = step.op == Op::Add || step.op == Op::Subtract ||
                                step.op == Op::Multiply || step.op == Op::Divide ||
                                step.op == Op::Power || step.op == Op::Min || step.op == Op::Max;
            const bool ordinaryIn = ext::isfinite(right) && (!binary || ext::isfinite(left));
            if (ordinaryIn && !ext::isfinite(top[-1])) {
                *fault = {true, step.op, left, right};
                return top[-1];
            }
        }
    }
    return stack[0];
}

std::string FormulaExpression::whyNotFinite(Extended x) const {
    std::int64_t unused = 0;
    Fault fault;
    evaluate<false, true>(x, unused, &fault);
    if (!fault.found)
        return {};
    switch (fault.op) {
    case Op::Divide:
        return fault.right == 0 ? "division by zero" : "an overflow in a division";
    case Op::Log:
        return fault.right == 0 ? "log of 0" : "log of a negative number";
    case Op::Sqrt:
        return "square root of a negative number";
    case Op::Power:
        if (fault.left == 0 && fault.right < 0)
            return "division by zero (0 to a negative power)";
        return fault.left < 0 ? "a negative number to a fractional power"
                              : "an overflow in a power";
    case Op::Tan:
        return "a pole of tan";
    case Op::Sin:
    case Op::Cos:
        return "an angle too large for sin or cos";
    case Op::Exp:
        return "an overflow in exp";
    default:
        return "an overflow";
    }
}

FormulaExpression::Cost FormulaExpression::cost() const noexcept {
    // Weights measured against a plain step on ordinary operands: powl
    // takes about a hundred times as long, expl and logl about sixteen, the
    // unit's fsin, fcos and fptan about twelve, and floor and ceil, which
    // switch the rounding mode, two.
    enum Kind { Plain, Rounding, Trig, ExpLog, WholePower, Powl, kKinds };
    static constexpr const char *kNames[kKinds] = {
        "plain steps",
        "floors and ceilings",
        "sines, cosines and tangents",
        "exponentials and logarithms",
        "powers with a whole exponent",
        "powers with a fractional, large or computed exponent"};
    std::int64_t count[kKinds] = {};
    std::int64_t weight[kKinds] = {};
    for (std::size_t i = 0; i < program_.size(); ++i) {
        Kind kind = Plain;
        std::int64_t w = 1;
        switch (program_[i].op) {
        case Op::Floor:
        case Op::Ceil:
            kind = Rounding, w = 2;
            break;
        case Op::Sin:
        case Op::Cos:
        case Op::Tan:
            kind = Trig, w = 12;
            break;
        case Op::Exp:
        case Op::Log:
            kind = ExpLog, w = 16;
            break;
        case Op::Power: {
            // The exponent is the operand just before: a written number,
            // perhaps negated, is known now; anything else may need powl.
            std::size_t e = i - 1;
            if (program_[e].op == Op::Negate && e > 0)
                --e;
            const Extended n = ext::fabs(program_[e].value);
            if (program_[e].op == Op::Constant && n <= kWrittenOutPower && n == ext::floor(n))
                kind = WholePower, w = 2 + static_cast<std::int64_t>(n) / 4;
            else
                kind = Powl, w = 100;
            break;
        }
        default:
            break;
        }
        ++count[kind];
        weight[kind] += w;
    }
    Cost cost;
    for (int k = 0; k < kKinds; ++k) {
        cost.total += weight[k];
        if (weight[k] > cost.heaviestWeight) {
            cost.heaviest = kNames[k];
            cost.heaviestCount = count[k];
            cost.heaviestWeight = weight[k];
        }
    }
    return cost;
}

namespace {

// Angles of the scan in millionths of a degree, so that each is one exact
// division and an error can name it as a short decimal.
constexpr std::int64_t kMicro = 1000000;
constexpr std::int64_t kCoarseStep = 1000; // 1/1000 degree
constexpr std::int64_t kPhaseEnd = 180 * kMicro;
// The coarse pass and the two fine ones at most.
constexpr std::int64_t kScanEvaluations = kPhaseEnd / kCoarseStep + 1 + 2 * (2 * kCoarseStep + 1);

std::string degreesText(std::int64_t micro) {
    std::string text = std::to_string(micro / kMicro);
    std::int64_t fraction = micro % kMicro;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 6 - digits.size(), '0');
        while (digits.back() == '0')
            digits.pop_back();
        text += "." + digits;
    }
    return text;
}

std::string shortest(Extended v) {
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
    return softShortest(v);
#else
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, written.ptr);
#endif
}

} // namespace

namespace {

#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
[[noreturn]] void openAnswersRefused(std::int64_t micro) {
    throw FormulaError(FormulaError::Reason::NeedsX87, 0,
                       "at x = " + degreesText(micro) +
                           " a sine, cosine or tangent lies too near a rounding midpoint to know "
                           "without the x87 whether the formula's check passes there");
}
#endif

Extended angleAt(std::int64_t micro) {
    return static_cast<Extended>(micro) / kMicro;
}

// The rules of the scan, whichever way its angles are looked at: the work
// charged, the errors in angle order, and the extremes with the first
// angle where each was found.
class ScanRules {
  public:
    explicit ScanRules(const FormulaExpression &expression)
        : expression_(expression), weight_(expression.cost().total) {}

    // One angle on the x87 road, charged its slow values; throws as the
    // scan does there.
    Extended visit(std::int64_t micro) {
        std::int64_t met = 0;
        const Extended at = angleAt(micro);
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
        detail::openAnswers = {0, 0, true};
#endif
        const Extended v = expression_.countingSpecial(at, met);
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
        // Whatever the x87 answers at an open one, the checks below must
        // come out the same: as finite, as undefined, as slow.
        const int openHere = detail::openAnswers.met;
        for (std::uint32_t flip = 1; openHere > 0 && flip < (std::uint32_t(1) << openHere);
             ++flip) {
            if (openHere > detail::kMaxOpenAnswers)
                openAnswersRefused(micro);
            detail::openAnswers = {0, flip, true};
            std::int64_t metOther = 0;
            const Extended other = expression_.countingSpecial(at, metOther);
            if (metOther != met || ext::isfinite(other) != ext::isfinite(v) ||
                ext::isnan(other) != ext::isnan(v))
                openAnswersRefused(micro);
        }
        open_ = open_ || openHere > 0;
        detail::openAnswers = {};
#endif
        special_ += met;
        spent_ += weight_ + kSpecialWeight * met;
        if (spent_ > kBudget)
            tooCostly(micro);
        if (!ext::isfinite(v)) {
            if (const std::string cause = expression_.whyNotFinite(at); !cause.empty())
                throw FormulaError(FormulaError::Reason::NotFinite, 0,
                                   cause + " at x = " + degreesText(micro) +
                                       " (the value there is " +
                                       (ext::isnan(v) ? "undefined)" : "infinite)"));
        }
        if (!ext::isfinite(v))
            throw FormulaError(FormulaError::Reason::NotFinite, 0,
                               "the value at x = " + degreesText(micro) + " is " +
                                   (ext::isnan(v)
                                        ? "undefined (outside the domain of a function)"
                                        : "infinite (a division by zero, log(0) or an overflow)"));
        return v;
    }

    // count angles from firstMicro on, step apart, proven finite and free
    // of slow values: charged, and refused at the one that passes the limit.
    void charge(std::int64_t firstMicro, std::int64_t step, std::int64_t count) {
        if (spent_ + weight_ * count > kBudget)
            tooCostly(firstMicro + step * ((kBudget - spent_) / weight_));
        spent_ += weight_ * count;
    }

    void offerMax(Extended v, std::int64_t micro) {
        if (maxAt_ < 0 || v > max_) {
            max_ = v;
            maxAt_ = micro;
        }
    }
    void offerMin(Extended v, std::int64_t micro) {
        if (minAt_ < 0 || v < min_) {
            min_ = v;
            minAt_ = micro;
        }
    }

    const FormulaExpression &expression() const {
        return expression_;
    }
    std::int64_t maxAt() const {
        return maxAt_;
    }
    std::int64_t minAt() const {
        return minAt_;
    }
    Extended max() const {
        return max_;
    }
    Extended min() const {
        return min_;
    }
    // Software road: some value met an open trig answer on the way.
    bool open() const {
        return open_;
    }

  private:
    // The work so far, with each step that met a subnormal, infinite or
    // undefined value charged what the slow road costs (it slows the step
    // that makes the value and the one that takes it), against the work
    // that kMaxCost allows the whole scan.
    static constexpr std::int64_t kSpecialWeight = 128;
    static constexpr std::int64_t kBudget = Formula::kMaxCost * kScanEvaluations;

    [[noreturn]] void tooCostly(std::int64_t micro) const {
        throw FormulaError(FormulaError::Reason::TooCostly, 0,
                           "formula too costly: by x = " + degreesText(micro) + ", " +
                               std::to_string(special_) +
                               " of its steps met subnormal, infinite or undefined values, "
                               "each many times slower than a plain step, and its check "
                               "passed the limit of " +
                               std::to_string(Formula::kMaxCost) + " units of work at each of " +
                               std::to_string(kScanEvaluations) + " angles");
    }

    const FormulaExpression &expression_;
    const std::int64_t weight_;
    std::int64_t spent_ = 0;
    std::int64_t special_ = 0;
    Extended max_ = 0;
    Extended min_ = 0;
    std::int64_t maxAt_ = -1;
    std::int64_t minAt_ = -1;
    bool open_ = false;
};

// One pass of the scan (count angles, step apart from startMicro) that
// settles a run of angles with one enclosure of the formula's values
// wherever it can, and evaluates on the x87 road only the angles where an
// extreme may lie, and those the enclosures cannot vouch for (a pole, a
// domain's edge, a slow value), in which case it charges and refuses
// exactly as a visit of every angle would.
class EnclosedPass {
  public:
    EnclosedPass(ScanRules &rules, const detail::FormulaRange &range, std::int64_t startMicro,
                 std::int64_t step, std::int64_t count)
        : rules_(rules), range_(range), start_(startMicro), step_(step) {
        constexpr std::int64_t kChunk = 64;
        for (std::int64_t i = 0; i < count; i += kChunk)
            settle(i, std::min(kChunk, count - i));
        narrow(true);
        narrow(false);
    }

  private:
    // A run of angles, by their index in the pass: proven within [lo, hi],
    // or one angle with its x87 value.
    struct Run {
        std::int64_t first;
        std::int64_t count;
        double lo;
        double hi;
        bool exact;
        Extended value;
    };

    std::int64_t microAt(std::int64_t i) const { return start_ + step_ * i; }

    // An enclosure of the extended angle, which is the quotient rounded
    // once: exact for whole degrees, otherwise widened past both roundings.
    static double angleEnd(std::int64_t micro, bool upper) {
        const double d = static_cast<double>(micro) / kMicro;
        if (micro % kMicro == 0)
            return d;
        return upper ? d + d * 0x1p-50 : d - d * 0x1p-50;
    }

    bool enclose(std::int64_t first, std::int64_t count, Run &run) const {
        detail::ValueRange r;
        if (!range_.enclose(angleEnd(microAt(first), false),
                            angleEnd(microAt(first + count - 1), true), r))
            return false;
        run = {first, count, r.lo, r.hi, false, 0};
        return true;
    }

    // In angle order, so that charges and errors come as a visit of every
    // angle would meet them.
    void settle(std::int64_t first, std::int64_t count) {
        Run run{};
        if (enclose(first, count, run)) {
            rules_.charge(microAt(first), step_, count);
            runs_.push_back(run);
        } else if (count > 1) {
            settle(first, count / 2);
            settle(first + count / 2, count - count / 2);
        } else {
            runs_.push_back({first, 1, 0, 0, true, rules_.visit(microAt(first))});
        }
    }

    // The angles of an already charged run (its values proven finite), each
    // on the x87 road.
    void evaluate(std::int64_t first, std::int64_t count, std::vector<Run> &into) const {
        for (std::int64_t i = first; i < first + count; ++i)
            into.push_back({i, 1, 0, 0, true, rules_.expression()(angleAt(microAt(i)))});
    }

    // An already charged run in two, each enclosed where it can be,
    // otherwise evaluated; a short one straight on the x87 road, which
    // costs about what enclosing its angles one by one would.
    void split(const Run &run, std::vector<Run> &into) const {
        constexpr std::int64_t kShort = 8;
        if (run.count <= kShort) {
            evaluate(run.first, run.count, into);
            return;
        }
        const std::int64_t half = run.count / 2;
        for (const auto &[first, count] :
             {std::pair{run.first, half}, std::pair{run.first + half, run.count - half}}) {
            Run part{};
            if (enclose(first, count, part))
                into.push_back(part);
            else
                evaluate(first, count, into);
        }
    }

    // Low and high ends of a run's values, turned so that larger is better.
    static Extended worst(const Run &r, bool forMax) {
        return r.exact ? (forMax ? r.value : -r.value)
                       : (forMax ? r.lo : -static_cast<Extended>(r.hi));
    }
    static Extended best(const Run &r, bool forMax) {
        return r.exact ? (forMax ? r.value : -r.value)
                       : (forMax ? r.hi : -static_cast<Extended>(r.lo));
    }

    // Splits the runs that may hold the extreme until only single angles or
    // runs of one value may, then offers those in angle order: a run whose
    // best is below a value some angle surely reaches cannot hold the first
    // angle where the extreme is found.
    void narrow(bool forMax) {
        for (;;) {
            const Extended reached = threshold(forMax);
            std::vector<Run> next;
            next.reserve(runs_.size());
            bool splitAny = false;
            for (const Run &r : runs_) {
                if (!r.exact && r.count > 1 && r.lo != r.hi && best(r, forMax) >= reached) {
                    split(r, next);
                    splitAny = true;
                } else {
                    next.push_back(r);
                }
            }
            runs_.swap(next);
            if (!splitAny)
                break;
        }
        const Extended reached = threshold(forMax);
        for (const Run &r : runs_) {
            if (best(r, forMax) < reached)
                continue;
            const std::int64_t micro = microAt(r.first);
            // One value over the run (0 keeps its sign, so it is evaluated).
            const Extended v = r.exact                     ? r.value
                               : r.lo == r.hi && r.lo != 0 ? static_cast<Extended>(r.lo)
                                                           : rules_.expression()(angleAt(micro));
            if (forMax)
                rules_.offerMax(v, micro);
            else
                rules_.offerMin(v, micro);
        }
    }

    // The value that some angle of this pass surely reaches, or the extreme
    // found before it if better.
    Extended threshold(bool forMax) const {
        Extended reached = -std::numeric_limits<Extended>::infinity();
        for (const Run &r : runs_)
            reached = std::max(reached, worst(r, forMax));
        if (forMax && rules_.maxAt() >= 0)
            reached = std::max(reached, rules_.max());
        if (!forMax && rules_.minAt() >= 0)
            reached = std::max(reached, -rules_.min());
        return reached;
    }

    ScanRules &rules_;
    const detail::FormulaRange &range_;
    std::int64_t start_;
    std::int64_t step_;
    std::vector<Run> runs_;
};

} // namespace

PhaseExtremes scanPhase(const FormulaExpression &expression) {
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
    // The enclosed passes evaluate their extremes' angles without asking
    // whether an open trig answer decides them; every angle through the
    // checks of open answers is the road that knows.
    return scanPhaseEveryAngle(expression);
#endif
    ScanRules rules(expression);
    const detail::FormulaRange range(expression);
    EnclosedPass(rules, range, 0, kCoarseStep, kPhaseEnd / kCoarseStep + 1);
    const std::int64_t coarseMax = rules.maxAt();
    const std::int64_t coarseMin = rules.minAt();
    for (const std::int64_t centre : {coarseMax, coarseMin}) {
        const std::int64_t from = std::max<std::int64_t>(centre - kCoarseStep, 0);
        const std::int64_t to = std::min(centre + kCoarseStep, kPhaseEnd);
        EnclosedPass(rules, range, from, 1, to - from + 1);
    }
    return {rules.max(), rules.min(), rules.open()};
}

PhaseExtremes scanPhaseEveryAngle(const FormulaExpression &expression) {
    ScanRules rules(expression);
    auto visit = [&](std::int64_t micro) {
        const Extended v = rules.visit(micro);
        rules.offerMax(v, micro);
        rules.offerMin(v, micro);
    };
    for (std::int64_t micro = 0; micro <= kPhaseEnd; micro += kCoarseStep)
        visit(micro);
    const std::int64_t coarseMax = rules.maxAt();
    const std::int64_t coarseMin = rules.minAt();
    for (const std::int64_t centre : {coarseMax, coarseMin})
        for (std::int64_t micro = std::max<std::int64_t>(centre - kCoarseStep, 0);
             micro <= std::min(centre + kCoarseStep, kPhaseEnd); ++micro)
            visit(micro);
    return {rules.max(), rules.min(), rules.open()};
}

Extended roundToSixDigits(Extended v) {
    if (!ext::isfinite(v) || v == 0)
        return v;
    Extended rounded = v;
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
    if (!readDecimal(softScientific(v, 5), rounded))
        return v;
#else
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 5);
    if (written.ec != std::errc() ||
        !readDecimal(std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)),
                     rounded))
        return v;
#endif
    return rounded;
}

Extended parseFormulaNumber(std::string_view text) {
    if (text.size() > Formula::kMaxLength)
        throw FormulaError(FormulaError::Reason::TooLong, 0,
                           "the number is longer than " + std::to_string(Formula::kMaxLength) +
                               " characters");
    return FormulaParser::readNumber(text);
}

Formula Formula::parse(std::string_view text, const FormulaBounds &hand) {
    using Reason = FormulaError::Reason;
    Formula formula;
    formula.expression_ = FormulaExpression::compile(text);
    for (const auto &[bound, name] : {std::pair{hand.max, "max"}, std::pair{hand.min, "min"}})
        if (bound && !ext::isfinite(*bound))
            throw FormulaError(Reason::Bounds, 0, std::string(name) + " is not a finite number");
    // Weighed before the scan, which is where the time would go.
    const FormulaExpression::Cost cost = formula.expression_.cost();
    if (cost.total > kMaxCost)
        throw FormulaError(Reason::TooCostly, 0,
                           "formula too costly: its check would do " + std::to_string(cost.total) +
                               " units of work at each of " + std::to_string(kScanEvaluations) +
                               " angles, over the limit of " + std::to_string(kMaxCost) +
                               " (most of it in " + std::to_string(cost.heaviestCount) + " " +
                               cost.heaviest + ")");
    const PhaseExtremes extremes = scanPhase(formula.expression_);
    // Which angle holds an extreme, and its last bits, may turn on an open
    // answer: a bound from the scan then cannot be known without the x87.
    if (extremes.open && !(hand.max && hand.min))
        throw FormulaError(Reason::NeedsX87, 0,
                           "the formula's largest and smallest values cannot be found exactly "
                           "without the x87 (a sine, cosine or tangent lies too near a rounding "
                           "midpoint); give its bounds (max and min) by hand");
    formula.max_ = hand.max ? *hand.max : roundToSixDigits(extremes.max);
    formula.min_ = hand.min ? *hand.min : roundToSixDigits(extremes.min);
    if (formula.max_ == formula.min_) {
        if (hand.max || hand.min)
            throw FormulaError(Reason::Bounds, 0,
                               "max and min are both " + shortest(formula.max_) +
                                   ": the wave would have no height");
        throw FormulaError(Reason::Flat, 0,
                           "the formula is flat: over one phase its largest and smallest value "
                           "are both " +
                               shortest(formula.max_) + " (to six digits)");
    }
    if (!ext::isfinite(formula.max_ - formula.min_))
        throw FormulaError(Reason::Bounds, 0, "max - min is too large for the arithmetic");
    formula.text_ = std::string(text);
    formula.hand_ = hand;
    return formula;
}

namespace {

bool sameBound(const std::optional<Extended> &a, const std::optional<Extended> &b) {
    // By the bits: -0 and 0 are kept apart, as the sampler would see them.
    return a.has_value() == b.has_value() && (!a || std::memcmp(&*a, &*b, 10) == 0);
}

} // namespace

std::shared_ptr<const Formula> sharedFormula(std::string_view text, const FormulaBounds &hand) {
    // A handful covers the four slots and an edit in progress.
    constexpr std::size_t kKept = 8;
    static std::mutex lock;
    static std::vector<std::shared_ptr<const Formula>> kept; // most recent first
    {
        const std::lock_guard<std::mutex> hold(lock);
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const Formula &f = *kept[k];
            if (f.text() == text && sameBound(f.handBounds().max, hand.max) &&
                sameBound(f.handBounds().min, hand.min)) {
                std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(k),
                            kept.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                return kept.front();
            }
        }
    }
    // Parsed outside the lock: a scan takes milliseconds, and two threads
    // that parse the same text at once merely both keep a copy.
    auto made = std::make_shared<const Formula>(Formula::parse(text, hand));
    const std::lock_guard<std::mutex> hold(lock);
    kept.insert(kept.begin(), made);
    if (kept.size() > kKept)
        kept.pop_back();
    return made;
}

} // namespace brevolin
