#pragma once

#include "TypeLibrary.h"

#include <QList>

#include <functional>
#include <memory>

namespace platform::automation {

// A container's receiver of property-change notifications: told the DISPID of each
// property that changed (dispids::Unknown for "several"), so that it saves the new
// value. onRequestEdit may refuse a change before it happens; most containers allow all.
class PropertyNotifySink {
public:
    virtual ~PropertyNotifySink() = default;
    virtual void onChanged(DispId id) = 0;
    virtual bool onRequestEdit(DispId id);
};

// The object side: containers connect sinks; every put calls changed().
class PropertyNotifySource {
public:
    using Cookie = int;

    Cookie advise(std::shared_ptr<PropertyNotifySink> sink);
    void unadvise(Cookie cookie);

    void changed(DispId id);
    // True when every connected sink allows the edit.
    bool requestEdit(DispId id);

private:
    struct Connection {
        Cookie cookie;
        std::shared_ptr<PropertyNotifySink> sink;
    };
    QList<Connection> m_sinks;
    Cookie m_nextCookie = 1;
};

} // namespace platform::automation
