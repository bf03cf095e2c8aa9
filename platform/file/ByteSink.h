#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform::file {

// Where the bytes of a transfer go, in the order they arrive. A sink may refuse what it
// is given (a write failed, the bytes contradict the file): the transfer then stops and
// reports the sink's reason.
class ByteSink {
public:
    virtual ~ByteSink() = default;

    // Takes the next bytes of the stream; false when they cannot be taken.
    virtual bool take(QByteArrayView bytes) = 0;
    // Why the last take failed, in words a user can act on.
    virtual QString errorString() const = 0;
};

} // namespace platform::file
