// The start-up order's visible results: the splash countdown from the saved
// counter, the splash's place, and a fresh shuffle on every start; the
// command line's --help and --version, and the platform the editor starts on.
#include "UiTestSupport.h"

#include "MainWindow.h"
#include "Random.h"
#include "skin/Splash.h"

#include "platform/Application.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace brevolin::ui {
namespace {

struct SavedCounter {
    const char *name;
    const char *runcount; // nullptr: first run, no key
    int fadeTicks;
};

class SplashCountdownTest : public ::testing::TestWithParam<SavedCounter> {};

TEST_P(SplashCountdownTest, LongSplashOnThe2nd12th22ndRun) {
    test::clearSettings();
    if (GetParam().runcount) {
        test::writeRawSetting("runcount", GetParam().runcount);
        test::writeRawSetting("xpos", "40");
        test::writeRawSetting("ypos", "30");
    }
    auto form = std::make_unique<MainWindow>();
    SplashScreen *splash = form->splashScreen();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->fadeTicks(), GetParam().fadeTicks);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->pos(), form->pos() + QPoint(100, 100));
    test::clearSettings();
}

INSTANTIATE_TEST_SUITE_P(
    Counters, SplashCountdownTest,
    ::testing::Values(SavedCounter{"FirstRun", nullptr, 48}, SavedCounter{"Saved0", "0", 192},
                      SavedCounter{"Saved5", "5", 48}, SavedCounter{"Saved10", "10", 192},
                      SavedCounter{"Saved11", "11", 48}, SavedCounter{"Saved20", "20", 192}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Startup, TwoStartsGiveDifferentShuffles) {
    test::clearSettings();
    programRandom().useClock();
    auto first = std::make_unique<MainWindow>();
    auto second = std::make_unique<MainWindow>();
    EXPECT_NE(first->slots(), second->slots());
    test::clearSettings();
}

// --help and --version answer on standard output and end, with no window and
// no display needed; a file after "--" is a file, even one named "--help".
struct ArgumentCase {
    const char *name;
    QStringList arguments;
    const char *firstLine;
};

class EditorArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(EditorArgumentsTest, PrintToStandardOutputAndEndWithoutADisplay) {
    const ArgumentCase &c = GetParam();
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    editor.setProcessEnvironment(env);
    editor.start(QStringLiteral(BREVOLIN_EDITOR_PATH), c.arguments);
    ASSERT_TRUE(editor.waitForFinished(20000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0) << editor.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(editor.readAllStandardOutput());
    EXPECT_EQ(out.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.firstLine))
        << out.toStdString();
    EXPECT_EQ(editor.readAllStandardError(), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, EditorArgumentsTest,
    ::testing::Values(ArgumentCase{"Help", {QStringLiteral("--help")}, "Usage: brevolin [FILE]"},
                      ArgumentCase{"ShortHelp", {QStringLiteral("-h")}, "Usage: brevolin [FILE]"},
                      ArgumentCase{"Version", {QStringLiteral("--version")}, "brevolin 1.0"},
                      ArgumentCase{"AfterAFile",
                                   {QStringLiteral("a.brevolin"), QStringLiteral("--version")},
                                   "brevolin 1.0"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EditorArguments, AFileNamedLikeAnOptionAfterTwoDashesIsAFile) {
    EXPECT_EQ(readEditorArguments({"--", "--help"}).action, EditorArguments::Action::Run);
    EXPECT_EQ(readEditorArguments({"design.brevolin"}).action, EditorArguments::Action::Run);
    EXPECT_EQ(readEditorArguments({}).action, EditorArguments::Action::Run);
}

// The shaped window needs X: with an X display at hand (XWayland under a
// Wayland session too) the editor starts on xcb unless the user chose.
TEST(PreferredPlatform, XcbWhereThereIsAnXDisplayAndTheUserChoseNone) {
    const struct {
        const char *platform, *display, *expected;
    } cases[] = {
        {nullptr, ":0", "xcb"},          {"", ":1", "xcb"},           {"wayland", ":0", nullptr},
        {"offscreen", nullptr, nullptr}, {nullptr, nullptr, nullptr}, {nullptr, "", nullptr},
    };
    for (const auto &c : cases) {
        const char *got = preferredPlatform(c.platform, c.display);
        SCOPED_TRACE(std::string(c.platform ? c.platform : "(unset)") + " / " +
                     (c.display ? c.display : "(unset)"));
        if (c.expected) {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.expected);
        } else {
            EXPECT_EQ(got, nullptr);
        }
    }
}

} // namespace
} // namespace brevolin::ui
