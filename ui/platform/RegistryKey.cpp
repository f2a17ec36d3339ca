/*
 * Stores 32-bit integers in QSettings under one group at a time. openKey turns a backslash key
 * into a slash-separated group and remembers it. Reads and writes act on group/name only while a
 * group is open. closeKey, which the destructor also runs, syncs the settings and forgets the
 * group.
 */
#include "platform/RegistryKey.h"

#include <QVariant>

#include <limits>

namespace brevolin::ui {

namespace {

QString groupOf(const QString &key) {
    QString g = key;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return g;
}

} // namespace

RegistryKey::RegistryKey()
    : settings_(std::make_unique<QSettings>(QStringLiteral("Brevolin"), QStringLiteral("Brevolin"))) {}

RegistryKey::~RegistryKey() { closeKey(); }

bool RegistryKey::openKey(const QString &key, bool canCreate) {
    group_.clear();
    if (!settings_)
        return false;
    const QString group = groupOf(key);
    bool exists = false;
    if (settings_->status() == QSettings::NoError) {
        settings_->beginGroup(group);
        // A group counts as existing only when it holds values of its own directly, not just
        // subgroups.
        exists = !settings_->childKeys().isEmpty();
        settings_->endGroup();
    }
    if (!exists && !canCreate)
        return false;
    // Any failed open leaves group_ empty, since it was cleared at the start.
    group_ = group;
    return true;
}

void RegistryKey::closeKey() {
    if (settings_ && !group_.isEmpty())
        settings_->sync();
    group_.clear();
}

std::optional<std::int32_t> RegistryKey::readInteger(const QString &name) const {
    if (group_.isEmpty())
        return std::nullopt;
    const QVariant v = settings_->value(group_ + QLatin1Char('/') + name);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    // Going through text accepts " 42 " and refuses fractions; "3000000000" converts but fails the
    // 32-bit range check.
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(n);
}

void RegistryKey::writeInteger(const QString &name, std::int32_t value) {
    if (group_.isEmpty())
        return;
    settings_->setValue(group_ + QLatin1Char('/') + name, value);
}

bool RegistryKey::flush() {
    settings_->sync();
    // Only the status after the sync tells whether writing back worked.
    return settings_->status() == QSettings::NoError;
}

} // namespace brevolin::ui
