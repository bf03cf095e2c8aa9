#pragma once

#include "Variant.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace platform::automation {

// The container's store for a control's saved properties. Names are compared without
// regard to case ("chunksize" finds "ChunkSize").
class PropertyBag {
public:
    virtual ~PropertyBag() = default;
    virtual std::optional<Variant> read(const QString &name) const = 0;
    virtual void write(const QString &name, const Variant &value) = 0;

    // The stored value, or defaultValue when the bag has no such entry.
    Variant read(const QString &name, const Variant &defaultValue) const;
};

// A bag in memory. It keeps the entries in the order they were first written and the
// name as first written; writing a name again replaces the value in place.
class MemoryPropertyBag : public PropertyBag {
public:
    using PropertyBag::read;
    std::optional<Variant> read(const QString &name) const override;
    void write(const QString &name, const Variant &value) override;

    bool contains(const QString &name) const;
    bool remove(const QString &name);
    void clear() { m_entries.clear(); }
    const QList<QPair<QString, Variant>> &entries() const { return m_entries; }

    // The text form a FilePropertyBag keeps: one "Name = literal" line per entry (see
    // Variant::toLiteral), blank lines and lines starting with "'" or "#" are comments.
    // Objects cannot be saved (TypeMismatch).
    QByteArray serialize() const;
    // Replaces the entries with those of the text; a line that does not read throws
    // AutomationError TypeMismatch naming the line, and the bag stays as it was.
    void parse(const QByteArray &text);

private:
    qsizetype indexOf(const QString &name) const;

    QList<QPair<QString, Variant>> m_entries;
};

// A bag kept in a file, for a control's saved state between runs.
class FilePropertyBag : public MemoryPropertyBag {
public:
    explicit FilePropertyBag(QString path);
    const QString &path() const { return m_path; }

    // Reads the file. A file that does not exist gives an empty bag and returns false (a
    // fresh state); one that cannot be read or does not parse throws AutomationError
    // (PathFileAccessError / TypeMismatch) and leaves the bag unchanged.
    bool load();
    // Writes the file atomically (the old file stays whole if the write fails); a
    // failure throws AutomationError PathFileAccessError.
    void save() const;

private:
    QString m_path;
};

} // namespace platform::automation
