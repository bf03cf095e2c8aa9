#pragma once

#include <QByteArray>

namespace platform::inet {

// One redirection followed on the way to the final response.
struct Redirection {
    QByteArray statusLine; // as the server sent it, without its line end
    QByteArray location; // the Location field's value as the server sent it
};

} // namespace platform::inet
