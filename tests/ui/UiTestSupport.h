// Shared set-up of the editor tests: one application object for the whole
// run (created before the first test), saved settings in a private
// temporary folder, and small helpers.
#pragma once

#include <QImage>
#include <QString>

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

} // namespace brevolin::ui::test
