#include "EventSource.h"

#include "AutomationError.h"

#include <algorithm>

namespace platform::automation {

FunctionEventSink::FunctionEventSink(std::function<void(DispId, QList<Variant> &)> function)
    : m_function(std::move(function))
{
}

void FunctionEventSink::onEvent(DispId id, QList<Variant> &args)
{
    m_function(id, args);
}

EventSource::EventSource(const InterfaceInfo &events)
    : m_events(&events)
{
}

EventSource::Cookie EventSource::advise(std::shared_ptr<EventSink> sink)
{
    const Cookie cookie = m_nextCookie++;
    m_sinks.append({cookie, std::move(sink)});
    return cookie;
}

void EventSource::unadvise(Cookie cookie)
{
    m_sinks.removeIf([cookie](const Connection &connection) { return connection.cookie == cookie; });
}

void EventSource::fire(DispId id, QList<Variant> &args)
{
    const MemberInfo *event = m_events->findById(id);
    if (!event || event->kind != MemberKind::Event)
        throw AutomationError::standard(errors::MemberNotFound, m_events->name);
    if (args.size() != event->params.size())
        throw AutomationError::standard(errors::WrongArgumentCount, m_events->name);
    for (qsizetype i = 0; i < args.size(); ++i)
        args[i] = args[i].convertedTo(event->params[i].type.type);

    // Sinks may come and go while an event is delivered; walk a snapshot and skip any
    // that has been disconnected meanwhile.
    const QList<Connection> snapshot = m_sinks;
    for (const Connection &connection : snapshot) {
        const bool stillConnected = std::any_of(m_sinks.cbegin(), m_sinks.cend(), [&](const Connection &c) {
            return c.cookie == connection.cookie;
        });
        if (!stillConnected)
            continue;
        QList<Variant> delivered = args;
        try {
            connection.sink->onEvent(id, delivered);
        } catch (const std::exception &) {
            // The host's handler failed; that is no failure of the control's operation.
        }
        for (qsizetype i = 0; i < args.size() && i < delivered.size(); ++i) {
            if (!event->params[i].isByRef())
                continue;
            try {
                args[i] = delivered[i].convertedTo(event->params[i].type.type);
            } catch (const AutomationError &) {
            }
        }
    }
}

void EventSource::fire(DispId id, QList<Variant> &&args)
{
    fire(id, args);
}

} // namespace platform::automation
