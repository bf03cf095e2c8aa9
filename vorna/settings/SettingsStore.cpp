/*
 * Turns stored text into numbers and flags. Text is trimmed and checked against the 16-bit range,
 * and a value that cannot be read falls back to the caller's default. Derived readers build on
 * read, so any store gets them. snapshotOf copies only the names actually stored, so a copy keeps
 * the difference between absent and stored text.
 */
#include "SettingsStore.h"

#include "Settings.h"

#include <limits>
#include <optional>

namespace {

std::optional<qint16> toInt16(const QString &text)
{
    bool ok = false;
    // Blanks around the number are ignored; "3.5" or empty text fails.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(value);
}

} // namespace

qint16 SettingsStore::readInt16(const QString &name, const QString &defaultValue) const
{
    if (const auto value = toInt16(read(name, defaultValue)))
        return *value;
    // Example: stored "70000" is out of range, so the default "30" gives 30; when the default is
    // not a number either, the result is 0.
    return toInt16(defaultValue).value_or(0);
}

bool SettingsStore::readIsNonZero(const QString &name, const QString &defaultValue) const
{
    return readInt16(name, defaultValue) != 0;
}

bool SettingsStore::readIsOne(const QString &name, const QString &defaultValue) const
{
    return readInt16(name, defaultValue) == 1;
}

int SettingsStore::timeoutSeconds(const QString &name) const
{
    const qint16 seconds = readInt16(name, QStringLiteral("30"));
    // Negative values fall back too, so a stored "-5" gives 30.
    return seconds > 0 ? seconds : 30;
}

QString SettingsStore::caFile() const
{
    return read(settings::kCaFile, QString()).trimmed();
}

QString RegistrySettings::read(const QString &name, const QString &defaultValue) const
{
    return settings::read(name, defaultValue);
}

FixedSettings snapshotOf(const SettingsStore &settings, const QStringList &names)
{
    // No stored text holds a NUL, so this default says "not stored".
    const QString notStored(1, QChar(u'\0'));
    FixedSettings copy;
    for (const QString &name : names) {
        const QString value = settings.read(name, notStored);
        // Absent names stay out of the copy, so reading the copy returns each reader's own
        // default.
        if (value != notStored)
            copy.set(name, value);
    }
    return copy;
}
