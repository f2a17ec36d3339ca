// The application icon and the icon of design files at the sizes desktops
// look for (resources/icons): each 48-pixel design drawn again at each size
// from its shapes, not scaled from pixels, plus an SVG of the same shapes
// when Qt Svg is there.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <utility>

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

// A design file's icon: a sheet with a folded corner, the program's wave on
// it in the program's sky blue, so that it reads as "a Brevolin document".
void paintDesignIcon(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(8, 2);
    sheet.lineTo(31, 2);
    sheet.lineTo(41, 12);
    sheet.lineTo(41, 46);
    sheet.lineTo(8, 46);
    sheet.closeSubpath();
    p.fillPath(sheet, QColor(255, 255, 255));
    p.strokePath(sheet, QPen(kInk, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    QPainterPath fold;
    fold.moveTo(31, 2);
    fold.lineTo(31, 12);
    fold.lineTo(41, 12);
    p.strokePath(fold, QPen(kInk, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    QPainterPath band;
    band.addRect(QRectF(12, 17, 25, 24));
    p.fillPath(band, QColor(166, 202, 240));
    QPainterPath wave;
    for (int x = 13; x <= 36; ++x) {
        const qreal y = 29 - 8 * std::sin((x - 13) / 23.0 * 2 * M_PI);
        x == 13 ? wave.moveTo(x, y) : wave.lineTo(x, y);
    }
    p.strokePath(wave, QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
}

namespace {

using Painter = void (*)(QPainter &);

QImage iconAt(Painter paint, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(size / 48.0, size / 48.0);
    paint(p);
    p.end();
    return image;
}

} // namespace

// Writes NAME-SIZE.png for the usual sizes, and NAME.svg when the tool was
// built with Qt Svg, for the program (brevolin) and its design files
// (brevolin-design); false (after a message) when a file fails.
bool writeAppIcons(const QDir &resources) {
    const QDir out(resources.filePath(QStringLiteral("icons")));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "make-artwork: cannot make %s\n", qPrintable(out.path()));
        return false;
    }
    const std::pair<QString, Painter> icons[] = {
        {QStringLiteral("brevolin"), paintIcon},
        {QStringLiteral("brevolin-design"), paintDesignIcon}};
    for (const auto &[name, paint] : icons) {
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString path = out.filePath(QStringLiteral("%1-%2.png").arg(name).arg(size));
            if (!iconAt(paint, size).save(path, "PNG")) {
                std::fprintf(stderr, "make-artwork: cannot write %s\n", qPrintable(path));
                return false;
            }
        }
#ifdef MAKE_ARTWORK_SVG
        QSvgGenerator svg;
        svg.setFileName(out.filePath(name + QStringLiteral(".svg")));
        svg.setSize(QSize(48, 48));
        svg.setViewBox(QRect(0, 0, 48, 48));
        svg.setTitle(name == QStringLiteral("brevolin") ? QStringLiteral("Brevolin")
                                                        : QStringLiteral("Brevolin design"));
        QPainter p;
        if (!p.begin(&svg)) {
            std::fprintf(stderr, "make-artwork: cannot write %s\n", qPrintable(svg.fileName()));
            return false;
        }
        paint(p);
        p.end();
#else
        std::fprintf(stderr, "make-artwork: built without Qt Svg, so no %s.svg\n",
                     qPrintable(name));
#endif
    }
    return true;
}
