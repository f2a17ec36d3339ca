// The artwork compiled into the program from resources/brevolin.qrc.
#pragma once

#include <QImage>
#include <QString>

namespace brevolin::ui {

// One picture by file name ("logo.png", "splash.png", "abouttitle.png",
// "screenshot.png", "icon.png"). A missing picture gives a null image.
QImage loadArtwork(const QString &name);

} // namespace brevolin::ui
