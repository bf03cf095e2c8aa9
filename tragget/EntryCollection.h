#pragma once

#include <automation/Dispatcher.h>

#include <QList>
#include <QString>

#include <memory>

namespace tragget {

// An ordered collection of entries, positions counted from 1, each with an optional text
// key (the library adds every entry without one); duplicates allowed. The surface of
// URLImages and HLinks: Item, Count and NewEnum for clients, append and Remove for the
// library alone.
class EntryCollection : public platform::automation::DispatchObject {
public:
    using EntryPtr = std::shared_ptr<platform::automation::Dispatch>;

    // members: the subclass's table, built by collectionMembers().
    explicit EntryCollection(const platform::automation::Dispatcher &members);

    qint32 Count() const { return qint32(m_entries.size()); }
    // A number selects a position (9 when out of range), a text a key (5 when no entry
    // has it); any other kind of index is 5 too.
    EntryPtr Item(const platform::automation::Variant &indexKey) const;
    const QList<EntryPtr> &entries() const { return m_entries; }
    QStringList unboundMembers() const { return dispatcher().unboundMembers(); }

    void Remove(qint32 position);
    // Removes the entries one by one from the last to the first; the collection stays.
    void removeAll();

protected:
    // The members of a collection of the interface's name, for the subclass to keep.
    static platform::automation::Dispatcher collectionMembers(QStringView interfaceName);
    void append(EntryPtr entry, const QString &key);

private:
    QList<EntryPtr> m_entries;
    QList<QString> m_keys;
};

} // namespace tragget
