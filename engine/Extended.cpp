/*
 * Forwards sine, cosine and even rounding to the x87 helpers, and does division and 32-bit integer
 * steps that raise a BrevolinError instead of giving NaN, infinity or a wrapped value.
 */
#include "Extended.h"

#include "Errors.h"
#include "X87Inline.h"

#include <cmath>

namespace brevolin {

Extended x87Sin(Extended x) {
    return detail::sinX87(x);
}
Extended x87Cos(Extended x) {
    return detail::cosX87(x);
}
std::int64_t roundEven(Extended v) {
    return detail::roundEvenX87(v);
}

Extended checkedDiv(Extended dividend, Extended divisor) {
    // A zero divisor raises before dividing: 0/0 and NaN/0 are invalid, and any other dividend,
    // infinity included, is a division by zero.
    if (divisor == 0) {
        if (dividend == 0 || ext::isnan(dividend))
            raise(ErrorKind::InvalidOp);
        raise(ErrorKind::ZeroDivide);
    }
    const Extended q = dividend / divisor;
    if (ext::isnan(q))
        raise(ErrorKind::InvalidOp);
    // Only finite operands count as overflow: infinity/2 returns infinity without raising.
    if (ext::isinf(q) && ext::isfinite(dividend) && ext::isfinite(divisor))
        raise(ErrorKind::Overflow);
    return q;
}

std::int32_t checkedMul(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    // The builtin stores the wrapped product and reports overflow, so checkedMul(65536, 65536)
    // raises.
    if (__builtin_mul_overflow(a, b, &r))
        raise(ErrorKind::IntegerOverflow);
    return r;
}

std::int32_t checkedSub(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_sub_overflow(a, b, &r))
        raise(ErrorKind::IntegerOverflow);
    return r;
}

std::int32_t checkedAdd(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r))
        raise(ErrorKind::IntegerOverflow);
    return r;
}

} // namespace brevolin
