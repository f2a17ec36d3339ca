// The image control: its bitmap, pictures, mouse and key signals and menu keys.
#include "UiTestSupport.h"

#include "platform/BitmapView.h"

#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

namespace brevolin::ui {
namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;

TEST(BitmapView, OwnsABitmapOfItsOwnSizeAndReportsTheMouse) {
    BitmapView image;
    image.setBounds(0, 0, 180, 160);
    EXPECT_EQ(image.picture().size(), QSize(180, 160));
    QSignalSpy clicked(&image, &BitmapView::clicked);
    QSignalSpy doubleClicked(&image, &BitmapView::doubleClicked);
    QSignalSpy activated(&image, &BitmapView::activated);
    QSignalSpy hovered(&image, &BitmapView::hovered);
    image.show();
    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseDClick(&image, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(clicked.count(), 1) << "the release ending a double click is no click";
    QTest::mouseMove(&image, QPoint(20, 20));
    EXPECT_GE(hovered.count(), 1);
}

// With the keyboard focus, Space, Enter and Return activate the view as a
// double click does; other keys and modified ones do not.
TEST(BitmapView, SpaceAndEnterActivateAFocusedView) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int activations;
    } rows[] = {{Qt::Key_Space, {}, 1},
                {Qt::Key_Return, {}, 1},
                {Qt::Key_Enter, Qt::KeypadModifier, 1},
                {Qt::Key_A, {}, 0},
                {Qt::Key_Space, Qt::ControlModifier, 0}};
    for (const auto &r : rows) {
        BitmapView image;
        image.setBounds(0, 0, 40, 40);
        QSignalSpy activated(&image, &BitmapView::activated);
        QTest::keyClick(&image, r.key, r.modifiers);
        EXPECT_EQ(activated.count(), r.activations) << r.key;
    }
}

// The popup menu opens from the keyboard (the Menu key, Shift+F10) inside
// the view, as a right click opens it at the pointer.
TEST(BitmapView, ThePopupMenuOpensFromTheMenuKeyAndShiftF10) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } rows[] = {{Qt::Key_Menu, {}, true},
                {Qt::Key_F10, Qt::ShiftModifier, true},
                {Qt::Key_F10, {}, false},
                {Qt::Key_Menu, Qt::ShiftModifier, false}};
    for (const auto &r : rows) {
        QWidget window;
        window.resize(200, 200);
        auto *image = new BitmapView(&window);
        image->setBounds(10, 10, 100, 100);
        QMenu menu;
        menu.addAction(QStringLiteral("Item"));
        image->setPopupMenu(&menu);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(image, r.key, r.modifiers);
        EXPECT_EQ(menu.isVisible(), r.opens) << r.key << " " << r.modifiers;
        if (r.opens) {
            EXPECT_TRUE(menu.geometry().contains(image->mapToGlobal(image->rect().center())));
        }
        menu.hide();
    }
}

// Focus shows as a dotted frame inside the view, and only while it lasts.
TEST(BitmapView, AFocusedViewShowsADottedFrame) {
    QWidget window;
    auto *image = new BitmapView(&window);
    image->setBounds(0, 0, 40, 40);
    image->setFocusPolicy(Qt::StrongFocus);
    const test::FocusChange change = test::focusChange(
        window, image, [](int x, int y) { return x == 5 || y == 5 || x == 34 || y == 34; });
    ASSERT_TRUE(change.tookFocus);
    EXPECT_GT(change.onFrame, 20);
    EXPECT_EQ(change.elsewhere, 0);
    EXPECT_TRUE(change.restored);
}

// A picture put in with setPicture, on a green parent: shown at its own size
// from the top-left corner or stretched over the control; where it leaves
// the control uncovered, or shows its key color, the parent shows. One
// letter a pixel of the parent: G green, R red, B blue, W white.
struct PictureCase {
    const char *name;
    bool scaled;
    bool keyed; // white is the transparent color
    std::array<const char *, 6> rows;
};

class ImagePicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ImagePicture, ShowsWhatLiesBelowWhereThePictureLeavesTheControlFree) {
    const PictureCase c = GetParam();
    QWidget parent;
    parent.setFixedSize(6, 6);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kGreen));
    parent.setPalette(pal);
    parent.setAutoFillBackground(true);
    auto *image = new BitmapView(&parent);
    image->setGeometry(1, 1, 4, 4);
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, kRed);
    picture.setPixel(1, 0, kBlue);
    picture.setPixel(0, 1, kBlue);
    picture.setPixel(1, 1, kWhite);
    image->setPicture(picture);
    image->setScaledContents(c.scaled);
    if (c.keyed)
        image->setTransparentColor(kWhite);
    EXPECT_EQ(image->picture(), picture);
    // What the window system shows, not a fresh rendering: only there does
    // a control that claims to paint all of itself leave stale pixels.
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    parent.repaint();
    const QImage shot =
        parent.screen()->grabWindow(parent.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(6, 6));
    const std::map<QRgb, char> letters = {{kGreen, 'G'}, {kRed, 'R'}, {kBlue, 'B'}, {kWhite, 'W'}};
    for (int y = 0; y < 6; ++y) {
        std::string row;
        for (int x = 0; x < 6; ++x) {
            const auto it = letters.find(shot.pixel(x, y));
            row += it == letters.end() ? '?' : it->second;
        }
        EXPECT_EQ(row, c.rows[y]) << c.name << ", row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fits, ImagePicture,
    ::testing::Values(PictureCase{"AtItsOwnSize",
                                  false,
                                  false,
                                  {"GGGGGG", "GRBGGG", "GBWGGG", "GGGGGG", "GGGGGG", "GGGGGG"}},
                      PictureCase{"AtItsOwnSizeKeyed",
                                  false,
                                  true,
                                  {"GGGGGG", "GRBGGG", "GBGGGG", "GGGGGG", "GGGGGG", "GGGGGG"}},
                      PictureCase{"Stretched",
                                  true,
                                  false,
                                  {"GGGGGG", "GRRBBG", "GRRBBG", "GBBWWG", "GBBWWG", "GGGGGG"}},
                      PictureCase{"StretchedKeyed",
                                  true,
                                  true,
                                  {"GGGGGG", "GRRBBG", "GRRBBG", "GBBGGG", "GBBGGG", "GGGGGG"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace brevolin::ui
