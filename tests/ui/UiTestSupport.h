// Shared set-up of the editor tests: one application object for the whole
// run (created before the first test), saved settings in a private
// temporary folder, and small helpers.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace brevolin::ui::test {

// The folder that QSettings writes to during the tests.
QString settingsFolder();
// Forgets every saved setting of the program.
void clearSettings();
// Stores raw text values under the program's key (for broken values).
void writeRawSetting(const QString &name, const QString &value);
QString readRawSetting(const QString &name);
bool settingExists(const QString &name);

// Runs f and returns what the error report received (empty if nothing).
std::vector<QString> capturedReports(const std::function<void()> &f);

// The message of the program's error that f raised; empty if none.
std::string errorOf(const std::function<void()> &f);

// Pixels of image equal to color.
int countPixels(const QImage &image, QRgb color);

// What taking the keyboard focus changes in a control's picture: the control
// (a child of window) takes the focus from a line edit beside it in the
// active window; the changed pixels are counted where onFrame says they
// belong, and the picture must come back when the focus leaves again.
struct FocusChange {
    bool tookFocus = false;
    int onFrame = 0;
    int elsewhere = 0;
    bool restored = false;
};
FocusChange focusChange(QWidget &window, QWidget *control,
                        const std::function<bool(int x, int y)> &onFrame);

} // namespace brevolin::ui::test
