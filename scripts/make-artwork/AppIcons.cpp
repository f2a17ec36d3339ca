// The application icon at the sizes desktops look for (resources/icons):
// the 48-pixel design of icon.png drawn again at each size from its shapes,
// not scaled from pixels, plus an SVG of the same shapes when Qt Svg is there.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

#ifdef MAKE_ARTWORK_SVG
#include <QSvgGenerator>
#endif

namespace {

const QColor kInk(16, 16, 24);

} // namespace

// The icon's shapes in its 48 x 48 design grid; also the program's own icon.png.
void paintIcon(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(2, 2, 44, 44), 10, 10);
    p.fillPath(frame, QColor(166, 202, 240));
    p.strokePath(frame, QPen(kInk, 2.5));
    QPainterPath screen;
    screen.addRoundedRect(QRectF(8, 9, 32, 30), 4, 4);
    p.fillPath(screen, QColor(0, 0, 0));
    QPainterPath wave;
    for (int x = 10; x <= 38; ++x) {
        const qreal y = 24 - 10 * std::sin((x - 10) / 28.0 * 2 * M_PI);
        x == 10 ? wave.moveTo(x, y) : wave.lineTo(x, y);
    }
    p.strokePath(wave, QPen(QColor(255, 255, 255), 2.5, Qt::SolidLine, Qt::RoundCap));
}

namespace {

QImage iconAt(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(size / 48.0, size / 48.0);
    paintIcon(p);
    p.end();
    return image;
}

} // namespace

// Writes brevolin-SIZE.png for the usual sizes, and brevolin.svg when the
// tool was built with Qt Svg; false (after a message) when a file fails.
bool writeAppIcons(const QDir &resources) {
    const QDir out(resources.filePath(QStringLiteral("icons")));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "make-artwork: cannot make %s\n", qPrintable(out.path()));
        return false;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = out.filePath(QStringLiteral("brevolin-%1.png").arg(size));
        if (!iconAt(size).save(path, "PNG")) {
            std::fprintf(stderr, "make-artwork: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
#ifdef MAKE_ARTWORK_SVG
    QSvgGenerator svg;
    svg.setFileName(out.filePath(QStringLiteral("brevolin.svg")));
    svg.setSize(QSize(48, 48));
    svg.setViewBox(QRect(0, 0, 48, 48));
    svg.setTitle(QStringLiteral("Brevolin"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "make-artwork: cannot write %s\n", qPrintable(svg.fileName()));
        return false;
    }
    paintIcon(p);
    p.end();
#else
    std::fprintf(stderr, "make-artwork: built without Qt Svg, so no brevolin.svg\n");
#endif
    return true;
}
