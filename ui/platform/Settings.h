// The saved settings, a small stand-in for a registry key of the current
// user: QSettings of organisation and application "Brevolin", the key being
// a settings group. Values are 32-bit whole numbers. A settings file that is
// not a regular file (a device, a FIFO, a link to one) counts as no settings:
// it is neither read nor written.
#pragma once

#include <QSettings>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace brevolin::ui {

class Settings {
  public:
    Settings();
    ~Settings();

    // Opens an existing key: true when the settings are readable and the
    // group holds at least one value. With canCreate a missing key is made.
    bool openKey(const QString &key, bool canCreate);
    void closeKey();

    // The value as a 32-bit whole number; nothing when it is missing or is
    // not one (text, fractions, numbers beyond 32 bits).
    std::optional<std::int32_t> readInteger(const QString &name) const;
    void writeInteger(const QString &name, std::int32_t value);
    // False when the settings could not be written back.
    bool flush();

  private:
    QString path_;
    std::unique_ptr<QSettings> settings_; // none when the file is not a regular one
    QString group_;
};

// The key and the values of the main window.
inline const QString kSettingsKey = QStringLiteral("Software\\Brevolin");
inline const QString kXposValue = QStringLiteral("xpos");
inline const QString kYposValue = QStringLiteral("ypos");
inline const QString kRunCountValue = QStringLiteral("runcount");

} // namespace brevolin::ui
