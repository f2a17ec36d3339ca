// Small helpers shared by the skin tests.
#pragma once

#include <QImage>
#include <QRgb>
#include <QString>

namespace skintest {

inline constexpr QRgb kRed = 0xFFFF0000;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kWhite = 0xFFFFFFFF;

inline QImage filled(int w, int h, QRgb color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

inline QRgb at(const QImage &image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000u;
}

// One character a pixel, for readable failure messages: '#' pen, '.' brush,
// ' ' anything else.
inline QString picture(const QImage &image, QRgb pen, QRgb brush) {
    QString out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = at(image, x, y);
            out += p == pen ? u'#' : p == brush ? u'.' : u' ';
        }
        out += u'\n';
    }
    return out;
}

} // namespace skintest
