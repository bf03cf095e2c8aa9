#pragma once

#include "registry/Registry.h"

#include <QString>

// Reads and writes single text values of one registry key. It keeps nothing between
// calls: each call opens the key, works and closes it.
class CRegister {
public:
    using Root = platform::registry::Root;

    // The stored value, or defaultValue when the key or value is missing, unreadable
    // or stored as empty text. "*" names the key's default value.
    QString REGGetSetting(
        Root root, const QString &section, const QString &key, const QString &defaultValue) const;
    // True when the value was written; false, with nothing stored, when it could not be.
    bool REGSaveSetting(Root root, const QString &section, const QString &key, const QString &value) const;
    // Deletes the value, or with an empty name the key itself.
    bool REGDeleteSetting(Root root, const QString &section, const QString &key) const;

private:
    static QString NormalizeKeyPath(const QString &path);
};
