/*
 * Converts the software extended-precision type to and from decimal text using exact big-integer
 * arithmetic. Numbers are held as vectors of 32-bit words. Parsing builds the written digits into
 * one such integer, then scales it by a power of ten, either by multiplying or by long division
 * one bit at a time. It hands the top 128 bits and a sticky flag to roundPack. Formatting goes the
 * other way: exactDigits expands the binary value into all its decimal digits, roundDigits rounds
 * them half to even, and softShortest reparses candidate texts with softFromChars until one reads
 * back to the same value.
 */
#include "SoftDecimal.h"

#include "SoftWide.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace brevolin {

namespace {

using detail::u128;

// A whole number in 32-bit words, lowest first, no leading zero words.
using Big = std::vector<std::uint32_t>;

// Keeps the no-leading-zero-words rule, so an empty vector is zero and compare can order numbers
// by word count first.
void trim(Big &a) {
    while (!a.empty() && a.back() == 0)
        a.pop_back();
}

// Computes a * m + add in place. The final carry becomes a new top word, so an empty a with a
// nonzero add grows to one word.
void mulSmall(Big &a, std::uint32_t m, std::uint32_t add = 0) {
    std::uint64_t carry = add;
    for (std::uint32_t &w : a) {
        const std::uint64_t p = std::uint64_t(w) * m + carry;
        w = static_cast<std::uint32_t>(p);
        carry = p >> 32;
    }
    if (carry != 0)
        a.push_back(static_cast<std::uint32_t>(carry));
}

// a / d, the remainder returned.
std::uint32_t divSmall(Big &a, std::uint32_t d) {
    // Divides from the top word down, carrying each remainder into the next 64-bit dividend; trim
    // then drops the top words the quotient emptied.
    std::uint64_t rest = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        const std::uint64_t cur = (rest << 32) | a[i];
        a[i] = static_cast<std::uint32_t>(cur / d);
        rest = cur % d;
    }
    trim(a);
    return static_cast<std::uint32_t>(rest);
}

// Words {0, 1} give 32 + 32 - 31 = 33.
int bitLength(const Big &a) {
    return a.empty() ? 0 : static_cast<int>(32 * (a.size() - 1)) + 32 - __builtin_clz(a.back());
}

bool bit(const Big &a, int i) {
    const auto w = static_cast<std::size_t>(i / 32);
    return w < a.size() && ((a[w] >> (i % 32)) & 1) != 0;
}

int compare(const Big &a, const Big &b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

void subtract(Big &a, const Big &b) { // a >= b
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::int64_t d = std::int64_t(a[i]) - borrow - (i < b.size() ? std::int64_t(b[i]) : 0);
        borrow = d < 0 ? 1 : 0;
        a[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    trim(a);
}

// An empty a with in false stays empty, which keeps rest and q trimmed during the long division
// below.
void shiftLeftOne(Big &a, bool in) {
    std::uint32_t carry = in ? 1 : 0;
    for (std::uint32_t &w : a) {
        const std::uint32_t out = w >> 31;
        w = (w << 1) | carry;
        carry = out;
    }
    if (carry != 0)
        a.push_back(carry);
}

Big power(std::uint32_t base, int n) {
    Big r{1};
    for (int i = 0; i < n; ++i)
        mulSmall(r, base);
    return r;
}

// The top 128 bits of a (bit length L > 0) and whether any below are set.
u128 top128(const Big &a, int length, bool &sticky) {
    // Reads from the top bit down; when length is under 128, the missing low positions fill with
    // zeros.
    u128 m = 0;
    for (int i = 0; i < 128; ++i)
        m = (m << 1) | (length - 1 - i >= 0 && bit(a, length - 1 - i) ? 1 : 0);
    sticky = false;
    for (int i = 0; i < length - 128 && !sticky; ++i)
        sticky = bit(a, i);
    return m;
}

std::string toDecimal(Big a) {
    if (a.empty())
        return "0";
    std::string out;
    while (!a.empty()) {
        // Each division by 10^9 yields nine digits, lowest first and zero padded. The padding of
        // the top chunk becomes trailing zeros before the reversal, and the loop below strips
        // them.
        std::uint32_t chunk = divSmall(a, 1000000000);
        for (int i = 0; i < 9; ++i) {
            out.push_back(static_cast<char>('0' + chunk % 10));
            chunk /= 10;
        }
    }
    while (out.size() > 1 && out.back() == '0')
        out.pop_back();
    std::reverse(out.begin(), out.end());
    return out;
}

// The exact decimal digits of |v| (finite, nonzero) and the power of ten of
// the first one: |v| = 0.d1d2d3... * 10^(point).
std::string exactDigits(SoftExtended v, int &point) {
    int e2 = 0;
    const SoftExtended fraction = frexp(fabs(v), &e2); // |v| = sig * 2^(e2 - 64)
    // Worked through for 0.5: the significand is 2^63, e2 is 0 and shift is -64. Then n = 2^63 *
    // 5^64 = 5 * 10^63, which has 64 digits. So point is 64 - 64 = 0 and the digits are "5".
    Big n{static_cast<std::uint32_t>(fraction.significand()),
          static_cast<std::uint32_t>(fraction.significand() >> 32)};
    trim(n);
    int shift = e2 - 64;
    int tenths = 0; // |v| = n * 10^-tenths
    if (shift >= 0) {
        for (int i = 0; i < shift; ++i)
            mulSmall(n, 2);
    } else {
        for (int i = 0; i < -shift; ++i)
            mulSmall(n, 5); // n / 2^k = n * 5^k / 10^k
        tenths = -shift;
    }
    std::string digits = toDecimal(n);
    point = static_cast<int>(digits.size()) - tenths;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    return digits;
}

// digits rounded to `count` of them, half to even; point moves on a carry.
std::string roundDigits(std::string digits, std::size_t count, int &point) {
    // Digits shorter than count are padded with zeros, which adds nothing to the value.
    if (digits.size() <= count) {
        digits.append(count - digits.size(), '0');
        return digits;
    }
    const char next = digits[count];
    // Any nonzero digit past the rounding one puts a 5 above the halfway point.
    const bool beyond = digits.find_first_not_of('0', count + 1) != std::string::npos;
    digits.resize(count);
    const bool odd = ((digits.back() - '0') & 1) != 0;
    if (next > '5' || (next == '5' && (beyond || odd))) {
        std::size_t i = count;
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        // Every kept digit was 9. For "995" to 2 digits: next is 5 and 9 is odd, so it rounds up;
        // "99" becomes "00", then "100" is cut to "10" and point rises by one.
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++point;
        } else {
            ++digits[i - 1];
        }
    }
    return digits;
}

std::string exponentText(int e) {
    // Gives a sign and at least two digits, as printf's %e does: 5 gives "e+05", -123 gives
    // "e-123".
    std::string out = e < 0 ? "e-" : "e+";
    const std::string n = std::to_string(e < 0 ? -e : e);
    if (n.size() < 2)
        out.push_back('0');
    return out + n;
}

std::string special(SoftExtended v) {
    if (isnan(v))
        return signbit(v) ? "-nan" : "nan";
    return signbit(v) ? "-inf" : "inf";
}

} // namespace

// Accepts an optional '-', then digits with at most one '.', then an optional exponent with at
// least one digit, and nothing else. value is written only when it returns true.
bool softFromChars(std::string_view text, SoftExtended &value) {
    std::size_t i = 0;
    const bool neg = i < text.size() && text[i] == '-';
    if (neg)
        ++i;
    Big n;
    int scale = 0; // value = n * 10^scale
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            ++digits;
            // Leading zeros never enter n; after the point each one still lowers scale, so "0.05"
            // gives n 5 and scale -2.
            if (n.empty() && c == '0') {
                if (point)
                    --scale;
                continue;
            }
            if (n.size() < 600) { // beyond 5,700 digits the rest only stick
                mulSmall(n, 10, static_cast<std::uint32_t>(c - '0'));
                if (point)
                    --scale;
            } else if (!point) {
                ++scale; // an ignored digit before the point still counts
            }
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        const bool negExp = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            ++j;
        if (j == text.size() || text[j] < '0' || text[j] > '9')
            return false;
        long e = 0;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
            e = std::min(e * 10 + (text[j] - '0'), 100000L);
        scale += static_cast<int>(negExp ? -e : e);
        i = j;
    }
    if (i != text.size())
        return false;
    // Every digit was zero, so the result is a zero of the text's sign whatever the exponent:
    // "-0e5" gives negative zero.
    if (n.empty()) {
        value = SoftExtended::fromBits(neg ? 0x8000 : 0, 0);
        return true;
    }
    // For 123.45, n is 12345 and scale is -2, so magnitude is 5 - 2 = 3. The bounds reject values
    // outside the extended range before any huge power of ten is built.
    const int magnitude = static_cast<int>(toDecimal(n).size()) + scale; // 10^(m-1) <= v < 10^m
    if (magnitude > 4934 || magnitude < -4950)
        return false;
    SoftExtended result;
    if (scale >= 0) {
        for (int k = 0; k < scale; ++k)
            mulSmall(n, 10);
        // The top bit of n is 2^(length-1), which is the exponent passed with the top 128 bits and
        // a flag for any lower set bit.
        const int length = bitLength(n);
        bool sticky = false;
        const u128 m = top128(n, length, sticky);
        result = detail::roundPack(neg, length - 1, m, sticky);
    } else {
        const Big divisor = power(10, -scale);
        // Enough quotient bits: 130 beyond the divisor's length.
        const int shift = std::max(0, bitLength(divisor) - bitLength(n) + 130);
        // Divides n * 2^shift by 10^-scale, one quotient bit per step: the bits of n feed in from
        // the top, followed by shift zeros. q ends with about 130 bits, more than top128 reads.
        const int total = bitLength(n) + shift;
        Big q;
        Big rest;
        for (int b = total - 1; b >= 0; --b) {
            shiftLeftOne(rest, b >= shift && bit(n, b - shift));
            const bool fits = compare(rest, divisor) >= 0;
            if (fits)
                subtract(rest, divisor);
            shiftLeftOne(q, fits);
            trim(q);
        }
        const int length = bitLength(q);
        bool sticky = false;
        const u128 m = top128(q, length, sticky);
        // q is the value times 2^shift, so the exponent of its top bit drops by shift. A nonzero
        // remainder counts as set bits below q.
        result = detail::roundPack(neg, length - 1 - shift, m, sticky || !rest.empty());
    }
    // Overflowed results, and those with a zero biased exponent (zero or subnormal after
    // rounding), are refused.
    if (!isfinite(result) || (result.signExp() & 0x7FFF) == 0)
        return false;
    value = result;
    return true;
}

// Formats like printf's %.*e with precision+1 significant digits. For 1234.5 at precision 2, the
// exact digits are "12345" with point 4; rounding to 3 digits gives "123", and the result is
// "1.23e+03".
std::string softScientific(SoftExtended v, int precision) {
    if (!isfinite(v))
        return special(v);
    std::string out = signbit(v) ? "-" : "";
    // Zero has no digits to expand, so it prints its sign and zeros, such as "-0.00e+00".
    if (v == SoftExtended(0)) {
        out += "0";
        if (precision > 0)
            out += "." + std::string(static_cast<std::size_t>(precision), '0');
        return out + "e+00";
    }
    int point = 0;
    const std::string digits =
        roundDigits(exactDigits(v, point), static_cast<std::size_t>(precision) + 1, point);
    out.push_back(digits[0]);
    if (precision > 0) {
        out.push_back('.');
        out.append(digits, 1);
    }
    return out + exponentText(point - 1);
}

std::string softShortest(SoftExtended v) {
    if (!isfinite(v))
        return special(v);
    if (v == SoftExtended(0))
        return signbit(v) ? "-0" : "0";
    int point = 0;
    const std::string exact = exactDigits(v, point);
    std::string digits;
    int at = point;
    // Tries 1 to 21 significant digits, stopping at the first text that reads back to v exactly;
    // if none does, the 21-digit rounding stays.
    for (std::size_t count = 1; count <= 21; ++count) {
        at = point;
        digits = roundDigits(exact, count, at);
        SoftExtended back;
        const std::string text =
            std::string(signbit(v) ? "-" : "") + "0." + digits + "e" + std::to_string(at);
        if (softFromChars(text, back) && back == v)
            break;
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const auto n = static_cast<int>(digits.size());
    const int x = at - 1; // scientific exponent
    std::string scientific(1, digits[0]);
    if (n > 1)
        scientific += "." + digits.substr(1);
    scientific += exponentText(x);
    std::string fixed;
    if (x >= n - 1) // a whole number: fixed notation shows all its digits, exactly
        fixed = exact + std::string(static_cast<std::size_t>(point) - exact.size(), '0');
    else if (x >= 0)
        fixed = digits.substr(0, static_cast<std::size_t>(x + 1)) + "." +
                digits.substr(static_cast<std::size_t>(x + 1));
    else
        fixed = "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + digits;
    // Fixed notation wins ties. For 1500 the digits are "15" and x is 3, so "1500" beats
    // "1.5e+03". For 0.001, "0.001" beats "1e-03", both five characters.
    return (signbit(v) ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
}

} // namespace brevolin
