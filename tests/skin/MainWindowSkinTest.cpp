// The skin as the main window wears it: its mask, its side borders and the
// about box placed by "?".
#include "MainWindow.h"
#include "SkinTestSupport.h"
#include "skin/About.h"
#include "skin/Artwork.h"
#include "skin/ChromePainters.h"
#include "skin/Splash.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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

    MainWindowSkin() : about(&mainForm, mainForm.splashForm()) { mainForm.setAboutForm(&about); }

    static QTemporaryDir *configDir;
    TmainForm mainForm;
    TaboutForm about;
};

QTemporaryDir *MainWindowSkin::configDir = nullptr;

} // namespace

TEST_F(MainWindowSkin, MaskFollowsThePaintedFrame) {
    ASSERT_EQ(mainForm.size(), QSize(788, 596));
    const QImage shot = mainForm.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion mask = mainForm.mask();
    for (int y = 0; y < 596; ++y)
        for (int x = 0; x < 788; ++x)
            ASSERT_EQ(mask.contains(QPoint(x, y)), at(shot, x, y) != kKeyColour) << x << "," << y;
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
            if (at(logo, x, y) != kKeyColour) {
                ++shown;
                ASSERT_TRUE(mask.contains(QPoint(x + 1, y + 1))) << x << "," << y;
            }
    EXPECT_GT(shown, 1000);
}

TEST_F(MainWindowSkin, SideBordersJoinTheBars) {
    const QImage shot = mainForm.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const struct { int column, firstBlack, lastBlack; } sides[] = {{0, 51, 579}, {787, 46, 578}};
    for (const auto &side : sides)
        for (int y = 0; y < 596; ++y) {
            const QRgb p = at(shot, side.column, y);
            if (y >= side.firstBlack && y <= side.lastBlack) {
                ASSERT_EQ(p, kBlack) << side.column << "," << y;
            } else {
                ASSERT_EQ(p, kKeyColour) << side.column << "," << y;
            }
        }
}

TEST_F(MainWindowSkin, AboutButtonPutsTheBoxBesideTheMainWindow) {
    mainForm.move(210, 95);
    mainForm.show();
    mainForm.aboutButtonClick();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.pos(), QPoint(610, 137));
    // Dragged away, then "?" again: back in its place.
    about.move(30, 400);
    mainForm.aboutButtonClick();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.pos(), QPoint(610, 137));
    // The art credit brings the splash to the main window, not to the box.
    about.move(700, 20);
    QTest::mouseDClick(about.creditsArtLabel(), Qt::LeftButton);
    ASSERT_NE(mainForm.splashForm(), nullptr);
    EXPECT_TRUE(mainForm.splashForm()->isVisible());
    EXPECT_EQ(mainForm.splashForm()->pos(), QPoint(310, 195));
    EXPECT_EQ(mainForm.splashForm()->fadeTicks(), 768);
    about.closeButtonClick();
    EXPECT_FALSE(about.isVisible());
}
