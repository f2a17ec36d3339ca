/*
 * Tests the about box as a frameless window built over a main form and a splash screen: the fixed
 * layout and texts of its controls, the read-only text box, the rounded frame and the lavender
 * panel, and the window mask that follows the key color. It also covers dragging by a left press
 * from the passive controls, the system-move hook, the art-credit double-click that shows the
 * splash, and the close button. Each test gets a fresh fixture, and sendMouse injects mouse input
 * at global positions.
 */
#include "skin/About.h"
#include "SkinTestSupport.h"
#include "platform/BitmapView.h"
#include "skin/Artwork.h"
#include "skin/ChromePainters.h"
#include "skin/Credits.h"
#include "skin/RoundedPanel.h"
#include "skin/Splash.h"
#include "skin/WindowDrag.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace skintest;
using namespace brevolin::ui;

namespace {

// Fill of the panel behind the text and the disabled-state base color of the text box; both tests
// compare against this one value.
constexpr QRgb kLavender = 0xFFE8E0FF;

class AboutBoxTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so mainForm and splash exist before about receives
    // their addresses. The main form's position is the reference for where the splash appears, and
    // hiding the splash lets each test start with it invisible.
    AboutBoxTest() : about(&mainForm, &splash) {
        mainForm.setGeometry(134, 74, 788, 596);
        splash.hide();
    }

    QWidget mainForm;
    SplashScreen splash;
    AboutBox about;
};

// Delivers the event synchronously, with the global point mapped into target's local coordinates.
// A release carries no held buttons; a move reports NoButton as its own button but still lists
// button as held, as real motion with a button down does, so passing NoButton gives a plain hover.
void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, QPoint global) {
    const QPointF local = target->mapFromGlobal(QPointF(global));
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, local, QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Pictures are checked by their own size, which can differ from the widget holding them: the title
// picture is 168x61 inside a 177x57 label.
TEST_F(AboutBoxTest, LayoutAndTexts) {
    EXPECT_EQ(about.size(), QSize(386, 529));
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(about.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    const std::pair<QWidget *, QRect> controls[] = {
        {about.roundedBorderImage(), QRect(0, 0, 386, 529)},
        {about.closeButton(), QRect(353, 38, 17, 17)},
        {about.aboutTitleImage(), QRect(3, 0, 177, 57)},
        {about.titleLabel(), QRect(8, 59, 223, 24)},
        {about.releaseDateLabel(), QRect(7, 129, 168, 16)},
        {about.creditsCodingLabel(), QRect(7, 87, 213, 16)},
        {about.screenshotImage(), QRect(240, 60, 131, 93)},
        {about.creditsArtLabel(), QRect(7, 108, 132, 16)},
        {about.aboutText(), QRect(16, 168, 352, 345)}};
    // The object name in the failure message tells which control is off.
    for (const auto &[widget, geometry] : controls)
        EXPECT_EQ(widget->geometry(), geometry) << widget->objectName().toStdString();
    EXPECT_EQ(about.titleLabel()->text(), QStringLiteral("Brevolin v1.0 / Orvat"));
    EXPECT_EQ(about.releaseDateLabel()->text(), QStringLiteral("- Released on April 1, 2004"));
    EXPECT_EQ(about.closeButton()->text(), QStringLiteral("X"));
    EXPECT_EQ(about.aboutTitleImage()->picture().size(), QSize(168, 61));
    EXPECT_EQ(about.screenshotImage()->picture().size(), QSize(129, 93));
}

// The box is disabled, so the lavender base and black text must be set in the Disabled palette
// group to show. The text starts with an empty line, keeps every line to 48 characters and has
// exactly four blank-line breaks.
TEST_F(AboutBoxTest, AboutTextBox) {
    QTextEdit *text = about.aboutText();
    EXPECT_FALSE(text->isEnabled());
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(text->toPlainText(), QString::fromUtf8(kAboutText));
    EXPECT_EQ(text->font().pixelSize(), 11);
    EXPECT_EQ(text->palette().color(QPalette::Disabled, QPalette::Base).rgb(), kLavender);
    EXPECT_EQ(text->palette().color(QPalette::Disabled, QPalette::Text).rgb(), kBlack);
    const QStringList lines = text->toPlainText().split(u'\n');
    EXPECT_TRUE(lines.first().isEmpty());
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 48) << line.toStdString();
    // Centred, and the whole text fits without scrolling.
    EXPECT_EQ(text->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
    // Lays the document out at the viewport width first; without it size() would reflect the
    // default text width. The 345 limit is the text box height from the layout test.
    text->document()->setTextWidth(text->viewport()->width());
    EXPECT_LE(text->document()->size().height(), 345);
    EXPECT_EQ(QString::fromUtf8(kAboutText).count(QStringLiteral("\n\n")), 4);
}

// A fresh frame drawn with radius 43 and top 33 must equal the box's frame picture exactly, so any
// change to those arguments in the box shows here.
TEST_F(AboutBoxTest, FrameAndLavenderPanel) {
    QImage frame(386, 529, QImage::Format_RGB32);
    drawRoundedPanel(frame, 43, 33, kSkyBlue, kKeyColor);
    EXPECT_EQ(about.roundedBorderImage()->picture(), frame);

    // The panel surrounds the text box and lies inside the frame.
    const QRect panel = about.aboutTextCoverupImage()->geometry();
    EXPECT_TRUE(panel.contains(about.aboutText()->geometry()));
    EXPECT_GT(panel.left(), 0);
    EXPECT_LT(panel.right(), 384);
    // Row 153 is the bottom of the screenshot picture (60 + 93), so the panel starts below it;
    // column 384 is the frame's rightmost black column.
    EXPECT_GT(panel.top(), 153);
    EXPECT_LT(panel.bottom(), 527);
    const QImage &p = about.aboutTextCoverupImage()->picture();
    ASSERT_EQ(p.size(), panel.size());
    // The sky-blue points are corner and edge pixels where the panel matches the frame's fill; the
    // lavender points below show the panel's own fill, reaching the top row by x = 6 and covering
    // the middle.
    const int r = p.width() - 1, b = p.height() - 1;
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{r, 0}, std::pair{r - 1, 1},
                        std::pair{0, b}, std::pair{r, b}, std::pair{0, 5}, std::pair{5, b}})
        EXPECT_EQ(at(p, x, y), kSkyBlue) << x << "," << y;
    for (auto [x, y] :
         {std::pair{2, 2}, std::pair{r - 2, b - 2}, std::pair{6, 0}, std::pair{r / 2, b / 2}})
        EXPECT_EQ(at(p, x, y), kLavender) << x << "," << y;
}

// Renders the whole box and requires the mask to hold exactly the non-key pixels. The title label
// spans columns 3 to 179, so above the frame's top row 33 nothing from column 180 on may be
// opaque.
TEST_F(AboutBoxTest, MaskSeeThroughOnKeyOnly) {
    const QImage shot = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion mask = about.mask();
    for (int y = 0; y < 529; ++y)
        for (int x = 0; x < 386; ++x) {
            const bool opaque = at(shot, x, y) != kKeyColor;
            ASSERT_EQ(mask.contains(QPoint(x, y)), opaque) << x << "," << y;
            // Above the frame only the title picture shows; so do column 385
            // and row 528 nowhere.
            if ((y < 33 && x >= 180) || x == 385 || y == 528) {
                ASSERT_FALSE(opaque) << x << "," << y;
            }
        }
    // A point in the middle of the box must be part of the window.
    EXPECT_TRUE(mask.contains(QPoint(192, 300)));
    // The title picture rises above the frame.
    bool titleAbove = false;
    // Scans only the title label's columns above row 33, where the frame itself is all key.
    for (int y = 0; y < 33; ++y)
        for (int x = 3; x < 180; ++x)
            titleAbove |= mask.contains(QPoint(x, y));
    EXPECT_TRUE(titleAbove);
}

// Within the frame the title picture leaves no hole: nothing the frame
// covers is see-through, and below the picture's art the frame shows
// unchanged, its rounded corner included.
TEST_F(AboutBoxTest, TheTitlePictureIsSeeThroughOnlyOutsideTheFrame) {
    // Compares the rendered box with a freshly drawn frame over rows 33 to 56, where the title
    // label overlaps the frame. A hole is a pixel that is key in the shot but not key in the
    // frame.
    const QImage shot = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage frame(386, 529, QImage::Format_RGB32);
    drawRoundedPanel(frame, 43, 33, kSkyBlue, kKeyColor);
    const QImage title = loadArtwork(QStringLiteral("abouttitle.png"));
    ASSERT_EQ(title.size(), QSize(168, 61));
    const QRect place = about.aboutTitleImage()->geometry();
    ASSERT_EQ(place.topLeft(), QPoint(3, 0));
    int holes = 0;
    for (int y = 33; y < 57; ++y)
        for (int x = place.left(); x < place.left() + title.width(); ++x)
            holes += at(shot, x, y) == kKeyColor && at(frame, x, y) != kKeyColor;
    EXPECT_EQ(holes, 0);
    // Rows 52 to 56 lie below the art: the frame there, unchanged.
    for (int y = 52; y < 57; ++y)
        for (int x = place.left(); x < place.left() + title.width(); ++x)
            ASSERT_EQ(at(shot, x, y), at(frame, x, y)) << x << "," << y;
    // The frame's top edge and rounded corner show wherever the art leaves
    // them free.
    int outline = 0, outlineShown = 0;
    // Counts the frame's black pixels under the title picture and how many of them still show. At
    // least a quarter must: 100 outline pixels need 25 visible.
    for (int y = 33; y < 57; ++y)
        for (int x = place.left(); x < place.left() + title.width(); ++x)
            if (at(frame, x, y) == kBlack) {
                ++outline;
                outlineShown += at(shot, x, y) == kBlack;
            }
    EXPECT_GE(outlineShown * 4, outline) << outlineShown << " of " << outline;
}

// name is a child's object name, or "aboutForm" for the box itself; drags is whether a left press
// there followed by motion moves the box.
struct DragCase {
    const char *name;
    bool drags;
};

class AboutDrag : public AboutBoxTest, public ::testing::WithParamInterface<DragCase> {};

// A left press and a move drag the box by the pointer's way, only from the
// passive controls.
TEST_P(AboutDrag, LeftPressDragsFromPassiveControlsOnly) {
    const DragCase c = GetParam();
    about.move(500, 120);
    about.show();
    // Children are found by object name, so renaming a control in the box breaks its case here.
    QWidget *source = QString::fromLatin1(c.name) == QLatin1String("aboutForm")
                          ? &about
                          : about.findChild<QWidget *>(QString::fromLatin1(c.name));
    ASSERT_NE(source, nullptr);
    // A text edit takes mouse input on its viewport, so the press goes there rather than to the
    // edit.
    if (auto *text = qobject_cast<QTextEdit *>(source))
        source = text->viewport();
    // A point of the control that no later sibling covers.
    const QPoint local = source == &about ? QPoint(380, 300) : QPoint(2, 2);
    const QPoint start = source->mapToGlobal(local);
    // Right button first, which must leave the box where it is, then left. The moves and the
    // release go to the box itself, as if it held the mouse after the press.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        const QPoint before = about.pos();
        sendMouse(source, QEvent::MouseButtonPress, button, start);
        sendMouse(&about, QEvent::MouseMove, button, start + QPoint(30, 20));
        sendMouse(&about, QEvent::MouseMove, button, start + QPoint(37, 24));
        sendMouse(&about, QEvent::MouseButtonRelease, button, start + QPoint(37, 24));
        const bool moved = about.pos() != before;
        EXPECT_EQ(moved, c.drags && button == Qt::LeftButton)
            << c.name << (button == Qt::LeftButton ? " left" : " right");
        if (moved) {
            // The box follows the pointer's total offset from the press (37, 24), not the sum of
            // the two steps.
            EXPECT_EQ(about.pos(), before + QPoint(37, 24));
        }
    }
    // After the release the pointer no longer carries the box along.
    const QPoint rest = about.pos();
    // A buttonless move after the release must not carry the box.
    sendMouse(&about, QEvent::MouseMove, Qt::NoButton, start + QPoint(90, 90));
    EXPECT_EQ(about.pos(), rest);
}

// The name generator turns each case name into the test name. The title picture, the close button
// and the art credit are the controls that must not drag.
INSTANTIATE_TEST_SUITE_P(
    Controls, AboutDrag,
    ::testing::Values(DragCase{"aboutForm", true}, DragCase{"roundedBorderImage", true},
                      DragCase{"titleLabel", true}, DragCase{"releaseDateLabel", true},
                      DragCase{"creditsCodingLabel", true}, DragCase{"screenshotImage", true},
                      DragCase{"aboutText", true}, DragCase{"aboutTitleImage", false},
                      DragCase{"closeButton", false}, DragCase{"creditsArtLabel", false}),
    [](const auto &info) { return std::string(info.param.name); });

// Under a window manager the move is the system's. It is asked for at the
// first motion with the button down, never at the press: a press and
// release in the same instant would reach the manager after its move began,
// leaving the window stuck to the pointer.
TEST_F(AboutBoxTest, TheSystemMoveStartsOnlyOnceThePointerMovesWithTheButtonDown) {
    about.move(500, 120);
    about.show();
    QWidget *title = about.findChild<QWidget *>(QStringLiteral("titleLabel"));
    ASSERT_NE(title, nullptr);
    int asked = 0;
    // The hook stands in for the system move; returning true reports that the manager accepted it.
    setSystemMoveHookForTest([&](QWindow *) {
        ++asked;
        return true; // the manager takes it from here
    });
    const QPoint start = title->mapToGlobal(QPoint(2, 2));
    const QPoint before = about.pos();

    // A press and release without motion, then a buttonless move: no move may be asked for.
    sendMouse(title, QEvent::MouseButtonPress, Qt::LeftButton, start);
    sendMouse(title, QEvent::MouseButtonRelease, Qt::LeftButton, start);
    sendMouse(&about, QEvent::MouseMove, Qt::NoButton, start + QPoint(40, 30));
    EXPECT_EQ(asked, 0) << "a click is no move";

    // Two moves with the button down still ask exactly once, and since the hook accepted, the
    // program must not move the box itself.
    sendMouse(title, QEvent::MouseButtonPress, Qt::LeftButton, start);
    sendMouse(&about, QEvent::MouseMove, Qt::LeftButton, start + QPoint(3, 1));
    sendMouse(&about, QEvent::MouseMove, Qt::LeftButton, start + QPoint(9, 4));
    sendMouse(&about, QEvent::MouseButtonRelease, Qt::LeftButton, start + QPoint(9, 4));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(about.pos(), before) << "the system moves the window, not the program";
    // Clears the hook so later tests use the program's own dragging again.
    setSystemMoveHookForTest({});
}

TEST_F(AboutBoxTest, ArtCreditDoubleClickShowsTheSplashBesideTheMainWindow) {
    // With the box far away, the splash must still be placed by the main form: (134, 74) + (100,
    // 100) = (234, 174).
    about.move(20, 700); // dragged far from the main window
    about.show();
    // Makes sure the splash is hidden before the double-click; the ASSERT guards that.
    splash.formClick();
    ASSERT_FALSE(splash.isVisible());
    QTest::mouseDClick(about.creditsArtLabel(), Qt::LeftButton);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.pos(), mainForm.pos() + QPoint(100, 100));
    // The fade count and the running timer show that the fade-in started; the about box stays open
    // beside the splash.
    EXPECT_EQ(splash.fadeTicks(), 768);
    EXPECT_TRUE(splash.splashTimer()->isActive());
    EXPECT_TRUE(about.isVisible());
}

// Both the button and close() leave the box hidden, and the show() between them shows it can be
// opened again.
TEST_F(AboutBoxTest, CloseButtonOnlyHides) {
    about.show();
    QTest::mouseClick(about.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    about.show();
    about.close();
    EXPECT_FALSE(about.isVisible());
}
