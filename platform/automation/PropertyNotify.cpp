/*
 * Keeps the list of property-change sinks and broadcasts to them. changed and requestEdit walk a
 * copy of the list, so a sink may advise or unadvise during the call. requestEdit stops at the
 * first sink that refuses.
 */
#include "PropertyNotify.h"

namespace platform::automation {

bool PropertyNotifySink::onRequestEdit(DispId id)
{
    (void)id;
    // By default every edit is allowed.
    return true;
}

PropertyNotifySource::Cookie PropertyNotifySource::advise(std::shared_ptr<PropertyNotifySink> sink)
{
    const Cookie cookie = m_nextCookie++;
    m_sinks.append({ cookie, std::move(sink) });
    return cookie;
}

void PropertyNotifySource::unadvise(Cookie cookie)
{
    m_sinks.removeIf([cookie](const Connection &connection) { return connection.cookie == cookie; });
}

void PropertyNotifySource::changed(DispId id)
{
    const QList<Connection> snapshot = m_sinks;
    for (const Connection &connection : snapshot)
        connection.sink->onChanged(id);
}

bool PropertyNotifySource::requestEdit(DispId id)
{
    const QList<Connection> snapshot = m_sinks;
    for (const Connection &connection : snapshot) {
        if (!connection.sink->onRequestEdit(id))
            return false;
    }
    return true;
}

} // namespace platform::automation
