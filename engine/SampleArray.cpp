#include "SampleArray.h"

#include "Errors.h"

#include <limits>

namespace brevolin {

void SampleArray::setLength(std::int64_t length) {
    // length() reports an int32, so anything larger is out of range too.
    if (length < 0 || length > std::numeric_limits<std::int32_t>::max())
        rangeError();
    values_.resize(static_cast<std::size_t>(length), Extended(0));
}

void SampleArray::rangeError() {
    raise(ErrorKind::RangeCheck);
}

} // namespace brevolin
