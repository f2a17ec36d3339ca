/*
 * Painting helpers for the main window's frame and the slot tabs, each drawing through a
 * PixelPainter. The bar painters fill a temporary bitmap with the key color, draw into it with a
 * second painter and copy it onto the canvas at (0, 0). Their pixels outside the rounded shapes
 * therefore come out as the key and are cut away by the color-key mask.
 */
#include "skin/ChromePainters.h"

#include <QImage>

namespace brevolin::ui {
namespace {

constexpr QRgb kBlack = 0xFF000000;

// A temporary bitmap of the given size filled with the key color.
QImage keyBitmap(int w, int h, QRgb key) {
    QImage bitmap(w, h, QImage::Format_RGB32);
    PixelPainter canvas(bitmap);
    canvas.setPenColor(key);
    canvas.setBrushColor(key);
    canvas.rectangle(0, 0, w, h);
    return bitmap;
}

} // namespace

void cleanAboveTitleBar(PixelPainter &canvas, int height, int titleBarWidth, QRgb key) {
    canvas.draw(0, 0, keyBitmap(titleBarWidth, height, key));
}

void roundTitleBar(PixelPainter &canvas, int h, int w, QRgb frameColor, QRgb key) {
    QImage bitmap = keyBitmap(w, h, key);
    PixelPainter bar(bitmap);
    bar.setBrushColor(frameColor);
    bar.setPenColor(kBlack);
    // Two circles of diameter 2h at the ends give the corners, and only their upper halves fit in
    // the h-high bitmap. For example, with h 20 and w 300, the circles span x 0 to 40 and 260 to
    // 300, and the middle rectangle spans x 20 to 280.
    bar.ellipse(0, 0, 2 * h, 2 * h);
    bar.ellipse(w - 2 * h, 0, w, 2 * h);
    bar.rectangle(h, 0, w - h, h);
    // Paint over the middle's outline except its top row.
    bar.setPenColor(frameColor);
    bar.rectangle(h - 1, 1, w - h + 1, h);
    canvas.draw(0, 0, bitmap);
}

void roundStatusBar(PixelPainter &canvas, int h, int w, QRgb frameColor, QRgb key) {
    QImage bitmap = keyBitmap(w, h, key);
    PixelPainter bar(bitmap);
    bar.setBrushColor(frameColor);
    bar.setPenColor(kBlack);
    // h - 2 * h is -h, so both circles are centred on the bitmap's bottom edge and only their
    // lower halves show.
    bar.ellipse(0, h - 2 * h, 2 * h, h);
    bar.ellipse(w - 2 * h, -h, w, h);
    bar.rectangle(h, 0, w - h, h);
    // Paint over the middle's outline except its bottom row.
    bar.setPenColor(frameColor);
    bar.rectangle(h, 0, w - h + 1, h - 1);
    canvas.draw(0, 0, bitmap);
}

// Clears column 0 to the key over the full height, then draws it black from top - 2 to
// windowHeight - bottomCut + 2. For example, top 20, bottomCut 18 and height 400 give black rows
// from 18 up to 384.
void drawBorders(PixelPainter &canvas, int top, int bottomCut, int windowHeight, QRgb key) {
    canvas.setPenColor(key);
    canvas.setBrushColor(key);
    canvas.moveTo(0, 0);
    canvas.lineTo(0, windowHeight);
    canvas.setPenColor(kBlack);
    canvas.setBrushColor(kBlack);
    canvas.moveTo(0, top - 2);
    canvas.lineTo(0, windowHeight - bottomCut + 2);
}

void paintTabFace(PixelPainter &canvas, int index, const QRect &r, bool active, QRgb faceColor,
                  const QFont &tabFont) {
    canvas.setBrushColor(faceColor);
    QFont font = tabFont;
    font.setBold(active);
    font.setItalic(!active);
    canvas.setFont(font);
    // Passing right + 1 and bottom + 1 turns QRect's inclusive edges into the exclusive edges that
    // fillRect and textRect take.
    canvas.fillRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    canvas.setFontColor(kBlack);
    // With transparent text, the face fill stays visible behind the letter.
    canvas.setTransparentText(true);
    canvas.textRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1, r.left() + 16, r.top() + 3,
                    QString(QChar(char16_t(u'A' + index))));
}

} // namespace brevolin::ui
