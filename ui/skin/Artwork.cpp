#include "skin/Artwork.h"

#include <QFile>

// The resources live in a static library; without this call the linker may
// drop their registration.
static void registerArtwork() {
    Q_INIT_RESOURCE(brevolin);
}

namespace brevolin::ui {

QImage loadArtwork(const QString &name) {
    static const bool registered = (registerArtwork(), true);
    (void)registered;
    return QImage(QStringLiteral(":/brevolin/") + name).convertToFormat(QImage::Format_RGB32);
}

} // namespace brevolin::ui
