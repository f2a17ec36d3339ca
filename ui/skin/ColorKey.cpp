#include "skin/ColorKey.h"

#include <QBitmap>
#include <QPixmap>
#include <QWidget>

namespace brevolin::ui {

QRegion opaqueRegion(const QImage &image, QRgb key) {
    if (image.isNull())
        return {};
    // RGB32 makes every pixel opaque, so only the color is compared; the
    // mask has its bits set on the pixels that differ from the key.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QImage mask = rgb.createMaskFromColor(key | 0xFF000000u, Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(mask));
}

void applyColorKey(QWidget *window, QRgb key) {
    QPixmap shot = window->grab();
    QImage image = shot.toImage();
    if (image.size() != window->size())
        image = image.scaled(window->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    window->setMask(opaqueRegion(image, key));
}

} // namespace brevolin::ui
