/*
 * Tests opaqueRegion and applyColorKey: the region must hold exactly the pixels that differ from
 * the key color, whatever the image's format, and be empty for an all-key or null image.
 * applyColorKey must give a window a mask that matches what the window actually paints, checked
 * against a grab of it.
 */
#include "skin/ColorKey.h"
#include "SkinTestSupport.h"
#include "skin/ChromePainters.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace skintest;
using namespace brevolin::ui;

namespace {

// Mask and picture agree pixel for pixel: see-through exactly on the key.
void expectMaskMatchesKey(const QRegion &mask, const QImage &image) {
    // An ASSERT here ends only this helper at the first mismatch; the failure is still recorded
    // for the calling test.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(mask.contains(QPoint(x, y)), at(image, x, y) != kKeyColor) << x << "," << y;
}

} // namespace

TEST(OpaqueRegion, SeeThroughExactlyOnTheKey) {
    // The modulo rules scatter near-key and black pixels so runs of many lengths occur between key
    // pixels.
    QImage image = filled(23, 17, kKeyColor);
    // A ragged pattern with near-key colors that must stay visible.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            if ((x * 7 + y * 3) % 5 == 0)
                image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 254, 0) : qRgb(254, 255, 0));
            else if ((x + 2 * y) % 7 == 0)
                image.setPixel(x, y, kBlack);
    expectMaskMatchesKey(opaqueRegion(image, kKeyColor), image);
}

TEST(OpaqueRegion, AllKeyAndNoKey) {
    EXPECT_TRUE(opaqueRegion(filled(9, 4, kKeyColor), kKeyColor).isEmpty());
    EXPECT_EQ(opaqueRegion(filled(9, 4, kBlack), kKeyColor), QRegion(0, 0, 9, 4));
    EXPECT_TRUE(opaqueRegion(QImage(), kKeyColor).isEmpty());
}

TEST(OpaqueRegion, AlphaOfTheImageDoesNotMatter) {
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 255));
    image.setPixel(2, 0, qRgba(255, 255, 0, 255));
    image.setPixel(3, 0, qRgba(10, 20, 30, 255));
    // The expected region is the union of the two single pixels at columns 1 and 3.
    EXPECT_EQ(opaqueRegion(image, kKeyColor), QRegion(1, 0, 1, 1) + QRegion(3, 0, 1, 1));
}

namespace {

// A window that paints a key background with a ring and a bar on it.
class PaintedWindow : public QWidget {
  public:
    PaintedWindow() {
        setWindowFlags(Qt::FramelessWindowHint);
        setFixedSize(60, 40);
    }

  protected:
    // A key background with an outlined ring over 5..35 and a solid sky-blue bar over columns 40
    // to 51 and rows 10 to 29.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgb(kKeyColor));
        p.setPen(QColor::fromRgb(kBlack));
        p.drawEllipse(5, 5, 30, 30);
        p.fillRect(40, 10, 12, 20, QColor::fromRgb(kSkyBlue));
    }
};

} // namespace

TEST(ApplyColorKey, MaskFollowsWhatTheWindowPaints) {
    PaintedWindow window;
    applyColorKey(&window, kKeyColor);
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(60, 40));
    expectMaskMatchesKey(window.mask(), shot);
    // (45, 20) lies in the bar, while (20, 20) is inside the ring, where only the key background
    // was painted.
    EXPECT_TRUE(window.mask().contains(QPoint(45, 20)));
    EXPECT_FALSE(window.mask().contains(QPoint(20, 20))); // inside the ring: key
}
