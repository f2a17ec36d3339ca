#include "skin/ColorKey.h"

#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace brevolin::ui {

namespace {

// Where the window is see-through, its own background: filled only inside
// the shape, before the window paints anything of its own.
class ShapedBackground : public QObject {
  public:
    explicit ShapedBackground(QWidget *window) : QObject(window), window_(window) {
        setObjectName(QLatin1String(kName));
        window->setAutoFillBackground(false);
        window->installEventFilter(this);
    }
    void setShape(const QRegion &shape) { shape_ = shape; }
    static constexpr const char *kName = "shapedBackground";

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == window_ && event->type() == QEvent::Paint) {
            QPainter painter(window_);
            painter.setClipRegion(shape_);
            painter.fillRect(window_->rect(), window_->palette().color(QPalette::Window));
        }
        return false;
    }

  private:
    QWidget *window_;
    QRegion shape_;
};

} // namespace

QRegion opaqueRegion(const QImage &image, QRgb key) {
    if (image.isNull())
        return {};
    // RGB32 makes every pixel opaque, so only the color is compared; the
    // mask has its bits set on the pixels that differ from the key.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QImage mask = rgb.createMaskFromColor(key | 0xFF000000u, Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(mask));
}

bool platformShapesWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void prepareColorKey(QWidget *window) {
    // A Wayland surface has no shape: the window is see-through instead,
    // and its painting, clipped to the mask, leaves the key's pixels clear.
    // Only before the window exists can it take an alpha channel.
    if (!platformShapesWindows())
        window->setAttribute(Qt::WA_TranslucentBackground);
}

void applyColorKey(QWidget *window, QRgb key) {
    QPixmap shot = window->grab();
    QImage image = shot.toImage();
    if (image.size() != window->size())
        image = image.scaled(window->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRegion shown = opaqueRegion(image, key);
    window->setMask(shown);
    if (platformShapesWindows())
        return;
    // Found by name: the class has no meta-object of its own to be cast by.
    auto *background = static_cast<ShapedBackground *>(window->findChild<QObject *>(
        QLatin1String(ShapedBackground::kName), Qt::FindDirectChildrenOnly));
    if (!background)
        background = new ShapedBackground(window);
    background->setShape(shown);
    // Children paint on their own; each is clipped to its part of the shape.
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRegion part = shown.translated(-child->pos()) & child->rect();
        if (part == QRegion(child->rect()))
            child->clearMask();
        else
            child->setMask(part);
    }
}

} // namespace brevolin::ui
