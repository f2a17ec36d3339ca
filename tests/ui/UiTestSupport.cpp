/*
 * Sets up the whole UI test run and supplies the helpers the tests share. A gtest global
 * environment, registered during static initialisation, selects the offscreen platform unless one
 * is set, redirects user-scope QSettings into a temporary folder and creates the single
 * Application before the first test; TearDown destroys it again. The settings helpers each open a
 * QSettings for organisation and application "Brevolin" and use names under "Software/Brevolin/".
 * errorOf and capturedReports run a callable and collect the BrevolinError message or the error
 * reports it produced, countPixels compares colours without alpha, and focusChange compares grabs
 * of a control taken without and with the keyboard focus.
 */
#include "UiTestSupport.h"

#include "Errors.h"
#include "platform/Application.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace brevolin::ui::test {

namespace {

// A function-local static: it is created on first use and lives until exit, so SetUp and
// settingsFolder see the same path.
QTemporaryDir &tempFolder() {
    static QTemporaryDir dir;
    return dir;
}

class UiEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Must be set before the Application is constructed, because Qt picks the platform plugin
        // then; a platform already set in the environment is kept.
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty()
                                       ? QByteArray("offscreen")
                                       : qgetenv("QT_QPA_PLATFORM"));
        // Never the user's real configuration.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tempFolder().path());
        // Both native and INI formats are redirected, whichever format the program's settings use.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tempFolder().path());
        // Static because Qt requires argc and argv to stay valid for the lifetime of the
        // application object.
        static int argc = 1;
        static char name[] = "test_ui";
        static char *argv[] = {name, nullptr};
        app_ = std::make_unique<Application>(argc, argv);
    }
    // Removes any error report hook a test left installed before the application goes away.
    void TearDown() override {
        setErrorReportHook({});
        app_.reset(); // while Qt is still whole, not at exit
    }

  private:
    std::unique_ptr<Application> app_;
};

// Runs during static initialisation, so the environment is in place before gtest runs the first
// test; gtest takes ownership of the object.
[[maybe_unused]] const auto *registered = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

} // namespace

QString settingsFolder() {
    return tempFolder().path();
}

// Only BrevolinError is caught; any other exception passes through to the test. Returns empty text
// when f returns normally.
std::string errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const BrevolinError &e) {
        return e.what();
    }
    return {};
}

// sync writes the change out at once, so a Settings object made afterwards sees the cleared state.
void clearSettings() {
    QSettings s(QStringLiteral("Brevolin"), QStringLiteral("Brevolin"));
    s.clear();
    s.sync();
}

// For example, name "xpos" is stored as "Software/Brevolin/xpos", the key the program's Settings
// is expected to read.
void writeRawSetting(const QString &name, const QString &value) {
    QSettings s(QStringLiteral("Brevolin"), QStringLiteral("Brevolin"));
    s.setValue(QStringLiteral("Software/Brevolin/") + name, value);
    s.sync();
}

QString readRawSetting(const QString &name) {
    QSettings s(QStringLiteral("Brevolin"), QStringLiteral("Brevolin"));
    return s.value(QStringLiteral("Software/Brevolin/") + name).toString();
}

bool settingExists(const QString &name) {
    QSettings s(QStringLiteral("Brevolin"), QStringLiteral("Brevolin"));
    return s.contains(QStringLiteral("Software/Brevolin/") + name);
}

std::vector<QString> capturedReports(const std::function<void()> &f) {
    std::vector<QString> reports;
    setErrorReportHook([&reports](const QString &text) { reports.push_back(text); });
    f();
    setErrorReportHook({});
    return reports;
}

// Masks off the alpha byte on both sides, so kWhite 0xFFFFFFFF matches any pixel whose RGB is
// FFFFFF.
int countPixels(const QImage &image, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
}

// The line edit sits 10 pixels below the control and takes the focus first, so the first grab
// shows the control unfocused. If the window never becomes active, every field keeps its default
// of false or 0.
FocusChange focusChange(QWidget &window, QWidget *control,
                        const std::function<bool(int x, int y)> &onFrame) {
    auto *other = new QLineEdit(&window);
    other->move(0, control->geometry().bottom() + 10);
    window.show();
    QApplication::setActiveWindow(&window);
    FocusChange change;
    if (!QTest::qWaitForWindowActive(&window))
        return change;
    other->setFocus();
    const QImage plain = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    change.tookFocus = control->hasFocus();
    const QImage focused = control->grab().toImage();
    // With differing sizes no pixel can be compared; tookFocus is already set, but both counts
    // stay 0 and restored stays false.
    if (focused.size() != plain.size())
        return change;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != focused.pixel(x, y))
                ++(onFrame(x, y) ? change.onFrame : change.elsewhere);
    // Moving the focus back to the line edit must give back a picture identical to the first grab.
    other->setFocus();
    change.restored = control->grab().toImage() == plain;
    return change;
}

} // namespace brevolin::ui::test
