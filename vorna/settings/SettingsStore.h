#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The program's settings as the transfer logic reads them. The program passes the one
// that reads the registry hive; a test passes the values it means, so two controllers in
// one process may differ.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The stored text of name, or defaultValue.
    virtual QString read(const QString &name, const QString &defaultValue) const = 0;

    // Text that is not a whole number, or one outside the 16-bit range, reads as the
    // reader's default: a clear and predictable reading for values edited outside the program.
    qint16 readInt16(const QString &name, const QString &defaultValue) const;
    // "Any non-zero number" readers.
    bool readIsNonZero(const QString &name, const QString &defaultValue) const;
    // "Exactly 1" readers.
    bool readIsOne(const QString &name, const QString &defaultValue) const;
    // A time-out in seconds ("FTP Timeout", "HTTP Timeout"): 0 and what does not read as
    // a positive number mean the default of 30.
    int timeoutSeconds(const QString &name) const;
    // "CA File": the path of the extra trust anchors, without outer blanks; empty for none.
    QString caFile() const;
};

// The settings key of the registry hive, read at the moment of use and never cached, so a
// saved change takes effect the next time its reader runs.
class RegistrySettings : public SettingsStore {
public:
    QString read(const QString &name, const QString &defaultValue) const override;
};

// Settings given as values: names not given read as their default.
class FixedSettings : public SettingsStore {
public:
    FixedSettings() = default;
    FixedSettings(std::initializer_list<std::pair<const QString, QString>> values)
        : m_values(values)
    {
    }
    void set(const QString &name, const QString &value) { m_values[name] = value; }
    QString read(const QString &name, const QString &defaultValue) const override
    {
        return m_values.value(name, defaultValue);
    }

private:
    QMap<QString, QString> m_values;
};

// The values of names as the settings hold them now, for a reader on another thread: the
// hive is read on the thread that asks, and the copy is read anywhere. Names not stored
// read as their readers' defaults, as they would have.
FixedSettings snapshotOf(const SettingsStore &settings, const QStringList &names);
