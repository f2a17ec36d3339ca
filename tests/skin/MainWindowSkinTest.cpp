// The skin as the main window wears it: its mask, its side borders and the
// about box placed by "?".
#include "MainWindow.h"
#include "SkinTestSupport.h"
#include "platform/BitmapView.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/ScrollBar.h"
#include "platform/SlotTabBar.h"
#include "skin/About.h"
#include "skin/Artwork.h"
#include "skin/ChromePainters.h"
#include "skin/Splash.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace skintest;
using namespace brevolin::ui;

namespace {

class MainWindowSkin : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The saved settings of this run go to a throw-away folder.
        configDir = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", configDir->path().toLocal8Bit());
    }
    static void TearDownTestSuite() {
        delete configDir;
        configDir = nullptr;
    }

    MainWindowSkin() : about(&mainForm, mainForm.splashScreen()) { mainForm.setAboutBox(&about); }

    static QTemporaryDir *configDir;
    MainWindow mainForm;
    AboutBox about;
};

QTemporaryDir *MainWindowSkin::configDir = nullptr;

} // namespace

TEST_F(MainWindowSkin, MaskFollowsThePaintedFrame) {
    ASSERT_EQ(mainForm.size(), QSize(788, 596));
    const QImage shot = mainForm.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion mask = mainForm.mask();
    for (int y = 0; y < 596; ++y)
        for (int x = 0; x < 788; ++x)
            ASSERT_EQ(mask.contains(QPoint(x, y)), at(shot, x, y) != kKeyColor) << x << "," << y;
    // Beside the logo above the title bar and outside the rounded corners.
    for (auto [x, y] : {std::pair{600, 10}, std::pair{1, 33}, std::pair{786, 33}, std::pair{1, 594},
                        std::pair{786, 594}})
        EXPECT_FALSE(mask.contains(QPoint(x, y))) << x << "," << y;
    for (auto [x, y] : {std::pair{400, 42}, std::pair{400, 590}})
        EXPECT_TRUE(mask.contains(QPoint(x, y))) << x << "," << y;
    // The logo's own pixels show above the title bar, its background does not.
    const QImage logo = loadArtwork(QStringLiteral("logo.png"));
    ASSERT_EQ(logo.size(), QSize(274, 48));
    int shown = 0;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 270; ++x)
            if (at(logo, x, y) != kKeyColor) {
                ++shown;
                ASSERT_TRUE(mask.contains(QPoint(x + 1, y + 1))) << x << "," << y;
            }
    EXPECT_GT(shown, 1000);
}

TEST_F(MainWindowSkin, SideBordersJoinTheBars) {
    const QImage shot = mainForm.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const struct { int column, firstBlack, lastBlack; } sides[] = {{0, 48, 580}, {787, 45, 580}};
    for (const auto &side : sides)
        for (int y = 0; y < 596; ++y) {
            const QRgb p = at(shot, side.column, y);
            if (y >= side.firstBlack && y <= side.lastBlack) {
                ASSERT_EQ(p, kBlack) << side.column << "," << y;
            } else {
                ASSERT_EQ(p, kKeyColor) << side.column << "," << y;
            }
        }
}

TEST_F(MainWindowSkin, AboutButtonPutsTheBoxBesideTheMainWindow) {
    mainForm.move(210, 95);
    mainForm.show();
    mainForm.showAbout();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.pos(), QPoint(610, 137));
    // Dragged away, then "?" again: back in its place.
    about.move(30, 400);
    mainForm.showAbout();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.pos(), QPoint(610, 137));
    // The art credit brings the splash to the main window, not to the box.
    about.move(700, 20);
    QTest::mouseDClick(about.creditsArtLabel(), Qt::LeftButton);
    ASSERT_NE(mainForm.splashScreen(), nullptr);
    EXPECT_TRUE(mainForm.splashScreen()->isVisible());
    EXPECT_EQ(mainForm.splashScreen()->pos(), QPoint(310, 195));
    EXPECT_EQ(mainForm.splashScreen()->fadeTicks(), 768);
    about.closeWindow();
    EXPECT_FALSE(about.isVisible());
}

// Minimising takes the floating windows along; restoring brings back only
// those that were shown and that nothing closed meanwhile.
TEST_F(MainWindowSkin, MinimisingHidesTheAboutBoxAndTheSplashAndRestoringShowsThemAgain) {
    SplashScreen *splash = mainForm.splashScreen();
    mainForm.show();
    ASSERT_TRUE(splash->isVisible());
    mainForm.showAbout();
    ASSERT_TRUE(about.isVisible());

    mainForm.minimise();
    ASSERT_TRUE(mainForm.isMinimized());
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(splash->isVisible());
    mainForm.showNormal();
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(splash->isVisible());

    // The splash's countdown runs out while the window is minimised.
    mainForm.minimise();
    splash->setFadeTicks(0);
    splash->fadeTimerTick();
    mainForm.showNormal();
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(splash->isVisible());

    // Closed before minimising: stays closed.
    about.closeWindow();
    mainForm.minimise();
    mainForm.showNormal();
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(splash->isVisible());

    // Shown again by the art credit, then clicked away while minimised.
    about.creditsArtLabelClick();
    ASSERT_TRUE(splash->isVisible());
    mainForm.minimise();
    EXPECT_FALSE(splash->isVisible());
    splash->formClick();
    mainForm.showNormal();
    EXPECT_FALSE(splash->isVisible());
}

namespace {

// The last row holding ink darker than mid-grey within r, -1 if none.
int lastInkRow(const QImage &shot, const QRect &r) {
    int last = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 96)
                last = y;
    return last;
}

// The last column holding such ink within r, -1 if none.
int lastInkColumn(const QImage &shot, const QRect &r) {
    int last = -1;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(shot.pixel(x, y)) < 96)
                last = x;
    return last;
}

QRect inWindow(const QWidget *w, const QWidget *window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

} // namespace

// The slot pane shows its whole frame above the status bar.
TEST_F(MainWindowSkin, TheSlotPaneEndsAboveTheStatusBarWithItsBottomEdgeShowing) {
    const QImage shot = mainForm.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect pane = controlsOf(mainForm).slotTabs->geometry();
    ASSERT_LT(pane.bottom(), controlsOf(mainForm).statusBarImage->y());
    for (int x = pane.left() + 1; x < pane.right(); ++x)
        ASSERT_EQ(at(shot, x, pane.bottom()), qRgb(64, 64, 64)) << x;
    for (int y = pane.top() + 30; y < pane.bottom(); ++y) {
        ASSERT_EQ(at(shot, pane.left(), y), kWhite) << y;
        ASSERT_EQ(at(shot, pane.right(), y), qRgb(64, 64, 64)) << y;
    }
}

// Captions keep the same gap before their scroll bars, and "Data Format:"
// stands on the baseline of its box's text.
TEST_F(MainWindowSkin, CaptionsLineUpWithTheirControls) {
    const QImage shot = mainForm.grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto gap = [&](const QWidget *label, const QWidget *bar) {
        const int inkEnd = lastInkColumn(shot, inWindow(label, &mainForm));
        return inWindow(bar, &mainForm).left() - inkEnd - 1;
    };
    const int startGap = gap(controlsOf(mainForm).startLabel, controlsOf(mainForm).startBar);
    EXPECT_GE(startGap, 5);
    EXPECT_EQ(gap(controlsOf(mainForm).endLabel, controlsOf(mainForm).endBar), startGap);
    EXPECT_EQ(gap(controlsOf(mainForm).phasesLabel, controlsOf(mainForm).phasesBar), startGap);

    const int labelBaseline =
        lastInkRow(shot, inWindow(controlsOf(mainForm).formatLabel, &mainForm));
    // "6502": the box's first characters, without the comma's descender.
    const QRect box = inWindow(controlsOf(mainForm).formatBox, &mainForm);
    QRect text = box.adjusted(2, 3, -30, -3);
    int first = -1;
    for (int x = text.left(); x <= text.right() && first < 0; ++x)
        for (int y = text.top(); y <= text.bottom(); ++y)
            if (qGray(shot.pixel(x, y)) < 96) {
                first = x;
                break;
            }
    ASSERT_GE(first, 0);
    const int digits =
        QFontMetrics(controlsOf(mainForm).formatBox->font()).horizontalAdvance("6502");
    text.setLeft(first);
    text.setWidth(digits - 1);
    const int boxBaseline = lastInkRow(shot, text);
    EXPECT_LE(std::abs(labelBaseline - boxBaseline), 1) << labelBaseline << " vs " << boxBaseline;
}
