/*
 * Holds entries and their keys in two parallel lists, index i of one matching index i of the
 * other, and serves them to clients through the Dispatcher that collectionMembers builds. Item
 * resolves a key or a 1-based position; Remove and append change both lists together so they stay
 * in step.
 */
#include "EntryCollection.h"

#include "LumbroErrors.h"
#include "TraggetTypeLibrary.h"

#include <automation/EnumVariant.h>

namespace tragget {

using platform::automation::Arguments;
using platform::automation::Dispatcher;
using platform::automation::ListEnumerator;
using platform::automation::Unknown;
using platform::automation::Variant;

EntryCollection::EntryCollection(const Dispatcher &members)
    : DispatchObject(members)
{
}

Dispatcher EntryCollection::collectionMembers(QStringView interfaceName)
{
    Dispatcher d(typelib::library(), interfaceName);
    // Value is bound as a method: its first argument is passed to Item unchanged, so Item's errors
    // reach the caller.
    d.bindMethod<EntryCollection>(typelib::dispid::Value, [](EntryCollection &collection, Arguments &args) {
        return Variant(std::static_pointer_cast<Unknown>(collection.Item(args[0])));
    });
    d.bindGet<EntryCollection>(typelib::dispid::Count,
        [](const EntryCollection &collection) { return Variant(collection.Count()); });
    // The enumerator gets a list made from the entries at the moment NewEnum is read.
    d.bindGet<EntryCollection>(typelib::dispid::NewEnum, [](const EntryCollection &collection) {
        QList<Variant> items;
        for (const EntryPtr &entry : collection.m_entries)
            items.append(Variant(std::static_pointer_cast<Unknown>(entry)));
        return Variant(std::static_pointer_cast<Unknown>(std::make_shared<ListEnumerator>(items)));
    });
    return d;
}

EntryCollection::EntryPtr EntryCollection::Item(const Variant &indexKey) const
{
    switch (indexKey.type()) {
    case Variant::Type::Text: {
        const QString key = indexKey.toText();
        // Case-insensitive and first match wins, so with duplicate keys the earliest entry is
        // returned; entries added without a key are skipped, so an empty text never matches.
        for (qsizetype i = 0; i < m_keys.size(); ++i)
            if (!m_keys[i].isEmpty() && m_keys[i].compare(key, Qt::CaseInsensitive) == 0)
                return m_entries[i];
        throw runtime::error(runtime::InvalidArgument, {});
    }
    case Variant::Type::Int16:
    case Variant::Type::Int32:
    case Variant::Type::Bool: {
        // Positions count from 1: with 3 entries, 3 returns m_entries[2], while 0 or 4 raise
        // SubscriptOutOfRange.
        const qint32 position = indexKey.toInt32();
        if (position < 1 || position > Count())
            throw runtime::error(runtime::SubscriptOutOfRange, {});
        return m_entries[position - 1];
    }
    default:
        throw runtime::error(runtime::InvalidArgument, {});
    }
}

void EntryCollection::Remove(qint32 position)
{
    if (position < 1 || position > Count())
        throw runtime::error(runtime::SubscriptOutOfRange, {});
    // The key goes at the same index, keeping the two lists aligned.
    m_entries.removeAt(position - 1);
    m_keys.removeAt(position - 1);
}

void EntryCollection::removeAll()
{
    // Counting down means each Remove targets a position that still exists.
    for (qint32 position = Count(); position >= 1; --position)
        Remove(position);
}

void EntryCollection::append(EntryPtr entry, const QString &key)
{
    m_entries.append(std::move(entry));
    m_keys.append(key);
}

} // namespace tragget
