// The platform layer: canvas conventions, the controls' event rules, the
// error report and the settings key.
#include "UiTestSupport.h"

#include "Errors.h"
#include "platform/Application.h"
#include "platform/BitmapView.h"
#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/NumberField.h"
#include "platform/PixelPainter.h"
#include "platform/ScrollBar.h"
#include "platform/Settings.h"
#include "platform/SlotTabBar.h"

#include <QFocusEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace brevolin::ui {
namespace {

using test::capturedReports;
using test::countPixels;

// Opaque colors matching what pixel() reports for Format_RGB32 images and screen grabs converted
// to that format.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;

// A black canvas so that only drawn pixels differ from the background.
QImage blackImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kBlack);
    return image;
}

// Set of matching (x, y) positions, used for membership checks and the gap check.
std::set<std::pair<int, int>> paintedPixels(const QImage &image, QRgb color) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color)
                out.insert({x, y});
    return out;
}

// --- PixelPainter ---------------------------------------------------------------

struct LineCase {
    const char *name;
    int x0, y0, x1, y1;
    // Equals the longer axis distance because the end pixel is not painted; for "shallow", (2,9)
    // to (30,3) gives max(28, 6) = 28.
    int expectedPixels;
};

class PixelPainterLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PixelPainterLine, PaintsStartPixelNotEndPixel) {
    const LineCase &c = GetParam();
    QImage image = blackImage(40, 40);
    PixelPainter canvas(image);
    canvas.setPenColor(kRed);
    canvas.moveTo(c.x0, c.y0);
    canvas.lineTo(c.x1, c.y1);
    const auto pixels = paintedPixels(image, kRed);
    EXPECT_EQ(int(pixels.size()), c.expectedPixels);
    // Zero-length lines paint no pixel at all.
    if (c.expectedPixels > 0) {
        EXPECT_TRUE(pixels.count({c.x0, c.y0}));
    }
    EXPECT_FALSE(pixels.count({c.x1, c.y1}));
    // The pen position moves to the end point even though that pixel stays unpainted.
    EXPECT_EQ(canvas.penX(), c.x1);
    EXPECT_EQ(canvas.penY(), c.y1);
    // Every painted pixel touches the next one: the line has no gaps.
    for (const auto &[x, y] : pixels) {
        // A one-pixel line would have no neighbour, so the start is not checked.
        if (x == c.x0 && y == c.y0)
            continue;
        bool hasNeighbour = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((dx || dy) && pixels.count({x + dx, y + dy}))
                    hasNeighbour = true;
        EXPECT_TRUE(hasNeighbour) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PixelPainterLine,
    ::testing::Values(LineCase{"right", 5, 5, 15, 5, 10}, LineCase{"left", 15, 5, 5, 5, 10},
                      LineCase{"down", 3, 2, 3, 30, 28}, LineCase{"up", 3, 30, 3, 2, 28},
                      LineCase{"diagonal", 0, 0, 10, 10, 10}, LineCase{"steep", 10, 30, 11, 10, 20},
                      LineCase{"shallow", 2, 9, 30, 3, 28}, LineCase{"zero length", 7, 7, 7, 7, 0}),
    [](const auto &info) {
        // Spaces are not allowed in parameterised test names and become underscores.
        std::string n = info.param.name;
        for (char &ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(PixelPainter, LineToAFarPointPaintsOnlyTheVisiblePartAndReturnsAtOnce) {
    QImage image = blackImage(20, 20);
    PixelPainter canvas(image);
    canvas.setPenColor(kRed);
    canvas.moveTo(5, 10);
    // Rows 10..19 stay in column 5, because x only steps over after about a billion rows.
    canvas.lineTo(6, 2'000'000'000); // one column over, far below
    const auto pixels = paintedPixels(image, kRed);
    // Column 5 from row 10 down to the image's bottom edge.
    EXPECT_EQ(int(pixels.size()), 10);
    EXPECT_TRUE(pixels.count({5, 10}));
    EXPECT_TRUE(pixels.count({5, 19}));
}

TEST(PixelPainter, RectanglesCoverX1ToX2MinusOne) {
    QImage image = blackImage(12, 12);
    PixelPainter canvas(image);
    canvas.setPenColor(kRed);
    canvas.setBrushColor(kGreen);
    canvas.rectangle(2, 3, 7, 9); // 5 x 6
    // Outline of the 5 by 6 rectangle: 5 + 5 on top and bottom and 4 + 4 on the sides between the
    // corners, giving 18.
    EXPECT_EQ(countPixels(image, kRed), 2 * 5 + 2 * 4);
    // Brush-filled interior x 3..5, y 4..7.
    EXPECT_EQ(countPixels(image, kGreen), 3 * 4);
    EXPECT_EQ(image.pixel(6, 8), kRed);
    EXPECT_EQ(image.pixel(7, 8), kBlack);
    EXPECT_EQ(image.pixel(6, 9), kBlack);

    image.fill(kBlack);
    canvas.drawFrame(0, 0, 12, 12); // outline in the brush color
    // 12 * 4 - 4 = 44 border pixels of the full image.
    EXPECT_EQ(countPixels(image, kGreen), 44);
    EXPECT_EQ(image.pixel(11, 11), kGreen);
    EXPECT_EQ(image.pixel(1, 1), kBlack);

    image.fill(kBlack);
    canvas.fillRect(-5, -5, 3, 100); // clipped
    // Only columns 0..2 of the 12 rows survive clipping.
    EXPECT_EQ(countPixels(image, kGreen), 3 * 12);
}

TEST(PixelPainter, PixelsOutsideTheImageAreIgnored) {
    QImage image = blackImage(4, 4);
    PixelPainter canvas(image);
    canvas.setPixel(-1, 0, kRed);
    canvas.setPixel(4, 0, kRed);
    canvas.setPixel(0, 4, kRed);
    canvas.setPixel(3, 3, kRed);
    EXPECT_EQ(countPixels(image, kRed), 1);
    EXPECT_EQ(canvas.pixel(3, 3), kRed);
    // An out-of-range read returns 0.
    EXPECT_EQ(canvas.pixel(9, 9), 0u);
}

TEST(PixelPainter, OpaqueTextFillsItsCellsWithTheBrushColor) {
    QImage image = blackImage(120, 40);
    PixelPainter canvas(image);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    canvas.setFont(font);
    canvas.setFontColor(kRed);
    canvas.setBrushColor(kGreen);
    canvas.drawText(5, 5, QStringLiteral("Text"));
    EXPECT_GT(countPixels(image, kGreen), 0);
    // Nothing is filled before the reference point (5, 5).
    EXPECT_EQ(image.pixel(0, 0), kBlack); // left of and above the reference point
    EXPECT_EQ(image.pixel(4, 20), kBlack);
    canvas.setTransparentText(true);
    image.fill(kBlack);
    canvas.drawText(5, 5, QStringLiteral("Text"));
    // Transparent text leaves the background alone, so the green brush cell disappears.
    EXPECT_EQ(countPixels(image, kGreen), 0);
}

// --- Controls -------------------------------------------------------------

TEST(ScrollBar, ChangeFiresOnlyOnARealChangeAndSetPositionsAreClamped) {
    // Starts at 10 before the handler is attached, so the initial setPosition is not counted.
    ScrollBar bar;
    bar.setRange(0, 180);
    bar.setPosition(10);
    int changes = 0;
    bar.onChange = [&] { ++changes; };
    const struct {
        int set, expectPosition, expectChanges;
    } steps[] = {{10, 10, 0}, {12, 12, 1}, {181, 180, 2}, {500, 180, 2}, {-3, 0, 3}, {0, 0, 3}};
    for (const auto &s : steps) {
        bar.setPosition(s.set);
        EXPECT_EQ(bar.position(), s.expectPosition) << "set " << s.set;
        EXPECT_EQ(changes, s.expectChanges) << "set " << s.set;
    }
    bar.setHint(QStringLiteral("45"));
    // The hint text becomes the widget's tool tip.
    EXPECT_EQ(bar.toolTip(), QStringLiteral("45"));
}

TEST(ScrollBar, ClickBesideTheThumbMovesByTheLargeChangeWithinTheRange) {
    ScrollBar bar;
    bar.setRange(0, 180);
    bar.setLargeChange(45);
    std::vector<int> seen;
    // Records the position at each firing, so both the values and the number of firings are
    // checked.
    bar.onChange = [&] { seen.push_back(bar.position()); };
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The program's setPosition fires onChange as well, giving the 170 entry.
    bar.setPosition(170);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar.triggerAction(QAbstractSlider::SliderPageStepSub);
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    // From 0: 45 and 90 by page steps; then 170; a page step up clamps to 180; a page step down
    // gives 135; a single step down gives 134, so the small change is 1.
    EXPECT_EQ(seen, (std::vector<int>{45, 90, 170, 180, 135, 134}));
    // The thumb does not grow with the large change.
    EXPECT_EQ(bar.pageStep(), 1);
}

// Left and Down lower, Right and Up raise; the other keys keep their steps.
TEST(ScrollBar, KeysMoveTheBarInItsOwnDirection) {
    // From 50 with large change 45: PageUp lowers to 5 and PageDown raises to 95, and Home and End
    // go to the range ends 0 and 180.
    const struct {
        Qt::Key key;
        int expected;
    } rows[] = {{Qt::Key_Left, 49},  {Qt::Key_Down, 49},    {Qt::Key_Right, 51},
                {Qt::Key_Up, 51},    {Qt::Key_Home, 0},     {Qt::Key_End, 180},
                {Qt::Key_PageUp, 5}, {Qt::Key_PageDown, 95}};
    for (const auto &r : rows) {
        // A fresh bar for each key, so rows do not carry positions over.
        ScrollBar bar;
        bar.setRange(0, 180);
        bar.setLargeChange(45);
        bar.setPosition(50);
        std::vector<int> seen;
        bar.onChange = [&] { seen.push_back(bar.position()); };
        QTest::keyClick(&bar, r.key);
        EXPECT_EQ(bar.position(), r.expected) << QKeySequence(r.key).toString().toStdString();
        // Each key fires onChange exactly once, with the new position.
        EXPECT_EQ(seen, std::vector<int>{r.expected})
            << QKeySequence(r.key).toString().toStdString();
    }
    ScrollBar bar;
    bar.setRange(1, 16);
    bar.setPosition(1);
    // Already at the minimum 1, so Left is clamped and the position stays 1.
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(bar.position(), 1);
    QTest::keyClick(&bar, Qt::Key_Right);
    QTest::keyClick(&bar, Qt::Key_Right);
    // Two Right presses from 1 give 3, one step each.
    EXPECT_EQ(bar.position(), 3);
}

TEST(ScrollBar, AFocusedBarShowsAFocusFrameOnItsThumb) {
    QWidget window;
    auto *bar = new ScrollBar(&window);
    bar->setGeometry(0, 0, 131, 17);
    bar->setRange(1, 16);
    bar->setPosition(8);
    // Without a focus policy, setFocus below would not give the bar focus.
    bar->setFocusPolicy(Qt::StrongFocus);
    // A second focusable widget to hold focus, so the plain grab shows an unfocused bar.
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus changes only take effect in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    const QImage plain = bar->grab().toImage();
    bar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(bar->hasFocus());
    const QImage focused = bar->grab().toImage();
    ASSERT_EQ(plain.size(), focused.size());
    // Builds the same style option the bar paints with, so the style reports where the thumb is
    // drawn for position 8 of 1..16.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, bar);
    int changedInThumb = 0, changedElsewhere = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != focused.pixel(x, y))
                ++(thumb.contains(x, y) ? changedInThumb : changedElsewhere);
    // The focus frame must change more than 8 thumb pixels and none outside the thumb.
    EXPECT_GT(changedInThumb, 8);
    EXPECT_EQ(changedElsewhere, 0);
    other->setFocus();
    // Moving focus away restores the unfocused image exactly.
    EXPECT_EQ(bar->grab().toImage(), plain);
}

TEST(CheckBox, ClickFiresWhenTheProgramChangesTheTick) {
    CheckBox box;
    int clicks = 0;
    box.onClick = [&] { ++clicks; };
    // true changes the tick and fires; the second true is no change; false fires again, so 2.
    box.setTicked(true);
    box.setTicked(true);
    box.setTicked(false);
    EXPECT_EQ(clicks, 2);
    box.resize(17, 18);
    box.show();
    // (8, 9) is the middle of the 17 by 18 box.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 9));
    EXPECT_TRUE(box.ticked());
    // A user click fires the same handler as the program's setTicked.
    EXPECT_EQ(clicks, 3);
}

TEST(NumberField, ValueIsTheWholeNumberTypedOrTheLastValidValue) {
    NumberField spin;
    // The range limits only confirmed values; value() reports typed numbers outside it, such as
    // 70000, 0 and -5.
    spin.setRange(1, 32768);
    // 40 is the last valid value. setText alone does not replace it, so each invalid row falls
    // back to 40 even after valid rows.
    spin.setValue(40);
    const struct {
        const char *text;
        std::int32_t value;
    } rows[] = {{"256", 256},
                {"70000", 70000},
                {"0", 0},
                {"-5", -5},
                {"  12", 12},
                {"+7", 7},
                {"", 40},
                {"abc", 40},
                {"12a", 40},
                {"1.5", 40},
                {"-", 40},
                {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1},
                {"2147483648", 40},
                {"12 ", 40}};
    for (const auto &r : rows) {
        spin.setText(QString::fromLatin1(r.text));
        EXPECT_EQ(spin.value(), r.value) << '"' << r.text << '"';
    }
}

// Rows run in order: each confirm or settle sets the last valid value.
TEST(NumberField, ConfirmingClampsNumbersAndPutsTheLastValidValueBackOverText) {
    NumberField spin;
    spin.setRange(-32768, 32768);
    // 255 is the first last valid value, restored by the "25a" row.
    spin.setValue(255);
    const struct {
        const char *typed;
        bool settleOnly;
        const char *after;
        std::int32_t value;
    } rows[] = {{"25a", false, "255", 255},       {"123", false, "123", 123},
                {"abc", false, "123", 123},       {"", false, "123", 123},
                {"70000", false, "32768", 32768}, {"-40000", false, "-32768", -32768},
                {"1.5", false, "-32768", -32768}, {"70000", true, "70000", 70000},
                {"7o", true, "70000", 70000},     {"12", true, "12", 12},
                {"--1", true, "12", 12}};
    for (const auto &r : rows) {
        spin.setText(QString::fromLatin1(r.typed));
        if (r.settleOnly)
            EXPECT_EQ(spin.settle(), r.value) << r.typed;
        else
            spin.confirm();
        EXPECT_EQ(spin.text(), QString::fromLatin1(r.after)) << r.typed;
        EXPECT_EQ(spin.value(), r.value) << r.typed;
    }
}

TEST(NumberField, LosingTheFocusConfirmsAndArrowsStepByOne) {
    QWidget window;
    auto *spin = new NumberField(&window);
    spin->setRange(1, 32768);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    spin->setText(QStringLiteral("70000"));
    // Typing 70000 is reported as is until the field is confirmed.
    EXPECT_EQ(spin->value(), 70000); // typing is not limited
    other->setFocus();
    // Focus moving to the other control confirms, clamping 70000 to 32768.
    EXPECT_EQ(spin->value(), 32768);

    // A popup menu or a switch to another application does not confirm.
    spin->setText(QStringLiteral("70000"));
    for (const Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        // Focus-out events are sent straight to the field; these two reasons leave the typed value
        // unconfirmed.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(spin, &out);
        EXPECT_EQ(spin->value(), 70000) << reason;
    }
    QFocusEvent toOtherControl(QEvent::FocusOut, Qt::TabFocusReason);
    // A focus-out for a move to another control confirms and clamps.
    QApplication::sendEvent(spin, &toOtherControl);
    EXPECT_EQ(spin->value(), 32768);

    // Leaving the field puts the last valid value back over text.
    spin->setFocus();
    spin->setText(QStringLiteral("25a"));
    other->setFocus();
    // Invalid text is replaced by 32768, the value confirmed above.
    EXPECT_EQ(spin->text(), QStringLiteral("32768"));

    spin->setText(QStringLiteral("5"));
    spin->stepBy(1);
    EXPECT_EQ(spin->value(), 6);
    spin->setText(QStringLiteral("1"));
    spin->stepBy(-1);
    // Stepping below the minimum 1 is clamped and leaves 1.
    EXPECT_EQ(spin->value(), 1);
}

TEST(SlotTabBar, ChangingRunsBeforeTheMoveAndMayRefuseIt) {
    SlotTabBar tabs;
    tabs.setTabs({"A", "B", "C", "D"});
    std::vector<std::string> log;
    bool allow = true;
    // Runs while tabIndex() still names the old tab; writing false into the flag refuses the move.
    tabs.onChanging = [&](bool &a) {
        log.push_back("changing from " + std::to_string(tabs.tabIndex()));
        a = allow;
    };
    tabs.onChange = [&] { log.push_back("change to " + std::to_string(tabs.tabIndex())); };

    tabs.selectTabByUser(2);
    // Changing sees index 0, then change sees the new index 2.
    EXPECT_EQ(log, (std::vector<std::string>{"changing from 0", "change to 2"}));

    log.clear();
    allow = false;
    tabs.selectTabByUser(3);
    EXPECT_EQ(log, (std::vector<std::string>{"changing from 2"}));
    // A refused move skips onChange and keeps tab 2.
    EXPECT_EQ(tabs.tabIndex(), 2);

    log.clear();
    // The silent select runs neither handler.
    tabs.selectTabSilently(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tabs.tabIndex(), 1);
}

TEST(SlotTabBar, AClickOnATabSelectsItThroughBothHandlers) {
    SlotTabBar tabs;
    tabs.resize(375, 161);
    tabs.setTabs({"A", "B", "C", "D"});
    tabs.setTabWidth(40);
    int changing = 0, change = 0;
    // This handler leaves the flag untouched, and the move still happens, so the flag arrives set
    // to allow.
    tabs.onChanging = [&](bool &) { ++changing; };
    tabs.onChange = [&] { ++change; };
    tabs.show();
    // Clicks the centre of tab 3's rectangle, which depends on the width set above.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(3).center());
    EXPECT_EQ(tabs.tabIndex(), 3);
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(change, 1);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(3).center()); // already selected
    // Clicking the tab already selected fires no change.
    EXPECT_EQ(change, 1);
}

TEST(FormatBox, EditingTheTextLeavesNoItemChosenAndKeepsTheText) {
    FormatBox box;
    box.addItems({"CSV", "Delphi"});
    box.setItemIndex(1);
    int changes = 0;
    box.onChange = [&] { ++changes; };
    // Text that matches no item fully clears the selection, keeps the typed text and fires
    // onChange once.
    box.typeText(QStringLiteral("Delph"));
    EXPECT_EQ(box.itemIndex(), -1);
    EXPECT_EQ(box.currentText(), QStringLiteral("Delph"));
    EXPECT_EQ(changes, 1);
}

TEST(BitmapView, OwnsABitmapOfItsOwnSizeAndReportsClicksAndDoubleClicks) {
    BitmapView image;
    image.setBounds(0, 0, 180, 160);
    // setBounds also sizes the bitmap, to 180 by 160.
    EXPECT_EQ(image.picture().size(), QSize(180, 160));
    int clicks = 0, doubles = 0, moves = 0;
    image.onClick = [&] { ++clicks; };
    image.onDblClick = [&] { ++doubles; };
    image.onMouseMove = [&](int, int) { ++moves; };
    image.show();
    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(&image, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(doubles, 1);
    // At least one, since the double click may also deliver single clicks.
    EXPECT_GE(clicks, 1);
    QTest::mouseMove(&image, QPoint(20, 20));
    EXPECT_GE(moves, 1);
}

// A picture put in with setPicture, on a green parent: shown at its own size
// from the top-left corner or stretched over the control; where it leaves
// the control uncovered, or shows its key color, the parent shows. One
// letter a pixel of the parent: G green, R red, B blue, W white.
struct PictureCase {
    const char *name;
    bool scaled;
    bool keyed; // white is the transparent color
    // Six strings of six letters, top row first, one letter per parent pixel.
    std::array<const char *, 6> rows;
};

class ImagePicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ImagePicture, ShowsWhatLiesBelowWhereThePictureLeavesTheControlFree) {
    const PictureCase c = GetParam();
    QWidget parent;
    // Green 6 by 6 parent with a 4 by 4 view at (1, 1), so a one-pixel green border is always
    // expected.
    parent.setFixedSize(6, 6);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kGreen));
    parent.setPalette(pal);
    // Without auto-fill the parent would not paint its green window color where the view leaves
    // pixels free.
    parent.setAutoFillBackground(true);
    auto *image = new BitmapView(&parent);
    image->setGeometry(1, 1, 4, 4);
    // A 2 by 2 picture: red and blue on top, blue and white below.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, kRed);
    picture.setPixel(1, 0, kBlue);
    picture.setPixel(0, 1, kBlue);
    picture.setPixel(1, 1, kWhite);
    image->setPicture(picture);
    image->setScaledContents(c.scaled);
    if (c.keyed)
        image->setTransparentColor(kWhite);
    // picture() returns the image given to setPicture.
    EXPECT_EQ(image->picture(), picture);
    // What the window system shows, not a fresh rendering: only there does
    // a control that claims to paint all of itself leave stale pixels.
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Forces painting before the screen is read.
    parent.repaint();
    const QImage shot =
        parent.screen()->grabWindow(parent.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(6, 6));
    const std::map<QRgb, char> letters = {{kGreen, 'G'}, {kRed, 'R'}, {kBlue, 'B'}, {kWhite, 'W'}};
    for (int y = 0; y < 6; ++y) {
        std::string row;
        for (int x = 0; x < 6; ++x) {
            const auto it = letters.find(shot.pixel(x, y));
            // Any color outside the four letters shows as '?' and fails the row.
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

// --- The error report -----------------------------------------------------

TEST(ErrorReport, AnErrorInAHandlerIsReportedWithAPeriodAndTheProgramCarriesOn) {
    BitmapView image;
    image.setBounds(0, 0, 50, 50);
    int handled = 0;
    image.onClick = [&] {
        ++handled;
        // Raised inside the click handler, the error is reported instead of ending the event loop.
        raise(ErrorKind::RangeCheck);
    };
    image.show();
    // Holds the report texts produced while the lambda runs.
    const auto reports = capturedReports([&] {
        QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(5, 5));
    });
    EXPECT_EQ(handled, 2); // the second click still reaches the handler
    // The message ends with a period, once per click.
    EXPECT_EQ(reports, (std::vector<QString>{"Range check error.", "Range check error."}));
}

TEST(ErrorReport, TimerTicksAreReportedToo) {
    QTimer timer;
    timer.setSingleShot(true);
    // Zero-delay single shot; the error comes from a timeout rather than an input event.
    QObject::connect(&timer, &QTimer::timeout, [] { raise(ErrorKind::ZeroDivide); });
    const auto reports = capturedReports([&] {
        timer.start(0);
        // Processes events so the timeout fires inside the capture.
        QTest::qWait(20);
    });
    EXPECT_EQ(reports, (std::vector<QString>{"Floating point division by zero."}));
}

// --- Settings key ---------------------------------------------------------

TEST(Settings, OpensWithoutCreatingOnlyAnExistingKey) {
    // Starts with no settings key, so the non-creating open must fail.
    test::clearSettings();
    {
        Settings key;
        EXPECT_FALSE(key.openKey(kSettingsKey, false));
        // Opening with create set makes the key.
        EXPECT_TRUE(key.openKey(kSettingsKey, true));
        key.writeInteger(kRunCountValue, 4);
    }
    Settings key;
    EXPECT_TRUE(key.openKey(kSettingsKey, false));
    EXPECT_EQ(key.readInteger(kRunCountValue), 4);
    // A value that was never written reads as nullopt.
    EXPECT_EQ(key.readInteger(kXposValue), std::nullopt);
}

TEST(Settings, ReadsOnlyThirtyTwoBitWholeNumbers) {
    // Raw stored strings and what readInteger gives back: only text that parses as a 32-bit whole
    // number is read; 2147483648, fractions, letters and empty text give nullopt.
    const struct {
        const char *stored;
        std::optional<std::int32_t> read;
    } rows[] = {{"17", 17},
                {"-3000", -3000},
                {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1},
                {"2147483648", std::nullopt},
                {"1.5", std::nullopt},
                {"abc", std::nullopt},
                {"", std::nullopt}};
    for (const auto &r : rows) {
        // Each row starts from empty settings holding just its raw value.
        test::clearSettings();
        test::writeRawSetting(kXposValue, QString::fromLatin1(r.stored));
        Settings key;
        ASSERT_TRUE(key.openKey(kSettingsKey, false));
        EXPECT_EQ(key.readInteger(kXposValue), r.read) << r.stored;
    }
    // Leaves no raw value behind for later tests.
    test::clearSettings();
}

} // namespace
} // namespace brevolin::ui
