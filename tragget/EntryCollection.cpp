#include "EntryCollection.h"

#include "LumbroErrors.h"
#include "TraggetTypeLibrary.h"

#include <automation/EnumVariant.h>

namespace tragget {

using platform::automation::Arguments;
using platform::automation::ListEnumerator;
using platform::automation::Variant;

EntryCollection::EntryCollection(QStringView interfaceName)
    : DispatchObject(typelib::library(), interfaceName)
{
    m_dispatcher.bindMethod(typelib::dispid::Value, [this](Arguments &args) {
        return Variant(std::static_pointer_cast<platform::automation::Unknown>(Item(args[0])));
    });
    m_dispatcher.bindGet(typelib::dispid::Count, [this] { return Variant(Count()); });
    m_dispatcher.bindGet(typelib::dispid::NewEnum, [this] {
        QList<Variant> items;
        for (const EntryPtr &entry : m_entries)
            items.append(Variant(std::static_pointer_cast<platform::automation::Unknown>(entry)));
        return Variant(
            std::static_pointer_cast<platform::automation::Unknown>(std::make_shared<ListEnumerator>(items)));
    });
}

EntryCollection::EntryPtr EntryCollection::Item(const Variant &indexKey) const
{
    switch (indexKey.type()) {
    case Variant::Type::Text: {
        const QString key = indexKey.toText();
        for (qsizetype i = 0; i < m_keys.size(); ++i)
            if (!m_keys[i].isEmpty() && m_keys[i].compare(key, Qt::CaseInsensitive) == 0)
                return m_entries[i];
        throw runtime::error(runtime::InvalidArgument, {});
    }
    case Variant::Type::Int16:
    case Variant::Type::Int32:
    case Variant::Type::Bool: {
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
    m_entries.removeAt(position - 1);
    m_keys.removeAt(position - 1);
}

void EntryCollection::removeAll()
{
    for (qint32 position = Count(); position >= 1; --position)
        Remove(position);
}

void EntryCollection::append(EntryPtr entry, const QString &key)
{
    m_entries.append(std::move(entry));
    m_keys.append(key);
}

} // namespace tragget
