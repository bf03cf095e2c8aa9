/*
 * Opens a registry key afresh for every read, write or delete, on a path with one leading and one
 * trailing backslash removed. For example, "\\Software\\X\\" becomes "Software\\X".
 */
#include "CRegister.h"

using platform::registry::Access;
using platform::registry::RegistryKey;

QString CRegister::NormalizeKeyPath(const QString &path)
{
    QString result = path;
    if (result.startsWith(QLatin1Char('\\')))
        result.remove(0, 1);
    if (result.endsWith(QLatin1Char('\\')))
        result.chop(1);
    return result;
}

QString CRegister::REGGetSetting(
    Root root, const QString &section, const QString &key, const QString &defaultValue) const
{
    const QString path = NormalizeKeyPath(section);
    long status = platform::registry::Success;
    // Full access is tried first; read-only is tried only when that was denied, so a key the user
    // may read but not change still yields its value.
    auto opened = RegistryKey::open(root, path, Access::Full, &status);
    if (!opened && status == platform::registry::AccessDenied)
        opened = RegistryKey::open(root, path, Access::ReadOnly, &status);
    if (!opened)
        return defaultValue;
    const std::optional<QString> value = opened->queryValue(key);
    // Empty text has no data beyond its terminator and reads as the default.
    if (!value || value->isEmpty())
        return defaultValue;
    return *value;
}

bool CRegister::REGSaveSetting(
    Root root, const QString &section, const QString &key, const QString &value) const
{
    // Creates the key when it is missing, so a first save needs no earlier setup.
    auto opened = RegistryKey::create(root, NormalizeKeyPath(section));
    return opened && opened->setValue(key, value) == platform::registry::Success;
}

bool CRegister::REGDeleteSetting(Root root, const QString &section, const QString &key) const
{
    auto opened = RegistryKey::open(root, NormalizeKeyPath(section), Access::Full);
    if (!opened)
        return false;
    // An empty name deletes the whole key rather than one value.
    const long status = key.isEmpty() ? opened->deleteKey() : opened->deleteValue(key);
    return status == platform::registry::Success;
}
