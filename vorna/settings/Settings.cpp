#include "Settings.h"

#include "CRegister.h"

#include <limits>
#include <optional>

namespace settings {
namespace {

std::optional<qint16> toInt16(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(value);
}

} // namespace

QString read(const QString &name, const QString &defaultValue)
{
    return CRegister().REGGetSetting(CRegister::Root::LocalMachine, kSettingsKey, name, defaultValue);
}

bool save(const QString &name, const QString &value)
{
    return CRegister().REGSaveSetting(CRegister::Root::LocalMachine, kSettingsKey, name, value);
}

qint16 readInt16(const QString &name, const QString &defaultValue)
{
    if (const auto value = toInt16(read(name, defaultValue)))
        return *value;
    return toInt16(defaultValue).value_or(0);
}

bool readIsNonZero(const QString &name, const QString &defaultValue)
{
    return readInt16(name, defaultValue) != 0;
}

bool readIsOne(const QString &name, const QString &defaultValue)
{
    return readInt16(name, defaultValue) == 1;
}

} // namespace settings
