// Fonts as the windows specify them: a face name and a character height in
// pixels, independent of the screen's resolution.
#pragma once

#include <QFont>
#include <QString>

namespace brevolin::ui {

inline QFont pixelFont(const QString &family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace brevolin::ui
