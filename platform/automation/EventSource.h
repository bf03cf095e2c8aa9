#pragma once

#include "TypeLibrary.h"
#include "Variant.h"

#include <QList>

#include <functional>
#include <memory>

namespace platform::automation {

// A host's receiver of a control's events (the source interface). args are in
// declaration order; a by-reference argument may be assigned and the control sees the
// new value when fire() returns.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void onEvent(DispId id, QList<Variant> &args) = 0;
};

// An EventSink made of a function, for hosts and tests.
class FunctionEventSink : public EventSink {
public:
    explicit FunctionEventSink(std::function<void(DispId, QList<Variant> &)> function);
    void onEvent(DispId id, QList<Variant> &args) override;

private:
    std::function<void(DispId, QList<Variant> &)> m_function;
};

// The connection point of one event interface: sinks connect and disconnect by cookie,
// and the control fires events synchronously to every connected sink, in the order they
// connected. A sink may connect or disconnect sinks, or call into the control, while an
// event is delivered; a sink disconnected during delivery gets no further call. A sink
// may even end the source's owner: delivery then stops, and fire() touches nothing of the
// source after that sink returns.
//
// A failure thrown by a sink ends the delivery and comes out of fire() as an
// AutomationError (another exception as AutomationFailure, 440), so the operation that
// raised the event fails with the handler's number and description, as a host expects
// of an error left unhandled in its event handler.
class EventSource {
public:
    using Cookie = int;

    explicit EventSource(const InterfaceInfo &events);
    ~EventSource();
    EventSource(const EventSource &) = delete;
    EventSource &operator=(const EventSource &) = delete;

    const InterfaceInfo &interfaceInfo() const { return *m_events; }

    Cookie advise(std::shared_ptr<EventSink> sink);
    void unadvise(Cookie cookie);
    int sinkCount() const { return m_state->sinks.size(); }

    // Raises the event: checks it against the table (an unknown DISPID or a wrong
    // argument count throws AutomationError, a fault of the control), converts each
    // argument to its declared type and delivers it. By-reference arguments come back
    // with the last sink's values converted to the declared type (a value that does not
    // convert leaves the previous one).
    void fire(DispId id, QList<Variant> &args);
    void fire(DispId id, QList<Variant> &&args = {});

private:
    struct Connection {
        Cookie cookie;
        std::shared_ptr<EventSink> sink;
    };

    // Shared with every delivery in progress, which outlives the source when a sink ends it.
    struct State {
        QList<Connection> sinks;
        bool ended = false;
    };

    const InterfaceInfo *m_events;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    Cookie m_nextCookie = 1;
};

} // namespace platform::automation
