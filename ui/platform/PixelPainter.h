// A drawing surface over a QImage with the conventions every painter of the
// program relies on: 1-pixel pens, lines that paint their start pixel and not
// their end pixel, rectangles and ellipses (x1, y1)-(x2, y2) covering columns
// x1..x2-1 and rows y1..y2-1 (outline in the pen color, inside in the brush
// color), single pixels. Everything outside the image is clipped.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace brevolin::ui {

class PixelPainter {
  public:
    explicit PixelPainter(QImage &image) : image_(image) {}

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    QImage &image() { return image_; }

    void setPenColor(QRgb c) { pen_ = c; }
    void setBrushColor(QRgb c) { brush_ = c; }
    QRgb penColor() const { return pen_; }
    QRgb brushColor() const { return brush_; }

    void setPixel(int x, int y, QRgb c);
    QRgb pixel(int x, int y) const; // 0 outside the image

    void moveTo(int x, int y) {
        penX_ = x;
        penY_ = y;
    }
    // Paints from the pen position up to, not including, (x, y); the pen moves there.
    void lineTo(int x, int y);
    int penX() const { return penX_; }
    int penY() const { return penY_; }

    // Inside in the brush color, no outline.
    void fillRect(int x1, int y1, int x2, int y2);
    // Outline in the pen color, inside in the brush color.
    void rectangle(int x1, int y1, int x2, int y2);
    // 1-pixel outline in the brush color (right and bottom edges at x2-1, y2-1).
    void drawFrame(int x1, int y1, int x2, int y2);
    // Ellipse inscribed in the same pixel area: outline pen, inside brush.
    void ellipse(int x1, int y1, int x2, int y2);
    // Rectangle whose corners are quarter ellipses cornerW wide and cornerH high.
    void roundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH);

    // Copies a whole image with its top-left corner at (x, y).
    void draw(int x, int y, const QImage &source);

    // Text through QPainter. Opaque background uses the brush color.
    void setFont(const QFont &f) { font_ = f; }
    const QFont &font() const { return font_; }
    void setFontColor(QRgb c) { fontColor_ = c; }
    QRgb fontColor() const { return fontColor_; }
    void setTransparentText(bool on) { transparentText_ = on; }
    // Reference point: the top-left corner of the first character cell,
    // rotated counter-clockwise by angleDegrees around it.
    void drawText(int x, int y, const QString &text, double angleDegrees = 0.0);
    // The same, clipped to the rectangle (x1, y1)-(x2, y2).
    void textRect(int x1, int y1, int x2, int y2, int x, int y, const QString &text);

  private:
    QImage &image_;
    QRgb pen_ = qRgb(0, 0, 0);
    QRgb brush_ = qRgb(255, 255, 255);
    QRgb fontColor_ = qRgb(0, 0, 0);
    QFont font_;
    bool transparentText_ = false;
    int penX_ = 0;
    int penY_ = 0;
};

} // namespace brevolin::ui
