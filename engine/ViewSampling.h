// The geometry of a wave view, shared by the editor's views and the
// generator's --png so that both sample the mix alike.
#pragma once

#include <cstdint>

namespace brevolin {

// How a view of width x height pixels is sampled: one point per column
// between 10-pixel margins, values between rows 10 and height - 10.
struct ViewSampling {
    std::int32_t points, low, high;
};
constexpr ViewSampling viewSampling(int width, int height) {
    return {width - 20, 10, height - 10};
}

} // namespace brevolin
