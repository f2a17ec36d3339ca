/*
 * Checks a new length against 0 and kMaxLength before resizing, and raises "Range check error" for
 * the checked accessors.
 */
#include "SampleArray.h"

#include "Errors.h"

namespace brevolin {

void SampleArray::setLength(std::int64_t length) {
    if (length < 0)
        rangeError();
    if (length > kMaxLength)
        raise(ErrorKind::OutOfMemory);
    values_.resize(static_cast<std::size_t>(length), Extended(0));
}

void SampleArray::rangeError() {
    raise(ErrorKind::RangeCheck);
}

} // namespace brevolin
