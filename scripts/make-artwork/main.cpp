// Draws Brevolin's artwork: the logo, the splash picture, the about box's
// title picture, its small text-mode screenshot and the application icon.
// Pictures that sit on the windows' colour key are drawn smoothly on a
// transparent layer and then put on pure yellow with hard edges: a blended
// edge pixel would show as a yellowish fringe around the shaped windows.
#include "skin/RoundedPanel.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <tuple>

// AppIcons.cpp: the program's icon, and the installed icons at every size.
void paintIcon(QPainter &p);
// Writes the icon sets under out/icons and returns false after printing a message if any file
// fails.
bool writeAppIcons(const QDir &resources);

namespace {

// The shaped windows treat every pixel of exactly this colour as see-through.
const QRgb kKey = qRgb(255, 255, 0);
const QColor kInk(16, 16, 24);

// A transparent premultiplied image that antialiased art is drawn onto before onKey flattens it.
QImage layer(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Half-covered pixels become opaque, the rest the key; no opaque pixel may
// come out as the key colour itself.
QImage onKey(const QImage &art) {
    // Converting to non-premultiplied ARGB32 lets the colour of opaque pixels be read directly. A
    // pixel with alpha 128 to 255 becomes opaque, and one with alpha 0 to 127 becomes the key.
    const QImage src = art.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            QRgb p = in[x];
            if (qAlpha(p) < 128) {
                o[x] = kKey;
                continue;
            }
            p = qRgb(qRed(p), qGreen(p), qBlue(p));
            // An opaque pixel that is exactly the key yellow is moved to (255, 240, 0) so it is
            // not shown as a hole.
            o[x] = p == kKey ? qRgb(255, 240, 0) : p;
        }
    }
    return out;
}

// Lays the text out at the origin, then scales it evenly by the smaller of the two ratios and
// centres it in box. Example: text 400 x 100 into a 200 x 40 box gives s = min(0.5, 0.4) = 0.4, so
// the text becomes 160 x 40. The transform applies the last translate first: text centre to the
// origin, then scale, then to the box centre.
QPainterPath textPath(const QString &text, const QFont &font, const QRectF &box) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF b = path.boundingRect();
    const qreal s = std::min(box.width() / b.width(), box.height() / b.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(s, s);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(path);
}

// A large pixel size gives the outline its detail before textPath scales it down.
QFont face(const QString &family, bool bold, bool italic) {
    QFont f(family);
    f.setPixelSize(100);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Shaded blue lettering with a deep shadow: the program's name.
void paintShadedName(QPainter &p, const QRectF &box, qreal shadow, qreal outline) {
    const QPainterPath name = textPath(QStringLiteral("Brevolin"),
                                       face(QStringLiteral("Liberation Sans"), true, true), box);
    // The shadow goes down first, offset by shadow pixels, so the gradient fill and then the
    // outline lie on top of it.
    p.fillPath(name.translated(shadow, shadow), QColor(12, 22, 70));
    QLinearGradient fill(0, box.top(), 0, box.bottom());
    fill.setColorAt(0.0, QColor(205, 232, 255));
    fill.setColorAt(0.45, QColor(70, 130, 235));
    fill.setColorAt(0.55, QColor(30, 80, 200));
    fill.setColorAt(1.0, QColor(12, 36, 130));
    p.fillPath(name, fill);
    p.strokePath(name,
                 QPen(QColor(8, 20, 80), outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QImage logo() {
    QImage art = layer(274, 48);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    paintShadedName(p, QRectF(3, 2, 264, 40), 3, 1.4);
    p.end();
    return onKey(art);
}

// The about box's frame as the program paints it, seen through the title
// picture's place: the picture sits at (3, 0) and rises above the frame's top
// edge (row 33), so only what lies outside the frame may stay key colour.
constexpr int kAboutTitleLeft = 3;

// Paints the about box's frame into an image the size of that window, in the same way the program
// paints it, so each title pixel can read the frame's colour at the same spot.
QImage aboutFrame() {
    QImage frame(386, 529, QImage::Format_RGB32);
    brevolin::ui::drawRoundedPanel(frame, 43, 33, qRgb(166, 202, 240), kKey);
    return frame;
}

QImage aboutTitle() {
    QImage art = layer(168, 61);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    // A wave under the name, in the colours of the frame it rises from.
    QPainterPath wave;
    wave.moveTo(4, 44);
    for (int x = 4; x <= 160; ++x)
        wave.lineTo(x, 44 + 5 * std::sin((x - 4) / 156.0 * 4 * M_PI));
    p.strokePath(wave, QPen(kInk, 6, Qt::SolidLine, Qt::RoundCap));
    p.strokePath(wave, QPen(QColor(250, 250, 255), 3, Qt::SolidLine, Qt::RoundCap));
    paintShadedName(p, QRectF(4, 3, 156, 36), 2.5, 1.2);
    p.end();
    QImage title = onKey(art);
    const QImage frame = aboutFrame();
    // Each key pixel of the title takes the frame's pixel at x + 3 on the same row, so only places
    // where the frame is itself key stay see-through. The 168 x 61 title fits inside the 386 x 529
    // frame even with the 3-pixel shift.
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x)
            if (title.pixel(x, y) == kKey)
                title.setPixel(x, y, frame.pixel(x + kAboutTitleLeft, y));
    return title;
}

QPainterPath star(QPointF c, qreal r) {
    QPainterPath path;
    // Makes eight points 45 degrees apart, starting straight up at -pi/2, and alternates between
    // radius r and 0.3 r to form a four-pointed star.
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4 - M_PI / 2;
        const qreal rr = i % 2 ? r * 0.3 : r;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    return path;
}

// Fills first, then strokes the ink outline over the edge; the stroke is centred on the edge, so
// half its width covers the fill.
void inked(QPainter &p, const QPainterPath &path, const QBrush &brush, qreal width = 4) {
    p.fillPath(path, brush);
    p.strokePath(path, QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QPainterPath circle(QPointF c, qreal r) {
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

// A surfer riding a sine wave in a round badge, with the maker's name.
QImage splash() {
    QImage art = layer(550, 398);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);

    const QPointF centre(292, 186);
    QPainterPath badge;
    badge.addEllipse(centre, 238, 172);

    // Sky.
    QLinearGradient sky(0, 14, 0, 300);
    sky.setColorAt(0, QColor(90, 160, 240));
    sky.setColorAt(1, QColor(200, 230, 255));
    p.fillPath(badge, sky);

    p.save();
    // The clip keeps the sun, clouds and sea inside the badge. It is restored before the surfer is
    // drawn, so the surfer is not clipped, and the badge outline is stroked after him.
    p.setClipPath(badge);
    // Sun with a face.
    const QPointF sun(150, 92);
    for (int i = 0; i < 12; ++i) {
        const qreal a = i * M_PI / 6;
        QPainterPath ray;
        ray.moveTo(sun + QPointF(44 * std::cos(a - 0.14), 44 * std::sin(a - 0.14)));
        ray.lineTo(sun + QPointF(66 * std::cos(a), 66 * std::sin(a)));
        ray.lineTo(sun + QPointF(44 * std::cos(a + 0.14), 44 * std::sin(a + 0.14)));
        ray.closeSubpath();
        inked(p, ray, QColor(255, 170, 40), 3);
    }
    QRadialGradient sunFill(sun - QPointF(10, 10), 50);
    sunFill.setColorAt(0, QColor(255, 215, 120));
    sunFill.setColorAt(1, QColor(250, 140, 30));
    inked(p, circle(sun, 40), sunFill);
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    p.drawEllipse(sun + QPointF(-13, -8), 4, 6);
    p.drawEllipse(sun + QPointF(13, -8), 4, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 3.5, Qt::SolidLine, Qt::RoundCap));
    // Qt takes arc angles in sixteenths of a degree, and a negative span runs clockwise. Here the
    // arc runs from -20 to -160 degrees, along the lower side, which draws a smile.
    p.drawArc(QRectF(sun.x() - 20, sun.y() - 14, 40, 36), -20 * 16, -140 * 16);

    // Clouds.
    for (const QPointF c : {QPointF(430, 72), QPointF(350, 44)}) {
        QPainterPath cloud;
        for (const auto &[offset, rx, ry] :
             {std::tuple{QPointF(0, 0), 34.0, 18.0}, std::tuple{QPointF(-26, 6), 22.0, 14.0},
              std::tuple{QPointF(24, 4), 24.0, 15.0}, std::tuple{QPointF(2, -12), 20.0, 14.0}}) {
            QPainterPath puff;
            puff.addEllipse(c + offset, rx, ry);
            // Uniting the puffs gives one outline, so inked strokes only the cloud's outer edge.
            cloud = cloud.united(puff);
        }
        inked(p, cloud, QColor(252, 252, 255), 3);
    }

    // The sea: layered sine waves, the front one lifting into a crest.
    auto seaPath = [](qreal base, qreal amp, qreal period, qreal phase, qreal crest) {
        QPainterPath sea;
        sea.moveTo(40, 400);
        for (int x = 40; x <= 545; x += 2) {
            const qreal hump = crest * std::exp(-std::pow((x - 300) / 80.0, 2));
            sea.lineTo(x, base + amp * std::sin(x / period + phase) - hump);
        }
        sea.lineTo(545, 400);
        sea.closeSubpath();
        return sea;
    };
    inked(p, seaPath(236, 10, 34, 0.0, 0), QColor(40, 90, 190), 3);
    QLinearGradient front(0, 170, 0, 360);
    front.setColorAt(0, QColor(60, 170, 230));
    front.setColorAt(1, QColor(20, 70, 160));
    inked(p, seaPath(262, 14, 30, 1.3, 70), front);
    // Foam along the crest.
    QPainterPath foam;
    // Follows the front wave's own formula between x = 236 and 364 (300 +/- 64), so the foam lies
    // on the crest.
    for (int x = 236; x <= 364; x += 2) {
        const qreal hump = 70 * std::exp(-std::pow((x - 300) / 80.0, 2));
        const qreal y = 262 + 14 * std::sin(x / 30.0 + 1.3) - hump;
        x == 236 ? foam.moveTo(x, y) : foam.lineTo(x, y);
    }
    p.strokePath(foam, QPen(QColor(245, 250, 255), 7, Qt::SolidLine, Qt::RoundCap));
    p.restore();

    // The surfer, standing on the crest.
    const qreal crestY = 262 + 14 * std::sin(300 / 30.0 + 1.3) - 70;
    p.save();
    // From here the surfer is drawn in local coordinates, with the board centred at the origin and
    // tilted 10 degrees counter-clockwise.
    p.translate(300, crestY - 6);
    p.rotate(-10);
    QPainterPath board;
    board.addEllipse(QPointF(0, 0), 70, 11);
    inked(p, board, QColor(250, 250, 250));
    p.fillRect(QRectF(-62, -2, 124, 4), QColor(220, 40, 40));
    p.strokePath(board, QPen(kInk, 4));
    // Legs, body, arms.
    const QPen limb(kInk, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen skin(QColor(250, 200, 160), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPainterPath legs;
    legs.moveTo(-22, -8);
    legs.lineTo(-10, -40);
    legs.lineTo(14, -8);
    p.strokePath(legs, limb);
    // Each limb is stroked twice, first with the wide ink pen and then a narrower colour, which
    // leaves an ink outline around it.
    p.strokePath(legs, QPen(QColor(40, 60, 160), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath arms;
    arms.moveTo(-52, -76);
    arms.lineTo(-8, -64);
    arms.lineTo(38, -88);
    p.strokePath(arms, limb);
    p.strokePath(arms, skin);
    QPainterPath body;
    body.addRoundedRect(QRectF(-20, -82, 24, 46), 9, 9);
    inked(p, body, QColor(225, 50, 50), 3.5);
    // Head: face, shades, hair.
    QPainterPath hair;
    hair.moveTo(-30, -104);
    for (int i = 0; i <= 6; ++i)
        hair.lineTo(-28 + i * 9, i % 2 ? -132 : -118);
    hair.lineTo(24, -104);
    hair.closeSubpath();
    inked(p, hair, QColor(120, 60, 20), 3);
    inked(p, circle(QPointF(-4, -102), 21), QColor(250, 200, 160), 3.5);
    QPainterPath shades;
    shades.addRoundedRect(QRectF(-22, -110, 16, 9), 3, 3);
    shades.addRoundedRect(QRectF(-2, -110, 16, 9), 3, 3);
    p.fillPath(shades, kInk);
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(-6, -106), QPointF(-2, -106));
    p.drawArc(QRectF(-16, -104, 22, 16), -30 * 16, -120 * 16);
    p.restore();

    p.strokePath(badge, QPen(kInk, 6));

    // Sparkles around the badge.
    for (const auto &[c, r] :
         {std::pair{QPointF(60, 44), 20.0}, std::pair{QPointF(520, 36), 16.0},
          std::pair{QPointF(530, 250), 14.0}, std::pair{QPointF(48, 300), 15.0}})
        inked(p, star(c, r), QColor(255, 255, 255), 3);

    // The maker's name in bubble letters over the badge's lower rim.
    const QPainterPath name =
        textPath(QStringLiteral("Orvat"), face(QStringLiteral("Liberation Sans"), true, false),
                 QRectF(150, 300, 290, 84));
    // The drop shadow goes first, then a thick ink stroke, then the gradient fill over the
    // stroke's inner half, which leaves a fat outline outside for a bubble look.
    p.fillPath(name.translated(5, 5), kInk);
    p.strokePath(name, QPen(kInk, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient nameFill(0, 300, 0, 384);
    nameFill.setColorAt(0, QColor(255, 140, 90));
    nameFill.setColorAt(1, QColor(200, 20, 40));
    p.fillPath(name, nameFill);
    p.end();
    return onKey(art);
}

// The earlier version's text-mode screen, 80 x 25 cells, shrunk.
QImage screenshot() {
    // Draws a text screen of 80 x 25 cells of 8 x 16 pixels (640 x 400), then shrinks it smoothly
    // to 129 x 93.
    const int cw = 8, ch = 16;
    QImage screen(80 * cw, 25 * ch, QImage::Format_RGB32);
    const QColor blue(0, 0, 170), cyan(0, 170, 170), grey(170, 170, 170), white(255, 255, 255),
        bright(255, 255, 85), black(0, 0, 0);
    screen.fill(blue);
    QPainter p(&screen);
    QFont mono(QStringLiteral("Liberation Mono"));
    mono.setPixelSize(14);
    mono.setBold(true);
    p.setFont(mono);
    // Fills the background under the whole text, then centres each character in its own cell so
    // glyphs keep to the grid whatever the font's advance. An empty text fills and draws nothing.
    auto put = [&](int col, int row, const QString &text, QColor fg, QColor bg) {
        p.fillRect(col * cw, row * ch, text.size() * cw, ch, bg);
        p.setPen(fg);
        for (int i = 0; i < text.size(); ++i)
            p.drawText(QRect((col + i) * cw, row * ch, cw, ch), Qt::AlignCenter, text.mid(i, 1));
    };
    put(0, 0, QStringLiteral(" File  Wave  Table  Export  Help").leftJustified(80), black, cyan);
    // Drawn over the full-width menu bar, starting at column 54.
    put(54, 0, QStringLiteral("BREVOLIN 0.3 (C) ORVAT 1991"), black, cyan);
    // Box with the wave plotted in characters.
    const int left = 2, top = 2, w = 76, h = 13;
    put(left, top, QStringLiteral("+") + QString(w - 2, '-') + QStringLiteral("+"), white, blue);
    for (int r = 1; r < h - 1; ++r) {
        put(left, top + r, QStringLiteral("|"), white, blue);
        put(left + w - 1, top + r, QStringLiteral("|"), white, blue);
    }
    put(left, top + h - 1, QStringLiteral("+") + QString(w - 2, '-') + QStringLiteral("+"), white,
        blue);
    put(left + 3, top, QStringLiteral(" Table A "), bright, blue);
    // Plots one period across 72 columns. With v in [-1, 1], the row runs from top + 1 to top +
    // 11, inside the box's rows top + 1 to top + h - 2.
    for (int c = 0; c < w - 4; ++c) {
        const double v = std::sin(c / double(w - 4) * 2 * M_PI);
        const int row = top + 6 - int(std::lround(v * 5.0));
        put(left + 2 + c, row, QStringLiteral("*"), bright, blue);
    }

    const char *lines[] = {"Pattern : Sine                  Phases : 1      Shift : 0",
                           "Points  : 256                   Min    : 0      Max   : 255",
                           "Format  : dc.b  (hex)           Mix    : A", "",
                           "dc.b $80,$89,$93,$9C,$A5,$AD,$B5,$BC,$C3,$C8,$CD,$D1,$D4"};
    for (int i = 0; i < 5; ++i)
        put(3, 17 + i, QString::fromLatin1(lines[i]), i == 4 ? white : grey, blue);
    put(0, 24, QStringLiteral(" F1 Help  F2 Save  F3 Mix  F5 Shuffle  F10 Quit").leftJustified(80),
        black, cyan);
    p.end();
    return screen.scaled(129, 93, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// Kept with its alpha rather than put through onKey, since the icon does not sit on the colour
// key.
QImage icon() {
    QImage art = layer(48, 48);
    QPainter p(&art);
    paintIcon(p);
    p.end();
    return art;
}

} // namespace

// QGuiApplication is created first because painting text needs it. Output goes to argv[1] or to
// "resources" relative to the working directory; the first failed save ends the run with 1, before
// the icon sets are written.
int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources"));
    const std::pair<const char *, QImage> pictures[] = {{"logo.png", logo()},
                                                        {"splash.png", splash()},
                                                        {"abouttitle.png", aboutTitle()},
                                                        {"screenshot.png", screenshot()},
                                                        {"icon.png", icon()}};
    for (const auto &[name, image] : pictures) {
        const QString path = out.filePath(QString::fromLatin1(name));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "make-artwork: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return writeAppIcons(out) ? 0 : 1;
}
