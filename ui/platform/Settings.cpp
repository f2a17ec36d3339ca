#include "platform/Settings.h"

#include <QFileInfo>
#include <QVariant>

#include <limits>

namespace brevolin::ui {

namespace {

QString groupOf(const QString &key) {
    QString g = key;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return g;
}

// Where QSettings of organisation and application "Brevolin" keeps its file,
// found without opening it: QSettings reads its files as it is made, and a
// FIFO in their place would hold start-up forever. A probe for a name that is
// never a file only looks it up, and lands in the same folder.
QString settingsFilePath() {
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral("Brevolin/.brevolin-probe"), QString());
    return QFileInfo(probe.fileName()).path() + QStringLiteral("/Brevolin.conf");
}

// Missing, or a regular file once links are followed: the only kinds the
// settings are read from or written to. A device, FIFO, socket or folder in
// its place is left alone and counts as no settings at all.
bool usableSettingsFile(const QString &path) {
    const QFileInfo file(path); // follows links
    return !file.exists() || file.isFile();
}

} // namespace

Settings::Settings() : path_(settingsFilePath()) {
    if (usableSettingsFile(path_))
        settings_ = std::make_unique<QSettings>(path_, QSettings::NativeFormat);
}

Settings::~Settings() {
    closeKey();
}

bool Settings::openKey(const QString &key, bool canCreate) {
    group_.clear();
    if (!settings_)
        return false;
    const QString group = groupOf(key);
    bool exists = false;
    if (settings_->status() == QSettings::NoError) {
        settings_->beginGroup(group);
        exists = !settings_->childKeys().isEmpty();
        settings_->endGroup();
    }
    if (!exists && !canCreate)
        return false;
    group_ = group;
    return true;
}

void Settings::closeKey() {
    if (settings_ && !group_.isEmpty() && usableSettingsFile(path_))
        settings_->sync();
    group_.clear();
}

std::optional<std::int32_t> Settings::readInteger(const QString &name) const {
    if (!settings_ || group_.isEmpty())
        return std::nullopt;
    const QVariant v = settings_->value(group_ + QLatin1Char('/') + name);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(n);
}

void Settings::writeInteger(const QString &name, std::int32_t value) {
    // A change left pending would be written when QSettings goes away.
    if (!settings_ || group_.isEmpty() || !usableSettingsFile(path_))
        return;
    settings_->setValue(group_ + QLatin1Char('/') + name, value);
}

bool Settings::flush() {
    if (!settings_ || !usableSettingsFile(path_))
        return false;
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

} // namespace brevolin::ui
