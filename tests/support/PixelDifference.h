// How a picture differs from the one expected, for a test's message.
#pragma once

#include <QImage>

#include <string>

namespace brevolin::test {

// "" when the two agree pixel for pixel (in any format); otherwise the sizes,
// or how many pixels differ and where the first of them is.
inline std::string pixelDifference(const QImage &gotImage, const QImage &wantImage) {
    if (gotImage.isNull() || wantImage.isNull())
        return gotImage.isNull() == wantImage.isNull() ? "" : "not a picture";
    const QImage got = gotImage.convertToFormat(QImage::Format_RGB32);
    const QImage want = wantImage.convertToFormat(QImage::Format_RGB32);
    if (got.size() != want.size())
        return "size " + std::to_string(got.width()) + "x" + std::to_string(got.height()) +
               " for " + std::to_string(want.width()) + "x" + std::to_string(want.height());
    int count = 0;
    std::string first;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y) && count++ == 0)
                first = ", the first at " + std::to_string(x) + "," + std::to_string(y);
    return count == 0 ? "" : std::to_string(count) + " pixels differ" + first;
}

} // namespace brevolin::test
