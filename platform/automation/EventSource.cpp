/*
 * Delivers a control's events to its connected sinks. advise and unadvise edit a connection list
 * kept in a shared State. fire checks the event against the interface table and converts its
 * arguments. It then calls each sink in connection order and copies by-reference results back. The
 * destructor only flags State as ended, so a delivery that outlives its source stops after the
 * current sink.
 */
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

EventSource::~EventSource()
{
    // Only flags the shared State; a fire() still running holds its own reference to it and
    // returns once the current sink is done.
    m_state->ended = true;
}

EventSource::Cookie EventSource::advise(std::shared_ptr<EventSink> sink)
{
    // Cookies count up from 1 within each source; unadvising an unknown cookie removes nothing.
    const Cookie cookie = m_nextCookie++;
    m_state->sinks.append({ cookie, std::move(sink) });
    return cookie;
}

void EventSource::unadvise(Cookie cookie)
{
    m_state->sinks.removeIf([cookie](const Connection &connection) { return connection.cookie == cookie; });
}

void EventSource::fire(DispId id, QList<Variant> &args)
{
    // Kept in a local so the error raised after a sink has run reads the interface name without
    // going through this.
    const InterfaceInfo *events = m_events;
    const MemberInfo *event = events->findById(id);
    if (!event || event->kind != MemberKind::Event)
        throw AutomationError::standard(errors::MemberNotFound, m_events->name);
    if (args.size() != event->params.size())
        throw AutomationError::standard(errors::WrongArgumentCount, m_events->name);
    for (qsizetype i = 0; i < args.size(); ++i)
        args[i] = args[i].convertedTo(event->params[i].type.type);

    // Sinks may come and go while an event is delivered; walk a snapshot and skip any
    // that has been disconnected meanwhile. The state is held here, not reached through
    // this, which a sink may have destroyed.
    const std::shared_ptr<State> state = m_state;
    const QList<Connection> snapshot = state->sinks;
    for (const Connection &connection : snapshot) {
        const bool stillConnected = std::any_of(state->sinks.cbegin(), state->sinks.cend(),
            [&](const Connection &c) { return c.cookie == connection.cookie; });
        if (!stillConnected)
            continue;
        // Each sink gets its own copy of args, which by then holds the earlier sinks' by-reference
        // results; any other edits a sink makes are dropped.
        QList<Variant> delivered = args;
        try {
            connection.sink->onEvent(id, delivered);
        } catch (const AutomationError &) {
            throw;
        } catch (const std::exception &failure) {
            throw AutomationError(
                errors::AutomationFailure, events->name, QString::fromLocal8Bit(failure.what()));
        }
        // Bounded by both sizes, since a sink may shrink or grow its copy.
        for (qsizetype i = 0; i < args.size() && i < delivered.size(); ++i) {
            if (!event->params[i].isByRef())
                continue;
            try {
                args[i] = delivered[i].convertedTo(event->params[i].type.type);
            } catch (const AutomationError &) {
            }
        }
        if (state->ended)
            return;
    }
}

void EventSource::fire(DispId id, QList<Variant> &&args)
{
    // The temporary binds to the lvalue overload; its by-reference results are discarded along
    // with it.
    fire(id, args);
}

} // namespace platform::automation
